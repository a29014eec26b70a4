// tarvel-tool export and import on the command line.

#include "fixturewriter.h"
#include "mapfixture.h"
#include "tempfolder.h"
#include "toolrun.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Each test starts from a saved level.wok in the folder's root with empty folders tiled and back
// beside it. The tool runs with that root as its working folder, so the command lines use relative
// names and the messages repeat them as given.
class ToolTest : public testing::Test {
protected:
    void SetUp() override {
        CMapData map;
        MapFixture::MakeExample(map, rng);
        // Object number 180 lies past the 10 x 10 = 100 tiles of the tileset saved below, so a
        // plain export of this map has exactly one cell to warn about.
        FixtureWriter(map).MapCell(2, 3) = MakeCellWord(0, 0, 0, 180);
        MapFixture::Save(map, folder.path(), "level",
                         MapFixture::TilesetImage(10, 10, 16, 16, map.m_clrTileKey, rng));
        QDir(folder.path()).mkdir("tiled");
        QDir(folder.path()).mkdir("back");
    }
    TempFolder folder;
    std::mt19937 rng{5};
};

TEST_F(ToolTest, ExportAndImportPrintWarningsAndWriteTheFiles) {
    const ToolRun exported = Tool({"export", "level.wok", "tiled/level.tmx"}, folder.path());
    EXPECT_EQ(exported.nExit, 0);
    EXPECT_EQ(exported.out, "");
    // The count is the single cell planted in SetUp. A warning goes to the error stream and leaves
    // the exit status at 0.
    EXPECT_EQ(exported.err, "warning: 1 cells of layer Object hold tile numbers past the "
                            "tileset's 100 tiles; they are left empty.\n");
    EXPECT_EQ(MapFixture::FilesIn(folder.file("tiled")),
              QStringList({"level-attributes.png", "level.tmx"}));

    const ToolRun imported = Tool({"import", "tiled/level.tmx", "back/level.wok"}, folder.path());
    EXPECT_EQ(imported.nExit, 0);
    // Both streams are joined to show in one comparison that the import had nothing to say: the
    // cell past the tileset was already left empty by the export.
    EXPECT_EQ(imported.out + imported.err, "");
    EXPECT_EQ(MapFixture::FilesIn(folder.file("back")),
              QStringList({"level.map", "level.tile", "level.wok", "tiles.png"}));
    // The work file itself comes back byte for byte, although one cell lost its object number on
    // the way.
    EXPECT_EQ(folder.read("back/level.wok"), folder.read("level.wok"));

    // A work file named without extension gets ".wok", as copy and the save dialog give it.
    QDir(folder.path()).mkdir("bare");
    const ToolRun bare = Tool({"import", "tiled/level.tmx", "bare/level"}, folder.path());
    EXPECT_EQ(bare.nExit, 0);
    EXPECT_EQ(MapFixture::FilesIn(folder.file("bare")),
              QStringList({"level.map", "level.tile", "level.wok", "tiles.png"}));
}

TEST_F(ToolTest, AlphaTilesAreAskedForAfterTheNames) {
    const ToolRun alpha =
        Tool({"export", "level.wok", "tiled/level.tmj", "--alpha-tiles"}, folder.path());
    EXPECT_EQ(alpha.nExit, 0) << alpha.err.toStdString();
    EXPECT_EQ(MapFixture::FilesIn(folder.file("tiled")),
              QStringList({"level-attributes.png", "level-keyed.png", "level.tmj"}));
    // The map has to refer to the keyed image, not merely have it lying beside it.
    EXPECT_TRUE(folder.read("tiled/level.tmj").contains("\"image\":\"level-keyed.png\""));

    // A shortened option is not taken for the long one: it counts as a wrong command line, with
    // status 2, and nothing is exported.
    const ToolRun unknown =
        Tool({"export", "level.wok", "tiled/other.tmj", "--alpha"}, folder.path());
    EXPECT_EQ(unknown.nExit, 2);
    EXPECT_FALSE(folder.exists("tiled/other.tmj"));
}

TEST_F(ToolTest, AnExportThatFailsWritingTheMapKeepsTheOldMapAndItsAttributeImage) {
    ASSERT_EQ(Tool({"export", "level.wok", "tiled/level.tmx"}, folder.path()).nExit, 0);
    const QByteArray oldMap = folder.read("tiled/level.tmx");
    const QByteArray oldImage = folder.read("tiled/level-attributes.png");

    // Smaller cells give another attribute image, which fits under the limit; the map does
    // not.
    CMapData map;
    MapFixture::MakeExample(map, rng);
    {
        // The cells shrink from 16 to 8 pixels while the map's arrays are kept, so the second
        // export is a different one under the same output name.
        CMapShape shape = map.Shape();
        shape.nCellWidth = shape.nCellHeight = 8;
        ReshapeFixture(map, shape, FixtureArrays::keep);
    }
    MapFixture::Save(map, folder.path(), "small",
                     MapFixture::TilesetImage(10, 10, 8, 8, map.m_clrTileKey, rng));
    // The limit has to lie between the two files: above the attribute image, which can then be
    // written, and below the map, which then fails. The assertions check this on the first export,
    // so a change in the example that upsets it is reported as such.
    const rlim_t nLimit = 12000;
    ASSERT_GT(oldMap.size(), qsizetype(nLimit));
    ASSERT_LT(oldImage.size(), qsizetype(nLimit));
    const ToolRun run = Tool({"export", "small.wok", "tiled/level.tmx"}, folder.path(),
                             QProcessEnvironment::systemEnvironment(), FileSizeLimit(nLimit));
    EXPECT_EQ(run.nExit, 1) << run.err.toStdString();
    // An attribute image replaced before the map failed would leave the old map with an image that
    // does not belong to it, hence both are compared with their old bytes.
    EXPECT_EQ(folder.read("tiled/level.tmx"), oldMap);
    EXPECT_EQ(folder.read("tiled/level-attributes.png"), oldImage);
    // The listing shows that no half-written or temporary file stays behind either.
    EXPECT_EQ(MapFixture::FilesIn(folder.file("tiled")),
              QStringList({"level-attributes.png", "level.tmx"}));
}

