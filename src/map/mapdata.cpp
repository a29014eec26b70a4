/*
 * Holds the parts of a map that take more than a line: finding a tile's rectangle in the tileset,
 * locating and reading the terrain rules beside a tileset, and saving the work files. The rules
 * are read into a member as raw bytes, while saving passes the whole map to the work file writer
 * with a folder and names taken from the resolved path.
 */
#include "mapdata.h"

#include "currentfolder.h"
#include "exception.h"
#include "file.h"
#include "workfilewriter.h"

#include <QFileInfo>

#include <cstdint>
#include <limits>

// The arrays are sized from m_shape, which must stay declared before them so that it is
// initialized first.
CMapData::CMapData()
    : m_pMapCells(AllocateCellArray(m_shape.nMapCols, m_shape.nMapRows)),
      m_pTileCells(AllocateCellArray(m_shape.nTileCols, m_shape.nTileRows)) {}

CRect CMapData::TileRect(BYTE nTile) const {
    const int nTileRows = m_shape.nTileRows;
    const int nCellWidth = m_shape.nCellWidth;
    const int nCellHeight = m_shape.nCellHeight;
    if (nTile == 0 || nTileRows <= 0 || nTile > TileCellCount())
        return {};
    // Tile numbers start at 1, so with 4 tile rows and 32 x 32 cells tile 6 has index 5: column 1,
    // row 1, rectangle (32, 32, 64, 64).
    const int nIndex = nTile - 1;
    // Cells can be so wide that a far tile column lies past the pixel range.
    const std::int64_t nRight = std::int64_t(nIndex / nTileRows + 1) * nCellWidth;
    const std::int64_t nBottom = std::int64_t(nIndex % nTileRows + 1) * nCellHeight;
    if (nRight > std::numeric_limits<int>::max() || nBottom > std::numeric_limits<int>::max())
        return {};
    return CRect(int(nRight) - nCellWidth, int(nBottom) - nCellHeight, int(nRight), int(nBottom));
}

CString CMapData::TerrainRulesName(const CString& strTilesetName) {
    if (strTilesetName.isEmpty())
        return {};
    const QFileInfo tileset(strTilesetName);
    // Only the last suffix goes: "a.b.png" gives "a.b".
    const CString strName =
        tileset.suffix().isEmpty() ? tileset.fileName() : tileset.completeBaseName();
    const qsizetype nFolder = strTilesetName.size() - tileset.fileName().size();
    return strTilesetName.left(nFolder) + strName + QStringLiteral(".terrain.json");
}

void CMapData::LoadTerrainRules(const CString& strTilesetPath) {
    // Cleared before anything can fail, so a failed read never leaves another tileset's rules
    // behind.
    m_terrainRulesBytes.clear();
    if (strTilesetPath.isEmpty())
        return;
    try {
        CFile file;
        file.Open(TerrainRulesName(strTilesetPath), CFile::modeRead);
        QByteArray bytes(qsizetype(file.GetLength()), '\0');
        // Cut to the bytes actually read, which may be fewer than the length asked for.
        bytes.resize(qsizetype(file.Read(bytes.data(), std::size_t(bytes.size()))));
        m_terrainRulesBytes = bytes;
    } catch (const CException&) {
        // A tileset without rules, or rules that cannot be read: the map has none.
    }
}

QStringList CMapData::SaveWorkFileAs(const CString& strWokPath) const {
    const QFileInfo wok(CCurrentFolder::Resolve(strWokPath));
    return CWorkFileWriter::Write(*this, wok.absolutePath(), wok.fileName(),
                                  wok.completeBaseName());
}
