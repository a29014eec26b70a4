#pragma once

#include "wintypes.h"

// How a work file is laid out in a Tiled map; see docs/tiled-mapping.md.
namespace TiledMapping {

// Layer names, bottom to top.
inline constexpr char szWallpaperLayer[] = "Wallpaper";
inline constexpr char szTile1Layer[] = "Tile1";
inline constexpr char szTile2Layer[] = "Tile2";
inline constexpr char szObjectLayer[] = "Object";
inline constexpr char szAttributeLayer[] = "Attribute";

// Property names: of the map, of the tileset drawing the tiles, of its tiles, and of the
// attribute tiles.
inline constexpr char szKeyColorProperty[] = "key_color";
inline constexpr char szSourceProperty[] = "source";
inline constexpr char szTileColsProperty[] = "tile_cols";
inline constexpr char szTileRowsProperty[] = "tile_rows";
inline constexpr char szAttributeProperty[] = "attribute";
inline constexpr char szEntryProperty[] = "entry";
inline constexpr char szNameProperty[] = "name";

// The top bits of a global tile id flip or rotate the tile; the rest is the id.
inline constexpr DWORD GID_FLIPPED_HORIZONTALLY = 0x80000000;
inline constexpr DWORD GID_FLIPPED_VERTICALLY = 0x40000000;
inline constexpr DWORD GID_FLIPPED_DIAGONALLY = 0x20000000;
inline constexpr DWORD GID_ROTATED_HEXAGONAL_120 = 0x10000000;
inline constexpr DWORD GID_FLAGS = 0xF0000000;

// The attribute tileset: one tile per attribute number, 16 to a row.
inline constexpr int nAttributeTiles = 256;
inline constexpr int nAttributeColumns = 16;

// The most cells a map may have in either direction: 2048 x 2048, 16 times the largest map
// the editor makes, 16 MiB of ids a layer.
inline constexpr qint64 nMaxCells = qint64(1) << 22;

// A colour as Tiled writes it without alpha: "rrggbb".
inline QString ColorHex(COLORREF clr) {
    return QStringLiteral("%1%2%3")
        .arg(GetRValue(clr), 2, 16, QChar('0'))
        .arg(GetGValue(clr), 2, 16, QChar('0'))
        .arg(GetBValue(clr), 2, 16, QChar('0'));
}

// Where our tile numbers sit among the tiles Tiled cuts from the same image. Tiled numbers
// every whole tile of the image row by row from 0; we number the tiles of our grid column
// by column from 1. The image may hold more tiles than the grid, or fewer.
struct CTileGrid {
    int nTileCols = 0; // the work file's grid
    int nTileRows = 0;
    int nImageCols = 0; // the whole tiles in the image
    int nImageRows = 0;

    int ImageTileCount() const { return nImageCols * nImageRows; }

    // Tiled's id of tile number n, or -1 for 0, a number past the grid or a tile that is
    // not wholly inside the image.
    int TiledId(BYTE nTile) const {
        if (nTile == 0 || nTileRows <= 0 || nTile > nTileCols * nTileRows)
            return -1;
        const int nCol = (nTile - 1) / nTileRows;
        const int nRow = (nTile - 1) % nTileRows;
        if (nCol >= nImageCols || nRow >= nImageRows)
            return -1;
        return nRow * nImageCols + nCol;
    }
    // The tile number of Tiled's id (0 <= nId < ImageTileCount()), or 0 when that tile lies
    // outside the grid.
    int TileNumber(int nId) const {
        const int nCol = nId % nImageCols;
        const int nRow = nId / nImageCols;
        if (nCol >= nTileCols || nRow >= nTileRows)
            return 0;
        return nCol * nTileRows + nRow + 1;
    }
};

} // namespace TiledMapping
