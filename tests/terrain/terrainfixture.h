#pragma once

#include "mapdata.h"
#include "terrainrules.h"

#include <QByteArray>

#include <string>
#include <vector>

// Small maps and rules files for the terrain tests.
namespace TerrainFixture {

// Makes map rows.size() rows high, each row a string of attribute values separated by
// spaces; every cell's other bytes are those of dwOther. The tileset is 8 x 8 tiles.
void SetAttributes(CMapData& map, const std::vector<std::string>& rows, DWORD dwOther = 0);

// A rules file for an 8 x 8 tileset holding the rules, given as the JSON text of the list's
// items.
QByteArray RulesFile(const std::string& strRules);

// Reads rules for the map's tileset and expects no fault in them.
CTerrainRules ReadRules(const CMapData& map, const std::string& strRules);

// One layer's bytes of the map, a row at a time, as the rows of SetAttributes are written.
std::vector<std::string> LayerRows(const CMapData& map, int nShift);

// Applies the changes of re-tiling the whole map.
void RetileWholeMap(const CTerrainRules& rules, CMapData& map);

} // namespace TerrainFixture
