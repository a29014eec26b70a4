#pragma once

#include "mapshape.h"
#include "wintypes.h"

class CArchive;

// The fields of a .wok file: the tileset's name, the map's shape (stored as tileset columns
// and rows, cell width and height, map columns and rows), the .map file's name, the
// wallpaper's name and alpha and the key colour.
struct CWorkFileHeader : CMapShape {
    CWorkFileHeader() : CMapShape{0, 0, 0, 0, 0, 0} {}

    CString strTilesetPath;
    CString strMapFile;
    CString strWallpaperPath;
    int nWallpaperAlpha = 0;
    COLORREF clrTileKey = 0;

    void Read(CArchive& ar);
    void Write(CArchive& ar) const;

    // Why the editor cannot hold this map, or an empty string when it can.
    // strWokName names the work file in the text.
    CString Problem(const CString& strWokName) const;
};
