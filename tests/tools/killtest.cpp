// A save killed at any moment: every file of the trio is wholly old or wholly new, the
// header never describes a map it was not written with, the trio opens, and the next save
// leaves no temporary file behind.

#include "exception.h"
#include "mapdata.h"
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
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int nKills = 40;

// A map whose cells and table tell it apart from any other made here.
void SaveMap(const QString& strWokPath, int nCols, int nRows, DWORD dwSeed) {
    CMapData map;
    map.m_nMapCols = nCols;
    map.m_nMapRows = nRows;
    map.m_nTileCols = 15;
    map.m_nTileRows = 17;
    map.m_pMapCells = AllocateCellArray(nCols, nRows);
    map.m_pTileCells = AllocateCellArray(15, 17);
    for (int i = 0; i < map.MapCellCount(); ++i)
        map.m_pMapCells[i] = DWORD(i) * 2654435761u + dwSeed;
    for (int i = 0; i < map.TileCellCount(); ++i)
        map.m_pTileCells[i] = dwSeed + DWORD(i);
    map.SaveWorkFileAs(strWokPath);
}

pid_t StartCopy(const QString& strSource, const QString& strDest) {
    const QByteArray tool = TARVEL_TOOL, source = strSource.toLocal8Bit(),
                     dest = strDest.toLocal8Bit();
    char* argv[] = {const_cast<char*>(tool.constData()), const_cast<char*>("copy"),
                    const_cast<char*>(source.constData()), const_cast<char*>(dest.constData()),
                    nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        return -1;
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

struct Trio {
    QByteArray wok, map, tile;
};

Trio Read(const TempFolder& folder, const QString& strTitle) {
    return {folder.read(strTitle + ".wok"), folder.read(strTitle + ".map"),
            folder.read(strTitle + ".tile")};
}

TEST(KillTest, ACopyKilledAtAnyMomentLeavesEachFileOldOrNew) {
    TempFolder folder;
    // 16 MiB of cells over a 1 MiB trio of the same names.
    SaveMap(folder.file("big.wok"), 2048, 2048, 7);
    QDir(folder.path()).mkdir("ref");
    SaveMap(folder.file("dest.wok"), 512, 512, 1000);
    const Trio oldTrio = Read(folder, "dest");

    ASSERT_EQ(Wait(StartCopy(folder.file("big.wok"), folder.file("ref/dest.wok"))), 0);
    const Trio newTrio = Read(folder, "ref/dest");
    ASSERT_NE(newTrio.map, oldTrio.map);
    const auto restoreOldTrio = [&] {
        folder.write("dest.wok", oldTrio.wok);
        folder.write("dest.map", oldTrio.map);
        folder.write("dest.tile", oldTrio.tile);
    };
    // The median of a few whole copies over the old trio, so that the kills spread over one.
    std::vector<qint64> copyMicros;
    for (int i = 0; i < 5; ++i) {
        restoreOldTrio();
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

    int nOld = 0, nNew = 0, nMixed = 0, nLeftTemporary = 0;
    const auto files = [&] {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    const QStringList trios = {"big.map",  "big.tile",  "big.wok",
                               "dest.map", "dest.tile", "dest.wok"};
    for (int nKill = 0; nKill < nKills; ++nKill) {
        SCOPED_TRACE("kill " + std::to_string(nKill));
        restoreOldTrio();
        const pid_t pid = StartCopy(folder.file("big.wok"), folder.file("dest.wok"));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(pid, SIGKILL);
        Wait(pid);

        const Trio after = Read(folder, "dest");
        const bool bWokNew = after.wok == newTrio.wok, bMapNew = after.map == newTrio.map,
                   bTileNew = after.tile == newTrio.tile;
        EXPECT_TRUE(bWokNew || after.wok == oldTrio.wok);
        EXPECT_TRUE(bMapNew || after.map == oldTrio.map);
        EXPECT_TRUE(bTileNew || after.tile == oldTrio.tile);
        // The renames go .map, .tile, .wok: a new header has its new map and table.
        EXPECT_FALSE(bWokNew && !(bMapNew && bTileNew));
        EXPECT_FALSE(bTileNew && !bMapNew);
        if (bWokNew && bMapNew && bTileNew)
            ++nNew;
        else if (!bWokNew && !bMapNew && !bTileNew)
            ++nOld;
        else
            ++nMixed;
        nLeftTemporary += files() != trios;
        try {
            CMapData reopened;
            reopened.OpenWorkFile(folder.file("dest.wok"));
        } catch (const CException& e) {
            ADD_FAILURE() << "the trio does not open: " << e.GetErrorMessage().toStdString();
        }

        // The next save completes and clears what the killed one left.
        ASSERT_EQ(Wait(StartCopy(folder.file("big.wok"), folder.file("dest.wok"))), 0);
        EXPECT_EQ(files(), trios);
    }
    std::printf("%d kills over a copy of %lld us: %d left the old trio, %d the new one, %d a "
                "mix (old header, new map); %d left a temporary file for the next save\n",
                nKills, static_cast<long long>(nCopyMicros), nOld, nNew, nMixed, nLeftTemporary);
}

} // namespace
