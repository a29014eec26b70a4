#include "tarvelview.h"

#include "dc.h"
#include "framewnd.h"
#include "statusbar.h"
#include "tarveldoc.h"
#include "winapp.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Rounds towards minus infinity, so that points left of or above the map fall outside it.
int FloorDiv(int n, int nDivisor) {
    return n / nDivisor - (n % nDivisor < 0 ? 1 : 0);
}

const CString strUnknownCell = QStringLiteral("알 수 없음");
const CString strNoTileToPick = QStringLiteral("No tile of the tileset in this cell.");
// How far a right-button press must move to select rather than to clear the selection.
constexpr int nDragDistance = 4;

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
    DrawPastePreview(pDC, rectExposed);
    if (!m_pDoc->m_rectSelection.IsRectEmpty())
        DrawSelectionFrame(pDC, PixelsOf(m_pDoc->m_rectSelection));
}

CRect CTarvelView::PixelsOf(const CRect& rectCells) const {
    const CRect rectFirst = m_pDoc->CellRect(rectCells.left, rectCells.top);
    const CRect rectLast = m_pDoc->CellRect(rectCells.right - 1, rectCells.bottom - 1);
    return CRect(rectFirst.left, rectFirst.top, rectLast.right, rectLast.bottom);
}

void CTarvelView::DrawSelectionFrame(CDC* pDC, const CRect& rect) const {
    // White beneath black dashes reads on any tile.
    pDC->SaveDC();
    CPen penWhite(PS_SOLID, 1, RGB(255, 255, 255));
    CPen penDashes(PS_DASH, 1, RGB(0, 0, 0));
    pDC->SelectStockObject(NULL_BRUSH);
    pDC->SelectObject(&penWhite);
    pDC->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    pDC->SelectObject(&penDashes);
    pDC->MoveTo(rect.left, rect.top);
    pDC->LineTo(rect.right, rect.top);
    pDC->MoveTo(rect.right - 1, rect.top);
    pDC->LineTo(rect.right - 1, rect.bottom);
    pDC->MoveTo(rect.left, rect.bottom - 1);
    pDC->LineTo(rect.right, rect.bottom - 1);
    pDC->MoveTo(rect.left, rect.top);
    pDC->LineTo(rect.left, rect.bottom);
    pDC->RestoreDC(-1);
}

CRect CTarvelView::PastePreviewCells() const {
    if (!m_pDoc->m_pasteBlock || !m_pasteCell)
        return {};
    return CRect(*m_pasteCell, CSize(m_pDoc->m_pasteBlock->m_nCols, m_pDoc->m_pasteBlock->m_nRows));
}

void CTarvelView::DrawPastePreview(CDC* pDC, const CRect& rectExposed) const {
    const CRect rectCells = PastePreviewCells();
    if (rectCells.IsRectEmpty())
        return;
    // The block drawn as a map of its own, its corner on the cell under the mouse.
    const CCellBlock& block = *m_pDoc->m_pasteBlock;
    CMapData preview;
    preview.m_imgTileset = m_pDoc->m_imgTileset;
    preview.m_clrTileKey = m_pDoc->m_clrTileKey;
    preview.m_nCellWidth = m_pDoc->m_nCellWidth;
    preview.m_nCellHeight = m_pDoc->m_nCellHeight;
    preview.m_nTileCols = m_pDoc->m_nTileCols;
    preview.m_nTileRows = m_pDoc->m_nTileRows;
    preview.m_nMapCols = block.m_nCols;
    preview.m_nMapRows = block.m_nRows;
    preview.m_pMapCells = AllocateCellArray(block.m_nCols, block.m_nRows);
    std::copy(block.m_words.begin(), block.m_words.end(), preview.m_pMapCells.get());
    const CRect rectPixels = PixelsOf(rectCells);
    const CPoint pos = GetScrollPosition();
    pDC->SaveDC();
    pDC->SetViewportOrg(rectPixels.left - pos.x, rectPixels.top - pos.y);
    CMapDrawing::Draw(*pDC, preview, OVERLAY_NONE, false,
                      CRect(rectExposed.left - rectPixels.left, rectExposed.top - rectPixels.top,
                            rectExposed.right - rectPixels.left,
                            rectExposed.bottom - rectPixels.top));
    pDC->RestoreDC(-1);
    DrawSelectionFrame(pDC, rectPixels);
}

