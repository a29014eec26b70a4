#pragma once

#include "scrollview.h"

class CTarvelDoc;

inline constexpr UINT ID_SHOW_TILE_ATTR = 32774;

// The tile palette, the upper pane of the left column: the tileset with 2-pixel gaps
// between its tiles, a frame around the selected tile (or the block of a multi-tile stamp)
// and, on command 32774, each tile's attribute number. It scrolls where the tileset is
// larger than the pane; clicks are recorded in tile-grid pixels, whatever the scroll. Its
// attribute-number command works only while it is the active pane. When Undo or Redo puts
// back tile-table entries, it scrolls to the last of them and marks it for a moment; a pick
// from the map scrolls to the picked tile.
class CTileView : public CScrollView {
public:
    static CView* CreateObject() { return new CTileView; }

    static constexpr UINT nMarkMilliseconds = 800;

    CTarvelDoc* m_pDoc = nullptr;
    bool m_bShowAttrNumbers = false;
    // The entry marked after an Undo or Redo, -1 for none.
    int m_nMarkedEntry = -1;

    void OnShowTileAttr();
    // Picks the tile under the client point (the document's pick rules).
    void OnLButtonDown(UINT nFlags, CPoint point) override;

    void OnDraw(CDC* pDC) override;
    // Repaints for a new map, whose tile grid the scroll bars then fit, and for changed
    // tile-table entries, not for changed cells.
    void OnUpdate(CView* pSender, LPARAM lHint) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // Shows the tile-table entry under the mouse in status-bar panes 0 to 3.
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnSize(UINT nType, int cx, int cy) override;
    const CCommandMap* GetCommandMap() const override;
    // The mark's moment is over.
    void OnTimer(UINT_PTR nIDEvent) override;

private:
    static constexpr UINT_PTR nMarkTimer = 1;

    // Scrolls entry nEntry's tile into view and marks it.
    void ShowEntry(int nEntry);
    // The least scroll that brings rect (tile-grid pixels) in, or its top-left corner if
    // it is larger than the pane.
    void ScrollIntoView(const CRect& rect);
    // The tile of entry nEntry in tile-grid pixels, with the gaps right of and below it.
    CRect EntryRect(int nEntry) const;
    void SetScrollSizesToTiles();
    // The tile-grid point under a client point.
    CPoint GridPoint(CPoint point) const;
};
