/*
 * Renders maps with the tool and compares the pictures, pixel by pixel, with those ExpectedPicture
 * draws from the same scene. The fixture writes a MapScene out as a work file with its companions;
 * a test runs Render on it, sets the scene's overlay, grid and layer fields to what the options
 * asked for, and compares. Random scenes come from fixed seeds, so a failure can be repeated.
 * Other tests make the render fail, through bad arguments, a file size limit or file permissions,
 * and check the message, the exit status and that the old output and the folder are unchanged.
 */
#include "mapdata.h"
#include "mappicture.h"
#include "rawmapwriter.h"
#include "tempfolder.h"
#include "toolrun.h"
#include "unprivileged.h"
#include "workfilefixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QtEndian>

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <set>
#include <unistd.h>
#include <zlib.h>

using namespace WorkFileBytes;

namespace {

// Puts "render" before the arguments. childSetup is for work that must happen in the tool's
// process and not in the test's, such as pinning it to a core or limiting its files.
ToolRun Render(const QStringList& args, const QString& strWorkDir,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
               const std::function<void()>& childSetup = {}) {
    return Tool(QStringList{"render"} + args, strWorkDir, env, childSetup);
}

class RenderTest : public ::testing::Test {
protected:
    // The scene as the work file NAME.wok with its .map, .tile and images.
    void WriteWorkFile(const MapScene& scene, const QString& strName) {
        // The header names the companion files relative to the work file, and they are written
        // beside it under the same names. The tileset is named even when the scene has no image
        // for it, whereas a wallpaper gets a name only when there is one.
        Header header;
        header.tileset = MarkedString(strName + "-tiles.png");
        header.nTileCols = scene.nTileCols;
        header.nTileRows = scene.nTileRows;
        header.nCellWidth = scene.nCellWidth;
        header.nCellHeight = scene.nCellHeight;
        header.nMapCols = scene.nMapCols;
        header.nMapRows = scene.nMapRows;
        header.mapFile = MarkedString(strName + ".map");
        header.wallpaper = MarkedString(scene.wallpaper.isNull() ? "" : strName + "-paper.png");
        header.nAlpha = scene.nWallpaperAlpha;
        header.clrKey = scene.clrKey;
        m_folder.write(strName + ".wok", header.Bytes());
        m_folder.write(strName + ".map",
                       Words(QVector<quint32>(scene.cells.begin(), scene.cells.end())));
        // One zero word for each tile, so the file's length follows from the tileset's columns and
        // rows.
        m_folder.write(strName + ".tile",
                       Words(QVector<quint32>(scene.nTileCols * scene.nTileRows, 0)));
        // ASSERT_TRUE returns from this helper alone; a failure here marks the test as failed, but
        // the caller still goes on.
        if (!scene.tileset.isNull()) {
            ASSERT_TRUE(scene.tileset.save(m_folder.file(strName + "-tiles.png")));
        }
        if (!scene.wallpaper.isNull()) {
            ASSERT_TRUE(scene.wallpaper.save(m_folder.file(strName + "-paper.png")));
        }
    }

    MapScene SmallScene() {
        // The generator is seeded anew in each call, so that repeated calls give the same scene
        // and a test may change one copy and compare with another. The map has 5 x 4 cells of 4 x
        // 3 pixels, a picture of 20 x 12, and no wallpaper.
        std::mt19937 rng(21);
        MapScene scene = RandomScene(rng, 3, 2, 4, 3, 5, 4);
        scene.wallpaper = QImage();
        return scene;
    }

