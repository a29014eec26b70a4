#pragma once

#include "frameworkids.h"
#include "wintypes.h"

// What changed, as the document tells its views in the hint of UpdateAllViews: the
// rectangle of the cells whose drawing changed (in cells, empty when none did), whether
// tile-table entries changed, whether the palette's selected tile moved and whether the
// current attribute changed.
class CMapChange {
public:
    CRect m_rectCells;
    BOOL m_bTileTable = FALSE;
    BOOL m_bSelectedTile = FALSE;
    BOOL m_bCurrentAttr = FALSE;
    // Pasting began or ended: the block's preview comes or goes.
    BOOL m_bPasteBlock = FALSE;
    // A layer was shown or hidden: the whole map is drawn again.
    BOOL m_bLayersShown = FALSE;
    // A layer was locked or unlocked, Keep Other Layers or the work mode changed.
    BOOL m_bLayerEditing = FALSE;
    // The map was saved: its work file on disk is the map as it is.
    BOOL m_bSaved = FALSE;
    // Undo or Redo put back tile-table entries: the palette shows this one, the last of
    // them, and marks it for a moment (-1: none).
    int m_nShownEntry = -1;
    // A pick from the map: the palette scrolls to its selected tile.
    BOOL m_bRevealSelectedTile = FALSE;

    // A fill adds millions of cells, nearly all inside the rectangle already.
    void AddCell(int nCol, int nRow) {
        if (nCol < m_rectCells.left || nCol >= m_rectCells.right || nRow < m_rectCells.top ||
            nRow >= m_rectCells.bottom)
            AddCells(CRect(nCol, nRow, nCol + 1, nRow + 1));
    }
    void AddCells(const CRect& rectCells);
    bool IsEmpty() const {
        return m_rectCells.IsRectEmpty() && !m_bTileTable && !m_bSelectedTile && !m_bCurrentAttr &&
               !m_bPasteBlock && !m_bLayersShown && !m_bLayerEditing && !m_bSaved;
    }

    LPARAM AsHint() const { return reinterpret_cast<LPARAM>(this); }
    // The change an update's hint carries; none for an update after which anything may
    // have changed (New, Open).
    static const CMapChange* FromHint(LPARAM lHint) {
        return reinterpret_cast<const CMapChange*>(lHint);
    }
};
