#include "fixturewriter.h"
#include "modalanswers.h"
#include "newmapfixture.h"
#include "tarveldoc.h"
#include "winapp.h"

#include <gtest/gtest.h>

// Re-tile Map on a map whose every cell the rules change, more than the undo history holds.
TEST(RetileMapTest, AStepLargerThanTheHistoryIsAskedForFirst) {
    CWinApp app{NewMapResources()};
    CTarvelDoc doc;
    CMapShape shape = doc.Shape();
    shape.nMapCols = shape.nMapRows = 2400;
    ReshapeFixture(doc, shape, FixtureArrays::zeroMap);
    // Every other cell holds another Tile2, so that no two neighbours change alike and the
    // step takes 16 bytes a cell.
    for (int i = 0; i < doc.MapCellCount(); ++i)
        FixtureWriter(doc).MapCells()[i] = MakeCellWord(0, BYTE(i % 2), 0, 0);
    doc.m_terrainRulesBytes = R"({"format": "tarvel terrain rules", "version": 1,
        "tileset": {"cols": 10, "rows": 10},
        "rules": [{"kind": "pattern", "layer": "tile1", "pattern": ["0"], "tiles": [7]}]})";
    ASSERT_EQ(doc.ReadTerrainRules(), QStringList());
    const auto tile1Everywhere = [&](BYTE nTile) {
        for (int i = 0; i < doc.MapCellCount(); ++i)
            if (Tile1Of(doc.MapCells()[i]) != nTile)
                return false;
        return true;
    };

    ShownMessage asked;
    {
        ModalAnswers answers({ClickButton(QMessageBox::No, &asked)});
        doc.OnRetileMap();
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_EQ(asked.strText.toStdString(),
              "Re-tiling changes 5,760,000 cells, more than the undo history holds: it will be "
              "the only step left to undo. Re-tile the map?");
    EXPECT_TRUE(tile1Everywhere(0));
    EXPECT_FALSE(doc.CanUndo());

    // An edit before it, which the re-tile's step pushes out of the history.
    FixtureWriter(doc).TileCells()[0] = MakeCellWord(0, 2, 0, 0);
    doc.m_nWorkMode = CTarvelDoc::MODE_TILE2_TO_MAP;
    doc.Stamp(5, 5);
    ASSERT_TRUE(doc.CanUndo());
    {
        ModalAnswers answers({ClickButton(QMessageBox::Yes)});
        doc.OnRetileMap();
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_TRUE(tile1Everywhere(7));
    // Kept alone, and undone whole.
    ASSERT_TRUE(doc.CanUndo());
    doc.OnEditUndo();
    EXPECT_TRUE(tile1Everywhere(0));
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(doc.MapCell(5, 5), MakeCellWord(0, 2, 0, 0));
    doc.OnEditRedo();
    EXPECT_TRUE(tile1Everywhere(7));
}
