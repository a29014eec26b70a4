// What the export writes for game programmers, what it warns about, and what it refuses.

#include "archive.h"
#include "attributenames.h"
#include "currentfolder.h"
#include "file.h"
#include "fixturewriter.h"
#include "interchangeexception.h"
#include "mapfixture.h"
#include "tempfolder.h"
#include "tiledexporter.h"
#include "tiledimporter.h"
#include "workfileheader.h"
#include "workfilereader.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Bare names resolve in strFolder while it lives, as after a file dialog.
struct CurrentFolder {
    // The initialiser list reads the old folder before the body sets the new one; the other way
    // round, the destructor would bring back strFolder itself.
    explicit CurrentFolder(const QString& strFolder) : strOld(CCurrentFolder::Get()) {
        CCurrentFolder::Set(strFolder);
    }
    // Runs when the scope ends, also when a failed ASSERT returns early or an exception passes
    // through, so the next test finds the folder setting it would have had.
    ~CurrentFolder() { CCurrentFolder::Set(strOld); }
    QString strOld;
};

using MapFixture::FilesIn;
using MapFixture::ReadFile;

// Each test gets a fresh object: SetUp fills map, the test changes it, SaveExample writes it to
// folder, and Export turns the saved work file into a Tiled map. A change to map after SaveExample
// does not reach the export until the map is saved again.
class ExportTest : public testing::Test {
protected:
    // The example with its tileset image (nImageCols x 10 tiles) saved as level.wok.
    void SaveExample(int nImageCols = 10, bool bAlpha = false) {
        // The full 10 x 10 picture is drawn first and cut down afterwards, so a narrow image holds
        // the same tiles as the left part of the full one.
        QImage imgTileset = MapFixture::TilesetImage(10, 10, 16, 16, map.m_clrTileKey, rng);
        // Only whole columns at the right are cut off: 5 columns leave 80 x 160 pixels, and the 10
        // rows stay.
        if (nImageCols != 10)
            imgTileset = imgTileset.copy(0, 0, nImageCols * 16, 160);
        // One translucent pixel in the first tile is enough. The conversion comes first because
        // setPixel can keep an alpha of 40 only in a format that has an alpha channel.
        if (bAlpha) {
            imgTileset = imgTileset.convertToFormat(QImage::Format_ARGB32);
            imgTileset.setPixel(3, 3, qRgba(10, 20, 30, 40));
        }
        MapFixture::Save(map, folder.path(), "level", imgTileset,
                         MapFixture::WallpaperImage(map, rng));
    }
    // Returns the exporter's warnings. The output's parent folder is made first, so a test can
    // name a path such as out/level.tmx without preparing it.
    QStringList Export(const QString& strOut = "out/level.tmj") {
        QDir(folder.path()).mkpath(QFileInfo(folder.file(strOut)).path());
        return CTiledExporter::Export(folder.file("level.wok"), folder.file(strOut));
    }
    // Always exports to the default path and drops the warnings. Text that does not parse gives an
    // empty object, so the callers' checks fail on missing values.
    QJsonObject ExportedJson() {
        Export();
        return QJsonDocument::fromJson(folder.read("out/level.tmj")).object();
    }
    // The exported layer's data at map cell (x, y).
    static qint64 Gid(const QJsonObject& layer, int x, int y) {
        // Cells lie row by row: in a map 30 wide, cell (3, 4) is entry 4 * 30 + 3 = 123. Global
        // tile ids are unsigned 32-bit numbers, so they are read as 64-bit integers and not
        // through toInt.
        return layer["data"].toArray()[y * layer["width"].toInt() + x].toInteger();
    }

    TempFolder folder;
    // A fixed seed, so that a failure can be repeated by running the test alone.
    std::mt19937 rng{7};
    CMapData map;
    void SetUp() override { MapFixture::MakeExample(map, rng); }
};

