#pragma once

#include "edittool.h"

class CTarvelDoc;

// Flood fill: a press fills the region of the cell under the mouse (the document's rule).
class CFillTool : public CEditTool {
public:
    explicit CFillTool(CTarvelDoc& doc) : m_doc(doc) {}

    void Press(const CToolInput& input) override;

private:
    CTarvelDoc& m_doc;
};
