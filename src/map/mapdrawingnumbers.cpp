/*
 * Renders the numbers 0 to 255 once with the painter, keeps them as one coverage mask per glyph,
 * and later blends those masks into a picture's pixels. For holds the latest set of each thread
 * and calls Make when the font or resolution differs. Make draws each number both as a whole text
 * and glyph by glyph, and accepts the font only if the masks, replayed through Blend, give the
 * text exactly. Draw goes through that same Blend, so the check exercises the code that later
 * draws.
 */
#include "mapdrawingnumbers.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <optional>

namespace {

// Each channel of x times a / 255, rounded, two channels at a time.
QRgb Multiply(QRgb x, uint a) {
    // Red and blue go through t, alpha and green through u, each with 16 bits of room. For a
    // channel of 255 and a = 128 the product is 32640, and (32640 + 127 + 128) >> 8 gives 128. The
    // largest sum, 65025 + 254 + 128, stays below 65536, so nothing carries into the neighbouring
    // channel.
    uint t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint u = ((x >> 8) & 0xff00ff) * a;
    // The result already sits in the high byte of each half, where alpha and green belong, so it
    // is masked without shifting back.
    u = (u + ((u >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return u | t;
}

// What the painter's text drawing makes of a glyph pixel of coverage a over a pixel: the
// text's colour and the pixel each weighted and rounded on their own.
QRgb BlendPixel(QRgb rgbText, uint a, QRgb rgbUnder) {
    // The plain addition cannot carry between channels: the first term is at most a and the second
    // at most 255 - a.
    return Multiply(rgbText, a) + Multiply(rgbUnder, 255 - a);
}

// Each 16-bit lane of x times the lane of a, divided by 255 and rounded as Multiply does.
__m128i Multiply16(__m128i x, __m128i a) {
    // The product is at most 65025, so its low 16 bits hold it whole as an unsigned number; the
    // shifts must be the logical ones, as a signed shift would smear the top bit.
    const __m128i t = _mm_mullo_epi16(x, a);
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
}

// BlendPixel on four pixels at once: a coverage of 0 or 255 comes out as the pixel or the
// text's colour all the same.
void BlendFour(QRgb rgbText, const BYTE* pCoverage, QRgb* pOut) {
    const __m128i zero = _mm_setzero_si128();
    std::int32_t nCoverage;
    std::memcpy(&nCoverage, pCoverage, 4);
    // Four uncovered pixels stay as they are, which saves the work on the blank parts of a glyph's
    // box.
    if (nCoverage == 0)
        return;
    __m128i coverage = _mm_cvtsi32_si128(nCoverage);
    // The two unpacks repeat each coverage byte four times, c0 c0 c0 c0 c1 c1 c1 c1 and so on, so
    // that all four channels of a pixel get the same weight.
    coverage = _mm_unpacklo_epi8(coverage, coverage);
    coverage = _mm_unpacklo_epi16(coverage, coverage);
    const __m128i text = _mm_unpacklo_epi8(_mm_set1_epi32(std::int32_t(rgbText)), zero);
    // A run may begin at any pixel, so neither the load nor the store may assume 16-byte
    // alignment.
    const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pOut));
    const auto blend = [&](__m128i a, __m128i pixels) {
        return _mm_add_epi16(Multiply16(text, a),
                             Multiply16(pixels, _mm_sub_epi16(_mm_set1_epi16(255), a)));
    };
    const __m128i low = blend(_mm_unpacklo_epi8(coverage, zero), _mm_unpacklo_epi8(under, zero));
    const __m128i high = blend(_mm_unpackhi_epi8(coverage, zero), _mm_unpackhi_epi8(under, zero));
    // Each lane is at most 255 here, as in BlendPixel, so the saturating pack changes nothing.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut), _mm_packus_epi16(low, high));
}

} // namespace

const CMapDrawingNumbers* CMapDrawingNumbers::For(const QFont& font, int nDotsPerMeterX,
                                                  int nDotsPerMeterY) {
    struct Made {
        QFont font;
        int nDotsPerMeterX = 0, nDotsPerMeterY = 0;
        std::unique_ptr<CMapDrawingNumbers> pNumbers;
    };
    // Only one set is kept per thread, so the returned pointer holds until the next call on that
    // thread with another font or resolution. A failed Make is kept too, as a null pNumbers, so an
    // unsuitable font is not tried again on every call.
    static thread_local std::optional<Made> last;
    if (!last || last->font != font || last->nDotsPerMeterX != nDotsPerMeterX ||
        last->nDotsPerMeterY != nDotsPerMeterY) {
        auto pNumbers = std::make_unique<CMapDrawingNumbers>();
        if (!pNumbers->Make(font, nDotsPerMeterX, nDotsPerMeterY))
            pNumbers.reset();
        last = Made{font, nDotsPerMeterX, nDotsPerMeterY, std::move(pNumbers)};
    }
    return last->pNumbers.get();
}

bool CMapDrawingNumbers::Make(const QFont& font, int nDotsPerMeterX, int nDotsPerMeterY) {
    // This small image only lends its resolution to the metrics; the real canvas is sized from
    // them and needs the resolution set again.
    QImage canvas(8, 8, QImage::Format_RGB32);
    canvas.setDotsPerMeterX(nDotsPerMeterX);
    canvas.setDotsPerMeterY(nDotsPerMeterY);
    const QFontMetrics metrics(font, &canvas);
    // The margin surrounds the text box on all sides, so that ink reaching outside the box still
    // lands on the canvas.
    const int nMargin = metrics.height() + 4;
    canvas = QImage(metrics.horizontalAdvance(QStringLiteral("888")) * 2 + 2 * nMargin,
                    metrics.height() + 2 * nMargin, QImage::Format_RGB32);
    canvas.setDotsPerMeterX(nDotsPerMeterX);
    canvas.setDotsPerMeterY(nDotsPerMeterY);
    QImage text = canvas;
    const QPoint ptBaseline(nMargin, nMargin + metrics.ascent());
    for (int n = 0; n < 256; ++n) {
        const QString strNumber = QString::number(n);
        // The painter blends a text glyph by glyph, where neighbours may share a pixel, so
        // each glyph's coverage is kept on its own: white on black leaves it in every
        // channel. Together they must give the text itself, or the text is drawn.
        text.fill(Qt::black);
        {
            QPainter painter(&text);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(ptBaseline, strNumber);
        }
        // The layout is given the canvas so that its glyphs are shaped for the same resolution as
        // the painter's text.
        QTextLayout layout(strNumber, font, &canvas);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QImage glyphs(canvas.size(), QImage::Format_RGB32);
        glyphs.fill(Qt::black);
        std::vector<Stamp>& stamps = m_numbers[std::size_t(n)];
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i) {
                QGlyphRun glyph = run;
                glyph.setGlyphIndexes({run.glyphIndexes()[i]});
                glyph.setPositions({run.positions()[i]});
                canvas.fill(Qt::black);
                {
                    QPainter painter(&canvas);
                    painter.setPen(Qt::white);
                    // Positions in a run count from the top of the layout, with the baseline one
                    // line ascent below it. Taking that ascent off puts the glyph on the same
                    // baseline as drawText used.
                    painter.drawGlyphRun(
                        QPointF(ptBaseline.x(), ptBaseline.y() - layout.lineAt(0).ascent()), glyph);
                }
                std::optional<Stamp> stamp = Inked(canvas, QPoint(nMargin, nMargin));
                if (!stamp)
                    return false;
                if (!stamp->coverage.empty()) {
                    Blend(glyphs, glyphs.rect(), *stamp, qRgb(255, 255, 255), nMargin, nMargin);
                    stamps.push_back(std::move(*stamp));
                }
            }
        }
        // One differing pixel in one number rejects the whole set, and For then returns null.
        if (glyphs != text)
            return false;
    }
    return true;
}