TEST_F(ExportTest, LayersTilesetsAndPropertiesAreLaidOutForGameProgrammers) {
    // Set before saving, since the exporter sees only the work file. The map goes to out/, one
    // folder down, so the path is expected back as ../wall.png.
    map.m_strWallpaperPath = "wall.png";
    SaveExample();
    const QJsonObject root = ExportedJson();
    EXPECT_EQ(root["orientation"], "orthogonal");
    EXPECT_EQ(root["renderorder"], "right-down");
    EXPECT_EQ(root["width"], 30);
    EXPECT_EQ(root["height"], 30);
    EXPECT_EQ(root["tilewidth"], 16);
    EXPECT_EQ(root["infinite"], false);
    EXPECT_EQ(root["backgroundcolor"], "#ffffff");
    EXPECT_EQ(root["tiledversion"], "1.8.2");
    EXPECT_EQ(root["version"], "1.8");
    // The whole array is compared, so an extra property or another order fails too. Tiled writes a
    // colour property as alpha, red, green, blue: #ffff00ff is opaque magenta.
    EXPECT_EQ(
        root["properties"].toArray(),
        QJsonArray(
            {QJsonObject{{"name", "key_color"}, {"type", "color"}, {"value", "#ffff00ff"}},
             QJsonObject{{"name", "source"}, {"type", "string"}, {"value", "../level.wok"}}}));

    // Bottom to top, the attribute layer hidden.
    const QJsonArray layers = root["layers"].toArray();
    // ASSERT and not EXPECT, because the lines below index the layers by number.
    ASSERT_EQ(layers.size(), 5);
    const char* names[] = {"Wallpaper", "Tile1", "Tile2", "Object", "Attribute"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(layers[i]["name"], names[i]);
        EXPECT_EQ(layers[i]["type"], i == 0 ? "imagelayer" : "tilelayer");
        EXPECT_EQ(layers[i]["visible"], i != 4);
    }
    EXPECT_EQ(layers[0]["image"], "../wall.png");
    // The layer's opacity is the wallpaper alpha as a share of 255, here 128 / 255, about 0.502.
    EXPECT_DOUBLE_EQ(layers[0]["opacity"].toDouble(), 128 / 255.0);

    const QJsonArray tilesets = root["tilesets"].toArray();
    // The same picture appears twice, once plain for Tile1 (ids 1 to 100) and once with the key
    // colour transparent for Tile2 and Object (101 to 200). The attribute tiles follow from 201 to
    // 456.
    ASSERT_EQ(tilesets.size(), 3);
    EXPECT_EQ(tilesets[0]["firstgid"], 1);
    EXPECT_EQ(tilesets[0]["image"], "../tiles.png");
    EXPECT_EQ(tilesets[0]["columns"], 10);
    // Tile1 draws from this tileset, so pixels in the key colour must stay visible in it.
    EXPECT_FALSE(tilesets[0].toObject().contains("transparentcolor"));
    EXPECT_EQ(tilesets[1]["firstgid"], 101);
    EXPECT_EQ(tilesets[1]["image"], "../tiles.png");
    EXPECT_EQ(tilesets[1]["transparentcolor"], "#ff00ff");
    EXPECT_EQ(tilesets[2]["firstgid"], 201);
    EXPECT_EQ(tilesets[2]["image"], "level-attributes.png");
    EXPECT_EQ(tilesets[2]["tilecount"], 256);
    // 256 attribute tiles of 16 x 16 pixels fill a square of 16 x 16 tiles, which makes 256 pixels
    // a side.
    EXPECT_TRUE(QImage(folder.file("out/level-attributes.png")).size() == QSize(256, 256));

    // Our tile n is tileset column (n - 1) / 10, row (n - 1) % 10; Tiled counts row by row.
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y) {
            const DWORD dwCell = map.MapCell(x, y);
            // Swaps column-by-column counting for row-by-row: tile 2 gives 1 * 10 + 0 = 10, tile
            // 12 gives 1 * 10 + 1 = 11. It must not be used for 0, the empty cell, which would
            // give -10; the checks below test for 0 first.
            const auto tiledId = [](BYTE n) { return (n - 1) % 10 * 10 + (n - 1) / 10; };
            SCOPED_TRACE(testing::Message() << "cell " << x << ", " << y);
            // Tile 11 has the row-by-row id 1, so in Tile1 it is expected as 1 + 1 = 2.
            EXPECT_EQ(Gid(layers[1].toObject(), x, y),
                      Tile1Of(dwCell) ? 1 + tiledId(Tile1Of(dwCell)) : 0);
            // Tile2 and Object count from the keyed tileset's first id, so tile 11 becomes 101 + 1
            // = 102 in both.
            EXPECT_EQ(Gid(layers[2].toObject(), x, y),
                      Tile2Of(dwCell) ? 101 + tiledId(Tile2Of(dwCell)) : 0);
            EXPECT_EQ(Gid(layers[3].toObject(), x, y),
                      ObjectOf(dwCell) ? 101 + tiledId(ObjectOf(dwCell)) : 0);
            // Attribute numbers need no reordering: 51 becomes 201 + 51 = 252. Attribute 0 is
            // expected as an empty cell, although the tileset has a tile for it.
            EXPECT_EQ(Gid(layers[4].toObject(), x, y), AttrOf(dwCell) ? 201 + AttrOf(dwCell) : 0);
        }

    // The tile table as properties of the opaque tileset's tiles: tile 11 is Tiled's id 1.
    const QJsonArray tiles = tilesets[0]["tiles"].toArray();
    const auto property = [](const QJsonValue& tile, const char* pszName) {
        for (const QJsonValue& p : tile["properties"].toArray())
            if (p["name"] == pszName)
                return p["value"];
        // A null value stands for a property that is not there, which lets the name check below
        // expect absence with an equally null QJsonValue.
        return QJsonValue();
    };
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(tiles[0]["id"], 0);
    // The attribute is bits 8 to 15 of the table entry: in 0x01003300 that byte is 0x33, which is
    // 51.
    EXPECT_EQ(property(tiles[0], "attribute"), 51);
    EXPECT_EQ(property(tiles[0], "entry"), "0x01003300");
    EXPECT_EQ(tiles[1]["id"], 1);
    // The entry is not zero but its attribute byte is, so the tile is still listed, with attribute
    // 0.
    EXPECT_EQ(property(tiles[1], "attribute"), 0);
    EXPECT_EQ(property(tiles[1], "entry"), "0x000b0000");
    // Our last tile, 100, has column 9 and row 9, so its id is 9 * 10 + 9 = 99.
    EXPECT_EQ(tiles[2]["id"], 99);
    EXPECT_EQ(property(tiles[2], "entry"), "0xffffffff");

    // Every attribute tile carries its number, the named ones their name.
    const QJsonArray attributes = tilesets[2]["tiles"].toArray();
    ASSERT_EQ(attributes.size(), 256);
    for (int n = 0; n < 256; ++n) {
        EXPECT_EQ(property(attributes[n], "attribute"), n);
        const QString strName = AttributeName(n);
        // An attribute without a name must carry no name property at all, not an empty one.
        EXPECT_EQ(property(attributes[n], "name"),
                  strName.isEmpty() ? QJsonValue() : QJsonValue(strName));
    }
}

