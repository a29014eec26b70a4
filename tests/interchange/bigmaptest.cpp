// Maps of more than a work file's 255 tiles: imported as parts, with bottom layers baked
// into the wallpaper, or a region at a time, each set against Tiled's picture of the map.

#include "drawnmaps.h"
#include "mapdata.h"
#include "mapfixture.h"
#include "partindex.h"
#include "peer.h"
#include "rawmapwriter.h"
#include "tempfolder.h"
#include "tiledimporter.h"
#include "tiledjoiner.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace DrawnMaps;

namespace {

// Each test writes one Tiled map too varied for a single work file, imports it under some set of
// options and opens the result again through CRawMapWriter or CPartIndex. SetUp puts the map and
// its tile images in the folder in, and the imports write to out, so out alone shows what an
// import left behind. Pictures drawn from the work files are held against Tiled's own where it is
// installed; elsewhere only the facts of the files are checked. Refusals are compared as whole
// sentences, so a reworded message fails here.
class BigMapTest : public testing::Test {
protected:
    void SetUp() override {
        // QImage::save makes no folders, so in has to exist before the tile images are saved.
        QDir().mkpath(folder.file(QStringLiteral("in")));
        QDir().mkpath(folder.file(QStringLiteral("out")));
        // 40 x 16 cells: a ground of 208 tiles in four flips, every cell different, under
        // sparse keyed stones.
        PatternImage(16, 13, QSize(16, 16), 0, 0, rng).save(folder.file("in/a.png"));
        // The magenta has to match the trans colour of the second tileset below; otherwise the
        // stones would hide the ground around them.
        PatternImage(2, 1, QSize(16, 16), 0, 0, rng, qRgb(255, 0, 255))
            .save(folder.file("in/b.png"));
        std::vector<quint32> ground, stones;
        for (quint32 i = 0; i < 640; ++i) {
            // The shifted value, 0 to 3, lands in the top two bits, Tiled's horizontal and
            // vertical flips. Cell 300 is tile 93 flipped vertically: 1 + 92, with 300 / 208 = 1.
            // The 640 cells take three full rounds of 208 tiles and 16 cells of a fourth, so no
            // two are alike.
            ground.push_back((1 + i % 208) | (i / 208) << 30);
            // Cells 3, 10, 17 and so on get a stone. Their indices alternate between odd and even,
            // so both stones, 209 and 210, are used; 0 leaves a cell empty.
            stones.push_back(i % 7 == 3 ? 209 + i % 2 : 0);
        }
        // The second tileset goes in right after the closing tag of the one SimpleMap writes. Its
        // firstgid of 209 follows the 208 ground tiles; a ground of another size needs another
        // number here and in stones.
        const QString strMap =
            SimpleMap(40, 16,
                      QStringLiteral(" <layer name=\"Ground\" width=\"40\" height=\"16\"><data "
                                     "encoding=\"csv\">%1</data></layer>\n <layer "
                                     "name=\"Stones\" width=\"40\" height=\"16\"><data "
                                     "encoding=\"csv\">%2</data></layer>\n")
                          .arg(Csv(ground), Csv(stones)))
                .replace(QStringLiteral("</tileset>\n"),
                         QStringLiteral("</tileset>\n <tileset firstgid=\"209\" name=\"b\" "
                                        "tilewidth=\"16\" tileheight=\"16\"><image "
                                        "source=\"b.png\" trans=\"ff00ff\"/></tileset>\n"));
        MapFixture::WriteFile(strMap_, strMap.toUtf8());
    }

    QString Out(const QString& strName) const {
        return folder.file(QStringLiteral("out/") + strName);
    }
    QString Refusal(const CImportOptions& options, const QString& strWok = "level.wok") {
        return MapFixture::ErrorOf([&] { CTiledImporter::Import(strMap_, Out(strWok), options); });
    }
    // Tiled's picture of the map over white; null when Tiled is not installed.
    QImage TiledPicture() {
        if (!Peer::IsInstalled())
            return {};
        QString strError;
        const QImage tiled =
            Peer::Rasterize(strMap_, folder.file(QStringLiteral("tiled.png")), {}, &strError);
        // This is EXPECT because gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns a picture.
        EXPECT_FALSE(tiled.isNull()) << strError.toStdString();
        return Peer::OverWhite(tiled);
    }

