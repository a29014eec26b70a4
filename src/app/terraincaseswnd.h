#pragma once

#include "terrainrule.h"
#include "wnd.h"

#include <functional>

class CDC;
class CMapData;

// The cases of a terrain set in the Terrain dialog: for each, a picture of the neighbour
// pattern it stands for (the set's terrain blue, other terrain pale, neighbours that do not
// matter grey) and the tiles it writes. A click selects a case; a right click empties it,
// so that it writes nothing.
class CTerrainCasesWnd : public CWnd {
public:
    using CaseHandler = std::function<void(unsigned nCase, bool bEmpty)>;

    CTerrainCasesWnd(const CMapData& map, CaseHandler onCase);

    // The set shown (an edge or blob set, or null for none) and its selected case.
    void SetRule(const CTerrainRule* pRule, unsigned nSelected);
    // The case bits of the set's cases, in their canonical order.
    static std::vector<unsigned> Cases(CTerrainRule::Kind kind);
    // Where the case is drawn, in client coordinates; empty when it is not.
    CRect CaseRect(unsigned nCase) const;

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;

private:
    void DrawCase(CDC& dc, unsigned nCase, const CRect& rect) const;
    // The case under the point, or -1.
    int CaseAt(CPoint point) const;

    const CMapData& m_map;
    CaseHandler m_onCase;
    const CTerrainRule* m_pRule = nullptr;
    unsigned m_nSelected = 0;
};