// Looks for exact pieces of text, so the order of XML attributes and the spacing count as well.
// The wallpaper has no path in this test, and its layer is expected all the same, without an image
// element.
TEST_F(ExportTest, TheTmxMapSaysTheSame) {
    SaveExample();
    Export("out/level.tmx");
    // The attribute names hold Korean text, so the bytes must be decoded as UTF-8 before they are
    // compared.
    const QString strTmx = QString::fromUtf8(folder.read("out/level.tmx"));
    for (const char* pszExpected :
         {"<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" "
          "renderorder=\"right-down\" width=\"30\" "
          "height=\"30\" tilewidth=\"16\" tileheight=\"16\" backgroundcolor=\"#ffffff\" "
          "infinite=\"0\"",
          "<property name=\"key_color\" type=\"color\" value=\"#ffff00ff\"/>",
          "<tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"16\" tileheight=\"16\" "
          "tilecount=\"100\" columns=\"10\">",
          "<image source=\"../tiles.png\" width=\"160\" height=\"160\"/>",
          "<image source=\"../tiles.png\" trans=\"ff00ff\" width=\"160\" height=\"160\"/>",
          "<property name=\"name\" value=\"갈 수 없음\"/>",
          "<imagelayer id=\"1\" name=\"Wallpaper\" opacity=\"0.5019607843137255\">\n </imagelayer>",
          "<layer id=\"5\" name=\"Attribute\" width=\"30\" height=\"30\" visible=\"0\">"})
        EXPECT_TRUE(strTmx.contains(QString::fromUtf8(pszExpected))) << pszExpected;
}

