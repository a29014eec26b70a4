/*
 * Hands a press on a map cell to the document's FillAt and ignores one without a cell.
 */
#include "filltool.h"

#include "tarveldoc.h"

void CFillTool::Press(const CToolInput& input) {
    if (input.cell)
        m_doc.FillAt(input.cell->x, input.cell->y);
}
