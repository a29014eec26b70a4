#pragma once

#include "wintypes.h"

#include <utility>
#include <vector>

class CDC;
class CMapData;

// The tiles of a terrain case or pattern in the Terrain dialog, in rect: the first tile scaled
// to fit, a cross for tile 0 (which empties the layer), the count of variants when there are
// several; nothing when the case writes nothing.
void DrawTerrainTiles(CDC& dc, const CMapData& map,
                      const std::vector<std::pair<BYTE, DWORD>>& tiles, const CRect& rect);

// An outline nWidth pixels wide inside rect.
void DrawTerrainFrame(CDC& dc, const CRect& rect, COLORREF clr, int nWidth);
