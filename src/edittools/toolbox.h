#pragma once

#include "filltool.h"
#include "pastetool.h"
#include "picktool.h"
#include "selecttool.h"
#include "stamptool.h"

// The map view's tools, and which of them a press takes.
class CToolBox {
public:
    CToolBox(CTarvelDoc& doc, CToolHost& host);
    CToolBox(const CToolBox&) = delete;
    CToolBox& operator=(const CToolBox&) = delete;

    // The tool a press of nButton (MK_LBUTTON, MK_MBUTTON or MK_RBUTTON) takes with the
    // keys of nFlags held.
    CEditTool& ToolFor(UINT nButton, UINT nFlags);
    // The left button's tool without keys: the stamp, or the paste tool while pasting.
    CStampTool& Brush();
    CPasteTool& Paste() { return m_paste; }
    // Whether the left button's stamp or paste stroke is under way.
    bool IsStroking() const { return m_stamp.IsStroking() || m_paste.IsStroking(); }

private:
    CTarvelDoc& m_doc;
    CStampTool m_stamp;
    CPasteTool m_paste;
    CFillTool m_fill;
    CPickTool m_pick;
    CSelectTool m_select;
};
