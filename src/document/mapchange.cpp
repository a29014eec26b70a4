/*
 * Grows a change's rectangle to the smallest one that encloses both the old cells and the added
 * ones.
 */
#include "mapchange.h"

#include <algorithm>

void CMapChange::AddCells(const CRect& rectCells) {
    if (rectCells.IsRectEmpty())
        return;
    // An empty rectangle is replaced, not joined, since its corners would stretch the result over
    // cells that didn't change.
    if (m_rectCells.IsRectEmpty()) {
        m_rectCells = rectCells;
        return;
    }
    m_rectCells =
        CRect(std::min(m_rectCells.left, rectCells.left), std::min(m_rectCells.top, rectCells.top),
              std::max(m_rectCells.right, rectCells.right),
              std::max(m_rectCells.bottom, rectCells.bottom));
}
