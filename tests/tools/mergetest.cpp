/*
 * Runs the tool's merge command on small files and checks its output, its exit code and the files
 * it writes. Two forms are covered: whole trios named by their .wok files, with -o for the result,
 * and single files O, A and B, where a path given last tells the kind of file and the result goes
 * into A. The fixture writes the base trio, and a test writes the other inputs before it runs the
 * tool. Exit code 0 stands for a merge without conflicts, 1 for conflicts in which ours is kept,
 * and 2 for a failure.
 */
#include "tempfolder.h"
#include "toolrun.h"
#include "triofiles.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <functional>
#include <gtest/gtest.h>

using namespace WorkFileBytes;

namespace {

// googletest makes a new fixture for each test, so files do not carry over from one test to the
// next. The cases inside one test do share the folder and overwrite each other's inputs and
// results.
class MergeTest : public testing::Test {
protected:
    void SetUp() override {
        WriteTrio(folder, "base", Header(), TrioWords());
        // The picture test recognises this tileset by its colour: full blue in the conflict cell,
        // darker blue elsewhere.
        ASSERT_TRUE(WriteBlueTileset(folder));
    }
    // Needs ours and theirs in the folder already. The tool runs inside that folder, so names stay
    // relative and the reports read "out.wok" rather than a temporary path.
    ToolRun Merge(const QStringList& more = {}) {
        return Tool(QStringList{"merge", "base.wok", "ours.wok", "theirs.wok", "-o", "out.wok"} +
                        more,
                    folder.path());
    }
    TempFolder folder;
};

using Edit = std::function<void(Header&, TrioWords&)>;

TEST_F(MergeTest, TriosMergeByteByByteAndFieldByField) {
    // The edits start from the default header and words, the same that base was written from, so
    // what a case leaves alone equals the base. Reports count table entries from one: tiles[6] is
    // "tile 7".
    struct Case {
        const char* pszWhat;
        Edit ours, theirs, expected; // the expected merge, from the base
        QByteArray report;           // what the merge prints
    } cases[] = {
        {"identical", [](Header&, TrioWords&) {}, [](Header&, TrioWords&) {},
         [](Header&, TrioWords&) {}, "out.wok: merged without conflicts.\n"},
        {"different cells and different bytes of one cell",
         [](Header&, TrioWords& w) { w.Cell(0, 0) = 0x09000100, w.Cell(5, 5) |= 0x00070000; },
         [](Header&, TrioWords& w) { w.Cell(29, 29) = 0, w.Cell(5, 5) |= 0x00000008; },
         [](Header&, TrioWords& w) {
             // In cell (5,5) ours sets Tile2 bits with 0x00070000 and theirs object bits with
             // 0x00000008. They are different bytes, so the word merges to base | 0x00070008
             // without a conflict.
             w.Cell(0, 0) = 0x09000100, w.Cell(29, 29) = 0, w.Cell(5, 5) |= 0x00070008;
         },
         "out.wok: merged without conflicts.\n"},
        {"the same change on both sides",
         [](Header& h, TrioWords& w) { w.Cell(3, 3) = 0x0A000000, h.nAlpha = 99; },
         [](Header& h, TrioWords& w) { w.Cell(3, 3) = 0x0A000000, h.nAlpha = 99; },
         [](Header& h, TrioWords& w) { w.Cell(3, 3) = 0x0A000000, h.nAlpha = 99; },
         "out.wok: merged without conflicts.\n"},
        {"header fields and table entries from either side",
         [](Header& h, TrioWords& w) { h.nAlpha = 200, w.tiles[0] = 0x00000900; },
         [](Header& h, TrioWords& w) { h.clrKey = 0x0000FF00, w.tiles[99] = 0x01000000; },
         [](Header& h, TrioWords& w) {
             h.nAlpha = 200, h.clrKey = 0x0000FF00, w.tiles[0] = 0x00000900,
             w.tiles[99] = 0x01000000;
         },
         "out.wok: merged without conflicts.\n"},
        {"one cell edited on both sides",
         [](Header&, TrioWords& w) { w.Cell(20, 15) = 0x01000200; },
         [](Header&, TrioWords& w) { w.Cell(20, 15) = 0x01000300; },
         [](Header&, TrioWords& w) { w.Cell(20, 15) = 0x01000200; },
         "conflict: cell (20,15): attribute base 1, ours 2, theirs 3\n"
         "out.wok: conflicts: 1 cell in 1 area; the merge holds ours there.\n"},
        {"a field and a table entry edited on both sides",
         [](Header& h, TrioWords& w) { h.nAlpha = 10, w.tiles[6] = 0x05000000; },
         [](Header& h, TrioWords& w) { h.nAlpha = 20, w.tiles[6] = 0x06000000; },
         [](Header& h, TrioWords& w) { h.nAlpha = 10, w.tiles[6] = 0x05000000; },
         "conflict: wallpaper_alpha: base 128, ours 10, theirs 20\n"
         "conflict: tile 7: Tile1 base 0, ours 5, theirs 6\n"
         "out.wok: conflicts: 1 header field, 1 tile-table entry in 1 area; the merge holds "
         "ours there.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Header ours, theirs, expected;
        TrioWords oursWords, theirsWords, expectedWords;
        c.ours(ours, oursWords);
        c.theirs(theirs, theirsWords);
        c.expected(expected, expectedWords);
        WriteTrio(folder, "ours", ours, oursWords);
        WriteTrio(folder, "theirs", theirs, theirsWords);
        const ToolRun run = Merge();
        EXPECT_EQ(run.out.toStdString(), c.report.toStdString());
        EXPECT_EQ(run.err, "");
        // With its colon, "conflict:" matches the lines for single items; neither "conflicts:" nor
        // "without conflicts." contains it.
        EXPECT_EQ(run.nExit, c.report.contains("conflict:") ? 1 : 0);
        // The merged work file names the map written beside it, not the map of ours or theirs.
        expected.mapFile = MarkedString("out.map");
        EXPECT_EQ(folder.read("out.wok"), expected.Bytes());
        EXPECT_EQ(ReadWords(folder, "out.map"), expectedWords.cells);
        EXPECT_EQ(ReadWords(folder, "out.tile"), expectedWords.tiles);
    }
}

TEST_F(MergeTest, ASizeChangeMergesWithEditsInsideTheCommonPartOnly) {
    // Ours drops the last two columns; theirs edits one cell inside what is left and one in
    // the dropped columns.
    Header narrow;
    narrow.nMapCols = 28;
    TrioWords oursWords;
    // Words lie column by column, 30 to a column, so cutting the end of the vector to 28 * 30 =
    // 840 words drops columns 28 and 29.
    oursWords.cells.resize(28 * 30);
    WriteTrio(folder, "ours", narrow, oursWords);
    TrioWords theirsWords;
    theirsWords.Cell(1, 1) = 0x0B000000;
    WriteTrio(folder, "theirs", Header(), theirsWords);
    const ToolRun inside = Merge();
    EXPECT_EQ(inside.nExit, 0) << inside.out.toStdString();
    QVector<quint32> expected = oursWords.cells;
    // Cell (1,1) is word 31 in both sizes, since the number of rows has not changed.
    expected[1 * 30 + 1] = 0x0B000000;
    EXPECT_EQ(ReadWords(folder, "out.map"), expected);

    // Word 29 * 30 = 870 lies past the 840 words of ours. Ours removed a cell that theirs changed,
    // so the report lists its four parts, even Tile2, whose base and theirs are both 0.
    theirsWords.Cell(29, 0) = 0x0C000000;
    WriteTrio(folder, "theirs", Header(), theirsWords);
    const ToolRun outside = Merge();
    EXPECT_EQ(outside.nExit, 1);
    EXPECT_EQ(outside.out.toStdString(),
              "conflict: cell (29,0): Tile1 base 3, ours (none), theirs 12; Tile2 base 0, ours "
              "(none), theirs 0; attribute base 1, ours (none), theirs 0; object base 0, ours "
              "(none), theirs 0\n"
              "out.wok: conflicts: 1 cell in 1 area; the merge holds ours there.\n");
    // The same result as before: the edit at (1,1), still in theirsWords, is taken, and column 29
    // stays dropped as in ours.
    EXPECT_EQ(ReadWords(folder, "out.map"), expected);
}

TEST_F(MergeTest, AnEmptyBaseIsAnEmptyMapAndThePictureShowsTheConflicts) {
    // A work file of zero bytes serves as a base without cells, and its values appear as 0 in the
    // report. Outside cell (4,4) ours and theirs hold the same words.
    folder.write("empty.wok", "");
    TrioWords ours, theirs;
    ours.Cell(4, 4) = 0x02000000;
    theirs.Cell(4, 4) = 0x03000000;
    WriteTrio(folder, "ours", Header(), ours);
    WriteTrio(folder, "theirs", Header(), theirs);
    const ToolRun run = Tool({"merge", "empty.wok", "ours.wok", "theirs.wok", "-o", "out.wok",
                              "--picture", "conflicts.png"},
                             folder.path());
    EXPECT_EQ(run.nExit, 1);
    EXPECT_TRUE(run.out.startsWith("conflict: cell (4,4): Tile1 base 0, ours 2, theirs 3\n"))
        << run.out.toStdString();
    EXPECT_EQ(ReadWords(folder, "out.map"), ours.cells);
    const QImage picture(folder.file("conflicts.png"));
    // 30 cells of 16 pixels make 480. A wrong size stops the test here, because reading a pixel
    // outside the image is not valid.
    ASSERT_EQ(picture.size(), QSize(480, 480));
    // Cell 4 spans pixels 64 to 79, so (72,72) is in its middle and 63 is the last pixel column of
    // its left neighbour, where the red shows. Pixel (8,8) lies in cell (0,0), which has no
    // conflict and comes out darker.
    EXPECT_EQ(picture.pixel(72, 72), qRgb(0, 0, 255));
    EXPECT_EQ(picture.pixel(63, 72), qRgb(255, 0, 0));
    EXPECT_LT(qBlue(picture.pixel(8, 8)), 128);
}

TEST_F(MergeTest, AFailedMergeWritesNothingAndLeavesOursAsItWas) {
    TrioWords edited;
    edited.Cell(2, 2) = 0x04000000;
    WriteTrio(folder, "ours", Header(), edited);
    // Cutting the header to 20 bytes makes reading theirs fail. The command below names ours.wok
    // both as input and as target, so ours is what a partial write would damage.
    folder.write("theirs.wok", Header().Bytes().left(20));
    const QByteArray oursBefore = folder.read("ours.map");
    const ToolRun damaged =
        Tool({"merge", "base.wok", "ours.wok", "theirs.wok", "-o", "ours.wok"}, folder.path());
    EXPECT_EQ(damaged.nExit, 2);
    EXPECT_EQ(damaged.err, "theirs.wok is not a Tarvel work file. An attempt was made to access "
                           "theirs.wok past its end.\n");
    EXPECT_EQ(folder.read("ours.map"), oursBefore);

    // Into a folder that may not be written, as a user who is not root (the tool started from
    // a copy that user may reach, since the build may lie in a private folder).
    WriteTrio(folder, "theirs", Header(), TrioWords());
    QDir(folder.path()).mkdir("locked");
    // Qt's permission flags take one hexadecimal digit each for owner, user, group and others: 7
    // is read, write and execute, and 5 leaves out write. The outer folder is opened so that the
    // other user can reach the inputs.
    QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7777));
    QFile::setPermissions(folder.file("locked"), QFileDevice::Permissions(0x5555));
    const ToolRun denied = ToolUnprivileged(
        {"merge", "base.wok", "ours.wok", "theirs.wok", "-o", "locked/out.wok"}, folder.path());
    // With theirs whole again, the failure comes from the target, and out.wok in the message
    // confirms it.
    EXPECT_EQ(denied.nExit, 2);
    EXPECT_TRUE(denied.err.contains("out.wok")) << denied.err.toStdString();
    EXPECT_TRUE(QDir(folder.file("locked")).isEmpty());
    QFile::setPermissions(folder.file("locked"), QFileDevice::Permissions(0x7777));
}

