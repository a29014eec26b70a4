/*
 * Paints the numbered attribute tiles in memory, giving each number a cell with a ground colour, a
 * dark label and its decimal digits. Everything is drawn through FillRect, which replaces pixels
 * instead of blending them, so the order ground, label, digits matters: a later step wipes out
 * what lies beneath it. Nothing is kept between calls, and the result depends on the cell size
 * alone.
 */
#include "attributetileset.h"

#include "attributenames.h"
#include "tiledmapping.h"

#include <algorithm>
#include <array>

namespace {

// Digits 0-9, five rows of three pixels each, the top row in the high bits.
constexpr std::array<std::array<BYTE, 5>, 10> digitRows = {{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 1, 1, 1},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
}};
constexpr int nDigitWidth = 3, nDigitHeight = 5, nDigitGap = 1;

QRgb Ground(int nAttr) {
    if (nAttr == 0)
        return qRgba(255, 255, 255, 96);
    if (!AttributeName(nAttr).isEmpty())
        return qRgba(255, 64, 0, 128);
    return qRgba(96, 96, 96, 112);
}

// Sets the pixels, alpha included. QRect's right() and bottom() are inclusive, hence the <= and
// the + 1; a rectangle wholly outside the image is clipped to an empty one, for which the loop
// never runs.
void FillRect(QImage& image, const QRect& rect, QRgb rgb) {
    const QRect clipped = rect.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        QRgb* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(pLine + clipped.left(), pLine + clipped.right() + 1, rgb);
    }
}

// Draws the number in white on a dark label in the middle of the tile at rectTile.
void DrawNumber(QImage& image, const QRect& rectTile, int nNumber) {
    const QString strDigits = QString::number(nNumber);
    // Room for three digits whatever the number, so that all tiles of a set share one scale. In a
    // 32 x 32 tile the scale is min(30 / 11, 30 / 5) = 2, and "255" is 22 pixels wide, from x = 5.
    // Cells too small for scale 1 still use it and have their digits cut at the tile's edge.
    const int nMaxTextWidth = 3 * (nDigitWidth + nDigitGap) - nDigitGap;
    const int nScale = std::max(1, std::min((rectTile.width() - 2) / nMaxTextWidth,
                                            (rectTile.height() - 2) / nDigitHeight));
    const int nTextWidth = (int(strDigits.size()) * (nDigitWidth + nDigitGap) - nDigitGap) * nScale;
    const int x0 = rectTile.left() + (rectTile.width() - nTextWidth) / 2;
    const int y0 = rectTile.top() + (rectTile.height() - nDigitHeight * nScale) / 2;
    FillRect(image,
             QRect(x0 - 1, y0 - 1, nTextWidth + 2, nDigitHeight * nScale + 2).intersected(rectTile),
             qRgba(0, 0, 0, 208));
    for (qsizetype i = 0; i < strDigits.size(); ++i) {
        const auto& rows = digitRows[std::size_t(strDigits[i].digitValue())];
        const int xDigit = x0 + int(i) * (nDigitWidth + nDigitGap) * nScale;
        // Bit 4 is the left column, so a row of 6 lights the left and middle pixels.
        for (int r = 0; r < nDigitHeight; ++r)
            for (int c = 0; c < nDigitWidth; ++c)
                if (rows[std::size_t(r)] & (4 >> c))
                    FillRect(image,
                             QRect(xDigit + c * nScale, y0 + r * nScale, nScale, nScale)
                                 .intersected(rectTile),
                             qRgba(255, 255, 255, 255));
    }
}

} // namespace

QImage DrawAttributeTileset(int nCellWidth, int nCellHeight) {
    using namespace TiledMapping;
    const int nRows = nAttributeTiles / nAttributeColumns;
    QImage image(nAttributeColumns * nCellWidth, nRows * nCellHeight, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    for (int nAttr = 0; nAttr < nAttributeTiles; ++nAttr) {
        const QRect rectTile(nAttr % nAttributeColumns * nCellWidth,
                             nAttr / nAttributeColumns * nCellHeight, nCellWidth, nCellHeight);
        FillRect(image, rectTile, Ground(nAttr));
        DrawNumber(image, rectTile, nAttr);
    }
    return image;
}
