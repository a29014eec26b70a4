/*
 * Draws maps into QImages through CMapDrawing and compares the result pixel by pixel with pictures
 * made another way. Many tests describe a map as a MapScene: LoadScene puts it into the fixture's
 * m_map, which is then drawn, while ExpectedPicture works out the reference from the same scene.
 * Others reshape m_map directly and use QPainter or known colours as the reference. Drawing reads
 * whatever m_map holds at that moment, so a scene has to be loaded, or the map reshaped, before
 * DrawMap is called. The last test needs no picture and checks the tile rectangles alone.
 */
#include "mapdrawing.h"
#include "fixturewriter.h"

#include "dc.h"
#include "mapdata.h"
#include "mappicture.h"
#include "mapzoom.h"
#include "tempfolder.h"

#include <QGuiApplication>
#include <QPainter>

#include <functional>
#include <gtest/gtest.h>

namespace {

class MapDrawingTest : public ::testing::Test {
protected:
    // The scene loaded into a map and drawn whole onto a white canvas.
    QImage DrawScene(const MapScene& scene, QSize canvasSize) {
        // The scene stays in m_map after the call, and several tests rely on this to draw it again
        // in another way.
        LoadScene(scene, m_temp.path(), m_map);
        return DrawMap(canvasSize, CRect(0, 0, canvasSize.width(), canvasSize.height()),
                       scene.nOverlayMode, scene.bShowGrid);
    }

    // The exposed rectangle is in the map's coordinates, before ptOrigin shifts the drawing. A
    // window scrolled to (50, 30) therefore passes a rectangle starting at (50, 30) and the origin
    // (-50, -30).
    QImage DrawMap(QSize canvasSize, const CRect& rectExposed, int nOverlayMode, bool bGrid,
                   QPoint ptOrigin = {0, 0}, QRgb rgbCanvas = qRgb(255, 255, 255)) {
        QImage canvas(canvasSize, QImage::Format_RGB32);
        // The canvas is filled first because the drawing leaves pixels that no layer covers as
        // they were, and a translucent wallpaper mixes with them.
        canvas.fill(rgbCanvas);
        CDC dc(&canvas);
        dc.SetViewportOrg(ptOrigin.x(), ptOrigin.y());
        CMapDrawing::Draw(dc, m_map, nOverlayMode, bGrid, rectExposed);
        return canvas;
    }

    static QSize MapSize(const MapScene& scene) { return {scene.Width(), scene.Height()}; }

    TempFolder m_temp;
    CMapData m_map;
};

// Tiles of one flat colour each, for reading off which tile a cell shows.
QImage FlatTiles(int nCols, int nRows, int nCellWidth, int nCellHeight) {
    QImage tiles(nCols * nCellWidth, nRows * nCellHeight, QImage::Format_RGB32);
    // Red gives the column and green the row, in steps of 20 from 10: column 1, row 0 is (30, 10,
    // 200), and column 0, row 9 is (10, 190, 200).
    for (int y = 0; y < tiles.height(); ++y)
        for (int x = 0; x < tiles.width(); ++x)
            tiles.setPixel(x, y, qRgb(10 + x / nCellWidth * 20, 10 + y / nCellHeight * 20, 200));
    return tiles;
}

TEST_F(MapDrawingTest, RandomMapsShowEveryLayerNumberAndTheGridCellByCell) {
    const struct {
        int nTileCols, nTileRows, nCellWidth, nCellHeight, nMapCols, nMapRows;
        int nOverlayMode;
        bool bGrid;
        std::uint32_t clrKey;
    } cases[] = {
        {4, 5, 16, 16, 12, 9, OVERLAY_NONE, false, 0x00FF00FF},
        {4, 5, 16, 16, 12, 9, OVERLAY_TILE1, true, 0x00FF00FF},
        {15, 17, 8, 6, 20, 14, OVERLAY_TILE2, true, 0x00000000},
        {3, 2, 11, 17, 9, 7, OVERLAY_OBJECT, false, 0x0080FF20},
        {10, 10, 16, 16, 8, 10, OVERLAY_ATTR, true, 0x00FF00FF},
        {1, 1, 24, 20, 5, 4, OVERLAY_ATTR, false, 0x00FFFFFF},
    };
    // One generator runs through the cases, so adding or moving a case changes the random maps of
    // those after it.
    std::mt19937 rng(1234);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.nTileCols << " x " << c.nTileRows << " tiles of " << c.nCellWidth << " x "
                     << c.nCellHeight << ", overlay " << c.nOverlayMode << ", grid " << c.bGrid);
        MapScene scene = RandomScene(rng, c.nTileCols, c.nTileRows, c.nCellWidth, c.nCellHeight,
                                     c.nMapCols, c.nMapRows);
        // The key, overlay and grid are set after the random scene is made, so they come from the
        // table and not from the generator.
        scene.clrKey = c.clrKey;
        scene.nOverlayMode = c.nOverlayMode;
        scene.bShowGrid = c.bGrid;
        // A margin right and below shows what the drawing leaves outside the map.
        const QSize canvas = MapSize(scene) + QSize(7, 5);
        EXPECT_TRUE(SamePixels(DrawScene(scene, canvas), ExpectedPicture(scene, canvas)));
    }
}

