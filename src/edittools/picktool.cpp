/*
 * Asks the document to pick from the pressed cell, and shows one message both when there is no
 * cell and when the pick fails.
 */
#include "picktool.h"

#include "tarveldoc.h"

namespace {

const CString strNoTileToPick = QStringLiteral("No tile of the tileset in this cell.");

} // namespace

void CPickTool::Press(const CToolInput& input) {
    if (input.cell && m_doc.PickFromMap(input.cell->x, input.cell->y))
        return;
    m_host.SetMessageText(strNoTileToPick);
}
