/*
 * Compares two work files: their headers field by field, then the cells both grids have, then the
 * tile-table entries both have. Cells and tile tables go through the same CompareCells, the tables
 * posing as grids of one column. Large maps are split by columns over several threads, whose
 * results are joined in column order, so the changes come out as a single thread would list them.
 */
#include "mapdiff.h"

#include "cellarray.h"
#include "cellcolumns.h"
#include "changedregions.h"
#include "mapside.h"
#include "onthreads.h"
#include "workfilereader.h"

#include <algorithm>
#include <cstdint>

namespace {

// The number of cells down a column that one equality test covers.
constexpr int nBlockWords = 16;
// A thread for every 4 MiB of cells.
constexpr std::size_t nWordsPerThread = std::size_t(1) << 20;

// Bit k stands for the k-th entry of CChangedRegions::Layers(), not for the byte's place in the
// word: a difference in the third entry alone gives 0x4.
BYTE DifferingLayers(DWORD dwOld, DWORD dwNew) {
    BYTE nLayers = 0;
    const auto layers = CChangedRegions::Layers();
    for (std::size_t k = 0; k < layers.size(); ++k)
        if (CellByte(dwOld, layers[k].nShift) != CellByte(dwNew, layers[k].nShift))
            nLayers |= BYTE(1 << k);
    return nLayers;
}

// The cells of the two sides compared on several threads, each over its own columns, as
// reading and comparing a large map costs most where one core does it all.
std::vector<CCellChange> CompareInParallel(CMapSide& oldSide, CMapSide& newSide) {
    const int nCols = std::min(oldSide.Header().nMapCols, newSide.Header().nMapCols);
    const std::size_t nWords = std::size_t(nCols) * std::size_t(newSide.Header().nMapRows);
    // Each thread needs a column of its own, so there are no more threads than shared columns; max
    // keeps the limit at 1 when there are none.
    const unsigned nThreads =
        std::min(ThreadsFor(nWords, nWordsPerThread), unsigned(std::max(nCols, 1)));
    if (nThreads == 1)
        return CMapDiff::CompareCells(oldSide.Cells(), newSide.Cells());
    std::vector<std::vector<CCellChange>> parts(nThreads);
    RunOnThreads(nThreads, [&](unsigned i) {
        // Each thread takes its own column readers from both sides instead of sharing one, and
        // writes only to its own element of parts, so no lock is taken here.
        CCellColumns oldCells = oldSide.MoreCells();
        CCellColumns newCells = newSide.MoreCells();
        // Each range ends where the next begins, so no column is skipped or compared twice: 10
        // columns on 3 threads give 0-3, 3-6 and 6-10, ends excluded. The product is taken in 64
        // bits so that it cannot overflow an int.
        parts[i] =
            CMapDiff::CompareCells(oldCells, newCells, int(std::int64_t(nCols) * i / nThreads),
                                   int(std::int64_t(nCols) * (i + 1) / nThreads));
    });
    std::size_t nChanges = 0;
    for (const std::vector<CCellChange>& part : parts)
        nChanges += part.size();
    std::vector<CCellChange> changes;
    changes.reserve(nChanges);
    // Joining the parts in thread order keeps the changes sorted by column, then row, the order
    // CChangedRegions::Group requires.
    for (std::vector<CCellChange>& part : parts) {
        changes.insert(changes.end(), part.begin(), part.end());
        // Each part goes once copied, so that a map changed throughout is not held twice.
        std::vector<CCellChange>().swap(part);
    }
    return changes;
}

} // namespace

std::vector<CFieldChange> CMapDiff::CompareFields(const CWorkFileHeader* pOld,
                                                  const CWorkFileHeader* pNew, bool bTrio) {
    std::vector<CFieldChange> changes;
    for (const CWorkFileField& field : CWorkFileField::All()) {
        if (bTrio && field.bNamesOwnMap)
            continue;
        // A missing header gives null for every field, so the fields that hold a value on the
        // other side are reported as changed.
        const QJsonValue old = pOld ? field.Value(*pOld) : QJsonValue();
        const QJsonValue now = pNew ? field.Value(*pNew) : QJsonValue();
        if (old != now)
            changes.push_back({&field, {old, now, QJsonValue()}});
    }
    return changes;
}

std::vector<CCellChange> CMapDiff::CompareCells(CCellColumns& oldCells, CCellColumns& newCells,
                                                int nFirstCol, int nEndCol) {
    std::vector<CCellChange> changes;
    // Columns and rows that only one side has yield no changes; a size difference shows in the
    // header fields instead. The minimum also cuts the default nEndCol of INT_MAX down to the real
    // width.
    const int nCols = std::min({oldCells.Cols(), newCells.Cols(), nEndCol});
    const int nRows = std::min(oldCells.Rows(), newCells.Rows());
    for (int nCol = nFirstCol; nCol < nCols; ++nCol) {
        const DWORD* pOld = oldCells.Column(nCol);
        const DWORD* pNew = newCells.Column(nCol);
        for (int nBlock = 0; nBlock < nRows; nBlock += nBlockWords) {
            // Most cells are equal: a block of them is passed over with one test.
            const int nEnd = std::min(nBlock + nBlockWords, nRows);
            // XOR leaves the bits in which two words differ and OR gathers them, so the result is
            // 0 only when every pair in the block is equal.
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
    // The old side must be built first, as the new side is given a pointer to it.
    CMapSide oldSide(strOld, {}, diff.notices);
    CMapSide* const pOldSide = &oldSide;
    CMapSide newSide(strNew, {&pOldSide, 1}, diff.notices);
    diff.oldHeader = oldSide.Header();
    diff.newHeader = newSide.Header();
    const CWorkFileHeader& a = diff.oldHeader;
    const CWorkFileHeader& b = diff.newHeader;
    diff.fields = CompareFields(&a, &b, true);
    diff.cells = CompareInParallel(oldSide, newSide);

    // Each table becomes one column with an entry per row, so nRow of a change is the entry's
    // index and entries past the shorter table are not compared.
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
