/*
 * Checks three readers of the same map files against one another: the C header's loader and
 * drawing functions, the command-line tool run as a child process, and the editor's own map class.
 * A folder of sample work files drives the tests; a name beginning with "refused-" marks a sample
 * that has to be turned down, and the others come with a PNG to match pixel by pixel. Further
 * tests build damaged or odd trios in a temporary folder from the bytes of those samples, then ask
 * two of the readers about the same input. Through the header the path is load or read, compare or
 * draw, then free.
 */
#include "tarvel/tarvel_map.h"

#include "exception.h"
#include "mapdata.h"
#include "rawmapwriter.h"
#include "tempfolder.h"
#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace {

// A folder path that the build passes in as a macro. The tests append "/" and a sample's name to
// it.
const QString strCases = TARVEL_CONFORMANCE;

// The work files of the folder: those with a picture to match and those refused.
QStringList Cases(bool bRefused) {
    QStringList cases;
    // Sorted by name because the refusal test compares this list, order included, with the keys of
    // a sorted std::map.
    for (const QString& strWok : QDir(strCases).entryList({"*.wok"}, QDir::Files, QDir::Name)) {
        // Drops the four characters of ".wok", so "layers.wok" becomes "layers", from which
        // callers build the .png, .map and .tile names too.
        const QString strName = strWok.chopped(4);
        if (strName.startsWith("refused-") == bRefused)
            cases << strName;
    }
    return cases;
}

// This format stores a pixel as four bytes in the order red, green, blue, alpha on any machine. At
// four bytes a pixel the rows have no padding, which matters because the header's image structs
// receive a pointer, a width and a height but no row stride.
QImage Rgba(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGBA8888);
}

// What an image name of the map stands for, decoded as a game would with any library.
QImage DecodedImage(const tarvel_string& name, const QString& strWokPath) {
    char path[4096];
    const QByteArray wok = QFile::encodeName(strWokPath);
    // A zero result means there is no image to use. The null QImage returned then makes
    // HeaderPicture pass a null pointer to the drawing functions.
    if (!tarvel_map_image_path(&name, wok.constData(), path, sizeof path))
        return {};
    return Rgba(QImage(QFile::decodeName(path)));
}

// The map's picture as the header draws it, from the files alone.
QImage HeaderPicture(const QString& strWokPath) {
    tarvel_map map;
    const tarvel_result result = tarvel_map_load(&map, QFile::encodeName(strWokPath).constData());
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // The null image returned after a failure then fails the size check in SamePicture.
    EXPECT_EQ(result, TARVEL_OK) << map.error;
    if (result != TARVEL_OK)
        return {};
    const QImage tileset = DecodedImage(map.tileset, strWokPath);
    const QImage wallpaper = DecodedImage(map.wallpaper, strWokPath);
    // These structs only borrow the pixels, so tileset and wallpaper must stay alive and
    // unmodified until the last cell is drawn.
    const tarvel_image tilesetImage{tileset.constBits(), tileset.width(), tileset.height()};
    const tarvel_image wallpaperImage{wallpaper.constBits(), wallpaper.width(), wallpaper.height()};
    QImage picture(map.map_cols * map.cell_width, map.map_rows * map.cell_height,
                   QImage::Format_RGBA8888);
    // A new QImage holds uninitialised pixels, so without this fill whatever the drawing leaves
    // untouched would differ from run to run.
    picture.fill(Qt::black);
    // Taken after the fill and used before the picture is copied, so the pointer stays that of the
    // image returned below.
    tarvel_picture target{picture.bits(), picture.width(), picture.height()};
    tarvel_map_draw_background(&map, wallpaper.isNull() ? nullptr : &wallpaperImage, &target);
    // The target position is the cell index times the cell size: with cells of 20 x 20 pixels,
    // cell (3, 2) is drawn at (60, 40).
    for (int32_t x = 0; x < map.map_cols; ++x)
        for (int32_t y = 0; y < map.map_rows; ++y)
            tarvel_map_draw_cell(&map, tarvel_map_cell(&map, x, y),
                                 tileset.isNull() ? nullptr : &tilesetImage, &target,
                                 x * map.cell_width, y * map.cell_height);
    tarvel_map_free(&map);
    return picture;
}

