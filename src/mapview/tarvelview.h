#pragma once

#include "mapdrawing.h"
#include "scrollview.h"

class CTarvelDoc;

inline constexpr UINT ID_SHOW_MAP_TILE1 = 32773;
inline constexpr UINT ID_SHOW_MAP_OBJECT = 32779;
inline constexpr UINT ID_SHOW_MAP_TILE2 = 32780;
inline constexpr UINT ID_SHOW_MAP_ATTR = 32783;
inline constexpr UINT ID_SHOW_MAP_GRID = 32788;

// The map view, the right-hand pane: a scroll view over the document's map. Its overlay
// and grid commands work only while it is the active pane.
class CTarvelView : public CScrollView {
public:
    using enum OverlayMode;

    static CView* CreateObject() { return new CTarvelView; }

    CTarvelDoc* m_pDoc = nullptr;
    bool m_bShowGrid = true;
    int m_nOverlayMode = OVERLAY_NONE;

    void OnShowMapTile1() { ToggleOverlay(OVERLAY_TILE1); }
    void OnShowMapTile2() { ToggleOverlay(OVERLAY_TILE2); }
    void OnShowMapObject() { ToggleOverlay(OVERLAY_OBJECT); }
    void OnShowMapAttr() { ToggleOverlay(OVERLAY_ATTR); }
    void OnShowMapGrid();

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDraw(CDC* pDC) override;
    const CCommandMap* GetCommandMap() const override;

private:
    // One overlay at a time; choosing the shown one again turns overlays off.
    void ToggleOverlay(int nMode);
};
