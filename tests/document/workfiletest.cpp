/*
 * Checks how a map is saved to and opened from its three files: the .wok header, the .map cells
 * and the .tile table. Most tests write files by hand into a temporary folder that is also the
 * current folder, open or save through a document, and compare bytes, error texts and a snapshot
 * of the document. Two rules run through them: an open that fails on the .wok or .map leaves the
 * document unchanged, and a save that fails leaves the old trio in place. Failures are provoked
 * with real means of the system, such as permissions, size limits, FIFOs, links and locks.
 */
#include "currentfolder.h"
#include "exception.h"
#include "fixturewriter.h"
#include "modalanswers.h"
#include "tarveldoc.h"
#include "tempfolder.h"
#include "unprivileged.h"
#include "workfilefixture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace WorkFileBytes;

namespace {

// Everything Open may change, to check that a failed Open changed nothing.
struct DocState {
    // The brush, the work mode, the images and the modified flag are not part of the snapshot; a
    // test that cares about them has to check them itself.
    CString strTileset, strWallpaper;
    int nTileCols, nTileRows, nCellWidth, nCellHeight, nMapCols, nMapRows, nAlpha;
    COLORREF clrKey;
    int nSelCol, nSelRow;
    std::vector<DWORD> mapCells, tileCells;

    // The cells are copied into vectors, so a snapshot stays as it was when the document later
    // changes or replaces its arrays.
    explicit DocState(const CTarvelDoc& doc)
        : strTileset(doc.m_strTilesetPath), strWallpaper(doc.m_strWallpaperPath),
          nTileCols(doc.Shape().nTileCols), nTileRows(doc.Shape().nTileRows),
          nCellWidth(doc.Shape().nCellWidth), nCellHeight(doc.Shape().nCellHeight),
          nMapCols(doc.Shape().nMapCols), nMapRows(doc.Shape().nMapRows),
          nAlpha(doc.m_nWallpaperAlpha), clrKey(doc.m_clrTileKey), nSelCol(doc.m_nSelCol),
          nSelRow(doc.m_nSelRow), mapCells(doc.MapCells(), doc.MapCells() + doc.MapCellCount()),
          tileCells(doc.TileCells(), doc.TileCells() + doc.TileCellCount()) {}
    // Compares member by member, cells included, so a field added to the struct joins the
    // comparison by itself, provided the constructor fills it.
    bool operator==(const DocState&) const = default;
};

// The text of the error fn throws, or an empty string when it succeeds.
QString ErrorOf(const std::function<void()>& fn) {
    // Catches CException alone; an exception of another type goes on to the test framework and
    // fails the test.
    try {
        fn();
    } catch (const CException& e) {
        return e.GetErrorMessage();
    }
    return {};
}

QString OpenError(CTarvelDoc& doc, const QString& strWokPath) {
    return ErrorOf([&] { doc.OpenWorkFile(strWokPath); });
}

// Takes the name without an extension: "level1" leads to level1.wok, level1.map and level1.tile.
// SaveErrorAs takes the name of the work file with its extension.
QString SaveError(CTarvelDoc& doc, const QString& strName) {
    return ErrorOf([&] { doc.SaveWorkFile(strName); });
}

QString SaveErrorAs(CTarvelDoc& doc, const QString& strWokName) {
    return ErrorOf([&] { doc.SaveWorkFileAs(strWokName); });
}

// The cell words of the example's .map file.
DWORD ExampleCell(int i) {
    // The index in the low bits makes each word of the map different, and the top byte cycles
    // through 0 to 6 so that the first tile is in use too. Cell 8 is 0x01000008.
    return 0x01000000u * DWORD(i % 7) + DWORD(i);
}

// A document holding a recognisable map that differs from the defaults.
void Paint(CTarvelDoc& doc) {
    // Map words start at 0xA0000000 and table words are multiples of 0x100, so neither looks like
    // the example's files or like a fresh document. Leftovers of the old map are then easy to tell
    // from what was read.
    for (int i = 0; i < doc.MapCellCount(); ++i)
        FixtureWriter(doc).MapCells()[i] = 0xA0000000u + DWORD(i);
    for (int i = 0; i < doc.TileCellCount(); ++i)
        FixtureWriter(doc).TileCells()[i] = 0x00000100u * DWORD(i);
}

// Gives each test its own folder and document. The folder is made the current one, so relative
// names such as "level1" land in it.
class WorkFileTest : public testing::Test {
protected:
    void SetUp() override { CCurrentFolder::Set(folder.path()); }

    // The trio of the worked example: a 30 x 30 map, 10 x 10 tiles of 16 x 16 pixels.
    void WriteExample(const Header& header = Header()) {
        // Cells and tiles are sized from the header, so the three files agree with each other.
        // Tests that need files in disagreement call this first and then overwrite one of them.
        folder.write("level1.wok", header.Bytes());
        QVector<quint32> cells(header.nMapCols * header.nMapRows);
        for (int i = 0; i < cells.size(); ++i)
            cells[i] = ExampleCell(i);
        folder.write("level1.map", Words(cells));
        // Each entry has attribute 5 and no tile, which differs both from an empty table and from
        // a painted one.
        QVector<quint32> tiles(header.nTileCols * header.nTileRows, 0x00000500u);
        folder.write("level1.tile", Words(tiles));
    }

