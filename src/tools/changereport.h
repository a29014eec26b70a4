#pragma once

#include "changedregions.h"
#include "workfilefield.h"

#include <QJsonObject>
#include <QString>

// The lines a diff or a merge prints of what it found: a field's values, a region of cells
// (or tile-table entries, or bare words) with each layer's values on each side.
class CChangeReport {
public:
    // What the grid's places are: map cells (column, row), tile-table entries (by tile
    // number, the index + 1) or the words of a .map file whose shape is not known.
    enum Grid { cells, tiles, words };
    // Two sides (old, new) or three (base, ours, theirs).
    CChangeReport(Grid nGrid, int nSides) : m_nGrid(nGrid), m_nSides(nSides) {}

    // "map_cols: 30 -> 40", or "map_cols: base 30, ours 40, theirs 35".
    QString FieldLine(const CFieldChange& change) const;
    // "cells (12,4)-(15,6): Tile2 0 -> 37 (12 cells); attribute 1 -> 3 (4 cells)".
    QByteArray RegionLine(const CChangedRegion& region) const;
    // The same as JSON: its place, its cell count and each layer's tallies.
    QJsonObject RegionJson(const CChangedRegion& region) const;
    // "12 cells", "1 tile-table entry", "3 words".
    QString Count(qint64 n) const;
    // "cells in 2 areas" or the like, for summaries: Count(nCells) + " in N areas".
    QString CountInAreas(qint64 nCells, std::size_t nAreas) const;

private:
    // "cell" or "cells", as n asks.
    const char* CountedName(qint64 n) const;
    // "0 -> 37", or "base 0, ours 5, theirs 7"; "(none)" for a side without the cell.
    void AppendValues(QByteArray& out, const std::array<int, 3>& values) const;

    Grid m_nGrid;
    int m_nSides;
};