    // Declared before strMap_, whose initializer calls it: members are initialized in the order of
    // their declaration.
    TempFolder folder;
    // The seed is fixed and gtest makes a new fixture for each test, so every test starts from the
    // same sequence of random numbers.
    std::mt19937 rng{1897};
    const QString strMap_ = folder.file(QStringLiteral("in/big.tmx"));
};

TEST_F(BigMapTest, TheChoicesForAMapOfTooManyTilesAreItsFewestPartsAndBakedLayers) {
    const std::optional<CImportChoices> choices =
        CTiledImporter::ChoicesFor(strMap_, Out("level.wok"));
    ASSERT_TRUE(choices.has_value());
    // The 640 ground cells all differ, and the two stones add 2.
    EXPECT_EQ(choices->nTiles, 642u);
    // A part of 15 columns needs at most 15 x 16 + 2 = 242 tiles and one of 16 columns already 256
    // for the ground alone, so 40 columns take three parts.
    EXPECT_EQ(choices->split, QSize(3, 1));
    EXPECT_EQ(choices->bakedLayers, QStringList{QStringLiteral("Ground")});
    // Asking for the choices must not write anything, although it is given the name of a work
    // file.
    EXPECT_EQ(MapFixture::FilesIn(folder.file("out")), QStringList());

    // A map that fits has none.
    MapFixture::WriteFile(folder.file("in/small.tmx"),
                          SimpleMap(2, 1,
                                    QStringLiteral(" <layer name=\"L\" width=\"2\" "
                                                   "height=\"1\"><data encoding=\"csv\">1,2"
                                                   "</data></layer>\n"))
                              .toUtf8());
    EXPECT_EQ(CTiledImporter::ChoicesFor(folder.file("in/small.tmx"), Out("small.wok")),
              std::nullopt);
}

TEST_F(BigMapTest, AMapOf640TilesComesInAsPartsThatLaidSideBySideAreTiledsPicture) {
    CImportOptions options;
    options.bSplitAuto = true;
    CTiledImporter::Import(strMap_, Out("level.wok"), options);

    // Three strips across the long side, the fewest that each fit, listed with their cells.
    const CPartIndex index = CPartIndex::Read(Out("level.parts"));
    EXPECT_EQ(index.size, QSize(40, 16));
    // ASSERT, because the lines below index the parts up to 2.
    ASSERT_EQ(index.parts.size(), 3u);
    // 40 columns do not divide by 3: the parts start at columns 0, 13 and 26, and the last takes
    // the odd column, 14 in all.
    EXPECT_EQ(index.parts[0].cells, QRect(0, 0, 13, 16));
    EXPECT_EQ(index.parts[1].strWokName, QStringLiteral("level-r1c2.wok"));
    EXPECT_EQ(index.parts[2].cells, QRect(26, 0, 14, 16));

    // QImage leaves these pixels uninitialised, so the comparison holds only if the parts together
    // cover all 640 x 256 of them.
    QImage joined(40 * 16, 16 * 16, QImage::Format_RGB32);
    QPainter painter(&joined);
    for (const CPartIndex::CEntry& part : index.parts) {
        CMapData map;
        CRawMapWriter(map).OpenWorkFile(Out(part.strWokName));
        EXPECT_EQ(QSize(map.Shape().nMapCols, map.Shape().nMapRows), part.cells.size());
        EXPECT_LE(map.Shape().nTileCols * map.Shape().nTileRows, 255);
        painter.drawImage(part.cells.topLeft() * 16, MapFixture::DrawOnWhite(Out(part.strWokName)));
    }
    // The painting has to be finished before joined is read for the comparison.
    painter.end();
    const QImage tiled = TiledPicture();
    if (!tiled.isNull()) {
        EXPECT_LE(DifferingShare(joined, tiled), 0.015);
    }

    // Joined back into one Tiled map, the parts draw the same picture in Tiled.
    EXPECT_EQ(CTiledJoiner::Join(Out("level.parts"), Out("joined.tmx")), QStringList());
    EXPECT_TRUE(QFileInfo::exists(Out("joined-attributes.png")));
    if (tiled.isNull())
        return;
    QString strError;
    const QImage rejoined = Peer::Rasterize(
        Out("joined.tmx"), folder.file(QStringLiteral("joined.png")), {}, &strError);
    ASSERT_FALSE(rejoined.isNull()) << strError.toStdString();
    EXPECT_LE(DifferingShare(Peer::OverWhite(rejoined), tiled), 0.015);
}

TEST_F(BigMapTest, SplitsRegionsAndBakesThatDoNotFitAreRefusedWritingNothing) {
    struct Case {
        const char* pszWhat;
        CImportOptions options;
        QString strRefusal; // after "IN cannot be imported: "
    };
    const auto split = [](int nCols, int nRows) {
        CImportOptions options;
        options.split = QSize(nCols, nRows);
        return options;
    };
    // The region spans columns 35 to 44, while the map's last column is 39.
    CImportOptions outside;
    outside.region = QRect(35, 2, 10, 10);
    CImportOptions tooManyBaked;
    tooManyBaked.nBakeBottom = 3;
    const Case cases[] = {
        {"halves of 320 different cells each and two stones", split(2, 1),
         "part r1c1 (20 x 16 cells from cell (0, 0)): it needs 322 different tiles; a work file "
         "holds at most 255."},
        {"more columns than cells", split(41, 1),
         "the split: 41 x 1 parts do not fit the 40 x 16 cells imported."},
        {"a region outside the map", outside,
         "the region: its 10 x 10 cells from cell (35, 2) are not all within the map's 40 x 16 "
         "cells from cell (0, 0)."},
        {"more layers baked than drawn", tooManyBaked,
         "the map: it draws 2 tile layers; 3 cannot be baked."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(Refusal(c.options), strMap_ + " cannot be imported: " + c.strRefusal);
        // All cases share one out folder, so a file left by one case fails those after it too.
        EXPECT_EQ(MapFixture::FilesIn(folder.file("out")), QStringList());
    }
}

TEST_F(BigMapTest, ASplitOfOneRowOrOfOneCellImportsEveryPart) {
    // The map's first row, cut into 5 parts of 8 cells; its first cell alone, as 1 x 1 parts.
    CImportOptions row;
    // One row of 40 cells divides evenly into five parts of 8, so the last begins at column 32.
    row.region = QRect(0, 0, 40, 1);
    row.split = QSize(5, 1);
    CTiledImporter::Import(strMap_, Out("row.wok"), row);
    const CPartIndex index = CPartIndex::Read(Out("row.parts"));
    ASSERT_EQ(index.parts.size(), 5u);
    EXPECT_EQ(index.parts[4].cells, QRect(32, 0, 8, 1));

    CImportOptions cell;
    cell.region = QRect(0, 0, 1, 1);
    // A split of 1 x 1 still counts as a split: it gives an index and a part named r1c1, not a
    // plain cell.wok.
    cell.split = QSize(1, 1);
    CTiledImporter::Import(strMap_, Out("cell.wok"), cell);
    EXPECT_EQ(CPartIndex::Read(Out("cell.parts")).parts.size(), 1u);
    CMapData map;
    CRawMapWriter(map).OpenWorkFile(Out("cell-r1c1.wok"));
    EXPECT_EQ(QSize(map.Shape().nMapCols, map.Shape().nMapRows), QSize(1, 1));
}

TEST_F(BigMapTest, APartThatCannotBeWrittenLeavesTheWholePartsBeforeItAndNoIndex) {
    // The third part's work file cannot take its name: a folder is in its place.
    QDir().mkpath(Out("level-r1c3.wok"));
    CImportOptions options;
    options.bSplitAuto = true;
    // Only the fact of an error is checked, not its wording.
    EXPECT_NE(Refusal(options), "");
    const QStringList files = MapFixture::FilesIn(folder.file("out"));
    EXPECT_FALSE(files.contains("level.parts"));
    // The parts written before the failure must open as complete work files of the map's 16 rows.
    // The index is absent, so nothing lists them as a finished set.
    for (const char* pszPart : {"level-r1c1", "level-r1c2"}) {
        CMapData map;
        CRawMapWriter(map).OpenWorkFile(Out(QLatin1String(pszPart) + QStringLiteral(".wok")));
        EXPECT_EQ(map.Shape().nMapRows, 16) << pszPart;
    }
}

TEST_F(BigMapTest, BakingTheGroundIntoTheWallpaperLeavesTheRestAsTilesAndTiledsPicture) {
    CImportOptions options;
    options.bBakeAuto = true;
    const QStringList warnings = CTiledImporter::Import(strMap_, Out("level.wok"), options);
    EXPECT_TRUE(warnings.contains(QStringLiteral(
        "The layer 'Ground' is baked into the wallpaper level-wallpaper.png; it is no longer "
        "tiles to edit.")))
        << warnings.join('\n').toStdString();
    CMapData map;
    CRawMapWriter(map).OpenWorkFile(Out("level.wok"));
    EXPECT_EQ(map.m_strWallpaperPath, QStringLiteral("level-wallpaper.png"));
    EXPECT_EQ(map.m_nWallpaperAlpha, 255);
    // Sets gather the different tile numbers over all cells; 0 stands for an empty cell.
    std::set<int> tile1, stones;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x) {
            tile1.insert(Tile1Of(map.MapCell(x, y)));
            stones.insert(Tile2Of(map.MapCell(x, y)));
        }
    // The ground is the bottom layer, and with it baked no cell may keep a Tile1.
    EXPECT_EQ(tile1, std::set<int>{0});
    EXPECT_EQ(stones.size(), 3u); // none and the two stones
    if (const QImage tiled = TiledPicture(); !tiled.isNull()) {
        EXPECT_LE(DifferingShare(MapFixture::DrawOnWhite(Out("level.wok")), tiled), 0.015);
    }
}

TEST_F(BigMapTest, BakingEveryLayerLeavesOnlyTheWallpaper) {
    CImportOptions options;
    // The map draws two tile layers, so 2 bakes all of them; 3 is refused in the test above.
    options.nBakeBottom = 2;
    CTiledImporter::Import(strMap_, Out("level.wok"), options);
    CMapData map;
    CRawMapWriter(map).OpenWorkFile(Out("level.wok"));
    const DWORD* pCells = map.MapCells();
    // The mask leaves out bits 8 to 15, so a value in that byte of a cell does not fail the test.
    EXPECT_TRUE(std::all_of(pCells, pCells + map.MapCellCount(),
                            [](DWORD dwCell) { return (dwCell & 0xFFFF00FFu) == 0; }));
    if (const QImage tiled = TiledPicture(); !tiled.isNull()) {
        EXPECT_LE(DifferingShare(MapFixture::DrawOnWhite(Out("level.wok")), tiled), 0.015);
    }
}

TEST_F(BigMapTest, ARegionIsTiledsPictureOfItsCells) {
    CImportOptions options;
    options.region = QRect(5, 2, 12, 10);
    // The whole list is compared, so a region import may give this one warning and no other.
    EXPECT_EQ(CTiledImporter::Import(strMap_, Out("level.wok"), options),
              QStringList{QStringLiteral("Only the region of 12 x 10 cells from cell (5, 2) is "
                                         "imported.")});
    // Tiled draws the whole map, so the region is cut from its picture at 16 pixels a cell: 192 x
    // 160 pixels from (80, 32).
    if (const QImage tiled = TiledPicture(); !tiled.isNull()) {
        EXPECT_LE(DifferingShare(MapFixture::DrawOnWhite(Out("level.wok")),
                                 tiled.copy(5 * 16, 2 * 16, 12 * 16, 10 * 16)),
                  0.015);
    }
}

} // namespace
