// Maps in any layout Tiled writes, drawn into a work file of their own: Tiled's examples
// and maps that use each feature, set against tmxrasterizer's pictures where Tiled is
// installed, and the facts of the work file (layers, attributes, tile table, limits).

#include "layerencoding.h"
#include "mapdata.h"
#include "mapfixture.h"
#include "peer.h"
#include "rawmapwriter.h"
#include "tempfolder.h"
#include "tiledimporter.h"
#include "tiledmap.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <zstd.h>

#include <optional>
#include <random>
#include <set>

namespace {

const QString strExamples = QStringLiteral("/usr/share/doc/tiled/examples");

// The share of pixels where two pictures part by more than 48 in a channel, or 1 when
// their sizes differ.
double DifferingShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 1;
    qint64 nDiffering = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            nDiffering += std::abs(qRed(p) - qRed(q)) > 48 ||
                          std::abs(qGreen(p) - qGreen(q)) > 48 ||
                          std::abs(qBlue(p) - qBlue(q)) > 48;
        }
    return double(nDiffering) / (double(a.width()) * a.height());
}

// The layers of a TMX map that a work file does not draw: object and image layers and
// the collision layers, for tmxrasterizer to leave out.
QStringList UndrawnLayers(const QString& strMap) {
    QXmlStreamReader xml(ReadTiledFile(strMap, {}));
    QStringList names;
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        const QString strName = xml.attributes().value(QLatin1String("name")).toString();
        if (xml.name() == QLatin1String("objectgroup") ||
            xml.name() == QLatin1String("imagelayer") ||
            (xml.name() == QLatin1String("layer") &&
             (strName.contains(QLatin1String("collision"), Qt::CaseInsensitive) ||
              strName.contains(QLatin1String("collide"), Qt::CaseInsensitive))))
            names << strName;
    }
    return names;
}

class DrawnImportTest : public testing::Test {
protected:
    // Imports strMap as out/NAME.wok; the warnings.
    QStringList Import(const QString& strMap, const QString& strName = QStringLiteral("level")) {
        QDir(folder.path()).mkpath(QStringLiteral("out"));
        return CTiledImporter::Import(strMap, Wok(strName));
    }
    QString Wok(const QString& strName = QStringLiteral("level")) const {
        return folder.file(QStringLiteral("out/") + strName + QStringLiteral(".wok"));
    }
    // The import of strMap drawn as the editor draws it against tmxrasterizer's picture.
    void ExpectLooksAsTiledDrawsIt(const QString& strMap, const QString& strName) {
        SCOPED_TRACE(strMap.toStdString());
        Import(strMap, strName);
        if (!Peer::IsInstalled())
            return;
        // tmxrasterizer reads no gzipped map: it gets the map inflated beside its images.
        QString strPlain = strMap;
        if (MapFixture::ReadFile(strMap).startsWith("\x1f\x8b")) {
            const QDir from = QFileInfo(strMap).absoluteDir();
            const QDir to(folder.file(strName + QStringLiteral("-plain")));
            QDir().mkpath(to.path());
            for (const QString& strFile : from.entryList({QStringLiteral("*.png")}, QDir::Files))
                QFile::copy(from.filePath(strFile), to.filePath(strFile));
            strPlain = to.filePath(strName + QStringLiteral(".tmx"));
            MapFixture::WriteFile(strPlain, ReadTiledFile(strMap, {}));
        }
        QString strError;
        const QImage tiled =
            Peer::Rasterize(strPlain, folder.file(strName + QStringLiteral(".png")),
                            UndrawnLayers(strPlain), &strError);
        ASSERT_FALSE(tiled.isNull()) << strError.toStdString();
        const QImage ours = MapFixture::DrawOnWhite(Wok(strName));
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
    for (const char* pszMap :
         {"desert.tmx", "sewers.tmx", "rpg/island.tmx", "orthogonal-outside.tmx.gz",
          "perspective_walls.tmx", "sewer_automap/sewers.tmx", "sewer_automap/rule_001.tmx"}) {
        const QString strMap = QDir(strExamples).filePath(QLatin1String(pszMap));
        ExpectLooksAsTiledDrawsIt(strMap, QFileInfo(strMap).baseName());
    }
}

} // namespace

