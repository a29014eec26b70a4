#pragma once

#include "wintypes.h"

#include <vector>

class CMapData;
class CRawMapWriter;
class CTerrainRules;

// Brings the tiles of a map's cells in line with terrain rules, from the cells' attributes:
// each cell's matching rules in file order write their layers, a later one over an earlier.
// Only attributes are read, so the same attributes always give the same tiles, and a cell
// the rules already agree with is never changed.
class CTerrainRetiler {
public:
    // One cell the rules change: its column-major index and its words before and after.
    struct CCellChange {
        int nIndex;
        DWORD dwOld;
        DWORD dwNew;
        friend bool operator==(const CCellChange&, const CCellChange&) = default;
    };

    // The changes to the cells whose tiles may follow from the attributes in rectCells
    // (cells, right and bottom excluded): the rectangle grown by the rules' reach and
    // clipped to the map. Column by column, only the cells that change.
    static std::vector<CCellChange> Retile(const CTerrainRules& rules, const CMapData& map,
                                           const CRect& rectCells);
    // The cells whose tiles may follow from the attributes in rectCells: the rectangle grown
    // by the rules' reach and clipped to the map; empty without rules.
    static CRect Reached(const CTerrainRules& rules, const CMapData& map, const CRect& rectCells);
    // The changes that painting the attribute nAttr into rectPainted would make, its cells'
    // attributes included, as Retile would give them after the paint; the map stays as it is.
    static std::vector<CCellChange> Preview(const CTerrainRules& rules, const CMapData& map,
                                            const CRect& rectPainted, BYTE nAttr);
    // The changes to the whole map, its columns shared among nThreads threads (0: one for
    // each core), in the same order as Retile gives them.
    static std::vector<CCellChange> RetileMap(const CTerrainRules& rules, const CMapData& map,
                                              int nThreads = 0);
    // Puts the words after the changes into a map that is no document (a document's cells
    // change through its recorder).
    static void Apply(CRawMapWriter& writer, const std::vector<CCellChange>& changes);
};
