/*
 * Draws four fixed rows of layer switches and turns mouse positions into changes of the document,
 * which holds the shown and locked sets; the view keeps no copy of either. Painting and hit
 * testing share the row order and the column edges, so a glyph and its click area stay together. A
 * click asks the document for the change and repaints nothing itself: the redraw depends on a
 * notification that OnUpdate lets through. OnCreate has to run first, as it sets the document
 * pointer that the drawing and mouse code use.
 */
#include "layersview.h"

#include "dc.h"
#include "tarveldoc.h"
#include "translation.h"

namespace {

constexpr COLORREF clrText = RGB(0, 0, 0);
constexpr COLORREF clrEdited = RGB(204, 224, 255);
constexpr COLORREF clrGlyph = RGB(40, 40, 40);
constexpr COLORREF clrFaint = RGB(190, 190, 190);

// An eye in the 20 x 20 box at rect: its outline and pupil, or a faint closed lid.
void DrawEye(CDC* pDC, const CRect& rect, bool bOpen) {
    const int x = rect.left + 3, y = rect.top + 10;
    CPen pen(PS_SOLID, 1, bOpen ? clrGlyph : clrFaint);
    pDC->SelectObject(&pen);
    // Offsets from the left corner of the eye. Sign 1 gives the upper arc and -1 mirrors it below;
    // a closed eye uses 1 twice, so its lower half stays undrawn.
    const CPoint lid[] = {{0, 0}, {3, -3}, {6, -4}, {8, -4}, {11, -3}, {14, 0}};
    for (const int nSign : {1, bOpen ? -1 : 1}) {
        pDC->MoveTo(x + lid[0].x, y + nSign * lid[0].y);
        for (const CPoint point : lid)
            pDC->LineTo(x + point.x, y + nSign * point.y);
        // LineTo leaves out its end point, so one more pixel is needed to paint the right corner
        // at x + 14.
        pDC->LineTo(x + 15, y);
    }
    if (bOpen)
        pDC->FillSolidRect(CRect(x + 5, y - 2, x + 10, y + 3), clrGlyph);
}

// A padlock: closed and dark when locked, open and faint when not.
void DrawLock(CDC* pDC, const CRect& rect, bool bLocked) {
    const COLORREF clr = bLocked ? clrGlyph : clrFaint;
    const int x = rect.left + 5, y = rect.top + 9;
    pDC->FillSolidRect(CRect(x, y, x + 10, y + 7), clr);
    CPen pen(PS_SOLID, 1, clr);
    pDC->SelectObject(&pen);
    // The shackle; an open one stands raised on its right leg.
    const int nLift = bLocked ? 0 : 3;
    // With rect.top at 0, y is 9: the closed shackle peaks at 4 and the lifted one at 1, still
    // inside the 20-pixel row.
    pDC->MoveTo(x + 2, y - nLift);
    pDC->LineTo(x + 2, y - 3 - nLift);
    pDC->LineTo(x + 3, y - 5 - nLift);
    pDC->LineTo(x + 7, y - 5 - nLift);
    pDC->LineTo(x + 8, y - 3 - nLift);
    pDC->LineTo(x + 8, y - nLift + (bLocked ? 0 : 1));
}

// bOn is the present state, so the text names the opposite action.
CString ToolTipOf(MapLayer layer, bool bEye, bool bOn) {
    const CString strName = CTranslation::Text(LayerName(layer));
    if (bEye)
        return bOn ? CTranslation::Text(QStringLiteral("Hide %1: the map is drawn without it"))
                         .arg(strName)
                   : CTranslation::Text(QStringLiteral("Show %1")).arg(strName);
    return bOn ? CTranslation::Text(QStringLiteral("Unlock %1")).arg(strName)
               : CTranslation::Text(QStringLiteral("Lock %1: no edit changes it")).arg(strName);
}

} // namespace

// nRow is not checked and must be 0 to nRows - 1; HitTest and OnDraw keep to that.
MapLayer CLayersView::LayerOfRow(int nRow) {
    constexpr MapLayer rows[nRows] = {MapLayer::Object, MapLayer::Tile2, MapLayer::Tile1,
                                      MapLayer::Attribute};
    return rows[nRow];
}

