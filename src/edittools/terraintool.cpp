/*
 * Previews a terrain stamp at m_cell without changing the map. It copies the words of the cells
 * the stamp can reach, overwrites those the retiler would change, and draws the result as a block.
 */
#include "terraintool.h"

#include "mapdrawing.h"
#include "selectionframe.h"
#include "tarveldoc.h"
#include "terrainretiler.h"

#include <vector>

std::optional<CPoint> CTerrainTool::PreviewCell(const CToolInput& input) const {
    const bool bShown =
        m_doc.IsTerrainBrushOn() && input.cell && m_doc.IsMapCell(input.cell->x, input.cell->y);
    return bShown ? input.cell : std::nullopt;
}

CRect CTerrainTool::PreviewCells() const {
    // The brush is checked again here because m_cell keeps its value until the next Follow, even
    // if the brush is turned off in between.
    if (!m_cell || !m_doc.IsTerrainBrushOn())
        return {};
    return CTerrainRetiler::Reached(m_doc.m_terrainRules, m_doc, CRect(*m_cell, CSize(1, 1)));
}

void CTerrainTool::DrawPreview(CDC& dc, const CRect& rectExposed, CMapZoom& zoom) const {
    const CRect rectCells = PreviewCells();
    if (rectCells.IsRectEmpty())
        return;
    // The cells as they are, with what the stamp would change in them.
    std::vector<DWORD> words;
    words.reserve(std::size_t(rectCells.Width()) * std::size_t(rectCells.Height()));
    // Column by column, the order that the index into words below relies on.
    for (int nCol = rectCells.left; nCol < rectCells.right; ++nCol)
        for (int nRow = rectCells.top; nRow < rectCells.bottom; ++nRow)
            words.push_back(m_doc.MapCell(nCol, nRow));
    const int nRows = m_doc.Shape().nMapRows;
    for (const auto& cell : CTerrainRetiler::Preview(
             m_doc.m_terrainRules, m_doc, CRect(*m_cell, CSize(1, 1)), m_doc.m_nCurAttr)) {
        // nIndex counts down the map's columns. With nRows = 100, index 305 is column 3, row 5; in
        // a rectangle at (2, 4) that is 3 high, it becomes (1, 1) and so words[1 * 3 + 1] =
        // words[4].
        const int nCol = cell.nIndex / nRows - rectCells.left;
        const int nRow = cell.nIndex % nRows - rectCells.top;
        words[std::size_t(nCol) * std::size_t(rectCells.Height()) + std::size_t(nRow)] = cell.dwNew;
    }
    CMapDrawing::DrawBlock(dc, m_doc, rectCells, words, rectExposed, zoom);
    // The frame marks just the stamped cell, although the tiles drawn may cover its neighbours
    // too.
    DrawSelectionFrame(dc, CellsInDevicePixels(m_doc, CRect(*m_cell, CSize(1, 1)), zoom));
}
