#include "tempfolder.h"
#include "toolrun.h"
#include "triofiles.h"
#include "workfilefixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace WorkFileBytes;

namespace {

class TarvelToolTest : public testing::Test {
protected:
    void SetUp() override {
        folder.write("level1.wok", Header().Bytes());
        QVector<quint32> cells(900, 0);
        cells[0] = 0x01000000;
        cells[899] = 0x00000003;
        cells[450] = 0x00000100;
        folder.write("level1.map", Words(cells));
        folder.write("level1.tile", Words(QVector<quint32>(100, 0x00000200)));
        ASSERT_TRUE(WriteBlueTileset(folder));
    }
    TempFolder folder;
};

TEST_F(TarvelToolTest, InfoPrintsTheHeaderAsJson) {
    const ToolRun run = Tool({"info", "level1.wok"}, folder.path());
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    const QJsonObject info = QJsonDocument::fromJson(run.out).object();
    // Whole objects are compared, so a missing or an extra key fails the test as well as a wrong
    // value.
    const QJsonObject expected{
        {"tileset", "tiles.png"}, {"tile_cols", 10},          {"tile_rows", 10},
        {"cell_width", 16},       {"cell_height", 16},        {"map_cols", 30},
        {"map_rows", 30},         {"map_file", "level1.map"}, {"wallpaper", ""},
        {"wallpaper_alpha", 128}, {"key_color", "#ff00ff"},   {"nonempty_cells", 3},
    };
    EXPECT_EQ(info, expected) << run.out.toStdString();
}

// The count reads the .map file as the editor does: words past the header's cells do not
// count, a file cut short leaves empty cells, and a last word cut short counts by the bytes
// it has.
TEST_F(TarvelToolTest, InfoCountsTheCellsTheMapFileHolds) {
    QVector<quint32> cells(900, 0);
    for (int i = 0; i < 900; i += 7)
        cells[i] = quint32(i) << (8 * (i % 4));
    const QByteArray whole = Words(cells);
    const auto counted = [](const QByteArray& bytes) {
        int n = 0;
        for (qsizetype i = 0; i < std::min<qsizetype>(bytes.size(), 3600); i += 4)
            n += bytes.mid(i, 4).count('\0') != bytes.mid(i, 4).size();
        return n;
    };
    const struct {
        const char* pszWhat;
        QByteArray bytes;
    } cases[] = {
        {"whole", whole},
        {"longer than the header says", whole + Words(QVector<quint32>(50, 7))},
        {"cut in the middle of a word", whole.left(2001)},
        {"cut to a word's zero bytes", whole.left(7 * 4 * 10 + 1)},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        folder.write("level1.map", c.bytes);
        const ToolRun run = Tool({"info", "level1.wok"}, folder.path());
        ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(run.out).object()["nonempty_cells"].toInt(),
                  counted(c.bytes));
        EXPECT_EQ(run.err.isEmpty(), c.bytes.size() >= 3600) << run.err.toStdString();
    }
}

TEST_F(TarvelToolTest, CopyRenamesTheTrioAndPointsTheWorkFileAtItsOwnMap) {
    const ToolRun run = Tool({"copy", "level1.wok", "moved/level2.wok"}, folder.path());
    EXPECT_EQ(run.nExit, 1);
    EXPECT_EQ(run.err, "level2.wok contains an invalid path.\n");

    // The same command failed above because the tool doesn't create the destination's folder; once
    // the folder exists, it succeeds.
    QDir(folder.path()).mkdir("moved");
    ASSERT_EQ(Tool({"copy", "level1.wok", "moved/level2.wok"}, folder.path()).nExit, 0);
    Header renamed;
    // The name of the map is the one field that changes; cells and tile table must arrive byte for
    // byte.
    renamed.mapFile = MarkedString("level2.map");
    EXPECT_EQ(folder.read("moved/level2.wok"), renamed.Bytes());
    EXPECT_EQ(folder.read("moved/level2.map"), folder.read("level1.map"));
    EXPECT_EQ(folder.read("moved/level2.tile"), folder.read("level1.tile"));
}

