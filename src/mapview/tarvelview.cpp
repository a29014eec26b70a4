/*
 * Shows the document's map and turns mouse and wheel input into tool strokes, zooming and
 * scrolling. A client point plus the scroll position, taken through m_zoom and divided by the cell
 * size, gives a cell; CellAt goes that way and InvalidateCells the other. A left or right press
 * picks a tool and keeps it in the slot of its button, moves go to the tools in the slots, and a
 * release, or a move that shows the button up, empties the slot. Changes to the document come back
 * through OnUpdate, which repaints what they touch or starts afresh for another map.
 */
#include "tarvelview.h"

#include "dc.h"
#include "framewnd.h"
#include "progress.h"
#include "selectionframe.h"
#include "statusbar.h"
#include "tarveldoc.h"
#include "toolbox.h"
#include "translation.h"
#include "winapp.h"

#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// Rounds towards minus infinity, so that points left of or above the map fall outside it.
int FloorDiv(int n, int nDivisor) {
    // C++ division rounds towards zero, so a negative remainder takes one off: -1 with divisor 32
    // is 0 remainder -1 and gives -1, while 33 gives 1. The divisor must be positive, which CellAt
    // checks.
    return n / nDivisor - (n % nDivisor < 0 ? 1 : 0);
}

const CString strUnknownCell = QStringLiteral("알 수 없음");

} // namespace

CTarvelView::CTarvelView() = default;
CTarvelView::~CTarvelView() = default;

int CTarvelView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CScrollView::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_pDoc = static_cast<CTarvelDoc*>(GetDocument());
    if (m_pDoc != nullptr)
        m_pTools = std::make_unique<CToolBox>(*m_pDoc, *this);
    return 0;
}

void CTarvelView::OnDestroy() {
    ReleaseTool(MK_LBUTTON, std::nullopt);
    CScrollView::OnDestroy();
}

void CTarvelView::OnDraw(CDC* pDC) {
    if (m_pDoc == nullptr)
        return;
    // Measured here because it takes the device context; InvalidateCells uses it later to cover
    // numbers that leave their cell.
    if (m_nOverlayMode != OVERLAY_NONE)
        m_rectNumberBounds = CMapDrawing::NumberBounds(*pDC);
    CRect rectExposed;
    pDC->GetClipBox(&rectExposed);
    CMapDrawing::Draw(*pDC, *m_pDoc, m_nOverlayMode, m_bShowGrid, rectExposed, m_zoom,
                      m_pDoc->m_layersShown);
    // Drawn after the map so that nothing of it covers them: the outlines of changes, then the
    // brush preview, then the selection frame on top.
    if (m_bShowChanges)
        m_savedMap.DrawChanges(*pDC, *m_pDoc, rectExposed, m_zoom);
    if (m_pTools)
        m_pTools->Brush().DrawPreview(*pDC, rectExposed, m_zoom);
    if (!m_pDoc->m_rectSelection.IsRectEmpty())
        DrawSelectionFrame(*pDC, CellsInDevicePixels(*m_pDoc, m_pDoc->m_rectSelection, m_zoom));
}

void CTarvelView::OnInitialUpdate() {
    m_zoom.SetLevel(CMapZoom::nActualSize);
    CScrollView::OnInitialUpdate();
    if (m_pDoc != nullptr)
        SetScrollSizes(MM_TEXT, m_pDoc->MapPixelSize());
}

void CTarvelView::OnUpdate(CView* pSender, LPARAM lHint) {
    const CMapChange* pChange = CMapChange::FromHint(lHint);
    // Saved, opened or new: the work file to compare with is another.
    if (m_bShowChanges && (pChange == nullptr || pChange->m_bSaved)) {
        m_savedMap.Load(m_pDoc->GetPathName());
        Invalidate(FALSE);
    }
    if (pChange != nullptr) {
        // Either flag repaints the whole view, whatever m_rectCells says; the background is erased
        // only when the shown layers changed. A change with neither flag and no cells repaints
        // nothing here.
        if (pChange->m_bPasteBlock || pChange->m_bLayersShown)
            Invalidate(pChange->m_bLayersShown);
        else if (!pChange->m_rectCells.IsRectEmpty())
            InvalidateCells(pChange->m_rectCells);
        // Returns before the reset below, so an edit or a save keeps the zoom and scroll position.
        return;
    }
    // A new or opened map is shown at 100 %.
    m_zoom.SetLevel(CMapZoom::nActualSize);
    CScrollView::OnUpdate(pSender, lHint);
    SetScrollSizesToCells();
}

