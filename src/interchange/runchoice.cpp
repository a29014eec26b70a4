#include "runchoice.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>

namespace {

// The most boundaries between runs that are tried, since every pair of them is.
constexpr int nMaxBoundaries = 32;

std::size_t UnionSize(const std::vector<quint32>& a, const std::vector<quint32>& b,
                      const std::vector<quint32>& c) {
    std::vector<quint32> ab, abc;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(ab));
    std::set_union(ab.begin(), ab.end(), c.begin(), c.end(), std::back_inserter(abc));
    return abc.size();
}

// The boundaries a run may start at: every layer but the first, or nMaxBoundaries of them
// spread evenly.
std::vector<int> CandidateBoundaries(int nLayers, QStringList& warnings) {
    std::vector<int> bounds;
    if (nLayers - 1 <= nMaxBoundaries) {
        for (int n = 1; n < nLayers; ++n)
            bounds.push_back(n);
        return bounds;
    }
    for (int k = 0; k < nMaxBoundaries; ++k)
        bounds.push_back(1 + int(qint64(k) * (nLayers - 2) / (nMaxBoundaries - 1)));
    warnings << QStringLiteral("The map draws %1 tile layers; the boundaries of its Tile1, Tile2 "
                               "and Object runs are sought among %2 of them, evenly spread.")
                    .arg(nLayers)
                    .arg(nMaxBoundaries);
    return bounds;
}

// The tallies of runs by their first layer and the layer after them.
class CTallies {
public:
    CTallies(CRunPictures& pictures, int nLayers) : m_pictures(pictures), m_nLayers(nLayers) {}

    // Tallies the runs from nFirst to each of ends (ascending) not tallied yet.
    void Add(int nFirst, const std::vector<int>& ends) {
        std::vector<int> missing;
        for (const int nEnd : ends)
            if (nEnd > nFirst && !m_tallies.count({nFirst, nEnd}))
                missing.push_back(nEnd);
        if (missing.empty())
            return;
        std::vector<CRunPictures::CTally> tallies = m_pictures.Tally(nFirst, missing);
        for (std::size_t i = 0; i < missing.size(); ++i)
            m_tallies[{nFirst, missing[i]}] = std::move(tallies[i]);
    }

    // The split into the runs up to layer a, from a to b and from b on.
    struct CSplit {
        int a = 0;
        int b = 0;
        std::size_t nTiles = std::numeric_limits<std::size_t>::max();
        qint64 nTranslucentCells = 0;
    };
    // bTile1: whether the run up to a is a tile layer (else it is baked).
    CSplit Measure(int a, int b, bool bTile1 = true) const {
        return {a, b,
                UnionSize(bTile1 ? Of(0, a).distinct : Of(0, 0).distinct, Of(a, b).distinct,
                          Of(b, m_nLayers).distinct),
                Of(a, b).nTranslucentCells + Of(b, m_nLayers).nTranslucentCells};
    }
    const CRunPictures::CTally& Of(int nFirst, int nEnd) const {
        static const CRunPictures::CTally none;
        return nFirst < nEnd ? m_tallies.at({nFirst, nEnd}) : none;
    }

private:
    CRunPictures& m_pictures;
    int m_nLayers;
    std::map<std::pair<int, int>, CRunPictures::CTally> m_tallies;
};

} // namespace

CRunChoice ChooseRuns(CRunPictures& pictures, int nLayers, int nBaked, int nMaxTiles,
                      QStringList& warnings) {
    CTallies tallies(pictures, nLayers);
    CTallies::CSplit best;
    if (nBaked > 0) {
        std::vector<int> ends;
        for (int n = nBaked; n <= nLayers; ++n)
            ends.push_back(n);
        for (const int nFirst : ends)
            tallies.Add(nFirst, ends);
        // Among equals, Tile2 takes the most layers.
        for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
            const CTallies::CSplit split = tallies.Measure(nBaked, *it, false);
            if (split.nTiles < best.nTiles)
                best = split;
        }
        return {{{{0, -1}, {nBaked, best.b - 1}, {best.b, nLayers - 1}}},
                {0, tallies.Of(nBaked, best.b).nTranslucentCells,
                 tallies.Of(best.b, nLayers).nTranslucentCells}};
    }
    std::vector<int> bounds;
    if (nLayers <= 3) {
        const int a = std::min(1, nLayers), b = std::min(2, nLayers);
        tallies.Add(0, {a});
        tallies.Add(a, {b});
        tallies.Add(b, {nLayers});
        best = tallies.Measure(a, b);
        for (int n = 1; n <= nLayers; ++n)
            bounds.push_back(n);
    } else {
        bounds = CandidateBoundaries(nLayers, warnings);
        tallies.Add(0, std::vector<int>(bounds.begin(), bounds.end() - 1));
        for (const int nFirst : bounds) {
            std::vector<int> ends(std::upper_bound(bounds.begin(), bounds.end(), nFirst),
                                  bounds.end());
            ends.push_back(nLayers);
            tallies.Add(nFirst, ends);
        }
        for (const int a : bounds)
            for (const int b : bounds)
                if (b > a) {
                    const CTallies::CSplit split = tallies.Measure(a, b);
                    if (split.nTiles < best.nTiles)
                        best = split;
                }
        bounds.push_back(nLayers);
    }

    if (best.nTiles <= std::size_t(nMaxTiles) && best.nTranslucentCells > 0) {
        // Runs may now be empty: Tile1 may take every layer.
        tallies.Add(0, bounds);
        for (const int nFirst : bounds)
            tallies.Add(nFirst, bounds);
        for (const int a : bounds)
            for (const int b : bounds) {
                if (b < a)
                    continue;
                const CTallies::CSplit split = tallies.Measure(a, b);
                if (split.nTiles <= std::size_t(nMaxTiles) &&
                    (split.nTranslucentCells < best.nTranslucentCells ||
                     (split.nTranslucentCells == best.nTranslucentCells &&
                      split.nTiles < best.nTiles)))
                    best = split;
            }
    }
    return {{{{0, best.a - 1}, {best.a, best.b - 1}, {best.b, nLayers - 1}}},
            {0, tallies.Of(best.a, best.b).nTranslucentCells,
             tallies.Of(best.b, nLayers).nTranslucentCells}};
}
