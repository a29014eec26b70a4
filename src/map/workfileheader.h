#pragma once

#include "wintypes.h"

class CArchive;

// The fields of a .wok file, in file order.
struct CWorkFileHeader {
    CString strTilesetPath;
    int nTileCols = 0;
    int nTileRows = 0;
    int nCellWidth = 0;
    int nCellHeight = 0;
    int nMapCols = 0;
    int nMapRows = 0;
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
