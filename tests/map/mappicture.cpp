#include "mappicture.h"
#include "fixturewriter.h"

#include "mapdata.h"

#include <QDir>
#include <QPainter>

#include <cmath>

namespace {

// Halves round away from zero, so 0.5 becomes 1.
int Rounded(double f) {
    return int(std::lround(f));
}

// The key colour has red in its low byte, a QRgb has it in the third. 0x0080FF20 becomes red 32,
// green 255, blue 128.
QRgb RgbOf(std::uint32_t clr) {
    return qRgb(int(clr & 0xFF), int(clr >> 8 & 0xFF), int(clr >> 16 & 0xFF));
}

// Source over destination with straight alpha a, each term rounded.
int BlendChannel(int nSource, int nDest, int a) {
    // Source 200 over 255 with a = 128 gives 100 + 127 = 227. Rounding the sum instead could
    // differ by one. The result cannot pass 255, since two full channels give a + (255 - a).
    return Rounded(nSource * a / 255.0) + Rounded(nDest * (255 - a) / 255.0);
}

void BlendWallpaper(QImage& canvas, const MapScene& scene) {
    const QImage& wallpaper = scene.wallpaper;
    if (wallpaper.isNull())
        return;
    // Both directions must reach the map's size. A wallpaper that is larger in only one keeps its
    // own size and may run past the map, up to the edge of the canvas.
    const bool bMapSized =
        wallpaper.width() >= scene.Width() && wallpaper.height() >= scene.Height();
    const int nWidth = std::min(bMapSized ? scene.Width() : wallpaper.width(), canvas.width());
    const int nHeight = std::min(bMapSized ? scene.Height() : wallpaper.height(), canvas.height());
    const int nConstant = scene.nWallpaperAlpha & 0xFF;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            const QRgb src = wallpaper.pixel(x, y), dst = canvas.pixel(x, y);
            // The pixel's own alpha is scaled by the constant one: 128 with a constant of 90 gives
            // 45. An RGB32 wallpaper reads as alpha 255, which leaves just the constant.
            const int a = Rounded(qAlpha(src) * nConstant / 255.0);
            canvas.setPixel(x, y,
                            qRgb(BlendChannel(qRed(src), qRed(dst), a),
                                 BlendChannel(qGreen(src), qGreen(dst), a),
                                 BlendChannel(qBlue(src), qBlue(dst), a)));
        }
}

void CopyTile(QImage& canvas, const MapScene& scene, int nTile, int x, int y, bool bKeyed) {
    if (nTile == 0 || scene.tileset.isNull())
        return;
    const int nIndex = nTile - 1;
    // This also keeps the divisions below from dividing by zero: without tile rows the product is
    // 0, and any index returns here.
    if (nIndex >= scene.nTileCols * scene.nTileRows)
        return;
    // Tiles are numbered down each column, so with 10 rows tile 11 has index 10 and lies in column
    // 1, row 0. The 64-bit products keep large cell sizes from overflowing.
    const qint64 sx = qint64(nIndex / scene.nTileRows) * scene.nCellWidth;
    const qint64 sy = qint64(nIndex % scene.nTileRows) * scene.nCellHeight;
    // Only tiles wholly inside the tileset image are drawn.
    if (sx + scene.nCellWidth > scene.tileset.width() ||
        sy + scene.nCellHeight > scene.tileset.height())
        return;
    for (int j = 0; j < scene.nCellHeight; ++j)
        for (int i = 0; i < scene.nCellWidth; ++i) {
            const QRgb rgb = scene.tileset.pixel(int(sx) + i, int(sy) + j);
            // The alpha byte is left out of the comparison. Tile1 is copied with bKeyed false, so
            // its key-coloured pixels are drawn like others.
            if (bKeyed && (rgb & 0xFFFFFF) == (RgbOf(scene.clrKey) & 0xFFFFFF))
                continue;
            // The canvas may be smaller than the map, and setPixel must not be given a point
            // outside the image.
            if (canvas.rect().contains(x + i, y + j))
                canvas.setPixel(x + i, y + j, rgb);
        }
}

