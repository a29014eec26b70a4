/*
 * Owns one of each tool, all working on the same document, and chooses among them by mouse button,
 * held keys and the document's current state.
 */
#include "toolbox.h"

#include "tarveldoc.h"

CToolBox::CToolBox(CTarvelDoc& doc, CToolHost& host)
    : m_doc(doc), m_stamp(doc), m_paste(doc, host), m_terrain(doc, host), m_fill(doc),
      m_pick(doc, host), m_select(doc, host) {}

CStampTool& CToolBox::Brush() {
    // A paste block takes precedence over the terrain brush when both are on.
    if (m_doc.m_pasteBlock)
        return m_paste;
    return m_doc.IsTerrainBrushOn() ? m_terrain : m_stamp;
}

// The table is built on each call, so its plain left-button entry follows the current Brush().
CEditTool& CToolBox::ToolFor(UINT nButton, UINT nFlags) {
    // The first binding of the button whose keys are held; Ctrl before Shift.
    const struct {
        UINT nButton;
        UINT nKeys;
        CEditTool* pTool;
    } bindings[] = {
        {MK_LBUTTON, MK_CONTROL, &m_pick}, {MK_LBUTTON, MK_SHIFT, &m_fill},
        {MK_LBUTTON, 0, &Brush()},         {MK_MBUTTON, 0, &m_pick},
        {MK_RBUTTON, 0, &m_select},
    };
    for (const auto& binding : bindings) {
        // An entry with no keys matches whatever is held, so it must come after its button's
        // entries with keys. Ctrl+Shift+left matches the Ctrl entry first and picks.
        if (binding.nButton == nButton && (nFlags & binding.nKeys) == binding.nKeys)
            return *binding.pTool;
    }
    // A button without an entry gets the brush.
    return Brush();
}
