#include "mapdrawing.h"

#include "dc.h"
#include "mapdata.h"

#include <QPaintDevice>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// The number shown over a cell word, or -1 for none.
int OverlayNumber(DWORD dwWord, int nOverlayMode, COLORREF& clr) {
    switch (nOverlayMode) {
    case OVERLAY_TILE1:
        clr = CMapDrawing::clrTile1Number;
        return Tile1Of(dwWord) ? Tile1Of(dwWord) : -1;
    case OVERLAY_TILE2:
        clr = CMapDrawing::clrTile2Number;
        return Tile2Of(dwWord) ? Tile2Of(dwWord) : -1;
    case OVERLAY_OBJECT:
        clr = CMapDrawing::clrObjectNumber;
        return ObjectOf(dwWord) ? ObjectOf(dwWord) : -1;
    case OVERLAY_ATTR:
        clr = AttrOf(dwWord) ? CMapDrawing::clrAttrNumber : CMapDrawing::clrZeroAttrNumber;
        return AttrOf(dwWord);
    default:
        return -1;
    }
}

CRect Union(const CRect& a, const CRect& b) {
    return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

bool DrawsNumbers(int nOverlayMode) {
    return nOverlayMode >= OVERLAY_TILE1 && nOverlayMode <= OVERLAY_ATTR;
}

// Every pixel one cell's drawing may touch, relative to the cell's top-left corner: the
// cell, and with numbers what they may touch (a number can spill over the cells right of
// and below its own).
CRect CellReach(CDC& dc, const CMapData& map, int nOverlayMode) {
    const CRect reach(0, 0, map.m_nCellWidth, map.m_nCellHeight);
    return DrawsNumbers(nOverlayMode) ? Union(reach, CMapDrawing::NumberBounds(dc)) : reach;
}

std::int64_t FloorDiv(std::int64_t n, std::int64_t nDivisor) {
    return n / nDivisor - (n % nDivisor < 0 ? 1 : 0);
}

std::int64_t CeilDiv(std::int64_t n, std::int64_t nDivisor) {
    return -FloorDiv(-n, nDivisor);
}

struct Span {
    int nFirst = 0;
    int nEnd = 0; // one past the last
};

// The cells among nCount of nSize pixels whose reach [nReachFrom, nReachTo), relative to
// the cell's start, overlaps [nFrom, nTo).
Span CellsReaching(int nFrom, int nTo, int nSize, int nCount, int nReachFrom, int nReachTo) {
    const std::int64_t nFirst = FloorDiv(std::int64_t(nFrom) - nReachTo, nSize) + 1;
    const std::int64_t nEnd = CeilDiv(std::int64_t(nTo) - nReachFrom, nSize);
    const auto clamp = [nCount](std::int64_t n) {
        return int(std::clamp<std::int64_t>(n, 0, nCount));
    };
    return {clamp(nFirst), std::max(clamp(nFirst), clamp(nEnd))};
}

// The lines among nCount at multiples of nSpacing that lie in [nFrom, nTo).
Span LinesIn(int nFrom, int nTo, int nSpacing, int nCount) {
    return CellsReaching(nFrom, nTo, nSpacing, nCount, 0, 1);
}

void DrawWallpaper(CDC& dc, const CMapData& map) {
    const CImage& wallpaper = map.m_imgWallpaper;
    if (wallpaper.IsNull())
        return;
    const CSize size = map.MapPixelSize();
    if (wallpaper.GetWidth() >= size.cx && wallpaper.GetHeight() >= size.cy)
        wallpaper.AlphaBlend(dc, size.cx, size.cy, map.m_nWallpaperAlpha);
    else
        wallpaper.AlphaBlend(dc, map.m_nWallpaperAlpha);
}

// The tileset rectangle of nTile when all of it lies in the tileset image; otherwise empty,
// and the layer draws nothing.
CRect TileSource(const CMapData& map, BYTE nTile) {
    const CRect rect = map.TileRect(nTile);
    if (rect.IsRectEmpty() || rect.right > map.m_imgTileset.GetWidth() ||
        rect.bottom > map.m_imgTileset.GetHeight())
        return {};
    return rect;
}

void DrawCell(CDC& dc, const CMapData& map, int nCol, int nRow, int nOverlayMode) {
    const DWORD dwWord = map.MapCell(nCol, nRow);
    if (dwWord == 0)
        return;
    const CRect rectCell = map.CellRect(nCol, nRow);
    if (const CRect src = TileSource(map, Tile1Of(dwWord)); !src.IsRectEmpty())
        map.m_imgTileset.BitBlt(dc, rectCell.left, rectCell.top, src);
    if (const CRect src = TileSource(map, Tile2Of(dwWord)); !src.IsRectEmpty())
        map.m_imgTileset.TransparentBlt(dc, rectCell, src, map.m_clrTileKey);
    if (const CRect src = TileSource(map, ObjectOf(dwWord)); !src.IsRectEmpty())
        map.m_imgTileset.TransparentBlt(dc, rectCell, src, map.m_clrTileKey);
    COLORREF clr = 0;
    if (const int nNumber = OverlayNumber(dwWord, nOverlayMode, clr); nNumber >= 0) {
        dc.SetTextColor(clr);
        dc.TextOut(rectCell.left, rectCell.top, CString::number(nNumber));
    }
}

void DrawGrid(CDC& dc, const CMapData& map, const CRect& rect) {
    const CSize size = map.MapPixelSize();
    const Span cols = LinesIn(rect.left, rect.right, map.m_nCellWidth, map.m_nMapCols + 1);
    for (int i = cols.nFirst; i < cols.nEnd; ++i) {
        dc.MoveTo(i * map.m_nCellWidth, 0);
        dc.LineTo(i * map.m_nCellWidth, size.cy);
    }
    const Span rows = LinesIn(rect.top, rect.bottom, map.m_nCellHeight, map.m_nMapRows + 1);
    for (int j = rows.nFirst; j < rows.nEnd; ++j) {
        dc.MoveTo(0, j * map.m_nCellHeight);
        dc.LineTo(size.cx, j * map.m_nCellHeight);
    }
}

} // namespace

