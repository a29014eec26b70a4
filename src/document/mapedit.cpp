/*
 * Replays an undo step on the map's arrays and reports its memory use. Each run stores one old and
 * one new word for a stretch of indexes, and Put fills that stretch with one or the other. Undo
 * walks the runs backwards and Redo forwards; both return the change recorded with the step,
 * whichever words were really written.
 */
#include "mapedit.h"

#include "rawmapwriter.h"

#include <algorithm>
#include <ranges>

namespace {

template <class Runs> void Put(const Runs& runs, DWORD* pWords, int nCount, bool bUndo) {
    for (const auto& run : runs) {
        // Runs are clipped to the array: one of 4 words from index 8 in an array of 10 fills only
        // 8 and 9.
        const int nEnd = std::min(run.nIndex + run.nCount, nCount);
        if (run.nIndex < nEnd)
            std::fill(pWords + run.nIndex, pWords + nEnd, bUndo ? run.dwOld : run.dwNew);
    }
}

} // namespace

void CMapEdit::AddTileEntry(int nEntry, DWORD dwOld, DWORD dwNew) {
    AddWords(m_entries, nEntry, 1, dwOld, dwNew);
    m_change.m_bTileTable = TRUE;
}

std::size_t CMapEdit::RunBytes() {
    return sizeof(CWordRun);
}

std::size_t CMapEdit::Bytes() const {
    // Counts capacity, not size, so memory reserved while gathering is included until Shrink gives
    // it back.
    return sizeof(*this) + (m_cells.capacity() + m_entries.capacity()) * sizeof(CWordRun);
}

void CMapEdit::Shrink() {
    m_cells.shrink_to_fit();
    m_entries.shrink_to_fit();
}

CString EditKindName(EditKind kind) {
    switch (kind) {
    case EditKind::Paint:
        return QStringLiteral("Paint");
    case EditKind::Erase:
        return QStringLiteral("Erase");
    case EditKind::Fill:
        return QStringLiteral("Fill");
    case EditKind::Paste:
        return QStringLiteral("Paste");
    case EditKind::Cut:
        return QStringLiteral("Cut");
    case EditKind::Delete:
        return QStringLiteral("Delete");
    case EditKind::PalettePick:
        return QStringLiteral("Palette Pick");
    case EditKind::Retile:
        return QStringLiteral("Re-tile");
    }
    return {};
}

CMapChange CMapEdit::Undo(CRawMapWriter& writer) const {
    // A cell changed twice in one step gets its first word back.
    Put(std::views::reverse(m_cells), writer.MapCells(), writer.Map().MapCellCount(), true);
    // An entry changed from 5 to 7 and then to 9 is set to 7 first and ends at 5; in forward order
    // it would end at 7.
    Put(std::views::reverse(m_entries), writer.TileCells(), writer.Map().TileCellCount(), true);
    return m_change;
}

CMapChange CMapEdit::Redo(CRawMapWriter& writer) const {
    Put(m_cells, writer.MapCells(), writer.Map().MapCellCount(), false);
    Put(m_entries, writer.TileCells(), writer.Map().TileCellCount(), false);
    return m_change;
}