::testing::AssertionResult SamePicture(const QImage& actual, const QString& strExpectedPath) {
    // A missing or unreadable reference gives a null image, reported by its path instead of as a
    // difference in size.
    const QImage expected = Rgba(QImage(strExpectedPath));
    if (expected.isNull())
        return ::testing::AssertionFailure() << "no picture " << strExpectedPath.toStdString();
    // Must come before the loop, which reads both images at the coordinates of the expected one.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << actual.width() << " x " << actual.height() << " pixels, not " << expected.width()
               << " x " << expected.height();
    // The count goes up only where two pixels differ, because && stops before the increment
    // otherwise. Its old value is 0 just once, so first keeps the topmost differing pixel, the
    // leftmost in its row. pixel() returns the same kind of colour value for any image format, so
    // actual need not be RGBA.
    int nDiffering = 0;
    QPoint first;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y) && nDiffering++ == 0)
                first = {x, y};
    if (nDiffering == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << nDiffering << " pixels differ, the first at (" << first.x() << ", " << first.y()
           << "): " << std::hex << actual.pixel(first) << " instead of " << expected.pixel(first);
}

TEST(Conformance, TheHeaderDrawsEachMapAsItsPicture) {
    const QStringList cases = Cases(false);
    // Guards against a wrong or empty folder, with which the loop would pass without having drawn
    // anything.
    ASSERT_GE(cases.size(), 10);
    for (const QString& strName : cases) {
        SCOPED_TRACE(strName.toStdString());
        EXPECT_TRUE(SamePicture(HeaderPicture(strCases + "/" + strName + ".wok"),
                                strCases + "/" + strName + ".png"));
    }
}

TEST(Conformance, TarvelToolDrawsEachMapAsItsPicture) {
    TempFolder out;
    for (const QString& strName : Cases(false)) {
        SCOPED_TRACE(strName.toStdString());
        // The output name is relative and is looked for in out afterwards, so the tool has to run
        // with that folder as its working directory.
        const ToolRun run =
            Tool({"render", strCases + "/" + strName + ".wok", strName + ".png"}, out.path());
        EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
        EXPECT_TRUE(
            SamePicture(QImage(out.file(strName + ".png")), strCases + "/" + strName + ".png"));
    }
}

TEST(Conformance, TheHeaderDrawsTheExampleMeadowAsTarvelToolDoes) {
    TempFolder out;
    const QString strWok = QStringLiteral(TARVEL_EXAMPLES) + "/meadow.wok";
    // No stored picture is used for this map: the tool's output is the reference, so the test
    // shows that the two agree, not that either is right.
    const ToolRun run = Tool({"render", strWok, "meadow.png"}, out.path());
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    EXPECT_TRUE(SamePicture(HeaderPicture(strWok), out.file("meadow.png")));
}

