#pragma once

#include "wintypes.h"

#include <array>

// A cell (or tile-table entry) that differs between the sides a diff or a merge takes: its
// words on each side (old and new; or base, ours and theirs), which sides hold it at all
// (a map of another size may not) and which of its four bytes differ or conflict.
struct CCellChange {
    int nCol = 0;
    int nRow = 0;
    std::array<DWORD, 3> words{};
    BYTE nPresent = 0x7; // bit i: side i holds the cell
    BYTE nLayers = 0;    // bit i: the layer CChangedRegions::Layers()[i] (its byte)
};
