#include "mapdrawing.h"

#include "dc.h"
#include "mapdata.h"
#include "mapzoom.h"

#include <QPaintDevice>

#include <algorithm>
#include <climits>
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

void DrawCellTiles(CDC& dc, const CMapData& map, DWORD dwWord, const CRect& rectCell) {
    if (const CRect src = TileSource(map, Tile1Of(dwWord)); !src.IsRectEmpty())
        map.m_imgTileset.BitBlt(dc, rectCell.left, rectCell.top, src);
    if (const CRect src = TileSource(map, Tile2Of(dwWord)); !src.IsRectEmpty())
        map.m_imgTileset.TransparentBlt(dc, rectCell, src, map.m_clrTileKey);
    if (const CRect src = TileSource(map, ObjectOf(dwWord)); !src.IsRectEmpty())
        map.m_imgTileset.TransparentBlt(dc, rectCell, src, map.m_clrTileKey);
}

void DrawCellNumber(CDC& dc, DWORD dwWord, int nOverlayMode, int x, int y) {
    COLORREF clr = 0;
    if (const int nNumber = OverlayNumber(dwWord, nOverlayMode, clr); nNumber >= 0) {
        dc.SetTextColor(clr);
        dc.TextOut(x, y, CString::number(nNumber));
    }
}