namespace {

// A tileset picture whose tiles are all different and none the same flipped or turned: a
// colour of its own, a darker corner block and a light stripe along the top. Pixels of
// clrTrans (when given) pepper the tiles.
QImage PatternImage(int nCols, int nRows, QSize tile, int nMargin, int nSpacing, std::mt19937& rng,
                    std::optional<QRgb> trans = {}) {
    QImage image(2 * nMargin + nCols * tile.width() + (nCols - 1) * nSpacing,
                 2 * nMargin + nRows * tile.height() + (nRows - 1) * nSpacing,
                 QImage::Format_ARGB32);
    image.fill(qRgb(10, 200, 30));
    QPainter painter(&image);
    std::uniform_int_distribution<int> channel(40, 215);
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nCols; ++c) {
            const QRect rect(nMargin + c * (tile.width() + nSpacing),
                             nMargin + r * (tile.height() + nSpacing), tile.width(), tile.height());
            const QColor colour(channel(rng), channel(rng), channel(rng));
            painter.fillRect(rect, colour);
            painter.fillRect(QRect(rect.topLeft(), rect.size() / 3), colour.darker(250));
            painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 2), colour.lighter(170));
            if (trans)
                for (int k = 0; k < 3; ++k)
                    painter.fillRect(QRect(rect.left() + 1 + 4 * k, rect.bottom() - 3, 2, 2),
                                     QColor::fromRgb(*trans));
        }
    return image;
}

QString Csv(const std::vector<quint32>& gids) {
    QStringList ids;
    for (const quint32 n : gids)
        ids << QString::number(n);
    return ids.join(QLatin1Char(','));
}

constexpr quint32 H = 0x80000000, V = 0x40000000, D = 0x20000000;

} // namespace

TEST_F(DrawnImportTest, FlipsMarginsSpacingAndSeveralTilesetsLookAsTiledDrawsThem) {
    // 8 x 4 cells of 16 pixels: every flip of tiles cut from an external tileset with a
    // margin and spacing, over which a keyed tileset (its data zstd) and tiles as XML.
    const QString strIn = folder.file(QStringLiteral("in"));
    QDir().mkpath(strIn + QStringLiteral("/sets"));
    PatternImage(4, 3, QSize(16, 16), 2, 3, rng).save(strIn + QStringLiteral("/sets/a.png"));
    PatternImage(3, 2, QSize(16, 16), 0, 0, rng, qRgb(255, 0, 255))
        .save(strIn + QStringLiteral("/b.png"));
    MapFixture::WriteFile(strIn + QStringLiteral("/sets/a.tsx"),
                          "<?xml version=\"1.0\"?>\n<tileset name=\"a\" tilewidth=\"16\" "
                          "tileheight=\"16\" margin=\"2\" spacing=\"3\" tilecount=\"12\" "
                          "columns=\"4\">\n <image source=\"a.png\" width=\"77\" height=\"58\"/>\n"
                          "</tileset>\n");
    std::vector<quint32> ground, decor;
    for (quint32 n = 0; n < 32; ++n) {
        ground.push_back((1 + n % 12) | (n / 4 % 8) << 29);
        decor.push_back(n % 3 == 0 ? 0 : (13 + n % 6) | (n % 8) << 29);
    }
    QByteArray decorBytes;
    for (const quint32 n : decor)
        decorBytes.append(reinterpret_cast<const char*>(&n), 4);
    QString strTop;
    for (quint32 n = 0; n < 32; ++n)
        strTop += QStringLiteral("<tile gid=\"%1\"/>").arg(n % 5 == 0 ? 2 | H | V : 0);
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
    for (std::size_t i = 0; i < 30; ++i) {
        floor[i] = 1 + i % 12;
        props[i] = i % 4 == 1 ? 13 + quint32(i / 4 % 3) : 0;
        roof[i] = i % 7 == 3 ? 5 | D | H : 0;
        extra[i] = i % 9 == 4 ? 8 | V : 0;
        collision[i] = i % 5 == 0 ? 1 : i % 5 == 2 ? 2 : 0;
    }
    const auto layer = [](const char* pszName, const std::vector<quint32>& gids,
                          const QString& strMore = {}) {
        return QStringLiteral("{\"type\":\"tilelayer\",\"name\":\"%1\",\"width\":6,\"height\":5,"
                              "\"opacity\":1,\"visible\":true,\"x\":0,\"y\":0%2,\"data\":[%3]}")
            .arg(QLatin1String(pszName), strMore, Csv(gids));
    };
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
    ASSERT_EQ(map.Shape().nMapCols, 6);
    ASSERT_EQ(map.Shape().nMapRows, 5);
    for (int i = 0; i < 30; ++i) {
        // The collision tile with an attribute property gives it; any other gives 1.
        const int nExpected = i % 5 == 0 ? 7 : i % 5 == 2 ? 1 : 0;
        EXPECT_EQ(AttrOf(map.MapCell(i % 6, i / 6)), nExpected) << "cell " << i;
    }
    // Every tile's entry paints it in the layer it first shows in.
    for (int n = 0; n < map.TileCellCount(); ++n) {
        const DWORD dwEntry = map.TileCells()[std::size_t(n)];
        if (dwEntry != 0) {
            EXPECT_TRUE(Tile1Of(dwEntry) == n + 1 || Tile2Of(dwEntry) == n + 1 ||
                        ObjectOf(dwEntry) == n + 1)
                << "entry " << n;
        }
    }
    if (!Peer::IsInstalled())
        return;
    // Tiled 1.8 reads the same map as TMX just as well; its picture, of the drawn layers.
    QString strError;
    const QImage tiled = Peer::Rasterize(strPath, folder.file(QStringLiteral("things.png")),
                                         {QStringLiteral("Collision")}, &strError);
    ASSERT_FALSE(tiled.isNull()) << strError.toStdString();
    // tmxrasterizer widens its picture by the layer offsets, here to the right and below.
    const QImage ours = MapFixture::DrawOnWhite(Wok());
    const double fShare =
        DifferingShare(ours, Peer::OverWhite(tiled).copy(QRect(QPoint(), ours.size())));
    EXPECT_LE(fShare, 0.015);
}