void CTarvelView::OnInitialUpdate() {
    CScrollView::OnInitialUpdate();
    if (m_pDoc != nullptr)
        SetScrollSizes(MM_TEXT, m_pDoc->MapPixelSize());
}

void CTarvelView::OnUpdate(CView* pSender, LPARAM lHint) {
    if (const CMapChange* pChange = CMapChange::FromHint(lHint)) {
        if (pChange->m_bPasteBlock)
            Invalidate(FALSE);
        else if (!pChange->m_rectCells.IsRectEmpty())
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
    // A pick and a fill are a click each, no stroke.
    if (!m_bPainting && (nFlags & MK_CONTROL) != 0) {
        PickCell(point);
    } else if (!m_bPainting && (nFlags & MK_SHIFT) != 0) {
        if (const std::optional<CPoint> cell = CellAt(point))
            m_pDoc->FillAt(cell->x, cell->y);
    } else {
        if (!m_bPainting && m_pDoc != nullptr)
            m_pDoc->BeginEdit();
        m_bPainting = true;
        if (const std::optional<CPoint> cell = CellAt(point))
            m_pDoc->Stamp(cell->x, cell->y);
    }
    CScrollView::OnLButtonDown(nFlags, point);
}

void CTarvelView::OnMButtonDown(UINT nFlags, CPoint point) {
    PickCell(point);
    CScrollView::OnMButtonDown(nFlags, point);
}

void CTarvelView::PickCell(CPoint point) {
    const std::optional<CPoint> cell = CellAt(point);
    if (cell && m_pDoc->PickFromMap(cell->x, cell->y))
        return;
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetMessageText(strNoTileToPick);
}

void CTarvelView::OnRButtonDown(UINT nFlags, CPoint point) {
    m_ptSelectFrom = point;
    m_bSelectDragged = false;
    CScrollView::OnRButtonDown(nFlags, point);
}

void CTarvelView::OnRButtonUp(UINT nFlags, CPoint point) {
    if (m_ptSelectFrom) {
        if (m_bSelectDragged)
            SelectTo(point);
        else
            m_pDoc->SetSelection(CRect());
    }
    m_ptSelectFrom.reset();
    CScrollView::OnRButtonUp(nFlags, point);
}

void CTarvelView::SelectTo(CPoint point) {
    const std::optional<CPoint> from = CellAt(*m_ptSelectFrom);
    const std::optional<CPoint> to = CellAt(point);
    if (!from || !to)
        return;
    m_pDoc->SetSelection(CRect(std::min(from->x, to->x), std::min(from->y, to->y),
                               std::max(from->x, to->x) + 1, std::max(from->y, to->y) + 1));
}

void CTarvelView::MovePastePreview(CPoint point) {
    const std::optional<CPoint> cell = m_pDoc->m_pasteBlock ? CellAt(point) : std::nullopt;
    if (cell == m_pasteCell)
        return;
    if (const CRect rect = PastePreviewCells(); !rect.IsRectEmpty())
        InvalidateCells(rect);
    m_pasteCell = cell;
    if (const CRect rect = PastePreviewCells(); !rect.IsRectEmpty())
        InvalidateCells(rect);
}

void CTarvelView::InvalidateCells(const CRect& rectCells) {
    const CRect rectLast = m_pDoc->CellRect(rectCells.right - 1, rectCells.bottom - 1);
    CRect rect = PixelsOf(rectCells);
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
    // A right-button release elsewhere ended the selecting.
    if ((nFlags & MK_RBUTTON) == 0)
        m_ptSelectFrom.reset();
    if (m_ptSelectFrom) {
        const CPoint from = *m_ptSelectFrom;
        m_bSelectDragged = m_bSelectDragged || std::abs(point.x - from.x) >= nDragDistance ||
                           std::abs(point.y - from.y) >= nDragDistance;
        if (m_bSelectDragged)
            SelectTo(point);
    }
    MovePastePreview(point);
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