void CTarvelView::ShowChanges(bool bShow) {
    // Stays off for a map without a path, even when bShow is true. OnUpdate relies on this: it
    // uses m_pDoc untested while m_bShowChanges is set.
    m_bShowChanges = bShow && CanShowChanges();
    if (m_bShowChanges)
        m_savedMap.Load(m_pDoc->GetPathName());
    Invalidate(FALSE);
}

bool CTarvelView::CanShowChanges() const {
    return m_pDoc != nullptr && !m_pDoc->GetPathName().isEmpty();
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
    // Example from 100 % to 200 %: anchor x 100 with the view scrolled by 50 is map pixel 150,
    // which lands at 300, so the new position is 300 - 100 = 200. zoomOld is needed because m_zoom
    // has already moved on.
    const long long nMapX = zoomOld.ToMap(std::int64_t(anchor.x) + pos.x);
    const long long nMapY = zoomOld.ToMap(std::int64_t(anchor.y) + pos.y);
    // The scroll range has to fit the new zoom before the position is set, or the old range could
    // cut it short.
    SetScrollSizesToCells();
    // A position can come out below 0 when zooming out: map pixel 150 at 100 % under anchor 300
    // gives -150, held to 0.
    const auto held = [](long long n) { return int(std::clamp<long long>(n, 0, INT_MAX)); };
    ScrollToPosition(
        CPoint(held(m_zoom.ToDevice(nMapX) - anchor.x), held(m_zoom.ToDevice(nMapY) - anchor.y)));
    Invalidate(TRUE);
}

QImage CTarvelView::Picture(int nMaxSide, CProgress* pProgress) const {
    if (m_pDoc == nullptr)
        return {};
    CMapZoom zoom;
    const CSize size = m_pDoc->MapPixelSize();
    // Steps this local zoom down until the longer side fits or level 0 is reached; the view's own
    // m_zoom stays as it is.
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
    // Each band clipped to itself gives the pixels of one whole drawing.
    constexpr int nBandRows = 128;
    for (int nTop = 0; nTop < device.cy; nTop += nBandRows) {
        const int nBottom = std::min(device.cy, nTop + nBandRows);
        // Draws the map alone; the change outlines, brush preview and selection frame of OnDraw
        // stay out of the picture.
        CMapDrawing::Draw(dc, *m_pDoc, m_nOverlayMode, m_bShowGrid,
                          CRect(0, nTop, device.cx, nBottom), zoom, m_pDoc->m_layersShown);
        if (pProgress != nullptr && !pProgress->Continue(nBottom, device.cy))
            return {};
    }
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

void CTarvelView::ZoomToFit() {
    if (m_pDoc == nullptr)
        return;
    const CSize client = GetMaximumClientSize();
    CMapZoom zoom;
    int nLevel = CMapZoom::nLevels - 1;
    // Tries the largest level first. Level 0 is not tested, since it is the answer when nothing
    // larger fits.
    for (; nLevel > 0; --nLevel) {
        zoom.SetLevel(nLevel);
        const CSize size = zoom.ToDevice(m_pDoc->MapPixelSize());
        if (size.cx <= client.cx && size.cy <= client.cy)
            break;
    }
    SetZoomLevel(nLevel, ClientCentre());
}

CString CTarvelView::ZoomText() const {
    // arg() writes a double without trailing zeros: a ratio of 1 to 8 gives 12.5, a ratio of 1
    // gives 100.
    return QStringLiteral("%1 %").arg(100.0 * m_zoom.In() / m_zoom.Out());
}

BOOL CTarvelView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    if ((nFlags & MK_CONTROL) == 0)
        return CScrollView::OnMouseWheel(nFlags, zDelta, pt);
    // A level a notch; a smooth wheel's small steps add up to one.
    constexpr int nNotch = 120;
    m_nZoomWheelRest += zDelta;
    // Steps of 50, 50 and 50 sum to 150: one level, 30 kept. Division and remainder both round
    // towards zero, so -150 gives -1 level and keeps -30, and turning back cancels what is left.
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
    const CSize cell =
        m_zoom.ToDevice(CSize(m_pDoc->Shape().nCellWidth, m_pDoc->Shape().nCellHeight));
    // Zoomed out, a small cell may come to 0 pixels; at least 1 keeps the scroll steps moving. A
    // cell of 32 pixels at 50 % gives a page of 16 and a line of 8.
    const CSize page(std::max(1, cell.cx), std::max(1, cell.cy));
    SetScrollSizes(MM_TEXT, m_zoom.ToDevice(m_pDoc->MapPixelSize()), page,
                   CSize(std::max(1, page.cx / 2), std::max(1, page.cy / 2)));
}

