/*
 * Runs the diff tool on files written to a temporary folder and checks its output, messages and
 * exit code. The fixture writes the old work file with its map and tile table; a test then writes
 * a changed new one and calls Diff, or calls Tool directly for other arguments. Exit code 0 means
 * no difference, 1 differences and 2 bad input, except that the git driver also ends with 0 when
 * files differ. Cell words hold Tile1, Tile2, attribute and object from the highest byte to the
 * lowest, and maps store their cells column by column.
 */
#include "tempfolder.h"
#include "toolrun.h"
#include "triofiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <gtest/gtest.h>

using namespace WorkFileBytes;

namespace {

class DiffTest : public testing::Test {
protected:
    // Each test starts with default old files. Those that need another old map write over them
    // under the same name.
    void SetUp() override {
        WriteTrio(folder, "old", Header(), TrioWords());
        ASSERT_TRUE(WriteBlueTileset(folder));
    }
    // The tool runs inside the folder, so the short file names work and appear in the messages
    // without a path.
    ToolRun Diff(const QStringList& more = {}) {
        return Tool(QStringList{"diff", "old.wok", "new.wok"} + more, folder.path());
    }
    TempFolder folder;
};

TEST_F(DiffTest, PrintsFieldsThenCellAreasThenTableEntriesThenASummary) {
    struct Case {
        const char* pszWhat;
        // Edits a default header and default words, so a case holds nothing but its differences
        // from the old files.
        std::function<void(Header&, TrioWords&)> edit;
        QByteArray out;
    } cases[] = {
        {"identical", [](Header&, TrioWords&) {}, "No differences.\n"},
        {"a block of cells and a lone one",
         [](Header&, TrioWords& w) {
             // Sets Tile2 to 37 and keeps the other bytes, in 4 columns of 3 rows, 12 cells.
             for (int x = 12; x <= 15; ++x)
                 for (int y = 4; y <= 6; ++y)
                     w.Cell(x, y) = (w.Cell(x, y) & 0xFF00FFFF) | 37 << 16;
             // This cell lies inside the block, so it adds a second change to that area but no
             // cell: 12 and the lone one make 13.
             w.Cell(14, 5) = (w.Cell(14, 5) & 0xFFFF00FF) | 3 << 8;
             w.Cell(29, 29) = 0;
         },
         "cells (12,4)-(15,6): Tile2 0 -> 37 (12 cells); attribute 1 -> 3 (1 cell)\n"
         "cell (29,29): Tile1 4 -> 0; attribute 1 -> 0\n"
         "Changed: 13 cells in 2 areas.\n"},
        {"header fields",
         [](Header& h, TrioWords&) {
             h.nAlpha = 200;
             h.clrKey = 0x0000FF00;
             h.wallpaper = MarkedString("paper.png");
         },
         "wallpaper: \"\" -> \"paper.png\"\n"
         "wallpaper_alpha: 128 -> 200\n"
         "key_color: \"#ff00ff\" -> \"#00ff00\"\n"
         "note: the wallpaper paper.png of new.wok is missing or no image.\n"
         "Changed: 3 header fields.\n"},
        {"tile-table entries",
         [](Header&, TrioWords& w) {
             // Entry 4 of the table is tile 5 in the output, as tiles are numbered from 1. Entries
             // 4 and 5 differ in their old attributes, so one area lists two changes.
             w.tiles[4] = 0x00000300;
             w.tiles[5] = 0x00000300;
             w.tiles[99] = 0x02000000;
         },
         "tiles 5-6: attribute 0 -> 3 (1 tile-table entry); attribute 4 -> 3 (1 tile-table "
         "entry)\n"
         "tile 100: Tile1 0 -> 2; attribute 4 -> 0\n"
         "Changed: 3 tile-table entries in 2 areas.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Header header;
        TrioWords words;
        c.edit(header, words);
        WriteTrio(folder, "new", header, words);
        const ToolRun run = Diff();
        EXPECT_EQ(run.out.toStdString(), c.out.toStdString());
        EXPECT_EQ(run.err, "");
        // Differences are a result and not an error, so they give 1 with nothing on the error
        // stream.
        EXPECT_EQ(run.nExit, c.out == "No differences.\n" ? 0 : 1);
    }
}

TEST_F(DiffTest, MapsOfDifferentSizesCompareOverTheirCommonPart) {
    Header header;
    header.nMapCols = 32;
    header.nMapRows = 28;
    TrioWords words;
    // The third argument of Cell is the number of rows in a column. It must match the 28 of this
    // map, or the index would land in another cell.
    words.cells = QVector<quint32>(32 * 28);
    // The same cells where both maps have them, but one.
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 28; ++y)
            words.Cell(x, y, 28) = TrioWords().Cell(x, y);
    // Row 27 is the last one both maps have, so this tests the edge of the compared part.
    // Attribute 1 is kept, so only Tile1 differs.
    words.Cell(3, 27, 28) = 0x09000100;
    words.Cell(31, 0, 28) = 0x05000000; // outside the old map: not compared
    WriteTrio(folder, "new", header, words);
    const ToolRun run = Diff();
    EXPECT_EQ(run.nExit, 1);
    EXPECT_EQ(run.out.toStdString(),
              "map_cols: 30 -> 32\n"
              "map_rows: 30 -> 28\n"
              "note: the maps differ in size (30 x 30 and 32 x 28 cells); their cells "
              "are compared over the common 30 x 28.\n"
              "cell (3,27): Tile1 6 -> 9\n"
              "Changed: 2 header fields, 1 cell in 1 area.\n");
}

TEST_F(DiffTest, ALargeMapComparedOnSeveralThreadsKeepsItsAreasWhole) {
    // Large enough for the cells to be compared, and the areas counted, on several threads:
    // a stroke across every column and a block of many cells are still one area each.
    constexpr int nSide = 1536;
    Header big;
    big.nMapCols = big.nMapRows = nSide;
    TrioWords words;
    words.cells = QVector<quint32>(nSide * nSide, 0x01000100);
    // The old file must be written before the words are changed below, as both files come from the
    // same object.
    WriteTrio(folder, "old", big, words);
    // The stroke crosses every column, so wherever the columns were divided among threads, its
    // pieces have to be joined again.
    for (int x = 0; x < nSide; ++x)
        words.Cell(x, 100, nSide) = 0x02000100;
    // Odd columns change to attribute 3 and even ones to 4, 45000 cells each of the 300 x 300.
    // They still form one area, because cells join by being neighbours and not by having the same
    // change.
    for (int x = 200; x < 500; ++x)
        for (int y = 300; y < 600; ++y)
            words.Cell(x, y, nSide) = x % 2 ? 0x01000300 : 0x01000400;
    WriteTrio(folder, "new", big, words);
    const ToolRun run = Diff();
    EXPECT_EQ(run.nExit, 1);
    EXPECT_EQ(run.out.toStdString(),
              "cells (0,100)-(1535,100): Tile1 1 -> 2 (1536 cells)\n"
              "cells (200,300)-(499,599): attribute 1 -> 3 (45000 cells); attribute 1 -> 4 "
              "(45000 cells)\n"
              "Changed: 91536 cells in 2 areas.\n");
}

TEST_F(DiffTest, JsonHoldsTheSameAsTheText) {
    TrioWords words;
    // Just Tile2 differs from the old word, so the cell must list a single layer.
    words.Cell(2, 3) = 0x01020100;
    words.tiles[0] = 0x00000700;
    Header header;
    header.nAlpha = 64;
    WriteTrio(folder, "new", header, words);
    const ToolRun run = Diff({"--json"});
    EXPECT_EQ(run.nExit, 1);
    const QJsonObject json = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(json["equal"], false);
    EXPECT_EQ(json["fields"].toArray(),
              (QJsonArray{QJsonObject{{"field", "wallpaper_alpha"}, {"old", 128}, {"new", 64}}}));
    // Right and bottom are inclusive: a single cell has the same left and right.
    const QJsonObject cell{
        {"left", 2},
        {"top", 3},
        {"right", 2},
        {"bottom", 3},
        {"count", 1},
        {"layers",
         QJsonArray{QJsonObject{{"layer", "Tile2"}, {"old", 0}, {"new", 2}, {"count", 1}}}}};
    // Compared as text, so a failure prints both documents.
    EXPECT_EQ(QJsonDocument(json["cells"].toArray()).toJson().toStdString(),
              QJsonDocument(QJsonArray{cell}).toJson().toStdString());
    EXPECT_EQ(json["changed_cells"], 1);
    // Entry 0 of the table is reported as tile 1, as in the text form.
    EXPECT_EQ(json["tiles"].toArray()[0].toObject()["first"], 1);
    EXPECT_EQ(json["changed_tiles"], 1);
}

TEST_F(DiffTest, ThePictureShowsTheChangedCellsOutlinedAndTheRestDimmed) {
    TrioWords words;
    words.Cell(5, 5) = 0x03000000;
    WriteTrio(folder, "new", Header(), words);
    ASSERT_EQ(Diff({"--picture", "changes.png"}).nExit, 1);
    const QImage picture(folder.file("changes.png"));
    // 30 cells of 16 pixels each way.
    ASSERT_EQ(picture.size(), QSize(480, 480));
    // Cell (5,5) covers pixels 80 to 95, so (88,88) is inside it and must show the blue of the
    // tileset undimmed. The outline lies around the cell, at 79 and 96.
    EXPECT_EQ(picture.pixel(88, 88), qRgb(0, 0, 255));
    // A pixel of the unchanged cell (0,0): still blue, but darker.
    const QRgb dimmed = picture.pixel(8, 8);
    EXPECT_EQ(qRed(dimmed), 0);
    EXPECT_LT(qBlue(dimmed), 128);
    EXPECT_EQ(picture.pixel(79, 88), qRgb(255, 0, 0)); // the outline, just outside the cell
    EXPECT_EQ(picture.pixel(96, 96), qRgb(255, 0, 0));

    // A large map is drawn zoomed out: 512 x 512 cells of 16 pixels at 25 %.
    Header big;
    big.nMapCols = big.nMapRows = 512;
    TrioWords bigWords;
    bigWords.cells = QVector<quint32>(512 * 512, 0x01000000);
    WriteTrio(folder, "old", big, bigWords);
    WriteTrio(folder, "new", big, bigWords);
    // Equal maps exit with 0, yet the picture that was asked for is still written.
    ASSERT_EQ(Diff({"--picture", "big.png"}).nExit, 0);
    EXPECT_EQ(QImage(folder.file("big.png")).size(), QSize(2048, 2048));

    // Larger than 2048 pixels even at 12.5 % (2400): every second pixel of that, and a
    // changed cell still shows, if only as one pixel, undimmed inside its outline.
    big.nMapCols = big.nMapRows = 1200;
    // 1200 cells of 16 pixels are 19200; 12.5 % of that is 2400, and every second pixel leaves
    // 1200. One pixel then stands for one cell, so pixel (600,300) below is the changed cell
    // itself.
    bigWords.cells = QVector<quint32>(1200 * 1200, 0x01000000);
    WriteTrio(folder, "old", big, bigWords);
    bigWords.Cell(600, 300, 1200) = 0x02000000;
    WriteTrio(folder, "new", big, bigWords);
    ASSERT_EQ(Diff({"--picture", "huge.png"}).nExit, 1);
    const QImage huge(folder.file("huge.png"));
    ASSERT_EQ(huge.size(), QSize(1200, 1200));
    EXPECT_EQ(huge.pixel(600, 300), qRgb(0, 0, 255));
    EXPECT_EQ(huge.pixel(599, 300), qRgb(255, 0, 0));
    EXPECT_LT(qBlue(huge.pixel(100, 100)), 128);
}

// git's external diff: PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE.
TEST_F(DiffTest, TheGitDriverComparesOneFileByWhatItsPathSays) {
    // Four words fill a 2 x 2 map as (0,0), (0,1), (1,0), (1,1), so the 7 is the object of cell
    // (1,1).
    folder.write("a.bin", Words({0, 0x01000000, 0, 7}));
    folder.write("b.bin", Words({0, 0x02000000, 0, 7}));
    Header header;
    header.nMapCols = 2;
    header.nMapRows = 2;
    header.mapFile = MarkedString("level.map");
    // This file stays in the folder under the name that belongs to level.map, and gives the driver
    // the map's shape.
    folder.write("level.wok", header.Bytes());
    Header other = header;
    other.nAlpha = 5;
    other.mapFile = MarkedString("renamed.map");
    folder.write("other.wok", other.Bytes());
    // Cut off after 9 bytes, so reading the header runs past the end.
    folder.write("short.wok", header.Bytes().left(9));
    struct Case {
        // The path's ending decides how the content is read: cells for .map, tile-table entries
        // for .tile, header fields for .wok. The old and new names, such as a.bin, just say where
        // the content lies.
        QString strPath, strOld, strNew;
        QByteArray out;
    } cases[] = {
        // level.wok gives the .map its shape: 2 x 2, the second word is cell (0,1).
        {"level.map", "a.bin", "b.bin",
         "diff --tarvel a/level.map b/level.map\ncell (0,1): Tile1 1 -> 2\nChanged: 1 cell "
         "in 1 area.\n"},
        // Without a work file of its name (or of its size), the words by index.
        {"sub/nowok.map", "a.bin", "b.bin",
         "diff --tarvel a/sub/nowok.map b/sub/nowok.map\nword 1: Tile1 1 -> 2\nChanged: 1 "
         "word in 1 area.\n"},
        // An added map: every word that is not empty.
        {"level.map", "/dev/null", "a.bin",
         "diff --tarvel a/level.map b/level.map\ncells (0,1)-(1,1): Tile1 0 -> 1 (1 cell); "
         "object 0 -> 7 (1 cell)\nChanged: 2 cells in 1 area.\n"},
        {"level.tile", "a.bin", "b.bin",
         "diff --tarvel a/level.tile b/level.tile\ntile 2: Tile1 1 -> 2\nChanged: 1 "
         "tile-table entry in 1 area.\n"},
        // A work file on its own: its .map name is a field too.
        {"level.wok", "level.wok", "other.wok",
         "diff --tarvel a/level.wok b/level.wok\nmap_file: \"level.map\" -> \"renamed.map\"\n"
         "wallpaper_alpha: 128 -> 5\nChanged: 2 header fields.\n"},
        // A damaged file in history is said, and git goes on.
        {"level.wok", "short.wok", "other.wok",
         "diff --tarvel a/level.wok b/level.wok\nshort.wok is not a Tarvel work file. An "
         "attempt was made to access short.wok past its end.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        // The hex and mode arguments are fillers that must be present, as git passes seven
        // arguments after the driver's command.
        const ToolRun run =
            Tool({"diff", "--git", c.strPath, c.strOld, "0", "100644", c.strNew, "1", "100644"},
                 folder.path());
        // By default git takes another exit code from an external diff as a failure and stops, so
        // even differences and a damaged file must end with 0.
        EXPECT_EQ(run.nExit, 0);
        EXPECT_EQ(run.out.toStdString(), c.out.toStdString());
    }
    // For an unmerged file git passes the path alone.
    const ToolRun unmerged = Tool({"diff", "--git", "level.map"}, folder.path());
    EXPECT_EQ(unmerged.out, "* Unmerged path level.map\n");
    // Two arguments are neither the one nor the seven that git passes, so this is bad usage.
    EXPECT_EQ(Tool({"diff", "--git", "level.map", "a.bin"}, folder.path()).nExit, 2);

    // git's textconv: a line for each word that is not empty.
    folder.write("level.map", Words({0, 0x01020304, 0}));
    const ToolRun text = Tool({"diff", "--text", "level.map"}, folder.path());
    EXPECT_EQ(text.nExit, 0);
    EXPECT_EQ(text.out, "word 1: Tile1 1, Tile2 2, attribute 3, object 4\n");
    // An unknown ending is refused by name; this test writes no notes.txt at all.
    const ToolRun unknown = Tool({"diff", "--text", "notes.txt"}, folder.path());
    EXPECT_EQ(unknown.nExit, 2);
    EXPECT_EQ(unknown.err, "notes.txt is no .wok, .map or .tile file.\n");
}

TEST_F(DiffTest, BadInputIsSaidWithExitTwoAndWritesNothing) {
    WriteTrio(folder, "new", Header(), TrioWords());
    // Long enough to begin a header but not to finish it.
    folder.write("short.wok", Header().Bytes().left(30));
    struct Case {
        QStringList args;
        QByteArray err;
    } cases[] = {
        {{"diff", "old.wok", "missing.wok", "--picture", "p.png"}, "missing.wok was not found.\n"},
        {{"diff", "short.wok", "new.wok", "--picture", "p.png"},
         "short.wok is not a Tarvel work file. An attempt was made to access short.wok past its "
         "end.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Both cases also ask for a picture, so the check below can show that bad input is found
        // before the picture is written.
        const ToolRun run = Tool(c.args, folder.path());
        EXPECT_EQ(run.nExit, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(folder.exists("p.png"));
    }
    // The cells compare without the images, which are said to be missing; tilesets that
    // differ are said to make equal numbers unreliable.
    ASSERT_TRUE(QFile::remove(folder.file("tiles.png")));
    // Both work files name the same tiles.png, so the one missing image is noted once for each.
    // Notes do not count as differences, hence exit code 0.
    const ToolRun missing = Diff();
    EXPECT_EQ(missing.nExit, 0);
    EXPECT_EQ(missing.out, "note: the tileset tiles.png of old.wok is missing or no image.\n"
                           "note: the tileset tiles.png of new.wok is missing or no image.\n"
                           "No differences.\n");
    QDir(folder.path()).mkdir("other");
    // The second trio lies in a folder of its own, so the two work files name equal tilesets but
    // find different images beside them.
    WriteTrio(folder, "other/new", Header(), TrioWords());
    QImage red(160, 160, QImage::Format_RGB32), green(160, 160, QImage::Format_RGB32);
    red.fill(Qt::red);
    green.fill(Qt::green);
    // The old tileset was removed above; this puts a red one in its place and a green one beside
    // the other work file.
    ASSERT_TRUE(red.save(folder.file("tiles.png")) && green.save(folder.file("other/tiles.png")));
    const ToolRun other = Tool({"diff", "old.wok", "other/new.wok"}, folder.path());
    // The words are equal, so differing pictures earn a note and leave the exit code at 0.
    EXPECT_EQ(other.nExit, 0) << other.err.toStdString();
    EXPECT_EQ(other.out, "note: the tilesets differ: equal tile numbers may be different "
                         "pictures.\nNo differences.\n");
}

} // namespace
