#pragma once

#include "terrainrule.h"

#include <QByteArray>

#include <vector>

// Writes terrain rules as a rules file in its canonical form (docs/terrain-rules.md): the
// members in the documented order, what fits on a line on one, so that an edit shows as
// a few changed lines. Reading the text back gives the same rules.
class CTerrainRulesWriter {
public:
    // The rules file for a tileset of nTileCols x nTileRows tiles, the rules in the order
    // given, in UTF-8 with LF line ends.
    static QByteArray Write(const std::vector<CTerrainRule>& rules, int nTileCols, int nTileRows);
};
