#include "unprivileged.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct UserIds {
    uid_t uid;
    gid_t gid;
};

UserIds Nobody() {
    const passwd* pUser = ::getpwnam("nobody");
    return pUser ? UserIds{pUser->pw_uid, pUser->pw_gid} : UserIds{65534, 65534};
}

// Whether this process, a child of root, now holds nobody's rights and cannot get root's
// back.
bool DropRights(UserIds nobody) {
    return ::setgroups(0, nullptr) == 0 && ::setgid(nobody.gid) == 0 && ::setuid(nobody.uid) == 0 &&
           ::setuid(0) != 0;
}

constexpr QFileDevice::Permissions permOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions permAnyoneMayRun =
    permOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
    QFileDevice::ExeOther;

// A folder under the system's temporary folder, removed when the test program ends, that
// nobody can reach wherever the checkout lies: the programs nobody starts are copied there,
// and its "home" is nobody's own, with the runtime folder their environment names.
const QTemporaryDir& NobodysFolder(UserIds nobody) {
    static const QTemporaryDir folder(QDir::tempPath() + "/tarvel-nobody-XXXXXX");
    static const bool bMade = [&] {
        const QString strHome = folder.filePath("home");
        const QString strRuntime = strHome + "/runtime";
        return folder.isValid() && QFile::setPermissions(folder.path(), permAnyoneMayRun) &&
               QDir().mkpath(strRuntime) && QFile::setPermissions(strHome, permOwnerOnly) &&
               QFile::setPermissions(strRuntime, permOwnerOnly) &&
               ::chown(QFile::encodeName(strHome).constData(), nobody.uid, nobody.gid) == 0 &&
               ::chown(QFile::encodeName(strRuntime).constData(), nobody.uid, nobody.gid) == 0;
    }();
    if (!bMade)
        ADD_FAILURE() << "cannot make a folder for nobody";
    return folder;
}

// The environment of a program nobody runs: this one, with the folders for settings,
// caches and runtime files in nobody's home instead of root's or the checkout's.
QProcessEnvironment NobodysEnvironment(const QTemporaryDir& folder) {
    const QString strHome = folder.filePath("home");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", strHome);
    env.insert("XDG_RUNTIME_DIR", strHome + "/runtime");
    env.insert("XDG_CONFIG_HOME", strHome + "/config");
    env.insert("XDG_CACHE_HOME", strHome + "/cache");
    return env;
}

// A copy of the program in the folder, made on its first use.
QString ReachableCopy(const QTemporaryDir& folder, const QString& strProgram) {
    const QString strCopy = folder.filePath(QFileInfo(strProgram).fileName());
    if (!QFileInfo::exists(strCopy) &&
        (!QFile::copy(strProgram, strCopy) || !QFile::setPermissions(strCopy, permAnyoneMayRun)))
        ADD_FAILURE() << "cannot copy " << strProgram.toStdString() << " where nobody reaches it";
    return strCopy;
}

void HandOver(const QString& strFolder, uid_t uid, gid_t gid) {
    const auto chown = [&](const QString& strPath) {
        if (::lchown(QFile::encodeName(strPath).constData(), uid, gid) != 0)
            ADD_FAILURE() << "cannot hand over " << strPath.toStdString();
    };
    chown(strFolder);
    QDirIterator it(strFolder,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        chown(it.next());
}

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0 && errno != EINTR)
            return;
        if (n > 0)
            done += std::size_t(n);
    }
}

// In the child: drops root's rights for good, runs fn, sends its failures up the pipe.
[[noreturn]] void RunChild(int fd, uid_t uid, gid_t gid, const std::function<void()>& fn) {
    if (!DropRights({uid, gid})) {
        WriteAll(fd, "the child could not drop root's rights\n");
        ::_exit(2);
    }
    // The child runs on this one thread; a reporter for it takes precedence over any that
    // the parent had installed (EXPECT_NONFATAL_FAILURE around the call, for instance).
    testing::TestPartResultArray results;
    bool bThrew = false;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        try {
            fn();
        } catch (const std::exception& e) {
            WriteAll(fd, std::string("uncaught exception: ") + e.what() + "\n");
            bThrew = true;
        } catch (...) {
            WriteAll(fd, "uncaught exception\n");
            bThrew = true;
        }
    }
    bool bFailed = bThrew;
    for (int i = 0; i < results.size(); ++i) {
        const testing::TestPartResult& result = results.GetTestPartResult(i);
        if (!result.failed())
            continue;
        bFailed = true;
        WriteAll(fd, std::string(result.file_name() ? result.file_name() : "?") + ":" +
                         std::to_string(result.line_number()) + ": " + result.message() + "\n");
    }
    ::_exit(bFailed ? 1 : 0);
}

} // namespace

void RunUnprivileged(const std::vector<QString>& folders, const std::function<void()>& fn) {
    if (::geteuid() != 0) {
        fn();
        return;
    }
    const auto [uid, gid] = Nobody();
    for (const QString& strFolder : folders)
        HandOver(strFolder, uid, gid);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        RunChild(fds[1], uid, gid, fn);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            report.append(buffer, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    for (const QString& strFolder : folders)
        HandOver(strFolder, 0, 0);
    if (WIFSIGNALED(status))
        ADD_FAILURE() << "the unprivileged child died of signal " << WTERMSIG(status) << "\n"
                      << report;
    else if (WEXITSTATUS(status) != 0)
        ADD_FAILURE() << "as an unprivileged user:\n" << report;
}

ToolRun RunProgramUnprivileged(const QString& strProgram, const QStringList& args,
                               const QString& strWorkDir) {
    if (::geteuid() != 0)
        return RunProgram(strProgram, args, strWorkDir);
    const UserIds nobody = Nobody();
    const QTemporaryDir& folder = NobodysFolder(nobody);
    return RunProgram(ReachableCopy(folder, strProgram), args, strWorkDir,
                      NobodysEnvironment(folder), [nobody] {
                          if (!DropRights(nobody))
                              ::_exit(99);
                      });
}
