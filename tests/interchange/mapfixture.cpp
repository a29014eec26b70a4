/*
 * Generates maps and matching images, writes them as work files, and offers small helpers to copy,
 * read, list and draw such files. MakeMapFiles is the main path: it fills a CMapData, makes a
 * tileset image to fit its shape and key colour, then hands both to Save with a wallpaper. The
 * random functions share the caller's generator, so adding, removing or moving one draw changes
 * everything generated after it.
 */
#include "mapfixture.h"
#include "fixturewriter.h"

#include "dc.h"
#include "exception.h"
#include "mapdrawing.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>

#include <stdexcept>

namespace MapFixture {

namespace {

// Both bounds are inclusive, and nLow must not exceed nHigh.
int Uniform(std::mt19937& rng, int nLow, int nHigh) {
    return std::uniform_int_distribution<int>(nLow, nHigh)(rng);
}

QRgb RandomOpaque(std::mt19937& rng) {
    return qRgb(Uniform(rng, 0, 255), Uniform(rng, 0, 255), Uniform(rng, 0, 255));
}

// A new QImage holds uninitialised pixels, so each one is set here. With bAlpha, every pixel takes
// a fourth draw for its alpha.
QImage ImageOfSize(int nWidth, int nHeight, std::mt19937& rng, bool bAlpha) {
    QImage image(nWidth, nHeight, bAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            const QRgb rgb = RandomOpaque(rng);
            image.setPixel(x, y,
                           bAlpha ? qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), Uniform(rng, 0, 255))
                                  : rgb);
        }
    return image;
}

void FillRandomCells(CMapData& map, std::mt19937& rng) {
    const int nTiles = map.TileCellCount();
    // Gives 0 about one time in three, otherwise a number from 1 to nTiles. The cast to BYTE needs
    // nTiles to be at most 255.
    const auto tile = [&] { return BYTE(Uniform(rng, 0, 2) == 0 ? 0 : Uniform(rng, 1, nTiles)); };
    for (int i = 0; i < map.MapCellCount(); ++i)
        FixtureWriter(map).MapCells()[std::size_t(i)] =
            Uniform(rng, 0, 5) == 0
                ? 0
                : MakeCellWord(tile(), tile(), BYTE(Uniform(rng, 0, 255)), tile());
    // Unlike the map cells, about half of these entries are arbitrary 32-bit words, so their bytes
    // are not held to the tileset's numbers.
    for (int i = 0; i < nTiles; ++i)
        FixtureWriter(map).TileCells()[std::size_t(i)] =
            Uniform(rng, 0, 1) ? DWORD(std::uniform_int_distribution<quint32>()(rng)) : 0;
}

} // namespace

QImage TilesetImage(int nCols, int nRows, int nCellWidth, int nCellHeight, COLORREF clrKey,
                    std::mt19937& rng, int nExtraCols, int nExtraRows) {
    QImage image = ImageOfSize((nCols + nExtraCols) * nCellWidth,
                               (nRows + nExtraRows) * nCellHeight, rng, false);
    // COLORREF and QRgb keep red and blue in opposite places, so the colour is rebuilt channel by
    // channel.
    const QRgb rgbKey = qRgb(GetRValue(clrKey), GetGValue(clrKey), GetBValue(clrKey));
    QPainter painter(&image);
    // Paints one patch per tile of the enlarged grid, each up to three cells wide and high. With
    // 16-pixel cells a side is 1 to 48 pixels. Patches ignore tile borders and may hang over the
    // image's edge or miss it, where QPainter clips them.
    for (int i = 0, n = (nCols + nExtraCols) * (nRows + nExtraRows); i < n; ++i) {
        const int w = Uniform(rng, 1, nCellWidth * 3), h = Uniform(rng, 1, nCellHeight * 3);
        painter.fillRect(Uniform(rng, -nCellWidth, image.width()),
                         Uniform(rng, -nCellHeight, image.height()), w, h, QColor(rgbKey));
    }
    return image;
}

