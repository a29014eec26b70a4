#include "tileview.h"

#include "tarveldoc.h"

const CCommandMap* CTileView::GetCommandMap() const {
    static const CCommandEntry entries[] = {
        OnCommand(ID_SHOW_TILE_ATTR, &CTileView::OnShowTileAttr),
    };
    static const CCommandMap map{CView::GetCommandMap(), entries};
    return &map;
}

int CTileView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_pDoc = static_cast<CTarvelDoc*>(GetDocument());
    return 0;
}

void CTileView::OnDraw(CDC*) {
    // The window background is all the palette shows until the tileset drawing is added.
}

void CTileView::OnShowTileAttr() {
    m_bShowAttrNumbers = !m_bShowAttrNumbers;
    Invalidate(TRUE);
}

void CTileView::OnLButtonDown(UINT nFlags, CPoint point) {
    m_pDoc->PickTile(this, point);
    CView::OnLButtonDown(nFlags, point);
}
