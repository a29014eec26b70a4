#include "unprivileged.h"
#include "tempfolder.h"

#include <QFile>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// The permission checks of the work-file tests are only worth something where root's
// rights are gone.
TEST(RunUnprivileged, RunsWithoutRootsRightsInTheFoldersHandedOver) {
    TempFolder folder;
    folder.write("locked", "old");
    QFile::setPermissions(folder.file("locked"), QFileDevice::ReadOwner);
    RunUnprivileged({folder.path()}, [&] {
        EXPECT_NE(geteuid(), 0u);
        folder.write("new", "made by the user");
        QFile locked(folder.file("locked"));
        EXPECT_FALSE(locked.open(QIODevice::WriteOnly));
    });
    EXPECT_EQ(folder.read("new"), "made by the user");
    EXPECT_EQ(folder.read("locked"), "old");
}

// A checkout in a private folder (a home folder, a folder made by mktemp) holds programs,
// and the tests' runtime folder, where nobody may not enter.
TEST(RunUnprivileged, StartsAProgramThatLiesWhereNobodyMayEnter) {
    TempFolder hidden;
    ASSERT_TRUE(QFile::copy("/bin/sh", hidden.file("sh")));
    ASSERT_TRUE(QFile::setPermissions(
        hidden.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const ToolRun run = RunProgramUnprivileged(
        hidden.file("sh"),
        {"-c", "id -u && test -w \"$HOME\" && test -w \"$XDG_RUNTIME_DIR\" && echo writable"}, "/");
    EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
    const uid_t uidExpected = geteuid() == 0 ? getpwnam("nobody")->pw_uid : geteuid();
    EXPECT_EQ(run.out.toStdString(), std::to_string(uidExpected) + "\nwritable\n");
}

TEST(RunUnprivileged, FailuresAndCrashesCountForTheCallingTest) {
    EXPECT_NONFATAL_FAILURE(RunUnprivileged({}, [] { ADD_FAILURE() << "seen by the parent"; }),
                            "seen by the parent");
    if (geteuid() == 0) {
        // Only a child can crash without taking the test along.
        EXPECT_NONFATAL_FAILURE(RunUnprivileged({}, [] { std::abort(); }), "signal 6");
    }
}

} // namespace