void CMapDrawingNumbers::Draw(QImage& image, const QRect& rectClip, int nNumber, COLORREF clr,
                              int x, int y) const {
    // COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the channels are
    // reordered: 0x0040FF00 becomes 0xFF00FF40.
    const QRgb rgb = qRgb(GetRValue(clr), GetGValue(clr), GetBValue(clr));
    // nNumber indexes the array unchecked and must be 0 to 255. The stamps go in stored order,
    // since a pixel shared by two glyphs is blended twice.
    for (const Stamp& stamp : m_numbers[std::size_t(nNumber)])
        Blend(image, rectClip, stamp, rgb, x, y);
}

std::optional<CMapDrawingNumbers::Stamp> CMapDrawingNumbers::Inked(const QImage& canvas,
                                                                   QPoint ptOrigin) {
    // Starts as a null rectangle, which a union replaces with the first inked pixel. A blank
    // canvas leaves it null, giving a stamp with empty coverage rather than nullopt, so Make skips
    // the glyph and does not fail.
    QRect inked;
    for (int y = 0; y < canvas.height(); ++y) {
        const QRgb* pLine = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb rgb = pLine[x];
            if (qRed(rgb) != qGreen(rgb) || qRed(rgb) != qBlue(rgb))
                return std::nullopt;
            if (qRed(rgb) != 0)
                inked |= QRect(x, y, 1, 1);
        }
    }
    Stamp stamp;
    stamp.ptOffset = inked.topLeft() - ptOrigin;
    stamp.nWidth = inked.width();
    stamp.nHeight = inked.height();
    stamp.coverage.resize(std::size_t(stamp.nWidth) * std::size_t(stamp.nHeight));
    for (int y = 0; y < stamp.nHeight; ++y) {
        const QRgb* pLine =
            reinterpret_cast<const QRgb*>(canvas.constScanLine(inked.top() + y)) + inked.left();
        for (int x = 0; x < stamp.nWidth; ++x)
            stamp.coverage[std::size_t(y) * std::size_t(stamp.nWidth) + std::size_t(x)] =
                BYTE(qBlue(pLine[x]));
    }
    return stamp;
}

