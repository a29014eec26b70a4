/*
 * Makes maps whose bytes show which save wrote them, runs the copy tool as a child process and
 * reads back the three files a save leaves. A test saves its maps with SaveMap, gives their paths
 * to StartCopy, collects the child with Wait and then compares the results of Read. StartCopy
 * returns while the child is still running, so several copies can overlap; each one started needs
 * its own Wait.
 */
#include "savingtools.h"

#include "mapdata.h"

#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// The multiplier is odd, so within one map the 32-bit products don't repeat, and two seeds give
// different values at every index. With dwSeed 5, cell 0 is 5, cell 1 is 2654435766, and the 255
// table entries run from 5 to 259.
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

pid_t StartCopy(const QString& strSource, const QString& strDest,
                const QByteArray& strRenameFault) {
    // These arrays own the text argv points into, so they must live until posix_spawn returns.
    const QByteArray tool = TARVEL_TOOL, source = strSource.toLocal8Bit(),
                     dest = strDest.toLocal8Bit();
    char* argv[] = {const_cast<char*>(tool.constData()), const_cast<char*>("copy"),
                    const_cast<char*>(source.constData()), const_cast<char*>(dest.constData()),
                    nullptr};
    std::vector<QByteArray> env;
    for (char** p = environ; *p != nullptr; ++p) {
        // Replaced below: of two entries of one name, a child reads only the first.
        const QByteArray entry(*p);
        if (!strRenameFault.isEmpty() &&
            (entry.startsWith("ASAN_OPTIONS=") || entry.startsWith("LD_PRELOAD=")))
            continue;
        env.push_back(entry);
    }
    if (!strRenameFault.isEmpty()) {
        // The sanitizers' runtime would refuse to come after a preloaded library.
        const char* pszAsan = std::getenv("ASAN_OPTIONS");
        env.push_back(QByteArray("ASAN_OPTIONS=") + (pszAsan ? pszAsan : "") +
                      ":verify_asan_link_order=0");
        env.push_back(QByteArray("LD_PRELOAD=") + TARVEL_RENAME_FAULT);
        env.push_back("TARVEL_RENAME_FAULT=" + strRenameFault);
    }
    // envp borrows the buffers of env, which must stay unchanged until the spawn; the closing null
    // ends the list.
    std::vector<char*> envp;
    for (QByteArray& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // The tool is started by its path, without a search of PATH. A -1 must not go on to Wait,
    // since waitpid takes it to mean any child.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    // A signal can interrupt waitpid before the child ends; the loop then waits again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

Trio Read(const TempFolder& folder, const QString& strTitle) {
    return {folder.read(strTitle + ".wok"), folder.read(strTitle + ".map"),
            folder.read(strTitle + ".tile")};
}