// With alpha tiles the keyed layers draw from an image of their own, the key colour alpha 0,
// every other pixel opaque as Tarvel draws it; ids and layers stay as they were.
TEST_F(ExportTest, AlphaTilesGiveTheKeyedTilesetAnImageWithoutItsKeyColour) {
    SaveExample(10, true);
    // The ordinary export is the yardstick for the layers and the first tileset below. It also
    // shows that the extra image is written only when alpha tiles are asked for, so it has to run
    // before them.
    const QJsonObject plain = ExportedJson();
    EXPECT_FALSE(folder.exists("out/level-keyed.png"));
    for (const char* pszOut : {"out/level.tmj", "out/level.tmx"})
        CTiledExporter::Export(folder.file("level.wok"), folder.file(pszOut),
                               CTiledExporter::Keying::alphaTiles);
    const QJsonObject root = QJsonDocument::fromJson(folder.read("out/level.tmj")).object();
    EXPECT_EQ(root["layers"], plain["layers"]);
    const QJsonArray tilesets = root["tilesets"].toArray();
    ASSERT_EQ(tilesets.size(), 3);
    EXPECT_EQ(tilesets[0], plain["tilesets"].toArray()[0]);
    EXPECT_EQ(tilesets[1]["firstgid"], 101);
    EXPECT_EQ(tilesets[1]["image"], "level-keyed.png");
    // The image already carries its transparency, so no key colour may be named beside it.
    EXPECT_FALSE(tilesets[1].toObject().contains("transparentcolor"));
    const QString strTmx = QString::fromUtf8(folder.read("out/level.tmx"));
    EXPECT_TRUE(
        strTmx.contains("<image source=\"level-keyed.png\" width=\"160\" height=\"160\"/>"));
    EXPECT_FALSE(strTmx.contains("trans="));

    const QImage original = QImage(folder.file("tiles.png")).convertToFormat(QImage::Format_ARGB32);
    const QImage keyed =
        QImage(folder.file("out/level-keyed.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(keyed.size(), original.size());
    // The map's colour has the COLORREF layout with red in the lowest byte, while QRgb has blue
    // there. It is taken apart and put together again, as a plain copy would swap red and blue.
    const QRgb rgbKey =
        qRgb(GetRValue(map.m_clrTileKey), GetGValue(map.m_clrTileKey), GetBValue(map.m_clrTileKey));
    int nKeyPixels = 0;
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x) {
            const QRgb rgb = original.pixel(x, y);
            // The alpha byte is masked off on both sides, so a pixel counts as key by its colour
            // alone.
            const bool bKey = (rgb & RGB_MASK) == (rgbKey & RGB_MASK);
            nKeyPixels += bKey;
            // A key pixel becomes 0 in all four channels, not just in alpha. Any other keeps its
            // colour and gets alpha 255: the pixel (10, 20, 30, 40) set by SaveExample is expected
            // as (10, 20, 30, 255).
            ASSERT_EQ(keyed.pixel(x, y), bKey ? QRgb(0) : (rgb | 0xFF000000u))
                << "pixel " << x << ", " << y;
        }
    // With no key pixel in the picture, the loop above would pass without having tested the
    // keying.
    EXPECT_GT(nKeyPixels, 0);

    // Without a tileset image there is nothing to key: refused, nothing written.
    QFile::remove(folder.file("tiles.png"));
    // The refused export aims at a new name, other.tmj, so anything it left behind would show up
    // as a further file in this list.
    const QStringList before = FilesIn(folder.file("out"));
    EXPECT_EQ(MapFixture::ErrorOf([&] {
                  CTiledExporter::Export(folder.file("level.wok"), folder.file("out/other.tmj"),
                                         CTiledExporter::Keying::alphaTiles);
              }),
              folder.file("level.wok") +
                  " cannot be exported: its tileset image tiles.png is missing or not an image, "
                  "so its tiles cannot be written with alpha.");
    EXPECT_EQ(FilesIn(folder.file("out")), before);
}

// Each case changes the example, saves it and compares the full list of warnings. The export
// itself must succeed every time.
TEST_F(ExportTest, WhatTiledCannotShowIsLeftOutAndCounted) {
    struct Case {
        const char* pszWhat;
        std::function<void(CMapData&)> change;
        int nImageCols;
        bool bAlpha;
        QStringList warnings;
        // A file to delete after saving, so that the work file still names an image that is no
        // longer there.
        const char* pszRemove = nullptr;
    } cases[] = {
        {"numbers past the tileset",
         [](CMapData& m) {
             // The example's tileset has 100 tiles, so 101 is the first number past it and 255 the
             // largest a byte can hold. Both sit in Tile1 and are counted in one warning.
             FixtureWriter(m).MapCell(0, 1) = MakeCellWord(101, 0, 0, 0);
             FixtureWriter(m).MapCell(0, 2) = MakeCellWord(255, 0, 0, 0);
             // The fourth argument of MakeCellWord is the object; the tile 1 beside it is valid
             // and must raise no warning.
             FixtureWriter(m).MapCell(1, 0) = MakeCellWord(1, 0, 0, 200);
         },
         10,
         false,
         {"2 cells of layer Tile1 hold tile numbers past the tileset's 100 tiles; they are "
          "left empty.",
          "1 cells of layer Object hold tile numbers past the tileset's 100 tiles; they are "
          "left empty."}},
        {"a tileset image narrower than the grid",
         [](CMapData&) {},
         5,
         false,
         {"1 tile-table entries belong to tiles outside the tileset image and are not kept.",
          "300 cells of layer Tile1 use tiles that are not wholly inside the tileset image; "
          "they are left empty.",
          "120 cells of layer Object use tiles that are not wholly inside the tileset image; "
          "they are left empty."}},
        {"translucent tileset pixels",
         [](CMapData&) {},
         10,
         true,
         {"The tileset image tiles.png has translucent pixels, which Tiled blends and Tarvel "
          "draws opaque."}},
        {"a missing tileset image",
         [](CMapData& m) { m.m_strTilesetPath = "gone.png"; },
         10,
         false,
         {"The tileset image gone.png is missing or not an image; its tiles are numbered as "
          "if it held 10 x 10 tiles."},
         "gone.png"},
        {"a missing wallpaper",
         [](CMapData& m) { m.m_strWallpaperPath = "gone.png"; },
         10,
         false,
         {"The wallpaper gone.png is missing or not an image; the Wallpaper layer names it all "
          "the same."},
         "gone.png"},
        {"an alpha beyond a byte",
         [](CMapData& m) { m.m_nWallpaperAlpha = 300; },
         10,
         false,
         {"The wallpaper alpha 300 lies outside 0..255; the layer's opacity keeps its low byte "
          "44, as Tarvel draws it."}},
        {"the key colour's fourth byte",
         [](CMapData& m) { m.m_clrTileKey = 0x01FF00FF; },
         10,
         false,
         {"The key colour's unused fourth byte 0x01 is not kept."}},
    };
    // Two of the expected texts can be worked out. With 5 image columns, tiles 51 to 100 fall
    // outside, and of the table's entries for tiles 1, 11 and 100 only the last is lost. A
    // wallpaper alpha of 300 keeps 300 - 256 = 44.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Builds the example anew, or the change of one case would carry over into the next and
        // add its warnings there.
        MapFixture::MakeExample(map, rng);
        c.change(map);
        SaveExample(c.nImageCols, c.bAlpha);
        if (c.pszRemove)
            QFile::remove(folder.file(c.pszRemove));
        // Compares the whole list, so an unexpected warning or another order fails as well.
        EXPECT_EQ(Export(), c.warnings);
    }
}