    TempFolder m_folder;
};

TEST_F(RenderTest, WritesTheMapsPictureInTheFormatOfItsExtension) {
    std::mt19937 rng(17);
    MapScene scene = RandomScene(rng, 15, 17, 16, 12, 21, 13);
    scene.wallpaper = RandomImage(rng, 300, 100, true);
    scene.nWallpaperAlpha = 160;
    WriteWorkFile(scene, "level");
    // nOverlayMode is the scene's number for what --numbers names: 1 to 4 for tile1, tile2, object
    // and attr, and 0 without the option. The cases also cover an extension in capitals, the value
    // after an equals sign, and the options in either order.
    const struct {
        QStringList options;
        int nOverlayMode;
        bool bGrid;
        const char* pszOut;
    } cases[] = {
        {{}, 0, false, "plain.png"},
        {{"--grid"}, 0, true, "grid.bmp"},
        {{"--numbers", "tile1"}, 1, false, "tile1.png"},
        {{"--numbers", "tile2", "--grid"}, 2, true, "tile2.PNG"},
        {{"--grid", "--numbers=object"}, 3, true, "object.bmp"},
        {{"--numbers", "attr"}, 4, false, "attr.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszOut);
        const ToolRun run = Render(QStringList{"level.wok", c.pszOut} + c.options, m_folder.path());
        ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
        EXPECT_EQ(run.err, "");
        // Both fields are set in each round, so nothing carries over from the case before.
        scene.nOverlayMode = c.nOverlayMode;
        scene.bShowGrid = c.bGrid;
        const QImage picture(m_folder.file(c.pszOut));
        EXPECT_TRUE(SamePixels(picture, ExpectedPicture(scene, {21 * 16, 13 * 12})));
    }
    EXPECT_TRUE(QFile(m_folder.file("grid.bmp")).open(QIODevice::ReadOnly));
    // QImage can tell a format by its content whatever the file is called, so the comparison above
    // would not notice a BMP under a PNG's name. The first bytes show that the extension chose the
    // format; in a PNG the letters follow one leading byte.
    EXPECT_EQ(m_folder.read("grid.bmp").left(2), "BM");
    EXPECT_EQ(m_folder.read("plain.png").mid(1, 3), "PNG");
}

TEST_F(RenderTest, LayersDrawsOnlyTheTileLayersItNames) {
    std::mt19937 rng(28);
    MapScene scene = RandomScene(rng, 6, 5, 12, 10, 17, 11);
    scene.wallpaper = RandomImage(rng, 100, 150, true);
    WriteWorkFile(scene, "level");
    // The order of the names and a repeated name make no difference: "tile2,object,tile2" draws
    // the same as each named once. The flags say which layers the expected picture shows.
    const struct {
        QStringList options;
        bool bTile1, bTile2, bObject;
    } cases[] = {
        {{"--layers", "tile1,tile2,object"}, true, true, true},
        {{"--layers", "tile1"}, true, false, false},
        {{"--layers=tile2"}, false, true, false},
        {{"--layers", "object,tile1"}, true, false, true},
        {{"--layers", "tile2,object,tile2"}, false, true, true},
        // None: the wallpaper, and the numbers, which read the cells whatever is drawn.
        {{"--layers=", "--numbers", "tile1", "--grid"}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const ToolRun run =
            Render(QStringList{"level.wok", "out.png"} + c.options, m_folder.path());
        ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
        EXPECT_EQ(run.err, "");
        scene.bShowTile1 = c.bTile1;
        scene.bShowTile2 = c.bTile2;
        scene.bShowObject = c.bObject;
        // The one case with --numbers asks for tile1, hence mode 1. contains() looks for a whole
        // argument, so a case written as "--numbers=tile1" would not be found here.
        scene.nOverlayMode = c.options.contains("--numbers") ? 1 : 0;
        scene.bShowGrid = c.options.contains("--grid");
        EXPECT_TRUE(SamePixels(QImage(m_folder.file("out.png")),
                               ExpectedPicture(scene, {scene.Width(), scene.Height()})));
    }

    // A name that is no tile layer is refused with the names there are, and nothing written.
    for (const QStringList& options :
         {QStringList{"--layers", "attr"}, {"--layers=tile1,,object"}, {"--layers", "Tile1"}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        // out.png still holds the last picture of the cases above, so a refused command that
        // touched it would show. The names refused are one that --numbers takes but --layers does
        // not, an empty one between two commas, and one that differs in case alone.
        const QByteArray before = m_folder.read("out.png");
        const ToolRun run = Render(QStringList{"level.wok", "out.png"} + options, m_folder.path());
        EXPECT_EQ(run.nExit, 2);
        EXPECT_TRUE(run.err.startsWith("Unknown layer \""));
        EXPECT_TRUE(run.err.contains("in --layers: the layers are tile1, tile2 and object, "
                                     "separated by commas.\nUsage: tarvel-tool render "))
            << run.err.toStdString();
        EXPECT_EQ(m_folder.read("out.png"), before);
    }
    // With no value at all there is no name to complain of, and the message is the usage alone.
    const ToolRun run = Render({"level.wok", "out.png", "--layers"}, m_folder.path());
    EXPECT_EQ(run.nExit, 2);
    EXPECT_TRUE(run.err.startsWith("Usage: tarvel-tool render ")) << run.err.toStdString();
}

TEST_F(RenderTest, APictureOfMoreThanOneBandIsWholeAndSeamless) {
    // 2100 x 1104 pixels: PNG and BMP are drawn in bands of 512 KiB, 62 rows here, so that
    // bands end inside rows of cells whose numbers reach over them.
    std::mt19937 rng(8);
    // 150 x 14 and 92 x 12 give the 2100 x 1104 pixels. At four bytes a pixel a row takes 8400
    // bytes, and 524288 / 8400 gives the 62 rows; the first band thus ends 2 rows into the sixth
    // row of cells.
    MapScene scene = RandomScene(rng, 15, 17, 14, 12, 150, 92);
    scene.nOverlayMode = 4;
    scene.bShowGrid = true;
    WriteWorkFile(scene, "large");
    // One expected picture serves both formats, since the mode and the grid set above match the
    // options of both runs.
    const QImage expected = ExpectedPicture(scene, {2100, 1104});
    for (const char* pszOut : {"large.png", "large.bmp"}) {
        SCOPED_TRACE(pszOut);
        const ToolRun run =
            Render({"large.wok", pszOut, "--grid", "--numbers", "attr"}, m_folder.path());
        ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
        EXPECT_TRUE(SamePixels(QImage(m_folder.file(pszOut)), expected));
    }
}

// The PNG's chunks in order, each checked against its CRC, and the zlib stream its IDAT
// chunks make, inflated and checked against its Adler-32.
::testing::AssertionResult WellFormedPng(const QByteArray& png, int nWidth, int nHeight) {
    if (!png.startsWith("\x89PNG\r\n\x1a\n"))
        return ::testing::AssertionFailure() << "no PNG signature";
    QByteArray types, stream;
    // A chunk is a length of 4 bytes, a type of 4, the data, and a CRC of 4. An IHDR with 13 bytes
    // of data at 8 has its CRC at 29, and the next chunk starts at 33.
    for (qsizetype nAt = 8; nAt < png.size();) {
        const quint32 nLength = qFromBigEndian<quint32>(png.constData() + nAt);
        // The type and the data together, because the CRC covers both but not the length.
        const QByteArray chunk = png.mid(nAt + 4, 4 + qsizetype(nLength));
        const quint32 nCrc = qFromBigEndian<quint32>(png.constData() + nAt + 8 + nLength);
        if (crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size())) != nCrc)
            return ::testing::AssertionFailure() << "bad CRC at " << nAt;
        types += chunk.left(4) + ' ';
        if (chunk.startsWith("IDAT"))
            stream += chunk.mid(4);
        nAt += 12 + qsizetype(nLength);
    }
    // Nothing may stand between IHDR and the first IDAT, nor between the last IDAT and IEND. One
    // IDAT satisfies both conditions, since the two patterns may overlap on it.
    if (!types.startsWith("IHDR IDAT") || !types.endsWith("IDAT IEND "))
        return ::testing::AssertionFailure() << types.toStdString();
    // Each row is one filter byte and three bytes a pixel: 1500 x 936 pixels make 936 x 4501 =
    // 4212936 bytes.
    uLongf nRaw = uLongf(nHeight) * (3 * uLongf(nWidth) + 1);
    QByteArray raw(qsizetype(nRaw) + 1, '\0');
    // uncompress takes nRaw as the room there is and sets it to the bytes written. A stream with
    // too much data fails for want of room, and one with too little shows in the smaller nRaw,
    // which is why the size is computed again for the comparison.
    const int nResult =
        uncompress(reinterpret_cast<Bytef*>(raw.data()), &nRaw,
                   reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size()));
    if (nResult != Z_OK || nRaw != uLongf(nHeight) * (3 * uLongf(nWidth) + 1))
        return ::testing::AssertionFailure() << "inflate " << nResult << ", " << nRaw << " bytes";
    return ::testing::AssertionSuccess();
}

TEST_F(RenderTest, BandsDrawnOnAllCoresJoinIntoTheSameFileAsOnOne) {
    // A translucent wallpaper larger than the picture of 1500 x 936 pixels, which is drawn
    // and encoded in 88 bands; one row of 80000 pixels, more than a band.
    std::mt19937 rng(31);
    MapScene scene = RandomScene(rng, 15, 17, 12, 9, 125, 104);
    scene.wallpaper = RandomImage(rng, 1600, 1000, true);
    scene.nWallpaperAlpha = 200;
    scene.nOverlayMode = 2;
    WriteWorkFile(scene, "paper");
    MapScene wide = RandomScene(rng, 3, 3, 16, 1, 5000, 1);
    wide.wallpaper = QImage();
    WriteWorkFile(wide, "wide");
    // Runs in the child. The core it is running on is certainly one it may use, unlike a fixed
    // number. If the pinning fails, the exit status 98 fails the test, which would otherwise
    // compare two runs on many cores.
    const auto oneCore = [] {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        CPU_SET(sched_getcpu(), &cpus);
        if (sched_setaffinity(0, sizeof(cpus), &cpus) != 0)
            _exit(98);
    };
    // The scene is held by reference, so both scenes must outlive the array.
    const struct {
        const MapScene& scene;
        const char* pszWok;
        QSize size;
    } maps[] = {{scene, "paper.wok", {1500, 936}}, {wide, "wide.wok", {80000, 1}}};
    for (const auto& m : maps) {
        const QImage expected = ExpectedPicture(m.scene, m.size);
        for (const char* pszFormat : {"png", "bmp"}) {
            SCOPED_TRACE(std::string(m.pszWok) + " " + pszFormat);
            const QString strAll = QStringLiteral("all.") + pszFormat;
            const QString strOne = QStringLiteral("one.") + pszFormat;
            const QStringList options{"--numbers", "tile2"};
            ASSERT_EQ(Render(QStringList{m.pszWok, strAll} + options, m_folder.path()).nExit, 0);
            ASSERT_EQ(Render(QStringList{m.pszWok, strOne} + options, m_folder.path(),
                             QProcessEnvironment::systemEnvironment(), oneCore)
                          .nExit,
                      0);
            const QByteArray all = m_folder.read(strAll);
            // The files are compared byte for byte, which is stricter than equal pixels: the way
            // the work is divided among cores must not show even in the compressed data.
            EXPECT_EQ(all, m_folder.read(strOne));
            EXPECT_TRUE(SamePixels(QImage::fromData(all), expected));
            if (std::strcmp(pszFormat, "png") != 0)
                continue;
            // Image readers may forgive small faults in a PNG, so its structure is checked here
            // and then once more by the pngcheck program, which has to be installed:
            // waitForFinished fails if it could not be started.
            EXPECT_TRUE(WellFormedPng(all, m.size.width(), m.size.height()));
            QProcess pngcheck;
            pngcheck.start("pngcheck", {"-q", m_folder.file(strAll)});
            ASSERT_TRUE(pngcheck.waitForFinished());
            EXPECT_EQ(pngcheck.exitCode(), 0) << pngcheck.readAll().toStdString();
        }
    }
}

TEST_F(RenderTest, RunsWithoutADisplayAndSaysWhichImageIsMissing) {
    MapScene scene = SmallScene();
    WriteWorkFile(scene, "level");
    QFile::remove(m_folder.file("level-tiles.png"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // With xcb asked for and no display to connect to, a tool that opened that platform would end
    // with an error instead of a picture.
    env.insert("QT_QPA_PLATFORM", "xcb");
    const ToolRun run = Render({"level.wok", "out.png", "--numbers", "attr"}, m_folder.path(), env);
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    EXPECT_EQ(run.err,
              "warning: the tileset level-tiles.png could not be loaded and is not drawn.\n");
    // A missing tileset is a warning and not a failure: the exit status is 0, and the picture is
    // the one of a scene without a tileset, still with the attribute numbers.
    scene.tileset = QImage();
    scene.nOverlayMode = 4;
    EXPECT_TRUE(SamePixels(QImage(m_folder.file("out.png")), ExpectedPicture(scene, {20, 12})));
}

TEST_F(RenderTest, AWallpaperThatProvesDamagedWhileTheBandsAreDrawnIsLeftOut) {
    // The wallpaper decodes as the bands are drawn; its damage shows only halfway down.
    std::mt19937 rng(41);
    // 40 x 16 by 60 x 12 pixels make 640 x 720, the very size of the wallpaper, so that damage
    // halfway through its file lies within the part that is drawn.
    MapScene scene = RandomScene(rng, 15, 17, 16, 12, 40, 60);
    scene.wallpaper = RandomImage(rng, 640, 720, true);
    WriteWorkFile(scene, "level");
    QByteArray paper = m_folder.read("level-paper.png");
    // One bit is flipped and the length stays the same. The start of the file is untouched, so the
    // damage is met only after decoding has begun.
    paper[paper.size() / 2] = char(paper[paper.size() / 2] ^ 0x01);
    m_folder.write("level-paper.png", paper);
    for (const char* pszOut : {"out.png", "out.bmp"}) {
        SCOPED_TRACE(pszOut);
        const ToolRun run = Render({"level.wok", pszOut}, m_folder.path());
        ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
        // The end alone is compared, which leaves room for other lines on stderr before the
        // warning.
        EXPECT_TRUE(run.err.endsWith(
            "warning: the wallpaper level-paper.png could not be loaded and is not drawn.\n"))
            << run.err.toStdString();
        // The expected picture has no wallpaper anywhere, not even in rows that were decoded
        // before the damage was met.
        MapScene without = scene;
        without.wallpaper = QImage();
        EXPECT_TRUE(
            SamePixels(QImage(m_folder.file(pszOut)), ExpectedPicture(without, {640, 720})));
    }
}

TEST_F(RenderTest, FailuresSayWhyAndLeaveTheOutputAsItWas) {
    WriteWorkFile(SmallScene(), "level");
    MapScene empty = SmallScene();
    // No columns, but still 4 rows of 3 pixels, hence the "0 x 12 pixels" in the message.
    empty.nMapCols = 0;
    empty.cells.clear();
    WriteWorkFile(empty, "empty");
    MapScene huge = SmallScene();
    huge.nMapCols = huge.nMapRows = 1;
    // Each side still fits an int. At four bytes a pixel the picture would take 1.6e19 bytes,
    // which is 15258789062500 MiB; that is beyond a signed 64-bit number, though not an unsigned
    // one.
    huge.nCellWidth = huge.nCellHeight = 2000000000;
    huge.cells = {0x01000000};
    WriteWorkFile(huge, "huge");
    // The folder has an image's extension, so that the refusal comes from its being a folder and
    // not from an unknown format.
    QDir(m_folder.path()).mkdir("folder.png");
    m_folder.write("old.png", "the old picture");

    const QByteArray usage =
        "Usage: tarvel-tool render FILE.wok OUT [--grid] [--numbers tile1|tile2|object|attr] "
        "[--layers tile1,tile2,object]\n";
    // err is the beginning of the message, as the list of formats after "one of: " is left open.
    // pszOut is the file to compare before and after, or null where there is none to compare. The
    // tileset is given as "./level-tiles.png" too, since another spelling of the path must not get
    // round the refusal.
    const struct {
        QStringList args;
        QByteArray err;
        const char* pszOut;
    } cases[] = {
        {{"level.wok", "out.xyz"},
         "out.xyz: unknown image format \"xyz\"; the extension names one of: ",
         "out.xyz"},
        {{"level.wok", "out"},
         "out: unknown image format \"\"; the extension names one of: ",
         "out"},
        {{"missing.wok", "out.png"}, "missing.wok was not found.\n", "out.png"},
        {{"level.wok", "no/such/folder/out.png"},
         "no/such/folder/out.png contains an invalid path.\n",
         nullptr},
        {{"level.wok", "folder.png"}, "Access to folder.png was denied.\n", nullptr},
        {{"empty.wok", "old.png"},
         "empty.wok: the map's picture has no pixels (0 x 12 pixels).\n",
         "old.png"},
        {{"huge.wok", "old.png"},
         "huge.wok: the map's picture of 2000000000 x 2000000000 pixels (15258789062500 MiB) is "
         "too "
         "large to hold in memory.\n",
         "old.png"},
        {{"level.wok", "level-tiles.png"},
         "level-tiles.png cannot be written: it is the tileset of level.wok.\n",
         "level-tiles.png"},
        {{"level.wok", "./level-tiles.png"},
         "./level-tiles.png cannot be written: it is the tileset of level.wok.\n",
         "level-tiles.png"},
        {{"level.wok"}, usage, nullptr},
        {{"level.wok", "a.png", "b.png"}, usage, nullptr},
        {{"level.wok", "a.png", "--numbers"}, usage, "a.png"},
        {{"level.wok", "a.png", "--numbers", "tile3"}, usage, "a.png"},
        {{"level.wok", "a.png", "--grids"}, usage, "a.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QByteArray before = c.pszOut ? m_folder.read(c.pszOut) : QByteArray();
        // Existence is kept apart from the content, so that an empty file left where there was
        // none would be noticed.
        const bool bExisted = c.pszOut && m_folder.exists(c.pszOut);
        const ToolRun run = Render(c.args, m_folder.path());
        // A command line the tool cannot take ends with 2, a failure with 1.
        EXPECT_EQ(run.nExit, c.err == usage ? 2 : 1);
        EXPECT_TRUE(run.err.startsWith(c.err)) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith(".\n") || run.err == usage) << run.err.toStdString();
        if (c.pszOut) {
            EXPECT_EQ(m_folder.exists(c.pszOut), bExisted);
            EXPECT_EQ(m_folder.read(c.pszOut), before);
        }
    }
    // Nothing was left beside the outputs.
    QStringList files;
    // Three maps with four files each and old.png make 13 names. The scenes have no wallpaper, so
    // no "-paper.png" is expected, and folder.png is not listed because QDir::Files leaves folders
    // out.
    for (const char* pszName : {"level", "empty", "huge"})
        for (const char* pszExtension : {"-tiles.png", ".map", ".tile", ".wok"})
            files << QString(pszName) + pszExtension;
    files << "old.png";
    // entryList gives the names in order, so the expected ones are sorted to match.
    files.sort();
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files).join(' ').toStdString(),
              files.join(' ').toStdString());
}

TEST_F(RenderTest, AWriteThatFailsHalfwayLeavesTheOldOutputAndNoTemporaryFile) {
    std::mt19937 rng(4);
    // 6400 pixels wide, so that the writers' blocks go past the file's buffer, where a failed
    // write leaves the file's own error unset. Each format says why it failed.
    WriteWorkFile(RandomScene(rng, 2, 2, 16, 16, 400, 1), "wide");
    for (const char* pszOut : {"old.png", "old.bmp", "old.jpg"}) {
        SCOPED_TRACE(pszOut);
        m_folder.write(pszOut, "the old picture");
        // The limit is set in the child, so the test can still write its own files. "File too
        // large" is the system's text for EFBIG, the error of a write beyond the limit.
        const ToolRun run = Render({"wide.wok", pszOut}, m_folder.path(),
                                   QProcessEnvironment::systemEnvironment(), FileSizeLimit(100));
        EXPECT_EQ(run.nExit, 1);
        EXPECT_TRUE(run.err.endsWith(QByteArray(pszOut) + " cannot be written: File too large.\n"))
            << run.err.toStdString();
        EXPECT_EQ(m_folder.read(pszOut), "the old picture");
    }
    // The three old outputs of the loop and the map's own four files; a temporary file left by one
    // of the failed runs would add a name.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files).join(' ').toStdString(),
              "old.bmp old.jpg old.png wide-tiles.png wide.map wide.tile wide.wok");
}

