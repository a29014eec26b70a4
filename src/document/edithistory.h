#pragma once

#include "mapedit.h"

#include <cstddef>
#include <deque>
#include <optional>

// The steps that Undo and Redo walk, and the point at which the map was last saved. It
// holds at most a limit of memory: the oldest steps go first, the newest stays however
// large it is.
class CEditHistory {
public:
    static constexpr std::size_t nDefaultLimit = std::size_t(64) << 20;

    explicit CEditHistory(std::size_t nLimitBytes = nDefaultLimit) : m_nLimitBytes(nLimitBytes) {}

    // A new step after the current one; the steps that could have been redone go.
    void Add(CMapEdit edit);
    bool CanUndo() const { return m_nDone > 0; }
    bool CanRedo() const { return m_nDone < m_steps.size(); }
    // The step to undo (or redo), counted as undone (or done) from now on. Only while
    // CanUndo (CanRedo).
    const CMapEdit& StepBack();
    const CMapEdit& StepForward();
    // The step that StepBack (StepForward) would give, left where it is.
    const CMapEdit& StepToUndo() const { return m_steps[m_nDone - 1]; }
    const CMapEdit& StepToRedo() const { return m_steps[m_nDone]; }
    // No steps; the map as it is now counts as saved.
    void Clear();

    // The map as it is now is the saved one.
    void SetSavedPoint() { m_nSaved = m_nDone; }
    // The map has changed in a way no step undoes: no step leads back to the saved one.
    void LoseSavedPoint() { m_nSaved.reset(); }
    bool IsAtSavedPoint() const { return m_nSaved == m_nDone; }

    std::size_t Bytes() const { return m_nBytes; }
    std::size_t LimitBytes() const { return m_nLimitBytes; }
    // Whether undoing every step goes back to where the history started: no step was
    // dropped for the limit.
    bool ReachesItsStart() const { return !m_bDropped; }

private:
    std::deque<CMapEdit> m_steps;
    // The steps before this one are done, the rest undone.
    std::size_t m_nDone = 0;
    // Where the saved map lies among the steps; none once its step is gone.
    std::optional<std::size_t> m_nSaved = 0;
    std::size_t m_nBytes = 0;
    bool m_bDropped = false;
    std::size_t m_nLimitBytes;
};
