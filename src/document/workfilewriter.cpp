/*
 * Writes the three files of a work file from one document: the .wok header first, then the map's
 * words, then the tile table's. The .wok stays open until the other two are written and closes
 * last, on success and when one of them cannot be opened.
 */
#include "workfilewriter.h"

#include "archive.h"
#include "file.h"
#include "tarveldoc.h"
#include "workfileheader.h"

void CWorkFileWriter::Write(const CTarvelDoc& doc, const CString& strFolder,
                            const CString& strWokName, const CString& strSaveName) {
    // The header stores this name without a folder.
    const CString strMapName = strSaveName + QStringLiteral(".map");

    CFile wokFile;
    wokFile.Open(strWokName, CFile::modeWrite, strFolder);
    CArchive ar(&wokFile, CArchive::store);
    const CWorkFileHeader header{.strTilesetPath = doc.m_strTilesetPath,
                                 .nTileCols = doc.m_nTileCols,
                                 .nTileRows = doc.m_nTileRows,
                                 .nCellWidth = doc.m_nCellWidth,
                                 .nCellHeight = doc.m_nCellHeight,
                                 .nMapCols = doc.m_nMapCols,
                                 .nMapRows = doc.m_nMapRows,
                                 .strMapFile = strMapName,
                                 .strWallpaperPath = doc.m_strWallpaperPath,
                                 .nWallpaperAlpha = doc.m_nWallpaperAlpha,
                                 .clrTileKey = doc.m_clrTileKey};
    header.Write(ar);
    // The archive closes before the file it writes into, so that whatever it still buffers gets
    // there.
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
    WriteCellWords(mapFile, doc.m_pMapCells.get(), doc.MapCellCount());

    CFile tileFile;
    try {
        tileFile.Open(strSaveName + QStringLiteral(".tile"), CFile::modeWrite, strFolder);
    } catch (...) {
        // The map's words are all written by now, so both finished files are closed before the
        // exception goes on.
        mapFile.Close();
        commitWok();
        throw;
    }
    WriteCellWords(tileFile, doc.m_pTileCells.get(), doc.TileCellCount());

    tileFile.Close();
    mapFile.Close();
    commitWok();
}