    TempFolder folder;
    CTarvelDoc doc;
};

// The 82 bytes add up as 22 for the marked "tiles.png" (4 bytes of prefix and 9 characters of 2
// bytes), 24 for six numbers, 24 for "level1.map", 4 for the empty wallpaper name, and 4 each for
// alpha and key colour. The wallpaper name therefore starts at 22 + 24 + 24 = 70.
TEST_F(WorkFileTest, SavingTheExampleWritesItsExactBytes) {
    doc.m_strTilesetPath = "tiles.png";
    doc.m_clrTileKey = RGB(255, 0, 255);
    doc.SaveWorkFile("level1");

    const QByteArray wok = folder.read("level1.wok");
    EXPECT_EQ(wok.size(), 82);
    EXPECT_EQ(wok.left(4).toHex(' '), "ff fe ff 09");
    EXPECT_EQ(wok.mid(70).toHex(' '), "ff fe ff 00 80 00 00 00 ff 00 ff 00");
    EXPECT_EQ(wok, Header().Bytes());
    // A fresh document has 900 map cells and 100 table entries of 4 bytes, all zero.
    EXPECT_EQ(folder.read("level1.map"), QByteArray(3600, '\0'));
    EXPECT_EQ(folder.read("level1.tile"), QByteArray(400, '\0'));
}

TEST_F(WorkFileTest, CellsAreStoredColumnMajorAndReadBack) {
    Paint(doc);
    // A name outside ASCII shows that the strings in the header survive the round trip. No such
    // image exists, and the open succeeds all the same.
    doc.m_strWallpaperPath = QStringLiteral("벽지.png");
    doc.m_nWallpaperAlpha = 77;
    doc.SaveWorkFile("level1");

    // Column 2, row 5 of a 30-row map is word 2 * 30 + 5.
    const QByteArray map = folder.read("level1.map");
    // Word 65 starts at byte 260 and holds 0xA0000041; stored by rows, the same cell would be word
    // 5 * 30 + 2 = 152.
    EXPECT_EQ(map.mid((2 * 30 + 5) * 4, 4), Int32(qint32(0xA0000000u + 65)));

    CTarvelDoc reopened;
    // These settings differ from the defaults, so the checks below can tell what Open resets from
    // what it leaves alone.
    reopened.m_nSelCol = -1;
    reopened.m_nSelRow = -1;
    reopened.m_dwBrush = 0x12345678;
    reopened.m_nWorkMode = CTarvelDoc::MODE_OBJECT_TO_MAP;
    reopened.m_bMultiStamp = 1;
    reopened.m_nStampCols = 3;
    reopened.OpenWorkFile(folder.file("level1.wok"));
    EXPECT_EQ(DocState(reopened), DocState(doc));
    // Open resets the selection but keeps the brush and the panel's settings.
    EXPECT_EQ(reopened.m_dwBrush, 0x12345678u);
    EXPECT_EQ(reopened.m_nWorkMode, CTarvelDoc::MODE_OBJECT_TO_MAP);
    EXPECT_EQ(reopened.m_bMultiStamp, 1);
    EXPECT_EQ(reopened.m_nStampCols, 3);
}

TEST_F(WorkFileTest, ASaveByNameAndSaveAsNameTheMapFileAfterThemselves) {
    doc.SaveWorkFile("temp");
    Header temp;
    temp.tileset = MarkedString("");
    // The colour is taken from the document, as this test is about names and not about the default
    // key.
    temp.clrKey = doc.m_clrTileKey;
    temp.mapFile = MarkedString("temp.map");
    EXPECT_EQ(folder.read("temp.wok"), temp.Bytes());
    EXPECT_TRUE(folder.exists("temp.map"));
    EXPECT_TRUE(folder.exists("temp.tile"));

    QDir(folder.path()).mkdir("sub");
    doc.SaveWorkFileAs("sub/a.wok");
    // The header names the map without a folder, as "a.map" and not "sub/a.map", so the files can
    // be moved together.
    temp.mapFile = MarkedString("a.map");
    EXPECT_EQ(folder.read("sub/a.wok"), temp.Bytes());
    EXPECT_TRUE(folder.exists("sub/a.map"));
    EXPECT_TRUE(folder.exists("sub/a.tile"));
    // Saving into another folder must not change the current one, or later relative names would
    // end up there.
    EXPECT_EQ(CCurrentFolder::Get(), QDir(folder.path()).absolutePath());
}

// The header still names level1.map, so the cells come from there, while the table is looked up
// beside the work file under its new title. The old level1.tile stays in the folder with 0x500 in
// its entries, so reading 0x900 proves which table was used.
TEST_F(WorkFileTest, RenamedWorkFileFindsItsMapByNameAndItsTileTableByTitle) {
    WriteExample();
    QDir(folder.path()).rename("level1.wok", "renamed.wok");
    folder.write("renamed.tile", Words(QVector<quint32>(100, 0x00000900u)));

    doc.OpenWorkFile(folder.file("renamed.wok"));
    EXPECT_EQ(doc.MapCells()[8], ExampleCell(8));
    EXPECT_EQ(doc.TileCells()[99], 0x00000900u);
}

// Strings come in two forms, and the reader has to tell them apart by the marker at their start.
// All three names use the old form here, since one misread string would shift the fields after it.
TEST_F(WorkFileTest, ReadsStringsWrittenWithoutTheUnicodeMarker) {
    Header header;
    header.tileset = PlainString("tiles.png");
    header.mapFile = PlainString("level1.map");
    header.wallpaper = PlainString("wall.bmp");
    WriteExample(header);
    doc.OpenWorkFile(folder.file("level1.wok"));
    EXPECT_EQ(doc.m_strTilesetPath, "tiles.png");
    EXPECT_EQ(doc.m_strWallpaperPath, "wall.bmp");
    EXPECT_EQ(doc.MapCells()[3], ExampleCell(3));
}

TEST_F(WorkFileTest, ShortFilesLeaveTheUnreachedWordsZero) {
    WriteExample();
    folder.write("level1.map", Words({7, 8}));
    folder.write("level1.tile", QByteArray());
    // Painted before the open, so a word left over from the old map would not pass for zero.
    Paint(doc);
    doc.OpenWorkFile(folder.file("level1.wok"));
    EXPECT_EQ(doc.MapCells()[1], 8u);
    for (int i = 2; i < doc.MapCellCount(); ++i)
        ASSERT_EQ(doc.MapCells()[i], 0u) << i;
    for (int i = 0; i < doc.TileCellCount(); ++i)
        ASSERT_EQ(doc.TileCells()[i], 0u) << i;
}

// Whatever is lacking is gathered into one message, a line for each thing, and the map opens all
// the same. The sizes compare the file with the header: 30 * 30 cells of 4 bytes are 3,600 bytes,
// and 1,120 bytes hold only the first 280 cells.
TEST_F(WorkFileTest, OpenSaysOnceWhatTheMapLacks) {
    QImage(160, 160, QImage::Format_RGB32).save(folder.file("tiles.png"));
    Header withWallpaper;
    withWallpaper.wallpaper = MarkedString("wall.png");
    const struct {
        const char* pszWhat;
        Header header;
        QByteArray map; // empty: the example's whole map
        bool bTileset;
        const char* pszShown; // nullptr: nothing is shown
    } cases[] = {
        {"nothing lacking", Header(), {}, true, nullptr},
        {"a short map", Header(), Words({7, 8, 9}), true,
         "level1.map holds 12 bytes; level1.wok says 3,600: the rest reads as empty cells."},
        {"no tileset",
         Header(),
         {},
         false,
         "tiles.png could not be loaded: the map is shown without its tiles."},
        {"all three", withWallpaper, QByteArray(1120, '\1'), false,
         "level1.map holds 1,120 bytes; level1.wok says 3,600: the rest reads as empty cells.\n"
         "tiles.png could not be loaded: the map is shown without its tiles.\n"
         "wall.png could not be loaded: the map is shown without its wallpaper."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        WriteExample(c.header);
        if (!c.map.isEmpty())
            folder.write("level1.map", c.map);
        const QByteArray tileset = folder.read("tiles.png");
        // Moved out of the way rather than deleted, so the next case can have it back.
        if (!c.bTileset)
            QFile::rename(folder.file("tiles.png"), folder.file("away.png"));
        ShownMessage shown;
        // The first answer picks the file in the open dialog. An answer for a message box is added
        // only where a message is expected, so a surplus message counts as unexpected.
        std::vector<ModalAnswers::Answer> answers{ChooseFile(folder.file("level1.wok"))};
        if (c.pszShown)
            answers.push_back(ClickButton(QMessageBox::Ok, &shown));
        {
            ModalAnswers modal(answers);
            doc.OnFileOpen();
            EXPECT_EQ(modal.Answered(), int(answers.size()));
            EXPECT_EQ(modal.Unexpected(), 0);
        }
        if (c.pszShown) {
            EXPECT_EQ(shown.strText, c.pszShown);
            EXPECT_EQ(shown.nIcon, QMessageBox::Warning);
        }
        if (!c.bTileset)
            QFile::rename(folder.file("away.png"), folder.file("tiles.png"));
    }
}

TEST_F(WorkFileTest, OpenSaysSoOfATilesetWhosePixelsCannotBeDecoded) {
    // Its header is whole, so the file is taken for an image until it is decoded.
    QByteArray tiles;
    QBuffer buffer(&tiles);
    buffer.open(QIODevice::WriteOnly);
    QImage(160, 160, QImage::Format_RGB32).save(&buffer, "PNG");
    // Skips the four letters of the chunk's name. The 16 bytes after them are replaced by as many
    // others, so the chunk lengths still fit and the damage shows only when the pixels are
    // decoded.
    const qsizetype nData = tiles.indexOf("IDAT") + 4;
    tiles.replace(nData, 16, QByteArray(16, '\x55'));
    WriteExample();
    folder.write("tiles.png", tiles);
    ShownMessage shown;
    {
        ModalAnswers modal(
            {ChooseFile(folder.file("level1.wok")), ClickButton(QMessageBox::Ok, &shown)});
        doc.OnFileOpen();
        EXPECT_EQ(modal.Answered(), 2);
    }
    EXPECT_EQ(shown.strText, "tiles.png could not be loaded: the map is shown without its tiles.");
    // The bytes of the file are kept even though no picture came out of them.
    EXPECT_EQ(doc.m_imgTileset.GetFileBytes(), tiles);
}

// Cuts the 82-byte header at lengths 0 to 81, so the end falls inside and between all its fields.
// The document has to be compared after each attempt, because values read before the cut must not
// reach it.
TEST_F(WorkFileTest, EveryTruncationFailsAndLeavesTheMapAsItWas) {
    Paint(doc);
    const DocState before(doc);
    const QByteArray wok = Header().Bytes();
    WriteExample();
    for (int n = 0; n < wok.size(); ++n) {
        folder.write("level1.wok", wok.left(n));
        ASSERT_EQ(OpenError(doc, folder.file("level1.wok")),
                  "level1.wok is not a Tarvel work file. An attempt was made to access "
                  "level1.wok past its end.")
            << n;
        ASSERT_EQ(DocState(doc), before) << n;
    }
}

// A refused header must be named by the value at fault and leave the document alone. The accepted
// cases mark the other side of the limits: 15 * 17 = 255 tiles, a map without columns, and an
// alpha of 999, which is kept as it stands.
TEST_F(WorkFileTest, RefusesValuesTheEditorCannotHoldAndNamesThem) {
    struct Case {
        const char* pszWhat;
        void (*change)(Header&);
        const char* pszNamed; // empty: the file opens
    } cases[] = {
        {"cell width 0", [](Header& h) { h.nCellWidth = 0; }, "cell width 0"},
        {"cell height -3", [](Header& h) { h.nCellHeight = -3; }, "cell height -3"},
        {"negative tile columns", [](Header& h) { h.nTileCols = -1; }, "tileset column count -1"},
        {"negative tile rows", [](Header& h) { h.nTileRows = -2; }, "tileset row count -2"},
        {"negative map columns", [](Header& h) { h.nMapCols = -30; }, "map column count -30"},
        {"negative map rows", [](Header& h) { h.nMapRows = -5; }, "map row count -5"},
        {"256 tiles", [](Header& h) { h.nTileCols = h.nTileRows = 16; }, "256 tiles"},
        {"pixel width overflow",
         [](Header& h) {
             // 2^20 columns of 4096 pixels make a width of 2^32, too large for 32 bits, although
             // there are only 1,048,576 cells.
             h.nMapCols = 1 << 20;
             h.nMapRows = 1;
             h.nCellWidth = 4096;
         },
         "1048576 x 1 cells of 4096 x 16 pixels"},
        {"2^30 cells",
         [](Header& h) {
             // Cells of one pixel keep the width at 32,768 pixels, so the number of cells is the
             // only thing left to refuse.
             h.nMapCols = h.nMapRows = 32768;
             h.nCellWidth = h.nCellHeight = 1;
         },
         "32768 x 32768 cells"},
        {"255 tiles", [](Header& h) { h.nTileCols = 15, h.nTileRows = 17; }, ""},
        {"empty map", [](Header& h) { h.nMapCols = 0; }, ""},
        {"large cells and odd alpha",
         [](Header& h) {
             h.nCellWidth = 300;
             h.nAlpha = 999;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CTarvelDoc fresh;
        Paint(fresh);
        const DocState before(fresh);
        Header header;
        c.change(header);
        // The files are written with the default header and then the .wok alone is replaced, since
        // a negative size from the changed header could not be used to build cells.
        WriteExample();
        folder.write("level1.wok", header.Bytes());
        const QString error = OpenError(fresh, folder.file("level1.wok"));
        if (*c.pszNamed == '\0') {
            EXPECT_EQ(error, "");
            EXPECT_EQ(fresh.Shape().nMapCols, header.nMapCols);
            EXPECT_EQ(fresh.m_nWallpaperAlpha, header.nAlpha);
        } else {
            EXPECT_TRUE(error.startsWith("level1.wok cannot be opened: ")) << error.toStdString();
            EXPECT_TRUE(error.contains(c.pszNamed)) << error.toStdString();
            EXPECT_EQ(DocState(fresh), before);
        }
    }
}

// Starts at the slash because the message shows the full path and the folder differs from run to
// run; the test compares only the end of the text.
const char* const strDamagedJournal =
    "/.level1.wok.tarvel-journal is damaged; the trio was not changed; delete it to open the map "
    "as it is.";
const char* const strForeignLock =
    "/.level1.wok.tarvel-lock is not a save lock of Tarvel's; delete it and try again.";

// Each case changes one thing in a folder that holds a valid trio, opens a work file and expects
// an error that ends in the given text. The document, the .map and the .tile must come out as they
// went in, also where a journal or lock lies beside them.
TEST_F(WorkFileTest, FilesThatCannotBeOpenedAreNamedWithTheirCause) {
    struct Case {
        const char* pszWhat;
        void (*prepare)(const TempFolder&);
        const char* pszWok;
        const char* pszError;
    } cases[] = {
        {"missing work file", [](const TempFolder&) {}, "nothing.wok",
         "nothing.wok was not found."},
        {"missing folder", [](const TempFolder&) {}, "no/such.wok",
         "such.wok contains an invalid path."},
        {"missing map", [](const TempFolder& f) { QFile::remove(f.file("level1.map")); },
         "level1.wok", "level1.map was not found."},
        {"map is a folder",
         [](const TempFolder& f) {
             QFile::remove(f.file("level1.map"));
             QDir(f.path()).mkdir("level1.map");
         },
         "level1.wok", "Access to level1.map was denied."},
        {"work file is a folder", [](const TempFolder& f) { QDir(f.path()).mkdir("dir.wok"); },
         "dir.wok", "Access to dir.wok was denied."},
        {"map name climbs out",
         [](const TempFolder& f) {
             Header h;
             h.mapFile = MarkedString("../level1.map");
             f.write("level1.wok", h.Bytes());
         },
         "level1.wok", "../level1.map contains an invalid path."},
        {"absolute map name",
         [](const TempFolder& f) {
             // The path leads to the right file in the right folder and is still refused: a work
             // file may not name its map by an absolute path.
             Header h;
             h.mapFile = MarkedString(f.file("level1.map"));
             f.write("level1.wok", h.Bytes());
         },
         "level1.wok", "contains an invalid path."},
        {"impossible string length",
         [](const TempFolder& f) {
             // The size is given because the bytes contain zeros, at the first of which a plain C
             // string would end.
             f.write("level1.wok", QByteArray("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                                              "\x00\x00\x00\x00\x01\x00\x00\x00",
                                              18));
         },
         "level1.wok", "An unknown error occurred while accessing level1.wok."},
        {"length beyond the file",
         [](const TempFolder& f) {
             // The file ends right after the length, so the reader has to notice that the
             // characters are not there.
             f.write("level1.wok", QByteArray("\xFF\xFE\xFF\xFF\xFF\xFF\xFE\xFF\xFF\xFF", 10));
         },
         "level1.wok", "An attempt was made to access level1.wok past its end."},
        {"empty map name",
         [](const TempFolder& f) {
             Header h;
             h.mapFile = MarkedString("");
             f.write("level1.wok", h.Bytes());
         },
         "level1.wok", "level1.wok contains an invalid path."},
        // Journals and locks that no save of ours left: nothing they name is touched.
        {"empty journal", [](const TempFolder& f) { f.write(".level1.wok.tarvel-journal", ""); },
         "level1.wok", strDamagedJournal},
        {"damaged journal",
         [](const TempFolder& f) {
             f.write(".level1.wok.tarvel-journal", "tarvel commit journal\nreplace\tx\n");
         },
         "level1.wok", strDamagedJournal},
        {"journal is a link",
         [](const TempFolder& f) {
             // The file behind the link begins like a journal, so it is the link itself that has
             // to be noticed.
             f.write("journal", "tarvel commit journal\n");
             QFile::link("journal", f.file(".level1.wok.tarvel-journal"));
         },
         "level1.wok", strDamagedJournal},
        {"journal is a folder",
         [](const TempFolder& f) { QDir(f.path()).mkdir(".level1.wok.tarvel-journal"); },
         "level1.wok", strDamagedJournal},
        {"lock is a link",
         [](const TempFolder& f) {
             // The link leads to level1.tile, so the comparison of that file's bytes at the end
             // would show anything written through the lock.
             f.write(".level1.wok.tarvel-journal", "tarvel commit journal\n");
             QFile::link("level1.tile", f.file(".level1.wok.tarvel-lock"));
         },
         "level1.wok", strForeignLock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        TempFolder scratch;
        // The fixture's folder is left alone; each case works in a folder of its own, so nothing
        // carries over to the next.
        CCurrentFolder::Set(scratch.path());
        const TempFolder& f = scratch;
        f.write("level1.wok", Header().Bytes());
        f.write("level1.map", QByteArray(3600, '\1'));
        f.write("level1.tile", QByteArray(400, '\1'));
        c.prepare(f);
        CTarvelDoc fresh;
        Paint(fresh);
        const DocState before(fresh);
        // Read after the preparation, because some cases remove or replace the map themselves.
        const QByteArray map = f.read("level1.map"), tile = f.read("level1.tile");
        const QString error = OpenError(fresh, f.file(c.pszWok));
        EXPECT_TRUE(error.endsWith(c.pszError)) << error.toStdString();
        EXPECT_EQ(DocState(fresh), before);
        EXPECT_EQ(f.read("level1.map"), map);
        EXPECT_EQ(f.read("level1.tile"), tile);
    }
}

// The .tile comes last, so its absence is reported when the new map is already in place. The
// document then has the new sizes, cells and names, a zeroed table of 5 * 3 = 15 entries, and
// still the old selection and images.
TEST_F(WorkFileTest, MissingTileTableKeepsTheNewMapWithAnEmptyTable) {
    Header header;
    header.nTileCols = 5;
    header.nTileRows = 3;
    WriteExample(header);
    QFile::remove(folder.file("level1.tile"));
    Paint(doc);
    // A value that a complete open would have reset to 0, which shows that the selection was not
    // touched.
    doc.m_nSelCol = -1;
    // The map before had a tileset of its own.
    TempFolder before;
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(before.file("old.png")));
    ASSERT_TRUE(doc.m_imgTileset.Load(before.file("old.png")));

    EXPECT_EQ(OpenError(doc, folder.file("level1.wok")), "level1.tile was not found.");
    EXPECT_EQ(doc.TileCellCount(), 15);
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(doc.TileCells()[i], 0u);
    EXPECT_EQ(doc.MapCells()[5], ExampleCell(5));
    EXPECT_EQ(doc.m_nSelCol, -1);
    // The images are not reloaded; saved elsewhere, the old one is not passed off as the new
    // map's tiles.png.
    EXPECT_EQ(doc.m_strTilesetPath, "tiles.png");
    // The name is the new map's and the 4-pixel picture the old map's; that mismatch is why the
    // save below must not write a tiles.png.
    EXPECT_EQ(doc.m_imgTileset.GetWidth(), 4);
    TempFolder elsewhere;
    doc.SaveWorkFileAs(elsewhere.file("copy.wok"));
    EXPECT_TRUE(elsewhere.exists("copy.wok"));
    EXPECT_FALSE(elsewhere.exists("tiles.png"));
}

// A name that leads out of the folder, whether absolute or through "..", does not make the open
// fail; the image just stays empty. The second open also shows that the tileset loaded by the
// first one does not linger.
TEST_F(WorkFileTest, ImagesAreLoadedOnlyFromTheWorkFilesFolder) {
    TempFolder outside;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder.file("tiles.png")));
    ASSERT_TRUE(image.save(outside.file("wall.png")));

    Header header;
    header.wallpaper = MarkedString(outside.file("wall.png"));
    WriteExample(header);
    doc.OpenWorkFile(folder.file("level1.wok"));
    EXPECT_FALSE(doc.m_imgTileset.IsNull());
    EXPECT_TRUE(doc.m_imgWallpaper.IsNull());

    header.tileset = MarkedString("../" + QDir(outside.path()).dirName() + "/wall.png");
    header.wallpaper = MarkedString("missing.png");
    WriteExample(header);
    doc.OpenWorkFile(folder.file("level1.wok"));
    EXPECT_TRUE(doc.m_imgTileset.IsNull());
    EXPECT_TRUE(doc.m_imgWallpaper.IsNull());
}

// Keeps the bytes of an old 30 x 30 trio and prepares a different document of 512 x 512 cells to
// save over it. The two differ in size and content, so a file that was replaced, even in part,
// cannot pass for the old one.
class SaveFailureTest : public WorkFileTest {
protected:
    void SetUp() override {
        // Has to run first: it sets the current folder, in which the saves by bare name take
        // place.
        WorkFileTest::SetUp();
        WriteExample();
        oldWok = folder.read("level1.wok");
        oldMap = folder.read("level1.map");
        oldTile = folder.read("level1.tile");
        {
            CMapShape shape = doc.Shape();
            // Makes a .map of 512 * 512 * 4 bytes, 1 MiB, well above the 64 KiB to which the
            // full-disk test limits a file.
            shape.nMapCols = shape.nMapRows = 512;
            ReshapeFixture(doc, shape, FixtureArrays::zeroMap);
        }
        Paint(doc);
    }
    // The .wok bytes of the 512 x 512 document the tests save.
    QByteArray SavedHeader() const {
        // The map name and the alpha stay at the defaults of Header, which fit a save under
        // "level1".
        Header header;
        header.nMapCols = header.nMapRows = 512;
        header.tileset = MarkedString("");
        header.clrKey = doc.m_clrTileKey;
        return header.Bytes();
    }
    // Everything in the folder, hidden files included, so that no temporary file goes unseen.
    QStringList Files() const {
        // The list comes sorted by name, so it can be compared with a list written in that order.
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    void ExpectOldTrio() const {
        EXPECT_EQ(folder.read("level1.wok"), oldWok);
        EXPECT_EQ(folder.read("level1.map"), oldMap);
        EXPECT_EQ(folder.read("level1.tile"), oldTile);
    }

    QByteArray oldWok, oldMap, oldTile;
};

TEST_F(SaveFailureTest, ASuccessfulSaveLeavesOnlyTheNewTrio) {
    EXPECT_EQ(SaveError(doc, "level1"), "");
    EXPECT_EQ(folder.read("level1.wok"), SavedHeader());
    EXPECT_EQ(folder.read("level1.map").size(), 512 * 512 * 4);
    // The whole folder is listed, so a lock, journal or temporary file left behind by a successful
    // save would show.
    EXPECT_EQ(Files(), QStringList({"level1.map", "level1.tile", "level1.wok"}));
}

// Stands in for a full disk with a limit of 64 KiB on the size of a file. The .wok and the
// 400-byte .tile fit under it and the .map does not, so the error has to name the .map.
TEST_F(SaveFailureTest, FullDiskKeepsThePreviousFiles) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit saved = limit;
    // Lowers the soft limit alone; the hard limit stays, so the process may raise the soft one
    // again afterwards.
    limit.rlim_cur = 64 * 1024;
    // Going over the limit raises this signal, which would end the process by default. With the
    // signal ignored, the write fails with an error that the save can report.
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    const QString error = SaveError(doc, "level1");
    // Lifted before the checks, so that nothing else the process writes runs into the limit.
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(error, "Disk full while accessing " +
                         QDir(folder.path()).absoluteFilePath("level1.map") + ".");
    ExpectOldTrio();
    EXPECT_EQ(Files(), QStringList({"level1.map", "level1.tile", "level1.wok"}));
}

// Any one file of the trio that cannot be written stops the save before anything is
// replaced: the old trio stays whole and the error names the file.
TEST_F(SaveFailureTest, AFileThatCannotBeWrittenLeavesTheOldTrioWhole) {
    const auto toFolder = [](const QString& strPath) {
        QFile::remove(strPath);
        QDir().mkdir(strPath);
    };
    const auto readOnly = [](const QString& strPath) {
        QFile::setPermissions(strPath, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    };
    // Opening a FIFO for writing can wait for a reader, so the kind of file has to be known before
    // the save relies on such an open.
    const auto toFifo = [](const QString& strPath) {
        QFile::remove(strPath);
        mkfifo(QFile::encodeName(strPath).constData(), 0644);
    };
    struct Case {
        const char* pszFile;
        std::function<void(const QString&)> block;
        const char* pszError; // %1: the file
    } cases[] = {
        {"level1.wok", toFolder, "Access to %1 was denied."},
        {"level1.map", toFolder, "Access to %1 was denied."},
        {"level1.tile", toFolder, "Access to %1 was denied."},
        {"level1.wok", readOnly, "Access to %1 was denied."},
        {"level1.map", readOnly, "Access to %1 was denied."},
        {"level1.tile", readOnly, "Access to %1 was denied."},
        {"level1.map", toFifo, "%1 is not a regular file."},
        {"level1.tile", toFifo, "%1 is not a regular file."},
    };
    // Runs without root's rights, since root may write to read-only files and the cases that rely
    // on permissions would not fail.
    RunUnprivileged({folder.path()}, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.pszFile);
            c.block(folder.file(c.pszFile));
            EXPECT_EQ(SaveError(doc, "level1"), QString(c.pszError).arg(c.pszFile));
            const std::pair<const char*, QByteArray> old[] = {
                {"level1.wok", oldWok}, {"level1.map", oldMap}, {"level1.tile", oldTile}};
            for (const auto& [pszFile, bytes] : old) {
                // The blocked file itself is left out: in some cases it is now a folder or a FIFO
                // and has no old bytes.
                if (QString(pszFile) != c.pszFile) {
                    EXPECT_EQ(folder.read(pszFile), bytes) << pszFile;
                }
            }
            EXPECT_EQ(Files(), QStringList({"level1.map", "level1.tile", "level1.wok"}));
            // Undoes any of the three kinds of block without asking which it was: rmdir takes away
            // a folder and remove a file or FIFO, and the call that does not fit has no effect.
            // The example is then written anew for the next case.
            QFile::setPermissions(folder.file(c.pszFile),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QDir(folder.path()).rmdir(c.pszFile);
            QFile::remove(folder.file(c.pszFile));
            WriteExample();
        }
    });
}

TEST_F(SaveFailureTest, AStickyFolderWhereAnotherUsersFileCannotBeReplacedChangesNothing) {
    // As in /tmp: anyone may write in the folder, and every file is writable, but only a
    // file's owner may replace it. The .tile file stays another user's.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    // The leading 1 is the sticky bit: in such a folder a file may be renamed over only by its
    // owner, the folder's owner or root.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 01777), 0);
    for (const char* pszFile : {"level1.wok", "level1.map", "level1.tile"})
        ASSERT_EQ(::chmod(QFile::encodeName(folder.file(pszFile)).constData(), 0666), 0);
    // Two files go to the unprivileged user and the .tile stays root's. Two of the three could
    // therefore be replaced, and the save has to find out about the third before it replaces
    // either of them.
    for (const char* pszFile : {"level1.wok", "level1.map"})
        ASSERT_EQ(::chown(QFile::encodeName(folder.file(pszFile)).constData(), 65534, 65534), 0);
    // No folder is handed over here: the owner of a sticky folder may replace the files of others
    // in it, and the save would succeed.
    RunUnprivileged({}, [&] {
        EXPECT_EQ(SaveError(doc, "level1"), "Access to level1.tile was denied.");
        ExpectOldTrio();
        EXPECT_EQ(Files(), QStringList({"level1.map", "level1.tile", "level1.wok"}));
    });
}

TEST_F(SaveFailureTest, AFolderThatCannotTakeNewFilesChangesNothing) {
    RunUnprivileged({folder.path()}, [&] {
        // The files stay writable and only the folder loses its write right, so no file can be
        // created or renamed in it. A save that fell back to writing into the old files would be
        // caught by the comparison of the trio.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(SaveError(doc, "level1"), "Access to level1.wok was denied.");
        // Given back, since without it no file in the folder could be removed later.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
        ExpectOldTrio();
        EXPECT_EQ(Files(), QStringList({"level1.map", "level1.tile", "level1.wok"}));
    });
    // A folder that does not exist: nothing is written.
    EXPECT_EQ(SaveError(doc, "missing/level1"), "missing/level1.wok contains an invalid path.");
    EXPECT_EQ(Files(), QStringList({"level1.map", "level1.tile", "level1.wok"}));
}

// The lock's name may be taken by a link, a FIFO or a folder. The save must refuse each without
// following, opening or removing it, and tell the user the full path to delete.
TEST_F(SaveFailureTest, AnythingButOurOwnFileWhereTheSaveLockGoesIsNamedAndChangesNothing) {
    folder.write("elsewhere", "kept");
    const QString strLock = folder.file(".level1.wok.tarvel-lock");
    const std::function<void()> foreign[] = {
        [&] { QFile::link(folder.file("elsewhere"), strLock); },
        [&] { QFile::link(folder.file("nothing"), strLock); },
        // A FIFO would block the lock's open for ever.
        [&] { ::mkfifo(QFile::encodeName(strLock).constData(), 0644); },
        [&] { QDir(folder.path()).mkdir(".level1.wok.tarvel-lock"); },
    };
    // Each object is taken away again by remove or rmdir, whichever fits, so the last save finds
    // the name free and succeeds.
    for (const auto& put : foreign) {
        put();
        EXPECT_EQ(SaveError(doc, "level1"),
                  strLock + " is not a save lock of Tarvel's; delete it and try again.");
        ExpectOldTrio();
        // The first link leads to this file, so its bytes show whether anything was written
        // through the link.
        EXPECT_EQ(folder.read("elsewhere"), "kept");
        QFile::remove(strLock);
        QDir(folder.path()).rmdir(".level1.wok.tarvel-lock");
    }
    EXPECT_EQ(SaveError(doc, "level1"), "");
}

// Saved as level1.map, the work file clashes with the map named after its title; saved as x.tile,
// it clashes with the table. In the second case x.map has no clash of its own, and the listing
// shows that it is not left behind either.
TEST_F(SaveFailureTest, AWorkFileNamedLikeItsMapFileWritesNothing) {
    // The .wok and the .map would be one file: the second open is refused as a file that is
    // already open, and neither replaces anything.
    EXPECT_EQ(SaveErrorAs(doc, "level1.map"),
              "A sharing violation occurred while accessing level1.map.");
    EXPECT_EQ(SaveErrorAs(doc, "x.tile"), "A sharing violation occurred while accessing x.tile.");
    ExpectOldTrio();
    EXPECT_EQ(Files(), QStringList({"level1.map", "level1.tile", "level1.wok"}));
}

// Temporary files of a killed save carry the target's name and a lock while in use; the
// next save of the same trio removes those that nobody holds.
TEST_F(SaveFailureTest, TheNextSaveRemovesStaleTemporariesOfItsTrio) {
    // One for each file of the trio: a dot, the target's name, ".tarvel-" and six characters.
    const QStringList stale = {".level1.wok.tarvel-AbC123", ".level1.map.tarvel-zz9900",
                               ".level1.tile.tarvel-q1w2e3"};
    for (const QString& strName : stale)
        folder.write(strName, QByteArray(1000, 'x'));
    // Not a temporary of this trio, or one that a live writer still holds.
    const QStringList kept = {".level1.map.tarvel-toolong7", ".level2.map.tarvel-AbC123",
                              "level1.map.tarvel-AbC123", ".level1.map.tarvel-LiveOn"};
    for (const QString& strName : kept)
        folder.write(strName, "keep");
    // The lock belongs to this open of the file, so the save, which opens the file again, finds it
    // taken even though both happen in one process.
    const int liveFd = ::open(QFile::encodeName(folder.file(kept.last())).constData(), O_RDONLY);
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);

