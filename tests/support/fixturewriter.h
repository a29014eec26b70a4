#pragma once

#include "rawmapwriter.h"

#include <algorithm>

// A fixture sets up a map's cells, a document's included, as a file would have left them:
// outside any history, which no code of the editor may do.
inline CRawMapWriter FixtureWriter(CMapData& map) {
    return CRawMapWriter(map);
}

// Which arrays a fixture's new shape gives anew and zero; the others keep their words,
// which their dimensions must then allow.
enum class FixtureArrays { keep, zeroMap, zeroTiles, zeroBoth };

inline void ReshapeFixture(CMapData& map, const CMapShape& shape, FixtureArrays zero) {
    const CMapShape& old = map.Shape();
    const auto array = [](bool bZero, const DWORD* pOld, int nOldCols, int nOldRows, int nCols,
                          int nRows) {
        CellArray pCells = AllocateCellArray(nCols, nRows);
        if (!bZero) {
            const std::size_t nWords = std::size_t(std::min(nOldCols * nOldRows, nCols * nRows));
            std::copy(pOld, pOld + nWords, pCells.get());
        }
        return pCells;
    };
    const bool bZeroMap = zero == FixtureArrays::zeroMap || zero == FixtureArrays::zeroBoth;
    const bool bZeroTiles = zero == FixtureArrays::zeroTiles || zero == FixtureArrays::zeroBoth;
    CellArray pMapCells =
        array(bZeroMap, map.MapCells(), old.nMapCols, old.nMapRows, shape.nMapCols, shape.nMapRows);
    CellArray pTileCells = array(bZeroTiles, map.TileCells(), old.nTileCols, old.nTileRows,
                                 shape.nTileCols, shape.nTileRows);
    FixtureWriter(map).Reset(shape, std::move(pMapCells), std::move(pTileCells));
}
