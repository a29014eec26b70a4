/*
 * Writes tile-table entries and moves finished steps between the open edit and the history. The
 * open edit collects changes until CloseStep hands it over, while the pending change gathers
 * separately what the views have yet to hear. Undo and Redo close the open step first, so an
 * unfinished edit is the first to be undone.
 */
#include "editrecorder.h"

void CEditRecorder::SetTileEntry(int nEntry, DWORD dwWord) {
    DWORD& dwEntry = m_writer.TileEntry(nEntry);
    if (dwEntry == dwWord)
        return;
    m_openEdit.AddTileEntry(nEntry, dwEntry, dwWord);
    dwEntry = dwWord;
    m_pendingChange.m_bTileTable = TRUE;
}

void CEditRecorder::CloseStep() {
    if (!m_openEdit.IsEmpty())
        m_history.Add(std::move(m_openEdit));
    // Reset even when nothing was added, so that a name given to an empty step doesn't pass to the
    // next one.
    m_openEdit = {};
}

void CEditRecorder::DiscardOpenStep() {
    m_openEdit.Undo(m_writer);
    m_openEdit = {};
    m_pendingChange = {};
}

CMapChange CEditRecorder::TakePendingChange() {
    CMapChange change = m_pendingChange;
    m_pendingChange = {};
    return change;
}

const CMapEdit* CEditRecorder::Undo(CMapChange* pChange) {
    CloseStep();
    if (!m_history.CanUndo())
        return nullptr;
    const CMapEdit& step = m_history.StepBack();
    *pChange = step.Undo(m_writer);
    return &step;
}

const CMapEdit* CEditRecorder::Redo(CMapChange* pChange) {
    CloseStep();
    if (!m_history.CanRedo())
        return nullptr;
    const CMapEdit& step = m_history.StepForward();
    *pChange = step.Redo(m_writer);
    return &step;
}

void CEditRecorder::Forget() {
    m_openEdit = {};
    m_pendingChange = {};
    m_history.Clear();
}
