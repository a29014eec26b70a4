#include "tarvelview.h"

#include "dc.h"
#include "framewnd.h"
#include "statusbar.h"
#include "tarveldoc.h"
#include "winapp.h"

#include <algorithm>
#include <climits>

namespace {

// Rounds towards minus infinity, so that points left of or above the map fall outside it.
int FloorDiv(int n, int nDivisor) {
    return n / nDivisor - (n % nDivisor < 0 ? 1 : 0);
}

// nFrom + nSteps * nPitch, held within the range of int.
int Offset(int nFrom, int nSteps, int nPitch) {
    const long long n = nFrom + static_cast<long long>(nSteps) * nPitch;
    return int(std::clamp<long long>(n, INT_MIN, INT_MAX));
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
    m_bPainting = true;
    if (const std::optional<CPoint> cell = CellAt(point)) {
        if (m_pDoc->m_bMultiStamp == 0)
            StampCell(cell->x, cell->y);
        else
            StampBlock(*cell);
    }
    CScrollView::OnLButtonDown(nFlags, point);
}

void CTarvelView::StampBlock(CPoint cell) {
    CTarvelDoc& doc = *m_pDoc;
    // The palette's clicks are replayed through the document; before any real click there
    // is no palette, and nothing is stamped.
    if (doc.m_pTileView == nullptr)
        return;
    const CSize pitch = doc.PalettePitch();
    for (int i = 0; i < doc.m_nStampCols; ++i) {
        for (int j = 0; j < doc.m_nStampRows; ++j) {
            const int nClickX = doc.m_nTileClickX;
            const int nClickY = doc.m_nTileClickY;
            const int nSelCol = doc.m_nSelCol;
            const int nSelRow = doc.m_nSelRow;
            doc.PickTile(doc.m_pTileView,
                         CPoint(Offset(nClickX, i, pitch.cx), Offset(nClickY, j, pitch.cy)));
            StampCell(cell.x + i, cell.y + j);
            doc.m_nTileClickX = nClickX;
            doc.m_nTileClickY = nClickY;
            doc.m_nSelCol = nSelCol;
            doc.m_nSelRow = nSelRow;
        }
    }
}

DWORD CTarvelView::SelectedTileEntry() const {
    const CTarvelDoc& doc = *m_pDoc;
    const int nCol = doc.m_nSelCol;
    const int nRow = doc.m_nSelRow;
    // The eraser, and a selection that New left outside a smaller tile grid, paint no tile.
    if (nCol < 0 || nRow < 0 || nCol >= doc.m_nTileCols || nRow >= doc.m_nTileRows)
        return 0;
    const int nEntry = ColumnMajorIndex(nCol, nRow, doc.m_nTileRows);
    return nEntry < doc.TileCellCount() ? doc.m_pTileCells[std::size_t(nEntry)] : 0;
}

void CTarvelView::StampCell(int nCol, int nRow) {
    CTarvelDoc& doc = *m_pDoc;
    if (!doc.IsMapCell(nCol, nRow))
        return;
    DWORD& dwCell = doc.MapCell(nCol, nRow);
    const DWORD dwOld = dwCell;
    doc.m_dwBrush = SelectedTileEntry();
    bool bStore = true;
    switch (doc.m_nWorkMode) {
    case CTarvelDoc::MODE_ATTR_TO_MAP:
        doc.SetBrushTile1(Tile1Of(dwOld));
        doc.SetBrushTile2(Tile2Of(dwOld));
        doc.SetBrushObject(ObjectOf(dwOld));
        doc.SetBrushAttr(AttrOf(dwOld));
        doc.SetBrushAttr(doc.m_nCurAttr);
        break;
    case CTarvelDoc::MODE_TILE1_TO_MAP:
        break;
    case CTarvelDoc::MODE_TILE2_TO_MAP:
        doc.SetBrushTile1(Tile1Of(dwOld));
        doc.SetBrushObject(ObjectOf(dwOld));
        break;
    case CTarvelDoc::MODE_OBJECT_TO_MAP:
        doc.SetBrushTile1(Tile1Of(dwOld));
        doc.SetBrushTile2(Tile2Of(dwOld));
        break;
    default:
        // Attributes onto tiles, and any unknown mode, write nothing into the map.
        bStore = false;
        break;
    }
    if (bStore && dwCell != doc.m_dwBrush) {
        dwCell = doc.m_dwBrush;
        doc.SetModifiedFlag(TRUE);
    }
    InvalidateCell(nCol, nRow);
}

void CTarvelView::InvalidateCell(int nCol, int nRow) {
    CRect rect = m_pDoc->CellRect(nCol, nRow);
    if (m_nOverlayMode != OVERLAY_NONE) {
        // The cell's number may reach into the cells right of and below it.
        rect = CRect(std::min(rect.left, rect.left + m_rectNumberBounds.left),
                     std::min(rect.top, rect.top + m_rectNumberBounds.top),
                     std::max(rect.right, rect.left + m_rectNumberBounds.right),
                     std::max(rect.bottom, rect.top + m_rectNumberBounds.bottom));
    }
    const CPoint pos = GetScrollPosition();
    const CRect rectClient(rect.left - pos.x, rect.top - pos.y, rect.right - pos.x,
                           rect.bottom - pos.y);
    InvalidateRect(&rectClient, TRUE);
}

void CTarvelView::OnLButtonUp(UINT nFlags, CPoint point) {
    m_bPainting = false;
    CScrollView::OnLButtonUp(nFlags, point);
}

void CTarvelView::OnMouseMove(UINT nFlags, CPoint point) {
    // A release that went elsewhere (over another pane, into a message box) ended the
    // stroke all the same.
    if ((nFlags & MK_LBUTTON) == 0)
        m_bPainting = false;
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
