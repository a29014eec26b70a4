#pragma once

#include "layerset.h"
#include "wintypes.h"

#include <span>

class CDC;
class CMapData;
class CMapZoom;

// Which number is written over each cell.
enum OverlayMode : int {
    OVERLAY_NONE = 0,
    OVERLAY_TILE1 = 1,
    OVERLAY_TILE2 = 2,
    OVERLAY_OBJECT = 3,
    OVERLAY_ATTR = 4,
};

// The map's picture, in map pixels from its top-left corner: the wallpaper blended with its
// alpha, each non-empty cell's Tile1 (opaque), Tile2 and object (colour-keyed) and overlay
// number, column by column, then the grid. A tile layer left out of the layers drawn shows
// as if it were empty; the numbers are read from the cell words whatever is drawn. Used by the map
// view for its exposed area and by tarvel-tool for whole pictures.
class CMapDrawing {
public:
    // Draws what the walk over every cell shows inside rectExposed, visiting only the cells
    // whose tiles or numbers reach it. Drawing is clipped to rectExposed, the numbers are
    // in the context's font, the grid a black one-pixel line; the context's state is left as
    // it was. A layer whose tile number lies past the tileset grid, or whose tile rectangle
    // is not all inside the tileset image, draws nothing.
    static void Draw(CDC& dc, const CMapData& map, int nOverlayMode, bool bShowGrid,
                     const CRect& rectExposed, CLayerSet layers = CLayerSet::All());
    // The same at a zoom level, in device pixels (rectExposed too): the wallpaper and the
    // tiles scaled by nearest neighbour, zoomed out from what the zoom samples once; the
    // numbers in the context's font at each cell's corner and the grid one pixel wide at
    // each cell's edge, as at 100 %. Zoomed out, the numbers come after all tiles. Only the
    // cells in rectExposed are visited.
    static void Draw(CDC& dc, const CMapData& map, int nOverlayMode, bool bShowGrid,
                     const CRect& rectExposed, CMapZoom& zoom, CLayerSet layers = CLayerSet::All());

    // The tiles of a block of cell words laid over the cells rectCells (words holds its
    // columns one after the other, rectCells.Height() words each), drawn as Draw draws a
    // cell's tiles at the zoom, without wallpaper, numbers or grid: an empty layer shows
    // what lies beneath. Only the block's cells inside the map and rectExposed are visited,
    // and only their pixels touched.
    static void DrawBlock(CDC& dc, const CMapData& map, const CRect& rectCells,
                          std::span<const DWORD> words, const CRect& rectExposed, CMapZoom& zoom,
                          CLayerSet layers = CLayerSet::All());

    // Every pixel a cell's number may touch in the context's font, relative to the cell's
    // top-left corner: what must be repainted when a number changes.
    static CRect NumberBounds(CDC& dc);

    // The colours of the overlay numbers.
    static constexpr COLORREF clrTile1Number = 0x0040FF00;
    static constexpr COLORREF clrTile2Number = 0x00FFFF00;
    static constexpr COLORREF clrObjectNumber = 0x00FF00FF;
    static constexpr COLORREF clrAttrNumber = 0x000040FF;
    static constexpr COLORREF clrZeroAttrNumber = 0x00FFFFFF;
};
