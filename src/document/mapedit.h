#pragma once

#include "mapchange.h"
#include "wintypes.h"

#include <cstddef>
#include <vector>

class CMapData;

// One undo step: the cells and tile-table entries an edit changed, each with its word
// before and after, in the order they changed.
class CMapEdit {
public:
    void AddCell(int nCol, int nRow, int nIndex, DWORD dwOld, DWORD dwNew);
    void AddTileEntry(int nEntry, DWORD dwOld, DWORD dwNew);
    bool IsEmpty() const { return m_cells.empty() && m_entries.empty(); }
    // What the step holds in memory.
    std::size_t Bytes() const;
    // Gives back the memory that gathering the changes left unused.
    void Shrink();

    // Puts the words before the edit back into the map, or the words after it; both give
    // what they changed. An index past the map's arrays is skipped.
    CMapChange Undo(CMapData& map) const;
    CMapChange Redo(CMapData& map) const;

private:
    struct CWordChange {
        int nIndex;
        DWORD dwOld;
        DWORD dwNew;
    };

    std::vector<CWordChange> m_cells;
    std::vector<CWordChange> m_entries;
    CMapChange m_change;
};