    EXPECT_EQ(SaveError(doc, "level1"), "");
    ::close(liveFd);
    QStringList expected = kept + QStringList{"level1.map", "level1.tile", "level1.wok"};
    // Files() lists by name, so the expected names are put in order too.
    expected.sort();
    EXPECT_EQ(Files(), expected);
}

// The document's images go along with a work file saved into another folder, so that it
// opens there as it was; a different image of the same name there is kept and named.
TEST_F(WorkFileTest, ASavedWorkFileTakesItsImagesAlong) {
    // The two pictures differ in width, 32 and 8, so the reopened document shows whether each name
    // got its own image.
    QImage red(32, 16, QImage::Format_RGB32), blue(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    ASSERT_TRUE(red.save(folder.file("tiles.png")));
    ASSERT_TRUE(blue.save(folder.file("wall.bmp")));
    Header header;
    header.wallpaper = MarkedString("wall.bmp");
    WriteExample(header);
    doc.OpenWorkFile(folder.file("level1.wok"));
    ASSERT_FALSE(doc.m_imgTileset.IsNull());
    // Read before tiles.png is overwritten with a 4 x 4 picture; the copy in the other folder has
    // to match these earlier bytes.
    const QByteArray tiles = folder.read("tiles.png"), wall = folder.read("wall.bmp");
    // What the map was loaded with counts, not what the file holds by now.
    QImage(4, 4, QImage::Format_RGB32).save(folder.file("tiles.png"));

    TempFolder other;
    EXPECT_EQ(doc.SaveWorkFileAs(other.file("moved.wok")), QStringList());
    EXPECT_EQ(other.read("tiles.png"), tiles);
    EXPECT_EQ(other.read("wall.bmp"), wall);
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"moved.map", "moved.tile", "moved.wok", "tiles.png", "wall.bmp"}));
    CTarvelDoc reopened;
    // Opened from the new folder alone, where the images can only be the copies that the save
    // made.
    reopened.OpenWorkFile(other.file("moved.wok"));
    EXPECT_EQ(reopened.m_imgTileset.GetWidth(), 32);
    EXPECT_EQ(reopened.m_imgWallpaper.GetWidth(), 8);

    // Saved again there: the same images are left alone.
    EXPECT_EQ(doc.SaveWorkFileAs(other.file("again.wok")), QStringList());

    // A folder with another tiles.png: the save completes and says which image it opens.
    TempFolder third;
    // Not even an image, and still not overwritten: what counts is that its bytes differ from the
    // tileset's. The wallpaper has no such clash and is copied as usual.
    third.write("tiles.png", "another picture");
    EXPECT_EQ(doc.SaveWorkFileAs(third.file("level3.wok")),
              QStringList({"level3.wok will open with the tiles.png already in its folder, which "
                           "is not the tileset this map uses."}));
    EXPECT_EQ(third.read("tiles.png"), "another picture");
    EXPECT_EQ(third.read("wall.bmp"), wall);
    EXPECT_TRUE(third.exists("level3.wok"));

    // An image that did not load has nothing to take along.
    CTarvelDoc unloaded;
    // The document names an image but holds none, so there are no bytes to write and nothing to
    // report.
    unloaded.m_strTilesetPath = "tiles.png";
    TempFolder fourth;
    EXPECT_EQ(unloaded.SaveWorkFileAs(fourth.file("empty.wok")), QStringList());
    EXPECT_FALSE(fourth.exists("tiles.png"));
}

