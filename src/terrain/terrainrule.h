#pragma once

#include "wintypes.h"

#include <array>
#include <utility>
#include <vector>

// One rule of a terrain rules file, ready to be matched: a terrain set (the 16 edge cases or
// the 47 blob cases of one attribute value) or a pattern of attribute conditions. Either
// way the rule applies to a cell when its conditions hold and its chance allows, and then
// writes one of its tiles, chosen by weight, into one layer.
class CTerrainRule {
public:
    enum class Kind { Edge, Blob, Pattern };

    // The attribute of the cell nDx columns right and nDy rows down of the one matched is
    // nValue (bIs) or is not.
    struct CCondition {
        int nDx;
        int nDy;
        BYTE nValue;
        bool bIs;
    };

    // A tile and the sum of its weight and those of the tiles listed before it.
    struct CTileChoice {
        BYTE nTile;
        DWORD dwWeightUpTo;
    };
    using CTileChoices = std::vector<CTileChoice>;

    // The case bits of the neighbours that are the set's terrain. An edge set reads the four
    // edges; a blob set the eight neighbours, a corner only when both edges beside it are set.
    static constexpr unsigned EDGE_N = 1, EDGE_E = 2, EDGE_S = 4, EDGE_W = 8;
    static constexpr unsigned BLOB_N = 1, BLOB_NE = 2, BLOB_E = 4, BLOB_SE = 8, BLOB_S = 16,
                              BLOB_SW = 32, BLOB_W = 64, BLOB_NW = 128;
    // The blob case of eight neighbour bits: the corners whose edges are not both set cleared.
    static unsigned BlobCase(unsigned nNeighbours);
    // A case's canonical name: its direction words in the order N, NE, E, ... (an edge set's
    // N, E, S, W), or "none".
    static CString CaseName(Kind kind, unsigned nCase);

    Kind m_kind = Kind::Pattern;
    CString m_strName;
    int m_nLine = 0;
    // The rule's place in the file, from 0; it seeds the rule's chance and tile choice.
    int m_nOrder = 0;
    int m_nLayerShift = 0;
    // The set's terrain value.
    BYTE m_nAttribute = 0;
    // What a cell outside the map counts as: a value, or -1 for the matched cell's own.
    int m_nOutside = -1;
    // The pattern's conditions but its centre's; the centre is which values the rule indexes.
    std::vector<CCondition> m_conditions;
    std::array<bool, 256> m_centreAdmits{};
    // The tiles of each case (indexed by the case bits; the one case 0 of a pattern); a case
    // without tiles writes nothing.
    std::vector<CTileChoices> m_cases;
    // 0..1; 1 applies wherever the conditions hold.
    double m_dChance = 1;
    bool m_bStop = false;
    // How far from the cell the rule looks, in cells (the larger of across and down).
    int m_nReach = 0;
    // A pattern's size as written, 1, 3, 5 or 7 each way; its edges may be all "*".
    int m_nPatternCols = 1;
    int m_nPatternRows = 1;

    // A pattern's condition nDx columns right and nDy rows down of its middle, as the file
    // writes it: "*", "N" or "!N".
    CString ConditionText(int nDx, int nDy) const;
    // Sets that condition (nValue -1: any value) and the reach that follows from them all.
    void SetCondition(int nDx, int nDy, int nValue, bool bIs);
    // The tiles of case nCase with their own weights.
    std::vector<std::pair<BYTE, DWORD>> WeightedTiles(unsigned nCase) const;
    void SetWeightedTiles(unsigned nCase, const std::vector<std::pair<BYTE, DWORD>>& tiles);
};
