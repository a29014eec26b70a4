#pragma once

#include "button.h"
#include "scrollbar.h"
#include "view.h"

#include <array>

class CTarvelDoc;

// Control ids of the panel.
inline constexpr UINT IDC_SCROLL_ATTR = 100;
inline constexpr UINT IDC_MODE_ATTR_TO_TILE = 101;
inline constexpr UINT IDC_MODE_ATTR_TO_MAP = 102;
inline constexpr UINT IDC_MODE_TILE1_TO_MAP = 103;
inline constexpr UINT IDC_MODE_TILE2_TO_MAP = 104;
inline constexpr UINT IDC_MODE_OBJECT_TO_MAP = 105;
inline constexpr UINT IDC_SINGLE_STAMP = 108;
inline constexpr UINT IDC_MULTI_STAMP = 109;

// The attribute and work-mode panel, the lower pane of the left column: the list of the
// 256 attribute names (rows of m_nRowHeight pixels, scrolled by the bar at the right), the
// number of the highlighted attribute, and below them the five work-mode buttons and the
// two buttons that choose the single-tile brush or the multi-tile stamp. Every paint lays
// the controls out again for the current size.
class CAttributeView : public CView {
public:
    static CView* CreateObject() { return new CAttributeView; }

    CAttributeView();

    CRect m_rcClient;
    int m_nRowHeight = 20;
    int m_nVisibleRows = 0;
    CButton m_btnAttrToTile;
    CButton m_btnAttrToMap;
    CButton m_btnTile1ToMap;
    CButton m_btnTile2ToMap;
    CButton m_btnObjectToMap;
    CScrollBar m_scrollAttr;
    std::array<CString, 256> m_strAttrNames;
    CButton m_btnSingleStamp;
    CButton m_btnMultiStamp;
    int m_nHighlightAttr = 0;
    CTarvelDoc* m_pDoc = nullptr;

    // The attribute in the list row under a client point; 0 for a point off the list.
    int HitTestAttr(CPoint point) const;

    // The panel shows no cells and no tile table: an edit leaves it as it is. An attribute
    // picked from the map is highlighted.
    void OnUpdate(CView* pSender, LPARAM lHint) override;

    void OnModeAttrToTile();
    void OnModeAttrToMap();
    void OnModeTile1ToMap();
    void OnModeTile2ToMap();
    void OnModeObjectToMap();
    void OnSingleStamp();
    // The multi-tile stamp; its size is asked for in the tile range dialog.
    void OnMultiStamp();

    // In the two attribute work modes a press picks the attribute under the mouse and the
    // release makes it the current one; the brush is cleared in every mode. The release
    // reaches the panel wherever the button is let go.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    // Three rows a notch, as the scroll bar's arrows move the list.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

    // Draws the list and the labels and moves every control to its place.
    void OnDraw(CDC* pDC) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSize(UINT nType, int cx, int cy) override;
    const CCommandMap* GetCommandMap() const override;

private:
    void SetWorkMode(BYTE nMode, bool bRepaint);
    // Moves the mode buttons, the stamp buttons and the scroll bar to their places in the
    // client area.
    void PlaceControls();

    // What a smooth wheel turned short of a row.
    int m_nWheelRest = 0;
};
