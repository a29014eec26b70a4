/*
 * Runs the caller's drawing function over a grey image, then makes the grey pixels transparent.
 */
#include "resourceimage.h"

#include "dc.h"

QImage DrawResourceImage(int nWidth, int nHeight, const std::function<void(CDC&)>& draw) {
    constexpr COLORREF clrBackground = RGB(192, 192, 192);
    QImage image(nWidth, nHeight, QImage::Format_ARGB32);
    {
        // The inner block destroys dc before the pixels are read directly.
        CDC dc(&image);
        dc.FillSolidRect(CRect(0, 0, nWidth, nHeight), clrBackground);
        draw(dc);
    }
    const QRgb background = qRgb(192, 192, 192);
    for (int y = 0; y < nHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < nWidth; ++x) {
            // Exact match only: grey painted by draw vanishes too, neighbouring shades stay.
            if (line[x] == background)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return image;
}