CRect CLayersView::EyeRect(int nRow) {
    return CRect(0, nRow * nRowHeight, nEyeRight, (nRow + 1) * nRowHeight);
}

CRect CLayersView::LockRect(int nRow) {
    return CRect(nEyeRight, nRow * nRowHeight, nLockRight, (nRow + 1) * nRowHeight);
}

int CLayersView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The cast is unchecked, so the view must be attached to a CTarvelDoc; a null document stays
    // null and the handlers test for it.
    m_pDoc = static_cast<CTarvelDoc*>(GetDocument());
    return 0;
}

// A null change counts as a general update and is passed on; a change with neither flag set stops
// here, sparing a repaint.
void CLayersView::OnUpdate(CView* pSender, LPARAM lHint) {
    const CMapChange* pChange = CMapChange::FromHint(lHint);
    if (pChange == nullptr || pChange->m_bLayersShown || pChange->m_bLayerEditing)
        CView::OnUpdate(pSender, lHint);
}

std::optional<CLayersView::Hit> CLayersView::HitTest(CPoint point) {
    // Negative values must go before the division, which rounds towards zero: y = -5 would
    // otherwise land in row 0.
    if (point.y < 0 || point.y >= nRows * nRowHeight || point.x < 0 || point.x >= nLockRight)
        return std::nullopt;
    const int nRow = point.y / nRowHeight;
    const MapLayer layer = LayerOfRow(nRow);
    // For example, (25, 45) is row 2, Tile1, and its lock, while (5, 65) is the attribute's empty
    // eye place and hits nothing.
    if (point.x >= nEyeRight)
        return Hit{layer, Part::Lock};
    if (layer == MapLayer::Attribute)
        return std::nullopt;
    return Hit{layer, Part::Eye};
}

void CLayersView::OnLButtonDown(UINT nFlags, CPoint point) {
    CView::OnLButtonDown(nFlags, point);
    const std::optional<Hit> hit = HitTest(point);
    if (!hit || m_pDoc == nullptr)
        return;
    if (hit->part == Part::Eye)
        m_pDoc->ShowLayer(hit->layer, !m_pDoc->m_layersShown.Contains(hit->layer));
    else
        m_pDoc->LockLayer(hit->layer, !m_pDoc->m_layersLocked.Contains(hit->layer));
    // The mouse has not moved, so the tooltip is renewed here to offer the reverse of what was
    // just done.
    OnMouseMove(nFlags, point);
}

void CLayersView::OnMouseMove(UINT nFlags, CPoint point) {
    CView::OnMouseMove(nFlags, point);
    const std::optional<Hit> hit = HitTest(point);
    if (!hit || m_pDoc == nullptr) {
        SetToolTipText({});
        return;
    }
    const bool bEye = hit->part == Part::Eye;
    const CLayerSet layers = bEye ? m_pDoc->m_layersShown : m_pDoc->m_layersLocked;
    SetToolTipText(ToolTipOf(hit->layer, bEye, layers.Contains(hit->layer)));
}

void CLayersView::OnDraw(CDC* pDC) {
    if (m_pDoc == nullptr)
        return;
    for (int nRow = 0; nRow < nRows; ++nRow)
        DrawRow(pDC, nRow);
}

void CLayersView::DrawRow(CDC* pDC, int nRow) const {
    const MapLayer layer = LayerOfRow(nRow);
    CRect rectClient;
    GetClientRect(&rectClient);
    const CRect rectRow(0, nRow * nRowHeight, rectClient.right, (nRow + 1) * nRowHeight);
    // The highlight is filled first, or it would cover the glyphs and the name.
    if (m_pDoc->EditedLayer() == layer)
        pDC->FillSolidRect(rectRow, clrEdited);
    const int nSaved = pDC->SaveDC();
    if (layer != MapLayer::Attribute)
        DrawEye(pDC, EyeRect(nRow), m_pDoc->m_layersShown.Contains(layer));
    DrawLock(pDC, LockRect(nRow), m_pDoc->m_layersLocked.Contains(layer));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(clrText);
    pDC->DrawText(CTranslation::Text(LayerName(layer)),
                  CRect(nLockRight + 4, rectRow.top, rectRow.right, rectRow.bottom),
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // Drops the pen, background mode and text colour set for this row, so the next one starts from
    // the same state.
    pDC->RestoreDC(nSaved);
}