namespace {

// A TMX map of one tileset (a.png, 4 x 3 tiles of 16 pixels) and the given layers.
QString SimpleMap(int nWidth, int nHeight, const QString& strLayers,
                  const QString& strMapAttributes = {}) {
    return QStringLiteral("<?xml version=\"1.0\"?>\n<map version=\"1.8\" "
                          "orientation=\"orthogonal\" width=\"%1\" height=\"%2\" tilewidth=\"16\" "
                          "tileheight=\"16\"%3>\n <tileset firstgid=\"1\" name=\"a\" "
                          "tilewidth=\"16\" tileheight=\"16\"><image source=\"a.png\"/></tileset>\n"
                          "%4</map>\n")
        .arg(nWidth)
        .arg(nHeight)
        .arg(strMapAttributes, strLayers);
}

} // namespace

TEST_F(DrawnImportTest, AnInfiniteMapGzippedWholeIsCroppedToItsChunks) {
    const QString strIn = folder.file(QStringLiteral("in"));
    QDir().mkpath(strIn);
    PatternImage(4, 3, QSize(16, 16), 0, 0, rng).save(strIn + QStringLiteral("/a.png"));
    const auto chunk = [](int x, int y, quint32 nFirst) {
        std::vector<quint32> gids(256);
        for (quint32 i = 0; i < 256; ++i)
            gids[i] = i % 3 == 0 ? 0 : 1 + (nFirst + i) % 12;
        return QStringLiteral("<chunk x=\"%1\" y=\"%2\" width=\"16\" height=\"16\">%3</chunk>")
            .arg(x)
            .arg(y)
            .arg(Csv(gids));
    };
    const QString strMap = SimpleMap(
        0, 0,
        QStringLiteral(" <layer name=\"Ground\" width=\"32\" height=\"32\"><data encoding=\"csv\">"
                       "%1%2</data></layer>\n <layer name=\"Over\" width=\"16\" height=\"16\">"
                       "<data encoding=\"csv\">%3</data></layer>\n")
            .arg(chunk(-16, 0, 0), chunk(0, 16, 5), chunk(0, 0, 7)),
        QStringLiteral(" infinite=\"1\""));
    MapFixture::WriteFile(strIn + QStringLiteral("/endless.tmx"), strMap.toUtf8());
    MapFixture::WriteFile(strIn + QStringLiteral("/endless.tmx.gz"),
                          LayerEncoding::Deflate(strMap.toUtf8(), true));

    const QStringList warnings = Import(strIn + QStringLiteral("/endless.tmx.gz"));
    EXPECT_EQ(warnings, QStringList{QStringLiteral(
                            "The map is infinite; it is cropped to the 32 x 32 cells its chunks "
                            "cover, from cell (-16, 0).")});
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
    for (const quint32 nFirst : {1u, 13u, 25u}) {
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
    EXPECT_EQ(MapFixture::ErrorOf([&] { Import(strIn + QStringLiteral("/many.tmx")); }),
              strIn + QStringLiteral("/many.tmx cannot be imported: the map: it needs 288 "
                                     "different tiles; a work file holds at most 255."));
    EXPECT_EQ(MapFixture::FilesIn(folder.file(QStringLiteral("out"))), QStringList());
}

TEST_F(DrawnImportTest, MoreThanThreeLayersSplitWhereTheFewestTilesAreNeeded) {
    // A varied ground wholly covered by a plain layer, then two layers of one keyed tile:
    // Ground and Plain together, then Spots, then Top need two tiles; any other split more.
    const QString strIn = folder.file(QStringLiteral("in"));
    QDir().mkpath(strIn);
    PatternImage(4, 3, QSize(16, 16), 0, 0, rng, qRgb(255, 0, 255))
        .save(strIn + QStringLiteral("/a.png"));
    std::vector<quint32> ground(64), plain(64, 12), spots(64, 0), top(64, 0);
    for (quint32 i = 0; i < 64; ++i) {
        ground[i] = 1 + i % 10;
        spots[i] = i % 2 ? 11 : 0;
        top[i] = i % 3 ? 0 : 11;
    }
    QString strLayers;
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
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            tile1.insert(Tile1Of(map.MapCell(x, y)));
            tile2.insert(Tile2Of(map.MapCell(x, y)));
            object.insert(ObjectOf(map.MapCell(x, y)));
        }
    EXPECT_EQ(tile1.size(), 1u);
    EXPECT_EQ(tile2, (std::set<int>{0, 2}));
    EXPECT_EQ(object, (std::set<int>{0, 2}));
    EXPECT_EQ(map.Shape().nTileCols * map.Shape().nTileRows, 2);
}

