/*
 * Moves the preview by invalidating its old cells, then its new ones.
 */
#include "previewstamptool.h"

void CPreviewStampTool::Follow(const CToolInput& input) {
    const std::optional<CPoint> cell = PreviewCell(input);
    if (cell == m_cell)
        return;
    // PreviewCells reads m_cell, so the old area must be taken before the assignment and the new
    // one after it.
    if (const CRect rect = PreviewCells(); !rect.IsRectEmpty())
        m_host.InvalidateCells(rect);
    m_cell = cell;
    if (const CRect rect = PreviewCells(); !rect.IsRectEmpty())
        m_host.InvalidateCells(rect);
}
