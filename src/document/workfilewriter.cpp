#include "workfilewriter.h"

#include "archive.h"
#include "file.h"
#include "tarveldoc.h"
#include "workfileheader.h"

void CWorkFileWriter::Write(const CTarvelDoc& doc, const CString& strFolder,
                            const CString& strWokName, const CString& strSaveName) {
    const CString strMapName = strSaveName + QStringLiteral(".map");

    CFile wokFile;
    wokFile.Open(strWokName, CFile::modeWrite, strFolder);
    CArchive ar(&wokFile, CArchive::store);
    const CWorkFileHeader header{doc.m_strTilesetPath,  doc.m_nTileCols,   doc.m_nTileRows,
                                 doc.m_nCellWidth,      doc.m_nCellHeight, doc.m_nMapCols,
                                 doc.m_nMapRows,        strMapName,        doc.m_strWallpaperPath,
                                 doc.m_nWallpaperAlpha, doc.m_clrTileKey};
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
    WriteCellWords(mapFile, doc.m_pMapCells.get(), doc.MapCellCount());

    CFile tileFile;
    try {
        tileFile.Open(strSaveName + QStringLiteral(".tile"), CFile::modeWrite, strFolder);
    } catch (...) {
        mapFile.Close();
        commitWok();
        throw;
    }
    WriteCellWords(tileFile, doc.m_pTileCells.get(), doc.TileCellCount());

    tileFile.Close();
    mapFile.Close();
    commitWok();
}
