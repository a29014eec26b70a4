// A save killed at any moment, or whose renames fail: once the trio is opened it is wholly
// the old one or wholly the new one, and the next save leaves no temporary file behind.

#include "exception.h"
#include "mapdata.h"
#include "rawmapwriter.h"
#include "savingtools.h"
#include "tempfolder.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sys/wait.h>
#include <thread>

namespace {

constexpr int nKills = 40;

// An old 512 x 512 trio dest.wok, the copy of a 2048 x 2048 map over it, and the new trio
// that copy writes, as bytes.
class KillTest : public testing::Test {
protected:
    void SetUp() override {
        SaveMap(folder.file("big.wok"), 2048, 2048, 7);
        QDir(folder.path()).mkdir("ref");
        SaveMap(folder.file("dest.wok"), 512, 512, 1000);
        oldTrio = Read(folder, "dest");
        ASSERT_EQ(Wait(StartCopy(folder.file("big.wok"), folder.file("ref/dest.wok"))), 0);
        newTrio = Read(folder, "ref/dest");
        ASSERT_NE(newTrio.map, oldTrio.map);
    }

    void RestoreOldTrio() const {
        folder.write("dest.wok", oldTrio.wok);
        folder.write("dest.map", oldTrio.map);
        folder.write("dest.tile", oldTrio.tile);
    }

    QStringList Files() const {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // Opens dest.wok as the editor does; the bytes afterwards are the old or the new trio.
    bool OpenedTrioIs(const Trio& trio) const {
        try {
            CMapData reopened;
            CRawMapWriter(reopened).OpenWorkFile(folder.file("dest.wok"));
        } catch (const CException& e) {
            ADD_FAILURE() << "the trio does not open: " << e.GetErrorMessage().toStdString();
        }
        const Trio after = Read(folder, "dest");
        return after.wok == trio.wok && after.map == trio.map && after.tile == trio.tile;
    }

    TempFolder folder;
    Trio oldTrio, newTrio;
    const QStringList trios = {"big.map",  "big.tile",  "big.wok",
                               "dest.map", "dest.tile", "dest.wok"};
};

// The copy renames four files: the journal into place, then .map, .tile and .wok.
constexpr int nCopyRenames = 4;

TEST_F(KillTest, AKillAfterAnyRenameLeavesATrioThatOpensAsTheNewOne) {
    for (int nRename = 1; nRename <= nCopyRenames; ++nRename) {
        SCOPED_TRACE("killed after rename " + std::to_string(nRename));
        RestoreOldTrio();
        const int nStatus = Wait(StartCopy(folder.file("big.wok"), folder.file("dest.wok"),
                                           "kill " + QByteArray::number(nRename)));
        ASSERT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGKILL);
        // Once the journal is in place the commit is finished by whoever reads the trio.
        EXPECT_TRUE(OpenedTrioIs(newTrio));
        EXPECT_EQ(Files(), trios);
    }
}

TEST_F(KillTest, ARenameThatFailsLeavesTheOldTrioAndNoOtherFile) {
    for (int nRename = 1; nRename <= nCopyRenames; ++nRename) {
        SCOPED_TRACE("rename " + std::to_string(nRename) + " fails");
        RestoreOldTrio();
        const TempFolder errors;
        const int nStatus =
            Wait(StartCopy(folder.file("big.wok"), folder.file("dest.wok"),
                           "fail " + QByteArray::number(nRename), errors.file("stderr")));
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 1);
        // The rename failed, not the tool's start.
        EXPECT_TRUE(errors.read("stderr").startsWith("A hardware I/O error was reported while "
                                                     "accessing "))
            << errors.read("stderr").toStdString();
        EXPECT_EQ(Files(), trios);
        EXPECT_TRUE(OpenedTrioIs(oldTrio));
    }
}

TEST_F(KillTest, ACopyKilledAtAnyMomentLeavesTheOldTrioOrTheNewOne) {
    // The median of a few whole copies over the old trio, so that the kills spread over one.
    std::vector<qint64> copyMicros;
    for (int i = 0; i < 5; ++i) {
        RestoreOldTrio();
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(Wait(StartCopy(folder.file("big.wok"), folder.file("dest.wok"))), 0);
        copyMicros.push_back(timer.nsecsElapsed() / 1000);
    }
    std::sort(copyMicros.begin(), copyMicros.end());
    const qint64 nCopyMicros = copyMicros[copyMicros.size() / 2];

    const char* pszSeed = std::getenv("TARVEL_KILL_SEED");
    const unsigned nSeed =
        pszSeed ? unsigned(std::strtoul(pszSeed, nullptr, 10)) : std::random_device()();
    SCOPED_TRACE("TARVEL_KILL_SEED=" + std::to_string(nSeed));
    std::mt19937 random(nSeed);
    // From the start of the process to a little after a whole copy.
    std::uniform_int_distribution<qint64> delay(0, nCopyMicros * 6 / 5);

    int nOld = 0, nNew = 0, nMixed = 0, nLeftFiles = 0;
    for (int nKill = 0; nKill < nKills; ++nKill) {
        SCOPED_TRACE("kill " + std::to_string(nKill));
        RestoreOldTrio();
        const pid_t pid = StartCopy(folder.file("big.wok"), folder.file("dest.wok"));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(pid, SIGKILL);
        Wait(pid);

        nLeftFiles += Files() != trios;
        if (OpenedTrioIs(newTrio))
            ++nNew;
        else if (OpenedTrioIs(oldTrio))
            ++nOld;
        else
            ++nMixed;

        // The next save completes and clears what the killed one left.
        ASSERT_EQ(Wait(StartCopy(folder.file("big.wok"), folder.file("dest.wok"))), 0);
        EXPECT_EQ(Files(), trios);
    }
    EXPECT_EQ(nMixed, 0);
    std::printf("%d kills over a copy of %lld us: %d left the old trio, %d the new one, %d a "
                "mix; %d left other files for the next save\n",
                nKills, static_cast<long long>(nCopyMicros), nOld, nNew, nMixed, nLeftFiles);
}

} // namespace
