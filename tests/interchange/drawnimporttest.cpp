// Maps in any layout Tiled writes, drawn into a work file of their own: Tiled's examples
// and maps that use each feature, set against tmxrasterizer's pictures where Tiled is
// installed, and the facts of the work file (layers, attributes, tile table, limits).

#include "drawnmaps.h"
#include "layerencoding.h"
#include "mapdata.h"
#include "mapfixture.h"
#include "peer.h"
#include "rawmapwriter.h"
#include "tempfolder.h"
#include "tiledimporter.h"
#include "tiledmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <zstd.h>

#include <optional>
#include <random>
#include <set>

using namespace DrawnMaps;

namespace {

// Each test writes or copies a map into a temporary folder, imports it through CTiledImporter and
// reads the work file back through CRawMapWriter. Two kinds of check follow: exact ones on cells,
// tile counts, warnings and refusals, and a comparison of the drawn work file with the picture
// tmxrasterizer makes of the same map, which may differ in a share of at most 0.015. The second
// kind is passed over where Tiled is not installed, so the exact checks have to hold on their own.
// Tinted layers are instead compared with a picture computed here pixel by pixel.
const QString strExamples = QStringLiteral("/usr/share/doc/tiled/examples");

// The layers of a TMX map that a work file does not draw: object and image layers and
// the collision layers, for tmxrasterizer to leave out.
QStringList UndrawnLayers(const QString& strMap) {
    // ReadTiledFile is also what inflates a gzipped map for the tests, so the reader gets plain
    // XML. This works for TMX only; a TMJ map has to have its layers named by hand.
    QXmlStreamReader xml(ReadTiledFile(strMap, {}));
    QStringList names;
    // readNextStartElement returns false at each closing tag, not just at the end of the document.
    // Going on until atEnd lets the walk leave one element and enter the next, so layers inside
    // groups are found as well.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        const QString strName = xml.attributes().value(QLatin1String("name")).toString();
        // Object and image layers count whatever their name. A tile layer counts only if its name
        // holds "collision" or "collide" in any case, so "Collision 2" is left out of Tiled's
        // picture and "Ground" stays.
        if (xml.name() == QLatin1String("objectgroup") ||
            xml.name() == QLatin1String("imagelayer") ||
            (xml.name() == QLatin1String("layer") &&
             (strName.contains(QLatin1String("collision"), Qt::CaseInsensitive) ||
              strName.contains(QLatin1String("collide"), Qt::CaseInsensitive))))
            names << strName;
    }
    return names;
}

// Holds what the tests share: a temporary folder, the random pictures' generator, and the import
// into out followed by the comparison with Tiled. gtest makes a new one for each test, so no test
// sees another's files.
class DrawnImportTest : public testing::Test {
protected:
    // Imports strMap as out/NAME.wok; the warnings.
    QStringList Import(const QString& strMap, const QString& strName = QStringLiteral("level")) {
        // Made on each call, since some tests delete out between their cases to start from an
        // empty folder.
        QDir(folder.path()).mkpath(QStringLiteral("out"));
        return CTiledImporter::Import(strMap, Wok(strName));
    }
    QString Wok(const QString& strName = QStringLiteral("level")) const {
        return folder.file(QStringLiteral("out/") + strName + QStringLiteral(".wok"));
    }
    // The import of strMap drawn as the editor draws it against tmxrasterizer's picture.
    void ExpectLooksAsTiledDrawsIt(const QString& strMap, const QString& strName) {
        SCOPED_TRACE(strMap.toStdString());
        // The import runs before the check for Tiled, so that without Tiled the map must still
        // come in without an error.
        Import(strMap, strName);
        if (!Peer::IsInstalled())
            return;
        // tmxrasterizer reads no gzipped map: it gets the map inflated beside its images.
        QString strPlain = strMap;
        // The first two bytes of a gzip stream are 1f 8b. The content decides here, not the file's
        // suffix.
        if (MapFixture::ReadFile(strMap).startsWith("\x1f\x8b")) {
            const QDir from = QFileInfo(strMap).absoluteDir();
            const QDir to(folder.file(strName + QStringLiteral("-plain")));
            QDir().mkpath(to.path());
            // Only the PNG files that lie directly beside the map are copied. A gzipped map with
            // external tilesets or images in subfolders would need more than this.
            for (const QString& strFile : from.entryList({QStringLiteral("*.png")}, QDir::Files))
                QFile::copy(from.filePath(strFile), to.filePath(strFile));
            strPlain = to.filePath(strName + QStringLiteral(".tmx"));
            MapFixture::WriteFile(strPlain, ReadTiledFile(strMap, {}));
        }
        QString strError;
        // The names are read from strPlain, the same file that is drawn, so that both sides show
        // the same layers.
        const QImage tiled =
            Peer::Rasterize(strPlain, folder.file(strName + QStringLiteral(".png")),
                            UndrawnLayers(strPlain), &strError);
        // In a helper, ASSERT returns from the helper only; the calling test goes on with its next
        // map.
        ASSERT_FALSE(tiled.isNull()) << strError.toStdString();
        const QImage ours = MapFixture::DrawOnWhite(Wok(strName));
        // The sizes are printed with a failure because a picture of the wrong size is otherwise
        // hard to tell from one with wrong pixels.
        EXPECT_LE(DifferingShare(ours, Peer::OverWhite(tiled)), 0.015)
            << ours.width() << " x " << ours.height() << " against " << tiled.width() << " x "
            << tiled.height();
    }

    TempFolder folder;
    std::mt19937 rng{20080709};
};

TEST_F(DrawnImportTest, TiledsOwnOrthogonalExamplesLookAsTiledDrawsThem) {
    if (!QFileInfo(strExamples).isDir())
        GTEST_SKIP() << "Debian's tiled and its examples are not installed";
    // baseName cuts at the first dot, so orthogonal-outside.tmx.gz is imported as
    // orthogonal-outside. The two sewers.tmx maps share the name sewers and so one work file; this
    // works because each is compared before the next is imported.
    for (const char* pszMap :
         {"desert.tmx", "sewers.tmx", "rpg/island.tmx", "orthogonal-outside.tmx.gz",
          "perspective_walls.tmx", "sewer_automap/sewers.tmx", "sewer_automap/rule_001.tmx"}) {
        const QString strMap = QDir(strExamples).filePath(QLatin1String(pszMap));
        ExpectLooksAsTiledDrawsIt(strMap, QFileInfo(strMap).baseName());
    }
}

} // namespace

namespace {

// The flip flags in the top three bits of a gid, as Tiled writes them: horizontal, vertical and
// diagonal. A tile turned or mirrored in the tests below is its plain gid with some of these set,
// and shifting 0 to 7 left by 29 gives all eight combinations.
constexpr quint32 H = 0x80000000, V = 0x40000000, D = 0x20000000;

} // namespace

