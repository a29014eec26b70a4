/*
 * Draws the tileset as a scrolling grid and turns mouse positions back into tiles. The selection
 * and the tile table belong to the document; the view keeps only the attribute-number switch and
 * the entry it marks for a moment. Changes arrive through OnUpdate, which decides from the hint
 * whether to repaint, refit the scroll range or scroll to a tile. Drawing, scrolling and scroll
 * sizes share the document's palette pitch, so they agree on where a tile lies.
 */
#include "tileview.h"

#include "dc.h"
#include "framewnd.h"
#include "statusbar.h"
#include "tarveldoc.h"

#include <algorithm>
#include <climits>

const CCommandMap* CTileView::GetCommandMap() const {
    // Static because the caller gets a pointer to the map, which must outlive the call.
    static const CCommandEntry entries[] = {
        OnCommand(ID_SHOW_TILE_ATTR, &CTileView::OnShowTileAttr),
    };
    static const CCommandMap map{CScrollView::GetCommandMap(), entries};
    return &map;
}

int CTileView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CScrollView::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_pDoc = static_cast<CTarvelDoc*>(GetDocument());
    return 0;
}

void CTileView::OnDraw(CDC* pDC) {
    const CTarvelDoc& doc = *m_pDoc;
    if (doc.m_imgTileset.IsNull())
        return;
    const int w = doc.Shape().nCellWidth;
    const int h = doc.Shape().nCellHeight;
    const CSize pitch = doc.PalettePitch();

    // The frame goes down first, with the context's white brush inside it: the tiles cover
    // the inside, so it shows in the gaps around the selected tile or block.
    CPen penFrame(PS_SOLID, 2, RGB(0, 0, 255));
    CPen* pOldPen = pDC->SelectObject(&penFrame);
    const int nStampCols = doc.m_bMultiStamp ? doc.m_nStampCols : 1;
    const int nStampRows = doc.m_bMultiStamp ? doc.m_nStampRows : 1;
    // With 32-pixel tiles at a pitch of 34, column 3 starts at 102: the frame runs from 100 to 136
    // and shows on both sides of the tile.
    pDC->Rectangle(doc.m_nSelCol * pitch.cx - 2, doc.m_nSelRow * pitch.cy - 2,
                   (doc.m_nSelCol + nStampCols) * pitch.cx,
                   (doc.m_nSelRow + nStampRows) * pitch.cy);

    for (int i = 0; i < doc.Shape().nTileCols; ++i) {
        for (int j = 0; j < doc.Shape().nTileRows; ++j) {
            const int x = i * pitch.cx;
            const int y = j * pitch.cy;
            // The source steps by the bare tile size and the target by the pitch, as the gaps
            // exist only on screen.
            doc.m_imgTileset.BitBlt(*pDC, x, y, CRect(CPoint(i * w, j * h), CSize(w, h)));
            const int nEntry = ColumnMajorIndex(i, j, doc.Shape().nTileRows);
            // The grid may hold more tiles than the table has entries; those are drawn without a
            // number, and no entry past the end is read.
            if (!m_bShowAttrNumbers || nEntry >= doc.TileCellCount())
                continue;
            const BYTE nAttr = AttrOf(doc.TileEntry(nEntry));
            pDC->SetBkMode(TRANSPARENT);
            pDC->SetTextColor(nAttr == 0 ? RGB(255, 0, 0) : RGB(0, 0, 0));
            pDC->TextOut(x, y, QString::number(int(nAttr)));
        }
    }
    if (m_nMarkedEntry >= 0 && m_nMarkedEntry < doc.TileCellCount()) {
        // Over the tile, inside its pitch: the selection frame around it stays visible.
        CPen penMark(PS_SOLID, 2, RGB(255, 128, 0));
        pDC->SelectObject(&penMark);
        // The hollow brush keeps Rectangle from painting over the tile it marks.
        pDC->SelectStockObject(NULL_BRUSH);
        const CRect rect = EntryRect(m_nMarkedEntry);
        pDC->Rectangle(rect.left, rect.top, rect.right - 2, rect.bottom - 2);
    }
    pDC->SelectObject(pOldPen);
}

CRect CTileView::EntryRect(int nEntry) const {
    const CSize pitch = m_pDoc->PalettePitch();
    // Entries run down the columns: with 10 rows entry 23 is column 2, row 3. The minimum of 1
    // avoids a division by zero when the tileset has no rows.
    const int nRows = std::max(1, m_pDoc->Shape().nTileRows);
    return CRect(CPoint(nEntry / nRows * pitch.cx, nEntry % nRows * pitch.cy), pitch);
}

void CTileView::ShowEntry(int nEntry) {
    ScrollIntoView(EntryRect(nEntry));
    m_nMarkedEntry = nEntry;
    // Setting a timer that is already running starts its time anew, so a second entry shown within
    // the 800 milliseconds keeps its mark for the full time.
    SetTimer(nMarkTimer, nMarkMilliseconds);
    Invalidate(TRUE);
}

