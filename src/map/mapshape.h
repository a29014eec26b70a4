#pragma once

#include "wintypes.h"

// The six numbers that give a map its shape: the map's cells, the tileset's grid of tiles
// and the size of one cell in pixels. The map data, the work-file header, the settings of
// New and the importers hold one each.
struct CMapShape {
    int nMapCols = 30;
    int nMapRows = 30;
    int nTileCols = 10;
    int nTileRows = 10;
    int nCellWidth = 16;
    int nCellHeight = 16;

    int MapCellCount() const { return nMapCols * nMapRows; }
    int TileCellCount() const { return nTileCols * nTileRows; }

    // Why the work-file format cannot hold a map of this shape, or an empty string when it
    // can: the editor's limits on what it draws and keeps in memory included.
    CString Problem() const;

    bool operator==(const CMapShape&) const = default;
};