TEST_F(RenderTest, AnOutputThatCannotBeReplacedCompletelyStaysAsItWas) {
    WriteWorkFile(SmallScene(), "level");
    QDir(m_folder.path()).mkdir("locked");
    m_folder.write("locked/old.png", "the old picture");
    m_folder.write("readonly.png", "the read-only picture");
    // Run as nobody, whom the folder's and the file's modes bind even where the tests run as
    // root: no temporary file can be made beside locked/old.png, and readonly.png is not
    // writable.
    QFile::setPermissions(m_folder.path(), QFileDevice::Permissions(0x7777));
    // These files must be readable for nobody, or the tool would fail on its input before it came
    // to the output.
    for (const char* pszName : {"level.wok", "level.map", "level.tile", "level-tiles.png"})
        QFile::setPermissions(m_folder.file(pszName), QFileDevice::Permissions(0x4444));
    // In these hexadecimal modes each digit holds read 4, write 2 and execute 1. This file may be
    // written but its folder, at 5, takes no new files, so the folder alone causes the refusal.
    // With readonly.png it is the other way round: its folder is open and only the file's mode
    // forbids it, although a rename over it would succeed.
    QFile::setPermissions(m_folder.file("locked/old.png"), QFileDevice::Permissions(0x6666));
    QFile::setPermissions(m_folder.file("locked"), QFileDevice::Permissions(0x5555));
    QFile::setPermissions(m_folder.file("readonly.png"), QFileDevice::Permissions(0x4444));
    const struct {
        const char* pszOut;
        QByteArray before;
    } cases[] = {{"locked/old.png", "the old picture"}, {"readonly.png", "the read-only picture"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszOut);
        const ToolRun run = ToolUnprivileged({"render", "level.wok", c.pszOut}, m_folder.path());
        EXPECT_EQ(run.nExit, 1);
        EXPECT_EQ(run.err, "Access to " + QByteArray(c.pszOut) + " was denied.\n");
        EXPECT_EQ(m_folder.read(c.pszOut), c.before);
    }
    EXPECT_EQ(QDir(m_folder.file("locked")).entryList(QDir::Files).join(' ').toStdString(),
              "old.png");
    // The folder is opened again so that its file can be removed when the tests do not run as
    // root.
    QFile::setPermissions(m_folder.file("locked"), QFileDevice::Permissions(0x7777));
}