TEST_F(DrawnImportTest, NonOrthogonalMapsAreRefusedOrComeInAsTiledsPicture) {
    if (!QFileInfo(strExamples).isDir())
        GTEST_SKIP() << "Debian's tiled and its examples are not installed";
    // Tiled's isometric, staggered and hexagonal examples, staggered along either axis at
    // odd indices, and copies of two at even ones.
    const QString strIn = folder.file(QStringLiteral("in"));
    QDir().mkpath(strIn);
    // The copied maps name these images relative to themselves, so the images have to lie beside
    // them in the folder in.
    for (const char* pszFile :
         {"hexmini.png", "isometric_grass_and_water.png", "test_hexagonal_tile_60x60x30.png"})
        QFile::copy(QDir(strExamples).filePath(QLatin1String(pszFile)),
                    QDir(strIn).filePath(QLatin1String(pszFile)));
    const auto copy = [&](const char* pszFrom, const QString& strTo, bool bEven) {
        // The map is inflated on the way, so a copy of a .tmx.gz example is plain XML that
        // tmxrasterizer can read too.
        QByteArray map = ReadTiledFile(QDir(strExamples).filePath(QLatin1String(pszFrom)), {});
        if (bEven)
            map.replace("staggerindex=\"odd\"", "staggerindex=\"even\"");
        MapFixture::WriteFile(QDir(strIn).filePath(strTo), map);
        return QDir(strIn).filePath(strTo);
    };
    // Each copy call writes its file while this array is being built, so all maps exist before the
    // loop starts.
    const struct {
        QString strMap;
        const char* pszOrientation;
    } maps[] = {
        {copy("isometric_grass_and_water.tmx", "iso.tmx", false), "isometric"},
        {copy("isometric_staggered_grass_and_water.tmx.gz", "staggered.tmx", false), "staggered"},
        {copy("isometric_staggered_grass_and_water.tmx.gz", "staggered-even.tmx", true),
         "staggered"},
        {copy("hexagonal-mini.tmx", "hex-y.tmx", false), "hexagonal"},
        {copy("test_hexagonal_tile_60x60x30.tmx", "hex-x.tmx", false), "hexagonal"},
        {copy("test_hexagonal_tile_60x60x30.tmx", "hex-x-even.tmx", true), "hexagonal"},
    };
    for (const auto& [strMap, pszOrientation] : maps) {
        SCOPED_TRACE(strMap.toStdString());
        // Every copy has its own name, which keeps the work files, wallpapers and Tiled pictures
        // of the variants apart.
        const QString strName = QFileInfo(strMap).completeBaseName();
        // Without the option to draw it as a picture, the same map must be refused; the import
        // below then uses the same output name.
        EXPECT_EQ(MapFixture::ErrorOf([&] { Import(strMap, strName); }),
                  strMap + QStringLiteral(" cannot be imported: the map: its orientation is "
                                          "\"%1\"; Tarvel's maps are orthogonal.")
                               .arg(QLatin1String(pszOrientation)));
        CImportOptions options;
        options.bAsPicture = true;
        const QStringList warnings = CTiledImporter::Import(strMap, Wok(strName), options);
        // The warning goes on with the picture's size, which differs from map to map, so only its
        // beginning is looked for.
        EXPECT_TRUE(warnings.join('\n').contains(
            QStringLiteral("The map is %1: it is drawn as a picture into the wallpaper %2-"
                           "wallpaper.png of ")
                .arg(QLatin1String(pszOrientation), strName)))
            << warnings.join('\n').toStdString();
        CMapData map;
        CRawMapWriter(map).OpenWorkFile(Wok(strName));
        const DWORD* pCells = map.MapCells();
        // The whole map is in the wallpaper, so each cell has to be 0 in all its bits, attributes
        // included.
        EXPECT_TRUE(
            std::all_of(pCells, pCells + map.MapCellCount(), [](DWORD w) { return w == 0; }));
        if (!Peer::IsInstalled())
            continue;
        QString strError;
        const QImage tiled =
            Peer::Rasterize(strMap, folder.file(strName + QStringLiteral(".png")), {}, &strError);
        ASSERT_FALSE(tiled.isNull()) << strError.toStdString();
        const QImage ours = MapFixture::DrawOnWhite(Wok(strName));
        // Only the area of Tiled's picture, from the top left corner, is compared, so a work file
        // that draws larger, as whole cells may, does not fail for its extra edge.
        EXPECT_LE(DifferingShare(ours.copy(QRect(QPoint(), tiled.size())), Peer::OverWhite(tiled)),
                  0.015);
    }
}

