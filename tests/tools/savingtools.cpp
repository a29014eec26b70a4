#include "savingtools.h"
#include "fixturewriter.h"

#include "mapdata.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

void SaveMap(const QString& strWokPath, int nCols, int nRows, DWORD dwSeed) {
    CMapData map;
    {
        CMapShape shape = map.Shape();
        shape.nMapCols = nCols;
        shape.nMapRows = nRows;
        shape.nTileCols = 15;
        shape.nTileRows = 17;
        ReshapeFixture(map, shape, FixtureArrays::zeroBoth);
    }
    for (int i = 0; i < map.MapCellCount(); ++i)
        FixtureWriter(map).MapCells()[i] = DWORD(i) * 2654435761u + dwSeed;
    for (int i = 0; i < map.TileCellCount(); ++i)
        FixtureWriter(map).TileCells()[i] = dwSeed + DWORD(i);
    map.SaveWorkFileAs(strWokPath);
}

pid_t StartCopy(const QString& strSource, const QString& strDest, const QByteArray& strRenameFault,
                const QString& strErrPath) {
    const QByteArray tool = TARVEL_TOOL, source = strSource.toLocal8Bit(),
                     dest = strDest.toLocal8Bit(), errPath = QFile::encodeName(strErrPath);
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
    std::vector<char*> envp;
    for (QByteArray& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errPath.isEmpty())
        posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int nSpawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return nSpawned == 0 ? pid : -1;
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