TEST_F(MapDrawingTest, TileNumbersCountDownEachTilesetColumn) {
    MapScene scene;
    scene.nTileCols = 3;
    scene.nTileRows = 10;
    scene.nCellWidth = 4;
    scene.nCellHeight = 3;
    // The tiles are flat, so a wrong tile number shows as a wrong colour over the whole cell,
    // whatever the offset inside it.
    scene.tileset = FlatTiles(3, 10, 4, 3);
    scene.nMapCols = 4;
    scene.nMapRows = 1;
    // Tile1 1, Tile1 11, Tile2 10 (over nothing), object 30.
    scene.cells = {0x01000000, 0x0B000000, 0x000A0000, 0x0000001E};
    // With 10 rows, tiles 1 and 11 top the first two columns, tile 10 ends the first and tile 30
    // the third. The cell words hold Tile1 in the top byte, then Tile2, the attribute and the
    // object in the lowest.
    const QImage picture = DrawScene(scene, MapSize(scene));
    const QRgb expected[] = {qRgb(10, 10, 200), qRgb(30, 10, 200), qRgb(10, 190, 200),
                             qRgb(50, 190, 200)};
    for (int nCol = 0; nCol < 4; ++nCol) {
        SCOPED_TRACE(nCol);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(picture.pixel(nCol * 4 + x, y), expected[nCol]) << x << ", " << y;
    }
}

TEST_F(MapDrawingTest, NumbersFollowTheOverlayModeInTheirColours) {
    // Stands in the table for cases without a number, whose colour is not used.
    const QRgb rgbNone = 0;
    const struct {
        std::uint32_t dwWord;
        int nOverlayMode;
        const char* pszText;
        QRgb rgb;
    } cases[] = {
        {0x00000500, OVERLAY_ATTR, "5", qRgb(255, 64, 0)},
        {0x00000500, OVERLAY_TILE1, "", rgbNone},
        {0x00000500, OVERLAY_TILE2, "", rgbNone},
        {0x00000500, OVERLAY_OBJECT, "", rgbNone},
        {0x00000000, OVERLAY_ATTR, "", rgbNone},
        {0x07000000, OVERLAY_ATTR, "0", qRgb(255, 255, 255)},
        {0xFF09C8E0, OVERLAY_TILE1, "255", qRgb(0, 255, 64)},
        {0xFF09C8E0, OVERLAY_TILE2, "9", qRgb(0, 255, 255)},
        {0xFF09C8E0, OVERLAY_OBJECT, "224", qRgb(255, 0, 255)},
        {0xFF09C8E0, OVERLAY_ATTR, "200", qRgb(255, 64, 0)},
        {0xFF09C8E0, OVERLAY_NONE, "", rgbNone},
    };
    // No tileset: the cell shows its number alone, on a canvas dark enough for white text.
    const QRgb rgbCanvas = qRgb(40, 40, 40);
    {
        // One cell of 60 x 30 pixels leaves room for three digits, so nothing of a number is cut
        // off by the canvas.
        CMapShape shape = m_map.Shape();
        shape.nMapCols = shape.nMapRows = 1;
        shape.nCellWidth = 60;
        shape.nCellHeight = 30;
        ReshapeFixture(m_map, shape, FixtureArrays::zeroMap);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.dwWord << ", overlay " << c.nOverlayMode);
        // The word 0xFF09C8E0 gives a different number in each mode: Tile1 255, Tile2 9, attribute
        // 200 and object 224. A zero is normally left out, but an attribute 0 is written in white
        // when the cell holds something else, as 0x07000000 does; a wholly empty cell shows
        // nothing.
        FixtureWriter(m_map).MapCells()[0] = c.dwWord;
        QImage expected(60, 30, QImage::Format_RGB32);
        expected.fill(rgbCanvas);
        if (*c.pszText != 0) {
            QPainter painter(&expected);
            painter.setPen(QColor(c.rgb));
            // drawText takes the baseline, so the ascent is added to put the top of the text at
            // the cell's top edge.
            painter.drawText(QPoint(0, painter.fontMetrics().ascent()), c.pszText);
        }
        EXPECT_TRUE(SamePixels(
            DrawMap({60, 30}, CRect(0, 0, 60, 30), c.nOverlayMode, false, {0, 0}, rgbCanvas),
            expected));
    }
}