// git's merge driver: %O %A %B %P, the result in %A.
TEST_F(MergeTest, OneFileMergesWordsFieldsAndEntriesIntoOurs) {
    // Bytes of a word merge one by one: going from 3 to 0x0300 changes object and attribute, and
    // both changes are taken. With an empty base, missing bytes count as 0, so {0,7,0} and {5,0,0}
    // give {5,7,0}. A length changed by one side alone is accepted, but with 8, 12 and 4 bytes
    // ours is kept whole and the file is a conflict.
    struct Case {
        const char* pszPath;
        QByteArray base, ours, theirs, merged;
        int nExit;
        QByteArray report;
    } cases[] = {
        {"level.map", Words({1, 2, 3}), Words({9, 2, 3}), Words({1, 2, 0x0300}),
         Words({9, 2, 0x0300}), 0, "level.map: merged without conflicts.\n"},
        {"level.map", Words({1, 2, 3}), Words({1, 5, 3}), Words({1, 6, 3}), Words({1, 5, 3}), 1,
         "conflict: word 1: object base 2, ours 5, theirs 6\n"
         "level.map: conflicts: 1 word in 1 area; the merge holds ours there.\n"},
        // A last partial word keeps its length.
        {"level.map", QByteArray("\1\2\3\4\5", 5), QByteArray("\1\2\3\4\7", 5),
         QByteArray("\1\2\6\4\5", 5), QByteArray("\1\2\6\4\7", 5), 0,
         "level.map: merged without conflicts.\n"},
        {"level.map", Words({1, 2}), Words({1, 2, 3}), Words({1, 2}), Words({1, 2, 3}), 0,
         "level.map: merged without conflicts.\n"},
        {"level.map", Words({1, 2}), Words({1, 2, 3}), Words({1}), Words({1, 2, 3}), 1,
         "conflict: the files differ in length (base 8, ours 12, theirs 4 bytes); ours is kept.\n"
         "level.map: conflicts: the whole file; the merge holds ours there.\n"},
        // git's empty base of a file added on both sides.
        {"level.tile", "", Words({0, 7, 0}), Words({5, 0, 0}), Words({5, 7, 0}), 0,
         "level.tile: merged without conflicts.\n"},
        {"level.wok", Header().Bytes(),
         [] {
             Header h;
             h.nAlpha = 1;
             return h.Bytes();
         }(),
         [] {
             // Here the map name merges like another field, and the change made by theirs is kept.
             // The trio merge differs, as its result names its own map.
             Header h;
             h.mapFile = MarkedString("other.map");
             return h.Bytes();
         }(),
         [] {
             Header h;
             h.nAlpha = 1;
             h.mapFile = MarkedString("other.map");
             return h.Bytes();
         }(),
         0, "level.wok: merged without conflicts.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report.toStdString());
        folder.write("O", c.base);
        folder.write("A", c.ours);
        folder.write("B", c.theirs);
        // O, A and B have no extension, so the last argument has to tell the kind of file. No
        // level.wok lies in the folder, so conflicts are named by word, counted from 0.
        const ToolRun run = Tool({"merge", "O", "A", "B", c.pszPath}, folder.path());
        EXPECT_EQ(run.nExit, c.nExit) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), c.report.toStdString());
        EXPECT_EQ(folder.read("A"), c.merged);
    }
}

