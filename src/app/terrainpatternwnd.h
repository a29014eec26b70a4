#pragma once

#include "terrainrule.h"
#include "wnd.h"

#include <functional>

class CMapData;

// A pattern rule's grid in the Terrain dialog: a cell for each condition ("*" any value, a
// value, "!" and a value), the cell being tiled framed, and below it the tiles the rule
// writes. A click on a condition asks for the next one.
class CTerrainPatternWnd : public CWnd {
public:
    using CellHandler = std::function<void(int nDx, int nDy)>;

    CTerrainPatternWnd(const CMapData& map, CellHandler onCell);

    // The pattern rule shown, or null for none.
    void SetRule(const CTerrainRule* pRule);
    // Where the condition nDx right and nDy down of the middle is drawn; empty when it is not.
    CRect CellRect(int nDx, int nDy) const;

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;

private:
    const CMapData& m_map;
    CellHandler m_onCell;
    const CTerrainRule* m_pRule = nullptr;
};