// The painter lives only for this call, so it has ended before the next cell's tiles are written
// straight into the image. The text may be larger than the cell and is not clipped to it.
void WriteNumber(QImage& canvas, int n, QRgb rgb, int x, int y) {
    QPainter painter(&canvas);
    painter.setPen(QColor(rgb));
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), QString::number(n));
}

} // namespace

void LoadScene(const MapScene& scene, const QString& strFolder, CMapData& map) {
    const QDir folder(strFolder);
    map.m_imgTileset.Destroy();
    map.m_imgWallpaper.Destroy();
    if (!scene.tileset.isNull()) {
        const QString strPath = folder.filePath("scene-tiles.png");
        EXPECT_TRUE(scene.tileset.save(strPath));
        EXPECT_TRUE(map.m_imgTileset.Load(strPath));
    }
    if (!scene.wallpaper.isNull()) {
        const QString strPath = folder.filePath("scene-wallpaper.png");
        EXPECT_TRUE(scene.wallpaper.save(strPath));
        EXPECT_TRUE(map.m_imgWallpaper.Load(strPath));
    }
    map.m_nWallpaperAlpha = scene.nWallpaperAlpha;
    map.m_clrTileKey = scene.clrKey;
    {
        CMapShape shape = map.Shape();
        shape.nCellWidth = scene.nCellWidth;
        shape.nCellHeight = scene.nCellHeight;
        shape.nMapCols = scene.nMapCols;
        shape.nMapRows = scene.nMapRows;
        shape.nTileCols = scene.nTileCols;
        shape.nTileRows = scene.nTileRows;
        ReshapeFixture(map, shape, FixtureArrays::zeroMap);
    }
    std::copy(scene.cells.begin(), scene.cells.end(), FixtureWriter(map).MapCells());
    {
        CMapShape shape = map.Shape();
        ReshapeFixture(map, shape, FixtureArrays::zeroTiles);
    }
}

QImage ExpectedPicture(const MapScene& scene, QSize canvasSize) {
    QImage canvas(canvasSize, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    BlendWallpaper(canvas, scene);
    for (int nCol = 0; nCol < scene.nMapCols; ++nCol)
        for (int nRow = 0; nRow < scene.nMapRows; ++nRow) {
            const std::uint32_t w = scene.cells[std::size_t(nCol) * scene.nMapRows + nRow];
            if (w == 0)
                continue;
            const int x = nCol * scene.nCellWidth, y = nRow * scene.nCellHeight;
            const int nTile1 = int(w >> 24), nTile2 = int(w >> 16 & 0xFF);
            const int nAttr = int(w >> 8 & 0xFF), nObject = int(w & 0xFF);
            if (scene.bShowTile1)
                CopyTile(canvas, scene, nTile1, x, y, false);
            if (scene.bShowTile2)
                CopyTile(canvas, scene, nTile2, x, y, true);
            if (scene.bShowObject)
                CopyTile(canvas, scene, nObject, x, y, true);
            switch (scene.nOverlayMode) {
            case 1:
                if (nTile1 != 0)
                    WriteNumber(canvas, nTile1, qRgb(0, 255, 64), x, y);
                break;
            case 2:
                if (nTile2 != 0)
                    WriteNumber(canvas, nTile2, qRgb(0, 255, 255), x, y);
                break;
            case 3:
                if (nObject != 0)
                    WriteNumber(canvas, nObject, qRgb(255, 0, 255), x, y);
                break;
            case 4:
                WriteNumber(canvas, nAttr, nAttr != 0 ? qRgb(255, 64, 0) : qRgb(255, 255, 255), x,
                            y);
                break;
            default:
                break;
            }
        }
    if (scene.bShowGrid) {
        const auto set = [&](int x, int y) {
            if (canvas.rect().contains(x, y))
                canvas.setPixel(x, y, qRgb(0, 0, 0));
        };
        // Each line from its first point up to, not including, its second.
        for (int i = 0; i <= scene.nMapCols; ++i)
            for (int y = 0; y < scene.Height(); ++y)
                set(i * scene.nCellWidth, y);
        for (int j = 0; j <= scene.nMapRows; ++j)
            for (int x = 0; x < scene.Width(); ++x)
                set(x, j * scene.nCellHeight);
    }
    return canvas;
}

QImage RandomImage(std::mt19937& rng, int nWidth, int nHeight, bool bAlpha) {
    QImage image(nWidth, nHeight, bAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 3);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            const int nKind = kind(rng);
            // With alpha, a quarter of the pixels are opaque, a quarter fully transparent, and the
            // rest take any value, so both extremes are sure to be common.
            const int a = !bAlpha || nKind == 0 ? 255 : nKind == 1 ? 0 : byte(rng);
            image.setPixel(x, y, qRgba(byte(rng), byte(rng), byte(rng), a));
        }
    return image;
}

