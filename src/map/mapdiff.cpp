#include "mapdiff.h"

#include "cellarray.h"
#include "cellcolumns.h"
#include "changedregions.h"
#include "mapside.h"
#include "workfilereader.h"

#include <algorithm>

namespace {

constexpr int nBlockWords = 16;

BYTE DifferingLayers(DWORD dwOld, DWORD dwNew) {
    BYTE nLayers = 0;
    const auto layers = CChangedRegions::Layers();
    for (std::size_t k = 0; k < layers.size(); ++k)
        if (CellByte(dwOld, layers[k].nShift) != CellByte(dwNew, layers[k].nShift))
            nLayers |= BYTE(1 << k);
    return nLayers;
}

} // namespace

std::vector<CFieldChange> CMapDiff::CompareFields(const CWorkFileHeader* pOld,
                                                  const CWorkFileHeader* pNew, bool bTrio) {
    std::vector<CFieldChange> changes;
    for (const CWorkFileField& field : CWorkFileField::All()) {
        if (bTrio && field.bNamesOwnMap)
            continue;
        const QJsonValue old = pOld ? field.Value(*pOld) : QJsonValue();
        const QJsonValue now = pNew ? field.Value(*pNew) : QJsonValue();
        if (old != now)
            changes.push_back({&field, {old, now, QJsonValue()}});
    }
    return changes;
}

std::vector<CCellChange> CMapDiff::CompareCells(CCellColumns& oldCells, CCellColumns& newCells) {
    std::vector<CCellChange> changes;
    const int nCols = std::min(oldCells.Cols(), newCells.Cols());
    const int nRows = std::min(oldCells.Rows(), newCells.Rows());
    for (int nCol = 0; nCol < nCols; ++nCol) {
        const DWORD* pOld = oldCells.Column(nCol);
        const DWORD* pNew = newCells.Column(nCol);
        for (int nBlock = 0; nBlock < nRows; nBlock += nBlockWords) {
            // Most cells are equal: a block of them is passed over with one test.
            const int nEnd = std::min(nBlock + nBlockWords, nRows);
            DWORD dwDiffers = 0;
            for (int nRow = nBlock; nRow < nEnd; ++nRow)
                dwDiffers |= pOld[nRow] ^ pNew[nRow];
            if (dwDiffers == 0)
                continue;
            for (int nRow = nBlock; nRow < nEnd; ++nRow)
                if (pOld[nRow] != pNew[nRow])
                    changes.push_back({.nCol = nCol,
                                       .nRow = nRow,
                                       .words = {pOld[nRow], pNew[nRow], 0},
                                       .nPresent = 0x3,
                                       .nLayers = DifferingLayers(pOld[nRow], pNew[nRow])});
        }
    }
    return changes;
}

CMapDiff CMapDiff::CompareWorkFiles(const CString& strOld, const CString& strNew) {
    CMapDiff diff;
    CMapSide oldSide(strOld, {}, diff.notices);
    CMapSide* const pOldSide = &oldSide;
    CMapSide newSide(strNew, {&pOldSide, 1}, diff.notices);
    diff.oldHeader = oldSide.Header();
    diff.newHeader = newSide.Header();
    const CWorkFileHeader& a = diff.oldHeader;
    const CWorkFileHeader& b = diff.newHeader;
    diff.fields = CompareFields(&a, &b, true);
    diff.cells = CompareCells(oldSide.Cells(), newSide.Cells());

    const int nOldTiles = a.nTileCols * a.nTileRows, nNewTiles = b.nTileCols * b.nTileRows;
    const CellArray oldTiles = AllocateCellArray(nOldTiles, 1);
    const CellArray newTiles = AllocateCellArray(nNewTiles, 1);
    CWorkFileReader::ReadTileTable(strOld, oldTiles.get(), nOldTiles);
    CWorkFileReader::ReadTileTable(strNew, newTiles.get(), nNewTiles);
    // Entries are compared by index, as the cells refer to them.
    CCellColumns oldEntries(oldTiles.get(), 1, nOldTiles);
    CCellColumns newEntries(newTiles.get(), 1, nNewTiles);
    diff.tiles = CompareCells(oldEntries, newEntries);
    return diff;
}
