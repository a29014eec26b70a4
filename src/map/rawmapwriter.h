#pragma once

#include "cellarray.h"
#include "mapdata.h"

#include <QStringList>

// Writes a map's shape, cells and tile table as they are, recording nothing: for code that
// builds a map that is no document (the work-file reader, the importers, fuzzers, test
// fixtures). It takes a CMapData itself and refuses any class built on one, so that the
// compiler keeps the document's cells to the document's recorded edits.
class CRawMapWriter {
public:
    explicit CRawMapWriter(CMapData& map) : m_map(map) {}
    template <class TMap> CRawMapWriter(TMap&) = delete;

    // The map takes the shape, with both arrays allocated and zero. A failed allocation
    // throws CMemoryException and leaves the map as it was.
    void Reset(const CMapShape& shape);
    // The map takes the shape and the arrays, which hold its counts of words.
    void Reset(const CMapShape& shape, CellArray pMapCells, CellArray pTileCells);

    const CMapData& Map() const { return m_map; }
    DWORD* MapCells() { return m_map.m_pMapCells.get(); }
    DWORD* TileCells() { return m_map.m_pTileCells.get(); }
    DWORD& MapCell(int nCol, int nRow) {
        return m_map.m_pMapCells[std::size_t(ColumnMajorIndex(nCol, nRow, m_map.m_shape.nMapRows))];
    }
    DWORD& TileEntry(int nEntry) { return m_map.m_pTileCells[std::size_t(nEntry)]; }

    // Reads the work file strWokPath (a .wok file; its .map and .tile files and images are
    // found in its folder). Throws CException on failure. Until the .map file is read the
    // map stays as it was; a .tile file that cannot be opened leaves the new header and
    // cells in place with a zero tile table and the previous images (which a save then
    // copies nowhere), and throws. Returns what the user should know of the map that
    // opened (see CWorkFileContents::notices).
    QStringList OpenWorkFile(const CString& strWokPath);

private:
    CMapData& m_map;
};