// Every number in every colour over pixels of every value, in fonts of several sizes, on
// opaque and translucent pictures, shifted and clipped: the pre-drawn numbers leave exactly
// the pixels the painter's text does.
TEST_F(MapDrawingTest, PreDrawnNumbersLeaveThePaintersOwnPixels) {
    // The large bold font and the tiny one check that the pre-drawn numbers follow the font of the
    // context instead of keeping those of an earlier one.
    QFont bold = QGuiApplication::font();
    bold.setPixelSize(23);
    bold.setBold(true);
    QFont small = QGuiApplication::font();
    small.setPixelSize(7);
    const struct {
        QFont font;
        QImage::Format format;
    } cases[] = {
        {QGuiApplication::font(), QImage::Format_RGB32},
        {QGuiApplication::font(), QImage::Format_ARGB32_Premultiplied},
        {bold, QImage::Format_RGB32},
        {small, QImage::Format_ARGB32_Premultiplied},
    };
    const COLORREF colours[] = {CMapDrawing::clrTile1Number, CMapDrawing::clrTile2Number,
                                CMapDrawing::clrObjectNumber, CMapDrawing::clrAttrNumber,
                                CMapDrawing::clrZeroAttrNumber};
    // A 16 x 16 map of attribute-only cells of 9 x 7 pixels, numbered 0 to 255, the numbers
    // spilling over their neighbours.
    {
        CMapShape shape = m_map.Shape();
        shape.nMapCols = shape.nMapRows = 16;
        shape.nCellWidth = 9;
        shape.nCellHeight = 7;
        ReshapeFixture(m_map, shape, FixtureArrays::zeroMap);
    }
    // The attribute runs from 0 to 255 over the 256 cells. The object 1 keeps the first cell from
    // being empty, so that its attribute 0 is written too.
    for (int n = 0; n < 256; ++n)
        FixtureWriter(m_map).MapCells()[n] = MakeCellWord(0, 0, BYTE(n), 1);
    std::mt19937 rng(77);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.font.toString().toStdString() << ", format " << int(c.format));
        QImage noise(170, 140, c.format);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) {
                // RGB32 has no alpha of its own, so its pixels are made opaque; the premultiplied
                // format gets alphas from 0 to 255.
                const int a = c.format == QImage::Format_RGB32 ? 255 : int(rng() % 256);
                // A premultiplied colour may not exceed its alpha, hence the scaling: 200 at alpha
                // 128 becomes 200 * 128 / 255 = 100. At alpha 255 the value stays as it is.
                noise.setPixel(x, y,
                               qRgba(int(rng() % 256) * a / 255, int(rng() % 256) * a / 255,
                                     int(rng() % 256) * a / 255, a));
            }
        // Attribute numbers 0 to 255 in both their colours, and an object 1 in every cell.
        for (const int nOverlayMode : {OVERLAY_ATTR, OVERLAY_OBJECT}) {
            const CRect rectExposed(3, 5, 150, 110);
            // Both pictures start from the same noise, so a difference in blending cannot hide on
            // a plain background.
            QImage drawn = noise;
            {
                // The inner scope ends the context's painting before the picture is compared.
                CDC dc(&drawn);
                dc.Painter().setFont(c.font);
                dc.SetViewportOrg(11, 6);
                CMapDrawing::Draw(dc, m_map, nOverlayMode, false, rectExposed);
            }
            QImage expected = noise;
            {
                QPainter painter(&expected);
                painter.setFont(c.font);
                // The exposed rectangle (3, 5) to (150, 110), moved by the origin (11, 6), starts
                // at (14, 11) and measures 147 x 105 pixels.
                painter.setClipRect(QRect(14, 11, 147, 105));
                // Columns outside, rows inside: the numbers overlap their neighbours and their
                // edges are blended, so the order of drawing shows in the pixels and has to be
                // that of CMapDrawing.
                for (int nCol = 0; nCol < 16; ++nCol)
                    for (int nRow = 0; nRow < 16; ++nRow) {
                        const DWORD dwWord = m_map.MapCell(nCol, nRow);
                        const int nNumber =
                            nOverlayMode == OVERLAY_ATTR ? AttrOf(dwWord) : ObjectOf(dwWord);
                        // Objects have one colour, since each is 1 here; attributes have one for 0
                        // and another for the rest.
                        const COLORREF clr = nOverlayMode == OVERLAY_OBJECT ? colours[2]
                                             : nNumber != 0                 ? colours[3]
                                                                            : colours[4];
                        painter.setPen(QColor(GetRValue(clr), GetGValue(clr), GetBValue(clr)));
                        painter.drawText(
                            QPoint(11 + nCol * 9, 6 + nRow * 7 + painter.fontMetrics().ascent()),
                            QString::number(nNumber));
                    }
            }
            EXPECT_TRUE(SamePixels(drawn, expected)) << "overlay " << nOverlayMode;
        }
    }
}

