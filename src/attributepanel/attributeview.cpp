/*
 * Runs a panel that picks an attribute, a work mode and a stamp size, and writes these choices
 * into the document. OnCreate builds the controls and fetches the document, which the later
 * handlers use without a check. The scroll position ties the list together: drawing and hit
 * testing both add it to a row number to get an attribute. A mouse press sets the highlighted
 * attribute and the release copies it to the document, while OnUpdate carries the document's
 * current attribute back into the highlight.
 */
#include "attributeview.h"

#include "attributenames.h"
#include "dc.h"
#include "messagebox.h"
#include "settiles.h"
#include "tarveldoc.h"
#include "translation.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int nScrollBarWidth = 20;
constexpr int nAttrCount = 256;
constexpr int nWheelDelta = 120;
constexpr int nRowsPerNotch = 3;
constexpr DWORD dwRadioStyle = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;

} // namespace

CAttributeView::CAttributeView() {
    // The names are fetched once; OnDraw passes them through CTranslation::Text at each paint.
    for (int n = 0; n < nAttrCount; ++n)
        m_strAttrNames[std::size_t(n)] = AttributeName(n);
}

const CCommandMap* CAttributeView::GetCommandMap() const {
    static const CCommandEntry entries[] = {
        OnCommand(IDC_MODE_ATTR_TO_TILE, &CAttributeView::OnModeAttrToTile),
        OnCommand(IDC_MODE_ATTR_TO_MAP, &CAttributeView::OnModeAttrToMap),
        OnCommand(IDC_MODE_TILE1_TO_MAP, &CAttributeView::OnModeTile1ToMap),
        OnCommand(IDC_MODE_TILE2_TO_MAP, &CAttributeView::OnModeTile2ToMap),
        OnCommand(IDC_MODE_OBJECT_TO_MAP, &CAttributeView::OnModeObjectToMap),
        OnCommand(IDC_SINGLE_STAMP, &CAttributeView::OnSingleStamp),
        OnCommand(IDC_MULTI_STAMP, &CAttributeView::OnMultiStamp),
    };
    // Chained to the base class's map, so its commands still work. Both objects are static because
    // the caller gets a pointer to the map.
    static const CCommandMap map{CView::GetCommandMap(), entries};
    return &map;
}

int CAttributeView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    const int R = m_nRowHeight = 20;
    const int W = m_rcClient.right;
    const int H = m_rcClient.bottom;
    // Seven rows are kept free below the list: the attribute number, five mode buttons and the
    // stamp buttons. A height of 500 with rows of 20 leaves (500 - 140) / 20 = 18 list rows.
    m_nVisibleRows = (H - 7 * R) / R;

    // The client size is not known yet: each resize and every paint move the controls to
    // their places.
    struct Band {
        CButton* pButton;
        const char* pszCaption;
        UINT nID;
        DWORD dwGroup;
    };
    // WS_GROUP on the first button starts a radio group. The stamp pair starts its own, so that
    // choosing a stamp does not uncheck the work mode.
    const Band modes[] = {
        {&m_btnAttrToTile, "타일 속성 -> Tile", IDC_MODE_ATTR_TO_TILE, WS_GROUP},
        {&m_btnAttrToMap, "타일 속성 -> Map", IDC_MODE_ATTR_TO_MAP, 0},
        {&m_btnTile1ToMap, "Tile1 -> Map으로 찍기", IDC_MODE_TILE1_TO_MAP, 0},
        {&m_btnTile2ToMap, "Tile2 -> Map으로 찍기", IDC_MODE_TILE2_TO_MAP, 0},
        {&m_btnObjectToMap, "오브젝트 -> Map", IDC_MODE_OBJECT_TO_MAP, 0},
    };
    int nTop = H - 6 * R;
    for (const Band& band : modes) {
        if (!band.pButton->Create(QString::fromUtf8(band.pszCaption), dwRadioStyle | band.dwGroup,
                                  CRect(0, nTop, W, nTop + R), this, band.nID))
            return -1;
        nTop += R;
    }
    m_btnTile1ToMap.SetCheck(BST_CHECKED);
    if (!m_btnSingleStamp.Create(QStringLiteral("1타일"), dwRadioStyle | WS_GROUP,
                                 CRect(0, H - R, W / 2, H), this, IDC_SINGLE_STAMP) ||
        !m_btnMultiStamp.Create(QStringLiteral("타일들"), dwRadioStyle, CRect(W / 2, H - R, W, H),
                                this, IDC_MULTI_STAMP))
        return -1;
    m_btnSingleStamp.SetCheck(BST_CHECKED);
    if (!m_scrollAttr.Create(WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_RIGHTALIGN, m_rcClient, this,
                             IDC_SCROLL_ATTR))
        return -1;
    // The last position puts the last attribute in the bottom row: with 18 rows visible it is 238,
    // which shows 238 to 255.
    m_scrollAttr.SetScrollRange(0, nAttrCount - m_nVisibleRows, TRUE);

    m_pDoc = static_cast<CTarvelDoc*>(GetDocument());
    return 0;
}

