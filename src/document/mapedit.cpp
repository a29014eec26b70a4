#include "mapedit.h"

#include "rawmapwriter.h"

#include <ranges>

namespace {

template <class Changes> void Put(const Changes& changes, DWORD* pWords, int nCount, bool bUndo) {
    for (const auto& change : changes) {
        if (change.nIndex < nCount)
            pWords[change.nIndex] = bUndo ? change.dwOld : change.dwNew;
    }
}

} // namespace

void CMapEdit::AddCell(int nCol, int nRow, int nIndex, DWORD dwOld, DWORD dwNew) {
    m_cells.push_back({nIndex, dwOld, dwNew});
    m_change.AddCell(nCol, nRow);
}

void CMapEdit::AddTileEntry(int nEntry, DWORD dwOld, DWORD dwNew) {
    m_entries.push_back({nEntry, dwOld, dwNew});
    m_change.m_bTileTable = TRUE;
}

std::size_t CMapEdit::CellBytes() {
    return sizeof(CWordChange);
}

std::size_t CMapEdit::Bytes() const {
    return sizeof(*this) + (m_cells.capacity() + m_entries.capacity()) * sizeof(CWordChange);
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
    Put(std::views::reverse(m_entries), writer.TileCells(), writer.Map().TileCellCount(), true);
    return m_change;
}

CMapChange CMapEdit::Redo(CRawMapWriter& writer) const {
    Put(m_cells, writer.MapCells(), writer.Map().MapCellCount(), false);
    Put(m_entries, writer.TileCells(), writer.Map().TileCellCount(), false);
    return m_change;
}
