#pragma once

#include "filltool.h"
#include "pastetool.h"
#include "picktool.h"
#include "selecttool.h"
#include "stamptool.h"
#include "terraintool.h"

// The map view's tools, and which of them a press takes.
class CToolBox {
public:
    CToolBox(CTarvelDoc& doc, CToolHost& host);
    CToolBox(const CToolBox&) = delete;
    CToolBox& operator=(const CToolBox&) = delete;

    // The tool a press of nButton (MK_LBUTTON, MK_MBUTTON or MK_RBUTTON) takes with the
    // keys of nFlags held.
    CEditTool& ToolFor(UINT nButton, UINT nFlags);
    // The left button's tool without keys: the stamp, the paste tool while pasting, or the
    // terrain brush while it is on.
    CStampTool& Brush();
    CPasteTool& Paste() { return m_paste; }
    CTerrainTool& Terrain() { return m_terrain; }
    // Whether the left button's stamp, paste or terrain stroke is under way.
    bool IsStroking() const {
        return m_stamp.IsStroking() || m_paste.IsStroking() || m_terrain.IsStroking();
    }

private:
    CTarvelDoc& m_doc;
    CStampTool m_stamp;
    CPasteTool m_paste;
    CTerrainTool m_terrain;
    CFillTool m_fill;
    CPickTool m_pick;
    CSelectTool m_select;
};
