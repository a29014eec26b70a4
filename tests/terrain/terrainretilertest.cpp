/*
 * Checks re-tiling first on hand-made maps with known tiles, then on a random map where different
 * ways to the same result must agree. Rules are read from JSON text, the retiler computes a list
 * of cell changes without touching the map, and Apply writes them through the writer. The random
 * tests compare whole-map, rectangle, threaded and preview results with each other, which works
 * only if a cell's tile follows from the attributes around it and not from earlier tiles or the
 * order of the work.
 */
#include "terrainretiler.h"
#include "cellword.h"
#include "rawmapwriter.h"
#include "terrainfixture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using namespace TerrainFixture;

namespace {

// Each edge case's tile is its case bits (N 1, E 2, S 4, W 8) plus one.
std::string EdgeSet(const std::string& strOutside) {
    // The outside value is spliced in as JSON, so "same" must bring its own quotes while a number
    // stands bare.
    return R"({"kind": "edge", "attribute": 51, "layer": "tile1", "outside": )" + strOutside +
           R"(, "cases": {"none": [1], "N": [2], "E": [3], "N E": [4], "S": [5], "N S": [6],
              "E S": [7], "N E S": [8], "W": [9], "N W": [10], "E W": [11], "N E W": [12],
              "S W": [13], "N S W": [14], "E S W": [15], "N E S W": [16]}})";
}

// Ten of the blob cases have a tile here; a cell in another case keeps the tile it had.
const char* const pszBlobSet =
    R"({"kind": "blob", "attribute": 51, "layer": "tile1", "outside": OUTSIDE, "cases": {
        "N NE E W NW": [1], "E SE S": [2], "E SE S SW W": [3], "S SW W": [4],
        "N NE E S": [5], "N S W NW": [6], "N": [7], "N E": [8], "W": [9],
        "N NE E SE S SW W NW": [10]}})";

std::string BlobSet(const std::string& strOutside) {
    std::string strSet = pszBlobSet;
    // 7 is the length of the placeholder OUTSIDE.
    strSet.replace(strSet.find("OUTSIDE"), 7, strOutside);
    return strSet;
}

TEST(TerrainRetilerTest, AnEdgeSetTilesEachCellByItsFourNeighboursAndTheMapEdge) {
    const struct {
        const char* pszOutside;
        std::vector<std::string> expected;
    } cases[] = {{"0", {"7 9 0", "2 0 5", "0 3 10"}},
                 {"\"same\"", {"16 10 0", "10 0 7", "0 7 16"}}};
    // For example, the top left cell has the attribute to its east and south: 2 + 4 + 1 = 7 with 0
    // outside. With "same" the map edge counts as north and west too, so all four bits are set and
    // the tile is 16.
    for (const auto& c : cases) {
        CMapData map;
        SetAttributes(map, {"51 51 0", "51 0 51", "0 51 51"});
        RetileWholeMap(ReadRules(map, EdgeSet(c.pszOutside)), map);
        EXPECT_EQ(LayerRows(map, TILE1_SHIFT), c.expected) << "outside " << c.pszOutside;
    }
}

TEST(TerrainRetilerTest, EveryEdgeCaseHasTheTileItsNameGivesIt) {
    for (unsigned nBits = 0; nBits < 16; ++nBits) {
        // The bits put 51 on the four sides of the middle cell while the corners stay 0. Bits 5,
        // north and south, must give tile 6.
        const auto v = [&](unsigned nBit) { return nBits & nBit ? "51" : "0"; };
        CMapData map;
        SetAttributes(map, {std::string("0 ") + v(1) + " 0", std::string(v(8)) + " 51 " + v(2),
                            std::string("0 ") + v(4) + " 0"});
        RetileWholeMap(ReadRules(map, EdgeSet("0")), map);
        EXPECT_EQ(Tile1Of(map.MapCell(1, 1)), nBits + 1) << "case bits " << nBits;
    }
}

TEST(TerrainRetilerTest, ABlobSetCountsACornerOnlyWithBothEdgesBesideIt) {
    CMapData map;
    // Cell (1,1) has 51 at both lower corners but 0 below it, so neither corner counts and its
    // case is "N NE E W NW", tile 1. Cell (3,2) likewise drops its north-west corner and is plain
    // "W", tile 9.
    SetAttributes(map, {"51 51 51 0", "51 51 51 0", "51 0 51 51"}, MakeCellWord(0, 0, 0, 9));
    RetileWholeMap(ReadRules(map, BlobSet("0")), map);
    EXPECT_EQ(LayerRows(map, TILE1_SHIFT),
              (std::vector<std::string>{"2 3 4 0", "5 1 6 0", "7 0 8 9"}));
    // Only Tile1 is the set's.
    EXPECT_EQ(LayerRows(map, OBJECT_SHIFT),
              (std::vector<std::string>{"9 9 9 9", "9 9 9 9", "9 9 9 9"}));

    // All 256 neighbour combinations must fold into 47 cases. A corner is free only between two
    // set edges, so counting by the number of edges gives 1 + 4 + 10 + 16 + 16 = 47.
    std::set<unsigned> blobCases;
    for (unsigned nBits = 0; nBits < 256; ++nBits)
        blobCases.insert(CTerrainRule::BlobCase(nBits));
    EXPECT_EQ(blobCases.size(), 47u);
}

