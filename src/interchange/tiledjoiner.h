#pragma once

#include "wintypes.h"

#include <QStringList>

// Joins the parts of a map imported in parts (their index, NAME.parts) into one Tiled map,
// TMX: each part's drawn tileset twice (opaque for Tile1, keyed for Tile2 and Object), one
// attribute tileset whose image, NAME-attributes.png for OUT = NAME.tmx, goes beside the
// map and is committed with it, each part's wallpaper as an image layer at the part's
// place, and the layers Tile1, Tile2, Object and Attribute over the whole map. Throws
// CException; returns the warnings: cells the parts' tilesets cannot show.
class CTiledJoiner {
public:
    static QStringList Join(const CString& strIndexPath, const CString& strOutPath);
};