TEST_F(ExportTest, LeftOutCellsAreEmptyInTiledAndComeBackEmpty) {
    // Tile1 (200) and the object (250) lie past the 100 tiles; Tile2 (5) and the attribute (9) are
    // valid. One cell thus shows that dropping a layer's tile leaves its neighbours alone.
    FixtureWriter(map).MapCell(3, 4) = MakeCellWord(200, 5, 9, 250);
    SaveExample();
    Export();
    // The import writes a level.wok of its own, so it goes to another folder to keep the original
    // apart.
    QDir(folder.path()).mkdir("back");
    CTiledImporter::Import(folder.file("out/level.tmj"), folder.file("back/level.wok"));
    CMapData back;
    CRawMapWriter(back).OpenWorkFile(folder.file("back/level.wok"));
    EXPECT_EQ(back.MapCell(3, 4), MakeCellWord(0, 5, 9, 0));
}

TEST_F(ExportTest, WhatCannotBeExportedIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* pszWhat;
        std::function<void(CMapData&)> change;
        QString strOut;
        QString strMessage;
        QString strWok = "level";
    } cases[] = {
        {"another format",
         {},
         "out/level.txt",
         "out/level.txt is neither a TMX (.tmx) nor a TMJ (.tmj, .json) map."},
        {"no tileset", [](CMapData& m) { m.m_strTilesetPath.clear(); }, "out/level.tmx",
         "level.wok cannot be exported: it names no tileset image."},
        {"a tileset outside the folder", [](CMapData& m) { m.m_strTilesetPath = "../tiles.png"; },
         "out/level.tmx",
         "level.wok cannot be exported: its tileset image \"../tiles.png\" is absolute or lies "
         "outside the work file's folder."},
        {"a wallpaper outside the folder",
         [](CMapData& m) { m.m_strWallpaperPath = "/images/w.png"; }, "out/level.tmx",
         "level.wok cannot be exported: its wallpaper \"/images/w.png\" is absolute or lies "
         "outside the work file's folder."},
        {"huge cells",
         [](CMapData& m) {
             {
                 CMapShape shape = m.Shape();
                 // One pixel over the limit of 1024 in width only; the height stays 16, as the
                 // message says.
                 shape.nCellWidth = 1025;
                 shape.nMapCols = shape.nMapRows = 1;
                 ReshapeFixture(m, shape, FixtureArrays::zeroMap);
             }
         },
         "out/level.tmx",
         "level.wok cannot be exported: its cells of 1025 x 16 pixels are larger than the 1024 "
         "x 1024 pixels the attribute tileset is drawn for."},
        {"too many cells",
         [](CMapData& m) {
             {
                 CMapShape shape = m.Shape();
                 // 2049 x 2048 is 4196352 cells, a single column of 2048 more than the 4194304
                 // allowed.
                 shape.nMapCols = 2049;
                 shape.nMapRows = 2048;
                 ReshapeFixture(m, shape, FixtureArrays::zeroMap);
             }
         },
         "out/level.tmj",
         "level.wok cannot be exported: its map of 2049 x 2048 cells is larger than the 4194304 "
         "cells a Tiled map may have here."},
        {"the attribute image over the tileset",
         [](CMapData& m) { m.m_strTilesetPath = "out/level-attributes.png"; }, "out/level.tmx",
         "level.wok cannot be exported: the attribute tileset's image level-attributes.png "
         "would replace its tileset image."},
        {"the map over the work file",
         {},
         "level.tmj",
         "level.tmj cannot be exported: level.tmj would replace its work file.",
         "level.tmj"},
    };
    // Each case must fail with its exact message and leave the folder's files as they were.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        MapFixture::MakeExample(map, rng);
        // Cases that differ only in their file names have no change, and calling an empty
        // std::function throws.
        if (c.change)
            c.change(map);
        // Made before saving, because one case keeps its tileset image inside out/.
        QDir(folder.path()).mkpath("out");
        SaveExample();
        if (c.strWok.endsWith(".tmj"))
            QFile::rename(folder.file("level.wok"), folder.file(c.strWok));
        // Taken after all preparation, so that only what the export does can make a difference.
        const QStringList before = FilesIn(folder.path());
        const QByteArray tileset = folder.read(map.m_strTilesetPath);
        // Lets the export be called with bare names, which is why the expected messages name
        // level.wok without a folder.
        CurrentFolder current(folder.path());
        EXPECT_EQ(MapFixture::ErrorOf([&] {
                      CTiledExporter::Export(
                          c.strWok.endsWith(".tmj") ? c.strWok : c.strWok + ".wok", c.strOut);
                  }),
                  c.strMessage);
        EXPECT_EQ(FilesIn(folder.path()), before);
        // The list above holds names only. A tileset image overwritten in place would keep its
        // name, so its bytes are compared too.
        EXPECT_EQ(folder.read(map.m_strTilesetPath), tileset);
        // The next case starts from an empty folder; a leftover such as the renamed level.tmj
        // would otherwise stay in it.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
    }
}

