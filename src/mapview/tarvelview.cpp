#include "tarvelview.h"

#include "dc.h"
#include "tarveldoc.h"

const CCommandMap* CTarvelView::GetCommandMap() const {
    static const CCommandEntry entries[] = {
        OnCommand(ID_SHOW_MAP_TILE1, &CTarvelView::OnShowMapTile1),
        OnCommand(ID_SHOW_MAP_OBJECT, &CTarvelView::OnShowMapObject),
        OnCommand(ID_SHOW_MAP_TILE2, &CTarvelView::OnShowMapTile2),
        OnCommand(ID_SHOW_MAP_ATTR, &CTarvelView::OnShowMapAttr),
        OnCommand(ID_SHOW_MAP_GRID, &CTarvelView::OnShowMapGrid),
    };
    static const CCommandMap map{CScrollView::GetCommandMap(), entries};
    return &map;
}

int CTarvelView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CScrollView::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_pDoc = static_cast<CTarvelDoc*>(GetDocument());
    return 0;
}

void CTarvelView::OnDraw(CDC* pDC) {
    CRect rectExposed;
    pDC->GetClipBox(&rectExposed);
    CMapDrawing::Draw(*pDC, *m_pDoc, m_nOverlayMode, m_bShowGrid, rectExposed);
}

void CTarvelView::ToggleOverlay(int nMode) {
    m_nOverlayMode = m_nOverlayMode == nMode ? OVERLAY_NONE : nMode;
    Invalidate(TRUE);
}

void CTarvelView::OnShowMapGrid() {
    m_bShowGrid = !m_bShowGrid;
    Invalidate(TRUE);
}
