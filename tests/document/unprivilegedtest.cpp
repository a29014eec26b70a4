#include "unprivileged.h"
#include "tempfolder.h"

#include <QFile>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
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

TEST(RunUnprivileged, FailuresAndCrashesCountForTheCallingTest) {
    EXPECT_NONFATAL_FAILURE(RunUnprivileged({}, [] { ADD_FAILURE() << "seen by the parent"; }),
                            "seen by the parent");
    if (geteuid() == 0) {
        // Only a child can crash without taking the test along.
        EXPECT_NONFATAL_FAILURE(RunUnprivileged({}, [] { std::abort(); }), "signal 6");
    }
}

} // namespace