// A work file saved under its own image's name would replace the image with one of its
// files and open without it: such a save writes nothing.
TEST_F(WorkFileTest, ASaveOverTheMapsOwnImageWritesNothing) {
    QImage tiles(16, 16, QImage::Format_RGB32);
    tiles.fill(Qt::red);
    const struct {
        const char* pszTileset;
        const char* pszWallpaper;
        const char* pszSaveAs;
        const char* pszError;
    } cases[] = {
        {"tiles.png", "", "tiles.png",
         "tiles.png is the tileset this map uses; it is not saved over."},
        {"level.map", "", "level.wok",
         "level.map is the tileset this map uses; it is not saved over."},
        {"tiles.png", "wall.tile", "wall.wok",
         "wall.tile is the wallpaper this map uses; it is not saved over."},
        // Not loaded, the image is still the one the work file names.
        {"gone.png", "", "gone.png",
         "gone.png is the tileset this map uses; it is not saved over."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszSaveAs);
        TempFolder other;
        for (const char* pszImage : {c.pszTileset, c.pszWallpaper}) {
            // This image is only named and never written, so the refusal has to go by the name and
            // not by a file found on disk.
            if (*pszImage && QLatin1String(pszImage) != QLatin1String("gone.png")) {
                // The format is given because the endings .map and .tile do not tell QImage which
                // one to write.
                ASSERT_TRUE(tiles.save(other.file(pszImage), "PNG"));
            }
        }
        CTarvelDoc fresh;
        fresh.m_strTilesetPath = c.pszTileset;
        fresh.m_imgTileset.Load(other.file(c.pszTileset));
        fresh.m_strWallpaperPath = c.pszWallpaper;
        if (*c.pszWallpaper)
            fresh.m_imgWallpaper.Load(other.file(c.pszWallpaper));
        const QStringList before = QDir(other.path()).entryList(QDir::Files | QDir::Hidden);
        QByteArray images;
        // The contents are joined in the order of the listing. With the names compared as well,
        // equal bytes mean that no file was added, removed or changed.
        for (const QString& strName : before)
            images += other.read(strName);

        EXPECT_EQ(SaveErrorAs(fresh, other.file(c.pszSaveAs)), c.pszError);
        EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), before);
        QByteArray after;
        for (const QString& strName : before)
            after += other.read(strName);
        EXPECT_EQ(after, images);
    }
}

