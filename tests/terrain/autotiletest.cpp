/*
 * Runs the command-line tool's autotile and copy commands on a lake map and compares exit codes,
 * messages and written bytes. Each test starts from a map stripped of its tiles, so that tiles
 * found in the output must have come from the rules. The tool works inside the scratch folder,
 * reading from "lake" and mostly writing to "out", while the untouched examples serve as the
 * expected results.
 */
#include "tempfolder.h"
#include "toolrun.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A file that can't be opened reads as empty; for the map, the size check in SetUp turns that into
// a failure.
QByteArray ExampleFile(const QString& strName) {
    QFile file(QStringLiteral(TARVEL_EXAMPLES "/") + strName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lake example in the folder "lake", its cells holding their attributes alone.
class AutotileTest : public testing::Test {
protected:
    void SetUp() override {
        QDir(folder.path()).mkpath("lake");
        QDir(folder.path()).mkpath("out");
        for (const char* pszName :
             {"lake.wok", "lake.tile", "lake-tiles.png", "lake-tiles.terrain.json"})
            folder.write(QStringLiteral("lake/") + pszName, ExampleFile(pszName));
        QByteArray cells = ExampleFile("lake.map");
        // 24 x 16 cells of four bytes each, 1536 in all; the loop below relies on whole cells.
        ASSERT_EQ(cells.size(), 24 * 16 * 4);
        for (qsizetype i = 0; i < cells.size(); i += 4)
            cells[i + 2] = cells[i + 3] = 0; // Tile2 and Tile1 of the little-endian words
        folder.write("lake/lake.map", cells);
    }
    // GoogleTest builds a new fixture for each test, so a test may change or remove files under
    // "lake" without affecting the others.
    TempFolder folder;
};

TEST_F(AutotileTest, TheExampleReTilesToItsOwnBytesAndTakesItsRulesAlong) {
    const ToolRun run = Tool({"autotile", "lake/lake.wok", "out/tiled"}, folder.path());
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    // The input had its tile bytes zeroed, so equality with the untouched example means that the
    // rules restored every tile.
    EXPECT_EQ(folder.read("out/tiled.map"), ExampleFile("lake.map"));
    EXPECT_EQ(folder.read("out/tiled.tile"), ExampleFile("lake.tile"));
    EXPECT_EQ(folder.read("out/lake-tiles.png"), ExampleFile("lake-tiles.png"));
    EXPECT_EQ(folder.read("out/lake-tiles.terrain.json"), ExampleFile("lake-tiles.terrain.json"));

    // Re-tiled again, the map keeps its bytes.
    ASSERT_EQ(Tool({"autotile", "out/tiled.wok", "out/again.wok"}, folder.path()).nExit, 0);
    EXPECT_EQ(folder.read("out/again.map"), ExampleFile("lake.map"));
}

TEST_F(AutotileTest, RulesWithAFaultWriteNothingAndSayWhere) {
    QByteArray rules = folder.read("lake/lake-tiles.terrain.json");
    // If the example no longer held this exact text, nothing would be replaced and the run would
    // not fail as expected. The line number in the message below also depends on the example's
    // layout.
    rules.replace("\"tiles\": [67]", "\"tiles\": [73]");
    folder.write("lake/lake-tiles.terrain.json", rules);
    const ToolRun run = Tool({"autotile", "lake/lake.wok", "out/tiled.wok"}, folder.path());
    EXPECT_EQ(run.nExit, 1);
    EXPECT_EQ(run.err, "lake-tiles.terrain.json, line 25: tile 73 is past the tileset's 72 "
                       "tiles; the rule is left out.\nNothing is written.\n");
    EXPECT_TRUE(QDir(folder.file("out")).isEmpty());

    // The rules stay removed from here on, so the last run shows that a named file that is missing
    // gets its own message.
    QFile::remove(folder.file("lake/lake-tiles.terrain.json"));
    const ToolRun missing = Tool({"autotile", "lake/lake.wok", "out/tiled.wok"}, folder.path());
    EXPECT_EQ(missing.nExit, 1);
    EXPECT_EQ(missing.err, "lake.wok has no terrain rules: lake-tiles.terrain.json is missing or "
                           "empty beside its tileset. Name a rules file with --rules.\n");
    EXPECT_TRUE(QDir(folder.file("out")).isEmpty());

    const ToolRun named =
        Tool({"autotile", "lake/lake.wok", "out/tiled.wok", "--rules", "nope.json"}, folder.path());
    EXPECT_EQ(named.nExit, 1);
    EXPECT_EQ(named.err, "nope.json was not found.\n");
    EXPECT_TRUE(QDir(folder.file("out")).isEmpty());
}

TEST_F(AutotileTest, RulesNamedOnTheCommandLineAreUsedAndGoAlongAsTheTilesets) {
    // The rule puts tile 3 wherever the attribute is not 1; its 8 x 9 tileset size agrees with the
    // 72 tiles named in the test above.
    const QByteArray rules = R"({"format": "tarvel terrain rules", "version": 1,
        "tileset": {"cols": 8, "rows": 9},
        "rules": [{"kind": "pattern", "layer": "tile1", "pattern": ["!1"], "tiles": [3]}]})";
    folder.write("mine.json", rules);
    const ToolRun run =
        Tool({"autotile", "lake/lake.wok", "out/tiled.wok", "--rules", "mine.json"}, folder.path());
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    const QByteArray before = folder.read("lake/lake.map");
    const QByteArray after = folder.read("out/tiled.map");
    ASSERT_EQ(after.size(), before.size());
    int nTiled = 0;
    for (qsizetype i = 0; i < after.size(); i += 4) {
        // Byte 1 of a cell holds the attribute and byte 3 its Tile1: a cell with attribute 1 keeps
        // 0, one with attribute 2 gets 3.
        const bool bGrass = before[i + 1] == 1;
        EXPECT_EQ(after[i + 3], bGrass ? 0 : 3) << i / 4;
        nTiled += !bGrass;
    }
    // Without this, a map of nothing but grass would pass the loop with the rule never applied.
    EXPECT_GT(nTiled, 50);
    EXPECT_EQ(folder.read("out/lake-tiles.terrain.json"), rules);

    // Command lines that are wrong in themselves exit with 2, not 1: no output name, --rules
    // without a file, and a rules file given without --rules.
    for (const QStringList& args : {QStringList{"autotile", "lake/lake.wok"},
                                    QStringList{"autotile", "lake/lake.wok", "o.wok", "--rules"},
                                    QStringList{"autotile", "lake/lake.wok", "o.wok", "mine.json"}})
        EXPECT_EQ(Tool(args, folder.path()).nExit, 2) << args.join(' ').toStdString();
}

TEST_F(AutotileTest, CopyTakesTheRulesAlongButNeverOverAnotherRulesFile) {
    ASSERT_EQ(Tool({"copy", "lake/lake.wok", "out/copied.wok"}, folder.path()).nExit, 0);
    EXPECT_EQ(folder.read("out/lake-tiles.terrain.json"), ExampleFile("lake-tiles.terrain.json"));

    QDir(folder.path()).mkpath("other");
    // A differing file under the same name makes the copy warn but still succeed, and that file
    // keeps its bytes.
    folder.write("other/lake-tiles.terrain.json", "{}");
    const ToolRun run = Tool({"copy", "lake/lake.wok", "other/copied.wok"}, folder.path());
    EXPECT_EQ(run.nExit, 0);
    EXPECT_EQ(run.err, "copied.wok will open with the lake-tiles.terrain.json already in its "
                       "folder, which is not the terrain rules this map uses.\n");
    EXPECT_EQ(folder.read("other/lake-tiles.terrain.json"), "{}");
}

} // namespace