TEST(TerrainRetilerTest, PatternRulesRunInOrderLaterOnesWritingOverEarlierUntilOneStops) {
    CMapData map;
    SetAttributes(map, {"2 1 1 1", "1 1 2 1", "1 1 1 1"}, MakeCellWord(1, 1, 0, 3));
    // Cell (0,1) first gets Tile1 5, then 6 because a 2 lies above it. The two cells of attribute
    // 2 get Tile2 7 and stop there, so the next rule's 8 does not reach them. The wide pattern
    // then writes tile 0 over the 8 wherever a 2 lies two cells to the left; columns 0 and 1 find
    // theirs outside the map. The last rule matches but has chance 0, so no 9 may appear.
    const CTerrainRules rules = ReadRules(map, R"(
        {"kind": "pattern", "layer": "tile1", "pattern": ["1"], "tiles": [5]},
        {"kind": "pattern", "layer": "tile1", "pattern": ["* 2 *", "* 1 *", "* * *"],
         "tiles": [6]},
        {"kind": "pattern", "layer": "tile2", "pattern": ["!1"], "tiles": [7], "stop": true},
        {"kind": "pattern", "layer": "tile2", "pattern": ["*"], "tiles": [8]},
        {"kind": "pattern", "layer": "tile2", "outside": 2,
         "pattern": ["* * * * *", "* * * * *", "2 * 1 * *", "* * * * *", "* * * * *"],
         "tiles": [0]},
        {"kind": "pattern", "layer": "tile1", "pattern": ["1"], "tiles": [9], "chance": 0})");
    // The widest condition looks two cells to the left.
    EXPECT_EQ(rules.Reach(), 2);
    RetileWholeMap(rules, map);
    EXPECT_EQ(LayerRows(map, TILE1_SHIFT),
              (std::vector<std::string>{"1 5 5 5", "6 5 1 5", "5 5 6 5"}));
    EXPECT_EQ(LayerRows(map, TILE2_SHIFT),
              (std::vector<std::string>{"7 0 0 8", "0 0 7 8", "0 0 8 8"}));
    EXPECT_EQ(LayerRows(map, OBJECT_SHIFT),
              (std::vector<std::string>{"3 3 3 3", "3 3 3 3", "3 3 3 3"}));
    // Re-tiling must leave the attributes alone, as they are what the rules match.
    EXPECT_EQ(LayerRows(map, ATTR_SHIFT),
              (std::vector<std::string>{"2 1 1 1", "1 1 2 1", "1 1 1 1"}));
}

TEST(TerrainRetilerTest, OneCellAndEmptyMapsTakeTheMapEdgeAsTheSetSays) {
    const struct {
        std::string strRules;
        int nExpected;
    } cases[] = {{EdgeSet("\"same\""), 16},
                 {EdgeSet("0"), 1},
                 {BlobSet("\"same\""), 10},
                 {BlobSet("0"), 0}}; // the blob set has no tile for "none"
    for (const auto& c : cases) {
        CMapData map;
        // The lone cell's neighbours are all outside the map, so "same" sets every bit and 0 sets
        // none.
        SetAttributes(map, {"51"});
        RetileWholeMap(ReadRules(map, c.strRules), map);
        EXPECT_EQ(Tile1Of(map.MapCell(0, 0)), c.nExpected) << c.strRules;
    }

    CMapData empty;
    // No rows give a 0 x 0 map, but the tileset is still 8 x 8, so the rules read without a fault.
    SetAttributes(empty, {});
    const CTerrainRules rules = ReadRules(empty, EdgeSet("0"));
    EXPECT_TRUE(CTerrainRetiler::RetileMap(rules, empty).empty());
    // The rectangle reaches past the empty map on every side and must still yield no change.
    EXPECT_TRUE(CTerrainRetiler::Retile(rules, empty, CRect(-2, -2, 5, 5)).empty());
}

