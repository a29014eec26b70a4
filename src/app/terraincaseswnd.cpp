/*
 * Draws the cases of one terrain set as a grid of small pictures and reports which one is clicked.
 * SetRule stores the set and the selection and asks for a repaint; Cases then gives the case
 * numbers and CaseRect places each of them. Painting and hit testing both go through CaseRect, so
 * a click lands on what was drawn. The window changes no rule itself but hands the case to its
 * handler. It keeps only a pointer to the rule, which must stay valid until the next SetRule.
 */
#include "terraincaseswnd.h"

#include "dc.h"

#include "terraintiledrawing.h"
#include <QWidget>

#include <algorithm>

namespace {

constexpr int nMiniCell = 7;
constexpr int nTileSide = 24;
// A margin of 3, the picture's 21, a gap of 4, the tile's 24 and 3 more make 55 pixels. DrawCase
// uses the same offsets, so change both together.
constexpr int nCaseWidth = 3 * nMiniCell + nTileSide + 10;
constexpr int nCaseHeight = nTileSide + 6;

// A neighbour's place in the 3 x 3 picture, and its bit in an edge and a blob set's case
// (0 where the set does not read it).
struct CNeighbour {
    int x, y;
    unsigned nEdgeBit, nBlobBit;
};
constexpr CNeighbour neighbours[] = {
    {1, 0, CTerrainRule::EDGE_N, CTerrainRule::BLOB_N}, {2, 0, 0, CTerrainRule::BLOB_NE},
    {2, 1, CTerrainRule::EDGE_E, CTerrainRule::BLOB_E}, {2, 2, 0, CTerrainRule::BLOB_SE},
    {1, 2, CTerrainRule::EDGE_S, CTerrainRule::BLOB_S}, {0, 2, 0, CTerrainRule::BLOB_SW},
    {0, 1, CTerrainRule::EDGE_W, CTerrainRule::BLOB_W}, {0, 0, 0, CTerrainRule::BLOB_NW},
};

constexpr COLORREF clrTerrain = RGB(60, 110, 200);
constexpr COLORREF clrOther = RGB(240, 236, 210);
constexpr COLORREF clrAny = RGB(190, 190, 190);

} // namespace

CTerrainCasesWnd::CTerrainCasesWnd(const CMapData& map, CaseHandler onCase)
    : m_map(map), m_onCase(std::move(onCase)) {}

// A blob case is listed only if BlobCase leaves it unchanged, which drops the bit patterns that
// merely repeat another case. A pattern rule gets an empty list.
std::vector<unsigned> CTerrainCasesWnd::Cases(CTerrainRule::Kind kind) {
    std::vector<unsigned> cases;
    if (kind == CTerrainRule::Kind::Edge)
        for (unsigned nCase = 0; nCase < 16; ++nCase)
            cases.push_back(nCase);
    else if (kind == CTerrainRule::Kind::Blob)
        for (unsigned nCase = 0; nCase < 256; ++nCase)
            if (CTerrainRule::BlobCase(nCase) == nCase)
                cases.push_back(nCase);
    return cases;
}

void CTerrainCasesWnd::SetRule(const CTerrainRule* pRule, unsigned nSelected) {
    m_pRule = pRule;
    m_nSelected = nSelected;
    // Needed even when the pointer is the same, because the rule behind it may have been edited.
    Invalidate();
}

CRect CTerrainCasesWnd::CaseRect(unsigned nCase) const {
    if (m_pRule == nullptr)
        return {};
    const std::vector<unsigned> cases = Cases(m_pRule->m_kind);
    const auto it = std::find(cases.begin(), cases.end(), nCase);
    if (it == cases.end())
        return {};
    CRect client;
    GetClientRect(&client);
    // At least one case per row, so that a very narrow window does not lead to a division by zero
    // below.
    const int nPerRow = std::max(1, client.Width() / nCaseWidth);
    // The place follows from the index in the list, since blob case numbers have gaps. In a client
    // area 250 pixels wide, 250 / 55 gives 4 per row, so index 5 goes to column 1 of row 1, at
    // (55, 30).
    const int nIndex = int(it - cases.begin());
    return CRect(CPoint(nIndex % nPerRow * nCaseWidth, nIndex / nPerRow * nCaseHeight),
                 CSize(nCaseWidth, nCaseHeight));
}

int CTerrainCasesWnd::CaseAt(CPoint point) const {
    if (m_pRule == nullptr)
        return -1;
    for (const unsigned nCase : Cases(m_pRule->m_kind))
        if (CaseRect(nCase).PtInRect(point))
            return int(nCase);
    return -1;
}

void CTerrainCasesWnd::DrawCase(CDC& dc, unsigned nCase, const CRect& rect) const {
    const bool bBlob = m_pRule->m_kind == CTerrainRule::Kind::Blob;
    const int x0 = rect.left + 3;
    const int y0 = rect.top + (rect.Height() - 3 * nMiniCell) / 2;
    const auto cell = [&](int x, int y) {
        return CRect(CPoint(x0 + x * nMiniCell, y0 + y * nMiniCell),
                     CSize(nMiniCell - 1, nMiniCell - 1));
    };
    dc.FillSolidRect(cell(1, 1), clrTerrain);
    for (const CNeighbour& neighbour : neighbours) {
        // An edge set has no bit for the corners, so they come out grey. In the blob case with
        // only N set, the NE corner is grey too, because E is missing.
        const unsigned nBit = bBlob ? neighbour.nBlobBit : neighbour.nEdgeBit;
        // A corner of a blob set counts only when both edges beside it are the terrain.
        const bool bCounts =
            nBit != 0 && (!bBlob || CTerrainRule::BlobCase(nCase | nBit) == (nCase | nBit));
        dc.FillSolidRect(cell(neighbour.x, neighbour.y), !bCounts         ? clrAny
                                                         : (nCase & nBit) ? clrTerrain
                                                                          : clrOther);
    }
    const CRect tile(CPoint(x0 + 3 * nMiniCell + 4, rect.top + 3), CSize(nTileSide, nTileSide));
    dc.FillSolidRect(tile, RGB(255, 255, 255));
    DrawTerrainTiles(dc, m_map, m_pRule->WeightedTiles(nCase), tile);
    if (nCase == m_nSelected)
        DrawTerrainFrame(dc, rect, RGB(255, 0, 0), 2);
}

void CTerrainCasesWnd::OnPaint() {
    CDC dc(GetClientWidget());
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_WINDOW));
    if (m_pRule == nullptr)
        return;
    for (const unsigned nCase : Cases(m_pRule->m_kind))
        DrawCase(dc, nCase, CaseRect(nCase));
}

void CTerrainCasesWnd::OnLButtonDown(UINT, CPoint point) {
    if (const int nCase = CaseAt(point); nCase >= 0)
        m_onCase(unsigned(nCase), false);
}

void CTerrainCasesWnd::OnRButtonDown(UINT, CPoint point) {
    if (const int nCase = CaseAt(point); nCase >= 0)
        m_onCase(unsigned(nCase), true);
}