// NumberBounds gives a rectangle relative to a cell's corner. Ink outside it would mean a number
// that a clipped drawing could miss when its cell lies beyond the exposed rectangle.
TEST_F(MapDrawingTest, EveryNumberStaysInsideTheNumberBounds) {
    // One attribute-only cell at (8, 8) of a 3 x 3 map, drawn 30 pixels in from the corner.
    {
        CMapShape shape = m_map.Shape();
        shape.nMapCols = shape.nMapRows = 3;
        shape.nCellWidth = shape.nCellHeight = 8;
        ReshapeFixture(m_map, shape, FixtureArrays::zeroMap);
    }
    QImage canvas(100, 100, QImage::Format_RGB32);
    CRect bounds;
    {
        CDC dc(&canvas);
        bounds = CMapDrawing::NumberBounds(dc);
    }
    for (int n = 1; n <= 255; ++n) {
        // Index 4 is the middle of the nine cells whether they are stored by rows or by columns.
        // The shift by 8 puts n into the attribute byte and leaves the others 0.
        FixtureWriter(m_map).MapCells()[4] = DWORD(n) << 8;
        canvas.fill(Qt::white);
        {
            CDC dc(&canvas);
            dc.SetViewportOrg(30, 30);
            // With the origin at (30, 30) this rectangle covers the whole 100 x 100 canvas, so ink
            // that strays to the left or above is caught and not clipped away.
            CMapDrawing::Draw(dc, m_map, OVERLAY_ATTR, false, CRect(-30, -30, 70, 70));
        }
        // Counts the pixels drawn, as a number that drew nothing would pass the bounds check.
        int nInk = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                if (canvas.pixel(x, y) == qRgb(255, 255, 255))
                    continue;
                ++nInk;
                // The cell's corner is at 30 + 8 = 38 on the canvas, and the bounds are measured
                // from there.
                const int u = x - 38, v = y - 38;
                ASSERT_TRUE(u >= bounds.left && u < bounds.right && v >= bounds.top &&
                            v < bounds.bottom)
                    << n << " at " << u << ", " << v;
            }
        ASSERT_GT(nInk, 0) << n;
    }
}

TEST_F(MapDrawingTest, GridLinesLeaveOutTheirEndPoints) {
    MapScene scene;
    scene.nMapCols = scene.nMapRows = 30;
    // The cells are empty, so apart from the white background just the grid is seen.
    scene.cells.assign(900, 0);
    scene.bShowGrid = true;
    const QImage picture = DrawScene(scene, {490, 490});
    EXPECT_TRUE(SamePixels(picture, ExpectedPicture(scene, {490, 490})));
    // Counting the black pixels pins the grid by arithmetic as well, independently of
    // ExpectedPicture: 29760 line pixels less 900 crossings counted twice leave 28860.
    int nBlack = 0;
    for (int y = 0; y < 490; ++y)
        for (int x = 0; x < 490; ++x)
            nBlack += picture.pixel(x, y) == qRgb(0, 0, 0);
    // 31 lines each way, 480 pixels long, meeting at 30 x 30 points: the lines at 480 end
    // before the others.
    EXPECT_EQ(nBlack, 2 * 31 * 480 - 30 * 30);
    // The last lines lie at 480, just past the cells, and each stops at 479, so the corner where
    // they would meet stays white.
    EXPECT_EQ(picture.pixel(480, 479), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(479, 480), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(480, 480), qRgb(255, 255, 255));
}

