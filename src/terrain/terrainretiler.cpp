/*
 * Works out which cell words differ once terrain rules are applied, and returns them as a list;
 * only Apply writes to a map. Retile, Preview and RetileMap each choose the columns and rows to
 * visit and leave the work to RetileColumns, which compares every cell's word with the one
 * RetiledWord builds. RetiledWord asks CaseAt how each rule fits the attributes around the cell
 * and settles chance and tile by a hash of the position. No cell's result feeds into another's,
 * which is what lets RetileMap split the map among threads.
 */
#include "terrainretiler.h"

#include "cellword.h"
#include "mapdata.h"
#include "rawmapwriter.h"
#include "terrainrules.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

namespace {

using CChanges = std::vector<CTerrainRetiler::CCellChange>;

// The hash that seeds a rule's chance (salt 0) and tile choice (salt 1) at a cell: the
// finaliser of SplitMix64 over the position and the rule's place in the file.
std::uint64_t CellHash(int nCol, int nRow, int nOrder, int nSalt) {
    // The column takes the upper 32 bits and the row the lower, so no two cells start from the
    // same number.
    std::uint64_t x = std::uint64_t(std::uint32_t(nCol)) << 32 | std::uint32_t(nRow);
    // Each rule gets two numbers of its own: the rule at place 3 uses 6 for its chance and 7 for
    // its tile, which keeps the two draws apart.
    x ^= std::uint64_t(nOrder * 2 + nSalt) * 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// An attribute painted into a rectangle of cells, for the preview of a paint: the cells
// read as if they held it.
struct CPaint {
    CRect rect;
    BYTE nAttr;

    // Right and bottom are excluded: left 2 and right 5 cover columns 2, 3 and 4.
    bool Covers(int nCol, int nRow) const {
        return nCol >= rect.left && nCol < rect.right && nRow >= rect.top && nRow < rect.bottom;
    }
};

// The attributes around one cell, read without bounds checks where the rules' reach lies
// wholly inside the map and nothing is painted.
class CNeighbourhood {
public:
    CNeighbourhood(const DWORD* pCells, int nCols, int nRows, int nCol, int nRow, int nReach,
                   const CPaint* pPaint)
        : m_pCells(pCells), m_nCols(nCols), m_nRows(nRows), m_nCol(nCol), m_nRow(nRow),
          m_pPaint(pPaint), m_bInside(!pPaint && nCol >= nReach && nRow >= nReach &&
                                      nCol + nReach < nCols && nRow + nReach < nRows),
          m_nCentre(Read(nCol, nRow)) {}

    BYTE Centre() const { return m_nCentre; }
    BYTE At(int nDx, int nDy, int nOutside) const {
        const int nCol = m_nCol + nDx;
        const int nRow = m_nRow + nDy;
        if (m_bInside)
            return AttrOf(m_pCells[ColumnMajorIndex(nCol, nRow, m_nRows)]);
        // The cast turns a negative position into a huge one, so one comparison catches both ends.
        // This comes before Read, so a paint that juts over the map's edge does not change what
        // lies outside.
        if (unsigned(nCol) >= unsigned(m_nCols) || unsigned(nRow) >= unsigned(m_nRows))
            return nOutside < 0 ? m_nCentre : BYTE(nOutside);
        return Read(nCol, nRow);
    }

private:
    // Has no bounds check of its own: the position must be inside the map.
    BYTE Read(int nCol, int nRow) const {
        return m_pPaint && m_pPaint->Covers(nCol, nRow)
                   ? m_pPaint->nAttr
                   : AttrOf(m_pCells[ColumnMajorIndex(nCol, nRow, m_nRows)]);
    }

    const DWORD* m_pCells;
    int m_nCols;
    int m_nRows;
    int m_nCol;
    int m_nRow;
    const CPaint* m_pPaint;
    // False whenever there is a paint, since the short way in At looks only at the map's words.
    bool m_bInside;
    // Must stay the last member: it is initialised by Read, which uses the ones declared above.
    BYTE m_nCentre;
};

// The case of the rule at the cell, or -1 where the rule's conditions do not hold.
int CaseAt(const CTerrainRule& rule, const CNeighbourhood& cells) {
    using Rule = CTerrainRule;
    // The neighbours, each with its case bit in an edge set and in a blob set.
    static constexpr struct {
        // An nEdge of 0 marks a corner, which an edge set skips.
        int nDx, nDy;
        unsigned nEdge, nBlob;
    } neighbours[] = {{0, -1, Rule::EDGE_N, Rule::BLOB_N}, {1, -1, 0, Rule::BLOB_NE},
                      {1, 0, Rule::EDGE_E, Rule::BLOB_E},  {1, 1, 0, Rule::BLOB_SE},
                      {0, 1, Rule::EDGE_S, Rule::BLOB_S},  {-1, 1, 0, Rule::BLOB_SW},
                      {-1, 0, Rule::EDGE_W, Rule::BLOB_W}, {-1, -1, 0, Rule::BLOB_NW}};
    unsigned nCase = 0;
    switch (rule.m_kind) {
    case Rule::Kind::Pattern:
        // A condition fails when equality and bIs disagree: for "not 5", a neighbour of 5 gives
        // true against false. The centre is not tested here, because RetiledWord takes only the
        // rules listed for the centre's attribute.
        for (const Rule::CCondition& condition : rule.m_conditions)
            if ((cells.At(condition.nDx, condition.nDy, rule.m_nOutside) == condition.nValue) !=
                condition.bIs)
                return -1;
        return 0;
    case Rule::Kind::Edge:
        for (const auto& n : neighbours)
            if (n.nEdge && cells.At(n.nDx, n.nDy, rule.m_nOutside) == rule.m_nAttribute)
                nCase |= n.nEdge;
        return int(nCase);
    case Rule::Kind::Blob:
        for (const auto& n : neighbours)
            if (cells.At(n.nDx, n.nDy, rule.m_nOutside) == rule.m_nAttribute)
                nCase |= n.nBlob;
        return int(Rule::BlobCase(nCase));
    }
    return -1;
}

DWORD RetiledWord(const CTerrainRules& rules, const DWORD* pCells, int nCols, int nRows, int nCol,
                  int nRow, const CPaint* pPaint) {
    const CNeighbourhood cells(pCells, nCols, nRows, nCol, nRow, rules.Reach(), pPaint);
    // Starts from the present word, so layers that no rule writes keep their tiles. Putting the
    // centre's attribute in matters only under a paint, where the new attribute becomes part of
    // the change.
    DWORD dwWord =
        WithCellByte(pCells[ColumnMajorIndex(nCol, nRow, nRows)], ATTR_SHIFT, cells.Centre());
    for (const int nRule : rules.RulesFor(cells.Centre())) {
        const CTerrainRule& rule = rules.Rules()[std::size_t(nRule)];
        const int nCase = CaseAt(rule, cells);
        // A rule that writes nothing, here or through its chance below, is passed over before
        // m_bStop is looked at, so it does not stop the rules after it.
        if (nCase < 0 || rule.m_cases[std::size_t(nCase)].empty())
            continue;
        // The hash's upper 53 bits, as many as a double holds exactly, are scaled to a number from
        // 0 up to but not including 1. A chance of 0.25 lets the rule through when that number is
        // below 0.25.
        if (rule.m_dChance < 1 &&
            double(CellHash(nCol, nRow, rule.m_nOrder, 0) >> 11) * 0x1p-53 >= rule.m_dChance)
            continue;
        const CTerrainRule::CTileChoices& choices = rule.m_cases[std::size_t(nCase)];
        BYTE nTile = choices.front().nTile;
        if (choices.size() > 1) {
            // The last running sum is the total weight. Weights 3 and 1 are stored as 3 and 4, so
            // picks 0, 1 and 2 find the first tile and pick 3 the second: the search wants the
            // first sum above the pick.
            const DWORD dwPick =
                DWORD(CellHash(nCol, nRow, rule.m_nOrder, 1) % choices.back().dwWeightUpTo);
            nTile = std::upper_bound(choices.begin(), choices.end(), dwPick,
                                     [](DWORD dw, const CTerrainRule::CTileChoice& choice) {
                                         return dw < choice.dwWeightUpTo;
                                     })
                        ->nTile;
        }
        dwWord = WithCellByte(dwWord, rule.m_nLayerShift, nTile);
        if (rule.m_bStop)
            break;
    }
    return dwWord;
}

// The rectangle must already lie inside the map. Changes are appended to the list, column by
// column and downwards in each.
void RetileColumns(const CTerrainRules& rules, const CMapData& map, const CRect& rect,
                   CChanges& changes, const CPaint* pPaint = nullptr) {
    const DWORD* const pCells = map.MapCells();
    const int nCols = map.Shape().nMapCols;
    const int nRows = map.Shape().nMapRows;
    for (int nCol = rect.left; nCol < rect.right; ++nCol) {
        for (int nRow = rect.top; nRow < rect.bottom; ++nRow) {
            const int nIndex = ColumnMajorIndex(nCol, nRow, nRows);
            const DWORD dwNew = RetiledWord(rules, pCells, nCols, nRows, nCol, nRow, pPaint);
            if (dwNew != pCells[nIndex])
                changes.push_back({nIndex, pCells[nIndex], dwNew});
        }
    }
}

} // namespace

CRect CTerrainRetiler::Reached(const CTerrainRules& rules, const CMapData& map,
                               const CRect& rectCells) {
    // An empty rectangle has to be turned away before it is grown, or the reach would give it an
    // area.
    if (rules.IsEmpty() || rectCells.IsRectEmpty())
        return {};
    const int nReach = rules.Reach();
    // With a reach of 2, columns 10 to 12 (right excluded) become 8 to 14. A rectangle far outside
    // the map comes out of the clipping with its sides crossed, and the last line turns that into
    // a plain empty one.
    const CRect rect(std::max(0, rectCells.left - nReach), std::max(0, rectCells.top - nReach),
                     std::min(map.Shape().nMapCols, rectCells.right + nReach),
                     std::min(map.Shape().nMapRows, rectCells.bottom + nReach));
    return rect.IsRectEmpty() ? CRect() : rect;
}

CChanges CTerrainRetiler::Retile(const CTerrainRules& rules, const CMapData& map,
                                 const CRect& rectCells) {
    CChanges changes;
    if (const CRect rect = Reached(rules, map, rectCells); !rect.IsRectEmpty())
        RetileColumns(rules, map, rect, changes);
    return changes;
}

CChanges CTerrainRetiler::Preview(const CTerrainRules& rules, const CMapData& map,
                                  const CRect& rectPainted, BYTE nAttr) {
    CChanges changes;
    const CPaint paint{rectPainted, nAttr};
    if (const CRect rect = Reached(rules, map, rectPainted); !rect.IsRectEmpty())
        RetileColumns(rules, map, rect, changes, &paint);
    return changes;
}

CChanges CTerrainRetiler::RetileMap(const CTerrainRules& rules, const CMapData& map, int nThreads) {
    if (nThreads <= 0)
        nThreads = int(std::max(1u, std::thread::hardware_concurrency()));
    // No more threads than columns, and at least one even for a map without columns, which the
    // next test then sends back.
    nThreads = std::max(1, std::min(nThreads, map.Shape().nMapCols));
    if (rules.IsEmpty() || map.MapCellCount() == 0)
        return {};
    // More bands than threads, taken in turn, so that a thread slowed by many matching rules
    // holds up no other.
    const int nBands = std::min(map.Shape().nMapCols, nThreads * 8);
    std::vector<CChanges> bands(std::size_t(nBands), CChanges{});
    std::atomic<int> nNext{0};
    const auto work = [&] {
        for (int nBand; (nBand = nNext++) < nBands;) {
            // One band's right is worked out just as the next one's left, so bands neither overlap
            // nor leave gaps: 100 columns in 32 bands start 0 to 3, 3 to 6, and the last ends at
            // 100. The product is taken in 64 bits so that it cannot overflow.
            const int nLeft = int(std::int64_t(map.Shape().nMapCols) * nBand / nBands);
            const int nRight = int(std::int64_t(map.Shape().nMapCols) * (nBand + 1) / nBands);
            RetileColumns(rules, map, CRect(nLeft, 0, nRight, map.Shape().nMapRows),
                          bands[std::size_t(nBand)]);
        }
    };
    std::vector<std::jthread> threads;
    // Counts from 1 because the calling thread does a share of the work itself.
    for (int i = 1; i < nThreads; ++i)
        threads.emplace_back(work);
    work();
    // Destroying a jthread joins it, so every band is complete before it is read below. Each band
    // was written by the one thread that drew its number, so no lock is needed.
    threads.clear();

    std::size_t nTotal = 0;
    for (const CChanges& band : bands)
        nTotal += band.size();
    CChanges changes;
    changes.reserve(nTotal);
    // Joining the bands by number, whichever finished first, gives the order of a single pass.
    // Each is freed once copied, to limit the memory held at one time.
    for (CChanges& band : bands) {
        changes.insert(changes.end(), band.begin(), band.end());
        CChanges().swap(band);
    }
    return changes;
}

// Writes whole words and does not compare dwOld, so the map must have the shape and contents the
// changes were worked out from.
void CTerrainRetiler::Apply(CRawMapWriter& writer, const std::vector<CCellChange>& changes) {
    DWORD* const pCells = writer.MapCells();
    for (const CCellChange& change : changes)
        pCells[change.nIndex] = change.dwNew;
}
