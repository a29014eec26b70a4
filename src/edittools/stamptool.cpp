/*
 * Wraps the stamps of a stroke in one BeginEdit and EndEdit pair, with m_bStroking keeping the two
 * calls matched.
 */
#include "stamptool.h"

#include "tarveldoc.h"

void CStampTool::Press(const CToolInput& input) {
    // A second press during a stroke stamps again but must not open a second edit.
    if (!m_bStroking)
        m_doc.BeginEdit();
    m_bStroking = true;
    StampAt(input);
}

void CStampTool::Move(const CToolInput& input) {
    if (m_bStroking)
        StampAt(input);
}

void CStampTool::Release(const CToolInput&) {
    Cancel();
}

void CStampTool::Cancel() {
    // Release or Cancel without a stroke must not end an edit that this tool never began.
    if (m_bStroking)
        m_doc.EndEdit();
    m_bStroking = false;
}

void CStampTool::StampAt(const CToolInput& input) {
    if (input.cell)
        m_doc.Stamp(input.cell->x, input.cell->y);
}
