#include "workfilewriter.h"

#include "archive.h"
#include "file.h"
#include "mapdata.h"
#include "workfileheader.h"

void CWorkFileWriter::Write(const CMapData& map, const CString& strFolder,
                            const CString& strWokName, const CString& strSaveName) {
    const CString strMapName = strSaveName + QStringLiteral(".map");

    CFile wokFile;
    wokFile.Open(strWokName, CFile::modeWrite, strFolder);
    CArchive ar(&wokFile, CArchive::store);
    const CWorkFileHeader header{.strTilesetPath = map.m_strTilesetPath,
                                 .nTileCols = map.m_nTileCols,
                                 .nTileRows = map.m_nTileRows,
                                 .nCellWidth = map.m_nCellWidth,
                                 .nCellHeight = map.m_nCellHeight,
                                 .nMapCols = map.m_nMapCols,
                                 .nMapRows = map.m_nMapRows,
                                 .strMapFile = strMapName,
                                 .strWallpaperPath = map.m_strWallpaperPath,
                                 .nWallpaperAlpha = map.m_nWallpaperAlpha,
                                 .clrTileKey = map.m_clrTileKey};
    header.Write(ar);
    const auto commitWok = [&] {
        ar.Close();
        wokFile.Close();
    };

    CFile mapFile;
    try {
        mapFile.Open(strMapName, CFile::modeWrite, strFolder);
    } catch (...) {
        commitWok();
        throw;
    }
    WriteCellWords(mapFile, map.m_pMapCells.get(), map.MapCellCount());

    CFile tileFile;
    try {
        tileFile.Open(strSaveName + QStringLiteral(".tile"), CFile::modeWrite, strFolder);
    } catch (...) {
        mapFile.Close();
        commitWok();
        throw;
    }
    WriteCellWords(tileFile, map.m_pTileCells.get(), map.TileCellCount());

    tileFile.Close();
    mapFile.Close();
    commitWok();
}
