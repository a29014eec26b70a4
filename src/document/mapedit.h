#pragma once

#include "mapchange.h"
#include "wintypes.h"

#include <cstddef>
#include <vector>

#include <optional>

class CRawMapWriter;

// What an undo step did, as Edit > Undo and the status bar name it.
enum class EditKind { Paint, Erase, Fill, Paste, Cut, Delete, PalettePick, Retile };
CString EditKindName(EditKind kind);

// One undo step: its kind, and the cells and tile-table entries an edit changed, each with
// its word before and after, in the order they changed; neighbours in memory that changed
// alike are kept as one run.
class CMapEdit {
public:
    // A step takes the kind of the first of its edits that names one.
    void SetKindIfUnnamed(EditKind kind) {
        if (!m_kind)
            m_kind = kind;
    }
    // Paint for a step that no edit named.
    EditKind Kind() const { return m_kind.value_or(EditKind::Paint); }
    // The tile-table entry the step changed last, if it changed any.
    std::optional<int> LastTileEntry() const {
        return m_entries.empty() ? std::nullopt : std::optional(m_entries.back().nIndex);
    }

    void AddCell(int nCol, int nRow, int nIndex, DWORD dwOld, DWORD dwNew) {
        AddWords(m_cells, nIndex, 1, dwOld, dwNew);
        m_change.AddCell(nCol, nRow);
    }
    // nCount cells from nIndex on that held dwOld and were given dwNew, of a run of cells
    // whose rectangle AddChangedCells gives.
    void AddRunWords(int nIndex, int nCount, DWORD dwOld, DWORD dwNew) {
        AddWords(m_cells, nIndex, nCount, dwOld, dwNew);
    }
    void AddChangedCells(const CRect& rectCells) { m_change.AddCells(rectCells); }
    void AddTileEntry(int nEntry, DWORD dwOld, DWORD dwNew);
    bool IsEmpty() const { return m_cells.empty() && m_entries.empty(); }
    // What the step holds in memory.
    std::size_t Bytes() const;
    // What the step holds in memory for each run of neighbouring cells that changed alike
    // (one cell at worst).
    static std::size_t RunBytes();
    // Gives back the memory that gathering the changes left unused.
    void Shrink();

    // Puts the words before the edit back into the map, or the words after it; both give
    // what they changed. An index past the map's arrays is skipped.
    CMapChange Undo(CRawMapWriter& writer) const;
    CMapChange Redo(CRawMapWriter& writer) const;

private:
    // nCount words from nIndex on that held dwOld and were given dwNew, as a fill or a
    // clearing of a selection changes a column's run of equal cells: a whole region of
    // equal cells takes a few bytes a column.
    struct CWordRun {
        int nIndex;
        int nCount;
        DWORD dwOld;
        DWORD dwNew;
    };
    // Appends the change of nCount words, to the last run when it continues it.
    static void AddWords(std::vector<CWordRun>& runs, int nIndex, int nCount, DWORD dwOld,
                         DWORD dwNew) {
        if (!runs.empty()) {
            CWordRun& last = runs.back();
            if (nIndex == last.nIndex + last.nCount && dwOld == last.dwOld && dwNew == last.dwNew) {
                last.nCount += nCount;
                return;
            }
        }
        runs.push_back({nIndex, nCount, dwOld, dwNew});
    }

    std::vector<CWordRun> m_cells;
    std::vector<CWordRun> m_entries;
    CMapChange m_change;
    std::optional<EditKind> m_kind;
};
