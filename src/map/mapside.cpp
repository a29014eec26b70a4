/*
 * Opens one side's .map file for reading in parts, first making any earlier side that has the same
 * file open read it whole and close it. Cells then come either from the open file or from the
 * array in memory.
 */
#include "mapside.h"

#include "workfilereader.h"

#include <QFileInfo>

CMapSide::CMapSide(const CString& strWokPath, std::span<CMapSide* const> earlier,
                   QStringList& notices) {
    const CWorkFileHeader named = CWorkFileReader::ReadHeader(strWokPath);
    // canonicalFilePath() is empty for a file that does not exist, so the loop below skips empty
    // paths rather than match two missing maps.
    m_strMapPath = QFileInfo(CWorkFileReader::ResolveStoredName(
                                 QFileInfo(strWokPath).absolutePath(), named.strMapFile))
                       .canonicalFilePath();
    for (CMapSide* pSide : earlier)
        if (!m_strMapPath.isEmpty() && pSide->m_strMapPath == m_strMapPath && !pSide->m_pWhole)
            pSide->ReadWhole();
    m_header = CWorkFileReader::OpenMapFile(strWokPath, m_file, notices);
    m_cells.emplace(m_file, m_header.nMapCols, m_header.nMapRows);
}

void CMapSide::ReadWhole() {
    int nWordsRead;
    m_pWhole = ReadCellArray(m_file, m_header.nMapCols, m_header.nMapRows, nWordsRead);
    m_file.Close();
    // Replaces the reader that was built on the file just closed.
    m_cells.emplace(m_pWhole.get(), m_header.nMapCols, m_header.nMapRows);
}

CCellColumns CMapSide::MoreCells() {
    if (m_pWhole)
        return CCellColumns(m_pWhole.get(), m_header.nMapCols, m_header.nMapRows);
    return CCellColumns(m_file, m_header.nMapCols, m_header.nMapRows);
}