// Saving through the dialog tells the user which image the work file will open; the
// autosave, which runs unasked, tells nothing.
TEST_F(WorkFileTest, SaveSaysWhichImageTheWorkFileWillOpen) {
    QImage tiles(16, 16, QImage::Format_RGB32);
    tiles.fill(Qt::yellow);
    ASSERT_TRUE(tiles.save(folder.file("tiles.png")));
    WriteExample();
    doc.OpenWorkFile(folder.file("level1.wok"));
    TempFolder other;
    // Has the tileset's name but other bytes, which is what makes the save report it.
    other.write("tiles.png", "someone else's tileset");

    ShownMessage shown;
    {
        ModalAnswers answers(
            {ChooseFile(other.file("copy.wok")), ClickButton(QMessageBox::Ok, &shown)});
        doc.OnFileSave();
        EXPECT_EQ(answers.Answered(), 2);
    }
    EXPECT_EQ(shown.strText, "copy.wok will open with the tiles.png already in its folder, which "
                             "is not the tileset this map uses.");
    EXPECT_EQ(shown.nIcon, QMessageBox::Information);
    EXPECT_TRUE(other.exists("copy.map"));

    // Holds no answers, so a message shown by the save below would be counted as unexpected.
    ModalAnswers none;
    // The save by bare name has to run in the folder with the other tiles.png; elsewhere it would
    // have nothing to report and prove nothing.
    CCurrentFolder::Set(other.path());
    doc.SaveWorkFile("temp");
    EXPECT_EQ(none.Unexpected(), 0);
    EXPECT_TRUE(other.exists("temp.wok"));
}

