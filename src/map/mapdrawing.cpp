#include "mapdrawing.h"

#include "dc.h"
#include "mapdata.h"
#include "mapdrawingnumbers.h"
#include "mapzoom.h"

#include <QPaintDevice>
#include <QPaintEngine>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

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

// The cell words a drawing walks, column by column: the map's own, or a block's at a cell
// offset.
struct CellWords {
    const DWORD* pWords = nullptr;
    // Where the words lie, in map cells.
    CRect rectCells;

    DWORD At(int nCol, int nRow) const {
        return pWords[std::size_t(nCol - rectCells.left) * std::size_t(rectCells.Height()) +
                      std::size_t(nRow - rectCells.top)];
    }
};

CellWords MapWords(const CMapData& map) {
    return {map.MapCells(), CRect(0, 0, map.Shape().nMapCols, map.Shape().nMapRows)};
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
    const CRect reach(0, 0, map.Shape().nCellWidth, map.Shape().nCellHeight);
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

// Writes the cells' numbers in the context's font: pre-drawn, straight into the pixels of
// an image the context draws on without scaling and within one clip rectangle at most (a
// picture, a band of one); as text otherwise. Set up after the context's clip.
class NumberOverlay {
public:
    NumberOverlay(CDC& dc, int nOverlayMode) : m_dc(dc), m_nOverlayMode(nOverlayMode) {
        if (!DrawsNumbers(nOverlayMode))
            return;
        QPainter& painter = dc.Painter();
        if (painter.device()->devType() != QInternal::Image)
            return;
        auto* pImage = static_cast<QImage*>(painter.device());
        const QTransform& transform = painter.deviceTransform();
        const bool bShiftOnly = transform.type() <= QTransform::TxTranslate &&
                                transform.dx() == std::floor(transform.dx()) &&
                                transform.dy() == std::floor(transform.dy());
        if (!bShiftOnly || !pImage->isDetached() || pImage->devicePixelRatio() != 1.0 ||
            (pImage->format() != QImage::Format_RGB32 &&
             pImage->format() != QImage::Format_ARGB32_Premultiplied) ||
            painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
            painter.opacity() != 1.0 || !painter.paintEngine()->systemClip().isEmpty())
            return;
        m_ptShift = QPoint(int(transform.dx()), int(transform.dy()));
        m_rectClip = pImage->rect();
        if (painter.hasClipping()) {
            const QRegion clip = painter.clipRegion().translated(m_ptShift);
            if (clip.rectCount() > 1)
                return;
            m_rectClip &= clip.boundingRect();
        }
        m_pNumbers = CMapDrawingNumbers::For(painter.font(), pImage->dotsPerMeterX(),
                                             pImage->dotsPerMeterY());
        m_pImage = pImage;
    }

    // The number of dwWord at the top-left corner (x, y) of its text box.
    void Draw(DWORD dwWord, int x, int y) {
        COLORREF clr = 0;
        const int nNumber = OverlayNumber(dwWord, m_nOverlayMode, clr);
        if (nNumber < 0)
            return;
        if (m_pNumbers != nullptr) {
            m_pNumbers->Draw(*m_pImage, m_rectClip, nNumber, clr, x + m_ptShift.x(),
                             y + m_ptShift.y());
        } else {
            m_dc.SetTextColor(clr);
            m_dc.TextOut(x, y, CString::number(nNumber));
        }
    }

private:
    CDC& m_dc;
    const int m_nOverlayMode;
    const CMapDrawingNumbers* m_pNumbers = nullptr;
    QImage* m_pImage = nullptr;
    QPoint m_ptShift;
    QRect m_rectClip;
};

void DrawCell(CDC& dc, const CMapData& map, DWORD dwWord, int nCol, int nRow,
              NumberOverlay& numbers, CLayerSet layers) {
    if (dwWord == 0)
        return;
    const CRect rectCell = map.CellRect(nCol, nRow);
    DrawCellTiles(dc, map, dwWord & layers.WordMask(), rectCell);
    numbers.Draw(dwWord, rectCell.left, rectCell.top);
}

void DrawGrid(CDC& dc, const CMapData& map, const CRect& rect) {
    const CSize size = map.MapPixelSize();
    const Span cols =
        LinesIn(rect.left, rect.right, map.Shape().nCellWidth, map.Shape().nMapCols + 1);
    for (int i = cols.nFirst; i < cols.nEnd; ++i) {
        dc.MoveTo(i * map.Shape().nCellWidth, 0);
        dc.LineTo(i * map.Shape().nCellWidth, size.cy);
    }
    const Span rows =
        LinesIn(rect.top, rect.bottom, map.Shape().nCellHeight, map.Shape().nMapRows + 1);
    for (int j = rows.nFirst; j < rows.nEnd; ++j) {
        dc.MoveTo(0, j * map.Shape().nCellHeight);
        dc.LineTo(size.cx, j * map.Shape().nCellHeight);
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

Span Within(const Span& span, int nFirst, int nEnd) {
    const int nFrom = std::max(span.nFirst, nFirst);
    return {nFrom, std::max(nFrom, std::min(span.nEnd, nEnd))};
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

// Where one visible cell's device pixels lie along one axis, relative to the buffer, and the
// offset into its tile of the map pixel that its first device pixel shows.
struct CellSpan {
    int nFrom = 0;
    int nTo = 0;
    int nTileOffset = 0;
};

std::vector<CellSpan> VisibleSpans(const Span& cells, int nSize, int nFrom, int nTo,
                                   const CMapZoom& zoom) {
    std::vector<CellSpan> spans;
    spans.reserve(std::size_t(cells.nEnd - cells.nFirst));
    for (int k = cells.nFirst; k < cells.nEnd; ++k) {
        const long long nStart = std::max<long long>(zoom.ToDevice(std::int64_t(k) * nSize), nFrom);
        const long long nEnd = std::min<long long>(zoom.ToDevice(std::int64_t(k + 1) * nSize), nTo);
        spans.push_back({int(nStart - nFrom), int(std::max(nStart, nEnd) - nFrom),
                         int(zoom.ToMap(nStart) - std::int64_t(k) * nSize)});
    }
    return spans;
}

// Zoomed out, cell by cell into buffer (which covers rect, in device pixels): each layer's
// device pixels are copied from the tileset sampled at the phase that cell and tile need, so
// that every device pixel shows the map pixel it stands for. Key pixels stay transparent.
void ComposeTiles(QImage& buffer, const CRect& rect, const CMapData& map, const CellWords& words,
                  CLayerSet layers, CMapZoom& zoom, const Span& cols, const Span& rows) {
    const int nOut = zoom.Out();
    int nShift = 0;
    while ((1 << nShift) < nOut)
        ++nShift;
    // The sampled phases' pixels and the tiles' source rectangles, looked up once.
    struct Pixels {
        const uchar* pBits = nullptr;
        qsizetype nLine = 0;
    };
    std::vector<Pixels> opaque, keyed;
    for (int nPhaseY = 0; nPhaseY < nOut; ++nPhaseY) {
        for (int nPhaseX = 0; nPhaseX < nOut; ++nPhaseX) {
            const CImage& sampled = zoom.SampledTileset(map.m_imgTileset, nPhaseX, nPhaseY);
            const QImage& imgOpaque = sampled.OpaquePixels();
            const QImage& imgKeyed = sampled.KeyedPixels(map.m_clrTileKey);
            opaque.push_back({imgOpaque.constBits(), imgOpaque.bytesPerLine()});
            keyed.push_back({imgKeyed.constBits(), imgKeyed.bytesPerLine()});
        }
    }
    std::array<CRect, 256> sources;
    for (int nTile = 1; nTile < 256; ++nTile)
        sources[std::size_t(nTile)] = TileSource(map, BYTE(nTile));

    const std::vector<CellSpan> xs =
        VisibleSpans(cols, map.Shape().nCellWidth, rect.left, rect.right, zoom);
    const std::vector<CellSpan> ys =
        VisibleSpans(rows, map.Shape().nCellHeight, rect.top, rect.bottom, zoom);
    uchar* pBuffer = buffer.bits();
    const qsizetype nBufferLine = buffer.bytesPerLine();
    // Column by column, as the cell words lie in memory.
    for (int nCol = cols.nFirst; nCol < cols.nEnd; ++nCol) {
        const CellSpan& x = xs[std::size_t(nCol - cols.nFirst)];
        if (x.nFrom >= x.nTo)
            continue;
        const auto nWidth = std::size_t(x.nTo - x.nFrom);
        for (int nRow = rows.nFirst; nRow < rows.nEnd; ++nRow) {
            const CellSpan& y = ys[std::size_t(nRow - rows.nFirst)];
            const DWORD dwWord = words.At(nCol, nRow) & layers.WordMask();
            if (y.nFrom >= y.nTo || dwWord == 0)
                continue;
            const struct {
                BYTE nTile;
                const std::vector<Pixels>& phases;
                bool bKeyed;
            } layers[] = {{Tile1Of(dwWord), opaque, false},
                          {Tile2Of(dwWord), keyed, true},
                          {ObjectOf(dwWord), keyed, true}};
            for (const auto& layer : layers) {
                const CRect& src = sources[layer.nTile];
                if (layer.nTile == 0 || src.IsRectEmpty())
                    continue;
                // The tileset pixel that the cell's first device pixel shows.
                const int nX = src.left + x.nTileOffset;
                const int nY = src.top + y.nTileOffset;
                const Pixels& pixels =
                    layer.phases[std::size_t(((nY & (nOut - 1)) << nShift) + (nX & (nOut - 1)))];
                if (pixels.pBits == nullptr)
                    continue;
                const uchar* pIn =
                    pixels.pBits + (nY >> nShift) * pixels.nLine + (nX >> nShift) * 4;
                uchar* pOut = pBuffer + y.nFrom * nBufferLine + x.nFrom * 4;
                for (int nLine = y.nFrom; nLine < y.nTo; ++nLine) {
                    const auto* pInLine = reinterpret_cast<const QRgb*>(pIn);
                    auto* pOutLine = reinterpret_cast<QRgb*>(pOut);
                    // A few pixels a line: loops beat calls of memmove.
                    if (layer.bKeyed) {
                        for (std::size_t i = 0; i < nWidth; ++i)
                            pOutLine[i] = qAlpha(pInLine[i]) != 0 ? pInLine[i] : pOutLine[i];
                    } else {
                        for (std::size_t i = 0; i < nWidth; ++i)
                            pOutLine[i] = pInLine[i];
                    }
                    pIn += pixels.nLine;
                    pOut += nBufferLine;
                }
            }
        }
    }
}

// Zoomed in, a cell's tiles are its map pixels scaled up by the painter; its number stays in
// the context's font.
void DrawZoomedInCell(CDC& dc, const CMapData& map, DWORD dwWord, int nCol, int nRow,
                      NumberOverlay* pNumbers, CLayerSet layers, const CMapZoom& zoom) {
    if (dwWord == 0)
        return;
    const CRect rectCell = map.CellRect(nCol, nRow);
    dc.Painter().save();
    dc.Painter().scale(zoom.In(), zoom.In());
    DrawCellTiles(dc, map, dwWord & layers.WordMask(), rectCell);
    dc.Painter().restore();
    if (pNumbers != nullptr)
        pNumbers->Draw(dwWord, HeldInInt(zoom.ToDevice(rectCell.left)),
                       HeldInInt(zoom.ToDevice(rectCell.top)));
}

// One pixel wide and black, as the grid at 100 % is; many lines show zoomed out, and a
// filled rectangle is what such a line covers, at a fraction of the cost.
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
    lines(map.Shape().nCellWidth, map.Shape().nMapCols, rect.left, rect.right,
          [&](int x) { dc.FillSolidRect(CRect(x, 0, x + 1, device.cy), RGB(0, 0, 0)); });
    lines(map.Shape().nCellHeight, map.Shape().nMapRows, rect.top, rect.bottom,
          [&](int y) { dc.FillSolidRect(CRect(0, y, device.cx, y + 1), RGB(0, 0, 0)); });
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
                       const CRect& rectExposed, CLayerSet layers) {
    if (rectExposed.IsRectEmpty())
        return;
    const int nSaved = dc.SaveDC();
    dc.IntersectClipRect(rectExposed);
    DrawWallpaper(dc, map);

    if (map.Shape().nCellWidth > 0 && map.Shape().nCellHeight > 0) {
        const CRect reach = CellReach(dc, map, nOverlayMode);
        const Span cols = CellsReaching(rectExposed.left, rectExposed.right, map.Shape().nCellWidth,
                                        map.Shape().nMapCols, reach.left, reach.right);
        const Span rows =
            CellsReaching(rectExposed.top, rectExposed.bottom, map.Shape().nCellHeight,
                          map.Shape().nMapRows, reach.top, reach.bottom);
        dc.SetBkMode(TRANSPARENT);
        NumberOverlay numbers(dc, nOverlayMode);
        for (int nCol = cols.nFirst; nCol < cols.nEnd; ++nCol)
            for (int nRow = rows.nFirst; nRow < rows.nEnd; ++nRow)
                DrawCell(dc, map, map.MapCell(nCol, nRow), nCol, nRow, numbers, layers);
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
                       const CRect& rectExposed, CMapZoom& zoom, CLayerSet layers) {
    if (zoom.In() == 1 && zoom.Out() == 1) {
        Draw(dc, map, nOverlayMode, bShowGrid, rectExposed, layers);
        return;
    }
    if (rectExposed.IsRectEmpty())
        return;
    const int nSaved = dc.SaveDC();
    dc.IntersectClipRect(rectExposed);
    DrawZoomedWallpaper(dc, map, zoom);

    const int w = map.Shape().nCellWidth;
    const int h = map.Shape().nCellHeight;
    if (w > 0 && h > 0) {
        const CRect& rect = rectExposed;
        const Span cols = CellsShown(rect.left, rect.right, w, map.Shape().nMapCols, zoom);
        const Span rows = CellsShown(rect.top, rect.bottom, h, map.Shape().nMapRows, zoom);
        // The cells whose numbers, at their corners, may reach the area.
        Span numberCols, numberRows;
        if (DrawsNumbers(nOverlayMode)) {
            const CRect bounds = NumberBounds(dc);
            numberCols =
                CellsShown(std::int64_t(rect.left) - bounds.right + 1,
                           std::int64_t(rect.right) - bounds.left, w, map.Shape().nMapCols, zoom);
            numberRows =
                CellsShown(std::int64_t(rect.top) - bounds.bottom + 1,
                           std::int64_t(rect.bottom) - bounds.top, h, map.Shape().nMapRows, zoom);
        }
        dc.SetBkMode(TRANSPARENT);
        NumberOverlay numbers(dc, nOverlayMode);
        if (zoom.Out() > 1) {
            QImage buffer(rect.Width(), rect.Height(), QImage::Format_ARGB32_Premultiplied);
            if (!buffer.isNull()) {
                buffer.fill(Qt::transparent);
                ComposeTiles(buffer, rect, map, MapWords(map), layers, zoom, cols, rows);
                dc.Painter().drawImage(QPoint(rect.left, rect.top), buffer);
            }
            for (int nCol = numberCols.nFirst; nCol < numberCols.nEnd; ++nCol) {
                for (int nRow = numberRows.nFirst; nRow < numberRows.nEnd; ++nRow) {
                    if (const DWORD dwWord = map.MapCell(nCol, nRow); dwWord != 0)
                        numbers.Draw(dwWord, HeldInInt(zoom.ToDevice(std::int64_t(nCol) * w)),
                                     HeldInInt(zoom.ToDevice(std::int64_t(nRow) * h)));
                }
            }
        } else {
            const Span allCols = Union(cols, numberCols);
            const Span allRows = Union(rows, numberRows);
            for (int nCol = allCols.nFirst; nCol < allCols.nEnd; ++nCol)
                for (int nRow = allRows.nFirst; nRow < allRows.nEnd; ++nRow)
                    DrawZoomedInCell(dc, map, map.MapCell(nCol, nRow), nCol, nRow, &numbers, layers,
                                     zoom);
        }
        if (bShowGrid)
            DrawZoomedGrid(dc, map, rect, zoom);
    }
    dc.RestoreDC(nSaved);
}

void CMapDrawing::DrawBlock(CDC& dc, const CMapData& map, const CRect& rectCells,
                            std::span<const DWORD> words, const CRect& rectExposed, CMapZoom& zoom,
                            CLayerSet layers) {
    const int w = map.Shape().nCellWidth;
    const int h = map.Shape().nCellHeight;
    if (w <= 0 || h <= 0 || rectExposed.IsRectEmpty())
        return;
    const CellWords block{words.data(), rectCells};
    const Span cols =
        Within(CellsShown(rectExposed.left, rectExposed.right, w, map.Shape().nMapCols, zoom),
               rectCells.left, rectCells.right);
    const Span rows =
        Within(CellsShown(rectExposed.top, rectExposed.bottom, h, map.Shape().nMapRows, zoom),
               rectCells.top, rectCells.bottom);
    if (cols.nFirst >= cols.nEnd || rows.nFirst >= rows.nEnd)
        return;
    // Only the pixels of the block's cells that show, however large the exposed area.
    const CRect rect(
        std::max(rectExposed.left, HeldInInt(zoom.ToDevice(std::int64_t(cols.nFirst) * w))),
        std::max(rectExposed.top, HeldInInt(zoom.ToDevice(std::int64_t(rows.nFirst) * h))),
        std::min(rectExposed.right, HeldInInt(zoom.ToDevice(std::int64_t(cols.nEnd) * w))),
        std::min(rectExposed.bottom, HeldInInt(zoom.ToDevice(std::int64_t(rows.nEnd) * h))));
    if (rect.IsRectEmpty())
        return;
    const int nSaved = dc.SaveDC();
    dc.IntersectClipRect(rect);
    if (zoom.Out() > 1) {
        QImage buffer(rect.Width(), rect.Height(), QImage::Format_ARGB32_Premultiplied);
        if (!buffer.isNull()) {
            buffer.fill(Qt::transparent);
            ComposeTiles(buffer, rect, map, block, layers, zoom, cols, rows);
            dc.Painter().drawImage(QPoint(rect.left, rect.top), buffer);
        }
    } else {
        for (int nCol = cols.nFirst; nCol < cols.nEnd; ++nCol)
            for (int nRow = rows.nFirst; nRow < rows.nEnd; ++nRow)
                DrawZoomedInCell(dc, map, block.At(nCol, nRow), nCol, nRow, nullptr, layers, zoom);
    }
    dc.RestoreDC(nSaved);
}