// Draws nothing from rng, so the example's cells are the same for any seed.
void MakeExample(CMapData& map, std::mt19937& rng) {
    map.m_strTilesetPath = QStringLiteral("tiles.png");
    {
        CMapShape shape = map.Shape();
        shape.nTileCols = shape.nTileRows = 10;
        shape.nCellWidth = shape.nCellHeight = 16;
        shape.nMapCols = shape.nMapRows = 30;
        ReshapeFixture(map, shape, FixtureArrays::keep);
    }
    map.m_strWallpaperPath.clear();
    map.m_nWallpaperAlpha = 128;
    map.m_clrTileKey = RGB(255, 0, 255);
    {
        // The shape goes back unchanged; only the array mode differs from the first call. The
        // cells are painted after it.
        CMapShape shape = map.Shape();
        ReshapeFixture(map, shape, FixtureArrays::zeroBoth);
    }
    // Cells whose x + y divides by 3 are left unpainted. The others follow fixed formulas: x = 4,
    // y = 6 gives MakeCellWord(27, 7, 3, 0), and x = y = 5 gives (56, 0, 255, 56). The "% 100 + 1"
    // keeps tile numbers within 1 to 100, the range of a 10 x 10 tileset.
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y)
            if ((x + y) % 3 != 0)
                FixtureWriter(map).MapCell(x, y) = MakeCellWord(
                    BYTE((x * 30 + y) % 100 + 1), BYTE(x % 4 == 0 ? y % 100 + 1 : 0),
                    BYTE(x == y ? 255 : (x * y) % 7), BYTE(y % 5 == 0 ? (x + 50) % 100 + 1 : 0));
    FixtureWriter(map).TileCells()[0] = MakeCellWord(1, 0, 51, 0);
    FixtureWriter(map).TileCells()[10] = MakeCellWord(0, 11, 0, 0);
    FixtureWriter(map).TileCells()[99] = 0xFFFFFFFF;
    (void)rng;
}

void MakeRandomMap(CMapData& map, std::mt19937& rng) {
    {
        CMapShape shape = map.Shape();
        shape.nCellWidth = Uniform(rng, 3, 24);
        shape.nCellHeight = Uniform(rng, 3, 24);
        shape.nTileCols = Uniform(rng, 1, 9);
        // Keeps columns times rows within 255 so that a tile number fits a byte. With at most 9
        // columns the quotient is at least 28, so 9 is the limit that applies; the division
        // matters once those bounds are raised.
        shape.nTileRows = Uniform(rng, 1, std::min(9, 255 / shape.nTileCols));
        shape.nMapCols = Uniform(rng, 1, 14);
        shape.nMapRows = Uniform(rng, 1, 11);
        ReshapeFixture(map, shape, FixtureArrays::keep);
    }
    map.m_strTilesetPath = QStringLiteral("tiles.png");
    map.m_nWallpaperAlpha = Uniform(rng, 0, 3) == 0 ? 255 : Uniform(rng, 0, 255);
    map.m_clrTileKey = RGB(Uniform(rng, 0, 255), Uniform(rng, 0, 255), Uniform(rng, 0, 255));
    // About one map in four has no wallpaper. The empty path then makes WallpaperImage return a
    // null image and Save write none.
    map.m_strWallpaperPath = Uniform(rng, 0, 3) == 0 ? QString() : QStringLiteral("wall.png");
    {
        CMapShape shape = map.Shape();
        ReshapeFixture(map, shape, FixtureArrays::zeroBoth);
    }
    // Comes after the reshaping because the cell counts and the range of tile numbers are taken
    // from the map.
    FillRandomCells(map, rng);
}

