// What each command that writes a file does when its output's name is taken by something
// other than a regular file: a symbolic link is replaced by the output, its target left
// alone; a device, FIFO or folder is refused and left as it was.

#include "tempfolder.h"
#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

struct Command {
    const char* pszName;
    QStringList args; // the output's name last
};

const Command commands[] = {
    {"copy", {"copy", "meadow.wok", "out.wok"}},
    {"render", {"render", "meadow.wok", "out.png"}},
    {"export", {"export", "meadow.wok", "out.tmx"}},
    {"import", {"import", "in.tmx", "out.wok"}},
};

bool IsCharDevice(const QString& strPath) {
    struct stat st {};
    return ::lstat(QFile::encodeName(strPath).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

// The example map and a Tiled map made of it, in a folder of their own.
void FillFolder(const TempFolder& folder) {
    for (const char* pszName : {"meadow.wok", "meadow.map", "meadow.tile", "meadow-tiles.png"})
        ASSERT_TRUE(QFile::copy(QString(TARVEL_EXAMPLES "/") + pszName, folder.file(pszName)));
    ASSERT_EQ(Tool({"export", "meadow.wok", "in.tmx"}, folder.path()).nExit, 0);
}

// Runs each command with its output named by a link to a file and by a link to a device
// (strDevice), which are replaced, and by a FIFO, a folder and, when given, the device
// itself, which are refused.
void CheckOutputs(const TempFolder& folder, const QString& strDevice,
                  ToolRun (*run)(const QStringList&, const QString&)) {
    folder.write("precious.txt", "not to be written through a link");
    for (const Command& command : commands) {
        SCOPED_TRACE(command.pszName);
        const QString strOut = command.args.last();
        const QString strOutPath = folder.file(strOut);
        for (const QString& strTarget : {folder.file("precious.txt"), strDevice}) {
            SCOPED_TRACE("a link to " + strTarget.toStdString());
            QFile::remove(strOutPath);
            ASSERT_TRUE(QFile::link(strTarget, strOutPath));
            const ToolRun written = run(command.args, folder.path());
            EXPECT_EQ(written.nExit, 0) << written.err.toStdString();
            EXPECT_FALSE(QFileInfo(strOutPath).isSymLink());
            EXPECT_TRUE(QFileInfo(strOutPath).isFile());
        }
        EXPECT_EQ(folder.read("precious.txt"), "not to be written through a link");
        EXPECT_TRUE(IsCharDevice(strDevice));

        const auto refused = [&](const char* pszKind, const QByteArray& err) {
            SCOPED_TRACE(pszKind);
            const ToolRun refusal = run(command.args, folder.path());
            EXPECT_EQ(refusal.nExit, 1);
            EXPECT_EQ(refusal.err, err);
        };
        QFile::remove(strOutPath);
        ASSERT_EQ(::mkfifo(QFile::encodeName(strOutPath).constData(), 0644), 0);
        refused("FIFO", strOut.toUtf8() + " is not a regular file.\n");
        struct stat st {};
        EXPECT_TRUE(::lstat(QFile::encodeName(strOutPath).constData(), &st) == 0 &&
                    S_ISFIFO(st.st_mode));
        QFile::remove(strOutPath);
        ASSERT_TRUE(QDir(folder.path()).mkdir(strOut));
        refused("folder", "Access to " + strOut.toUtf8() + " was denied.\n");
        EXPECT_TRUE(QFileInfo(strOutPath).isDir());
        QDir(folder.path()).rmdir(strOut);
    }
}

TEST(OutputTest, ALinkIsReplacedAndADeviceFifoOrFolderRefused) {
    TempFolder folder;
    FillFolder(folder);
    if (getuid() == 0) {
        // Root may write any device: one made here, a copy of the null device.
        const QString strNull = folder.file("null");
        ASSERT_EQ(::mknod(QFile::encodeName(strNull).constData(), S_IFCHR | 0666, makedev(1, 3)),
                  0);
        CheckOutputs(folder, strNull, [](const QStringList& args, const QString& strWorkDir) {
            return Tool(args, strWorkDir);
        });
        for (const Command& command : commands) {
            SCOPED_TRACE(command.pszName);
            const QString strOut = command.args.last();
            QFile::remove(folder.file(strOut));
            ASSERT_EQ(::mknod(QFile::encodeName(folder.file(strOut)).constData(), S_IFCHR | 0666,
                              makedev(1, 3)),
                      0);
            const ToolRun run = Tool(command.args, folder.path());
            EXPECT_EQ(run.nExit, 1);
            EXPECT_EQ(run.err, strOut.toUtf8() + " is not a regular file.\n");
            EXPECT_TRUE(IsCharDevice(folder.file(strOut)));
            QFile::remove(folder.file(strOut));
        }
    }
    // Without root's rights (where the tests run as root, as "nobody", for whom the folder
    // is opened up).
    TempFolder unprivileged;
    FillFolder(unprivileged);
    QFile::setPermissions(unprivileged.path(), QFileDevice::Permissions(0x7777));
    CheckOutputs(unprivileged, "/dev/null", ToolUnprivileged);
}

} // namespace