void DrawCell(CDC& dc, const CMapData& map, int nCol, int nRow, int nOverlayMode) {
    const DWORD dwWord = map.MapCell(nCol, nRow);
    if (dwWord == 0)
        return;
    const CRect rectCell = map.CellRect(nCol, nRow);
    DrawCellTiles(dc, map, dwWord, rectCell);
    DrawCellNumber(dc, dwWord, nOverlayMode, rectCell.left, rectCell.top);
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

// Zoomed drawing, in device pixels.

int HeldInInt(long long n) {
    return int(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

// The cells among nCount of nSize map pixels that show in the device pixels [nFrom, nTo).
Span CellsShown(long long nFrom, long long nTo, int nSize, int nCount, const CMapZoom& zoom) {
    if (nTo <= nFrom)
        return {};
    const auto clamp = [nCount](std::int64_t n) {
        return int(std::clamp<std::int64_t>(n, 0, nCount));
    };
    const int nFirst = clamp(FloorDiv(zoom.ToMap(nFrom), nSize));
    return {nFirst, std::max(nFirst, clamp(FloorDiv(zoom.ToMap(nTo - 1), nSize) + 1))};
}

Span Union(const Span& a, const Span& b) {
    if (a.nEnd <= a.nFirst)
        return b;
    if (b.nEnd <= b.nFirst)
        return a;
    return {std::min(a.nFirst, b.nFirst), std::max(a.nEnd, b.nEnd)};
}

void DrawZoomedWallpaper(CDC& dc, const CMapData& map, CMapZoom& zoom) {
    const CImage& wallpaper = map.m_imgWallpaper;
    if (wallpaper.IsNull())
        return;
    if (zoom.In() > 1) {
        dc.Painter().save();
        dc.Painter().scale(zoom.In(), zoom.In());
        DrawWallpaper(dc, map);
        dc.Painter().restore();
        return;
    }
    const CSize size = map.MapPixelSize();
    const CImage& sampled = zoom.SampledWallpaper(wallpaper);
    if (wallpaper.GetWidth() >= size.cx && wallpaper.GetHeight() >= size.cy) {
        const CSize device = zoom.ToDevice(size);
        sampled.AlphaBlend(dc, device.cx, device.cy, map.m_nWallpaperAlpha);
    } else {
        sampled.AlphaBlend(dc, map.m_nWallpaperAlpha);
    }
}

// Zoomed out, cell by cell into buffer (which covers rect, in device pixels): each layer's
// device pixels are copied from the tileset sampled at the phase that cell and tile need, so
// that every device pixel shows the map pixel it stands for. Key pixels stay transparent.
void ComposeTiles(QImage& buffer, const CRect& rect, const CMapData& map, CMapZoom& zoom,
                  const Span& cols, const Span& rows) {
    const int w = map.m_nCellWidth;
    const int h = map.m_nCellHeight;
    const int nOut = zoom.Out();
    for (int nCol = cols.nFirst; nCol < cols.nEnd; ++nCol) {
        const long long nLeft =
            std::max<long long>(zoom.ToDevice(std::int64_t(nCol) * w), rect.left);
        const long long nRight =
            std::min<long long>(zoom.ToDevice(std::int64_t(nCol + 1) * w), rect.right);
        if (nLeft >= nRight)
            continue;
        for (int nRow = rows.nFirst; nRow < rows.nEnd; ++nRow) {
            const long long nTop =
                std::max<long long>(zoom.ToDevice(std::int64_t(nRow) * h), rect.top);
            const long long nBottom =
                std::min<long long>(zoom.ToDevice(std::int64_t(nRow + 1) * h), rect.bottom);
            const DWORD dwWord = map.MapCell(nCol, nRow);
            if (nTop >= nBottom || dwWord == 0)
                continue;
            const struct {
                BYTE nTile;
                bool bKeyed;
            } layers[] = {
                {Tile1Of(dwWord), false}, {Tile2Of(dwWord), true}, {ObjectOf(dwWord), true}};
            for (const auto& layer : layers) {
                const CRect src = TileSource(map, layer.nTile);
                if (src.IsRectEmpty())
                    continue;
                // The tileset pixel that the cell's first device pixel shows.
                const long long x = src.left + zoom.ToMap(nLeft) - std::int64_t(nCol) * w;
                const long long y = src.top + zoom.ToMap(nTop) - std::int64_t(nRow) * h;
                const CImage& sampled =
                    zoom.SampledTileset(map.m_imgTileset, int(x % nOut), int(y % nOut));
                const QImage& pixels =
                    layer.bKeyed ? sampled.KeyedPixels(map.m_clrTileKey) : sampled.OpaquePixels();
                if (pixels.isNull())
                    continue;
                const auto nWidth = std::size_t(nRight - nLeft);
                for (long long nY = nTop; nY < nBottom; ++nY) {
                    const QRgb* pIn = reinterpret_cast<const QRgb*>(
                                          pixels.constScanLine(int(y / nOut + nY - nTop))) +
                                      x / nOut;
                    QRgb* pOut = reinterpret_cast<QRgb*>(buffer.scanLine(int(nY - rect.top))) +
                                 (nLeft - rect.left);
                    if (!layer.bKeyed) {
                        std::copy(pIn, pIn + nWidth, pOut);
                        continue;
                    }
                    for (std::size_t i = 0; i < nWidth; ++i) {
                        if (qAlpha(pIn[i]) != 0)
                            pOut[i] = pIn[i];
                    }
                }
            }
        }
    }
}

// Zoomed in, a cell's tiles are its map pixels scaled up by the painter; its number stays in
// the context's font.
void DrawZoomedInCell(CDC& dc, const CMapData& map, int nCol, int nRow, int nOverlayMode,
                      const CMapZoom& zoom) {
    const DWORD dwWord = map.MapCell(nCol, nRow);
    if (dwWord == 0)
        return;
    const CRect rectCell = map.CellRect(nCol, nRow);
    dc.Painter().save();
    dc.Painter().scale(zoom.In(), zoom.In());
    DrawCellTiles(dc, map, dwWord, rectCell);
    dc.Painter().restore();
    DrawCellNumber(dc, dwWord, nOverlayMode, HeldInInt(zoom.ToDevice(rectCell.left)),
                   HeldInInt(zoom.ToDevice(rectCell.top)));
}

void DrawZoomedGrid(CDC& dc, const CMapData& map, const CRect& rect, const CMapZoom& zoom) {
    const CSize device = zoom.ToDevice(map.MapPixelSize());
    const auto lines = [&](int nSize, int nCount, long long nFrom, long long nTo, auto draw) {
        const Span cells = CellsShown(nFrom, nTo, nSize, nCount + 1, zoom);
        for (int i = cells.nFirst; i <= std::min(cells.nEnd, nCount); ++i) {
            const long long n = zoom.ToDevice(std::int64_t(i) * nSize);
            if (n >= nFrom && n < nTo)
                draw(int(n));
        }
    };
    lines(map.m_nCellWidth, map.m_nMapCols, rect.left, rect.right, [&](int x) {
        dc.MoveTo(x, 0);
        dc.LineTo(x, device.cy);
    });
    lines(map.m_nCellHeight, map.m_nMapRows, rect.top, rect.bottom, [&](int y) {
        dc.MoveTo(0, y);
        dc.LineTo(device.cx, y);
    });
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

void CMapDrawing::Draw(CDC& dc, const CMapData& map, int nOverlayMode, bool bShowGrid,
                       const CRect& rectExposed, CMapZoom& zoom) {
    if (zoom.In() == 1 && zoom.Out() == 1) {
        Draw(dc, map, nOverlayMode, bShowGrid, rectExposed);
        return;
    }
    if (rectExposed.IsRectEmpty())
        return;
    const int nSaved = dc.SaveDC();
    dc.IntersectClipRect(rectExposed);
    DrawZoomedWallpaper(dc, map, zoom);

    const int w = map.m_nCellWidth;
    const int h = map.m_nCellHeight;
    if (w > 0 && h > 0) {
        const CRect& rect = rectExposed;
        const Span cols = CellsShown(rect.left, rect.right, w, map.m_nMapCols, zoom);
        const Span rows = CellsShown(rect.top, rect.bottom, h, map.m_nMapRows, zoom);
        // The cells whose numbers, at their corners, may reach the area.
        Span numberCols, numberRows;
        if (DrawsNumbers(nOverlayMode)) {
            const CRect bounds = NumberBounds(dc);
            numberCols =
                CellsShown(std::int64_t(rect.left) - bounds.right + 1,
                           std::int64_t(rect.right) - bounds.left, w, map.m_nMapCols, zoom);
            numberRows =
                CellsShown(std::int64_t(rect.top) - bounds.bottom + 1,
                           std::int64_t(rect.bottom) - bounds.top, h, map.m_nMapRows, zoom);
        }
        dc.SetBkMode(TRANSPARENT);
        if (zoom.Out() > 1) {
            QImage buffer(rect.Width(), rect.Height(), QImage::Format_ARGB32_Premultiplied);
            if (!buffer.isNull()) {
                buffer.fill(Qt::transparent);
                ComposeTiles(buffer, rect, map, zoom, cols, rows);
                dc.Painter().drawImage(QPoint(rect.left, rect.top), buffer);
            }
            for (int nCol = numberCols.nFirst; nCol < numberCols.nEnd; ++nCol) {
                for (int nRow = numberRows.nFirst; nRow < numberRows.nEnd; ++nRow) {
                    if (const DWORD dwWord = map.MapCell(nCol, nRow); dwWord != 0)
                        DrawCellNumber(dc, dwWord, nOverlayMode,
                                       HeldInInt(zoom.ToDevice(std::int64_t(nCol) * w)),
                                       HeldInInt(zoom.ToDevice(std::int64_t(nRow) * h)));
                }
            }
        } else {
            const Span allCols = Union(cols, numberCols);
            const Span allRows = Union(rows, numberRows);
            for (int nCol = allCols.nFirst; nCol < allCols.nEnd; ++nCol)
                for (int nRow = allRows.nFirst; nRow < allRows.nEnd; ++nRow)
                    DrawZoomedInCell(dc, map, nCol, nRow, nOverlayMode, zoom);
        }
        if (bShowGrid) {
            CPen pen;
            dc.SelectObject(&pen);
            DrawZoomedGrid(dc, map, rect, zoom);
        }
    }
    dc.RestoreDC(nSaved);
}
