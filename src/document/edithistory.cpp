/*
 * Keeps the edits in one list, where m_nDone separates the done steps from the undone ones behind
 * them. Add cuts off the undone ones, then drops the oldest while the list is over its byte limit.
 * StepBack and StepForward move the border unchecked, so the caller must know that a step is
 * there.
 */
#include "edithistory.h"

void CEditHistory::Add(CMapEdit edit) {
    while (CanRedo()) {
        m_nBytes -= m_steps.back().Bytes();
        m_steps.pop_back();
    }
    // The saved state lay among the steps just cut off and cannot be reached any more.
    if (m_nSaved && *m_nSaved > m_nDone)
        m_nSaved.reset();
    edit.Shrink();
    m_nBytes += edit.Bytes();
    m_steps.push_back(std::move(edit));
    ++m_nDone;
    // The newest edit stays even if it alone exceeds the limit.
    while (m_nBytes > m_nLimitBytes && m_steps.size() > 1) {
        m_nBytes -= m_steps.front().Bytes();
        m_steps.pop_front();
        m_bDropped = true;
        --m_nDone;
        // The count moves along with the list, 3 becoming 2; at 0 the saved state lay before the
        // dropped step and is lost.
        if (m_nSaved)
            m_nSaved = *m_nSaved > 0 ? std::optional(*m_nSaved - 1) : std::nullopt;
    }
}

const CMapEdit& CEditHistory::StepBack() {
    return m_steps[--m_nDone];
}

const CMapEdit& CEditHistory::StepForward() {
    return m_steps[m_nDone++];
}

void CEditHistory::Clear() {
    m_steps.clear();
    m_nDone = 0;
    m_nSaved = 0;
    m_nBytes = 0;
    m_bDropped = false;
}
