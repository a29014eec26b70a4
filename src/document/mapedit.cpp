/*
 * Records word changes of map cells and tile-table entries in two lists and writes either side of
 * each record into a CMapData, forwards for Redo and backwards for Undo.
 */
#include "mapedit.h"

#include "mapdata.h"

#include <ranges>

namespace {

template <class Changes> void Put(const Changes& changes, DWORD* pWords, int nCount, bool bUndo) {
    for (const auto& change : changes) {
        if (change.nIndex < nCount)
            pWords[change.nIndex] = bUndo ? change.dwOld : change.dwNew;
    }
}

} // namespace

// Painting a cell from 5 to 7 and on to 9 leaves two records; Undo writes 7, then 5.
void CMapEdit::AddCell(int nCol, int nRow, int nIndex, DWORD dwOld, DWORD dwNew) {
    m_cells.push_back({nIndex, dwOld, dwNew});
    m_change.AddCell(nCol, nRow);
}

void CMapEdit::AddTileEntry(int nEntry, DWORD dwOld, DWORD dwNew) {
    m_entries.push_back({nEntry, dwOld, dwNew});
    m_change.m_bTileTable = TRUE;
}

std::size_t CMapEdit::Bytes() const {
    // Counts capacity rather than size, since spare room is memory held too; a Shrink beforehand
    // can lower the figure.
    return sizeof(*this) + (m_cells.capacity() + m_entries.capacity()) * sizeof(CWordChange);
}

void CMapEdit::Shrink() {
    m_cells.shrink_to_fit();
    m_entries.shrink_to_fit();
}

CMapChange CMapEdit::Undo(CMapData& map) const {
    // A cell changed twice in one step gets its first word back.
    Put(std::views::reverse(m_cells), map.m_pMapCells.get(), map.MapCellCount(), true);
    Put(std::views::reverse(m_entries), map.m_pTileCells.get(), map.TileCellCount(), true);
    return m_change;
}

CMapChange CMapEdit::Redo(CMapData& map) const {
    Put(m_cells, map.m_pMapCells.get(), map.MapCellCount(), false);
    Put(m_entries, map.m_pTileCells.get(), map.TileCellCount(), false);
    return m_change;
}