// A map of random attributes of 0, 1, 2 and 51, and rules that reach three cells out with
// weights and chances.
class TerrainRetilerRandomTest : public testing::Test {
protected:
    void SetUp() override {
        CMapShape shape;
        shape.nMapCols = 61;
        shape.nMapRows = 47;
        shape.nTileCols = shape.nTileRows = 8;
        // Reset gives the map its size, so it must come before the cells are filled and before the
        // rules are read against the tileset.
        writer.Reset(shape);
        for (int i = 0; i < map.MapCellCount(); ++i)
            writer.MapCells()[i] = RandomWord();
        // The first two write both tile layers everywhere, the others over them.
        rules = ReadRules(map, R"(
            {"kind": "pattern", "layer": "tile1", "pattern": ["*"], "tiles": [30]},
            {"kind": "pattern", "layer": "tile2", "pattern": ["*"], "tiles": [31]},)" +
                                   BlobSet("0") + "," + EdgeSet("\"same\"") + R"(,
            {"kind": "pattern", "layer": "tile2", "pattern": ["!51"],
             "tiles": [{"tile": 3, "weight": 5}, {"tile": 4, "weight": 1}, 0]},
            {"kind": "pattern", "layer": "tile1", "chance": 0.5, "outside": 51, "pattern": [
                "2 * * * * * *", "* * * * * * *", "* * * * * * *", "* * * 1 * * *",
                "* * * * * * *", "* * * * * * *", "* * * * * * !0"], "tiles": [20, 21]})");
        // The corner conditions of the 7 x 7 pattern lie three cells from its centre.
        ASSERT_EQ(rules.Reach(), 3);
    }
    DWORD RandomWord() {
        static const BYTE values[] = {0, 1, 2, 51};
        return MakeCellWord(BYTE(random()), BYTE(random()), values[random() % 4], BYTE(random()));
    }

    // The fixed seed makes the generator give the same numbers in every run. The writer is bound
    // to the map, so the map must be declared before it.
    std::mt19937 random{20270103};
    CMapData map;
    CRawMapWriter writer{map};
    CTerrainRules rules;
};

TEST_F(TerrainRetilerRandomTest, ReTilingAgainChangesNothing) {
    const auto changes = CTerrainRetiler::RetileMap(rules, map);
    // Without this, a retiler that did nothing would pass the check below.
    EXPECT_GT(changes.size(), std::size_t(map.MapCellCount() / 2));
    CTerrainRetiler::Apply(writer, changes);
    // An empty second pass also means that weighted and chance picks repeat for a cell instead of
    // being drawn afresh.
    EXPECT_TRUE(CTerrainRetiler::RetileMap(rules, map).empty());
}

TEST_F(TerrainRetilerRandomTest, TheTilesFollowFromTheAttributesAloneOnAnyNumberOfThreads) {
    const auto whole = CTerrainRetiler::Retile(
        rules, map, CRect(0, 0, map.Shape().nMapCols, map.Shape().nMapRows));
    // 200 threads are more than the map has columns or rows. The lists are compared as they stand,
    // so the order of the changes must not depend on the threads either.
    for (const int nThreads : {1, 3, 16, 200})
        EXPECT_EQ(CTerrainRetiler::RetileMap(rules, map, nThreads), whole) << nThreads;

    // Other tiles beneath the same attributes re-tile to the same words.
    CTerrainRetiler::Apply(writer, whole);
    // A copy is needed because the loop below overwrites the map these words come from.
    std::vector<DWORD> tiled(map.MapCells(), map.MapCells() + map.MapCellCount());
    for (int i = 0; i < map.MapCellCount(); ++i)
        writer.MapCells()[i] =
            WithCellByte(RandomWord(), ATTR_SHIFT, AttrOf(tiled[std::size_t(i)]));
    RetileWholeMap(rules, map);
    for (int i = 0; i < map.MapCellCount(); ++i) {
        // The mask keeps the two tile bytes. The object byte was filled at random above and
        // re-tiling does not restore it.
        const DWORD dwMask = 0xFFFF0000;
        ASSERT_EQ(map.MapCells()[i] & dwMask, tiled[std::size_t(i)] & dwMask) << i;
    }
}

