#pragma once

// Small work files and their tileset for the tool tests, written byte by byte.

#include "tempfolder.h"
#include "workfilefixture.h"

#include <QVector>

// A 30 x 30 map (the fixture's header) whose cells and table follow a pattern, so that
// any edit shows.
struct TrioWords {
    QVector<quint32> cells = QVector<quint32>(900);
    QVector<quint32> tiles = QVector<quint32>(100);
    TrioWords();
    // The cell at (nCol, nRow) of a map of nRows rows.
    quint32& Cell(int nCol, int nRow, int nRows = 30) { return cells[nCol * nRows + nRow]; }
};

// Writes TITLE.wok (the header, naming TITLE.map), TITLE.map and TITLE.tile.
void WriteTrio(const TempFolder& folder, const QString& strTitle, WorkFileBytes::Header header,
               const TrioWords& words);
// Writes the tileset the fixture's header names (tiles.png, 10 x 10 tiles of 16 pixels), all
// blue; false when it could not be saved.
bool WriteBlueTileset(const TempFolder& folder);
// The words of a .map or .tile file.
QVector<quint32> ReadWords(const TempFolder& folder, const QString& strName);