TEST_F(DrawnImportTest, FlipsMarginsSpacingAndSeveralTilesetsLookAsTiledDrawsThem) {
    // 8 x 4 cells of 16 pixels: every flip of tiles cut from an external tileset with a
    // margin and spacing, over which a keyed tileset (its data zstd) and tiles as XML.
    const QString strIn = folder.file(QStringLiteral("in"));
    QDir().mkpath(strIn + QStringLiteral("/sets"));
    // The margin of 2 and spacing of 3 give an image of 2 + 4 x 16 + 3 x 3 + 2 = 77 by 2 + 3 x 16
    // + 2 x 3 + 2 = 58 pixels, the size written in the tileset below.
    PatternImage(4, 3, QSize(16, 16), 2, 3, rng).save(strIn + QStringLiteral("/sets/a.png"));
    PatternImage(3, 2, QSize(16, 16), 0, 0, rng, qRgb(255, 0, 255))
        .save(strIn + QStringLiteral("/b.png"));
    // An external tileset names its image relative to itself, so a.png is sought in sets and not
    // beside the map.
    MapFixture::WriteFile(strIn + QStringLiteral("/sets/a.tsx"),
                          "<?xml version=\"1.0\"?>\n<tileset name=\"a\" tilewidth=\"16\" "
                          "tileheight=\"16\" margin=\"2\" spacing=\"3\" tilecount=\"12\" "
                          "columns=\"4\">\n <image source=\"a.png\" width=\"77\" height=\"58\"/>\n"
                          "</tileset>\n");
    std::vector<quint32> ground, decor;
    for (quint32 n = 0; n < 32; ++n) {
        // The tile changes with each cell and the flip after every four: cell 13 is tile 2 with
        // flip value 3, which is vertical and diagonal. The 32 cells go through all eight flip
        // values.
        ground.push_back((1 + n % 12) | (n / 4 % 8) << 29);
        // Every third cell is empty, so the ground shows between the tiles as well as through
        // their key colour.
        decor.push_back(n % 3 == 0 ? 0 : (13 + n % 6) | (n % 8) << 29);
    }
    QByteArray decorBytes;
    // A base64 layer holds each gid as four bytes, lowest first. Appending the memory of a quint32
    // gives that order on a little-endian machine; the 32 cells make 128 bytes.
    for (const quint32 n : decor)
        decorBytes.append(reinterpret_cast<const char*>(&n), 4);
    QString strTop;
    // Written as one element per cell, the oldest of the layer forms. Cells 0, 5, 10 and so on
    // hold tile 2 flipped both ways, the others an explicit gid of 0.
    for (quint32 n = 0; n < 32; ++n)
        strTop += QStringLiteral("<tile gid=\"%1\"/>").arg(n % 5 == 0 ? 2 | H | V : 0);
    // The three layers carry their data as CSV, as base64 with zstd and as XML, so one import goes
    // through three readers. Tileset b starts at 13, after the 12 tiles of a.
    const QString strMap =
        QStringLiteral(
            "<?xml version=\"1.0\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
            "renderorder=\"right-down\" width=\"8\" height=\"4\" tilewidth=\"16\" "
            "tileheight=\"16\" infinite=\"0\">\n"
            " <tileset firstgid=\"1\" source=\"sets/a.tsx\"/>\n"
            " <tileset firstgid=\"13\" name=\"b\" tilewidth=\"16\" tileheight=\"16\">\n"
            "  <image source=\"b.png\" trans=\"ff00ff\" width=\"48\" height=\"32\"/>\n"
            " </tileset>\n"
            " <layer name=\"Ground\" width=\"8\" height=\"4\"><data encoding=\"csv\">%1</data>"
            "</layer>\n"
            " <layer name=\"Decor\" width=\"8\" height=\"4\"><data encoding=\"base64\" "
            "compression=\"zstd\">%2</data></layer>\n"
            " <layer name=\"Top\" width=\"8\" height=\"4\"><data>%3</data></layer>\n"
            "</map>\n")
            .arg(Csv(ground), QString::fromLatin1(LayerEncoding::Zstd(decorBytes).toBase64()),
                 strTop);
    MapFixture::WriteFile(strIn + QStringLiteral("/flips.tmx"), strMap.toUtf8());
    ExpectLooksAsTiledDrawsIt(strIn + QStringLiteral("/flips.tmx"), QStringLiteral("flips"));
}

TEST_F(DrawnImportTest, CollectionsOffsetsGroupsAndCollisionLayersComeAlong) {
    // A TMJ map of 6 x 5 cells: tiles of their own images, larger and smaller than the
    // cells and drawn at the tileset's offset, in a group moved by a few pixels; four
    // drawn layers for three runs; a hidden layer and a collision layer.
    const QString strIn = folder.file(QStringLiteral("in"));
    QDir().mkpath(strIn);
    PatternImage(4, 3, QSize(16, 16), 0, 0, rng).save(strIn + QStringLiteral("/a.png"));
    PatternImage(1, 1, QSize(16, 32), 0, 0, rng).save(strIn + QStringLiteral("/tall.png"));
    PatternImage(1, 1, QSize(32, 16), 0, 0, rng).save(strIn + QStringLiteral("/wide.png"));
    PatternImage(1, 1, QSize(8, 8), 0, 0, rng).save(strIn + QStringLiteral("/small.png"));
    std::vector<quint32> floor(30), props(30), roof(30), extra(30), hidden(30, 2), collision(30);
    // The periods 4, 7, 9 and 5 have no common factor, so the layers meet in many different
    // combinations instead of repeating one pattern.
    for (std::size_t i = 0; i < 30; ++i) {
        floor[i] = 1 + i % 12;
        // Cells 1, 5 and 9 get gids 13, 14 and 15, the tall, wide and small image, and cell 13
        // starts over.
        props[i] = i % 4 == 1 ? 13 + quint32(i / 4 % 3) : 0;
        roof[i] = i % 7 == 3 ? 5 | D | H : 0;
        extra[i] = i % 9 == 4 ? 8 | V : 0;
        // Gid 1 is the tile that carries the attribute property, gid 2 one without it, so both
        // rules for a collision cell are met.
        collision[i] = i % 5 == 0 ? 1 : i % 5 == 2 ? 2 : 0;
    }
    // strMore is put in between the fixed keys and the data, so it has to begin with a comma.
    const auto layer = [](const char* pszName, const std::vector<quint32>& gids,
                          const QString& strMore = {}) {
        return QStringLiteral("{\"type\":\"tilelayer\",\"name\":\"%1\",\"width\":6,\"height\":5,"
                              "\"opacity\":1,\"visible\":true,\"x\":0,\"y\":0%2,\"data\":[%3]}")
            .arg(QLatin1String(pszName), strMore, Csv(gids));
    };
    // The group is moved by (4, 8) pixels and the collection by (2, -3), so its tiles do not line
    // up with the cells and reach into neighbouring ones. The hidden layer has its "visible":true
    // removed, so that the key does not stand twice in one object.
    const QString strMap =
        QStringLiteral(
            "{\"type\":\"map\",\"orientation\":\"orthogonal\",\"renderorder\":\"right-down\","
            "\"width\":6,\"height\":5,\"tilewidth\":16,\"tileheight\":16,\"infinite\":false,"
            "\"tilesets\":[{\"firstgid\":1,\"name\":\"a\",\"image\":\"a.png\",\"imagewidth\":64,"
            "\"imageheight\":48,\"tilewidth\":16,\"tileheight\":16,\"columns\":4,\"tilecount\":12,"
            "\"margin\":0,\"spacing\":0,\"tiles\":[{\"id\":0,\"properties\":[{\"name\":"
            "\"attribute\",\"type\":\"int\",\"value\":7}]}]},"
            "{\"firstgid\":13,\"name\":\"things\",\"tilewidth\":32,\"tileheight\":32,"
            "\"columns\":0,\"tilecount\":3,\"margin\":0,\"spacing\":0,"
            "\"tileoffset\":{\"x\":2,\"y\":-3},\"tiles\":["
            "{\"id\":0,\"image\":\"tall.png\",\"imagewidth\":16,\"imageheight\":32},"
            "{\"id\":1,\"image\":\"wide.png\",\"imagewidth\":32,\"imageheight\":16},"
            "{\"id\":2,\"image\":\"small.png\",\"imagewidth\":8,\"imageheight\":8}]}],"
            "\"layers\":[%1,{\"type\":\"group\",\"name\":\"Things\",\"offsetx\":4,"
            "\"offsety\":8,\"opacity\":1,\"visible\":true,\"layers\":[%2,%3]},%4,%5,%6]}")
            .arg(layer("Floor", floor), layer("Props", props),
                 layer("Hidden props", hidden, QStringLiteral(",\"visible\":false"))
                     .replace(QLatin1String("\"visible\":true,"), QString()),
                 layer("Roof", roof), layer("Extra", extra), layer("Collision", collision));
    const QString strPath = strIn + QStringLiteral("/things.tmj");
    MapFixture::WriteFile(strPath, strMap.toUtf8());

    const QStringList warnings = Import(strPath);
    EXPECT_TRUE(
        warnings.contains(QStringLiteral("layer 'Hidden props' is hidden; it is not kept.")))
        << warnings.join('\n').toStdString();
    CMapData map;
    CRawMapWriter(map).OpenWorkFile(Wok());
    // ASSERT, because the loop below reads 30 cells by their position in a map of 6 x 5.
    ASSERT_EQ(map.Shape().nMapCols, 6);
    ASSERT_EQ(map.Shape().nMapRows, 5);
    for (int i = 0; i < 30; ++i) {
        // The collision tile with an attribute property gives it; any other gives 1.
        const int nExpected = i % 5 == 0 ? 7 : i % 5 == 2 ? 1 : 0;
        // Cell 5 holds gid 1 and gives 7; cell 7 holds gid 2 and gives 1; cell 6 has no collision
        // tile and gives 0.
        EXPECT_EQ(AttrOf(map.MapCell(i % 6, i / 6)), nExpected) << "cell " << i;
    }
    // Every tile's entry paints it in the layer it first shows in.
    for (int n = 0; n < map.TileCellCount(); ++n) {
        const DWORD dwEntry = map.TileCells()[std::size_t(n)];
        // An entry of 0 is a place in the tile table without a tile and is passed over.
        if (dwEntry != 0) {
            // Tile numbers start at 1, since 0 means no tile, so entry n belongs to tile n + 1.
            EXPECT_TRUE(Tile1Of(dwEntry) == n + 1 || Tile2Of(dwEntry) == n + 1 ||
                        ObjectOf(dwEntry) == n + 1)
                << "entry " << n;
        }
    }
    if (!Peer::IsInstalled())
        return;
    // Tiled 1.8 reads the same map as TMX just as well; its picture, of the drawn layers.
    QString strError;
    // The collision layer is named by hand because UndrawnLayers reads XML and this map is JSON.
    const QImage tiled = Peer::Rasterize(strPath, folder.file(QStringLiteral("things.png")),
                                         {QStringLiteral("Collision")}, &strError);
    ASSERT_FALSE(tiled.isNull()) << strError.toStdString();
    // tmxrasterizer widens its picture by the layer offsets, here to the right and below.
    const QImage ours = MapFixture::DrawOnWhite(Wok());
    const double fShare =
        DifferingShare(ours, Peer::OverWhite(tiled).copy(QRect(QPoint(), ours.size())));
    EXPECT_LE(fShare, 0.015);
}

