// The rules file's writer: its canonical form, and reading back what it wrote.

#include "terrainruleswriter.h"
#include "terrainfixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace TerrainFixture;

namespace {

// Every part of two rules that matching or writing reads, the conditions in any order.
void ExpectSameRule(const CTerrainRule& a, const CTerrainRule& b) {
    SCOPED_TRACE(a.m_strName.toStdString());
    EXPECT_EQ(a.m_kind, b.m_kind);
    EXPECT_EQ(a.m_strName, b.m_strName);
    EXPECT_EQ(a.m_nLayerShift, b.m_nLayerShift);
    EXPECT_EQ(a.m_nAttribute, b.m_nAttribute);
    EXPECT_EQ(a.m_nOutside, b.m_nOutside);
    EXPECT_EQ(a.m_centreAdmits, b.m_centreAdmits);
    EXPECT_EQ(a.m_dChance, b.m_dChance);
    EXPECT_EQ(a.m_bStop, b.m_bStop);
    EXPECT_EQ(a.m_nReach, b.m_nReach);
    EXPECT_EQ(a.m_nPatternCols, b.m_nPatternCols);
    EXPECT_EQ(a.m_nPatternRows, b.m_nPatternRows);
    ASSERT_EQ(a.m_cases.size(), b.m_cases.size());
    for (unsigned nCase = 0; nCase < a.m_cases.size(); ++nCase)
        EXPECT_EQ(a.WeightedTiles(nCase), b.WeightedTiles(nCase)) << "case " << nCase;
    ASSERT_EQ(a.m_conditions.size(), b.m_conditions.size());
    for (const auto& condition : a.m_conditions)
        EXPECT_EQ(a.ConditionText(condition.nDx, condition.nDy),
                  b.ConditionText(condition.nDx, condition.nDy));
}

CTerrainRules Read(const QByteArray& text, int nCols, int nRows) {
    CTerrainRules rules;
    const QStringList problems = rules.Read(text, "t.terrain.json", nCols, nRows);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    return rules;
}

// Writes the rules, reads them back and expects the same rules; gives the text.
QByteArray RoundTrip(const CTerrainRules& rules, int nCols, int nRows) {
    const QByteArray text = CTerrainRulesWriter::Write(rules.Rules(), nCols, nRows);
    const CTerrainRules again = Read(text, nCols, nRows);
    EXPECT_EQ(again.Rules().size(), rules.Rules().size()) << text.toStdString();
    for (std::size_t i = 0; i < std::min(again.Rules().size(), rules.Rules().size()); ++i)
        ExpectSameRule(rules.Rules()[i], again.Rules()[i]);
    return text;
}

TEST(TerrainRulesWriterTest, TheExampleFileIsWrittenBackByteForByteAndReadsAsTheSameRules) {
    QFile file(QStringLiteral(TARVEL_EXAMPLES "/lake-tiles.terrain.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray example = file.readAll();
    const CTerrainRules rules = Read(example, 8, 9);
    ASSERT_EQ(rules.Rules().size(), 6u);
    EXPECT_EQ(RoundTrip(rules, 8, 9).toStdString(), example.toStdString());
}

TEST(TerrainRulesWriterTest, EveryPartOfARuleSurvivesWritingAndReading) {
    const char* const rules[] = {
        // Weights, a centre that is not a value, an outside value, chance and stop.
        R"({"kind": "pattern", "layer": "tile2", "outside": 7, "pattern": ["!3"],
            "tiles": [{"tile": 5, "weight": 1000000}, 0, {"tile": 64, "weight": 2}],
            "chance": 0.125, "stop": true})",
        // A pattern wider than high whose edges hold nothing but "*", and a centre of any value.
        R"({"name": "wide", "kind": "pattern", "layer": "tile1",
            "pattern": ["* * 4 * * * *", "* * * * * * *", "!0 * * * * * *"], "tiles": [1]})",
        // A 7 x 7 pattern.
        R"({"kind": "pattern", "layer": "tile1", "pattern": ["1 * * * * * 2", "* * * * * * *",
            "* * * * * * *", "* * * 9 * * *", "* * * * * * *", "* * * * * * *",
            "3 * * * * * !4"], "tiles": [8]})",
        // An edge set with some cases, named in another order than the canonical.
        R"({"name": "q\"uote\\ back\nline\u0001 물", "kind": "edge", "attribute": 255,
            "layer": "tile1", "cases": {"W N": [2, 3], "none": [4], "N E S W": [{"tile": 9,
            "weight": 3}]}})",
        // A blob set of corner cases, outside 0, a tiny chance.
        R"({"kind": "blob", "attribute": 0, "layer": "tile2", "outside": 0, "chance": 1e-07,
            "cases": {"N NE E SE S SW W NW": [1], "S SW W": [2], "NE N E": [3]}})",
    };
    for (const char* pszRule : rules) {
        const CTerrainRules read = Read(RulesFile(pszRule), 8, 8);
        ASSERT_EQ(read.Rules().size(), 1u) << pszRule;
        const QByteArray text = RoundTrip(read, 8, 8);
        // The canonical form is a fixed point.
        EXPECT_EQ(CTerrainRulesWriter::Write(Read(text, 8, 8).Rules(), 8, 8), text);
    }
}

TEST(TerrainRulesWriterTest, TheCanonicalFormKeepsTheDocumentedOrderAndLines) {
    const CTerrainRules read =
        Read(RulesFile(R"({"stop": true, "cases": {"S": [3], "none": [1]}, "layer": "tile1",
                      "attribute": 51, "kind": "edge", "name": "water"},
                     {"tiles": [2], "pattern": ["* 51 *", "* 1 *", "* * *"], "kind": "pattern",
                      "layer": "tile2", "outside": 0})"),
             8, 8);
    EXPECT_EQ(CTerrainRulesWriter::Write(read.Rules(), 8, 8).toStdString(),
              "{\n"
              "  \"format\": \"tarvel terrain rules\",\n"
              "  \"version\": 1,\n"
              "  \"tileset\": {\"cols\": 8, \"rows\": 8},\n"
              "  \"rules\": [\n"
              "    {\n"
              "      \"name\": \"water\",\n"
              "      \"kind\": \"edge\",\n"
              "      \"attribute\": 51,\n"
              "      \"layer\": \"tile1\",\n"
              "      \"outside\": \"same\",\n"
              "      \"stop\": true,\n"
              "      \"cases\": {\"none\": [1], \"S\": [3]}\n"
              "    },\n"
              "    {\n"
              "      \"kind\": \"pattern\",\n"
              "      \"layer\": \"tile2\",\n"
              "      \"outside\": 0,\n"
              "      \"pattern\": [\"* 51 *\", \"* 1 *\", \"* * *\"],\n"
              "      \"tiles\": [2]\n"
              "    }\n"
              "  ]\n"
              "}\n");
}

} // namespace