void CAttributeView::OnUpdate(CView* pSender, LPARAM lHint) {
    const CMapChange* pChange = CMapChange::FromHint(lHint);
    // A change of the current attribute is the one map change that matters here. The highlight is
    // taken over before the base class handles the update; an update without a map change goes
    // straight to the base class.
    if (pChange != nullptr && pChange->m_bCurrentAttr)
        m_nHighlightAttr = m_pDoc->m_nCurAttr;
    if (pChange == nullptr || pChange->m_bCurrentAttr)
        CView::OnUpdate(pSender, lHint);
}

void CAttributeView::OnSize(UINT nType, int cx, int cy) {
    m_rcClient = CRect(0, 0, cx, cy);
    // The row count follows the height, and the scroll range follows the row count, so they are
    // renewed in this order.
    m_nVisibleRows = (cy - 7 * m_nRowHeight) / m_nRowHeight;
    m_scrollAttr.SetScrollRange(0, nAttrCount - m_nVisibleRows, TRUE);
    // In place before the first paint, so that it does not move them and paint them again.
    PlaceControls();
    Invalidate(TRUE);
    CView::OnSize(nType, cx, cy);
}

void CAttributeView::OnDraw(CDC* pDC) {
    const int R = m_nRowHeight;
    const int H = m_rcClient.Height();
    const int L = m_rcClient.Width() - nScrollBarWidth;

    pDC->SetBkMode(TRANSPARENT);
    CBrush brushHatch(HS_DIAGCROSS, RGB(0, 255, 0));
    CBrush* pOldBrush = pDC->SelectObject(&brushHatch);
    const int p = m_scrollAttr.GetScrollPos();
    constexpr UINT nFormat = DT_SINGLELINE | DT_VCENTER;

    // The highlight is an attribute number, not a row: attribute 30 with the list scrolled to 20
    // is in row 10. Scrolled out of view, it is not drawn. It comes before the grid, whose
    // rectangles have no fill and so leave the hatch visible.
    const int nHighlightRow = m_nHighlightAttr - p;
    if (nHighlightRow >= 0 && nHighlightRow < m_nVisibleRows)
        pDC->Rectangle(0, nHighlightRow * R, L, (nHighlightRow + 1) * R + 1);

    // Each row reaches one pixel into the next, so neighbours share a line.
    pDC->SelectStockObject(NULL_BRUSH);
    for (int k = 0; k < m_nVisibleRows; ++k) {
        const CRect rectRow(0, k * R, L, (k + 1) * R + 1);
        pDC->Rectangle(rectRow.left, rectRow.top, rectRow.right, rectRow.bottom);
        // A pane taller than the whole list leaves the rows past the last attribute empty.
        const int nAttr = p + k;
        if (nAttr >= 0 && nAttr < nAttrCount)
            pDC->DrawText(CTranslation::Text(m_strAttrNames[std::size_t(nAttr)]), rectRow, nFormat);
    }

    // The grid left the empty brush selected; the box below needs the hatch again.
    pDC->SelectObject(&brushHatch);
    pDC->DrawText(
        CTranslation::Text(QStringLiteral("선택한 속성의 번호: %1")).arg(m_nHighlightAttr),
        CRect(0, H - 7 * R, L, H - 6 * R), nFormat);
    pDC->Rectangle(0, H - 6 * R, L, H - 5 * R);
    pDC->DrawText(CTranslation::Text(QStringLiteral("지금 하는 일")),
                  CRect(0, H - 6 * R, L, H - 5 * R), nFormat);

    PlaceControls();
    // The hatch brush goes with this function; the context must not keep it.
    pDC->SelectObject(pOldBrush);
}

