#pragma once

#include "wintypes.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <optional>
#include <vector>

class QFont;

// The overlay numbers 0 to 255 drawn once in one font at one resolution, and then blended
// straight into a picture's pixels: the same pixels the painter's text leaves, without its
// laying out of each text. Made on the first use of each font and resolution on each
// thread.
class CMapDrawingNumbers {
public:
    // The numbers in font on an image of the given resolution; null when the font's glyphs
    // are not drawn in grey levels (sub-pixel colours), which the blend does not follow.
    static const CMapDrawingNumbers* For(const QFont& font, int nDotsPerMeterX, int nDotsPerMeterY);

    // Writes nNumber in clr into image (Format_RGB32 or Format_ARGB32_Premultiplied) as a
    // painter's text at the top-left corner (x, y) of its box does, x and y in image pixels,
    // touching only the pixels inside rectClip.
    void Draw(QImage& image, const QRect& rectClip, int nNumber, COLORREF clr, int x, int y) const;

private:
    // One glyph's coverage (0 to 255 a pixel), from the top-left corner of its number's text
    // box moved by ptOffset.
    struct Stamp {
        QPoint ptOffset;
        int nWidth = 0, nHeight = 0;
        std::vector<BYTE> coverage;
    };

    // False when the glyphs are not grey, or do not add up to the painter's text.
    bool Make(const QFont& font, int nDotsPerMeterX, int nDotsPerMeterY);
    // The inked pixels of white on black in canvas, from ptOrigin; nothing when they are not
    // grey.
    static std::optional<Stamp> Inked(const QImage& canvas, QPoint ptOrigin);
    static void Blend(QImage& image, const QRect& rectClip, const Stamp& stamp, QRgb rgb, int x,
                      int y);

    // Each number's glyphs, in the order the painter draws them.
    std::array<std::vector<Stamp>, 256> m_numbers;
};