TEST_F(MapDrawingTest, WallpaperIsBlendedUnderTheTilesWithItsOwnAndTheConstantAlpha) {
    // A 48 x 40 map with a margin of 20 pixels each way.
    const struct {
        const char* pszCase;
        QSize wallpaper;
        bool bAlpha;
        int nAlpha;
    } cases[] = {
        {"map-sized", {48, 40}, false, 128},
        {"larger both ways", {60, 50}, false, 200},
        {"wider only", {100, 10}, false, 128},
        {"taller only", {12, 55}, true, 90},
        {"smaller", {30, 25}, true, 255},
        {"per-pixel alpha alone", {60, 60}, true, 255},
        {"low byte of the alpha", {48, 40}, false, 256 + 77},
        {"alpha 1", {48, 40}, true, 1},
        {"alpha 0", {48, 40}, false, 0},
    };
    std::mt19937 rng(99);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        // The map measures 6 * 8 = 48 by 5 * 8 = 40 pixels. The canvas of 68 x 60 leaves 20 pixels
        // each way, where a wallpaper larger than the map would show if it were drawn past the
        // edge.
        MapScene scene = RandomScene(rng, 3, 3, 8, 8, 6, 5);
        scene.wallpaper = RandomImage(rng, c.wallpaper.width(), c.wallpaper.height(), c.bAlpha);
        // Of the constant alpha just the low byte counts: 256 + 77 = 333 is drawn as 77.
        scene.nWallpaperAlpha = c.nAlpha;
        EXPECT_TRUE(SamePixels(DrawScene(scene, {68, 60}), ExpectedPicture(scene, {68, 60})));
    }
}

TEST_F(MapDrawingTest, AClippedDrawingEqualsTheFullDrawingInsideItsRectangle) {
    const struct {
        int nCellWidth, nCellHeight, nMapCols, nMapRows, nOverlayMode;
    } maps[] = {
        {16, 16, 14, 12, OVERLAY_ATTR},
        // Numbers wider and taller than their cells spill over several cells.
        {5, 4, 30, 40, OVERLAY_TILE1},
        {7, 9, 25, 20, OVERLAY_OBJECT},
    };
    std::mt19937 rng(7);
    for (const auto& m : maps) {
        SCOPED_TRACE(testing::Message() << m.nCellWidth << " x " << m.nCellHeight << " cells");
        MapScene scene =
            RandomScene(rng, 6, 6, m.nCellWidth, m.nCellHeight, m.nMapCols, m.nMapRows);
        // Ten pixels narrower and ten taller than the map, so the clipping is tried with a
        // wallpaper that fits neither way, and translucent, so that blending a pixel twice would
        // show.
        scene.wallpaper = RandomImage(rng, scene.Width() - 10, scene.Height() + 10, true);
        scene.nWallpaperAlpha = 150;
        scene.nOverlayMode = m.nOverlayMode;
        scene.bShowGrid = true;
        const QSize canvas = MapSize(scene) + QSize(10, 10);
        const QImage full = DrawScene(scene, canvas);
        // The full drawing serves as the reference for the clipped ones below, so it is itself
        // checked first.
        ASSERT_TRUE(SamePixels(full, ExpectedPicture(scene, canvas)));

        const QRgb rgbUntouched = qRgb(1, 2, 3);
        // Corners may lie up to 20 pixels before the canvas or 5 past it, so some rectangles stick
        // out and some miss the canvas altogether.
        std::uniform_int_distribution<int> x(-20, canvas.width() + 5), y(-20, canvas.height() + 5),
            extent(1, 40);
        for (int i = 0; i < 150; ++i) {
            const CRect rect(CPoint(x(rng), y(rng)), CSize(extent(rng), extent(rng)));
            SCOPED_TRACE(testing::Message() << "(" << rect.left << ", " << rect.top << ", "
                                            << rect.right << ", " << rect.bottom << ")");
            // The part of the rectangle on the canvas. When it is empty, the drawing on the whole
            // canvas has to leave each pixel untouched.
            const QRect inside =
                QRect(rect.left, rect.top, rect.Width(), rect.Height()) & full.rect();
            if (i % 2 == 0) {
                // Onto the whole canvas, white inside the rectangle as under the full
                // drawing: inside it what the full drawing shows, the rest untouched.
                QImage clipped(canvas, QImage::Format_RGB32);
                // A colour set apart from the white under the drawing, so that a pixel written
                // outside the rectangle, even a white one, is noticed.
                clipped.fill(rgbUntouched);
                {
                    QPainter painter(&clipped);
                    painter.fillRect(inside, Qt::white);
                }
                {
                    CDC dc(&clipped);
                    CMapDrawing::Draw(dc, m_map, m.nOverlayMode, true, rect);
                }
                // Numbers of cells outside the rectangle can spill into it, and a drawing that
                // skips those cells fails here.
                ASSERT_TRUE(
                    SamePixels(clipped, inside.topLeft(), full, inside.topLeft(), inside.size()));
                for (int yy = 0; yy < canvas.height(); ++yy)
                    for (int xx = 0; xx < canvas.width(); ++xx)
                        if (!inside.contains(xx, yy)) {
                            ASSERT_EQ(clipped.pixel(xx, yy), rgbUntouched) << xx << ", " << yy;
                        }
            } else {
                // Onto a window the size of the rectangle, scrolled to it.
                const QImage window = DrawMap({rect.Width(), rect.Height()}, rect, m.nOverlayMode,
                                              true, {-rect.left, -rect.top});
                // The window's pixel (0, 0) is the rectangle's corner: with a left edge of -5 the
                // canvas begins at window column 5, so the comparison starts there.
                ASSERT_TRUE(SamePixels(window, inside.topLeft() - QPoint(rect.left, rect.top), full,
                                       inside.topLeft(), inside.size()));
            }
        }
    }
}

