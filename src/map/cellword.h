#pragma once

#include "wintypes.h"

// A cell word (a map cell or a tile-table entry): Tile1 in bits 24-31, Tile2 in 16-23, the
// attribute in 8-15 and the object in 0-7. A tile number n of 1..255 is tileset index
// n - 1; 0 leaves the layer empty.

inline constexpr int TILE1_SHIFT = 24;
inline constexpr int TILE2_SHIFT = 16;
inline constexpr int ATTR_SHIFT = 8;
inline constexpr int OBJECT_SHIFT = 0;

constexpr BYTE CellByte(DWORD dwWord, int nShift) {
    return BYTE(dwWord >> nShift);
}
constexpr BYTE Tile1Of(DWORD dwWord) {
    return CellByte(dwWord, TILE1_SHIFT);
}
constexpr BYTE Tile2Of(DWORD dwWord) {
    return CellByte(dwWord, TILE2_SHIFT);
}
constexpr BYTE AttrOf(DWORD dwWord) {
    return CellByte(dwWord, ATTR_SHIFT);
}
constexpr BYTE ObjectOf(DWORD dwWord) {
    return CellByte(dwWord, OBJECT_SHIFT);
}

// dwWord with the byte at nShift replaced by n.
constexpr DWORD WithCellByte(DWORD dwWord, int nShift, BYTE n) {
    return (dwWord & ~(DWORD(0xFF) << nShift)) | (DWORD(n) << nShift);
}

// dwOld with the bytes that dwWriteMask covers taken from dwBrush: how a brush goes into a
// cell, whatever decides which of its bytes it may write.
constexpr DWORD MergeBrush(DWORD dwOld, DWORD dwBrush, DWORD dwWriteMask) {
    return (dwOld & ~dwWriteMask) | (dwBrush & dwWriteMask);
}

constexpr DWORD MakeCellWord(BYTE nTile1, BYTE nTile2, BYTE nAttr, BYTE nObject) {
    return DWORD(nTile1) << TILE1_SHIFT | DWORD(nTile2) << TILE2_SHIFT |
           DWORD(nAttr) << ATTR_SHIFT | DWORD(nObject) << OBJECT_SHIFT;
}

// Map cells and tile-table entries are stored column by column.
constexpr int ColumnMajorIndex(int nCol, int nRow, int nRows) {
    return nCol * nRows + nRow;
}
