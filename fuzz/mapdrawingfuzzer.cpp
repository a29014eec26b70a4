// Feeds arbitrary maps to the drawing: the tileset and map dimensions, the cell size, a
// tileset image of any size (smaller or larger than its grid, or none), a wallpaper with or
// without its own alpha, the key colour, the overlay, the grid, the cell words and an
// exposed rectangle all come from the input. Every map is drawn whole and clipped to the
// rectangle; inside it the two must be equal, which the fuzzer checks along with the
// sanitizers' watch over every read of an image.

#include "dc.h"
#include "mapdata.h"
#include "mapdrawing.h"
#include "rawmapwriter.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The input read byte by byte; past its end every byte is 0.
class Input {
public:
    Input(const std::uint8_t* pData, std::size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    int Byte() { return m_nRead < m_nSize ? m_pData[m_nRead++] : 0; }
    int Below(int nLimit) { return Byte() % nLimit; }
    std::uint32_t Word() {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = w << 8 | std::uint32_t(Byte());
        return w;
    }

private:
    const std::uint8_t* m_pData;
    std::size_t m_nSize;
    std::size_t m_nRead = 0;
};

// An image of pixels from a seed, a share of them the key colour; saved and loaded as the
// editor loads its images. PNG keeps an alpha channel, BMP has none.
void LoadImage(CImage& image, const QString& strPath, int nWidth, int nHeight, bool bAlpha,
               std::uint32_t nSeed, QRgb rgbKey) {
    image.Destroy();
    if (nWidth == 0 || nHeight == 0)
        return;
    QImage pixels(nWidth, nHeight, bAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::uint32_t n = nSeed | 1;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            n ^= n << 13;
            n ^= n >> 17;
            n ^= n << 5;
            pixels.setPixel(x, y, n % 4 == 0 ? rgbKey | 0xFF000000u : n);
        }
    // Quality 100: a PNG without compression, which is quick to write and read.
    if (pixels.save(strPath, nullptr, 100))
        image.Load(strPath);
}

QImage Draw(const CMapData& map, QSize size, const CRect& rect, int nOverlayMode, bool bGrid) {
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    CDC dc(&canvas);
    CMapDrawing::Draw(dc, map, nOverlayMode, bGrid, rect);
    return canvas;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*pArgc, *pArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    static QTemporaryDir folder;
    Input in(pData, nSize);
    CMapData map;
    CRawMapWriter writer(map);
    CMapShape shape;
    shape.nTileCols = in.Below(17);
    shape.nTileRows = in.Below(17);
    shape.nCellWidth = in.Below(25);
    shape.nCellHeight = in.Below(25);
    shape.nMapCols = in.Below(25);
    shape.nMapRows = in.Below(25);
    writer.Reset(shape);
    map.m_clrTileKey = in.Word();
    map.m_nWallpaperAlpha = int(in.Word());
    const int nFlags = in.Byte();
    const int nOverlayMode = nFlags % 6; // one past the last mode as well
    const bool bGrid = nFlags & 8, bWallpaperAlpha = nFlags & 16;
    const QRgb rgbKey =
        qRgb(GetRValue(map.m_clrTileKey), GetGValue(map.m_clrTileKey), GetBValue(map.m_clrTileKey));
    const int nTilesetWidth = in.Byte() * 2, nTilesetHeight = in.Byte() * 2;
    const int nWallpaperWidth = in.Byte() * 3, nWallpaperHeight = in.Byte() * 3;
    LoadImage(map.m_imgTileset, folder.filePath("tiles.bmp"), nTilesetWidth, nTilesetHeight, false,
              in.Word(), rgbKey);
    LoadImage(map.m_imgWallpaper,
              folder.filePath(bWallpaperAlpha ? "wallpaper.png" : "wallpaper.bmp"), nWallpaperWidth,
              nWallpaperHeight, bWallpaperAlpha, in.Word(), rgbKey);

    const QSize canvas(map.Shape().nMapCols * map.Shape().nCellWidth + 8,
                       map.Shape().nMapRows * map.Shape().nCellHeight + 8);
    const CRect rect(
        CPoint(in.Below(canvas.width() + 20) - 10, in.Below(canvas.height() + 20) - 10),
        CSize(in.Byte() + 1, in.Byte() + 1));
    for (int i = 0; i < map.MapCellCount(); ++i)
        writer.MapCells()[i] = in.Word();

    const QImage full =
        Draw(map, canvas, CRect(0, 0, canvas.width(), canvas.height()), nOverlayMode, bGrid);
    const QImage clipped = Draw(map, canvas, rect, nOverlayMode, bGrid);
    for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, canvas.height()); ++y)
        for (int x = std::max(rect.left, 0); x < std::min(rect.right, canvas.width()); ++x)
            if (full.pixel(x, y) != clipped.pixel(x, y))
                std::abort();
    return 0;
}
