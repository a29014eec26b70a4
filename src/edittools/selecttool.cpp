/*
 * Tells a click from a drag by the distance from the press point, which m_from holds from Press
 * until Release or Cancel. While dragging, each Move updates the document's selection, and Release
 * sets it a last time or, after a click, clears it.
 */
#include "selecttool.h"

#include "tarveldoc.h"

#include <algorithm>
#include <cstdlib>

void CSelectTool::Press(const CToolInput& input) {
    m_from = input.point;
    m_bDragged = false;
}

void CSelectTool::Move(const CToolInput& input) {
    if (!m_from)
        return;
    // Once set, the flag stays set, so returning to the start is still a drag. From a press at
    // (100, 100), (103, 103) is still a click and (104, 100) a drag.
    m_bDragged = m_bDragged || std::abs(input.point.x - m_from->x) >= nDragDistance ||
                 std::abs(input.point.y - m_from->y) >= nDragDistance;
    if (m_bDragged)
        SelectTo(input);
}

void CSelectTool::Release(const CToolInput& input) {
    if (m_from) {
        if (m_bDragged)
            SelectTo(input);
        else
            m_doc.SetSelection(CRect());
    }
    m_from.reset();
}

void CSelectTool::Cancel() {
    m_from.reset();
}

void CSelectTool::SelectTo(const CToolInput& input) {
    const std::optional<CPoint> from = m_host.CellAt(*m_from);
    const std::optional<CPoint> to = input.cell;
    if (!from || !to)
        return;
    // Min and max allow a drag in any direction, and + 1 makes the exclusive edges include the
    // last cell: (5, 2) to (3, 4) gives (3, 2, 6, 5).
    m_doc.SetSelection(CRect(std::min(from->x, to->x), std::min(from->y, to->y),
                             std::max(from->x, to->x) + 1, std::max(from->y, to->y) + 1));
}