MapScene RandomScene(std::mt19937& rng, int nTileCols, int nTileRows, int nCellWidth,
                     int nCellHeight, int nMapCols, int nMapRows) {
    MapScene scene;
    scene.nTileCols = nTileCols;
    scene.nTileRows = nTileRows;
    scene.nCellWidth = nCellWidth;
    scene.nCellHeight = nCellHeight;
    scene.nMapCols = nMapCols;
    scene.nMapRows = nMapRows;
    std::uniform_int_distribution<int> percent(0, 99), byte(0, 255);
    // This is the scene's default key. A caller that changes clrKey afterwards leaves these pixels
    // in the old colour.
    const QRgb rgbKey = RgbOf(scene.clrKey);
    scene.tileset = RandomImage(rng, nTileCols * nCellWidth, nTileRows * nCellHeight, false);
    for (int y = 0; y < scene.tileset.height(); ++y)
        for (int x = 0; x < scene.tileset.width(); ++x)
            if (percent(rng) < 33)
                scene.tileset.setPixel(x, y, rgbKey);
    const int nTiles = nTileCols * nTileRows;
    // Up to three numbers past the last tile are included, but never more than a byte holds: 25
    // tiles give 1 to 28, 255 tiles give 1 to 255.
    std::uniform_int_distribution<int> tile(1, std::min(255, nTiles + 3));
    const auto someTile = [&](int nPercent) { return percent(rng) < nPercent ? tile(rng) : 0; };
    scene.cells.resize(std::size_t(nMapCols) * nMapRows);
    for (std::uint32_t& w : scene.cells) {
        const int nKind = percent(rng);
        if (nKind < 20)
            w = 0;
        else if (nKind < 30)
            w = std::uint32_t(1 + byte(rng) % 255) << 8;
        else
            w = std::uint32_t(someTile(90)) << 24 | std::uint32_t(someTile(70)) << 16 |
                std::uint32_t(byte(rng)) << 8 | std::uint32_t(someTile(60));
    }
    return scene;
}

::testing::AssertionResult SamePixels(const QImage& actual, QPoint atActual, const QImage& expected,
                                      QPoint atExpected, QSize size) {
    // Both parts must lie inside their images, as nothing here checks it. An empty size counts as
    // equal. The top byte is masked out because it carries no colour.
    int nDiffering = 0;
    QPoint first;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if ((actual.pixel(atActual + QPoint(x, y)) & 0xFFFFFF) !=
                (expected.pixel(atExpected + QPoint(x, y)) & 0xFFFFFF)) {
                // Only the first difference in reading order is kept. It is relative to the
                // compared part, not to either image.
                if (nDiffering++ == 0)
                    first = QPoint(x, y);
            }
    if (nDiffering == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << nDiffering << " pixels differ, the first at (" << first.x() << ", " << first.y()
           << "): " << std::hex << actual.pixel(atActual + first) << " instead of "
           << expected.pixel(atExpected + first);
}

::testing::AssertionResult SamePixels(const QImage& actual, const QImage& expected) {
    // Checked first, because the comparison below would otherwise read past the edge of the
    // smaller image.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << "size " << actual.width() << " x " << actual.height() << " instead of "
               << expected.width() << " x " << expected.height();
    return SamePixels(actual, {0, 0}, expected, {0, 0}, expected.size());
}
