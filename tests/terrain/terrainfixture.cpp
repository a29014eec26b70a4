#include "terrainfixture.h"

#include "cellword.h"
#include "terrainretiler.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <sstream>

namespace TerrainFixture {

void SetAttributes(CMapData& map, const std::vector<std::string>& rows, DWORD dwOther) {
    std::vector<std::vector<int>> values;
    for (const std::string& strRow : rows) {
        std::istringstream in(strRow);
        values.emplace_back();
        for (int n; in >> n;)
            values.back().push_back(n);
    }
    map.m_nMapRows = int(values.size());
    map.m_nMapCols = values.empty() ? 0 : int(values[0].size());
    map.m_nTileCols = map.m_nTileRows = 8;
    map.m_pMapCells = AllocateCellArray(map.m_nMapCols, map.m_nMapRows);
    for (int nRow = 0; nRow < map.m_nMapRows; ++nRow)
        for (int nCol = 0; nCol < map.m_nMapCols; ++nCol)
            map.MapCell(nCol, nRow) = WithCellByte(
                dwOther, ATTR_SHIFT, BYTE(values[std::size_t(nRow)][std::size_t(nCol)]));
}

QByteArray RulesFile(const std::string& strRules) {
    return QByteArray::fromStdString("{\n  \"format\": \"tarvel terrain rules\",\n"
                                     "  \"version\": 1,\n"
                                     "  \"tileset\": {\"cols\": 8, \"rows\": 8},\n"
                                     "  \"rules\": [\n" +
                                     strRules + "\n  ]\n}\n");
}

CTerrainRules ReadRules(const CMapData& map, const std::string& strRules) {
    CTerrainRules rules;
    const QStringList problems =
        rules.Read(RulesFile(strRules), "t.terrain.json", map.m_nTileCols, map.m_nTileRows);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    return rules;
}

std::vector<std::string> LayerRows(const CMapData& map, int nShift) {
    std::vector<std::string> rows;
    for (int nRow = 0; nRow < map.m_nMapRows; ++nRow) {
        std::string strRow;
        for (int nCol = 0; nCol < map.m_nMapCols; ++nCol)
            strRow += (nCol ? " " : "") + std::to_string(CellByte(map.MapCell(nCol, nRow), nShift));
        rows.push_back(strRow);
    }
    return rows;
}

void RetileWholeMap(const CTerrainRules& rules, CMapData& map) {
    CTerrainRetiler::Apply(map, CTerrainRetiler::RetileMap(rules, map));
}

} // namespace TerrainFixture