// Reading a FIFO can wait for ever and /dev/zero has no end, so the kind of file must be checked
// before any byte is read. Each kind takes the place of each file of the trio in turn, and the
// error names the file.
TEST_F(WorkFileTest, OnlyRegularFilesAreRead) {
    const auto fifo = [](const QString& strPath) {
        return mkfifo(QFile::encodeName(strPath).constData(), 0644) == 0;
    };
    // A link to a device rather than a device of its own, which only root could make. The check
    // has to look at what the link leads to.
    const auto device = [](const QString& strPath) { return QFile::link("/dev/zero", strPath); };
    const auto socket = [](const QString& strPath) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(strPath);
        // Copies at most one byte less than the field holds; the rest is zero from the
        // initialisation, so the path stays terminated.
        std::memcpy(address.sun_path, path.constData(),
                    std::min(sizeof address.sun_path - 1, std::size_t(path.size())));
        // Binding creates the socket's file in the folder, and the file stays there after the
        // descriptor is closed.
        const bool bBound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bBound;
    };
    const struct {
        const char* pszKind;
        std::function<bool(const QString&)> make;
    } kinds[] = {{"FIFO", fifo}, {"device", device}, {"socket", socket}};
    for (const auto& kind : kinds) {
        for (const char* pszFile : {"level1.wok", "level1.map", "level1.tile"}) {
            SCOPED_TRACE(std::string(kind.pszKind) + " as " + pszFile);
            WriteExample();
            QFile::remove(folder.file(pszFile));
            ASSERT_TRUE(kind.make(folder.file(pszFile)));
            CTarvelDoc fresh;
            Paint(fresh);
            const DocState before(fresh);
            EXPECT_EQ(OpenError(fresh, folder.file("level1.wok")),
                      QString("%1 is not a regular file.").arg(pszFile));
            // A .tile that fails leaves the new map in place, as a missing one does.
            if (QString(pszFile) != "level1.tile") {
                EXPECT_EQ(DocState(fresh), before);
            }
            QFile::remove(folder.file(pszFile));
        }
    }
    // Images are not reported: the surface stays empty.
    Header header;
    header.wallpaper = MarkedString("wall.png");
    WriteExample(header);
    ASSERT_TRUE(fifo(folder.file("tiles.png")));
    ASSERT_TRUE(device(folder.file("wall.png")));
    // An unfit image does not stop the open, unlike an unfit .wok, .map or .tile.
    EXPECT_EQ(OpenError(doc, folder.file("level1.wok")), "");
    EXPECT_TRUE(doc.m_imgTileset.IsNull());
    EXPECT_TRUE(doc.m_imgWallpaper.IsNull());
}

