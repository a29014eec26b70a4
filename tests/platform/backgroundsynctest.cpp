#include "backgroundsync.h"
#include "tempfolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(BackgroundSync, KeepsTheFirstFailureForTheEndAndIgnoresFilesThatCannotSync) {
    TempFolder folder;
    const int fd = ::open(QFile::encodeName(folder.file("data")).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    CBackgroundSync written(fd);
    ASSERT_EQ(::write(fd, "bytes", 5), 5);
    written.Request();
    written.Request();
    EXPECT_EQ(written.Finish(), 0);
    ::close(fd);

    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    CBackgroundSync unsyncable(pipe[1]);
    unsyncable.Request();
    EXPECT_EQ(unsyncable.Finish(), 0);
    ::close(pipe[0]);
    ::close(pipe[1]);

    // A descriptor that is no file's fails every sync.
    CBackgroundSync broken(-1);
    broken.Request();
    EXPECT_EQ(broken.Finish(), EBADF);
    CBackgroundSync neverAsked(-1);
    EXPECT_EQ(neverAsked.Finish(), 0);
}
