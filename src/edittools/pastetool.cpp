/*
 * Draws the document's paste block at the cell last stored in m_cell, limited to the layers that
 * are both shown and written by the paste.
 */
#include "pastetool.h"

#include "mapdrawing.h"
#include "selectionframe.h"
#include "tarveldoc.h"

std::optional<CPoint> CPasteTool::PreviewCell(const CToolInput& input) const {
    return m_doc.m_pasteBlock ? input.cell : std::nullopt;
}

CRect CPasteTool::PreviewCells() const {
    if (!m_doc.m_pasteBlock || !m_cell)
        return {};
    // Right and bottom are exclusive: a block of 4 columns and 2 rows at cell (3, 2) gives (3, 2,
    // 7, 4).
    return CRect(*m_cell, CSize(m_doc.m_pasteBlock->m_nCols, m_doc.m_pasteBlock->m_nRows));
}

void CPasteTool::DrawPreview(CDC& dc, const CRect& rectExposed, CMapZoom& zoom) const {
    const CRect rectCells = PreviewCells();
    // The rectangle is also empty without a paste block, so the dereferences below rely on this
    // return.
    if (rectCells.IsRectEmpty())
        return;
    // Only the layers that will land show over the map.
    const CLayerSet layers = m_doc.m_layersShown & CLayerSet::OfWordMask(m_doc.PasteWriteMask());
    CMapDrawing::DrawBlock(dc, m_doc, rectCells, m_doc.m_pasteBlock->m_words, rectExposed, zoom,
                           layers);
    DrawSelectionFrame(dc, CellsInDevicePixels(m_doc, rectCells, zoom));
}