TEST(Examples, TheMeadowShowsItsThreeLayersAndAttributes) {
    const QString strExamples = TARVEL_EXAMPLES;
    CMapData map;
    // The writer is a temporary; what it has read stays in the map, from which the scene is then
    // filled.
    CRawMapWriter(map).OpenWorkFile(strExamples + "/meadow.wok");
    MapScene scene;
    scene.tileset = QImage(strExamples + "/meadow-tiles.png").convertToFormat(QImage::Format_RGB32);
    scene.nTileCols = map.Shape().nTileCols;
    scene.nTileRows = map.Shape().nTileRows;
    scene.nCellWidth = map.Shape().nCellWidth;
    scene.nCellHeight = map.Shape().nCellHeight;
    scene.nMapCols = map.Shape().nMapCols;
    scene.nMapRows = map.Shape().nMapRows;
    scene.clrKey = map.m_clrTileKey;
    scene.cells.assign(map.MapCells(), map.MapCells() + map.MapCellCount());
    int nTile2 = 0, nObjects = 0;
    std::set<int> attributes;
    // In a cell's word, bits 16 to 23 are tile2, bits 8 to 15 the attribute and the low byte the
    // object, with 0 for none: 0x05030207 has tile2 3, attribute 2 and object 7. The counts make
    // sure that the example has enough of each for the comparison below to mean something.
    for (const std::uint32_t w : scene.cells) {
        nTile2 += (w >> 16 & 0xFF) != 0;
        nObjects += (w & 0xFF) != 0;
        attributes.insert(int(w >> 8 & 0xFF));
    }
    EXPECT_GT(nTile2, 20);
    EXPECT_GT(nObjects, 20);
    EXPECT_GE(attributes.size(), 5u);

    TempFolder folder;
    for (const bool bNumbers : {false, true}) {
        SCOPED_TRACE(bNumbers);
        // Both rounds write the same name in the temporary folder, so the second also replaces an
        // existing picture; the example's own folder is only read.
        QStringList args{strExamples + "/meadow.wok", folder.file("meadow.png")};
        if (bNumbers)
            args << "--numbers"
                 << "attr"
                 << "--grid";
        const ToolRun run = Render(args, folder.path());
        ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
        EXPECT_EQ(run.err, "");
        scene.nOverlayMode = bNumbers ? 4 : 0;
        scene.bShowGrid = bNumbers;
        EXPECT_TRUE(SamePixels(QImage(folder.file("meadow.png")),
                               ExpectedPicture(scene, {scene.Width(), scene.Height()})));
    }
}

TEST(TarvelTool, LoadsNoWidgetLibrary) {
    QProcess ldd;
    ldd.start("ldd", {TARVEL_TOOL});
    ASSERT_TRUE(ldd.waitForFinished(20000));
    const QByteArray libraries = ldd.readAllStandardOutput();
    // Finding Qt's Gui library shows that ldd did list the libraries. Without this check, empty
    // output would satisfy the next one.
    EXPECT_TRUE(libraries.contains("libQt6Gui")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libQt6Widgets")) << libraries.toStdString();
}

} // namespace