TEST_F(DrawnImportTest, DamagedOrOddMapsAreRefusedOrDrawnAsFarAsTheyGo) {
    const QString strIn = folder.file(QStringLiteral("in"));
    QDir().mkpath(strIn);
    PatternImage(4, 3, QSize(16, 16), 0, 0, rng).save(strIn + QStringLiteral("/a.png"));
    const auto layer = [](const QString& strCsv, const QString& strMore = {}) {
        return QStringLiteral(" <layer name=\"L\" width=\"2\" height=\"1\"%1><data "
                              "encoding=\"csv\">%2</data></layer>\n")
            .arg(strMore, strCsv);
    };
    struct Case {
        const char* pszWhat;
        QByteArray map;
        QString strRefusal; // after "IN cannot be imported: "; empty for drawn
        QString strWarning;
    };
    const QString strCollection =
        QStringLiteral("<tileset firstgid=\"100\" name=\"c\" tilewidth=\"16\" tileheight=\"16\">"
                       "<tile id=\"0\"><image source=\"gone.png\"/></tile></tileset>\n");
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
        {"a damaged gzip file",
         LayerEncoding::Deflate(SimpleMap(2, 1, layer(QStringLiteral("1,2"))).toUtf8(), true)
             .chopped(9),
         QStringLiteral("IN: it is gzipped, but its compressed data ends early."),
         {}},
        {"a tinted layer",
         SimpleMap(2, 1, layer(QStringLiteral("1,2"), QStringLiteral(" tintcolor=\"#ff0000\"")))
             .toUtf8(),
         {},
         QStringLiteral("layer 'L' (line 4): its tint colour is not drawn.")},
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
        QDir(folder.file(QStringLiteral("out"))).removeRecursively();
        QStringList warnings;
        const QString strError = MapFixture::ErrorOf([&] { warnings = Import(strPath); });
        if (!c.strRefusal.isEmpty()) {
            EXPECT_EQ(strError, strPath + QStringLiteral(" cannot be imported: ") +
                                    QString(c.strRefusal).replace(QLatin1String("IN"), strPath));
            EXPECT_EQ(MapFixture::FilesIn(folder.file(QStringLiteral("out"))), QStringList());
            continue;
        }
        EXPECT_EQ(strError, "");
        if (!c.strWarning.isEmpty()) {
            EXPECT_TRUE(warnings.contains(c.strWarning)) << warnings.join('\n').toStdString();
        }
        CMapData map;
        CRawMapWriter(map).OpenWorkFile(Wok());
        EXPECT_EQ(map.Shape().nMapCols, 2);
    }
}

TEST_F(DrawnImportTest, CellsTooLargeToKeepEveryDifferentPictureAreRefused) {
    // 72 different cells (9 tiles in 8 flips) of 512 x 512 pixels: 72 MiB of pictures.
    const QString strIn = folder.file(QStringLiteral("in"));
    QDir().mkpath(strIn);
    PatternImage(3, 3, QSize(512, 512), 0, 0, rng).save(strIn + QStringLiteral("/big.png"));
    std::vector<quint32> gids(72);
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
    EXPECT_EQ(MapFixture::ErrorOf([&] { Import(strIn + QStringLiteral("/big.tmx")); }),
              strIn + QStringLiteral("/big.tmx cannot be imported: the map: its cells make more "
                                     "than 64 MiB of different pictures to draw; a work file "
                                     "holds at most 255 tiles."));
    EXPECT_EQ(MapFixture::FilesIn(folder.file(QStringLiteral("out"))), QStringList());
}
