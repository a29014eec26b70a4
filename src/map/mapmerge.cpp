/*
 * Merges two work files three ways against an optional common base. A value changed on one side is
 * taken from that side, a change made alike on both is kept, and differing changes keep ours and
 * are recorded as conflicts. MergeWorkFiles merges the header fields first, because the merged
 * sizes decide how large the output arrays are. The map cells and then the tile tables go through
 * the same MergeCells, a table being treated as a single column.
 */
#include "mapmerge.h"

#include "cellcolumns.h"
#include "changedregions.h"
#include "invalidworkfileexception.h"
#include "mapside.h"
#include "workfilereader.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

// A side's cell, or none where the side does not hold it.
struct Held {
    // Absence compares as a value of its own: two missing cells are equal whatever dw holds, while
    // a missing cell differs from a held one of 0.
    bool bHeld;
    DWORD dw;
    bool operator==(const Held& other) const {
        return bHeld == other.bHeld && (!bHeld || dw == other.dw);
    }
};

} // namespace

// Merges each layer's byte on its own, so edits to different layers of one cell combine. With a
// base byte of 1, ours 1 and theirs 5 give 5; ours 2 and theirs 5 give 2 and a conflict. Bit k of
// nConflicts stands for entry k of Layers(), not for its shift.
DWORD CMapMerge::MergeWord(DWORD dwBase, DWORD dwOurs, DWORD dwTheirs, BYTE& nConflicts) {
    nConflicts = 0;
    DWORD dwMerged = 0;
    const auto layers = CChangedRegions::Layers();
    for (std::size_t k = 0; k < layers.size(); ++k) {
        const int nShift = layers[k].nShift;
        const BYTE b = CellByte(dwBase, nShift), o = CellByte(dwOurs, nShift),
                   t = CellByte(dwTheirs, nShift);
        if (o != t && b != o && b != t)
            nConflicts |= BYTE(1 << k);
        // Once ours differs from the base, ours is right in all that remains: theirs is unchanged,
        // or equal to ours, or in conflict.
        dwMerged = WithCellByte(dwMerged, nShift, b == o ? t : o);
    }
    return dwMerged;
}

CWorkFileHeader CMapMerge::MergeFields(const CWorkFileHeader* pBase, const CWorkFileHeader& ours,
                                       const CWorkFileHeader& theirs, bool bTrio,
                                       std::vector<CFieldChange>& conflicts) {
    // Starting from ours means that skipped fields and conflicting ones keep our value without
    // further work.
    CWorkFileHeader merged = ours;
    for (const CWorkFileField& field : CWorkFileField::All()) {
        if (bTrio && field.bNamesOwnMap)
            continue;
        // Without a base the value is a JSON null, so two differing values that are not null
        // themselves end up as a conflict.
        const QJsonValue b = pBase ? field.Value(*pBase) : QJsonValue();
        const QJsonValue o = field.Value(ours), t = field.Value(theirs);
        if (o == t || b == t)
            continue;
        if (b == o)
            field.Take(merged, theirs);
        else
            conflicts.push_back({&field, {b, o, t}});
    }
    return merged;
}