QImage WallpaperImage(const CMapData& map, std::mt19937& rng) {
    if (map.m_strWallpaperPath.isEmpty())
        return {};
    const CSize size = map.MapPixelSize();
    // Each side varies by up to half the map's: 100 pixels give 50 to 150. The lower bound of 1
    // takes effect only for a side of 0.
    return ImageOfSize(std::max(1, size.cx + Uniform(rng, -size.cx / 2, size.cx / 2)),
                       std::max(1, size.cy + Uniform(rng, -size.cy / 2, size.cy / 2)), rng,
                       Uniform(rng, 0, 1) == 1);
}

void Save(CMapData& map, const QString& strFolder, const QString& strName, const QImage& imgTileset,
          const QImage& imgWallpaper) {
    const QDir folder(strFolder);
    // An image is written only when the map names it and the image is not null, so a map can be
    // saved naming a file that was not written.
    if (!map.m_strTilesetPath.isEmpty() && !imgTileset.isNull())
        imgTileset.save(folder.filePath(map.m_strTilesetPath));
    if (!map.m_strWallpaperPath.isEmpty() && !imgWallpaper.isNull())
        imgWallpaper.save(folder.filePath(map.m_strWallpaperPath));
    map.SaveWorkFileAs(folder.filePath(strName + QStringLiteral(".wok")));
}

QString MakeMapFiles(int nMap, const QString& strFolder, std::mt19937& rng,
                     const QString& strName) {
    QDir().mkpath(strFolder);
    CMapData map;
    QImage imgTileset;
    if (nMap == 0) {
        MakeExample(map, rng);
        imgTileset = TilesetImage(10, 10, 16, 16, map.m_clrTileKey, rng);
    } else {
        MakeRandomMap(map, rng);
        // The spare tiles depend on nMap: 1 adds a column and a row, 2 adds two rows, 3 adds a
        // column, and 6 adds none.
        imgTileset =
            TilesetImage(map.Shape().nTileCols, map.Shape().nTileRows, map.Shape().nCellWidth,
                         map.Shape().nCellHeight, map.m_clrTileKey, rng, nMap % 2, nMap % 3);
    }
    Save(map, strFolder, strName, imgTileset, WallpaperImage(map, rng));
    return QDir(strFolder).filePath(strName + QStringLiteral(".wok"));
}

QString CopyExample(const QString& strFolder) {
    const QDir examples(QStringLiteral(TARVEL_EXAMPLES));
    // Only the .wok file is checked for; the results of the copies below are not. QFile::copy does
    // not overwrite, so files already in strFolder stay as they are.
    if (!examples.exists(QStringLiteral("meadow.wok")))
        return {};
    QDir().mkpath(strFolder);
    for (const char* pszName : {"meadow.wok", "meadow.map", "meadow.tile", "meadow-tiles.png"})
        QFile::copy(examples.filePath(QLatin1String(pszName)),
                    QDir(strFolder).filePath(QLatin1String(pszName)));
    return QDir(strFolder).filePath(QStringLiteral("meadow.wok"));
}

QString ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const CException& e) {
        return e.GetErrorMessage();
    }
    return {};
}

QByteArray ReadFile(const QString& strPath) {
    QFile file(strPath);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void WriteFile(const QString& strPath, const QByteArray& bytes) {
    QFile file(strPath);
    // WriteOnly truncates an existing file, and a short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
}

QImage DrawOnWhite(const QString& strWokPath) {
    CMapData map;
    CRawMapWriter(map).OpenWorkFile(strWokPath);
    const CSize size = map.MapPixelSize();
    QImage image(size.cx, size.cy, QImage::Format_RGB32);
    // The fill must come before drawing, since the new image's pixels are uninitialised and would
    // show wherever the map paints nothing.
    image.fill(Qt::white);
    CDC dc(&image);
    CMapDrawing::Draw(dc, map, OVERLAY_NONE, false, CRect(0, 0, size.cx, size.cy));
    return image;
}

QStringList FilesIn(const QString& strFolder) {
    QStringList files;
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(strFolder).relativeFilePath(it.next());
    // QDirIterator promises no order, so sorting is what makes the lists of two folders
    // comparable.
    files.sort();
    return files;
}

} // namespace MapFixture