TEST_F(DrawnImportTest, AnInfiniteMapGzippedWholeIsCroppedToWhatTiledDraws) {
    const QString strIn = folder.file(QStringLiteral("in"));
    QDir().mkpath(strIn);
    PatternImage(4, 3, QSize(16, 16), 0, 0, rng).save(strIn + QStringLiteral("/a.png"));
    const auto chunk = [](int x, int y, quint32 nFirst) {
        std::vector<quint32> gids(256);
        // Every third cell stays empty; the others run through the 12 tiles from a start that
        // nFirst shifts, so chunks differ from one another.
        for (quint32 i = 0; i < 256; ++i)
            gids[i] = i % 3 == 0 ? 0 : 1 + (nFirst + i) % 12;
        return QStringLiteral("<chunk x=\"%1\" y=\"%2\" width=\"16\" height=\"16\">%3</chunk>")
            .arg(x)
            .arg(y)
            .arg(Csv(gids));
    };
    // Tiled keeps blocks of 16 x 16 cells where tiles are set: an empty chunk draws nothing,
    // a chunk off that grid the blocks its tiles fall in.
    std::vector<quint32> offGrid(256);
    // Index 2 is the third cell of the chunk's first row. With the chunk at (8, 8) that is cell
    // (10, 8), which lies in the block from (0, 0), already drawn by another chunk.
    offGrid[2] = 3;
    // What counts is the blocks from (-16, 0), (0, 16) and (0, 0), together columns -16 to 15 and
    // rows 0 to 31. Were the empty chunk at (16, -16) counted, the map would grow to 48 x 48
    // cells. The width and height of 0 show that the size comes from the chunks.
    const QString strMap = SimpleMap(
        0, 0,
        QStringLiteral(" <layer name=\"Ground\" width=\"32\" height=\"32\"><data encoding=\"csv\">"
                       "%1%2%3</data></layer>\n <layer name=\"Over\" width=\"16\" height=\"16\">"
                       "<data encoding=\"csv\">%4%5</data></layer>\n")
            .arg(chunk(-16, 0, 0), chunk(0, 16, 5),
                 QStringLiteral("<chunk x=\"16\" y=\"-16\" width=\"16\" height=\"16\">%1</chunk>")
                     .arg(Csv(std::vector<quint32>(256))),
                 chunk(0, 0, 7),
                 QStringLiteral("<chunk x=\"8\" y=\"8\" width=\"16\" height=\"16\">%1</chunk>")
                     .arg(Csv(offGrid))),
        QStringLiteral(" infinite=\"1\""));
    // The plain copy is for tmxrasterizer, which reads no gzipped map; the import gets the gzipped
    // one.
    MapFixture::WriteFile(strIn + QStringLiteral("/endless.tmx"), strMap.toUtf8());
    MapFixture::WriteFile(strIn + QStringLiteral("/endless.tmx.gz"),
                          LayerEncoding::Deflate(strMap.toUtf8(), true));

    const QStringList warnings = Import(strIn + QStringLiteral("/endless.tmx.gz"));
    // The chunk's position is below zero, so the warning has to keep the sign of the first cell.
    // Comparing the whole list also rules out a warning about the empty or the off-grid chunk.
    EXPECT_EQ(warnings, QStringList{QStringLiteral(
                            "The map is infinite; it is cropped to the 32 x 32 cells Tiled draws "
                            "of it, from cell (-16, 0).")});
    CMapData map;
    CRawMapWriter(map).OpenWorkFile(Wok());
    EXPECT_EQ(map.Shape().nMapCols, 32);
    EXPECT_EQ(map.Shape().nMapRows, 32);
    if (!Peer::IsInstalled())
        return;
    QString strError;
    const QImage tiled = Peer::Rasterize(strIn + QStringLiteral("/endless.tmx"),
                                         folder.file(QStringLiteral("endless.png")), {}, &strError);
    ASSERT_FALSE(tiled.isNull()) << strError.toStdString();
    const double fShare = DifferingShare(MapFixture::DrawOnWhite(Wok()), Peer::OverWhite(tiled));
    EXPECT_LE(fShare, 0.015);
}