void CAttributeView::PlaceControls() {
    const int R = m_nRowHeight;
    const int H = m_rcClient.Height();
    const int L = m_rcClient.Width() - nScrollBarWidth;
    // Same order as in OnCreate, from top to bottom.
    CButton* modes[] = {&m_btnAttrToTile, &m_btnAttrToMap, &m_btnTile1ToMap, &m_btnTile2ToMap,
                        &m_btnObjectToMap};
    int nTop = H - 6 * R;
    for (CButton* pButton : modes) {
        pButton->MoveWindow(0, nTop, L, R, TRUE);
        nTop += R;
    }
    m_btnSingleStamp.MoveWindow(0, H - R, L / 2, R, TRUE);
    // The right button takes the odd pixel: a width of 181 is split into 90 and 91.
    m_btnMultiStamp.MoveWindow(L / 2, H - R, L - L / 2, R, TRUE);
    m_scrollAttr.MoveWindow(L, 0, nScrollBarWidth, H, TRUE);
}

int CAttributeView::HitTestAttr(CPoint point) const {
    const int R = m_nRowHeight;
    const int L = m_rcClient.Width() - nScrollBarWidth;
    if (point.y <= 0 || point.y >= m_nVisibleRows * R + 1 || point.x <= 0 || point.x >= L)
        return 0;
    // With rows of 20 and the list scrolled to 10, y = 45 falls in row 2 and gives attribute 12.
    // The clamp covers rows past the last attribute in a tall pane, and keeps the result within a
    // BYTE for the callers that cast it.
    const int a = m_scrollAttr.GetScrollPos() + point.y / R;
    return std::clamp(a, 0, nAttrCount - 1);
}

void CAttributeView::OnLButtonDown(UINT nFlags, CPoint point) {
    // Cleared before the mode is looked at, since attribute-to-map mode sets the brush's attribute
    // again below.
    m_pDoc->m_dwBrush = 0;
    if (m_pDoc->m_nWorkMode == CTarvelDoc::MODE_ATTR_TO_TILE) {
        m_nHighlightAttr = HitTestAttr(point);
    } else if (m_pDoc->m_nWorkMode == CTarvelDoc::MODE_ATTR_TO_MAP) {
        m_nHighlightAttr = HitTestAttr(point);
        m_pDoc->SetBrushAttr(BYTE(m_nHighlightAttr));
    }
    CView::OnLButtonDown(nFlags, point);
}

void CAttributeView::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_pDoc->m_nWorkMode == CTarvelDoc::MODE_ATTR_TO_TILE ||
        m_pDoc->m_nWorkMode == CTarvelDoc::MODE_ATTR_TO_MAP) {
        // The attribute comes from the press; where the mouse is at the release does not matter.
        // The repaint then shows the new highlight and its number.
        m_pDoc->m_nCurAttr = BYTE(m_nHighlightAttr);
        Invalidate(TRUE);
    }
    CView::OnLButtonUp(nFlags, point);
}

