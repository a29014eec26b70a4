#include "tarvelview.h"

#include "dc.h"
#include "framewnd.h"
#include "statusbar.h"
#include "tarveldoc.h"
#include "winapp.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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
    return 0;
}

void CTarvelView::OnDestroy() {
    EndStroke();
    CScrollView::OnDestroy();
}

void CTarvelView::OnDraw(CDC* pDC) {
    if (m_pDoc == nullptr)
        return;
    if (m_nOverlayMode != OVERLAY_NONE)
        m_rectNumberBounds = CMapDrawing::NumberBounds(*pDC);
    CRect rectExposed;
    pDC->GetClipBox(&rectExposed);
    CMapDrawing::Draw(*pDC, *m_pDoc, m_nOverlayMode, m_bShowGrid, rectExposed, m_zoom,
                      m_pDoc->m_layersShown);
    DrawPastePreview(pDC, rectExposed);
    if (!m_pDoc->m_rectSelection.IsRectEmpty())
        DrawSelectionFrame(pDC, PixelsOf(m_pDoc->m_rectSelection));
}

CRect CTarvelView::PixelsOf(const CRect& rectCells) const {
    const std::int64_t w = m_pDoc->m_nCellWidth;
    const std::int64_t h = m_pDoc->m_nCellHeight;
    const auto device = [this](std::int64_t nMap) {
        return int(std::clamp<long long>(m_zoom.ToDevice(nMap), INT_MIN / 2, INT_MAX / 2));
    };
    return CRect(device(rectCells.left * w), device(rectCells.top * h), device(rectCells.right * w),
                 device(rectCells.bottom * h));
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

void CTarvelView::DrawPastePreview(CDC* pDC, const CRect& rectExposed) {
    // What would land: the block's tiles and outline, its corner on the cell under the mouse.
    const CRect rectCells = PastePreviewCells();
    if (rectCells.IsRectEmpty())
        return;
    CMapDrawing::DrawBlock(*pDC, *m_pDoc, rectCells, m_pDoc->m_pasteBlock->m_words, rectExposed,
                           m_zoom, m_pDoc->m_layersShown);
    DrawSelectionFrame(pDC, PixelsOf(rectCells));
}

void CTarvelView::OnInitialUpdate() {
    m_zoom.SetLevel(CMapZoom::nActualSize);
    CScrollView::OnInitialUpdate();
    if (m_pDoc != nullptr)
        SetScrollSizes(MM_TEXT, m_pDoc->MapPixelSize());
}

void CTarvelView::OnUpdate(CView* pSender, LPARAM lHint) {
    if (const CMapChange* pChange = CMapChange::FromHint(lHint)) {
        if (pChange->m_bPasteBlock || pChange->m_bLayersShown)
            Invalidate(pChange->m_bLayersShown);
        else if (!pChange->m_rectCells.IsRectEmpty())
            InvalidateCells(pChange->m_rectCells);
        return;
    }
    // A new or opened map is shown at 100 %.
    m_zoom.SetLevel(CMapZoom::nActualSize);
    CScrollView::OnUpdate(pSender, lHint);
    SetScrollSizesToCells();
}

void CTarvelView::SetZoomLevel(int nLevel, CPoint anchor) {
    const int nOld = m_zoom.GetLevel();
    m_zoom.SetLevel(nLevel);
    if (m_zoom.GetLevel() == nOld || m_pDoc == nullptr)
        return;
    // The map pixel under the anchor stays there.
    CMapZoom zoomOld;
    zoomOld.SetLevel(nOld);
    const CPoint pos = GetScrollPosition();
    const long long nMapX = zoomOld.ToMap(std::int64_t(anchor.x) + pos.x);
    const long long nMapY = zoomOld.ToMap(std::int64_t(anchor.y) + pos.y);
    SetScrollSizesToCells();
    const auto held = [](long long n) { return int(std::clamp<long long>(n, 0, INT_MAX)); };
    ScrollToPosition(
        CPoint(held(m_zoom.ToDevice(nMapX) - anchor.x), held(m_zoom.ToDevice(nMapY) - anchor.y)));
    Invalidate(TRUE);
}

QImage CTarvelView::Picture(int nMaxSide) const {
    if (m_pDoc == nullptr)
        return {};
    CMapZoom zoom;
    const CSize size = m_pDoc->MapPixelSize();
    while (zoom.GetLevel() > 0 &&
           std::max(zoom.ToDevice(size).cx, zoom.ToDevice(size).cy) > nMaxSide)
        zoom.SetLevel(zoom.GetLevel() - 1);
    const CSize device = zoom.ToDevice(size);
    if (device.cx < 1 || device.cy < 1)
        return {};
    QImage picture(device.cx, device.cy, QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    picture.fill(Qt::white);
    CDC dc(&picture);
    CMapDrawing::Draw(dc, *m_pDoc, m_nOverlayMode, m_bShowGrid, CRect(0, 0, device.cx, device.cy),
                      zoom, m_pDoc->m_layersShown);
    return picture;
}

CPoint CTarvelView::ClientCentre() const {
    CRect rect;
    GetClientRect(&rect);
    return CPoint(rect.Width() / 2, rect.Height() / 2);
}

void CTarvelView::ZoomIn() {
    SetZoomLevel(m_zoom.GetLevel() + 1, ClientCentre());
}

void CTarvelView::ZoomOut() {
    SetZoomLevel(m_zoom.GetLevel() - 1, ClientCentre());
}

void CTarvelView::ZoomActualSize() {
    SetZoomLevel(CMapZoom::nActualSize, ClientCentre());
}

BOOL CTarvelView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    if ((nFlags & MK_CONTROL) == 0)
        return CScrollView::OnMouseWheel(nFlags, zDelta, pt);
    // A level a notch; a smooth wheel's small steps add up to one.
    constexpr int nNotch = 120;
    m_nZoomWheelRest += zDelta;
    const int nLevels = m_nZoomWheelRest / nNotch;
    m_nZoomWheelRest %= nNotch;
    if (nLevels != 0)
        SetZoomLevel(m_zoom.GetLevel() + nLevels, pt);
    return TRUE;
}

void CTarvelView::OnSize(UINT nType, int cx, int cy) {
    CScrollView::OnSize(nType, cx, cy);
    SetScrollSizesToCells();
}

void CTarvelView::SetScrollSizesToCells() {
    if (m_pDoc == nullptr)
        return;
    const CSize cell = m_zoom.ToDevice(CSize(m_pDoc->m_nCellWidth, m_pDoc->m_nCellHeight));
    const CSize page(std::max(1, cell.cx), std::max(1, cell.cy));
    SetScrollSizes(MM_TEXT, m_zoom.ToDevice(m_pDoc->MapPixelSize()), page,
                   CSize(std::max(1, page.cx / 2), std::max(1, page.cy / 2)));
}

std::optional<CPoint> CTarvelView::CellAt(CPoint point) const {
    if (m_pDoc == nullptr || m_pDoc->m_nCellWidth < 1 || m_pDoc->m_nCellHeight < 1)
        return std::nullopt;
    const CPoint pos = GetScrollPosition();
    const auto cell = [](long long nMap, int nSize) {
        return int(std::clamp<long long>(FloorDiv(nMap, nSize), INT_MIN, INT_MAX));
    };
    return CPoint(cell(m_zoom.ToMap(std::int64_t(point.x) + pos.x), m_pDoc->m_nCellWidth),
                  cell(m_zoom.ToMap(std::int64_t(point.y) + pos.y), m_pDoc->m_nCellHeight));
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
    // In device pixels: the cells' edges, and where the last cell's corner lies.
    const std::int64_t w = m_pDoc->m_nCellWidth;
    const std::int64_t h = m_pDoc->m_nCellHeight;
    long long nLeft = m_zoom.ToDevice(rectCells.left * w);
    long long nTop = m_zoom.ToDevice(rectCells.top * h);
    long long nRight = m_zoom.ToDevice(rectCells.right * w);
    long long nBottom = m_zoom.ToDevice(rectCells.bottom * h);
    if (m_nOverlayMode != OVERLAY_NONE) {
        // A cell's number, at its corner, may reach into the cells right of and below it.
        const long long nLastLeft = m_zoom.ToDevice((rectCells.right - 1) * w);
        const long long nLastTop = m_zoom.ToDevice((rectCells.bottom - 1) * h);
        nLeft = std::min(nLeft, nLeft + m_rectNumberBounds.left);
        nTop = std::min(nTop, nTop + m_rectNumberBounds.top);
        nRight = std::max(nRight, nLastLeft + m_rectNumberBounds.right);
        nBottom = std::max(nBottom, nLastTop + m_rectNumberBounds.bottom);
    }
    const CPoint pos = GetScrollPosition();
    const auto client = [](long long n, int nScroll) {
        return int(std::clamp<long long>(n - nScroll, INT_MIN / 2, INT_MAX / 2));
    };
    const CRect rectClient(client(nLeft, pos.x), client(nTop, pos.y), client(nRight, pos.x),
                           client(nBottom, pos.y));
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

void CTarvelView::ToggleOverlay(int nMode) {
    m_nOverlayMode = m_nOverlayMode == nMode ? OVERLAY_NONE : nMode;
    Invalidate(TRUE);
}

void CTarvelView::OnShowMapGrid() {
    m_bShowGrid = !m_bShowGrid;
    Invalidate(TRUE);
}
