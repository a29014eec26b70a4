/*
 * Shows one terrain rule as a grid of condition cells with its weighted tiles beneath, and turns
 * clicks on the grid into calls to the owner's handler. SetRule stores the rule and asks for a
 * repaint, which reads its texts and tiles afresh. CellRect is the one place that maps an offset
 * from the middle to pixels, and both painting and hit testing go through it. Nothing here changes
 * the rule.
 */
#include "terrainpatternwnd.h"

#include "dc.h"

#include "terraintiledrawing.h"
#include <QWidget>

#include <cstdlib>

namespace {

constexpr int nCellWidth = 40;
constexpr int nCellHeight = 24;
constexpr int nTileSide = 32;

} // namespace

CTerrainPatternWnd::CTerrainPatternWnd(const CMapData& map, CellHandler onCell)
    : m_map(map), m_onCell(std::move(onCell)) {}

void CTerrainPatternWnd::SetRule(const CTerrainRule* pRule) {
    // Only the pointer is kept, so the rule must outlive its display here. After an edit to the
    // rule a new call brings the repaint.
    m_pRule = pRule;
    Invalidate();
}

CRect CTerrainPatternWnd::CellRect(int nDx, int nDy) const {
    if (m_pRule == nullptr || std::abs(nDx) > m_pRule->m_nPatternCols / 2 ||
        std::abs(nDy) > m_pRule->m_nPatternRows / 2)
        return {};
    // Offsets run from minus half to plus half: with 5 columns, nDx -1 becomes column 1 and starts
    // at x = 40.
    return CRect(CPoint((nDx + m_pRule->m_nPatternCols / 2) * nCellWidth,
                        (nDy + m_pRule->m_nPatternRows / 2) * nCellHeight),
                 CSize(nCellWidth, nCellHeight));
}

void CTerrainPatternWnd::OnPaint() {
    CDC dc(GetClientWidget());
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_WINDOW));
    if (m_pRule == nullptr)
        return;
    const int nHalfCols = m_pRule->m_nPatternCols / 2;
    const int nHalfRows = m_pRule->m_nPatternRows / 2;
    dc.SetBkMode(TRANSPARENT);
    for (int nDy = -nHalfRows; nDy <= nHalfRows; ++nDy)
        for (int nDx = -nHalfCols; nDx <= nHalfCols; ++nDx) {
            const CRect cell = CellRect(nDx, nDy);
            const CString strCondition = m_pRule->ConditionText(nDx, nDy);
            dc.FillSolidRect(cell, strCondition == QLatin1String("*") ? RGB(225, 225, 225)
                                   : strCondition.startsWith(QLatin1Char('!'))
                                       ? RGB(240, 200, 190)
                                       : RGB(190, 215, 245));
            DrawTerrainFrame(dc, cell, RGB(128, 128, 128), 1);
            const CSize extent = dc.GetTextExtent(strCondition);
            dc.TextOut(cell.left + (cell.Width() - extent.cx) / 2,
                       cell.top + (cell.Height() - extent.cy) / 2, strCondition);
        }
    // Drawn after all the cells, so that the neighbours' grey outlines do not cut into it.
    DrawTerrainFrame(dc, CellRect(0, 0), RGB(0, 0, 0), 2);
    // The tiles below the grid, side by side.
    int x = 0;
    // A gap of 12 pixels under the grid: 3 rows put the tiles at y = 84.
    const int y = m_pRule->m_nPatternRows * nCellHeight + 12;
    for (const auto& tile : m_pRule->WeightedTiles(0)) {
        const CRect rect(CPoint(x, y), CSize(nTileSide, nTileSide));
        dc.FillSolidRect(rect, RGB(255, 255, 255));
        DrawTerrainTiles(dc, m_map, {tile}, rect);
        // A weight of 1 goes unlabelled.
        if (tile.second != 1)
            dc.TextOut(x, y + nTileSide + 2, QStringLiteral("x%1").arg(tile.second));
        x += nTileSide + 6;
    }
}

void CTerrainPatternWnd::OnLButtonDown(UINT, CPoint point) {
    if (m_pRule == nullptr)
        return;
    for (int nDy = -m_pRule->m_nPatternRows / 2; nDy <= m_pRule->m_nPatternRows / 2; ++nDy)
        for (int nDx = -m_pRule->m_nPatternCols / 2; nDx <= m_pRule->m_nPatternCols / 2; ++nDx)
            if (CellRect(nDx, nDy).PtInRect(point)) {
                m_onCell(nDx, nDy);
                return;
            }
}