TEST_F(MergeTest, OneMapFileNamesItsConflictsByCellWhenTheWorkFileBesideItFits) {
    TrioWords ours, theirs;
    // The top byte is Tile1: 0x11 is the 17 and 0x12 the 18 of the report.
    ours.Cell(7, 8) = 0x11000000;
    theirs.Cell(7, 8) = 0x12000000;
    folder.write("O", Words(TrioWords().cells));
    folder.write("A", Words(ours.cells));
    folder.write("B", Words(theirs.cells));
    // base.wok describes base.map: 30 x 30.
    const ToolRun run = Tool({"merge", "O", "A", "B", "base.map"}, folder.path());
    EXPECT_EQ(run.nExit, 1);
    EXPECT_EQ(run.out.toStdString(),
              "conflict: cell (7,8): Tile1 base 2, ours 17, theirs 18\n"
              "base.map: conflicts: 1 cell in 1 area; the merge holds ours there.\n");
    // An extension outside the trio's three is refused with the exit code for a failure, as is a
    // call with three files and neither a path nor -o.
    EXPECT_EQ(Tool({"merge", "O", "A", "B", "base.txt"}, folder.path()).nExit, 2);
    EXPECT_EQ(Tool({"merge", "O", "A", "B"}, folder.path()).nExit, 2); // the usage
}

} // namespace