TEST_F(DrawnImportTest, AMapNeedingMoreThan255TilesIsRefusedWithItsCount) {
    // Three layers, each showing 96 different cells (12 tiles in 8 flips): one opaque
    // tileset under two halves of a keyed one.
    const QString strIn = folder.file(QStringLiteral("in"));
    QDir().mkpath(strIn);
    PatternImage(4, 3, QSize(16, 16), 0, 0, rng).save(strIn + QStringLiteral("/a.png"));
    PatternImage(6, 4, QSize(16, 16), 0, 0, rng, qRgb(255, 0, 255))
        .save(strIn + QStringLiteral("/b.png"));
    QString strLayers;
    // The starts 1, 13 and 25 give each layer 12 tiles of its own: the whole of tileset a, then
    // the two halves of the 24 tiles in b.
    for (const quint32 nFirst : {1u, 13u, 25u}) {
        // The pattern repeats after 12 x 8 = 96 cells, so 323 cells show every tile in every flip
        // at least three times.
        std::vector<quint32> gids(323);
        for (quint32 i = 0; i < 323; ++i)
            gids[i] = (nFirst + i % 12) | (i / 12 % 8) << 29;
        strLayers += QStringLiteral(" <layer name=\"L\" width=\"17\" height=\"19\"><data "
                                    "encoding=\"csv\">%1</data></layer>\n")
                         .arg(Csv(gids));
    }
    const QString strMap =
        SimpleMap(17, 19, strLayers)
            .replace(QStringLiteral("</tileset>\n"),
                     QStringLiteral("</tileset>\n <tileset firstgid=\"13\" name=\"b\" "
                                    "tilewidth=\"16\" tileheight=\"16\"><image source=\"b.png\" "
                                    "trans=\"ff00ff\"/></tileset>\n"));
    MapFixture::WriteFile(strIn + QStringLiteral("/many.tmx"), strMap.toUtf8());
    QDir(folder.path()).mkpath(QStringLiteral("out"));
    // 288 is 3 x 96: each layer's tiles are counted on their own. The layers repeat in step, so
    // stacked into one picture they would make only 96, and a change that merges them would show
    // here.
    EXPECT_EQ(MapFixture::ErrorOf([&] { Import(strIn + QStringLiteral("/many.tmx")); }),
              strIn + QStringLiteral("/many.tmx cannot be imported: the map: it needs 288 "
                                     "different tiles; a work file holds at most 255."));
    // The count has to be known before the first file is written, so a refusal leaves out empty.
    EXPECT_EQ(MapFixture::FilesIn(folder.file(QStringLiteral("out"))), QStringList());
}

TEST_F(DrawnImportTest, MoreThanThreeLayersSplitWhereTheFewestTilesAreNeeded) {
    // A varied ground wholly covered by a plain layer, then two layers of one keyed tile:
    // Ground and Plain together, then Spots, then Top need two tiles; any other split more.
    const QString strIn = folder.file(QStringLiteral("in"));
    QDir().mkpath(strIn);
    PatternImage(4, 3, QSize(16, 16), 0, 0, rng, qRgb(255, 0, 255))
        .save(strIn + QStringLiteral("/a.png"));
    // Tile 12 fills all of plain, and tile 11 is the one that both spots and top use where they
    // are not empty.
    std::vector<quint32> ground(64), plain(64, 12), spots(64, 0), top(64, 0);
    for (quint32 i = 0; i < 64; ++i) {
        ground[i] = 1 + i % 10;
        spots[i] = i % 2 ? 11 : 0;
        top[i] = i % 3 ? 0 : 11;
    }
    QString strLayers;
    // The order of this list is the order of drawing, bottom to top, and with it decides which
    // layers can share a run: only neighbours can.
    for (const auto& [pszName, pGids] : {std::pair{"Ground", &ground}, std::pair{"Plain", &plain},
                                         std::pair{"Spots", &spots}, std::pair{"Top", &top}})
        strLayers += QStringLiteral(" <layer name=\"%1\" width=\"8\" height=\"8\"><data "
                                    "encoding=\"csv\">%2</data></layer>\n")
                         .arg(QLatin1String(pszName), Csv(*pGids));
    MapFixture::WriteFile(strIn + QStringLiteral("/four.tmx"), SimpleMap(8, 8, strLayers).toUtf8());
    Import(strIn + QStringLiteral("/four.tmx"));
    CMapData map;
    CRawMapWriter(map).OpenWorkFile(Wok());
    // Plain covers the ground wholly, so Ground and Plain together are one tile: the base run.
    std::set<int> tile1, tile2, object;
    // Which layer ended up in which run shows only in the tile numbers, so these are gathered over
    // all 64 cells.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            tile1.insert(Tile1Of(map.MapCell(x, y)));
            tile2.insert(Tile2Of(map.MapCell(x, y)));
            object.insert(ObjectOf(map.MapCell(x, y)));
        }
    // Had Ground been given a run of its own, this would be its 10 tiles.
    EXPECT_EQ(tile1.size(), 1u);
    // Spots and Top show the same picture, so both runs name the same tile, number 2, and the
    // table holds it once.
    EXPECT_EQ(tile2, (std::set<int>{0, 2}));
    EXPECT_EQ(object, (std::set<int>{0, 2}));
    EXPECT_EQ(map.Shape().nTileCols * map.Shape().nTileRows, 2);
}