TEST_F(ToolTest, ImportInPartsAndJoinTakeTheirOptions) {
    ASSERT_EQ(Tool({"export", "level.wok", "tiled/level.tmx"}, folder.path()).nExit, 0);
    // The region of 30 x 20 cells is cut into two columns and one row, so each part is 15 x 20
    // cells and the second starts at column 15.
    const ToolRun split = Tool({"import", "tiled/level.tmx", "back/level.wok", "--split", "2x1",
                                "--region", "0,0,30,20", "--bake-bottom", "1"},
                               folder.path());
    EXPECT_EQ(split.nExit, 0) << split.err.toStdString();
    EXPECT_TRUE(split.err.contains("warning: Only the region of 30 x 20 cells from cell (0, 0) is "
                                   "imported.\n"))
        << split.err.toStdString();
    // The first two lines are skipped and the next four compared: the format, the whole size, then
    // one line for each part with its position, size and file.
    EXPECT_EQ(folder.read("back/level.parts").split('\n').mid(2, 4),
              QByteArrayList({"tarvel-parts 1", "size 30 20", "part 0 0 15 20 level-r1c1.wok",
                              "part 15 0 15 20 level-r1c2.wok"}));
    // The baked bottom layer turns up as a wallpaper image of the part.
    EXPECT_TRUE(MapFixture::FilesIn(folder.file("back")).contains("level-r1c2-wallpaper.png"));

    // Joining takes the parts file written above, so this half depends on the import having
    // succeeded.
    const ToolRun joined =
        Tool({"export", "--join", "back/level.parts", "tiled/joined.tmx"}, folder.path());
    EXPECT_EQ(joined.nExit, 0) << joined.err.toStdString();
    EXPECT_TRUE(MapFixture::FilesIn(folder.file("tiled")).contains("joined-attributes.png"));
}

TEST_F(ToolTest, FailuresPrintTheirMessageAndFail) {
    // The map has a wrong orientation and no tile size. A plain import complains about the first,
    // an import as a picture about the second, so one file serves two cases below.
    folder.write("tiled/bad.tmj", "{\"orientation\":\"hexagonal\"}");
    struct Case {
        QStringList args;
        QByteArray err; // empty: the usage text
    } cases[] = {
        {{"export", "missing.wok", "tiled/x.tmx"}, "missing.wok was not found.\n"},
        {{"export", "level.wok", "tiled/x.png"},
         "tiled/x.png is neither a TMX (.tmx) nor a TMJ (.tmj, .json) map.\n"},
        {{"import", "tiled/bad.tmj", "back/x.wok"},
         "tiled/bad.tmj cannot be imported: the map: its orientation is \"hexagonal\"; Tarvel's "
         "maps are orthogonal.\n"},
        {{"import", "tiled/missing.tmx", "back/x.wok"}, "tiled/missing.tmx was not found.\n"},
        {{"export", "level.wok"}, ""},
        {{"import", "a.tmx", "b.wok", "c"}, ""},
        {{"import", "a.tmx", "b.wok", "--split", "0x2"}, ""},
        {{"import", "a.tmx", "b.wok", "--split", "2x"}, ""},
        {{"import", "a.tmx", "b.wok", "--bake-bottom", "-1"}, ""},
        {{"import", "a.tmx", "b.wok", "--region", "1,2,0,4"}, ""},
        {{"import", "a.tmx", "b.wok", "--parts", "2"}, ""},
        {{"import", "a.tmx", "b.wok", "--as-picture", "--as-picture"}, ""},
        {{"import", "tiled/bad.tmj", "back/x.wok", "--as-picture", "--split", "auto"},
         "tiled/bad.tmj cannot be imported: the map: its tiles of 0 x 0 pixels are smaller than "
         "a pixel.\n"},
        {{"export", "--join", "back/missing.parts", "tiled/x.tmx"},
         "back/missing.parts was not found.\n"},
        {{"export", "--join", "level.wok", "tiled/x.tmj"},
         "level.wok cannot be joined: the joined map is written as TMX (.tmx).\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = Tool(c.args, folder.path());
        // An empty text marks a command line that cannot be understood, status 2; a command that
        // is understood but fails gives status 1 and exactly its message.
        if (c.err.isEmpty()) {
            // A command line that is none: the usage text, status 2.
            EXPECT_EQ(run.nExit, 2);
            EXPECT_TRUE(run.err.startsWith("Usage:")) << run.err.toStdString();
        } else {
            EXPECT_EQ(run.nExit, 1);
            EXPECT_EQ(run.err, c.err);
        }
    }
    // Checked once after the loop: no failing import, whichever way it failed, left a file behind.
    EXPECT_EQ(MapFixture::FilesIn(folder.file("back")), QStringList());

    // Help that is asked for goes to the standard output, while the usage text of a wrong command
    // line goes to the error stream.
    const ToolRun help = Tool({"--help"}, folder.path());
    EXPECT_TRUE(help.out.contains("tarvel-tool export FILE.wok OUT.tmx|OUT.tmj"));
    EXPECT_TRUE(help.out.contains("tarvel-tool import IN.tmx|IN.tmj|IN.tmx.gz OUT.wok"));
}

} // namespace
