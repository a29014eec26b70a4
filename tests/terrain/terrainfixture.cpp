/*
 * Builds small maps from rows of attribute numbers, wraps rule text in a complete rules file, and
 * turns a layer back into the same row form, so input and expected output read alike.
 * SetAttributes has to come first, since ReadRules takes the tileset size from the map; a test
 * then re-tiles and compares LayerRows. Changes go through a CRawMapWriter bound to the map, and
 * results are read from the map itself.
 */
#include "terrainfixture.h"

#include "cellword.h"
#include "rawmapwriter.h"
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
    CMapShape shape;
    shape.nMapRows = int(values.size());
    // The first row fixes the width, so later rows must hold at least as many numbers.
    shape.nMapCols = values.empty() ? 0 : int(values[0].size());
    shape.nTileCols = shape.nTileRows = 8;
    CRawMapWriter writer(map);
    writer.Reset(shape);
    for (int nRow = 0; nRow < shape.nMapRows; ++nRow)
        for (int nCol = 0; nCol < shape.nMapCols; ++nCol)
            writer.MapCell(nCol, nRow) = WithCellByte(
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
    const QStringList problems = rules.Read(RulesFile(strRules), "t.terrain.json",
                                            map.Shape().nTileCols, map.Shape().nTileRows);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    return rules;
}

std::vector<std::string> LayerRows(const CMapData& map, int nShift) {
    std::vector<std::string> rows;
    for (int nRow = 0; nRow < map.Shape().nMapRows; ++nRow) {
        std::string strRow;
        for (int nCol = 0; nCol < map.Shape().nMapCols; ++nCol)
            strRow += (nCol ? " " : "") + std::to_string(CellByte(map.MapCell(nCol, nRow), nShift));
        rows.push_back(strRow);
    }
    return rows;
}

void RetileWholeMap(const CTerrainRules& rules, CMapData& map) {
    CRawMapWriter writer(map);
    CTerrainRetiler::Apply(writer, CTerrainRetiler::RetileMap(rules, map));
}

} // namespace TerrainFixture
