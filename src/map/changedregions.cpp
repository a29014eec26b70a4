#include "changedregions.h"

#include "cellword.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr CChangedRegions::CLayer layers[4] = {{"Tile1", TILE1_SHIFT},
                                               {"Tile2", TILE2_SHIFT},
                                               {"attribute", ATTR_SHIFT},
                                               {"object", OBJECT_SHIFT}};

// Union-find over the cells' indices, with path halving.
class CellSets {
public:
    explicit CellSets(std::size_t n) : m_parent(n) {
        std::iota(m_parent.begin(), m_parent.end(), std::size_t(0));
    }
    std::size_t Root(std::size_t i) {
        while (m_parent[i] != i)
            i = m_parent[i] = m_parent[m_parent[i]];
        return i;
    }
    void Join(std::size_t a, std::size_t b) { m_parent[Root(a)] = Root(b); }

private:
    std::vector<std::size_t> m_parent;
};

// A layer's values on each side, 9 bits a side (256: the side lacks the cell).
unsigned TallyKey(const CCellChange& cell, int nShift, int nSides) {
    unsigned nKey = 0;
    for (int i = 0; i < nSides; ++i) {
        const unsigned n =
            (cell.nPresent >> i & 1) ? CellByte(cell.words[std::size_t(i)], nShift) : 256u;
        nKey = nKey << 9 | n;
    }
    return nKey;
}

// Counts of 29-bit keys (a layer and its values) in open addressing, cleared for each
// region at the size it needs.
class TallyTable {
public:
    void Clear(std::size_t nKeys) {
        std::size_t nSlots = 16;
        while (nSlots < 2 * nKeys)
            nSlots *= 2;
        m_slots.assign(nSlots, {0, 0});
    }
    void Count(unsigned nKey) {
        const std::size_t nMask = m_slots.size() - 1;
        for (std::size_t i = (nKey * 2654435761u) & nMask;; i = (i + 1) & nMask) {
            auto& [nStored, nCount] = m_slots[i];
            if (nStored == 0)
                nStored = nKey + 1;
            if (nStored == nKey + 1) {
                ++nCount;
                return;
            }
        }
    }
    template <class Fn> void ForEach(Fn fn) const {
        for (const auto& [nStored, nCount] : m_slots)
            if (nStored != 0)
                fn(nStored - 1, nCount);
    }

private:
    std::vector<std::pair<unsigned, int>> m_slots; // key + 1, 0 for none
};

} // namespace

std::span<const CChangedRegions::CLayer, 4> CChangedRegions::Layers() {
    return std::span<const CLayer, 4>(layers);
}

std::vector<CChangedRegion> CChangedRegions::Group(const std::vector<CCellChange>& cells,
                                                   int nSides) {
    CellSets sets(cells.size());
    // Cells come column by column: each meets the one above it and up to three in the
    // column before, which a pointer walks along.
    std::size_t nColumnStart = 0, nPrevStart = 0, nPrevEnd = 0, nPrev = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CCellChange& cell = cells[i];
        if (i == 0 || cell.nCol != cells[i - 1].nCol) {
            const bool bAdjacent = i > 0 && cell.nCol == cells[i - 1].nCol + 1;
            nPrevStart = bAdjacent ? nColumnStart : i;
            nPrevEnd = i;
            nPrev = nPrevStart;
            nColumnStart = i;
        }
        if (i > nColumnStart && cells[i - 1].nRow == cell.nRow - 1)
            sets.Join(i, i - 1);
        while (nPrev < nPrevEnd && cells[nPrev].nRow < cell.nRow - 1)
            ++nPrev;
        for (std::size_t j = nPrev; j < nPrevEnd && cells[j].nRow <= cell.nRow + 1; ++j)
            sets.Join(i, j);
    }

    std::vector<CChangedRegion> regions;
    std::vector<std::size_t> regionOf(cells.size());
    std::vector<std::size_t> regionOfRoot(cells.size(), SIZE_MAX);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CCellChange& cell = cells[i];
        std::size_t& nRegion = regionOfRoot[sets.Root(i)];
        if (nRegion == SIZE_MAX) {
            nRegion = regions.size();
            CChangedRegion& region = regions.emplace_back();
            region.rectCells = CRect(cell.nCol, cell.nRow, cell.nCol + 1, cell.nRow + 1);
        }
        regionOf[i] = nRegion;
        CChangedRegion& region = regions[nRegion];
        CRect& rect = region.rectCells;
        rect = CRect(std::min(rect.left, cell.nCol), std::min(rect.top, cell.nRow),
                     std::max(rect.right, cell.nCol + 1), std::max(rect.bottom, cell.nRow + 1));
        ++region.nCells;
    }

    // The cells region by region, each region's values counted in a small table of its own
    // that stays in the cache.
    std::vector<std::size_t> first(regions.size() + 1, 0);
    for (const std::size_t nRegion : regionOf)
        ++first[nRegion + 1];
    for (std::size_t r = 0; r < regions.size(); ++r)
        first[r + 1] += first[r];
    std::vector<std::size_t> order(cells.size());
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    for (std::size_t i = 0; i < cells.size(); ++i)
        order[next[regionOf[i]]++] = i;
    TallyTable table;
    for (std::size_t r = 0; r < regions.size(); ++r) {
        table.Clear(4 * (first[r + 1] - first[r]));
        for (std::size_t n = first[r]; n < first[r + 1]; ++n) {
            const CCellChange& cell = cells[order[n]];
            for (unsigned k = 0; k < 4; ++k)
                if (cell.nLayers >> k & 1)
                    table.Count(k << 27 | TallyKey(cell, layers[k].nShift, nSides));
        }
        table.ForEach([&](unsigned nKey, int nCount) {
            CChangedRegion::CTally tally{.nCells = nCount};
            for (int i = 0; i < nSides; ++i) {
                const int n = int(nKey >> (9 * (nSides - 1 - i)) & 0x1FF);
                tally.values[std::size_t(i)] = n == 256 ? -1 : n;
            }
            regions[r].layers[nKey >> 27].push_back(tally);
        });
        for (std::vector<CChangedRegion::CTally>& tallies : regions[r].layers)
            std::sort(tallies.begin(), tallies.end(), [](const auto& a, const auto& b) {
                return a.nCells != b.nCells ? a.nCells > b.nCells : a.values < b.values;
            });
    }
    std::stable_sort(regions.begin(), regions.end(), [](const auto& a, const auto& b) {
        return std::pair(a.rectCells.top, a.rectCells.left) <
               std::pair(b.rectCells.top, b.rectCells.left);
    });
    return regions;
}