TEST(Conformance, EachRefusedMapIsRefusedByTheHeaderAndTheEditor) {
    // Serves both as the list of samples that must exist and as the error code for each. A new
    // refused sample needs an entry here, or the comparison of names below fails.
    const std::map<QString, tarvel_result> expected = {
        {"refused-64-bit-length", TARVEL_ERROR_STRING_LENGTH},
        {"refused-cell-width", TARVEL_ERROR_DIMENSIONS},
        {"refused-control-character", TARVEL_ERROR_NAME},
        {"refused-length-past-end", TARVEL_ERROR_TRUNCATED},
        {"refused-map-folder", TARVEL_ERROR_FILE},
        {"refused-map-missing", TARVEL_ERROR_FILE},
        {"refused-map-name-absolute", TARVEL_ERROR_NAME},
        {"refused-map-name-empty", TARVEL_ERROR_NAME},
        {"refused-map-name-outside", TARVEL_ERROR_NAME},
        {"refused-map-name-resource", TARVEL_ERROR_NAME},
        {"refused-map-name-slash", TARVEL_ERROR_NAME},
        {"refused-negative-rows", TARVEL_ERROR_DIMENSIONS},
        {"refused-picture-too-wide", TARVEL_ERROR_DIMENSIONS},
        {"refused-tile-missing", TARVEL_ERROR_FILE},
        {"refused-tiles-overflow", TARVEL_ERROR_DIMENSIONS},
        {"refused-too-many-cells", TARVEL_ERROR_DIMENSIONS},
        {"refused-too-many-tiles", TARVEL_ERROR_DIMENSIONS},
        {"refused-truncated", TARVEL_ERROR_TRUNCATED},
        {"refused-unmarked-control", TARVEL_ERROR_NAME},
    };
    TempFolder out;
    QStringList named;
    for (const auto& [strName, result] : expected)
        named << strName;
    EXPECT_EQ(Cases(true), named);
    for (const auto& [strName, result] : expected) {
        SCOPED_TRACE(strName.toStdString());
        const QString strWok = strCases + "/" + strName + ".wok";
        tarvel_map map;
        EXPECT_EQ(tarvel_map_load(&map, QFile::encodeName(strWok).constData()), result);
        EXPECT_STRNE(map.error, "");
        // A refused load must leave no cells and no tileset text behind. This loop relies on that
        // and does not call tarvel_map_free.
        EXPECT_EQ(map.cells, nullptr);
        EXPECT_EQ(map.tileset.text, nullptr);
        const ToolRun run = Tool({"render", strWok, "out.png"}, out.path());
        EXPECT_EQ(run.nExit, 1);
        EXPECT_FALSE(run.err.isEmpty());
        // The samples share one output folder, so a picture left by one refused map would also
        // fail the checks after it.
        EXPECT_FALSE(out.exists("out.png"));
    }
}

// The header's map against the editor's, field by field and word by word.
void ExpectSameAsEditor(const tarvel_map& map, const CMapData& editor) {
    EXPECT_EQ(QString::fromUtf8(map.tileset.text), editor.m_strTilesetPath);
    EXPECT_EQ(map.tile_cols, editor.Shape().nTileCols);
    EXPECT_EQ(map.tile_rows, editor.Shape().nTileRows);
    EXPECT_EQ(map.cell_width, editor.Shape().nCellWidth);
    EXPECT_EQ(map.cell_height, editor.Shape().nCellHeight);
    EXPECT_EQ(map.map_cols, editor.Shape().nMapCols);
    EXPECT_EQ(map.map_rows, editor.Shape().nMapRows);
    EXPECT_EQ(QString::fromUtf8(map.wallpaper.text), editor.m_strWallpaperPath);
    EXPECT_EQ(map.wallpaper_alpha, editor.m_nWallpaperAlpha);
    EXPECT_EQ(map.key_color, editor.m_clrTileKey);
    // The counts are asserted before the loops because the loops index the editor's arrays by the
    // header's counts. A failed ASSERT leaves this function only, so the caller still reaches its
    // tarvel_map_free.
    ASSERT_EQ(map.cell_count, std::size_t(editor.MapCellCount()));
    ASSERT_EQ(map.tile_count, std::size_t(editor.TileCellCount()));
    for (std::size_t i = 0; i < map.cell_count; ++i)
        ASSERT_EQ(map.cells[i], editor.MapCells()[i]) << "cell " << i;
    for (std::size_t i = 0; i < map.tile_count; ++i)
        ASSERT_EQ(map.tiles[i], editor.TileCells()[i]) << "tile-table entry " << i;
}

