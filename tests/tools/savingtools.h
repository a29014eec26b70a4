#pragma once

// Saves racing and dying: tarvel-tool copy run as a separate process, maps told apart by
// their bytes.

#include "tempfolder.h"
#include "wintypes.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Saves a nCols x nRows map whose cells and table tell it apart from any other (dwSeed).
void SaveMap(const QString& strWokPath, int nCols, int nRows, DWORD dwSeed);

// Starts tarvel-tool copy; strRenameFault, when given, is the TARVEL_RENAME_FAULT of the
// preloaded library that kills or fails one of its renames ("kill 2", "fail 3"), and
// strErrPath, when given, the file that takes what it prints on stderr.
pid_t StartCopy(const QString& strSource, const QString& strDest,
                const QByteArray& strRenameFault = {}, const QString& strErrPath = {});
// The process's wait status.
int Wait(pid_t pid);

struct Trio {
    QByteArray wok, map, tile;
    bool operator==(const Trio&) const = default;
};

Trio Read(const TempFolder& folder, const QString& strTitle);
