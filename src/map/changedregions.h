#pragma once

#include "cellchange.h"
#include "wintypes.h"

#include <array>
#include <span>
#include <vector>

// One group of changed cells that touch (sideways or diagonally), with its bounding
// rectangle and, for each layer, the value pairs (or triples) its cells changed between.
struct CChangedRegion {
    // What a number of the region's cells hold on each side in one layer; -1 where a side
    // does not hold the cell.
    struct CTally {
        std::array<int, 3> values{};
        int nCells = 0;
    };

    CRect rectCells; // in cells; right and bottom lie past the region
    int nCells = 0;
    std::array<std::vector<CTally>, 4> layers; // the most frequent first
};

// Groups changed cells into regions for a report a designer can read: one line per area
// painted, not per cell.
class CChangedRegions {
public:
    struct CLayer {
        const char* pszName;
        int nShift;
    };
    // The four bytes of a cell word in the order reports name them.
    static std::span<const CLayer, 4> Layers();

    // The regions of cells (sorted by column, then row; nSides words each), top to bottom,
    // then left to right.
    static std::vector<CChangedRegion> Group(const std::vector<CCellChange>& cells, int nSides);
};