// Returns the conflicts column by column with rows ascending, and fills pOut, which holds nOutRows
// words for each column. A null pBase means a base whose cells are all 0, so a cell that only one
// side filled is taken from that side.
std::vector<CCellChange> CMapMerge::MergeCells(CCellColumns* pBase, CCellColumns& ours,
                                               CCellColumns& theirs, int nOutCols, int nOutRows,
                                               DWORD* pOut) {
    std::vector<CCellChange> conflicts;
    const int nCols = std::max(ours.Cols(), theirs.Cols());
    for (int nCol = 0; nCol < nCols; ++nCol) {
        const DWORD* pB = pBase ? pBase->Column(nCol) : nullptr;
        const DWORD* pO = ours.Column(nCol);
        const DWORD* pT = theirs.Column(nCol);
        // Without a base every cell is there, and empty.
        const int nBaseRows = !pBase ? INT_MAX : pB ? pBase->Rows() : 0;
        // A column that a side lacks counts as zero rows, which keeps the null pointer from being
        // read below.
        const int nOursRows = pO ? ours.Rows() : 0, nTheirsRows = pT ? theirs.Rows() : 0;
        const int nOutHere = nCol < nOutCols ? nOutRows : 0;
        DWORD* pOutCol = nOutHere > 0 ? pOut + std::size_t(nCol) * std::size_t(nOutRows) : nullptr;
        // nPresent has bit 1 for the base, 2 for ours and 4 for theirs, and the word of an absent
        // one is recorded as 0. The extra test of pB is needed because without a base its bit is
        // set though there is no column to read.
        const auto conflict = [&](int nRow, BYTE nPresent, BYTE nLayers) {
            conflicts.push_back(
                {.nCol = nCol,
                 .nRow = nRow,
                 .words = {nPresent & 1 && pB ? pB[nRow] : 0, nPresent & 2 ? pO[nRow] : 0,
                           nPresent & 4 ? pT[nRow] : 0},
                 .nPresent = nPresent,
                 .nLayers = nLayers});
        };

        // Where all three hold the cell, as in every cell of maps of one size.
        const int nCommon = std::min({nBaseRows, nOursRows, nTheirsRows, nOutHere});
        for (int nRow = 0; nRow < nCommon; ++nRow) {
            const DWORD b = pB ? pB[nRow] : 0, o = pO[nRow], t = pT[nRow];
            // Whole words settle most cases cheaply; MergeWord is needed only where both sides
            // changed the cell differently, and even then there may be no conflict if they touched
            // different layers.
            if (o == t || b == t) {
                pOutCol[nRow] = o;
            } else if (b == o) {
                pOutCol[nRow] = t;
            } else {
                BYTE nLayers;
                pOutCol[nRow] = MergeWord(b, o, t, nLayers);
                if (nLayers != 0)
                    conflict(nRow, 0x7, nLayers);
            }
        }
        // Where a side lacks it: holding the cell is part of its value.
        const int nLast = std::max({nOursRows, nTheirsRows, nOutHere});
        // Suppose the base and ours have 10 rows, and theirs and the merged map 12. In rows 10 and
        // 11 the base and ours agree in lacking the cell, so theirs is taken without a conflict.
        for (int nRow = nCommon; nRow < nLast; ++nRow) {
            const Held b{nRow < nBaseRows, pB && nRow < nBaseRows ? pB[nRow] : 0};
            const Held o{nRow < nOursRows, nRow < nOursRows ? pO[nRow] : 0};
            const Held t{nRow < nTheirsRows, nRow < nTheirsRows ? pT[nRow] : 0};
            const bool bOut = nRow < nOutHere;
            // With ours widened from 4x4 to 6x4 and theirs heightened to 4x6, the merged 6x6 map
            // has such cells at columns 4 and 5 of rows 4 and 5.
            if (!o.bHeld && !t.bHeld) {
                // Neither side has it: a corner that the sides' sizes make together.
                if (bOut)
                    pOutCol[nRow] = 0;
                continue;
            }
            const BYTE nPresent = BYTE(b.bHeld | o.bHeld << 1 | t.bHeld << 2);
            Held merged = o;
            BYTE nLayers = 0;
            // All three can hold a cell that the output lacks. A tile table of 4x4 cut to 2x4 by
            // ours and to 4x2 by theirs merges to 2x2, so entries 4 to 7 come here and are
            // reported below.
            if (nPresent == 0x7) {
                merged.dw = MergeWord(b.dw, o.dw, t.dw, nLayers);
            } else if (o == t || b == t) {
                merged = o;
            } else if (b == o) {
                merged = t;
            } else {
                // One side changed or added the cell in a way the other did not follow, and
                // presence cannot be split by layer, so all four layer bits are set and ours
                // stays.
                nLayers = 0xF;
            }
            // The merged header may still hold a cell the merge drops, or drop one it keeps.
            if (merged.bHeld != bOut) {
                nLayers = 0xF;
                // If ours lacks the cell, its dw is 0, so a cell the output needs is still
                // written, as empty.
                merged = o;
            }
            if (bOut)
                pOutCol[nRow] = merged.dw;
            if (nLayers != 0)
                conflict(nRow, nPresent, nLayers);
        }
    }
    return conflicts;
}

