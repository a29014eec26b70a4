/*
 * Shows the whole tileset scaled to the window, frames the marked tiles in red and reports the
 * tile that is clicked. Scale and TileRect give one geometry for both painting and hit testing,
 * and the owner decides through the handler what a pick does.
 */
#include "terrainpalettewnd.h"

#include "dc.h"

#include "mapdata.h"
#include "terraintiledrawing.h"
#include <QWidget>

#include <QPainter>

#include <algorithm>
#include <cmath>

CTerrainPaletteWnd::CTerrainPaletteWnd(const CMapData& map, PickHandler onPick)
    : m_map(map), m_onPick(std::move(onPick)) {}

void CTerrainPaletteWnd::SetMarked(std::vector<BYTE> tiles) {
    m_marked = std::move(tiles);
    Invalidate();
}

double CTerrainPaletteWnd::Scale() const {
    const CMapShape& shape = m_map.Shape();
    const int nWidth = shape.nTileCols * shape.nCellWidth;
    const int nHeight = shape.nTileRows * shape.nCellHeight;
    CRect rect;
    GetClientRect(&rect);
    // An empty tileset would divide by zero below; the scale of 1 is only a placeholder.
    if (nWidth <= 0 || nHeight <= 0)
        return 1;
    // Whole multiples while they fit, so that small tiles stay crisp.
    const double dFit = std::min(double(rect.Width()) / nWidth, double(rect.Height()) / nHeight);
    // A fit of 2.34 becomes 2, while 0.78 is kept as it is, because rounding it down would give 0.
    return dFit >= 1 ? std::floor(dFit) : dFit;
}

CRect CTerrainPaletteWnd::TileRect(BYTE nTile) const {
    const CRect source = m_map.TileRect(nTile);
    if (source.IsRectEmpty())
        return {};
    const double dScale = Scale();
    // Each edge is scaled and cut to a whole pixel by itself, so neighbouring tiles share the same
    // edge, without gap or overlap.
    return CRect(int(source.left * dScale), int(source.top * dScale), int(source.right * dScale),
                 int(source.bottom * dScale));
}

void CTerrainPaletteWnd::OnPaint() {
    CDC dc(GetClientWidget());
    CRect rect;
    GetClientRect(&rect);
    dc.FillSolidRect(rect, RGB(128, 128, 128));
    const CMapShape& shape = m_map.Shape();
    const QImage& pixels = m_map.m_imgTileset.OpaquePixels();
    const double dScale = Scale();
    const QRectF source(0, 0, shape.nTileCols * shape.nCellWidth,
                        shape.nTileRows * shape.nCellHeight);
    dc.Painter().drawImage(QRectF(0, 0, source.width() * dScale, source.height() * dScale), pixels,
                           source);
    for (const BYTE nTile : m_marked)
        if (const CRect tile = TileRect(nTile); !tile.IsRectEmpty())
            DrawTerrainFrame(dc, tile, RGB(255, 0, 0), 2);
}

void CTerrainPaletteWnd::OnLButtonDown(UINT nFlags, CPoint point) {
    // The count is capped at 255 so that the number fits a BYTE. The search starts at 1, so tile 0
    // cannot be picked here.
    const int nCount = std::min(255, m_map.TileCellCount());
    for (int nTile = 1; nTile <= nCount; ++nTile)
        if (TileRect(BYTE(nTile)).PtInRect(point)) {
            m_onPick(BYTE(nTile), (nFlags & MK_CONTROL) != 0);
            return;
        }
}