// The picture at a zoom level: device pixel (x, y) shows the map pixel the zoom says.
QImage NearestNeighbour(const QImage& whole, const CMapZoom& zoom, QSize size) {
    // Works from the finished picture at full size and picks one of its pixels for each device
    // pixel, without mixing neighbours. The size must come from the same zoom, or ToMap could
    // point past the picture.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, whole.pixel(int(zoom.ToMap(x)), int(zoom.ToMap(y))));
    return image;
}

TEST_F(MapDrawingTest, HiddenLayersShowAsIfEmptyAtEveryZoomAndInABlock) {
    std::mt19937 rng(28);
    // Cells that no zoom divides, under a wallpaper with alpha of its own.
    MapScene scene = RandomScene(rng, 5, 4, 12, 10, 11, 9);
    scene.wallpaper = RandomImage(rng, scene.Width(), scene.Height(), true);
    scene.nWallpaperAlpha = 170;
    LoadScene(scene, m_temp.path(), m_map);
    const QSize mapSize = MapSize(scene);
    const CRect rectMap(0, 0, mapSize.width(), mapSize.height());
    const CRect rectCells(0, 0, scene.nMapCols, scene.nMapRows);
    // The three lowest bits each hide one layer: 5 hides Tile1 and the object and leaves Tile2, 0
    // shows all three and 7 hides them.
    for (int nHidden = 0; nHidden < 8; ++nHidden) {
        scene.bShowTile1 = (nHidden & 1) == 0;
        scene.bShowTile2 = (nHidden & 2) == 0;
        scene.bShowObject = (nHidden & 4) == 0;
        // The same switches are given twice, to the scene for the reference and as a layer set for
        // the drawing; the map's cells stay unchanged.
        const CLayerSet layers = CLayerSet::All()
                                     .With(MapLayer::Tile1, scene.bShowTile1)
                                     .With(MapLayer::Tile2, scene.bShowTile2)
                                     .With(MapLayer::Object, scene.bShowObject);
        SCOPED_TRACE(testing::Message() << "Tile1 " << scene.bShowTile1 << ", Tile2 "
                                        << scene.bShowTile2 << ", object " << scene.bShowObject);
        // Numbers of a hidden layer still show, and the grid.
        scene.nOverlayMode = OVERLAY_TILE1;
        scene.bShowGrid = true;
        QImage canvas(mapSize, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            CDC dc(&canvas);
            // This form takes no zoom and draws at full size, numbers and grid included.
            CMapDrawing::Draw(dc, m_map, OVERLAY_TILE1, true, rectMap, layers);
        }
        EXPECT_TRUE(SamePixels(canvas, ExpectedPicture(scene, mapSize)));
        // Numbers and grid are switched off for the zoom levels, where the reference is sampled
        // from a full-size picture of the layers and wallpaper.
        scene.nOverlayMode = OVERLAY_NONE;
        scene.bShowGrid = false;
        const QImage whole = ExpectedPicture(scene, mapSize);
        for (int nLevel = 0; nLevel < CMapZoom::nLevels; ++nLevel) {
            SCOPED_TRACE(testing::Message() << "level " << nLevel);
            CMapZoom zoom;
            zoom.SetLevel(nLevel);
            const CSize device = zoom.ToDevice(CSize(mapSize.width(), mapSize.height()));
            const QSize size(device.cx, device.cy);
            const CRect rectDevice(0, 0, device.cx, device.cy);
            QImage drawn(size, QImage::Format_RGB32);
            drawn.fill(Qt::white);
            // Taken after the fill, so both pictures start white.
            QImage block = drawn;
            {
                CDC dc(&drawn);
                CMapDrawing::Draw(dc, m_map, OVERLAY_NONE, false, rectDevice, zoom, layers);
                // The map's own words as a block over the wallpaper alone.
                CDC dcBlock(&block);
                // With no layer shown this leaves the wallpaper, on which the block is laid next.
                // The wallpaper is translucent, so if DrawBlock blended it a second time the
                // pixels would differ.
                CMapDrawing::Draw(dcBlock, m_map, OVERLAY_NONE, false, rectDevice, zoom,
                                  CLayerSet::None());
                // The block is the map's own cells over the full range of columns and rows, so the
                // result has to equal the ordinary drawing.
                CMapDrawing::DrawBlock(
                    dcBlock, m_map, rectCells,
                    std::span<const DWORD>(m_map.MapCells(), m_map.MapCellCount()), rectDevice,
                    zoom, layers);
            }
            const QImage expected = NearestNeighbour(whole, zoom, size);
            EXPECT_TRUE(SamePixels(drawn, expected));
            EXPECT_TRUE(SamePixels(block, expected));
        }
    }
}

