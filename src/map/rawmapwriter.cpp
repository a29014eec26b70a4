#include "rawmapwriter.h"

#include "workfilereader.h"

#include <QFileInfo>

void CRawMapWriter::Reset(const CMapShape& shape) {
    // Both arrays before anything changes, so that a failed allocation leaves the old map
    // whole and its shape matching its arrays.
    CellArray pMapCells = AllocateCellArray(shape.nMapCols, shape.nMapRows);
    CellArray pTileCells = AllocateCellArray(shape.nTileCols, shape.nTileRows);
    Reset(shape, std::move(pMapCells), std::move(pTileCells));
}

void CRawMapWriter::Reset(const CMapShape& shape, CellArray pMapCells, CellArray pTileCells) {
    m_map.m_shape = shape;
    m_map.m_pMapCells = std::move(pMapCells);
    m_map.m_pTileCells = std::move(pTileCells);
}

QStringList CRawMapWriter::OpenWorkFile(const CString& strWokPath) {
    CWorkFileContents contents = CWorkFileReader::ReadHeaderAndMap(strWokPath);

    const CWorkFileHeader& header = contents.header;
    m_map.m_strTilesetPath = header.strTilesetPath;
    m_map.m_strWallpaperPath = header.strWallpaperPath;
    m_map.m_nWallpaperAlpha = header.nWallpaperAlpha;
    m_map.m_clrTileKey = header.clrTileKey;
    Reset(header, std::move(contents.pMapCells), std::move(contents.pTileCells));

    try {
        CWorkFileReader::ReadTileTable(strWokPath, TileCells(), m_map.TileCellCount());
    } catch (...) {
        // The images stay the previous map's, under this map's names: a save elsewhere must
        // not copy them along as this map's tileset and wallpaper.
        m_map.m_imgTileset.ForgetFileBytes();
        m_map.m_imgWallpaper.ForgetFileBytes();
        m_map.m_terrainRulesBytes.clear();
        throw;
    }

    const CString strFolder = QFileInfo(strWokPath).absolutePath();
    const auto reload = [&](CImage& image, const CString& strName) {
        image.Destroy();
        const CString strPath = CWorkFileReader::ResolveStoredName(strFolder, strName);
        if (!strPath.isEmpty())
            image.Load(strPath);
    };
    reload(m_map.m_imgTileset, m_map.m_strTilesetPath);
    reload(m_map.m_imgWallpaper, m_map.m_strWallpaperPath);
    m_map.LoadTerrainRules(CWorkFileReader::ResolveStoredName(strFolder, m_map.m_strTilesetPath));
    return contents.notices;
}