TEST_F(TerrainRetilerRandomTest, ReTilingAChangedRectangleGivesWhatTheWholeMapWould) {
    RetileWholeMap(rules, map);
    // The edits build on each other, so an error left by one round would show in the whole-map
    // check of that round.
    for (int nEdit = 0; nEdit < 40; ++nEdit) {
        // Rectangles at and past the map's edges too.
        const int nLeft = int(random() % 70) - 5;
        const int nTop = int(random() % 55) - 5;
        // Right and bottom are exclusive, so a rectangle is 1 to 6 cells each way. Left runs from
        // -5 to 64 on a map of 61 columns, so some lie wholly outside.
        const CRect rect(nLeft, nTop, nLeft + 1 + int(random() % 6), nTop + 1 + int(random() % 6));
        const CMapShape& shape = map.Shape();
        for (int nCol = std::max(0, rect.left); nCol < std::min(shape.nMapCols, rect.right); ++nCol)
            for (int nRow = std::max(0, rect.top); nRow < std::min(shape.nMapRows, rect.bottom);
                 ++nRow)
                writer.MapCell(nCol, nRow) =
                    WithCellByte(map.MapCell(nCol, nRow), ATTR_SHIFT, AttrOf(RandomWord()));
        // The rectangle covers only the edited cells, but tiles up to three cells around it can
        // change, and Retile has to find those too.
        const auto changes = CTerrainRetiler::Retile(rules, map, rect);
        for (const auto& change : changes)
            ASSERT_NE(change.dwOld, change.dwNew);
        CTerrainRetiler::Apply(writer, changes);
        ASSERT_TRUE(CTerrainRetiler::RetileMap(rules, map).empty()) << "edit " << nEdit;
    }
}

TEST_F(TerrainRetilerRandomTest, WeightsAndChancesShareTheCellsAsTheyAsk) {
    // All cells of attribute 0.
    CMapShape shape;
    // Reset replaces the fixture's random map with one of 90000 cells.
    shape.nMapCols = shape.nMapRows = 300;
    shape.nTileCols = shape.nTileRows = 8;
    writer.Reset(shape);
    rules = ReadRules(map, R"(
        {"kind": "pattern", "layer": "tile1", "pattern": ["0"],
         "tiles": [{"tile": 1, "weight": 6}, {"tile": 2, "weight": 2}, {"tile": 3, "weight": 1}]},
        {"kind": "pattern", "layer": "tile2", "pattern": ["*"], "tiles": [9], "chance": 0.25})");
    RetileWholeMap(rules, map);
    std::map<int, int> tile1, tile2;
    for (int i = 0; i < map.MapCellCount(); ++i) {
        ++tile1[Tile1Of(map.MapCells()[i])];
        ++tile2[Tile2Of(map.MapCells()[i])];
    }
    // The weights 6, 2 and 1 add up to 9, so 90000 cells share out as 60000, 20000 and 10000;
    // chance 0.25 gives 22500. The margins are more than six standard deviations of independent
    // draws.
    EXPECT_NEAR(tile1[1], 60000, 1200);
    EXPECT_NEAR(tile1[2], 20000, 800);
    EXPECT_NEAR(tile1[3], 10000, 600);
    EXPECT_NEAR(tile2[9], 22500, 900);
    // Cells the chance passes over must keep Tile2 0.
    EXPECT_EQ(tile2[0] + tile2[9], 90000);
}

} // namespace

// Each round asks for the preview, then really paints and re-tiles, and compares the two. The
// painted map is kept for the next round, which therefore starts from a fully tiled map.
TEST_F(TerrainRetilerRandomTest, APreviewGivesWhatThePaintAndItsReTileWould) {
    RetileWholeMap(rules, map);
    for (int nPaint = 0; nPaint < 30; ++nPaint) {
        const int nLeft = int(random() % 66) - 3;
        const int nTop = int(random() % 52) - 3;
        const CRect rect(nLeft, nTop, nLeft + 1 + int(random() % 3), nTop + 1 + int(random() % 3));
        const BYTE nAttr = AttrOf(RandomWord());
        const std::vector<DWORD> before(map.MapCells(), map.MapCells() + map.MapCellCount());
        const auto preview = CTerrainRetiler::Preview(rules, map, rect, nAttr);
        ASSERT_EQ(std::vector<DWORD>(map.MapCells(), map.MapCells() + map.MapCellCount()), before);

        // The paint, and the re-tile the terrain brush makes of it.
        for (int i = 0; i < map.MapCellCount(); ++i) {
            // Cells are stored column by column: with 47 rows, index 50 is column 1, row 3.
            const int nCol = i / map.Shape().nMapRows;
            const int nRow = i % map.Shape().nMapRows;
            if (nCol >= rect.left && nCol < rect.right && nRow >= rect.top && nRow < rect.bottom)
                writer.MapCells()[i] = WithCellByte(before[std::size_t(i)], ATTR_SHIFT, nAttr);
        }
        CTerrainRetiler::Apply(writer, CTerrainRetiler::Retile(rules, map, rect));
        // One entry per changed cell in index order, from the word before the paint to the final
        // one. The preview must merge paint and re-tile in the same way and leave out cells that
        // end up as they were.
        std::vector<CTerrainRetiler::CCellChange> done;
        for (int i = 0; i < map.MapCellCount(); ++i)
            if (map.MapCells()[i] != before[std::size_t(i)])
                done.push_back({i, before[std::size_t(i)], map.MapCells()[i]});
        ASSERT_EQ(preview, done) << "paint " << nPaint;
    }
}