TEST_F(TarvelToolTest, CopyTakesTheImagesAlongOrSaysWhichOneTheCopyOpens) {
    QImage tiles(16, 16, QImage::Format_RGB32);
    tiles.fill(Qt::green);
    ASSERT_TRUE(tiles.save(folder.file("tiles.png")));
    QDir(folder.path()).mkdir("a");
    QDir(folder.path()).mkdir("b");
    // A different file already holds the tileset's name in b. The copy must leave it alone, still
    // succeed and say which image the new work file will open.
    folder.write("b/tiles.png", "not the same picture");

    const ToolRun toA = Tool({"copy", "level1.wok", "a/level1.wok"}, folder.path());
    EXPECT_EQ(toA.nExit, 0);
    EXPECT_EQ(toA.err, "");
    EXPECT_EQ(folder.read("a/tiles.png"), folder.read("tiles.png"));

    const ToolRun toB = Tool({"copy", "level1.wok", "b/level1.wok"}, folder.path());
    EXPECT_EQ(toB.nExit, 0);
    EXPECT_EQ(toB.err, "level1.wok will open with the tiles.png already in its folder, which is "
                       "not the tileset this map uses.\n");
    EXPECT_EQ(folder.read("b/tiles.png"), "not the same picture");
    EXPECT_TRUE(folder.exists("b/level1.map"));
}

TEST_F(TarvelToolTest, CopyTakesImagesAlongAsTheyAreAndWarnsOfAMissingOne) {
    // A header that promises 60000 x 60000 pixels over data no decoder reads: copied byte
    // for byte, never decoded (the decoder would complain).
    QByteArray paper = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"
                                           "0000ea600000ea60080600000080d27542"
                                           "0000138849444154");
    paper += QByteArray(5004, '\x55');
    folder.write("paper.png", paper);
    Header header;
    header.wallpaper = MarkedString("paper.png");
    folder.write("level1.wok", header.Bytes());
    // With the tileset gone, the copy still exits 0 with a warning. The exact match of the error
    // output also shows that the wallpaper caused no message.
    ASSERT_TRUE(QFile::remove(folder.file("tiles.png")));
    QDir(folder.path()).mkdir("a");

    const ToolRun run = Tool({"copy", "level1.wok", "a/level1.wok"}, folder.path());
    EXPECT_EQ(run.nExit, 0);
    EXPECT_EQ(run.err, "warning: the tileset tiles.png could not be read and is not copied.\n");
    EXPECT_EQ(folder.read("a/paper.png"), paper);
    EXPECT_FALSE(folder.exists("a/tiles.png"));
}

TEST_F(TarvelToolTest, FailuresPrintTheEditorsMessageAndExitOne) {
    // A FIFO would block a reader for ever.
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.file("fifo.wok")).constData(), 0644), 0);
    struct Case {
        QStringList args;
        QByteArray err;
    } cases[] = {
        {{"info", "missing.wok"}, "missing.wok was not found.\n"},
        {{"info", "fifo.wok"}, "fifo.wok is not a regular file.\n"},
        {{"copy", "missing.wok", "x.wok"}, "missing.wok was not found.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = Tool(c.args, folder.path());
        EXPECT_EQ(run.nExit, 1);
        EXPECT_EQ(run.err, c.err);
    }
    // A destination that would put the header over the cells is refused.
    const ToolRun clash = Tool({"copy", "level1.wok", "x.map"}, folder.path());
    // A copy names its map after the destination's base name, so for x.map the work file and the
    // map would be one file.
    EXPECT_EQ(clash.nExit, 1);
    EXPECT_EQ(clash.err, "A sharing violation occurred while accessing x.map.\n");

    // Help that was asked for goes to the standard output with exit code 0, while the usage after
    // a wrong command line goes to the error output.
    const ToolRun help = Tool({"--help"}, folder.path());
    EXPECT_EQ(help.nExit, 0);
    EXPECT_TRUE(help.out.contains("copy SRC.wok DEST.wok"));
}

TEST_F(TarvelToolTest, AnEmptyOrDamagedSaveJournalIsNamedAndTheTrioLeftAsItIs) {
    const QByteArray map = folder.read("level1.map");
    const QByteArray message = QFile::encodeName(folder.file(".level1.wok.tarvel-journal")) +
                               " is damaged; the trio was not changed; delete it to open the "
                               "map as it is.\n";
    for (const QByteArray& journal : {QByteArray(), QByteArray("tarvel commit journal\nnew\n")}) {
        folder.write(".level1.wok.tarvel-journal", journal);
        for (const QStringList& args :
             {QStringList{"info", "level1.wok"}, QStringList{"copy", "level1.wok", "copy.wok"}}) {
            SCOPED_TRACE(args.join(' ').toStdString());
            const ToolRun run = Tool(args, folder.path());
            EXPECT_EQ(run.nExit, 1);
            EXPECT_EQ(run.err, message);
        }
        EXPECT_EQ(folder.read("level1.map"), map);
        EXPECT_EQ(folder.read(".level1.wok.tarvel-journal"), journal);
    }
    QFile::remove(folder.file(".level1.wok.tarvel-journal"));
    EXPECT_EQ(Tool({"info", "level1.wok"}, folder.path()).nExit, 0);
}