std::optional<CPoint> CTarvelView::CellAt(CPoint point) const {
    if (m_pDoc == nullptr || m_pDoc->Shape().nCellWidth < 1 || m_pDoc->Shape().nCellHeight < 1)
        return std::nullopt;
    const CPoint pos = GetScrollPosition();
    const auto cell = [](long long nMap, int nSize) {
        return int(std::clamp<long long>(FloorDiv(nMap, nSize), INT_MIN, INT_MAX));
    };
    return CPoint(cell(m_zoom.ToMap(std::int64_t(point.x) + pos.x), m_pDoc->Shape().nCellWidth),
                  cell(m_zoom.ToMap(std::int64_t(point.y) + pos.y), m_pDoc->Shape().nCellHeight));
}

CToolInput CTarvelView::Input(CPoint point, UINT nFlags) const {
    return {point, CellAt(point), nFlags};
}

bool CTarvelView::IsPainting() const {
    return m_pTools && m_pTools->IsStroking();
}

void CTarvelView::SetMessageText(const CString& strText) {
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetMessageText(strText);
}

void CTarvelView::PressTool(UINT nButton, UINT nFlags, CPoint point) {
    if (!m_pTools)
        return;
    // A reference to the button's slot, so the tool chosen here stays there for the moves and the
    // release.
    CEditTool*& pHolder = nButton == MK_RBUTTON ? m_pRightTool : m_pLeftTool;
    // A stroke under way takes further presses; any other press chooses its tool anew.
    if (nButton != MK_LBUTTON || !m_pTools->IsStroking())
        pHolder = &m_pTools->ToolFor(nButton, nFlags);
    pHolder->Press(Input(point, nFlags));
}

void CTarvelView::ReleaseTool(UINT nButton, std::optional<CToolInput> input) {
    CEditTool*& pHolder = nButton == MK_RBUTTON ? m_pRightTool : m_pLeftTool;
    // Emptied before the tool is told, so that a nested call made while it finishes finds no tool
    // and cannot end it twice.
    CEditTool* pTool = std::exchange(pHolder, nullptr);
    if (pTool == nullptr)
        return;
    if (input)
        pTool->Release(*input);
    else
        pTool->Cancel();
}

void CTarvelView::OnLButtonDown(UINT nFlags, CPoint point) {
    PressTool(MK_LBUTTON, nFlags, point);
    CScrollView::OnLButtonDown(nFlags, point);
}

void CTarvelView::OnMButtonDown(UINT nFlags, CPoint point) {
    // A click: nothing holds the middle button.
    if (m_pTools)
        m_pTools->ToolFor(MK_MBUTTON, nFlags).Press(Input(point, nFlags));
    CScrollView::OnMButtonDown(nFlags, point);
}