TEST_F(MapDrawingTest, BadInputDrawsWhatItCanAndNothingElse) {
    std::mt19937 rng(5);
    const struct {
        const char* pszCase;
        std::function<void(MapScene&)> spoil;
    } cases[] = {
        {"no tileset", [](MapScene& s) { s.tileset = QImage(); }},
        {"tileset smaller than its grid",
         [](MapScene& s) { s.tileset = s.tileset.copy(0, 0, 50, 37); }},
        {"tileset narrower than one cell",
         [](MapScene& s) { s.tileset = s.tileset.copy(0, 0, 7, 200); }},
        {"tile numbers past the tileset",
         [&](MapScene& s) {
             // A 2 x 2 tileset ends at tile 4. Setting bits can only raise a number, so Tile1
             // becomes at least 5 and Tile2 at least 6, both past the end, while the object
             // numbers stay mixed.
             s.nTileCols = 2;
             s.nTileRows = 2;
             for (std::uint32_t& w : s.cells)
                 w |= 0x05060000 | std::uint32_t(rng() % 256);
         }},
        {"no tile rows", [](MapScene& s) { s.nTileRows = 0; }},
        {"no tile columns", [](MapScene& s) { s.nTileCols = 0; }},
        {"no map rows",
         [](MapScene& s) {
             // The cells are cleared too, so that their count still fits a map without rows.
             s.nMapRows = 0;
             s.cells.clear();
         }},
        {"no map columns",
         [](MapScene& s) {
             s.nMapCols = 0;
             s.cells.clear();
         }},
        {"key colour matching nothing", [](MapScene& s) { s.clrKey = 0x00FFFFFE; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        // The 8 x 6 cells of 16 pixels make 128 x 96, so the canvas of 140 x 110 also shows
        // whether a spoiled map draws past its edges.
        MapScene scene = RandomScene(rng, 5, 5, 16, 16, 8, 6);
        scene.nOverlayMode = OVERLAY_TILE2;
        scene.bShowGrid = true;
        scene.wallpaper = RandomImage(rng, 40, 40, false);
        // Spoiling comes last, after the wallpaper and overlay are set, and both the drawing and
        // the reference then use the spoiled scene.
        c.spoil(scene);
        EXPECT_TRUE(SamePixels(DrawScene(scene, {140, 110}), ExpectedPicture(scene, {140, 110})));
    }
}

TEST_F(MapDrawingTest, CellsWithoutSizeDrawOnlyTheWallpaper) {
    std::mt19937 rng(3);
    MapScene scene = RandomScene(rng, 2, 2, 8, 8, 4, 4);
    scene.wallpaper = RandomImage(rng, 20, 20, false);
    scene.bShowGrid = true;
    scene.nOverlayMode = OVERLAY_ATTR;
    for (const auto& size : {QSize(0, 8), QSize(8, 0), QSize(-3, 8)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        LoadScene(scene, m_temp.path(), m_map);
        {
            // The scene is loaded with good sizes and the cell size changed afterwards, with the
            // arrays kept: the map still has filled cells and a tileset when it is drawn.
            CMapShape shape = m_map.Shape();
            shape.nCellWidth = size.width();
            shape.nCellHeight = size.height();
            ReshapeFixture(m_map, shape, FixtureArrays::keep);
        }
        // The wallpaper is still measured against the map's size in pixels.
        MapScene bare = scene;
        bare.nCellWidth = size.width();
        bare.nCellHeight = size.height();
        // The reference has empty cells and no grid, so nothing but the wallpaper is left in it,
        // although the drawing is asked for the grid and the attribute numbers.
        bare.cells.assign(bare.cells.size(), 0);
        bare.bShowGrid = false;
        EXPECT_TRUE(SamePixels(DrawMap({40, 40}, CRect(0, 0, 40, 40), OVERLAY_ATTR, true),
                               ExpectedPicture(bare, {40, 40})));
    }
}

TEST_F(MapDrawingTest, DrawingLeavesTheContextAsItWas) {
    std::mt19937 rng(11);
    LoadScene(RandomScene(rng, 2, 2, 8, 8, 3, 3), m_temp.path(), m_map);
    QImage drawn(40, 40, QImage::Format_RGB32), expected(40, 40, QImage::Format_RGB32);
    CPen red(PS_SOLID, 2, RGB(255, 0, 0));
    // Each call depends on something the drawing could have changed: TextOut on the text colour,
    // LineTo on the pen and the current position. All three also lie outside the 12 x 12 rectangle
    // drawn before, so a clip left in place would cut them off.
    const auto drawAfter = [&](CDC& dc) {
        dc.TextOut(0, 20, "8");
        dc.LineTo(39, 39);
        dc.FillSolidRect(CRect(30, 0, 40, 10), RGB(0, 0, 255));
    };
    const auto prepare = [&](CDC& dc) {
        dc.SelectObject(&red);
        dc.SetTextColor(RGB(0, 128, 0));
        // Sets where the LineTo above starts: the line runs from (0, 39) to (39, 39) if the
        // drawing, which has grid lines of its own, puts the position back.
        dc.MoveTo(0, 39);
    };
    for (QImage* pImage : {&drawn, &expected})
        pImage->fill(Qt::white);
    {
        // The reference uses two contexts one after the other: the map is drawn in the first, and
        // the second starts fresh, so nothing can carry over between them.
        CDC dc(&expected);
        CMapDrawing::Draw(dc, m_map, OVERLAY_ATTR, true, CRect(0, 0, 12, 12));
    }
    {
        CDC dc(&expected);
        prepare(dc);
        drawAfter(dc);
    }
    {
        CDC dc(&drawn);
        prepare(dc);
        // Here the map is drawn between the preparation and its use, in one context; a state not
        // restored makes the pictures differ.
        CMapDrawing::Draw(dc, m_map, OVERLAY_ATTR, true, CRect(0, 0, 12, 12));
        drawAfter(dc);
    }
    EXPECT_TRUE(SamePixels(drawn, expected));
}

TEST(TileRect, TileNumbersCountDownEachColumnAndNothingLiesPastTheGrid) {
    const struct {
        int nTileCols, nTileRows, nCellWidth, nCellHeight, nTile;
        CRect rectExpected;
    } cases[] = {
        {10, 10, 16, 16, 1, CRect(0, 0, 16, 16)},
        {10, 10, 16, 16, 11, CRect(16, 0, 32, 16)},
        {10, 10, 16, 16, 100, CRect(144, 144, 160, 160)},
        {10, 10, 16, 16, 101, CRect()},
        {10, 10, 16, 16, 0, CRect()},
        {15, 17, 8, 6, 255, CRect(112, 96, 120, 102)},
        {3, 0, 16, 16, 1, CRect()},
        {0, 3, 16, 16, 1, CRect()},
        {255, 1, 1 << 24, 1, 200, CRect()},
        {255, 1, 1 << 23, 1, 200, CRect(199 << 23, 0, 200 << 23, 1)},
    };
    // Tile 255 of 15 x 17 has index 254, which is column 254 / 17 = 14 and row 254 % 17 = 16, so
    // its corner is (14 * 8, 16 * 6) = (112, 96). In the two wide cases the right edge decides:
    // 200 << 24 does not fit into a 32-bit int and gives an empty rectangle, while 200 << 23 still
    // fits.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nTileCols << " x " << c.nTileRows << " of "
                                        << c.nCellWidth << ", tile " << c.nTile);
        CMapData map;
        {
            CMapShape shape = map.Shape();
            shape.nTileCols = c.nTileCols;
            shape.nTileRows = c.nTileRows;
            shape.nCellWidth = c.nCellWidth;
            shape.nCellHeight = c.nCellHeight;
            // Just the shape matters to TileRect here, so no tileset image is loaded.
            ReshapeFixture(map, shape, FixtureArrays::keep);
        }
        EXPECT_EQ(map.TileRect(BYTE(c.nTile)), c.rectExpected);
    }
}

} // namespace
