#include "tarvelview.h"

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

void CTarvelView::OnDraw(CDC*) {
    // The window background is all the map view shows until the map drawing is added.
}

void CTarvelView::ToggleOverlay(int nMode) {
    m_nOverlayMode = m_nOverlayMode == nMode ? OVERLAY_NONE : nMode;
    Invalidate(TRUE);
}

void CTarvelView::OnShowMapGrid() {
    m_bShowGrid = !m_bShowGrid;
    Invalidate(TRUE);
}
