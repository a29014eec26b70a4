#pragma once

#include "wintypes.h"

class CDC;
class CMapData;
class CMapZoom;

// The cells' rectangle in device pixels of the map at its zoom, before scrolling.
CRect CellsInDevicePixels(const CMapData& map, const CRect& rectCells, const CMapZoom& zoom);

// The frame of selected cells or of a block to place: black dashes over white, which read on
// any tile.
void DrawSelectionFrame(CDC& dc, const CRect& rectPixels);
