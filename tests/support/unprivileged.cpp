#include "unprivileged.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 ||
        ::setuid(0) == 0) {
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
    const passwd* pUser = ::getpwnam("nobody");
    const uid_t uid = pUser ? pUser->pw_uid : 65534;
    const gid_t gid = pUser ? pUser->pw_gid : 65534;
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
