/*
 * Converts cell rectangles to device pixels and draws the dashed frame around such a rectangle.
 */
#include "selectionframe.h"

#include "dc.h"
#include "mapdata.h"
#include "mapzoom.h"

#include <algorithm>
#include <climits>
#include <cstdint>

CRect CellsInDevicePixels(const CMapData& map, const CRect& rectCells, const CMapZoom& zoom) {
    // 64-bit sizes make the products below 64-bit too, so a large cell number times the cell size
    // does not overflow int.
    const std::int64_t w = map.Shape().nCellWidth;
    const std::int64_t h = map.Shape().nCellHeight;
    const auto device = [&zoom](std::int64_t nMap) {
        // Half the int range at each end keeps a width or height computed from two clamped edges
        // within int: 1073741823 - (-1073741824) is exactly INT_MAX.
        return int(std::clamp<long long>(zoom.ToDevice(nMap), INT_MIN / 2, INT_MAX / 2));
    };
    return CRect(device(rectCells.left * w), device(rectCells.top * h), device(rectCells.right * w),
                 device(rectCells.bottom * h));
}

void DrawSelectionFrame(CDC& dc, const CRect& rect) {
    dc.SaveDC();
    CPen penWhite(PS_SOLID, 1, RGB(255, 255, 255));
    CPen penDashes(PS_DASH, 1, RGB(0, 0, 0));
    // Without the null brush, Rectangle would fill the interior and hide the tiles.
    dc.SelectStockObject(NULL_BRUSH);
    dc.SelectObject(&penWhite);
    dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    dc.SelectObject(&penDashes);
    dc.MoveTo(rect.left, rect.top);
    dc.LineTo(rect.right, rect.top);
    // Rectangle leaves out the right and bottom edges, so the dashes go one pixel inside to cover
    // the white line: with right = 32 both are at x = 31.
    dc.MoveTo(rect.right - 1, rect.top);
    dc.LineTo(rect.right - 1, rect.bottom);
    dc.MoveTo(rect.left, rect.bottom - 1);
    dc.LineTo(rect.right, rect.bottom - 1);
    dc.MoveTo(rect.left, rect.top);
    dc.LineTo(rect.left, rect.bottom);
    // Restoring also deselects the two local pens before they are destroyed.
    dc.RestoreDC(-1);
}
