/*
 * Draws a terrain choice as a small preview, taking only the first tile of the list for the
 * picture, and draws outlines that leave what is beneath them visible.
 */
#include "terraintiledrawing.h"

#include "dc.h"
#include "mapdata.h"

void DrawTerrainTiles(CDC& dc, const CMapData& map,
                      const std::vector<std::pair<BYTE, DWORD>>& tiles, const CRect& rect) {
    if (tiles.empty())
        return;
    const BYTE nTile = tiles.front().first;
    if (nTile == 0) {
        CPen pen(PS_SOLID, 1, RGB(160, 0, 0));
        CPen* pOld = dc.SelectObject(&pen);
        dc.MoveTo(rect.left, rect.top);
        dc.LineTo(rect.right, rect.bottom);
        // The mirrored diagonal starts in the last column inside rect, hence the shift by one at
        // both ends.
        dc.MoveTo(rect.right - 1, rect.top);
        dc.LineTo(rect.left - 1, rect.bottom);
        dc.SelectObject(pOld);
    } else {
        const CRect source = map.TileRect(nTile);
        dc.Painter().drawImage(QRect(rect.left, rect.top, rect.Width(), rect.Height()),
                               map.m_imgTileset.OpaquePixels(),
                               QRect(source.left, source.top, source.Width(), source.Height()));
    }
    if (tiles.size() > 1) {
        dc.SetBkMode(OPAQUE);
        dc.TextOut(rect.left, rect.top, QString::number(tiles.size()));
    }
}

void DrawTerrainFrame(CDC& dc, const CRect& rect, COLORREF clr, int nWidth) {
    CPen pen(PS_SOLID, nWidth, clr);
    CPen* pOldPen = dc.SelectObject(&pen);
    // With no brush the rectangle does not paint over its inside.
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    // The pen is local, so it must leave the context before it is destroyed.
    dc.SelectObject(pOldPen);
}