// Measuring 256 texts takes longer than a small repaint, and the answer depends on the font
// and the device's resolution only, so the last one is kept.
CRect CMapDrawing::NumberBounds(CDC& dc) {
    struct Measured {
        QFont font;
        int nDpiX = 0, nDpiY = 0;
        CRect rect;
    };
    static thread_local std::optional<Measured> last;
    const QPainter& painter = dc.Painter();
    const int nDpiX = painter.device()->logicalDpiX(), nDpiY = painter.device()->logicalDpiY();
    if (last && last->font == painter.font() && last->nDpiX == nDpiX && last->nDpiY == nDpiY)
        return last->rect;
    CRect reach;
    for (int n = 0; n <= 255; ++n) {
        const CRect bounds = dc.GetTextBounds(CString::number(n));
        reach = n == 0 ? bounds : Union(reach, bounds);
    }
    last = Measured{painter.font(), nDpiX, nDpiY, reach};
    return reach;
}

void CMapDrawing::Draw(CDC& dc, const CMapData& map, int nOverlayMode, bool bShowGrid,
                       const CRect& rectExposed) {
    if (rectExposed.IsRectEmpty())
        return;
    const int nSaved = dc.SaveDC();
    dc.IntersectClipRect(rectExposed);
    DrawWallpaper(dc, map);

    if (map.m_nCellWidth > 0 && map.m_nCellHeight > 0) {
        const CRect reach = CellReach(dc, map, nOverlayMode);
        const Span cols = CellsReaching(rectExposed.left, rectExposed.right, map.m_nCellWidth,
                                        map.m_nMapCols, reach.left, reach.right);
        const Span rows = CellsReaching(rectExposed.top, rectExposed.bottom, map.m_nCellHeight,
                                        map.m_nMapRows, reach.top, reach.bottom);
        dc.SetBkMode(TRANSPARENT);
        for (int nCol = cols.nFirst; nCol < cols.nEnd; ++nCol)
            for (int nRow = rows.nFirst; nRow < rows.nEnd; ++nRow)
                DrawCell(dc, map, nCol, nRow, nOverlayMode);
        if (bShowGrid) {
            // The grid's pen is a fresh context's: black, solid, one pixel wide.
            CPen pen;
            dc.SelectObject(&pen);
            DrawGrid(dc, map, rectExposed);
        }
    }
    dc.RestoreDC(nSaved);
}
