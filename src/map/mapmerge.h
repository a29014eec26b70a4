#pragma once

#include "cellarray.h"
#include "cellchange.h"
#include "cellword.h"
#include "workfilefield.h"
#include "workfileheader.h"

#include <QStringList>

#include <vector>

class CCellColumns;

// A three-way merge of maps: two sides edited from one base, merged byte by byte in every
// cell and tile-table entry and field by field in the header. A byte (field) changed on one
// side takes that side's; changed on both to the same value is that value; changed on both
// to different values is a conflict, which takes ours. A cell one side holds and the other
// does not (the map changed size) merges as a whole: holding it counts as its value.
class CMapMerge {
public:
    // Merges the work files (read and checked as the editor reads them, images left alone);
    // an empty strBase file stands for an empty map: no fields, every cell 0. Throws
    // CException as the reader does, and when the merged header makes no map the editor
    // holds.
    static CMapMerge MergeWorkFiles(const CString& strBase, const CString& strOurs,
                                    const CString& strTheirs);

    // The merged fields; a null base has none. bTrio leaves the .map file's name ours.
    static CWorkFileHeader MergeFields(const CWorkFileHeader* pBase, const CWorkFileHeader& ours,
                                       const CWorkFileHeader& theirs, bool bTrio,
                                       std::vector<CFieldChange>& conflicts);
    // Merges the grids into pOut (nOutCols x nOutRows words, zero where no side holds a
    // cell); a null base is an empty map of any size. Returns the cells in conflict,
    // column by column (words: base, ours, theirs), those a side holds outside pOut
    // included.
    static std::vector<CCellChange> MergeCells(CCellColumns* pBase, CCellColumns& ours,
                                               CCellColumns& theirs, int nOutCols, int nOutRows,
                                               DWORD* pOut);
    // One word, byte by byte; nConflicts gets the layers in conflict (as CCellChange).
    static DWORD MergeWord(DWORD dwBase, DWORD dwOurs, DWORD dwTheirs, BYTE& nConflicts);

    CWorkFileHeader header;
    CellArray pMapCells;
    CellArray pTileCells;
    std::vector<CFieldChange> fieldConflicts;
    std::vector<CCellChange> cellConflicts;
    // nRow is the entry's index (tile number - 1).
    std::vector<CCellChange> tileConflicts;
    QStringList notices;
};
