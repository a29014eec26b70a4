#pragma once

#include "cellblock.h"
#include "layerset.h"
#include "mapshape.h"
#include "wintypes.h"

#include <QImage>

class CMapData;

// What the picture of a copied block is drawn from, should another program ask for it: the
// map's decoded images (shared with the map, not copied), its cell size, key colour and
// wallpaper alpha, and where the block lay. So that Copy costs what the block's words cost,
// the picture is drawn only on that request, from the words the clipboard holds.
class CBlockPicture {
public:
    // A picture larger than this (1 GiB) is drawn zoomed out until it is not.
    static constexpr qint64 nMaxPixels = qint64(1) << 28;

    CBlockPicture(const CMapData& map, CPoint ptBlockCell, CLayerSet layers);

    // The block's cells drawn as the map drew them at its place, over the wallpaper, with
    // the layers shown; at
    // the largest zoom at which it has at most nMaxPixels pixels, null if none has.
    QImage Draw(const CCellBlock& block) const;

private:
    CMapShape m_shape;
    QImage m_tileset, m_wallpaper;
    COLORREF m_clrTileKey;
    int m_nWallpaperAlpha;
    CPoint m_ptBlockCell;
    CLayerSet m_layers;
};
