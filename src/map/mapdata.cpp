#include "mapdata.h"

#include "currentfolder.h"
#include "workfilewriter.h"

#include <QFileInfo>

#include <cstdint>
#include <limits>

CMapData::CMapData()
    : m_pMapCells(AllocateCellArray(m_shape.nMapCols, m_shape.nMapRows)),
      m_pTileCells(AllocateCellArray(m_shape.nTileCols, m_shape.nTileRows)) {}

CRect CMapData::TileRect(BYTE nTile) const {
    const int nTileRows = m_shape.nTileRows;
    const int nCellWidth = m_shape.nCellWidth;
    const int nCellHeight = m_shape.nCellHeight;
    if (nTile == 0 || nTileRows <= 0 || nTile > TileCellCount())
        return {};
    const int nIndex = nTile - 1;
    // Cells can be so wide that a far tile column lies past the pixel range.
    const std::int64_t nRight = std::int64_t(nIndex / nTileRows + 1) * nCellWidth;
    const std::int64_t nBottom = std::int64_t(nIndex % nTileRows + 1) * nCellHeight;
    if (nRight > std::numeric_limits<int>::max() || nBottom > std::numeric_limits<int>::max())
        return {};
    return CRect(int(nRight) - nCellWidth, int(nBottom) - nCellHeight, int(nRight), int(nBottom));
}

QStringList CMapData::SaveWorkFileAs(const CString& strWokPath) const {
    const QFileInfo wok(CCurrentFolder::Resolve(strWokPath));
    return CWorkFileWriter::Write(*this, wok.absolutePath(), wok.fileName(),
                                  wok.completeBaseName());
}
