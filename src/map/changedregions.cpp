#include "changedregions.h"

#include "cellword.h"
#include "onthreads.h"

#include <algorithm>
#include <atomic>
#include <numeric>

namespace {

// Below this many cells one thread counts them all.
constexpr std::size_t nCellsPerThread = std::size_t(1) << 15;

constexpr CChangedRegions::CLayer layers[4] = {{"Tile1", TILE1_SHIFT},
                                               {"Tile2", TILE2_SHIFT},
                                               {"attribute", ATTR_SHIFT},
                                               {"object", OBJECT_SHIFT}};

// Union-find over indices (of runs of cells), with path halving.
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
// region; it starts at the size the region's cells suggest, within what stays in the cache,
// and doubles when half full.
class TallyTable {
public:
    void Clear(std::size_t nKeysAtMost) {
        std::size_t nSlots = 16;
        while (nSlots < 2 * nKeysAtMost && nSlots < (std::size_t(1) << 14))
            nSlots *= 2;
        m_slots.assign(nSlots, {0, 0});
        m_nUsed = 0;
    }
    void Count(unsigned nKey, int nCount = 1) {
        const std::size_t nMask = m_slots.size() - 1;
        for (std::size_t i = (nKey * 2654435761u) & nMask;; i = (i + 1) & nMask) {
            auto& [nStored, nHeld] = m_slots[i];
            if (nStored == nKey + 1) {
                nHeld += nCount;
                return;
            }
            if (nStored == 0) {
                nStored = nKey + 1;
                nHeld = nCount;
                if (2 * ++m_nUsed > m_slots.size())
                    Grow();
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
    void Grow() {
        std::vector<std::pair<unsigned, int>> old(m_slots.size() * 2, {0, 0});
        old.swap(m_slots);
        m_nUsed = 0;
        for (const auto& [nStored, nCount] : old)
            if (nStored != 0)
                Count(nStored - 1, nCount);
    }

    std::vector<std::pair<unsigned, int>> m_slots; // key + 1, 0 for none
    std::size_t m_nUsed = 0;
};

} // namespace

std::span<const CChangedRegions::CLayer, 4> CChangedRegions::Layers() {
    return std::span<const CLayer, 4>(layers);
}

std::vector<CChangedRegion> CChangedRegions::Group(const std::vector<CCellChange>& cells,
                                                   int nSides) {
    // Cells come column by column; those one above the other in a column form runs (a
    // stroke's), and a run meets the runs of the column before that reach a row beside it,
    // which a pointer walks along.
    struct Run {
        int nCol, nTop, nBottom;  // rows nTop to nBottom
        std::size_t nFirst, nEnd; // its cells
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CCellChange& cell = cells[i];
        if (!runs.empty() && runs.back().nCol == cell.nCol &&
            runs.back().nBottom + 1 == cell.nRow) {
            ++runs.back().nBottom;
            ++runs.back().nEnd;
        } else {
            runs.push_back({cell.nCol, cell.nRow, cell.nRow, i, i + 1});
        }
    }
    CellSets sets(runs.size());
    std::size_t nColumnStart = 0, nPrevEnd = 0, nPrev = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        if (r == 0 || run.nCol != runs[r - 1].nCol) {
            const bool bAdjacent = r > 0 && run.nCol == runs[r - 1].nCol + 1;
            nPrev = bAdjacent ? nColumnStart : r;
            nPrevEnd = r;
            nColumnStart = r;
        }
        while (nPrev < nPrevEnd && runs[nPrev].nBottom < run.nTop - 1)
            ++nPrev;
        for (std::size_t k = nPrev; k < nPrevEnd && runs[k].nTop <= run.nBottom + 1; ++k)
            sets.Join(r, k);
    }

    std::vector<CChangedRegion> regions;
    std::vector<std::size_t> regionOfRun(runs.size());
    std::vector<std::size_t> regionOfRoot(runs.size(), SIZE_MAX);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        std::size_t& nRegion = regionOfRoot[sets.Root(r)];
        if (nRegion == SIZE_MAX) {
            nRegion = regions.size();
            regions.emplace_back().rectCells =
                CRect(run.nCol, run.nTop, run.nCol + 1, run.nTop + 1);
        }
        regionOfRun[r] = nRegion;
        CChangedRegion& region = regions[nRegion];
        CRect& rect = region.rectCells;
        rect = CRect(std::min(rect.left, run.nCol), std::min(rect.top, run.nTop),
                     std::max(rect.right, run.nCol + 1), std::max(rect.bottom, run.nBottom + 1));
        region.nCells += int(run.nEnd - run.nFirst);
    }

    // The runs region by region, each region's values counted in a small table of its own
    // that stays in the cache.
    std::vector<std::size_t> first(regions.size() + 1, 0);
    for (const std::size_t nRegion : regionOfRun)
        ++first[nRegion + 1];
    for (std::size_t r = 0; r < regions.size(); ++r)
        first[r + 1] += first[r];
    std::vector<std::size_t> order(runs.size());
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    for (std::size_t r = 0; r < runs.size(); ++r)
        order[next[regionOfRun[r]]++] = r;
    const auto tally = [&](std::size_t r, TallyTable& table) {
        table.Clear(4 * std::size_t(regions[r].nCells));
        for (std::size_t n = first[r]; n < first[r + 1]; ++n) {
            const Run& run = runs[order[n]];
            for (std::size_t i = run.nFirst; i < run.nEnd; ++i)
                for (unsigned k = 0; k < 4; ++k)
                    if (cells[i].nLayers >> k & 1)
                        table.Count(k << 27 | TallyKey(cells[i], layers[k].nShift, nSides));
        }
        table.ForEach([&](unsigned nKey, int nCount) {
            CChangedRegion::CTally counted{.nCells = nCount};
            for (int i = 0; i < nSides; ++i) {
                const int n = int(nKey >> (9 * (nSides - 1 - i)) & 0x1FF);
                counted.values[std::size_t(i)] = n == 256 ? -1 : n;
            }
            regions[r].layers[nKey >> 27].push_back(counted);
        });
        for (std::vector<CChangedRegion::CTally>& tallies : regions[r].layers)
            std::sort(tallies.begin(), tallies.end(), [](const auto& a, const auto& b) {
                return a.nCells != b.nCells ? a.nCells > b.nCells : a.values < b.values;
            });
    };
    // Regions are counted apart from each other: many of them on several threads.
    std::atomic<std::size_t> nNext = 0;
    RunOnThreads(ThreadsFor(cells.size(), nCellsPerThread), [&](unsigned) {
        TallyTable table;
        for (std::size_t r; (r = nNext++) < regions.size();)
            tally(r, table);
    });
    std::stable_sort(regions.begin(), regions.end(), [](const auto& a, const auto& b) {
        return std::pair(a.rectCells.top, a.rectCells.left) <
               std::pair(b.rectCells.top, b.rectCells.left);
    });
    return regions;
}