void CTarvelView::OnRButtonDown(UINT nFlags, CPoint point) {
    PressTool(MK_RBUTTON, nFlags, point);
    CScrollView::OnRButtonDown(nFlags, point);
}

void CTarvelView::OnRButtonUp(UINT nFlags, CPoint point) {
    ReleaseTool(MK_RBUTTON, Input(point, nFlags));
    CScrollView::OnRButtonUp(nFlags, point);
}

void CTarvelView::InvalidateCells(const CRect& rectCells) {
    // In device pixels: the cells' edges, and where the last cell's corner lies.
    const std::int64_t w = m_pDoc->Shape().nCellWidth;
    const std::int64_t h = m_pDoc->Shape().nCellHeight;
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
        // Half the int range on each side keeps the rectangle's width and height within an int:
        // the widest is INT_MAX / 2 - INT_MIN / 2 = INT_MAX.
        return int(std::clamp<long long>(n - nScroll, INT_MIN / 2, INT_MAX / 2));
    };
    const CRect rectClient(client(nLeft, pos.x), client(nTop, pos.y), client(nRight, pos.x),
                           client(nBottom, pos.y));
    InvalidateRect(&rectClient, TRUE);
}

void CTarvelView::OnLButtonUp(UINT nFlags, CPoint point) {
    ReleaseTool(MK_LBUTTON, Input(point, nFlags));
    CScrollView::OnLButtonUp(nFlags, point);
}

void CTarvelView::OnMouseMove(UINT nFlags, CPoint point) {
    // A release that went elsewhere (over another pane, into a message box) ended the
    // stroke or the selecting all the same.
    if ((nFlags & MK_LBUTTON) == 0)
        ReleaseTool(MK_LBUTTON, std::nullopt);
    if ((nFlags & MK_RBUTTON) == 0)
        ReleaseTool(MK_RBUTTON, std::nullopt);
    const CToolInput input = Input(point, nFlags);
    if (m_pLeftTool != nullptr)
        m_pLeftTool->Move(input);
    if (m_pRightTool != nullptr)
        m_pRightTool->Move(input);
    if (m_pTools) {
        m_pTools->Paste().Follow(input);
        m_pTools->Terrain().Follow(input);
        // The cursor of the tool a press would take.
        const Qt::CursorShape cursor = m_pTools->ToolFor(MK_LBUTTON, nFlags).Cursor();
        if (cursor != std::exchange(m_cursor, cursor))
            GetClientWidget()->setCursor(cursor);
    }
    ShowCellReadout(point);
    CScrollView::OnMouseMove(nFlags, point);
}

void CTarvelView::ShowCellReadout(CPoint point) {
    CFrameWnd* pFrame = GetParentFrame();
    CStatusBar* pBar = pFrame != nullptr ? pFrame->GetMessageBar() : nullptr;
    if (pBar == nullptr)
        return;
    const std::optional<CPoint> cell = CellAt(point);
    // Also the way out without a document: CellAt gives no cell then, so m_pDoc is not used.
    if (!cell || !m_pDoc->IsMapCell(cell->x, cell->y)) {
        for (int nPane = 0; nPane < 4; ++nPane)
            pBar->SetPaneText(nPane, CTranslation::Text(strUnknownCell));
        return;
    }
    const std::array<CString, 4> texts =
        CTarvelDoc::ReadoutTexts(m_pDoc->MapCell(cell->x, cell->y));
    for (int nPane = 0; nPane < 4; ++nPane)
        pBar->SetPaneText(nPane, texts[std::size_t(nPane)]);
}

void CTarvelView::ToggleOverlay(int nMode) {
    // InvalidateCells needs bounds measured with the overlay on; the full repaint below leads to
    // OnDraw, which measures them.
    m_nOverlayMode = m_nOverlayMode == nMode ? OVERLAY_NONE : nMode;
    Invalidate(TRUE);
}

void CTarvelView::ToggleGrid() {
    m_bShowGrid = !m_bShowGrid;
    Invalidate(TRUE);
}