// A control character in any of the three names makes the open fail, for images too, although an
// image that is merely missing does not. The message shows the character as \x and two hex digits,
// so a line break or an escape sequence cannot disturb the text.
TEST_F(WorkFileTest, NamesWithControlCharactersAreInvalidPathsShownReadably) {
    // Built from a QChar, because a zero inside a string literal would end the string there.
    const QString nul(QChar(0));
    const struct {
        // A pointer to a member picks the header field that gets the bad name, so one loop serves
        // all three.
        QByteArray Header::*pField;
        QString strName;
        const char* pszShown;
    } cases[] = {
        {&Header::mapFile, "level" + nul + "1.map", "level\\x001.map"},
        {&Header::mapFile, nul, "\\x00"},
        {&Header::mapFile, "a\x7F.map", "a\\x7F.map"},
        {&Header::tileset, "tiles\n.png", "tiles\\x0A.png"},
        {&Header::wallpaper, "\x1B[2Jwall.png", "\\x1B[2Jwall.png"},
        {&Header::wallpaper, QString(QChar(0x85)) + "w.png", "\\x85w.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszShown);
        Header header;
        header.*c.pField = MarkedString(c.strName);
        WriteExample(header);
        CTarvelDoc fresh;
        Paint(fresh);
        const DocState before(fresh);
        EXPECT_EQ(OpenError(fresh, folder.file("level1.wok")),
                  QString("%1 contains an invalid path.").arg(c.pszShown));
        EXPECT_EQ(DocState(fresh), before);
    }
    // The same rule holds when saving, for the name given with or without its extension.
    EXPECT_EQ(SaveErrorAs(doc, "a\tb.wok"), "a\\x09b.wok contains an invalid path.");
    EXPECT_EQ(SaveError(doc, "x\ry"), "x\\x0Dy.wok contains an invalid path.");
}

// Zero words come from memory the system zeroes when first touched: a header claiming a
// huge map over a short .map file costs no more than the data that is there.
TEST_F(WorkFileTest, AHugeHeaderOverAShortMapTouchesOnlyItsData) {
    Header header;
    // 16384 * 16384 cells of 4 bytes are 1 GiB, against 12 bytes in the .map file.
    header.nMapCols = header.nMapRows = 16384;
    folder.write("level1.wok", header.Bytes());
    folder.write("level1.map", Words({7, 8, 9}));
    folder.write("level1.tile", QByteArray());
    doc.OpenWorkFile(folder.file("level1.wok"));
    ASSERT_EQ(doc.MapCellCount(), 16384 * 16384);

    const long nPage = sysconf(_SC_PAGESIZE);
    // mincore wants an address at the start of a page, so the address of the first cell is rounded
    // down to one.
    const auto nStart =
        reinterpret_cast<std::uintptr_t>(doc.MapCells()) & ~std::uintptr_t(nPage - 1);
    const auto nEnd = reinterpret_cast<std::uintptr_t>(doc.MapCells() + doc.MapCellCount());
    // One byte for each page, with a partly used last page counted as a whole one.
    std::vector<unsigned char> resident((nEnd - nStart + nPage - 1) / nPage);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(nStart), nEnd - nStart, resident.data()), 0);
    // The lowest bit of each byte says whether the page is in memory; the other bits carry no
    // meaning to rely on.
    const auto nResident =
        std::count_if(resident.begin(), resident.end(), [](unsigned char c) { return c & 1; });
    EXPECT_LT(nResident, 16) << "of " << resident.size() << " pages";

    // The cells are read only after the count, because reading a page can bring it into memory and
    // spoil the measurement.
    EXPECT_EQ(doc.MapCells()[2], 9u);
    EXPECT_EQ(doc.MapCells()[3], 0u);
    EXPECT_EQ(doc.MapCells()[std::size_t(doc.MapCellCount()) - 1], 0u);
}

} // namespace
