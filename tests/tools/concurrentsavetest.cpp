// Programs saving one trio at the same moment: one commits at a time, so the trio is always
// wholly one save's, and a save that cannot get its turn in time changes nothing.

#include "commitlock.h"
#include "savingtools.h"
#include "tempfolder.h"
#include "toolrun.h"

#include <QDir>
#include <QElapsedTimer>

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

namespace {

// The two maps differ in shape but have 60000 cells each, so a mix of their files would not show
// in the number of cells.
TEST(ConcurrentSaveTest, TwoCopiesToOneTrioAtOnceLeaveOneOfTheTwoTrios) {
    TempFolder folder;
    SaveMap(folder.file("a.wok"), 300, 200, 1);
    SaveMap(folder.file("b.wok"), 200, 300, 2);
    QDir(folder.path()).mkdir("a");
    QDir(folder.path()).mkdir("b");
    // Each reference is saved alone and also under the name dest, so that a file name stored in a
    // trio cannot make it differ from the raced one.
    ASSERT_EQ(Wait(StartCopy(folder.file("a.wok"), folder.file("a/dest.wok"))), 0);
    ASSERT_EQ(Wait(StartCopy(folder.file("b.wok"), folder.file("b/dest.wok"))), 0);
    const Trio trioA = Read(folder, "a/dest"), trioB = Read(folder, "b/dest");

    const char* pszPairs = std::getenv("TARVEL_CONCURRENT_PAIRS");
    const int nPairs = pszPairs ? std::atoi(pszPairs) : 40;
    int nA = 0, nB = 0, nMixed = 0;
    for (int i = 0; i < nPairs; ++i) {
        const pid_t pidA = StartCopy(folder.file("a.wok"), folder.file("dest.wok"));
        const pid_t pidB = StartCopy(folder.file("b.wok"), folder.file("dest.wok"));
        ASSERT_EQ(Wait(pidA), 0);
        ASSERT_EQ(Wait(pidB), 0);
        const Trio trio = Read(folder, "dest");
        // A comparison adds 0 or 1. A trio that equals neither reference holds parts of both saves
        // or is damaged, and counts as mixed.
        nA += trio == trioA;
        nB += trio == trioB;
        nMixed += trio != trioA && trio != trioB;
    }
    EXPECT_EQ(nMixed, 0);
    std::printf("%d pairs of copies to one trio: %d left a's trio, %d b's, %d a mix\n", nPairs, nA,
                nB, nMixed);
}

TEST(ConcurrentSaveTest, ASaveWaitsForAnotherAndGivesUpAfterTenSecondsChangingNothing) {
    TempFolder folder;
    SaveMap(folder.file("source.wok"), 64, 64, 1);
    SaveMap(folder.file("dest.wok"), 32, 32, 2);
    const Trio oldTrio = Read(folder, "dest");
    const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    {
        // The lock is held by the test itself for the whole run of the tool, which must give up
        // before RunProgram's limit of 30 seconds.
        const CCommitLock heldElsewhere(folder.file("dest.wok"));
        QElapsedTimer timer;
        timer.start();
        const ToolRun run = Tool({"copy", "source.wok", "dest.wok"}, folder.path());
        EXPECT_GE(timer.elapsed(), 10000);
        EXPECT_EQ(run.nExit, 1);
        EXPECT_EQ(run.err, "dest.wok is being saved by another program.\n");
    }
    EXPECT_EQ(Read(folder, "dest"), oldTrio);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), files);

    pid_t pid = -1;
    {
        const CCommitLock heldForAMoment(folder.file("dest.wok"));
        pid = StartCopy(folder.file("source.wok"), folder.file("dest.wok"));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // With WNOHANG, 0 means that the child still runs: after half a second it is waiting for
        // the lock. The block's end releases the lock and lets it go on.
        EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0);
    }
    EXPECT_EQ(Wait(pid), 0);
    // The .map alone is compared, since source and dest have different names and a .wok stores
    // names.
    EXPECT_EQ(Read(folder, "dest").map, Read(folder, "source").map);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), files);
}

} // namespace
