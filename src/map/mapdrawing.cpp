#include "mapdrawing.h"

#include "dc.h"
#include "mapdata.h"

#include <algorithm>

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

// How far a number can reach right of and below its cell's top-left corner.
CSize LargestNumberExtent(const CDC& dc) {
    CSize size;
    for (char c = '0'; c <= '9'; ++c) {
        const CSize digits = dc.GetTextExtent(CString(3, QChar(c)));
        size.cx = std::max(size.cx, digits.cx);
        size.cy = std::max(size.cy, digits.cy);
    }
    return size;
}

// The first and one past the last of nCount cells of nSize pixels that [nFrom, nTo) reaches.
std::pair<int, int> CellSpan(int nFrom, int nTo, int nSize, int nCount) {
    if (nSize <= 0)
        return {0, 0};
    const int nFirst = std::clamp(nFrom / nSize - (nFrom % nSize < 0 ? 1 : 0), 0, nCount);
    const int nLast = std::clamp((nTo - 1) / nSize + 1, 0, nCount);
    return {nFirst, std::max(nFirst, nLast)};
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

void DrawCell(CDC& dc, const CMapData& map, int nCol, int nRow, int nOverlayMode) {
    const DWORD dwWord = map.MapCell(nCol, nRow);
    if (dwWord == 0)
        return;
    const CRect rectCell = map.CellRect(nCol, nRow);
    if (const CRect src = map.TileRect(Tile1Of(dwWord)); !src.IsRectEmpty())
        map.m_imgTileset.BitBlt(dc, rectCell.left, rectCell.top, src);
    if (const CRect src = map.TileRect(Tile2Of(dwWord)); !src.IsRectEmpty())
        map.m_imgTileset.TransparentBlt(dc, rectCell, src, map.m_clrTileKey);
    if (const CRect src = map.TileRect(ObjectOf(dwWord)); !src.IsRectEmpty())
        map.m_imgTileset.TransparentBlt(dc, rectCell, src, map.m_clrTileKey);
    COLORREF clr = 0;
    if (const int nNumber = OverlayNumber(dwWord, nOverlayMode, clr); nNumber >= 0) {
        dc.SetTextColor(clr);
        dc.TextOut(rectCell.left, rectCell.top, CString::number(nNumber));
    }
}

void DrawGrid(CDC& dc, const CMapData& map, const CRect& rect) {
    const CSize size = map.MapPixelSize();
    const auto [nFirstCol, nLastCol] =
        CellSpan(rect.left, rect.right, map.m_nCellWidth, map.m_nMapCols + 1);
    for (int i = nFirstCol; i < nLastCol; ++i) {
        dc.MoveTo(i * map.m_nCellWidth, 0);
        dc.LineTo(i * map.m_nCellWidth, size.cy);
    }
    const auto [nFirstRow, nLastRow] =
        CellSpan(rect.top, rect.bottom, map.m_nCellHeight, map.m_nMapRows + 1);
    for (int j = nFirstRow; j < nLastRow; ++j) {
        dc.MoveTo(0, j * map.m_nCellHeight);
        dc.LineTo(size.cx, j * map.m_nCellHeight);
    }
}

} // namespace

void CMapDrawing::Draw(CDC& dc, const CMapData& map, int nOverlayMode, bool bShowGrid,
                       const CRect& rectExposed) {
    if (rectExposed.IsRectEmpty())
        return;
    dc.IntersectClipRect(rectExposed);
    DrawWallpaper(dc, map);

    if (map.m_nCellWidth > 0 && map.m_nCellHeight > 0) {
        // Numbers start at their cell's corner and may spill over the cells right and below.
        const CSize reach = nOverlayMode == OVERLAY_NONE ? CSize() : LargestNumberExtent(dc);
        const auto [nFirstCol, nLastCol] = CellSpan(rectExposed.left - reach.cx, rectExposed.right,
                                                    map.m_nCellWidth, map.m_nMapCols);
        const auto [nFirstRow, nLastRow] = CellSpan(rectExposed.top - reach.cy, rectExposed.bottom,
                                                    map.m_nCellHeight, map.m_nMapRows);
        dc.SetBkMode(TRANSPARENT);
        for (int nCol = nFirstCol; nCol < nLastCol; ++nCol)
            for (int nRow = nFirstRow; nRow < nLastRow; ++nRow)
                DrawCell(dc, map, nCol, nRow, nOverlayMode);
        if (bShowGrid)
            DrawGrid(dc, map, rectExposed);
    }
}
