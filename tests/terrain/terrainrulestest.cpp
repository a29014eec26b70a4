/*
 * Feeds rules files with one fault each to the reader and checks the message, its line number and
 * how many rules stay in use. Most texts come from RulesFile, with a good rule first and the
 * faulty one after it, so the survivor can be told by its name. Two further tests check the index
 * that gives the rules for a centre value, and that the example file reads without a fault.
 */
#include "terrainfixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace TerrainFixture;

namespace {

// Tile 2 fits the tilesets used here, so this rule adds no fault of its own. Its name is how the
// checks recognise it as the survivor.
const char* const pszGoodRule =
    R"({"name": "good", "kind": "pattern", "layer": "tile1", "pattern": ["1"], "tiles": [2]})";

// Each fault is reported with the file's name and the line; a fault in one rule leaves the
// others in use, a fault in the file as a whole leaves none.
TEST(TerrainRulesTest, AFaultNamesTheFileAndTheLineAndLeavesOutOnlyWhatItSpoils) {
    const std::string strGood = pszGoodRule;
    const struct {
        const char* pszWhat;
        QByteArray text;
        // A part of the message is enough; many cases leave out the file name in front or the
        // ending that says what became of the rule.
        const char* pszMessage;
        // 0 where the fault spoils the whole file, 1 where the good rule must remain. An unknown
        // member at the top of the file is merely ignored, so it leaves 1 as well.
        std::size_t nRulesLeft;
    } cases[] = {
        {"empty file", "", "t.terrain.json, line 1: the text ends where a value should be", 0},
        {"syntax", RulesFile(strGood + ",\n    {\"kind\": \"edge\",, }"),
         "t.terrain.json, line 7: a member name in double quotes is expected; no rule is used.", 0},
        {"trailing comma", RulesFile(strGood + ","), "line 7: a value is expected", 0},
        {"twice", "{\"version\": 1,\n \"version\": 1}",
         "line 2: \"version\" appears twice in one object", 0},
        {"not utf-8", "{\"format\": \"\xff\"}", "line 1: a string is not valid UTF-8", 0},
        {"deep", QByteArray(100, '['), "line 1: nested more than 64 levels deep", 0},
        {"not an object", "[1, 2]", "line 1: a rules file is one object; no rule is used.", 0},
        {"other format", "{\"format\": \"tiled\", \"version\": 1}",
         "line 1: \"format\" is not \"tarvel terrain rules\"", 0},
        {"newer", RulesFile(strGood).replace("\"version\": 1", "\"version\": 2"),
         "t.terrain.json, line 3: the file is of version 2, newer than this program's 1; no "
         "rule is used.",
         0},
        {"other grid", RulesFile(strGood).replace("\"cols\": 8", "\"cols\": 4"),
         "line 4: the rules are for a tileset of 4 x 8 tiles, the map's is 8 x 8", 0},
        {"past the tileset",
         RulesFile(strGood + ",\n{\"kind\": \"pattern\", \"layer\": \"tile1\",\n\"pattern\": "
                             "[\"1\"], \"tiles\": [3,\n 65]}"),
         "t.terrain.json, line 9: tile 65 is past the tileset's 64 tiles; the rule is left out.",
         1},
        {"unknown member",
         RulesFile(strGood + ",\n{\"kind\": \"pattern\", \"layer\": \"tile1\", \"chanse\": 1}"),
         "line 7: \"chanse\" is no member of a pattern rule; the rule is left out.", 1},
        {"corner without its edges",
         RulesFile(strGood + ",\n{\"kind\": \"blob\", \"attribute\": 3, \"layer\": \"tile2\","
                             "\n \"cases\": {\"N\": [1],\n \"N NE\": [2]}}"),
         "line 9: \"N NE\" is no blob case: a corner counts only with both edges beside it", 1},
        {"diagonal in an edge set",
         RulesFile(strGood + ",\n{\"kind\": \"edge\", \"attribute\": 3, \"layer\": \"tile2\","
                             " \"cases\": {\"N NE\": [2]}}"),
         "line 7: \"N NE\" is no case", 1},
        {"one case twice",
         RulesFile(strGood + ",\n{\"kind\": \"edge\", \"attribute\": 3, \"layer\": \"tile2\","
                             " \"cases\": {\"N E\": [2], \"E N\": [3]}}"),
         "line 7: the case \"E N\" is named twice", 1},
        {"even pattern",
         RulesFile(strGood + ",\n{\"kind\": \"pattern\", \"layer\": \"tile1\", \"pattern\": "
                             "[\"1 1\"], \"tiles\": [1]}"),
         "line 7: every pattern row has the same 1, 3, 5 or 7 conditions", 1},
        {"bad condition",
         RulesFile(strGood + ",\n{\"kind\": \"pattern\", \"layer\": \"tile1\", \"pattern\": "
                             "[\"* * *\", \"* 1 *\", \"* x *\"], \"tiles\": [1]}"),
         "line 7: \"x\" is no condition", 1},
        {"bad layer",
         RulesFile(strGood + ",\n{\"kind\": \"pattern\", \"layer\": \"object\", \"pattern\": "
                             "[\"1\"], \"tiles\": [1]}"),
         "line 7: \"layer\" is \"tile1\" or \"tile2\"", 1},
        {"chance past 1",
         RulesFile(strGood + ",\n{\"kind\": \"pattern\", \"layer\": \"tile1\", \"pattern\": "
                             "[\"1\"], \"tiles\": [1], \"chance\": 1.5}"),
         "line 7: \"chance\" is a number from 0 to 1", 1},
        {"no tiles",
         RulesFile(strGood + ",\n{\"kind\": \"pattern\", \"layer\": \"tile1\", \"pattern\": "
                             "[\"1\"], \"tiles\": []}"),
         "line 7: tiles must be a list of at least one tile", 1},
        {"weight 0",
         RulesFile(strGood + ",\n{\"kind\": \"pattern\", \"layer\": \"tile1\", \"pattern\": "
                             "[\"1\"], \"tiles\": [{\"tile\": 1, \"weight\": 0}]}"),
         "line 7: \"weight\" must be a whole number from 1 to 1000000", 1},
        {"unknown top member", RulesFile(strGood).replace("\"rules\"", "\"extra\": 1,\n\"rules\""),
         "line 5: \"extra\" is no member of a rules file; it is ignored.", 1},
    };
    for (const auto& c : cases) {
        CTerrainRules rules;
        const QStringList problems = rules.Read(c.text, "t.terrain.json", 8, 8);
        // Exactly one message, even where more is amiss: the rule with "chanse" also lacks its
        // pattern and tiles. The assertion also guards the access to the first message below.
        ASSERT_EQ(problems.size(), 1) << c.pszWhat << ": " << problems.join('\n').toStdString();
        EXPECT_TRUE(problems[0].contains(QString::fromUtf8(c.pszMessage)))
            << c.pszWhat << ": " << problems[0].toStdString();
        EXPECT_EQ(rules.Rules().size(), c.nRulesLeft) << c.pszWhat;
        // With no rule left there is no first one to look at.
        if (c.nRulesLeft) {
            EXPECT_EQ(rules.Rules()[0].m_strName, "good") << c.pszWhat;
        }
    }
}

TEST(TerrainRulesTest, ARuleIsIndexedByTheCentreValuesItCanMatch) {
    CMapData map;
    // The cell's value plays no part; the map is there to give ReadRules its 8 x 8 tileset.
    SetAttributes(map, {"0"});
    const CTerrainRules rules = ReadRules(map, std::string(pszGoodRule) + R"(,
        {"kind": "pattern", "layer": "tile1", "pattern": ["!1"], "tiles": [2]},
        {"kind": "edge", "attribute": 51, "layer": "tile1", "cases": {"none": [1]}},
        {"kind": "pattern", "layer": "tile1", "pattern": ["1 * *", "* * *", "* * *"],
         "tiles": [2]})");
    // By position in the file, rule 0 admits a centre of 1, rule 1 anything but 1, rule 2 just 51,
    // and rule 3 any value, as its centre is "*". So 1 gives rules 0 and 3, and 51 gives 1, 2 and
    // 3. The lists keep the file's order, which matters because later rules write over earlier
    // ones.
    EXPECT_EQ(rules.RulesFor(1), (std::vector<int>{0, 3}));
    EXPECT_EQ(rules.RulesFor(0), (std::vector<int>{1, 3}));
    EXPECT_EQ(rules.RulesFor(51), (std::vector<int>{1, 2, 3}));
    // The 3 x 3 pattern and the edge set both look one cell out.
    EXPECT_EQ(rules.Reach(), 1);
}

TEST(TerrainRulesTest, TheExampleReadsWithoutAFault) {
    // TARVEL_EXAMPLES must be a string literal, as it is joined to the file name at compile time.
    QFile file(TARVEL_EXAMPLES "/lake-tiles.terrain.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    CTerrainRules rules;
    // The size given must be the example's own 8 x 9, since another grid is reported as a fault.
    // Comparing with an empty list makes a failure print the messages.
    EXPECT_EQ(rules.Read(file.readAll(), "lake-tiles.terrain.json", 8, 9), QStringList());
    EXPECT_EQ(rules.Rules().size(), 6u);
}

} // namespace