TEST(Conformance, TheHeaderReadsWhatTheEditorReads) {
    QStringList paths;
    for (const QString& strName : Cases(false))
        paths << strCases + "/" + strName + ".wok";
    paths << QStringLiteral(TARVEL_EXAMPLES) + "/meadow.wok";
    for (const QString& strPath : paths) {
        SCOPED_TRACE(strPath.toStdString());
        CMapData editor;
        // Loads the trio into editor through the editor's own code; the header then reads the same
        // files independently.
        CRawMapWriter(editor).OpenWorkFile(strPath);
        tarvel_map map;
        ASSERT_EQ(tarvel_map_load(&map, QFile::encodeName(strPath).constData()), TARVEL_OK)
            << map.error;
        ExpectSameAsEditor(map, editor);
        tarvel_map_free(&map);
    }
}

// A file that cannot be opened reads as empty, with no failure reported here.
QByteArray Bytes(const QString& strPath) {
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the editor opens the .wok bytes with the rest of the case's trio, in folder.
bool EditorOpens(const TempFolder& folder, const QByteArray& wok) {
    // The name is fixed, so the caller must first write cut.tile beside it, and the .map file
    // under the name stored inside the .wok bytes.
    folder.write("cut.wok", wok);
    try {
        CMapData editor;
        CRawMapWriter(editor).OpenWorkFile(folder.file("cut.wok"));
        return true;
    } catch (const CException&) {
        // Only the editor's own exception type counts as a refusal; anything else escapes and
        // fails the test.
        return false;
    }
}

TEST(Conformance, EveryTruncatedWokIsRefusedAsTheEditorRefusesIt) {
    TempFolder folder;
    for (const char* pszName : {"layers", "length-forms", "unmarked-strings"}) {
        SCOPED_TRACE(pszName);
        const QByteArray wok = Bytes(strCases + "/" + pszName + ".wok");
        // The .map keeps its sample's name, which the .wok stores, while the .tile is found by the
        // work file's own name and so becomes cut.tile.
        folder.write(QString(pszName) + ".map", Bytes(strCases + "/" + pszName + ".map"));
        folder.write("cut.tile", Bytes(strCases + "/" + pszName + ".tile"));
        // Runs from no bytes up to and including the whole file. A .wok of 100 bytes gives 101
        // rounds, and only the last, with n equal to 100, must be accepted.
        for (qsizetype n = 0; n <= wok.size(); ++n) {
            SCOPED_TRACE(n);
            // In a buffer of its own, so that the sanitizers see any read past its end.
            const std::vector<char> cut(wok.begin(), wok.begin() + n);
            tarvel_map map;
            // Reads the .wok bytes alone, without the map or tile files. In the first round the
            // size is 0 and the vector's data pointer may be null.
            const tarvel_result result = tarvel_map_read_wok(&map, cut.data(), cut.size());
            EXPECT_EQ(result, n == wok.size() ? TARVEL_OK : TARVEL_ERROR_TRUNCATED);
            EXPECT_EQ(result == TARVEL_OK, EditorOpens(folder, wok.left(n)));
            // Called after refusals as well, so a failed read has to leave the struct in a state
            // that can be freed.
            tarvel_map_free(&map);
        }
    }
}

TEST(Conformance, AMapFileOfEveryLengthReadsAsTheEditorReadsIt) {
    TempFolder folder;
    // Named level.wok, it reads level.tile, while its .map file keeps its stored name.
    folder.write("level.wok", Bytes(strCases + "/layers.wok"));
    // The five extra bytes take the loop past the real end of the file, so a .map that is too long
    // is tried as well as one that is too short.
    const QByteArray full = Bytes(strCases + "/layers.map") + "extra";
    // Keeps at most 13 bytes, an odd length that cannot be a whole number of multi-byte words.
    folder.write("level.tile", Bytes(strCases + "/layers.tile").left(13));
    for (qsizetype n = 0; n <= full.size(); ++n) {
        SCOPED_TRACE(n);
        folder.write("layers.map", full.left(n));
        CMapData editor;
        CRawMapWriter(editor).OpenWorkFile(folder.file("level.wok"));
        tarvel_map map;
        // Unlike a cut .wok, a .map of any length must load. What the cells without data hold is
        // not spelled out here; the comparison just demands the editor's values.
        ASSERT_EQ(tarvel_map_load(&map, QFile::encodeName(folder.file("level.wok")).constData()),
                  TARVEL_OK)
            << map.error;
        ExpectSameAsEditor(map, editor);
        tarvel_map_free(&map);
    }
}

TEST(Conformance, AWorkFileWhoseSaveWasCutShortIsRefusedUntilTheEditorFinishesIt) {
    TempFolder folder;
    for (const char* pszFile : {"layers.wok", "layers.map", "layers.tile"})
        folder.write(pszFile, Bytes(strCases + "/" + pszFile));
    const QByteArray wok = QFile::encodeName(folder.file("layers.wok"));
    tarvel_map map;
    // A first load that succeeds proves the trio is good, so the refusal further down can only
    // come from the journal.
    ASSERT_EQ(tarvel_map_load(&map, wok.constData()), TARVEL_OK) << map.error;
    tarvel_map_free(&map);
    // A journal with no renames left to do, as after a save killed past its last one: the
    // editor finishes it, the files stay as they are, and the journal goes.
    folder.write(".layers.wok.tarvel-journal", "tarvel commit journal\n");
    EXPECT_EQ(tarvel_map_load(&map, wok.constData()), TARVEL_ERROR_FILE);
    // The full wording is fixed here, and it names the work file without its folder.
    EXPECT_STREQ(map.error, "a save of layers.wok was cut short; opening it in Tarvel finishes it");
    CMapData editor;
    CRawMapWriter(editor).OpenWorkFile(folder.file("layers.wok"));
    ASSERT_FALSE(folder.exists(".layers.wok.tarvel-journal"));
    ASSERT_EQ(tarvel_map_load(&map, wok.constData()), TARVEL_OK) << map.error;
    ExpectSameAsEditor(map, editor);
    tarvel_map_free(&map);
}

// Builds a marked name: the bytes ff fe ff, one byte for the length in UTF-16 units, then each
// unit with its low byte first. "ab" becomes ff fe ff 02 61 00 62 00, and "tiles.png" takes 3 + 1
// + 18 = 22 bytes. The single length byte limits this helper to short names.
QByteArray Utf16Name(const QString& strName) {
    QByteArray bytes("\xff\xfe\xff");
    bytes.append(char(strName.size()));
    for (const QChar c : strName) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// A FIFO, a device or a folder where a file of the trio should be: refused at once, as the
// editor refuses it, never waited on. An image in such a place is no image.
TEST(Conformance, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    TempFolder folder;
    const QByteArray layers = Bytes(strCases + "/layers.wok");
    const QByteArray mapName = Utf16Name("layers.map");
    // Without a match, replace() would quietly change nothing, and the works built below would
    // still name the good layers.map.
    ASSERT_TRUE(layers.contains(mapName));
    const auto wokNaming = [&](const QString& strMap) {
        // Replaces mark, length byte and text together, so the new name may differ in length:
        // "layers.map" takes 24 bytes and "fifo.map" 20. The copy is needed because layers is
        // const.
        return QByteArray(layers).replace(mapName, Utf16Name(strMap));
    };
    const auto fifo = [&](const QString& strName) {
        return ::mkfifo(QFile::encodeName(folder.file(strName)).constData(), 0644) == 0;
    };
    folder.write("layers.map", Bytes(strCases + "/layers.map"));
    folder.write("tiles.png", Bytes(strCases + "/tiles.png"));
    folder.write("fifo-map.wok", wokNaming("fifo.map"));
    // An empty tile file is acceptable, as the fifo-image case below shows, so the refusal has to
    // come from the FIFO.
    folder.write("fifo-map.tile", {});
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_TRUE(fifo("fifo.map"));
    folder.write("fifo-tile.wok", layers);
    ASSERT_TRUE(fifo("fifo-tile.tile"));
    ASSERT_TRUE(fifo("fifo-wok.wok"));
    folder.write("device.wok", wokNaming("zero.map"));
    folder.write("device.tile", {});
    // A symbolic link to a device that yields zero bytes without end; a reader that went on to the
    // end of the file would never return.
    ASSERT_TRUE(QFile::link("/dev/zero", folder.file("zero.map")));
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.wok"));
    // A complete, valid work file. Only the trailing slash with which the list below names it
    // makes it a path to refuse.
    folder.write("slash.wok", layers);
    folder.write("slash.tile", {});
    for (const char* pszWok : {"fifo-map.wok", "fifo-tile.wok", "fifo-wok.wok", "device.wok",
                               "folder.wok", "slash.wok/"}) {
        SCOPED_TRACE(pszWok);
        tarvel_map map;
        EXPECT_EQ(tarvel_map_load(&map, QFile::encodeName(folder.file(pszWok)).constData()),
                  TARVEL_ERROR_FILE);
        EXPECT_STRNE(map.error, "");
        const ToolRun run = Tool({"render", pszWok, "out.png"}, folder.path());
        EXPECT_EQ(run.nExit, 1);
        EXPECT_FALSE(folder.exists("out.png"));
    }

    // The tileset a FIFO: the map opens and draws without it, white where tiles would be.
    folder.write("fifo-image.wok", layers);
    folder.write("fifo-image.tile", {});
    // mkfifo fails if the name exists, so the real tileset has to go first.
    ASSERT_TRUE(QFile::remove(folder.file("tiles.png")));
    ASSERT_TRUE(fifo("tiles.png"));
    const QByteArray wok = QFile::encodeName(folder.file("fifo-image.wok"));
    tarvel_map map;
    ASSERT_EQ(tarvel_map_load(&map, wok.constData()), TARVEL_OK) << map.error;
    // Filled beforehand so that the check for "" proves the function clears the buffer on failure,
    // not merely that it was empty.
    char path[4096] = "unchanged";
    EXPECT_EQ(tarvel_map_image_path(&map.tileset, wok.constData(), path, sizeof path), 0);
    EXPECT_STREQ(path, "");
    tarvel_map_free(&map);
    const ToolRun run = Tool({"render", "fifo-image.wok", "out.png"}, folder.path());
    EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
    const QImage picture = QImage(folder.file("out.png")).convertToFormat(QImage::Format_RGB32);
    // Needed before the comparison: a null picture has size 0 x 0, and the white image made from
    // that size would be null and equal to it.
    ASSERT_FALSE(picture.isNull());
    // Both images are RGB32 because QImage's == does not treat images of different formats as
    // equal.
    QImage white(picture.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(picture, white);
}

// Unmarked names: UTF-8 wherever they are valid UTF-8, whatever the locale; other bytes in
// the locale's encoding, as old files from Korean Windows hold CP949.
TEST(Conformance, UnmarkedNamesAreUtf8UnderEveryLocaleAndOtherwiseTheLocales) {
    TempFolder folder;
    // Compiles the Korean locale into the temporary folder, so the test needs neither an installed
    // one nor rights to add it to the system.
    ASSERT_EQ(RunProgram("localedef", {"-i", "ko_KR", "-f", "CP949", folder.file("ko_KR.CP949")},
                         folder.path())
                  .nExit,
              0);
    const QByteArray layers = Bytes(strCases + "/layers.wok");
    const QByteArray tilesetName = Utf16Name("tiles.png");
    folder.write(QString::fromUtf8("타일.png"), Bytes(strCases + "/tiles.png"));
    folder.write("layers.map", Bytes(strCases + "/layers.map"));
    // Unmarked names start directly with their length in bytes. The two Korean letters take three
    // bytes each in UTF-8, so 6 + 4 for ".png" gives 0x0a; in CP949 they take two each, so 4 + 4
    // gives 0x08.
    const struct {
        const char* pszWok;
        QByteArray name;
    } works[] = {{"utf8.wok", "\x0a\xED\x83\x80\xEC\x9D\xBC.png"},
                 {"cp949.wok", "\x08\xC5\xB8\xC0\xCF.png"}};
    for (const auto& w : works) {
        // Puts the unmarked name in place of the marked one, which fills the first 22 bytes of
        // layers.wok; the rest of the work file is unchanged.
        folder.write(w.pszWok, w.name + layers.mid(tilesetName.size()));
        folder.write(QString(w.pszWok).replace(".wok", ".tile"), {});
    }
    const struct {
        const char* pszLocale;
        const char* pszWok;
        bool bFound;
    } cases[] = {
        {"C", "utf8.wok", true},           {"C.UTF-8", "utf8.wok", true},
        {"ko_KR.CP949", "utf8.wok", true}, {"ko_KR.CP949", "cp949.wok", true},
        {"C", "cp949.wok", false},         {"C.UTF-8", "cp949.wok", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pszLocale) + " " + c.pszWok);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LOCPATH makes the C library look for locales in the folder where localedef put the new
        // one, and LC_ALL overrides the other locale variables inherited from the caller.
        env.insert("LOCPATH", folder.path());
        env.insert("LC_ALL", c.pszLocale);
        const ToolRun run = Tool({"render", c.pszWok, "out.png"}, folder.path(), env);
        ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
        // A tileset that is not found is no error to the tool: it still exits with 0, and the word
        // in its error output is what tells the cases apart.
        EXPECT_EQ(run.err.contains("tileset"), !c.bFound) << run.err.toStdString();
        if (c.bFound) {
            // The Korean-named file is a copy of tiles.png, so a name decoded correctly gives the
            // same picture as the layers sample.
            EXPECT_TRUE(SamePicture(QImage(folder.file("out.png")), strCases + "/layers.png"));
        }
    }
}

TEST(Conformance, NamesAreTakenAndRefusedAsTheEditorDoes) {
    TempFolder folder;
    const QByteArray wok = Bytes(strCases + "/layers.wok");
    const QByteArray tilesetName = Utf16Name("tiles.png");
    // The cases below cut off the leading bytes by length alone, which is right only if the work
    // file begins with this name.
    ASSERT_TRUE(wok.startsWith(tilesetName));
    folder.write("layers.map", Bytes(strCases + "/layers.map"));
    folder.write("cut.tile", {});
    // Probes the edges of the refused ranges: 0x7F, 0x85 and 0x9F are control characters, while
    // 0xA0, just past them, is accepted. 0xD800 is half of a surrogate pair on its own; 0xD83D
    // with 0xDE00 is a proper pair, one character stored with a length of 2.
    const struct {
        QString strName;
        bool bAccepted;
    } cases[] = {
        {"tiles.png", true},
        {QString::fromUtf8("타일.png"), true},
        {QString::fromLatin1("\xe9t\xe9.png"), true},
        {QString(QChar(0xA0)), true},
        {QString(QChar(0xD800)) + "x", true},
        {QString(QChar(0xD83D)) + QChar(0xDE00), true},
        {"tab\t.png", false},
        {QString(QChar(0x7F)), false},
        {QString(QChar(0x85)), false},
        {QString(QChar(0x9F)) + "x", false},
        {QString(QChar(0)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strName.toStdString());
        const QByteArray bytes = Utf16Name(c.strName) + wok.mid(tilesetName.size());
        EXPECT_EQ(EditorOpens(folder, bytes), c.bAccepted);
        tarvel_map map;
        EXPECT_EQ(tarvel_map_read_wok(&map, bytes.constData(), std::size_t(bytes.size())),
                  c.bAccepted ? TARVEL_OK : TARVEL_ERROR_NAME);
        // A lone surrogate has no UTF-8 form; the header gives U+FFFD in its place.
        if (c.bAccepted) {
            // Only the lone 0xD800 is replaced in the expected text; the proper pair must come
            // through UTF-8 unchanged.
            EXPECT_EQ(QString::fromUtf8(map.tileset.text),
                      QString(c.strName).replace(QChar(0xD800), QChar::ReplacementCharacter));
        }
        // Marked names set this flag to 1, and a refused read must leave it at 0.
        EXPECT_EQ(map.tileset.utf16, c.bAccepted ? 1 : 0);
        tarvel_map_free(&map);
    }
}

} // namespace