TEST_F(DrawnImportTest, TranslucentLayersStayInTile1WhereASplitThereFits) {
    // A varied ground under a soft shadow at 40 % alpha: keyed, the shadow would vanish.
    const QString strIn = folder.file(QStringLiteral("in"));
    QDir().mkpath(strIn);
    PatternImage(16, 13, QSize(16, 16), 0, 0, rng).save(strIn + QStringLiteral("/a.png"));
    QImage shadow(16, 16, QImage::Format_ARGB32);
    // The shadow covers the whole cell with alpha 100 of 255 and has no opaque pixel, so nothing
    // of it is sure to survive in a keyed layer.
    shadow.fill(qRgba(0, 0, 40, 100));
    shadow.save(strIn + QStringLiteral("/shadow.png"));
    // Builds a map in which the ground repeats after nGroundTiles cells and every second cell of
    // the first round is shadowed. The later cells show the ground without a shadow, which adds to
    // the different pictures once the layers are merged.
    const auto map = [&](int nWidth, int nHeight, int nGroundTiles) {
        std::vector<quint32> ground, shade;
        for (int i = 0; i < nWidth * nHeight; ++i) {
            ground.push_back(1 + quint32(i % nGroundTiles));
            shade.push_back(i < nGroundTiles && i % 2 == 0 ? 209 : 0);
        }
        // firstgid 209 is the shadow's only tile, directly after the 208 ground tiles of a.png,
        // and it matches the gid set in shade.
        return SimpleMap(nWidth, nHeight,
                         QStringLiteral(" <layer name=\"Ground\" width=\"%1\" height=\"%2\"><data "
                                        "encoding=\"csv\">%3</data></layer>\n <layer "
                                        "name=\"Shadow\" width=\"%1\" height=\"%2\"><data "
                                        "encoding=\"csv\">%4</data></layer>\n")
                             .arg(nWidth)
                             .arg(nHeight)
                             .arg(Csv(ground), Csv(shade)))
            .replace(QStringLiteral("</tileset>\n"),
                     QStringLiteral("</tileset>\n <tileset firstgid=\"209\" name=\"s\" "
                                    "tilewidth=\"16\" tileheight=\"16\"><image "
                                    "source=\"shadow.png\"/></tileset>\n"))
            .toUtf8();
    };
    // 6 x 4 cells of 12 ground tiles, 6 of them shadowed: the two fit in Tile1 together, as
    // 18 tiles.
    MapFixture::WriteFile(strIn + QStringLiteral("/soft.tmx"), map(6, 4, 12));
    // The count of 18 is made of 12 ground tiles without shadow, all shown in the second round of
    // cells, and 6 with it. No warning may come, since nothing is lost.
    EXPECT_EQ(Import(strIn + QStringLiteral("/soft.tmx")), QStringList());
    CMapData soft;
    CRawMapWriter(soft).OpenWorkFile(Wok());
    std::set<int> tile1;
    for (int i = 0; i < 24; ++i) {
        // The mask covers the bytes of a cell that would hold a Tile2 or an Object, so both layers
        // have to be merged into Tile1.
        EXPECT_EQ(soft.MapCell(i % 6, i / 6) & 0x00FF00FFu, 0u) << "cell " << i;
        tile1.insert(Tile1Of(soft.MapCell(i % 6, i / 6)));
    }
    EXPECT_EQ(tile1.size(), 18u);
    // Imports the map again under its own name and compares it with Tiled, which shows whether the
    // merged shadow has the right strength.
    ExpectLooksAsTiledDrawsIt(strIn + QStringLiteral("/soft.tmx"), QStringLiteral("soft"));

    // 20 x 16 cells of 208 ground tiles, 104 of the first 208 cells shadowed: together they
    // would need 264 tiles, so the shadow is keyed in Tile2 and the import says what is lost.
    MapFixture::WriteFile(strIn + QStringLiteral("/varied.tmx"), map(20, 16, 208));
    const QStringList warnings = Import(strIn + QStringLiteral("/varied.tmx"), "varied");
    // The 264 tiles are 104 shadowed and 160 plain ones. Of the plain, 104 come from the odd cells
    // of the first round; the second round's 112 cells add 56 at even places. That is more than
    // 255, so the split with loss is taken and its cells are counted.
    EXPECT_EQ(warnings, QStringList{QStringLiteral(
                            "Tile2 (from 'Shadow'): 104 cells lose their translucent pixels, "
                            "which a keyed layer draws opaque or not at all.")});
    CMapData varied;
    CRawMapWriter(varied).OpenWorkFile(Wok("varied"));
    std::set<int> ground;
    for (int i = 0; i < 320; ++i)
        ground.insert(Tile1Of(varied.MapCell(i % 20, i / 20)));
    // With the shadow kept apart, Tile1 holds just the ground tiles.
    EXPECT_EQ(ground.size(), 208u);
}