CMapMerge CMapMerge::MergeWorkFiles(const CString& strBase, const CString& strOurs,
                                    const CString& strTheirs) {
    CMapMerge merge;
    std::optional<CMapSide> base;
    std::vector<CMapSide*> opened;
    const QFileInfo baseInfo(strBase);
    // Only an existing file of zero bytes means that there is no base. A path that is not a file
    // is still opened as a side, so a wrong path is not quietly taken for a missing base.
    if (!baseInfo.isFile() || baseInfo.size() > 0)
        opened.push_back(&base.emplace(strBase, opened, merge.notices));
    // Each side is given the sides opened before it, so the order base, ours, theirs matters. The
    // list points at locals of this function and must not outlive them.
    CMapSide oursSide(strOurs, opened, merge.notices);
    opened.push_back(&oursSide);
    CMapSide theirsSide(strTheirs, opened, merge.notices);
    const CWorkFileHeader* pBase = base ? &base->Header() : nullptr;
    const CWorkFileHeader& ours = oursSide.Header();
    const CWorkFileHeader& theirs = theirsSide.Header();
    merge.header = MergeFields(pBase, ours, theirs, true, merge.fieldConflicts);
    const CWorkFileHeader& h = merge.header;
    // Fields taken from different sides can form a header that neither side had, so it is checked
    // before its sizes are used to allocate.
    if (const CString strProblem = h.Problem(QStringLiteral("The merged map"));
        !strProblem.isEmpty())
        throw CInvalidWorkFileException(strProblem);
    merge.pMapCells = AllocateCellArray(h.nMapCols, h.nMapRows);
    merge.cellConflicts =
        MergeCells(base ? &base->Cells() : nullptr, oursSide.Cells(), theirsSide.Cells(),
                   h.nMapCols, h.nMapRows, merge.pMapCells.get());

    // The tile tables merge by index, as the cells refer to them.
    const auto readTable = [](const CString& strWok, const CWorkFileHeader& header) {
        const int nCount = header.nTileCols * header.nTileRows;
        CellArray table = AllocateCellArray(nCount, 1);
        CWorkFileReader::ReadTileTable(strWok, table.get(), nCount);
        return table;
    };
    const auto count = [](const CWorkFileHeader& header) {
        return header.nTileCols * header.nTileRows;
    };
    // The tables are held in locals of this function because the column objects below are built on
    // their raw pointers.
    const CellArray baseTable = pBase ? readTable(strBase, *pBase) : CellArray();
    const CellArray oursTable = readTable(strOurs, ours);
    const CellArray theirsTable = readTable(strTheirs, theirs);
    merge.pTileCells = AllocateCellArray(h.nTileCols, h.nTileRows);
    std::optional<CCellColumns> baseEntries;
    if (pBase)
        baseEntries.emplace(baseTable.get(), 1, count(*pBase));
    // As one column of count rows, an entry's row is its tile index, so in tileConflicts nCol is 0
    // and nRow names the tile.
    CCellColumns oursEntries(oursTable.get(), 1, count(ours));
    CCellColumns theirsEntries(theirsTable.get(), 1, count(theirs));
    merge.tileConflicts = MergeCells(baseEntries ? &*baseEntries : nullptr, oursEntries,
                                     theirsEntries, 1, count(h), merge.pTileCells.get());
    return merge;
}
