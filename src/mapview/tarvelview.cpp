#include "tarvelview.h"

#include "dc.h"
#include "framewnd.h"
#include "statusbar.h"
#include "tarveldoc.h"
#include "winapp.h"

#include <algorithm>

namespace {

// Rounds towards minus infinity, so that points left of or above the map fall outside it.
int FloorDiv(int n, int nDivisor) {
    return n / nDivisor - (n % nDivisor < 0 ? 1 : 0);
}

const CString strUnknownCell = QStringLiteral("알 수 없음");

} // namespace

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
    SetTimer(nAutosaveTimer, nAutosaveElapse);
    return 0;
}

void CTarvelView::OnDestroy() {
    EndStroke();
    CScrollView::OnDestroy();
    KillTimer(nAutosaveTimer);
}

void CTarvelView::OnDraw(CDC* pDC) {
    if (m_pDoc == nullptr)
        return;
    if (m_nOverlayMode != OVERLAY_NONE)
        m_rectNumberBounds = CMapDrawing::NumberBounds(*pDC);
    CRect rectExposed;
    pDC->GetClipBox(&rectExposed);
    CMapDrawing::Draw(*pDC, *m_pDoc, m_nOverlayMode, m_bShowGrid, rectExposed);
}

void CTarvelView::OnInitialUpdate() {
    CScrollView::OnInitialUpdate();
    if (m_pDoc != nullptr)
        SetScrollSizes(MM_TEXT, m_pDoc->MapPixelSize());
}

void CTarvelView::OnUpdate(CView* pSender, LPARAM lHint) {
    if (const CMapChange* pChange = CMapChange::FromHint(lHint)) {
        if (!pChange->m_rectCells.IsRectEmpty())
            InvalidateCells(pChange->m_rectCells);
        return;
    }
    CScrollView::OnUpdate(pSender, lHint);
    SetScrollSizesToCells();
}

void CTarvelView::OnSize(UINT nType, int cx, int cy) {
    CScrollView::OnSize(nType, cx, cy);
    SetScrollSizesToCells();
}

void CTarvelView::SetScrollSizesToCells() {
    if (m_pDoc == nullptr)
        return;
    const CSize cell(m_pDoc->m_nCellWidth, m_pDoc->m_nCellHeight);
    SetScrollSizes(MM_TEXT, m_pDoc->MapPixelSize(), cell, CSize(cell.cx / 2, cell.cy / 2));
}

std::optional<CPoint> CTarvelView::CellAt(CPoint point) const {
    if (m_pDoc == nullptr || m_pDoc->m_nCellWidth < 1 || m_pDoc->m_nCellHeight < 1)
        return std::nullopt;
    const CPoint pos = GetScrollPosition();
    return CPoint(FloorDiv(point.x + pos.x, m_pDoc->m_nCellWidth),
                  FloorDiv(point.y + pos.y, m_pDoc->m_nCellHeight));
}

void CTarvelView::OnLButtonDown(UINT nFlags, CPoint point) {
    if (!m_bPainting && m_pDoc != nullptr)
        m_pDoc->BeginEdit();
    m_bPainting = true;
    if (const std::optional<CPoint> cell = CellAt(point))
        m_pDoc->Stamp(cell->x, cell->y);
    CScrollView::OnLButtonDown(nFlags, point);
}

void CTarvelView::InvalidateCells(const CRect& rectCells) {
    const CRect rectFirst = m_pDoc->CellRect(rectCells.left, rectCells.top);
    const CRect rectLast = m_pDoc->CellRect(rectCells.right - 1, rectCells.bottom - 1);
    CRect rect(rectFirst.left, rectFirst.top, rectLast.right, rectLast.bottom);
    if (m_nOverlayMode != OVERLAY_NONE) {
        // A cell's number may reach into the cells right of and below it.
        rect = CRect(std::min(rect.left, rect.left + m_rectNumberBounds.left),
                     std::min(rect.top, rect.top + m_rectNumberBounds.top),
                     std::max(rect.right, rectLast.left + m_rectNumberBounds.right),
                     std::max(rect.bottom, rectLast.top + m_rectNumberBounds.bottom));
    }
    const CPoint pos = GetScrollPosition();
    const CRect rectClient(rect.left - pos.x, rect.top - pos.y, rect.right - pos.x,
                           rect.bottom - pos.y);
    InvalidateRect(&rectClient, TRUE);
}

void CTarvelView::OnLButtonUp(UINT nFlags, CPoint point) {
    EndStroke();
    CScrollView::OnLButtonUp(nFlags, point);
}

void CTarvelView::EndStroke() {
    if (m_bPainting && m_pDoc != nullptr)
        m_pDoc->EndEdit();
    m_bPainting = false;
}

void CTarvelView::OnMouseMove(UINT nFlags, CPoint point) {
    // A release that went elsewhere (over another pane, into a message box) ended the
    // stroke all the same.
    if ((nFlags & MK_LBUTTON) == 0)
        EndStroke();
    if (m_bPainting)
        OnLButtonDown(nFlags, point);
    ShowCellReadout(point);
    CScrollView::OnMouseMove(nFlags, point);
}

void CTarvelView::ShowCellReadout(CPoint point) {
    CFrameWnd* pFrame = GetParentFrame();
    CStatusBar* pBar = pFrame != nullptr ? pFrame->GetMessageBar() : nullptr;
    if (pBar == nullptr)
        return;
    const std::optional<CPoint> cell = CellAt(point);
    if (!cell || !m_pDoc->IsMapCell(cell->x, cell->y)) {
        for (int nPane = 0; nPane < 4; ++nPane)
            pBar->SetPaneText(nPane, strUnknownCell);
        return;
    }
    const std::array<CString, 4> texts =
        CTarvelDoc::ReadoutTexts(m_pDoc->MapCell(cell->x, cell->y));
    for (int nPane = 0; nPane < 4; ++nPane)
        pBar->SetPaneText(nPane, texts[std::size_t(nPane)]);
}

void CTarvelView::OnTimer(UINT_PTR nIDEvent) {
    CScrollView::OnTimer(nIDEvent);
    if (nIDEvent != nAutosaveTimer || *m_pAutosaving || m_pDoc == nullptr)
        return;
    // A failed save is reported inside AfxCallWndProc, in a message box during which the
    // timer goes on; nothing may touch the view after it.
    const std::shared_ptr<bool> pAutosaving = m_pAutosaving;
    CTarvelDoc* pDoc = m_pDoc;
    *pAutosaving = true;
    AfxCallWndProc([pDoc] { pDoc->SaveWorkFile(CTarvelDoc::strAutosaveName); });
    *pAutosaving = false;
}

void CTarvelView::ToggleOverlay(int nMode) {
    m_nOverlayMode = m_nOverlayMode == nMode ? OVERLAY_NONE : nMode;
    Invalidate(TRUE);
}

void CTarvelView::OnShowMapGrid() {
    m_bShowGrid = !m_bShowGrid;
    Invalidate(TRUE);
}
