#include "mapdata.h"

#include "currentfolder.h"
#include "exception.h"
#include "file.h"
#include "workfilereader.h"
#include "workfilewriter.h"

#include <QFileInfo>

#include <cstdint>
#include <limits>

CMapData::CMapData()
    : m_pMapCells(AllocateCellArray(m_nMapCols, m_nMapRows)),
      m_pTileCells(AllocateCellArray(m_nTileCols, m_nTileRows)) {}

CRect CMapData::TileRect(BYTE nTile) const {
    if (nTile == 0 || m_nTileRows <= 0 || nTile > TileCellCount())
        return {};
    const int nIndex = nTile - 1;
    // Cells can be so wide that a far tile column lies past the pixel range.
    const std::int64_t nRight = std::int64_t(nIndex / m_nTileRows + 1) * m_nCellWidth;
    const std::int64_t nBottom = std::int64_t(nIndex % m_nTileRows + 1) * m_nCellHeight;
    if (nRight > std::numeric_limits<int>::max() || nBottom > std::numeric_limits<int>::max())
        return {};
    return CRect(int(nRight) - m_nCellWidth, int(nBottom) - m_nCellHeight, int(nRight),
                 int(nBottom));
}

CString CMapData::TerrainRulesName(const CString& strTilesetName) {
    if (strTilesetName.isEmpty())
        return {};
    const QFileInfo tileset(strTilesetName);
    const CString strName =
        tileset.suffix().isEmpty() ? tileset.fileName() : tileset.completeBaseName();
    const qsizetype nFolder = strTilesetName.size() - tileset.fileName().size();
    return strTilesetName.left(nFolder) + strName + QStringLiteral(".terrain.json");
}

void CMapData::LoadTerrainRules(const CString& strTilesetPath) {
    m_terrainRulesBytes.clear();
    if (strTilesetPath.isEmpty())
        return;
    try {
        CFile file;
        file.Open(TerrainRulesName(strTilesetPath), CFile::modeRead);
        QByteArray bytes(qsizetype(file.GetLength()), '\0');
        bytes.resize(qsizetype(file.Read(bytes.data(), std::size_t(bytes.size()))));
        m_terrainRulesBytes = bytes;
    } catch (const CException&) {
        // A tileset without rules, or rules that cannot be read: the map has none.
    }
}

QStringList CMapData::OpenWorkFile(const CString& strWokPath) {
    CWorkFileContents contents = CWorkFileReader::ReadHeaderAndMap(strWokPath);

    const CWorkFileHeader& header = contents.header;
    m_strTilesetPath = header.strTilesetPath;
    m_nTileCols = header.nTileCols;
    m_nTileRows = header.nTileRows;
    m_nCellWidth = header.nCellWidth;
    m_nCellHeight = header.nCellHeight;
    m_nMapCols = header.nMapCols;
    m_nMapRows = header.nMapRows;
    m_strWallpaperPath = header.strWallpaperPath;
    m_nWallpaperAlpha = header.nWallpaperAlpha;
    m_clrTileKey = header.clrTileKey;
    m_pMapCells = std::move(contents.pMapCells);
    m_pTileCells = std::move(contents.pTileCells);

    try {
        CWorkFileReader::ReadTileTable(strWokPath, m_pTileCells.get(), TileCellCount());
    } catch (...) {
        // The images stay the previous map's, under this map's names: a save elsewhere must
        // not copy them along as this map's tileset and wallpaper.
        m_imgTileset.ForgetFileBytes();
        m_imgWallpaper.ForgetFileBytes();
        m_terrainRulesBytes.clear();
        throw;
    }

    const CString strFolder = QFileInfo(strWokPath).absolutePath();
    const auto reload = [&](CImage& image, const CString& strName) {
        image.Destroy();
        const CString strPath = CWorkFileReader::ResolveStoredName(strFolder, strName);
        if (!strPath.isEmpty())
            image.Load(strPath);
    };
    reload(m_imgTileset, m_strTilesetPath);
    reload(m_imgWallpaper, m_strWallpaperPath);
    LoadTerrainRules(CWorkFileReader::ResolveStoredName(strFolder, m_strTilesetPath));
    return contents.notices;
}

QStringList CMapData::SaveWorkFileAs(const CString& strWokPath) const {
    const QFileInfo wok(CCurrentFolder::Resolve(strWokPath));
    return CWorkFileWriter::Write(*this, wok.absolutePath(), wok.fileName(),
                                  wok.completeBaseName());
}