void CAttributeView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    // OnMouseWheel also comes through here, passing the list's own bar, so wheel and arrows move
    // the list by the same steps. Messages from another bar only reach the base class.
    if (pScrollBar == &m_scrollAttr) {
        const int nOld = m_scrollAttr.GetScrollPos();
        switch (nSBCode) {
        case SB_LINEUP:
            m_scrollAttr.SetScrollPos(nOld - 1, TRUE);
            break;
        case SB_LINEDOWN:
            m_scrollAttr.SetScrollPos(nOld + 1, TRUE);
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            m_scrollAttr.SetScrollPos(int(nPos), TRUE);
            break;
        default:
            break;
        }
        Invalidate(TRUE);
    }
    CView::OnVScroll(nSBCode, nPos, pScrollBar);
}

BOOL CAttributeView::OnMouseWheel(UINT, short zDelta, CPoint) {
    // The rest is kept in units of delta times rows, so small turns add up. A full notch of 120
    // gives 360 / 120 = 3 rows; a turn of 50 gives 150, which is one row with 30 carried over.
    // Division and remainder both keep the sign, so turning down works alike.
    m_nWheelRest += zDelta * nRowsPerNotch;
    const int nRows = m_nWheelRest / nWheelDelta;
    m_nWheelRest %= nWheelDelta;
    // Away from the user scrolls up.
    for (int i = 0; i < std::abs(nRows); ++i)
        OnVScroll(nRows > 0 ? SB_LINEUP : SB_LINEDOWN, 0, &m_scrollAttr);
    return TRUE;
}

void CAttributeView::SetWorkMode(BYTE nMode, bool bRepaint) {
    // The document holds the mode; the panel keeps no copy and reads it back at each mouse press.
    m_pDoc->SetWorkMode(nMode);
    if (bRepaint)
        Invalidate(TRUE);
}

void CAttributeView::OnModeAttrToTile() {
    SetWorkMode(CTarvelDoc::MODE_ATTR_TO_TILE, true);
}
void CAttributeView::OnModeAttrToMap() {
    SetWorkMode(CTarvelDoc::MODE_ATTR_TO_MAP, true);
}
void CAttributeView::OnModeTile1ToMap() {
    SetWorkMode(CTarvelDoc::MODE_TILE1_TO_MAP, false);
}
void CAttributeView::OnModeTile2ToMap() {
    SetWorkMode(CTarvelDoc::MODE_TILE2_TO_MAP, false);
}
void CAttributeView::OnModeObjectToMap() {
    SetWorkMode(CTarvelDoc::MODE_OBJECT_TO_MAP, false);
}

void CAttributeView::OnSingleStamp() {
    // The stamp's columns and rows stay in the document; only the flag turns the stamp off.
    m_pDoc->m_bMultiStamp = 0;
}

void CAttributeView::OnMultiStamp() {
    // The auto radio button checks itself at the click, before the dialog is answered. That is why
    // a cancel has to set both buttons again from the document's flag.
    CSetTiles dlg;
    if (dlg.DoModal() != IDOK) {
        // Cancelled, nothing was chosen: the stamp and its button stay as they were.
        m_btnSingleStamp.SetCheck(m_pDoc->m_bMultiStamp ? BST_UNCHECKED : BST_CHECKED);
        m_btnMultiStamp.SetCheck(m_pDoc->m_bMultiStamp ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    // The document changes only after OK, so a cancelled dialog leaves the earlier stamp size in
    // force.
    m_pDoc->m_bMultiStamp = 1;
    m_pDoc->m_nStampCols = dlg.m_nStampCols;
    m_pDoc->m_nStampRows = dlg.m_nStampRows;
    AfxMessageBox(CTranslation::Text(QStringLiteral("x = %1, y = %2 타일이 선택됬습니다."))
                      .arg(m_pDoc->m_nStampCols)
                      .arg(m_pDoc->m_nStampRows),
                  MB_OK);
}