TEST_F(TarvelToolTest, AWrongCommandLineShowsTheUsageAndExitsTwo) {
    // Covers no command, too few arguments, one too many and unknown commands; "inf" shows that a
    // shortened command isn't accepted.
    struct Case {
        QStringList args;
        QByteArray firstLine; // before the usage
    } cases[] = {
        {{}, ""},
        {{"info"}, ""},
        {{"copy", "level1.wok"}, ""},
        {{"--help", "more"}, ""},
        {{"frobnicate", "level1.wok"}, "Unknown command \"frobnicate\".\n"},
        {{"inf", "level1.wok"}, "Unknown command \"inf\".\n"},
    };
    const QByteArray usage = Tool({"--help"}, folder.path()).out;
    // Without this check an empty help text would let the comparisons below pass with no usage
    // printed.
    ASSERT_TRUE(usage.startsWith("Usage:"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = Tool(c.args, folder.path());
        EXPECT_EQ(run.nExit, 2);
        EXPECT_EQ(run.err, c.firstLine + usage);
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST_F(TarvelToolTest, CopyGivesADestinationWithoutExtensionTheWorkFileExtension) {
    // The dot in the folder's name must not count as an extension: v1.2/level3 still has to become
    // v1.2/level3.wok.
    QDir(folder.path()).mkdir("v1.2");
    struct Case {
        QString strDest;
        QString strWok; // the work file written
        // The field holds a bare file name without the folder, and its base name is kept whatever
        // the extension: level5.old gets level5.map.
        QString strMap; // its field 8
    } cases[] = {
        {"level2", "level2.wok", "level2.map"},
        {"v1.2/level3", "v1.2/level3.wok", "level3.map"},
        {"level4.wok", "level4.wok", "level4.map"},
        {"level5.old", "level5.old", "level5.map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strDest.toStdString());
        const ToolRun run = Tool({"copy", "level1.wok", c.strDest}, folder.path());
        ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
        Header copied;
        copied.mapFile = MarkedString(c.strMap);
        EXPECT_EQ(folder.read(c.strWok), copied.Bytes());
    }
    // The work file must not appear under the name without extension as well.
    EXPECT_FALSE(folder.exists("level2"));
    EXPECT_EQ(folder.read("v1.2/level3.map"), folder.read("level1.map"));

    // An existing destination is replaced without a question.
    folder.write("level2.wok", "old");
    const ToolRun again = Tool({"copy", "level1.wok", "level2"}, folder.path());
    EXPECT_EQ(again.nExit, 0) << again.err.toStdString();
    EXPECT_NE(folder.read("level2.wok"), "old");
}

TEST_F(TarvelToolTest, AHeaderClaimingMoreThanItsMapIsNamedAndCopiedOnlyWithForce) {
    // 65536 x 16383 is 1,073,676,288 cells, just below 2^30, but at 4 bytes each they take
    // 4,294,705,152 bytes. A limit of 1 GiB compared with the cell count instead of the bytes
    // would let this map through.
    Header huge;
    huge.nMapCols = 65536;
    huge.nMapRows = 16383;
    folder.write("huge.wok", huge.Bytes());
    folder.write("huge.tile", folder.read("level1.tile"));
    // Both work files name level1.map as their map. Its 1,120 bytes hold 280 cells, too few for
    // the 900 of level1.wok as well as for huge.wok.
    folder.write("level1.map", QByteArray(1120, '\1'));
    const QByteArray shortMap =
        "level1.map holds 1,120 bytes; huge.wok says 4,294,705,152: the rest reads as empty "
        "cells.\n";
    const ToolRun refused = Tool({"copy", "huge.wok", "copy.wok"}, folder.path());
    EXPECT_EQ(refused.nExit, 1);
    EXPECT_EQ(refused.err, shortMap + "huge.wok has 65536 x 16383 cells: its copy would write "
                                      "4,294,705,152 bytes of cells, more than 1 GiB. Add "
                                      "--force to write them.\n");
    // The refusal has to come before anything is written, so neither file may exist.
    EXPECT_FALSE(folder.exists("copy.wok") || folder.exists("copy.map"));
    EXPECT_EQ(Tool({"info", "huge.wok"}, folder.path()).err, shortMap);

    // The small map is used here, so the forced copy writes 3,600 bytes and not 4 GB. The warning
    // about the short map still appears with --force, and the copy's map is filled up by 2,480
    // bytes to its full size.
    const ToolRun forced = Tool({"copy", "level1.wok", "small.wok", "--force"}, folder.path());
    EXPECT_EQ(forced.nExit, 0);
    EXPECT_EQ(forced.err, "level1.map holds 1,120 bytes; level1.wok says 3,600: the rest reads "
                          "as empty cells.\n");
    EXPECT_EQ(folder.read("small.map").size(), 3600);
}

} // namespace
