#pragma once

#include "frameworkids.h"
#include "wintypes.h"

// What an edit changed, as the document tells its views in the hint of UpdateAllViews: the
// rectangle of the changed cells (in cells, empty when none changed) and whether tile-table
// entries changed.
class CMapChange {
public:
    CRect m_rectCells;
    BOOL m_bTileTable = FALSE;

    void AddCell(int nCol, int nRow);
    void AddCells(const CRect& rectCells);
    bool IsEmpty() const { return m_rectCells.IsRectEmpty() && !m_bTileTable; }

    LPARAM AsHint() const { return reinterpret_cast<LPARAM>(this); }
    // The change an update's hint carries; none for an update after which anything may
    // have changed (New, Open).
    static const CMapChange* FromHint(LPARAM lHint) {
        return reinterpret_cast<const CMapChange*>(lHint);
    }
};