void CTileView::ScrollIntoView(const CRect& rect) {
    CRect rectClient;
    GetClientRect(&rectClient);
    CPoint pos = GetScrollPosition();
    // Works on one axis. The far edge is brought in first and the near edge last, so the near edge
    // wins if both do not fit. In a pane of 100, a tile from 120 to 154 moves position 0 to 54 and
    // position 200 to 120.
    const auto into = [](int nPos, int nFrom, int nTo, int nExtent) {
        if (nTo > nPos + nExtent)
            nPos = nTo - nExtent;
        return std::min(nPos, nFrom);
    };
    pos.x = into(pos.x, rect.left, rect.right, rectClient.Width());
    pos.y = into(pos.y, rect.top, rect.bottom, rectClient.Height());
    ScrollToPosition(pos);
}

void CTileView::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != nMarkTimer) {
        CScrollView::OnTimer(nIDEvent);
        return;
    }
    // A window timer repeats until it is killed; one tick is all the mark needs.
    KillTimer(nMarkTimer);
    m_nMarkedEntry = -1;
    Invalidate(TRUE);
}

void CTileView::OnUpdate(CView* pSender, LPARAM lHint) {
    const CMapChange* pChange = CMapChange::FromHint(lHint);
    // Without a map change in the hint the tile grid itself may be new, so the scroll range is
    // fitted again. A change that touches only cells passes all the tests below and costs no
    // repaint.
    if (pChange == nullptr) {
        CScrollView::OnUpdate(pSender, lHint);
        SetScrollSizesToTiles();
    } else if (pChange->m_bTileTable || pChange->m_bSelectedTile) {
        CScrollView::OnUpdate(pSender, lHint);
    }
    if (pChange != nullptr && pChange->m_nShownEntry >= 0)
        ShowEntry(pChange->m_nShownEntry);
    if (pChange != nullptr && pChange->m_bRevealSelectedTile) {
        const CSize pitch = m_pDoc->PalettePitch();
        ScrollIntoView(
            CRect(CPoint(m_pDoc->m_nSelCol * pitch.cx, m_pDoc->m_nSelRow * pitch.cy), pitch));
    }
}

void CTileView::OnSize(UINT nType, int cx, int cy) {
    CScrollView::OnSize(nType, cx, cy);
    SetScrollSizesToTiles();
}

void CTileView::SetScrollSizesToTiles() {
    // OnCreate sets the document; a size message that comes earlier has nothing to measure yet.
    if (m_pDoc == nullptr)
        return;
    const CSize pitch = m_pDoc->PalettePitch();
    // The pitch includes the gaps right of and below the last tiles.
    const auto extent = [](int nTiles, int nPitch) {
        // Multiplies in 64 bits and then clamps, so a huge grid ends at INT_MAX and does not
        // overflow. A negative count gives 0.
        return int(std::clamp<long long>(static_cast<long long>(std::max(0, nTiles)) * nPitch, 0,
                                         INT_MAX));
    };
    SetScrollSizes(MM_TEXT,
                   CSize(extent(m_pDoc->Shape().nTileCols, pitch.cx),
                         extent(m_pDoc->Shape().nTileRows, pitch.cy)),
                   sizeDefault, pitch);
}

CPoint CTileView::GridPoint(CPoint point) const {
    // In MM_TEXT a logical unit is one pixel, so adding the scroll position is the whole
    // conversion.
    const CPoint pos = GetScrollPosition();
    return CPoint(point.x + pos.x, point.y + pos.y);
}

void CTileView::OnShowTileAttr() {
    m_bShowAttrNumbers = !m_bShowAttrNumbers;
    Invalidate(TRUE);
}

void CTileView::OnLButtonDown(UINT nFlags, CPoint point) {
    m_pDoc->PickTile(this, GridPoint(point));
    CScrollView::OnLButtonDown(nFlags, point);
}

void CTileView::OnMouseMove(UINT nFlags, CPoint point) {
    int nCol = 0;
    int nRow = 0;
    CFrameWnd* pFrame = GetParentFrame();
    CStatusBar* pBar = pFrame != nullptr ? pFrame->GetMessageBar() : nullptr;
    // When the hit test fails or there is no status bar, the panes keep their last texts.
    if (pBar != nullptr && m_pDoc->PaletteHitTest(GridPoint(point), &nCol, &nRow)) {
        const std::array<CString, 4> texts = CTarvelDoc::ReadoutTexts(
            m_pDoc->TileEntry(ColumnMajorIndex(nCol, nRow, m_pDoc->Shape().nTileRows)));
        for (int nPane = 0; nPane < 4; ++nPane)
            pBar->SetPaneText(nPane, texts[std::size_t(nPane)]);
    }
    CScrollView::OnMouseMove(nFlags, point);
}