TEST_F(DrawnImportTest, DamagedOrOddMapsAreRefusedOrDrawnAsFarAsTheyGo) {
    const QString strIn = folder.file(QStringLiteral("in"));
    QDir().mkpath(strIn);
    PatternImage(4, 3, QSize(16, 16), 0, 0, rng).save(strIn + QStringLiteral("/a.png"));
    // A text file under the name of an image, as a checkout leaves it when the real file was not
    // fetched.
    MapFixture::WriteFile(strIn + QStringLiteral("/lfs.png"),
                          "version https://git-lfs.github.com/spec/v1\noid sha256:0\nsize 1\n");
    const auto layer = [](const QString& strCsv, const QString& strMore = {}) {
        return QStringLiteral(" <layer name=\"L\" width=\"2\" height=\"1\"%1><data "
                              "encoding=\"csv\">%2</data></layer>\n")
            .arg(strMore, strCsv);
    };
    // One layer in nDepth groups, each the only layer of the one around it.
    const auto nested = [&](int nDepth) {
        return QStringLiteral("<group name=\"g\">").repeated(nDepth) +
               layer(QStringLiteral("3,4")) + QStringLiteral("</group>").repeated(nDepth);
    };
    // strRefusal and strWarning exclude each other: a case with a refusal is not looked at for
    // warnings, and one with neither just has to be drawn.
    struct Case {
        const char* pszWhat;
        QByteArray map;
        QString strRefusal; // after "IN cannot be imported: "; empty for drawn
        QString strWarning;
    };
    const QString strCollection =
        QStringLiteral("<tileset firstgid=\"100\" name=\"c\" tilewidth=\"16\" tileheight=\"16\">"
                       "<tile id=\"0\"><image source=\"gone.png\"/></tile></tileset>\n");
    // 2147483648 is the horizontal flip bit over id 0, which is not the same as an empty cell of
    // 0. 3221225572 is two flip bits over id 100, past the 12 tiles of a. Cutting 9 bytes off a
    // gzip file takes its 8 byte trailer and one byte of the data. The groups stand right at the
    // limit, one past it, and so deep that a reader which recursed without counting could run out
    // of stack.
    const Case cases[] = {
        {"flip bits on a gid before every tileset",
         SimpleMap(2, 1, layer(QStringLiteral("0,2147483648")))
             .replace("firstgid=\"1\"", "firstgid=\"5\"")
             .toUtf8(),
         QStringLiteral("layer 'L' (line 4), cell (1, 0): its tile id 0 belongs to no tileset."),
         {}},
        {"a gid past every tile",
         SimpleMap(2, 1, layer(QStringLiteral("1,3221225572"))).toUtf8(),
         {},
         QStringLiteral("tileset 'a' (line 3): 1 cells name tiles it does not have; they are "
                        "drawn empty.")},
        {"tiles of 0 x 0 pixels",
         SimpleMap(2, 1, layer(QStringLiteral("1,2")))
             .replace("name=\"a\" tilewidth=\"16\" tileheight=\"16\"",
                      "name=\"a\" tilewidth=\"0\" tileheight=\"0\"")
             .toUtf8(),
         {},
         QStringLiteral("tileset 'a' (line 3): 2 cells name tiles it does not have; they are "
                        "drawn empty.")},
        {"a collection tile whose image is missing",
         SimpleMap(2, 1, layer(QStringLiteral("1,100")))
             .replace("</tileset>\n", "</tileset>\n " + strCollection)
             .toUtf8(),
         QStringLiteral("layer 'L' (line 5), cell (1, 0): tile 0 of tileset 'c' (line 4): its "
                        "image gone.png is missing."),
         {}},
        {"a collection tile whose image is a Git LFS pointer",
         SimpleMap(2, 1, layer(QStringLiteral("1,100")))
             .replace("</tileset>\n",
                      "</tileset>\n " + QString(strCollection).replace("gone.png", "lfs.png"))
             .toUtf8(),
         QStringLiteral("layer 'L' (line 5), cell (1, 0): tile 0 of tileset 'c' (line 4): its "
                        "image lfs.png is a Git LFS pointer, not the image; run git lfs pull."),
         {}},
        {"a damaged gzip file",
         LayerEncoding::Deflate(SimpleMap(2, 1, layer(QStringLiteral("1,2"))).toUtf8(), true)
             .chopped(9),
         QStringLiteral("IN: it is gzipped, but its compressed data ends early."),
         {}},
        {"junk after a gzipped file",
         LayerEncoding::Deflate(SimpleMap(2, 1, layer(QStringLiteral("1,2"))).toUtf8(), true) +
             "junk",
         QStringLiteral("IN: it is gzipped, but its compressed data is followed by 4 bytes that "
                        "are not part of it."),
         {}},
        {"a layer in groups 64 deep", SimpleMap(2, 1, nested(64)).toUtf8(), {}, {}},
        {"a layer in groups 65 deep",
         SimpleMap(2, 1, nested(65)).toUtf8(),
         QStringLiteral("layer 'g' (line 4): its groups are nested more than 64 deep."),
         {}},
        {"a layer in groups 15,000 deep",
         SimpleMap(2, 1, nested(15000)).toUtf8(),
         QStringLiteral("layer 'g' (line 4): its groups are nested more than 64 deep."),
         {}},
        {"10,000 layers",
         SimpleMap(2, 1, layer(QStringLiteral("1,2")).repeated(10000)).toUtf8(),
         {},
         QStringLiteral("The map draws 10000 tile layers; the boundaries of its Tile1, Tile2 and "
                        "Object runs are sought among 32 of them, evenly spread.")},
        {"a layer a million pixels away",
         SimpleMap(2, 1,
                   layer(QStringLiteral("1,2")) +
                       layer(QStringLiteral("3,4"), QStringLiteral(" offsetx=\"1000000\"")))
             .toUtf8(),
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        const QString strPath = strIn + QStringLiteral("/case.tmx");
        MapFixture::WriteFile(strPath, c.map);
        // Each case starts without the folder, so a work file of the case before can neither hide
        // a missing one nor fail the check for an empty folder.
        QDir(folder.file(QStringLiteral("out"))).removeRecursively();
        QStringList warnings;
        // ErrorOf gives an empty string when nothing was thrown. The warnings are assigned inside
        // the lambda, so after a refusal they are still empty.
        const QString strError = MapFixture::ErrorOf([&] { warnings = Import(strPath); });
        if (!c.strRefusal.isEmpty()) {
            // Every "IN" in capitals is replaced by the map's path, so a refusal must not contain
            // these letters for another reason.
            EXPECT_EQ(strError, strPath + QStringLiteral(" cannot be imported: ") +
                                    QString(c.strRefusal).replace(QLatin1String("IN"), strPath));
            EXPECT_EQ(MapFixture::FilesIn(folder.file(QStringLiteral("out"))), QStringList());
            continue;
        }
        EXPECT_EQ(strError, "");
        // Only the presence of the warning is checked; a case may give others too.
        if (!c.strWarning.isEmpty()) {
            EXPECT_TRUE(warnings.contains(c.strWarning)) << warnings.join('\n').toStdString();
        }
        CMapData map;
        CRawMapWriter(map).OpenWorkFile(Wok());
        // The map stays 2 cells wide in every case that is drawn, also where a layer is moved a
        // million pixels to the right.
        EXPECT_EQ(map.Shape().nMapCols, 2);
    }
}

namespace {

// A picture drawn as Tiled 1.9 and later draw a tinted layer, worked out pixel by pixel: the
// tint multiplies each colour (a translucent pixel's as if it lay over white in proportion
// to its transparency) and the alpha, and the layer's opacity the alpha again; over white.
QImage TintedOnWhite(const QImage& tile, QRgb rgbTint, double fOpacity) {
    QImage out(tile.size(), QImage::Format_RGB32);
    // All channels are worked with as fractions of 1, and rounding happens once, at the end, so
    // that no error adds up on the way.
    const double t[] = {qRed(rgbTint) / 255.0, qGreen(rgbTint) / 255.0, qBlue(rgbTint) / 255.0};
    const double fTintAlpha = qAlpha(rgbTint) / 255.0;
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) {
            const QRgb p = tile.pixel(x, y);
            const double a = qAlpha(p) / 255.0;
            // QImage::pixel gives colours that are not multiplied by alpha, as the formula below
            // needs; it does that multiplication itself.
            const double u[] = {qRed(p) / 255.0, qGreen(p) / 255.0, qBlue(p) / 255.0};
            // The three alphas multiply, so an opaque pixel under a tint of alpha 0x80 and an
            // opacity of 1 covers 128 / 255 of the white.
            const double fAlpha = a * fTintAlpha * fOpacity;
            int c[3];
            // The part in brackets lies between 0 and 1, so no clamping is needed. For a white
            // pixel under the tint #8040a0ff, red is 64 / 255 x 128 / 255 + 127 / 255 = 0.624, and
            // so 159.
            for (int k = 0; k < 3; ++k)
                c[k] = int(std::lround(255 * (t[k] * (a * u[k] + 1 - a) * fAlpha + 1 - fAlpha)));
            out.setPixel(x, y, qRgb(c[0], c[1], c[2]));
        }
    return out;
}

int LargestChannelDifference(const QImage& a, const QImage& b) {
    // No two channels can differ by more than 255, so 256 fails any sensible tolerance, and pixels
    // outside the smaller picture are not read.
    if (a.size() != b.size())
        return 256;
    int nLargest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The largest difference is kept, not a sum or a share, so one wrong pixel is enough
            // to fail.
            nLargest = std::max({nLargest, std::abs(qRed(p) - qRed(q)),
                                 std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return nLargest;
}

} // namespace

TEST_F(DrawnImportTest, TintsAreDrawnAsTiledDrawsThemSinceVersion19) {
    // One cell of one tile, opaque or translucent, in a tinted layer that may lie in a
    // tinted group: the work file's picture against the rule's.
    const QString strIn = folder.file(QStringLiteral("in"));
    QDir().mkpath(strIn);
    QImage tiles = PatternImage(2, 1, QSize(16, 16), 0, 0, rng);
    // The format has to have an alpha channel before the translucent pixels are set, or setPixel
    // would drop their alpha.
    tiles.convertTo(QImage::Format_ARGB32);
    // The second tile gets a gradient: alpha rises from 20 in the top row to 230 in the bottom
    // one, and red falls from 220 to 130. In the green, 9 * x is taken modulo 200 before 40 is
    // added, so it stays within 40 to 239.
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x)
            tiles.setPixel(x, y, qRgba(220 - 6 * y, 40 + 9 * x % 200, 120, 20 + 14 * y));
    tiles.save(strIn + QStringLiteral("/a.png"));
    struct Case {
        const char* pszWhat;
        int nGid;
        const char* pszTint;      // of the layer
        const char* pszGroupTint; // nullptr: the layer in no group
        double fOpacity;
        QRgb rgbExpectedTint; // the two multiplied
    };
    // Tiled writes a tint of eight digits with its alpha first, so #8040a0ff is alpha 0x80 over
    // 40a0ff. Tints of a group and its layer multiply channel by channel: ff8080 times 80ffff is
    // 808080, a grey that neither gives alone.
    const Case cases[] = {
        {"red on an opaque tile", 1, "#ff0000", nullptr, 1, qRgb(255, 0, 0)},
        {"a colour on a translucent tile", 2, "#80c0ff", nullptr, 1, qRgb(0x80, 0xc0, 0xff)},
        {"a translucent tint", 1, "#8040a0ff", nullptr, 1, qRgba(0x40, 0xa0, 0xff, 0x80)},
        {"a tint and an opacity", 2, "#ffcc88", nullptr, 0.6, qRgb(0xff, 0xcc, 0x88)},
        {"a group's tint times the layer's", 1, "#ff8080", "#80ffff", 1, qRgb(0x80, 0x80, 0x80)},
        {"a group's tint alone", 2, nullptr, "#c0ff40", 1, qRgb(0xc0, 0xff, 0x40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // With pszTint null the attribute is left out entirely, which is the case of a layer that
        // has only its group's tint.
        QString strLayer =
            QStringLiteral(" <layer name=\"L\" width=\"1\" height=\"1\" "
                           "opacity=\"%1\"%2><data encoding=\"csv\">%3</data>"
                           "</layer>\n")
                .arg(c.fOpacity)
                .arg(c.pszTint ? QStringLiteral(" tintcolor=\"%1\"").arg(QLatin1String(c.pszTint))
                               : QString())
                .arg(c.nGid);
        // The finished layer is wrapped whole, so its own tint and opacity stay in place and the
        // group adds only a tint.
        if (c.pszGroupTint)
            strLayer = QStringLiteral(" <group name=\"G\" tintcolor=\"%1\">\n%2 </group>\n")
                           .arg(QLatin1String(c.pszGroupTint), strLayer);
        const QString strPath = strIn + QStringLiteral("/tinted.tmx");
        MapFixture::WriteFile(strPath, SimpleMap(1, 1, strLayer).toUtf8());
        QDir(folder.file(QStringLiteral("out"))).removeRecursively();
        const QStringList warnings = Import(strPath);
        // The translucent tile and the opacity must not give a warning: a single cell fits in
        // Tile1 with its layers merged, and nothing is lost.
        EXPECT_EQ(warnings, QStringList());
        // Gid 1 is cut from x = 0 and gid 2 from x = 16. The tile is taken from the image in
        // memory, which is the one saved for the import.
        const QImage expected =
            TintedOnWhite(tiles.copy((c.nGid - 1) * 16, 0, 16, 16), c.rgbExpectedTint, c.fOpacity);
        // A difference of up to 3 in 255 leaves room for the rounding of 8 bit steps in the
        // import, while the expected picture is rounded once.
        EXPECT_LE(LargestChannelDifference(MapFixture::DrawOnWhite(Wok()), expected), 3);
    }
}

TEST_F(DrawnImportTest, CellsTooLargeToKeepEveryDifferentPictureAreRefused) {
    // 72 different cells (9 tiles in 8 flips) of 512 x 512 pixels: 72 MiB of pictures.
    const QString strIn = folder.file(QStringLiteral("in"));
    QDir().mkpath(strIn);
    PatternImage(3, 3, QSize(512, 512), 0, 0, rng).save(strIn + QStringLiteral("/big.png"));
    // A picture of 512 x 512 pixels at 4 bytes each is 1 MiB, so the 72 pictures pass 64 MiB
    // although their number is far below 255.
    std::vector<quint32> gids(72);
    // The 9 tiles run along a row and the flip value is the row's number, 0 to 7, so all 72 cells
    // differ. Without that, equal cells would share a picture and the limit would not be reached.
    for (quint32 i = 0; i < 72; ++i)
        gids[i] = (1 + i % 9) | (i / 9) << 29;
    const QString strMap =
        QStringLiteral("<?xml version=\"1.0\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
                       "width=\"9\" height=\"8\" tilewidth=\"512\" tileheight=\"512\">\n"
                       " <tileset firstgid=\"1\" name=\"big\" tilewidth=\"512\" "
                       "tileheight=\"512\"><image source=\"big.png\"/></tileset>\n"
                       " <layer name=\"L\" width=\"9\" height=\"8\"><data encoding=\"csv\">%1"
                       "</data></layer>\n</map>\n")
            .arg(Csv(gids));
    MapFixture::WriteFile(strIn + QStringLiteral("/big.tmx"), strMap.toUtf8());
    QDir(folder.path()).mkpath(QStringLiteral("out"));
    // The refusal names the size of the pictures and not a count of tiles, which tells this limit
    // from the one on different tiles.
    EXPECT_EQ(MapFixture::ErrorOf([&] { Import(strIn + QStringLiteral("/big.tmx")); }),
              strIn + QStringLiteral("/big.tmx cannot be imported: the map: its cells make more "
                                     "than 64 MiB of different pictures to draw; a work file "
                                     "holds at most 255 tiles."));
    EXPECT_EQ(MapFixture::FilesIn(folder.file(QStringLiteral("out"))), QStringList());
}