TEST_F(ExportTest, AFailedExportLeavesTheOldFileAsItWas) {
    SaveExample();
    Export("out/level.tmx");
    const QByteArray old = folder.read("out/level.tmx");
    // A folder where the attribute image would go: the map is already open for writing.
    QFile::remove(folder.file("out/level-attributes.png"));
    // The image cannot be written where a folder has its name, which makes the export fail
    // partway.
    QDir(folder.path()).mkpath("out/level-attributes.png");
    // Changes a cell so that the new map has different content; an export of the same cells could
    // replace the old file unnoticed.
    FixtureWriter(map).MapCell(0, 0) = MakeCellWord(7, 0, 0, 0);
    MapFixture::Save(map, folder.path(), "level", {});
    EXPECT_THROW(Export("out/level.tmx"), CException);
    EXPECT_EQ(folder.read("out/level.tmx"), old);
    // The folder made above is not listed, as FilesIn gives files only. Any half-written or
    // temporary file would appear here.
    EXPECT_EQ(FilesIn(folder.file("out")), QStringList({"level.tmx"}));
}

} // namespace

TEST_F(ExportTest, AnOutputInThePlaceOfTheWorkFilesMapFileIsRefused) {
    // The .map file a work file names may be called anything, an export's name too.
    struct Case {
        const char* pszMapFile;
        const char* pszOut;
        const char* pszMessage;
    } cases[] = {
        {"level.tmx", "level.tmx",
         "level.wok cannot be exported: level.tmx would replace its .map file."},
        {"z-attributes.png", "z.tmx",
         "level.wok cannot be exported: the attribute tileset's image z-attributes.png would "
         "replace its .map file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszMapFile);
        SaveExample();
        // Only the name of the map file is changed; the rest of the header goes back as it was
        // read.
        CWorkFileHeader header = CWorkFileReader::ReadHeader(folder.file("level.wok"));
        header.strMapFile = c.pszMapFile;
        {
            CFile file;
            file.Open("level.wok", CFile::modeWrite, folder.path());
            CArchive ar(&file, CArchive::store);
            header.Write(ar);
            // The archive writes through the file, so it is closed first, and both are closed
            // before the export reads the header.
            ar.Close();
            file.Close();
        }
        // The cells must really lie under the name the header now gives. If the rename failed,
        // there would be nothing for the export to replace, so the test stops here.
        ASSERT_TRUE(QFile::rename(folder.file("level.map"), folder.file(c.pszMapFile)));
        const QByteArray cells = folder.read(c.pszMapFile);
        CurrentFolder current(folder.path());
        EXPECT_EQ(MapFixture::ErrorOf([&] { CTiledExporter::Export("level.wok", c.pszOut); }),
                  c.pszMessage);
        // A refusal is not enough: the cells must still be there byte for byte.
        EXPECT_EQ(folder.read(c.pszMapFile), cells);
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
    }
}
