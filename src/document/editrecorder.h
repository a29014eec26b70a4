#pragma once

#include "edithistory.h"
#include "mapchange.h"
#include "mapedit.h"
#include "rawmapwriter.h"

#include <type_traits>

// The one writer of a document's cells and tile-table entries. A word that differs is
// written, kept for the open undo step and gathered into the change the views are told of;
// Undo and Redo put a step's words back through it too. The steps it closes go into its
// history.
class CEditRecorder {
public:
    explicit CEditRecorder(CMapData& map) : m_writer(map) {}

    void SetMapCell(int nCol, int nRow, DWORD dwWord) {
        const int nIndex = ColumnMajorIndex(nCol, nRow, m_writer.Map().Shape().nMapRows);
        if (SetRunCell(nCol, nRow, nIndex, dwWord))
            m_pendingChange.AddCell(nCol, nRow);
    }
    // A cell (at nIndex of the cell array) of a run whose rectangle AddChangedCells gives the
    // views, as the re-tiling sets them; whether its word changed.
    bool SetRunCell(int nCol, int nRow, int nIndex, DWORD dwWord) {
        DWORD& dwCell = m_writer.MapCells()[nIndex];
        if (dwCell == dwWord)
            return false;
        m_openEdit.AddCell(nCol, nRow, nIndex, dwCell, dwWord);
        dwCell = dwWord;
        return true;
    }
    // The cells of rectCells were set, for the views.
    void AddChangedCells(const CRect& rectCells) { m_pendingChange.AddCells(rectCells); }
    // The cells nTop to nBottom - 1 of column nCol, each given merge(its word), as a fill
    // sets a run of them: the views are told of the run as a whole.
    template <class TMerge> void SetColumnRun(int nCol, int nTop, int nBottom, TMerge merge) {
        const int nColumn = ColumnMajorIndex(nCol, 0, m_writer.Map().Shape().nMapRows);
        DWORD* const pColumn = m_writer.MapCells() + nColumn;
        bool bChanged = false;
        // The run of equal changes being gathered: from nFrom, nCount words.
        int nFrom = 0, nCount = 0;
        DWORD dwRunOld = 0, dwRunNew = 0;
        for (int j = nTop; j < nBottom; ++j) {
            const DWORD dwOld = pColumn[j];
            const DWORD dwNew = merge(dwOld);
            if (dwNew == dwOld)
                continue;
            pColumn[j] = dwNew;
            bChanged = true;
            if (nCount > 0 && j == nFrom + nCount && dwOld == dwRunOld && dwNew == dwRunNew) {
                ++nCount;
                continue;
            }
            if (nCount > 0)
                m_openEdit.AddRunWords(nColumn + nFrom, nCount, dwRunOld, dwRunNew);
            nFrom = j;
            nCount = 1;
            dwRunOld = dwOld;
            dwRunNew = dwNew;
        }
        if (nCount > 0)
            m_openEdit.AddRunWords(nColumn + nFrom, nCount, dwRunOld, dwRunNew);
        if (bChanged) {
            m_openEdit.AddChangedCells(CRect(nCol, nTop, nCol + 1, nBottom));
            m_pendingChange.AddCells(CRect(nCol, nTop, nCol + 1, nBottom));
        }
    }
    void SetTileEntry(int nEntry, DWORD dwWord);

    // The open step takes the kind of the first edit that names one.
    void NameStep(EditKind kind) { m_openEdit.SetKindIfUnnamed(kind); }
    bool IsStepEmpty() const { return m_openEdit.IsEmpty(); }
    // What the open step holds in memory.
    std::size_t OpenStepBytes() const { return m_openEdit.Bytes(); }
    // Puts back the words the open step changed and forgets it, and what the views were
    // still to be told of.
    void DiscardOpenStep();
    EditKind OpenStepKind() const { return m_openEdit.Kind(); }
    // The open step becomes the history's newest, unless it changed nothing; the next step
    // starts unnamed.
    void CloseStep();
    // What changed since the last call, and none from now on.
    CMapChange TakePendingChange();

    CEditHistory& History() { return m_history; }
    const CEditHistory& History() const { return m_history; }
    // Undo or Redo of the history's step; what it changed, or nothing when there is none.
    // The open step is closed first.
    const CMapEdit* Undo(CMapChange* pChange);
    const CMapEdit* Redo(CMapChange* pChange);

    // New and Open replace the map's arrays through the raw writer: no step, no history and
    // nothing pending are left for the old ones, also when replace throws after the cells
    // were replaced.
    template <class TReplace> auto ReplaceMap(TReplace replace) {
        const DWORD* pCellsBefore = m_writer.Map().MapCells();
        try {
            if constexpr (std::is_void_v<decltype(replace(m_writer))>) {
                replace(m_writer);
                Forget();
            } else {
                auto result = replace(m_writer);
                Forget();
                return result;
            }
        } catch (...) {
            if (m_writer.Map().MapCells() != pCellsBefore)
                Forget();
            throw;
        }
    }

private:
    void Forget();

    CRawMapWriter m_writer;
    CMapEdit m_openEdit;
    CMapChange m_pendingChange;
    CEditHistory m_history;
};
