#pragma once

#include "edittool.h"

class CTarvelDoc;

// Pick: a press takes the tile (or attribute) of the cell under the mouse into the brush;
// the status bar says when the cell has none.
class CPickTool : public CEditTool {
public:
    CPickTool(CTarvelDoc& doc, CToolHost& host) : m_doc(doc), m_host(host) {}

    void Press(const CToolInput& input) override;

private:
    CTarvelDoc& m_doc;
    CToolHost& m_host;
};