void CMapDrawingNumbers::Blend(QImage& image, const QRect& rectClip, const Stamp& stamp, QRgb rgb,
                               int x, int y) {
    const QRect placed(x + stamp.ptOffset.x(), y + stamp.ptOffset.y(), stamp.nWidth, stamp.nHeight);
    // placed is kept beside the clipped rect because the coverage is indexed from the unclipped
    // corner: a stamp placed at x = -2 and clipped at 0 starts reading at its third column.
    const QRect rect = placed & rectClip & image.rect();
    if (rect.isEmpty())
        return;
    uchar* pBits = image.bits();
    for (int yLine = rect.top(); yLine <= rect.bottom(); ++yLine) {
        const BYTE* pCoverage = stamp.coverage.data() +
                                std::size_t(yLine - placed.top()) * std::size_t(stamp.nWidth) +
                                std::size_t(rect.left() - placed.left());
        QRgb* pOut = reinterpret_cast<QRgb*>(pBits + yLine * image.bytesPerLine()) + rect.left();
        int i = 0;
        // A width of 6 takes one group of four and two single pixels. Both ways must round alike,
        // or the result would depend on where the clip falls.
        for (; i + 4 <= rect.width(); i += 4)
            BlendFour(rgb, pCoverage + i, pOut + i);
        for (; i < rect.width(); ++i) {
            const uint a = pCoverage[i];
            if (a == 255)
                pOut[i] = rgb;
            else if (a != 0)
                pOut[i] = BlendPixel(rgb, a, pOut[i]);
        }
    }
}
