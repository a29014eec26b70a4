/*
 * Loads and stores the header as a bare sequence of values, so Read and Write must keep the same
 * order and types. Read checks nothing; Problem does that afterwards.
 */
#include "workfileheader.h"

#include "archive.h"

void CWorkFileHeader::Read(CArchive& ar) {
    ar >> strTilesetPath >> nTileCols >> nTileRows >> nCellWidth >> nCellHeight >> nMapCols >>
        nMapRows >> strMapFile >> strWallpaperPath >> nWallpaperAlpha >> clrTileKey;
}

void CWorkFileHeader::Write(CArchive& ar) const {
    ar << strTilesetPath << nTileCols << nTileRows << nCellWidth << nCellHeight << nMapCols
       << nMapRows << strMapFile << strWallpaperPath << nWallpaperAlpha << clrTileKey;
}

// Names the base class because this Problem hides the inherited one.
CString CWorkFileHeader::Problem(const CString& strWokName) const {
    const CString strWhy = CMapShape::Problem();
    return strWhy.isEmpty() ? CString()
                            : QStringLiteral("%1 cannot be opened: %2").arg(strWokName, strWhy);
}
