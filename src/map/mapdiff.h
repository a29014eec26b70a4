#pragma once

#include "cellchange.h"
#include "cellword.h"
#include "workfilefield.h"
#include "workfileheader.h"

#include <QStringList>

#include <climits>
#include <vector>

class CCellColumns;

// What differs between two maps: the header fields, the cells over the part both maps
// have, and the tile-table entries both have. The cells are read a part at a time, so
// that large maps compare at the speed their files are read.
class CMapDiff {
public:
    // Compares the work files strOld and strNew (read and checked as the editor reads them,
    // images left alone). Throws CException as the reader does.
    static CMapDiff CompareWorkFiles(const CString& strOld, const CString& strNew);

    // The fields that differ; a null header is a side without a work file. bTrio leaves
    // out the .map file's name, which follows each work file's own.
    static std::vector<CFieldChange> CompareFields(const CWorkFileHeader* pOld,
                                                   const CWorkFileHeader* pNew, bool bTrio);
    // The cells that differ within both grids, column by column (words: old, new), in the
    // columns from nFirstCol up to nEndCol.
    static std::vector<CCellChange> CompareCells(CCellColumns& oldCells, CCellColumns& newCells,
                                                 int nFirstCol = 0, int nEndCol = INT_MAX);

    CWorkFileHeader oldHeader, newHeader;
    std::vector<CFieldChange> fields;
    std::vector<CCellChange> cells;
    // nRow is the entry's index (tile number - 1).
    std::vector<CCellChange> tiles;
    // What the reader says of either side (a .map file shorter than its header says).
    QStringList notices;

    bool IsEqual() const { return fields.empty() && cells.empty() && tiles.empty(); }
};
