/*
 * Checks what CImage loads, reports and draws by comparing pixels with images worked out
 * separately. A typical test saves a generated QImage through the fixture, loads the file into a
 * CImage, lets Draw run the call under test on a small canvas of known background colour, and
 * hands the result to SameImage. The expected picture comes from Paste for opaque copies and from
 * Blend for alpha, while the background decoding tests compare two CImage objects loaded from one
 * file. Comparisons are exact, except for the JPEG case, which has a tolerance. Fixtures with an
 * image of their own load it in SetUp, so their tests start from a filled m_img.
 */
#include "image.h"

#include "currentfolder.h"
#include "dc.h"
#include "tempfolder.h"

#include <QBuffer>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr QRgb rgbBackground = qRgb(10, 20, 30);
constexpr QSize sizeCanvas(24, 24);

QImage Canvas() {
    QImage canvas(sizeCanvas, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(rgbBackground);
    return canvas;
}

// Runs draw on a fresh background canvas and returns the result. The inner scope destroys the CDC
// before the canvas is returned, so no painter is still active on the image when a caller reads
// it.
QImage Draw(const std::function<void(CDC&)>& draw) {
    QImage canvas = Canvas();
    {
        CDC dc(&canvas);
        draw(dc);
    }
    return canvas;
}

// Pixel (x, y) distinct from every other, all opaque.
QImage Gradient(int nWidth, int nHeight) {
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    // qRgb keeps the low byte of each channel. Eight columns give red 20 to 230; rows 0 to 5 give
    // green 20 to 220, and rows 6 and 7 wrap to 4 and 44, so an 8 x 8 image still has no two equal
    // pixels. A much larger size would repeat colours.
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            image.setPixel(x, y, qRgb(20 + 30 * x, 20 + 40 * y, 230 - 25 * x));
    return image;
}

// expected with the part of source copied opaque to at.
void Paste(QImage& expected, const QImage& source, const QRect& part, QPoint at) {
    // QRect::right() and bottom() are inclusive, hence the <=. A default QRect() has right and
    // bottom at -1, so the loops do not run and expected stays as it was; the cases where nothing
    // shows rely on this.
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            expected.setPixel(at + QPoint(x, y) - part.topLeft(), source.pixel(x, y) | 0xFF000000);
}

// The tolerance is inclusive and applies to each channel on its own, alpha too.
bool Near(QRgb actual, QRgb expected, int nTolerance) {
    return std::abs(qRed(actual) - qRed(expected)) <= nTolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= nTolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= nTolerance &&
           std::abs(qAlpha(actual) - qAlpha(expected)) <= nTolerance;
}

::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected,
                                     int nTolerance = 0) {
    // Only the extent of expected is walked, so actual must be at least that large. The first
    // differing pixel ends the search and is reported in hex as AARRGGBB.
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (!Near(actual.pixel(x, y), expected.pixel(x, y), nTolerance))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << actual.pixel(x, y)
                       << ", expected " << expected.pixel(x, y);
    return ::testing::AssertionSuccess();
}

int Rounded(double f) {
    return int(std::lround(f));
}

// One channel of a source-over blend with straight source alpha nAlpha (0..255), each of
// its two terms rounded.
int Blend(int nSource, int nDest, int nAlpha) {
    // Source 200 over 10 at alpha 128 gives 100.39 and 4.98, rounded to 100 + 5 = 105. Rounding
    // the sum instead could differ by one, which an exact comparison would reject. With both
    // colours at 255 the terms are nAlpha and 255 - nAlpha, so the sum stays within a byte.
    return Rounded(nSource * nAlpha / 255.0) + Rounded(nDest * (255 - nAlpha) / 255.0);
}

// The unsigned QRgb arguments select this overload and the int channels the one above. The result
// is opaque because qRgb sets alpha to 255, which matches an opaque destination.
QRgb Blend(QRgb rgbSource, QRgb rgbDest, int nAlpha) {
    return qRgb(Blend(qRed(rgbSource), qRed(rgbDest), nAlpha),
                Blend(qGreen(rgbSource), qGreen(rgbDest), nAlpha),
                Blend(qBlue(rgbSource), qBlue(rgbDest), nAlpha));
}

QByteArray Encode(const QImage& image, const char* pszFormat) {
    QByteArray bytes;
    // QBuffer writes straight into bytes, so they are complete when save returns. With no file
    // name to go by, the format has to be passed explicitly.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, pszFormat);
    return bytes;
}

// Qt reads GIF but does not write it. This encodes an image of up to four palette
// colours, with an LZW clear code before every second pixel so that every code stays
// three bits wide.
QByteArray EncodeGif(const QImage& image, const QList<QRgb>& palette) {
    QByteArray gif("GIF89a");
    // GIF stores 16-bit numbers with the low byte first.
    const auto word = [&gif](int n) {
        gif.append(char(n & 0xFF));
        gif.append(char(n >> 8));
    };
    word(image.width());
    word(image.height());
    gif.append(char(0xF1)); // global colour table of 4 entries
    // Background colour index and pixel aspect ratio, both zero.
    gif.append(2, char(0));
    for (int i = 0; i < 4; ++i) {
        // value() returns 0 past the end of the list, so a shorter palette is padded with black to
        // the four entries the header announces.
        const QRgb rgb = palette.value(i);
        gif.append(char(qRed(rgb)));
        gif.append(char(qGreen(rgb)));
        gif.append(char(qBlue(rgb)));
    }
    // The image descriptor: a frame at (0, 0) covering the whole picture, followed by a flags byte
    // of zero for no local colour table and no interlacing.
    gif.append(char(0x2C));
    word(0);
    word(0);
    word(image.width());
    word(image.height());
    gif.append(char(0));
    gif.append(char(2)); // minimum code size: clear is 4, end is 5

    QByteArray codes;
    unsigned nBits = 0;
    int nBitCount = 0;
    // Codes are packed from the lowest bit up, and whole bytes leave as soon as they are full. Two
    // pixels of index 0 give the codes 4, 0, 0: nine bits, of which the byte 0x04 is written and
    // one bit waits for the next code.
    const auto code = [&](unsigned nCode) {
        nBits |= nCode << nBitCount;
        nBitCount += 3;
        while (nBitCount >= 8) {
            codes.append(char(nBits & 0xFF));
            nBits >>= 8;
            nBitCount -= 8;
        }
    };
    int nPixel = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // After a clear the decoder's next free entry is 6. The first pixel adds none and the
            // second adds entry 6, so the table never reaches 8 entries, where codes would grow to
            // four bits.
            if (nPixel++ % 2 == 0)
                code(4);
            code(unsigned(palette.indexOf(image.pixel(x, y))));
        }
    code(5);
    // The last byte is padded with zero bits. A 16 x 16 image takes 256 pixels, 128 clears and the
    // end code, 385 codes or 1155 bits, which is 144 whole bytes and one partial.
    if (nBitCount > 0)
        codes.append(char(nBits));
    // Image data goes in sub-blocks whose length is a single byte, hence at most 255 bytes each.
    // The zero-length block after the loop ends the data, and 0x3B ends the file.
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append(char(0));
    gif.append(char(0x3B));
    return gif;
}

class ImageTest : public ::testing::Test {
protected:
    QString Save(const QImage& image, const QString& strName, int nQuality = -1) {
        const QString strPath = m_temp.file(strName);
        // A null format makes Qt choose it from the suffix of strName. EXPECT is used because a
        // fatal ASSERT can't appear in a function that returns a value; the path is returned even
        // when saving failed.
        EXPECT_TRUE(image.save(strPath, nullptr, nQuality)) << strName.toStdString();
        return strPath;
    }

    // Every copy of img, drawn onto the background canvas.
    QImage DrawEveryCopy(const CImage& img) {
        // The four copies together touch only the 16 x 16 corner of the canvas. A surface that
        // must draw nothing is checked by comparing the result with a plain Canvas().
        return Draw([&](CDC& dc) {
            img.BitBlt(dc, 0, 0, CRect(0, 0, 8, 8));
            img.TransparentBlt(dc, CRect(8, 8, 16, 16), CRect(0, 0, 8, 8), RGB(255, 0, 255));
            img.AlphaBlend(dc, 8, 8, 255);
            img.AlphaBlend(dc, 255);
        });
    }

    TempFolder m_temp;
};

TEST_F(ImageTest, LoadsEachFormatWithItsPixels) {
    const QRgb rgbRed = qRgb(255, 0, 0), rgbGreen = qRgb(0, 255, 0), rgbBlue = qRgb(0, 0, 255),
               rgbWhite = qRgb(255, 255, 255);
    QImage quadrants(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            quadrants.setPixel(x, y,
                               y < 8 ? (x < 8 ? rgbRed : rgbGreen) : (x < 8 ? rgbBlue : rgbWhite));
    // The palette order fixes the indices in the file: red 0, green 1, blue 2, white 3.
    m_temp.write("quadrants.gif", EncodeGif(quadrants, {rgbRed, rgbGreen, rgbBlue, rgbWhite}));
    // The content, not the name, tells the format.
    m_temp.write("png-named.jpg", Encode(quadrants, "PNG"));
    m_temp.write("bmp-named.png", Encode(quadrants, "BMP"));
    m_temp.write("png-without-extension", Encode(quadrants, "PNG"));
    // JPEG is lossy even at quality 100, so only that case has a tolerance; the other formats must
    // return the exact colours.
    const struct {
        QString strPath;
        int nTolerance;
    } cases[] = {{Save(quadrants, "quadrants.png"), 0},       {Save(quadrants, "quadrants.bmp"), 0},
                 {Save(quadrants, "quadrants.jpg", 100), 12}, {m_temp.file("quadrants.gif"), 0},
                 {m_temp.file("png-named.jpg"), 0},           {m_temp.file("bmp-named.png"), 0},
                 {m_temp.file("png-without-extension"), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strPath.toStdString());
        CImage img;
        ASSERT_TRUE(img.Load(c.strPath));
        EXPECT_FALSE(img.IsNull());
        EXPECT_EQ(img.GetWidth(), 16);
        EXPECT_EQ(img.GetHeight(), 16);
        const QImage canvas = Draw([&](CDC& dc) { img.BitBlt(dc, 2, 3, CRect(0, 0, 16, 16)); });
        // The image sits at (2, 3), so the first four probes fall inside the quadrants, away from
        // the edges where JPEG mixes colours. (1, 3) is just left of the image and (18, 19) just
        // beyond its bottom right corner, so both must still show the background.
        const struct {
            QPoint pt;
            QRgb rgb;
        } probes[] = {{{2 + 4, 3 + 4}, rgbRed},   {{2 + 12, 3 + 4}, rgbGreen},
                      {{2 + 4, 3 + 12}, rgbBlue}, {{2 + 12, 3 + 12}, rgbWhite},
                      {{1, 3}, rgbBackground},    {{18, 19}, rgbBackground}};
        for (const auto& probe : probes)
            EXPECT_TRUE(Near(canvas.pixel(probe.pt), probe.rgb, c.nTolerance))
                << probe.pt.x() << ", " << probe.pt.y() << ": " << std::hex
                << canvas.pixel(probe.pt);
    }
}

TEST_F(ImageTest, LoadsAnImageLargerThanQtsDefaultLimit) {
    // 6000 x 6000 at four bytes a pixel is above the 128 MiB Qt refuses by default.
    QImage large(6000, 6000, QImage::Format_RGB32);
    large.fill(qRgb(10, 20, 30));
    large.setPixel(5999, 5999, qRgb(200, 100, 50));
    const QString strPath = Save(large, "large.png");
    // Frees the 144,000,000 bytes of the source before the load allocates its own pixels.
    large = QImage();
    CImage img;
    ASSERT_TRUE(img.Load(strPath));
    EXPECT_EQ(img.GetWidth(), 6000);
    EXPECT_EQ(img.GetHeight(), 6000);
    // Only the last 10 x 10 pixels are copied, so the marked pixel at 5999 lands at 5999 - 5990 =
    // 9. It shows that the image was decoded to its very end.
    const QImage canvas =
        Draw([&](CDC& dc) { img.BitBlt(dc, 0, 0, CRect(5990, 5990, 6000, 6000)); });
    EXPECT_EQ(canvas.pixel(9, 9), qRgb(200, 100, 50));
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(10, 20, 30));
}

TEST_F(ImageTest, LoadFindsABareNameInTheCurrentFolder) {
    Save(Gradient(3, 2), "bare.png");
    const CString strOldFolder = CCurrentFolder::Get();
    CCurrentFolder::Set(m_temp.path());
    CImage img;
    // The result is kept and checked only after the old folder is back, because the current folder
    // is shared with the tests that run later in this process.
    const bool bLoaded = img.Load("bare.png");
    CCurrentFolder::Set(strOldFolder);
    EXPECT_TRUE(bLoaded);
    EXPECT_EQ(img.GetWidth(), 3);
}

TEST_F(ImageTest, AFailedLoadLeavesTheSurfaceEmpty) {
    const QString strGood = Save(Gradient(8, 8), "good.png");
    QFile png(strGood);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // Forty bytes cover the 8-byte PNG signature and the 25-byte header chunk and stop inside the
    // start of the next chunk. A whole header with no pixel data behind it must therefore fail in
    // Load.
    m_temp.write("truncated.png", png.read(40));
    m_temp.write("empty.png", {});
    m_temp.write("garbage.png", QByteArray(300, 'x'));
    m_temp.write("garbage.bmp", "BM this is not a bitmap at all");
    for (const char* pszName :
         {"missing.png", "empty.png", "garbage.png", "garbage.bmp", "truncated.png"}) {
        SCOPED_TRACE(pszName);
        CImage img;
        // Each failure follows a successful load on the same object, so the checks also prove that
        // the earlier pixels and size are gone.
        ASSERT_TRUE(img.Load(strGood));
        EXPECT_FALSE(img.Load(m_temp.file(pszName)));
        EXPECT_TRUE(img.IsNull());
        EXPECT_EQ(img.GetWidth(), 0);
        EXPECT_EQ(img.GetHeight(), 0);
        EXPECT_TRUE(SameImage(DrawEveryCopy(img), Canvas()));
    }
}

TEST_F(ImageTest, LoadReadsTheHeaderAndDecodesOnlyWhenDrawn) {
    // A whole header over pixel data that cannot be decoded, and bytes that are no image:
    // both are kept as they are, for a save to take along.
    QByteArray damaged = Encode(Gradient(8, 6), "PNG");
    const qsizetype nData = damaged.indexOf("IDAT") + 4;
    // Sixteen bytes replace sixteen, so the chunk length still fits, but the compressed stream no
    // longer has a valid start.
    damaged.replace(nData, 16, QByteArray(16, '\x55'));
    m_temp.write("damaged.png", damaged);
    const QByteArray garbage(300, 'x');
    m_temp.write("garbage.png", garbage);

    CImage img;
    ASSERT_TRUE(img.Load(m_temp.file("damaged.png")));
    EXPECT_FALSE(img.IsNull());
    EXPECT_EQ(img.GetWidth(), 8);
    EXPECT_EQ(img.GetHeight(), 6);
    EXPECT_EQ(img.GetFileBytes(), damaged);
    // The damage first shows here. Load, IsNull and the size were answered from the header, so a
    // non-null image does not promise that there are pixels to draw.
    EXPECT_FALSE(img.Decode());
    EXPECT_TRUE(SameImage(DrawEveryCopy(img), Canvas()));

    EXPECT_FALSE(img.Load(m_temp.file("garbage.png")));
    EXPECT_TRUE(img.IsNull());
    EXPECT_EQ(img.GetFileBytes(), garbage);

    // The pixels outlive the bytes they were decoded from.
    ASSERT_TRUE(img.Load(Save(Gradient(8, 8), "good.png")));
    // Drawing makes the image decode, and it has to happen before ForgetFileBytes: afterwards
    // there would be nothing left to decode from.
    const QImage drawn = DrawEveryCopy(img);
    img.ForgetFileBytes();
    EXPECT_TRUE(img.GetFileBytes().isEmpty());
    EXPECT_TRUE(img.Decode());
    EXPECT_TRUE(SameImage(DrawEveryCopy(img), drawn));
}

TEST_F(ImageTest, ABlendDrawsOnlyTheClipBoxInStripsThatJoinSeamlessly) {
    // The clip box cuts the image; its 250 pixels wide rows go in strips of 262.
    QImage source(300, 400, QImage::Format_ARGB32);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 300; ++x)
            source.setPixel(x, y, qRgba(x % 256, y % 256, (x * y) % 256, (x + y) % 256));
    CImage img;
    ASSERT_TRUE(img.Load(Save(source, "strips.png")));
    const QRect clip(13, 7, 250, 380);
    QImage canvas(320, 420, QImage::Format_RGB32);
    canvas.fill(rgbBackground);
    // Taken before the blend, so every pixel outside the clip box is expected to keep the
    // background colour.
    QImage expected = canvas;
    {
        CDC dc(&canvas);
        // CRect excludes its right and bottom edges while QRect includes them: the clip runs to
        // column 262 and row 386, passed as 263 and 387. Its 380 rows are more than one strip of
        // 262, so a join falls inside the compared area.
        dc.IntersectClipRect(CRect(clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1));
        img.AlphaBlend(dc, 180);
    }
    for (int y = clip.top(); y <= clip.bottom(); ++y)
        for (int x = clip.left(); x <= clip.right(); ++x) {
            const QRgb rgb = source.pixel(x, y);
            // The two alphas are combined and rounded before the blend: pixel alpha 100 with
            // constant 180 gives 70.59, so 71 is used.
            expected.setPixel(x, y, Blend(rgb, rgbBackground, Rounded(qAlpha(rgb) * 180 / 255.0)));
        }
    EXPECT_TRUE(SameImage(canvas, expected));
}

TEST_F(ImageTest, EmptySurfacesDrawNothing) {
    const QString strPath = Save(Gradient(8, 8), "tiles.png");
    CImage imgNew;
    EXPECT_TRUE(imgNew.IsNull());
    EXPECT_TRUE(SameImage(DrawEveryCopy(imgNew), Canvas()));

    CImage imgDestroyed;
    ASSERT_TRUE(imgDestroyed.Load(strPath));
    // Shows that the image was visible before Destroy; without this the comparison after it could
    // pass for an image that never drew.
    ASSERT_FALSE(SameImage(DrawEveryCopy(imgDestroyed), Canvas()));
    imgDestroyed.Destroy();
    EXPECT_TRUE(imgDestroyed.IsNull());
    EXPECT_EQ(imgDestroyed.GetWidth(), 0);
    EXPECT_EQ(imgDestroyed.GetHeight(), 0);
    EXPECT_TRUE(SameImage(DrawEveryCopy(imgDestroyed), Canvas()));
}

TEST_F(ImageTest, LoadReplacesThePreviousImage) {
    const QImage first = Gradient(8, 6);
    QImage second(3, 5, QImage::Format_RGB32);
    second.fill(qRgb(90, 90, 200));
    CImage img;
    ASSERT_TRUE(img.Load(Save(first, "first.png")));
    ASSERT_TRUE(img.Load(Save(second, "second.png")));
    EXPECT_EQ(img.GetWidth(), 3);
    EXPECT_EQ(img.GetHeight(), 5);
    // The second image is smaller than the 8 x 6 source rectangle, so any pixel left from the
    // first would show to its right or below it.
    QImage expected = Canvas();
    Paste(expected, second, second.rect(), {0, 0});
    EXPECT_TRUE(
        SameImage(Draw([&](CDC& dc) { img.BitBlt(dc, 0, 0, CRect(0, 0, 8, 6)); }), expected));
}

TEST_F(ImageTest, BitBltCopiesTheSourceRectangleInsideTheImage) {
    const QImage source = Gradient(8, 6);
    CImage img;
    ASSERT_TRUE(img.Load(Save(source, "gradient.png")));
    // Source rectangles are cut to the image, and what is cut at the left or top moves the
    // destination by the same amount. (-2, -3, 3, 2) drawn at (10, 10) loses two columns and three
    // rows, so the 3 x 2 part from (0, 0) appears at (12, 13). Rectangles wholly outside the
    // image, and the inverted (4, 4, 2, 2), draw nothing.
    const struct {
        CRect rectSrc;
        QPoint ptDest;
        QRect rectDrawn; // the part of the image that shows
        QPoint ptDrawn;  // where it shows
    } cases[] = {
        {CRect(2, 1, 6, 4), {3, 5}, QRect(2, 1, 4, 3), {3, 5}},
        {CRect(0, 0, 8, 6), {16, 18}, QRect(0, 0, 8, 6), {16, 18}},
        {CRect(-2, -3, 3, 2), {10, 10}, QRect(0, 0, 3, 2), {12, 13}},
        {CRect(5, 4, 12, 9), {0, 0}, QRect(5, 4, 3, 2), {0, 0}},
        {CRect(-4, -4, 20, 20), {0, 0}, QRect(0, 0, 8, 6), {4, 4}},
        {CRect(8, 0, 12, 4), {0, 0}, QRect(), {}},
        {CRect(-5, -5, -1, -1), {6, 6}, QRect(), {}},
        {CRect(4, 4, 2, 2), {0, 0}, QRect(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rectSrc.left << ", " << c.rectSrc.top << ", "
                                        << c.rectSrc.right << ", " << c.rectSrc.bottom);
        QImage expected = Canvas();
        Paste(expected, source, c.rectDrawn, c.ptDrawn);
        EXPECT_TRUE(
            SameImage(Draw([&](CDC& dc) { img.BitBlt(dc, c.ptDest.x(), c.ptDest.y(), c.rectSrc); }),
                      expected));
    }
}

// Straight-alpha pixels in a PNG: the opaque copies show their colours, the blends use
// their alpha.
class AlphaImageTest : public ImageTest {
protected:
    static QImage Translucent() {
        // ARGB32 is not premultiplied, so the pixel of alpha 0 keeps its colour 30, 180, 90. A
        // premultiplied format would reduce it to black, and the opaque copies could not be
        // checked.
        QImage image(4, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(200, 40, 60, 255));
        image.setPixel(1, 0, qRgba(200, 40, 60, 128));
        image.setPixel(2, 0, qRgba(30, 180, 90, 0));
        image.setPixel(3, 0, qRgba(255, 0, 255, 64));
        return image;
    }

    // A fatal failure here makes googletest skip the test body, so the tests may count on a loaded
    // image.
    void SetUp() override { ASSERT_TRUE(m_img.Load(Save(Translucent(), "translucent.png"))); }

    CImage m_img;
};

TEST_F(AlphaImageTest, OpaqueCopiesIgnoreTheAlphaChannel) {
    QImage expected = Canvas();
    // Paste forces alpha to 255, so even the fully transparent third pixel is expected in its full
    // colour.
    Paste(expected, Translucent(), QRect(0, 0, 4, 1), {1, 1});
    EXPECT_TRUE(
        SameImage(Draw([&](CDC& dc) { m_img.BitBlt(dc, 1, 1, CRect(0, 0, 4, 1)); }), expected));

    // The translucent magenta pixel is still a key pixel.
    Paste(expected, Translucent(), QRect(0, 0, 3, 1), {1, 2});
    EXPECT_TRUE(SameImage(Draw([&](CDC& dc) {
                              m_img.BitBlt(dc, 1, 1, CRect(0, 0, 4, 1));
                              // This row is drawn below the first one. Its fourth pixel matches
                              // the key by colour although its alpha is 64, so only three pixels
                              // are expected and the background stays at (4, 2).
                              m_img.TransparentBlt(dc, CRect(1, 2, 5, 3), CRect(0, 0, 4, 1),
                                                   RGB(255, 0, 255));
                          }),
                          expected));
}

TEST_F(AlphaImageTest, OnlyAPixelBelowFullAlphaMakesTheImageTranslucent) {
    EXPECT_TRUE(m_img.HasTranslucentPixels());
    // This file has an alpha format but every alpha is 255. The answer must come from the pixel
    // values, not from the format.
    QImage opaqueWithAlpha(4, 2, QImage::Format_ARGB32);
    opaqueWithAlpha.fill(qRgba(1, 2, 3, 255));
    CImage img;
    ASSERT_TRUE(img.Load(Save(opaqueWithAlpha, "opaque-with-alpha.png")));
    EXPECT_FALSE(img.HasTranslucentPixels());
    ASSERT_TRUE(img.Load(Save(Gradient(4, 2), "opaque.bmp")));
    EXPECT_FALSE(img.HasTranslucentPixels());
    img.Destroy();
    EXPECT_FALSE(img.HasTranslucentPixels());
}

TEST_F(AlphaImageTest, AlphaBlendCombinesPixelAndConstantAlpha) {
    for (int nAlpha : {255, 128, 77, 0}) {
        SCOPED_TRACE(nAlpha);
        QImage expected = Canvas();
        const QImage source = Translucent();
        // With constant alpha 77 the pixel of alpha 128 blends at 38.65, rounded to 39. The pixel
        // of alpha 0 leaves the background at any constant.
        for (int x = 0; x < 4; ++x)
            expected.setPixel(x, 0,
                              Blend(source.pixel(x, 0), rgbBackground,
                                    Rounded(qAlpha(source.pixel(x, 0)) * nAlpha / 255.0)));
        EXPECT_TRUE(SameImage(Draw([&](CDC& dc) { m_img.AlphaBlend(dc, nAlpha); }), expected));
    }
}

TEST_F(ImageTest, AlphaBlendUsesTheLowByteAsConstantAlpha) {
    const QRgb rgbSource = qRgb(250, 100, 0);
    QImage source(6, 4, QImage::Format_RGB32);
    source.fill(rgbSource);
    CImage img;
    ASSERT_TRUE(img.Load(Save(source, "solid.bmp")));
    // Only the low 8 bits count: 384 acts as 128, 256 as 0 and -1 as 255. The image is opaque, so
    // the constant is the whole alpha; at 128 the colour 250, 100, 0 over the background becomes
    // 130, 60, 15.
    const struct {
        int nAlpha;
        int nEffective;
    } cases[] = {{0, 0}, {1, 1}, {128, 128}, {255, 255}, {256, 0}, {256 + 128, 128}, {-1, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nAlpha);
        QImage expected = Canvas();
        const QRgb rgbBlended = Blend(rgbSource, rgbBackground, c.nEffective);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                expected.setPixel(x, y, rgbBlended);
        EXPECT_TRUE(SameImage(Draw([&](CDC& dc) { img.AlphaBlend(dc, c.nAlpha); }), expected));
    }
}

TEST_F(ImageTest, AlphaBlendDrawsTheTopLeftPartOrTheWholeImageAtTheOrigin) {
    const QImage source = Gradient(8, 6);
    CImage img;
    ASSERT_TRUE(img.Load(Save(source, "wallpaper.png")));
    // The size limits how much of the image shows and never stretches it: 20 x 2 on an 8 x 6 image
    // draws 8 x 2. A zero or negative side draws nothing. The lambdas differ in type, so
    // std::function is needed to hold them in one array.
    const struct {
        const char* pszCase;
        std::function<void(CDC&)> draw;
        QRect rectDrawn;
    } cases[] = {
        {"part", [&](CDC& dc) { img.AlphaBlend(dc, 4, 3, 255); }, QRect(0, 0, 4, 3)},
        {"whole", [&](CDC& dc) { img.AlphaBlend(dc, 255); }, QRect(0, 0, 8, 6)},
        {"part larger than the image", [&](CDC& dc) { img.AlphaBlend(dc, 20, 20, 255); },
         QRect(0, 0, 8, 6)},
        {"wider only", [&](CDC& dc) { img.AlphaBlend(dc, 20, 2, 255); }, QRect(0, 0, 8, 2)},
        {"no size", [&](CDC& dc) { img.AlphaBlend(dc, 0, 5, 255); }, QRect()},
        {"negative size", [&](CDC& dc) { img.AlphaBlend(dc, -3, -3, 255); }, QRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        QImage expected = Canvas();
        // An opaque image at alpha 255 blends to exactly its own colours, so a plain copy is the
        // right expectation.
        Paste(expected, source, c.rectDrawn, {0, 0});
        EXPECT_TRUE(SameImage(Draw(c.draw), expected));
    }
}

TEST_F(ImageTest, AlphaBlendLeavesThePainterOpacityAsItWas) {
    CImage img;
    ASSERT_TRUE(img.Load(Save(Gradient(2, 2), "small.png")));
    QImage canvas = Canvas();
    // Draw is not used here because the painter has to be inspected while the CDC is still alive.
    // canvas is declared first so that it outlives dc.
    CDC dc(&canvas);
    dc.Painter().setOpacity(0.75);
    img.AlphaBlend(dc, 100);
    EXPECT_DOUBLE_EQ(dc.Painter().opacity(), 0.75);
}

// Key RGB(255, 0, 128) next to its byte-swapped twin, a colour one step away and others.
class KeyedImageTest : public ImageTest {
protected:
    static constexpr QRgb rgbKey = qRgb(255, 0, 128);
    static constexpr QRgb rgbGreen = qRgb(0, 200, 0);

    static QImage Keyed() {
        QImage image(4, 2, QImage::Format_RGB32);
        // COLORREF keeps red in its low byte and QRgb keeps blue there. RGB(255, 0, 128) read as a
        // QRgb is 128, 0, 255, so a missing swap would hide the twin instead of the key. The
        // colours 255, 1, 128 and 254, 0, 128 demand an exact match.
        const QRgb pixels[2][4] = {{rgbKey, qRgb(128, 0, 255), qRgb(255, 1, 128), rgbGreen},
                                   {qRgb(40, 40, 40), rgbKey, rgbGreen, qRgb(254, 0, 128)}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                image.setPixel(x, y, pixels[y][x]);
        return image;
    }

    // The source part copied to at, except its pixels of rgbHidden.
    static QImage Expected(const QRect& part, QPoint at, QRgb rgbHidden) {
        QImage expected = Canvas();
        const QImage source = Keyed();
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                if (source.pixel(x, y) != rgbHidden)
                    expected.setPixel(at + QPoint(x, y) - part.topLeft(), source.pixel(x, y));
        return expected;
    }

    void SetUp() override { ASSERT_TRUE(m_img.Load(Save(Keyed(), "keyed.bmp"))); }

    CImage m_img;
};

TEST_F(KeyedImageTest, KeyPixelsLeaveTheDestinationAndOthersAreCopied) {
    // Nothing is scaled: a 4 x 2 source into a 2 x 1 destination shows only its top left 2 x 1
    // pixels. A source starting at (-1, -1) loses one row and one column, so drawing to (3, 3)
    // begins at (4, 4).
    const struct {
        CRect rectDest;
        CRect rectSrc;
        QRect rectDrawn;
        QPoint ptDrawn;
    } cases[] = {
        {CRect(5, 6, 9, 8), CRect(0, 0, 4, 2), QRect(0, 0, 4, 2), {5, 6}},
        {CRect(20, 20, 22, 21), CRect(1, 1, 3, 2), QRect(1, 1, 2, 1), {20, 20}},
        {CRect(0, 0, 4, 2), CRect(2, 0, 6, 2), QRect(2, 0, 2, 2), {0, 0}},
        {CRect(3, 3, 7, 5), CRect(-1, -1, 3, 1), QRect(0, 0, 3, 1), {4, 4}},
        {CRect(10, 10, 12, 11), CRect(0, 0, 4, 2), QRect(0, 0, 2, 1), {10, 10}},
        {CRect(0, 0, 4, 2), CRect(4, 2, 8, 4), QRect(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rectDest.left << ", " << c.rectDest.top << " from "
                                        << c.rectSrc.left << ", " << c.rectSrc.top);
        EXPECT_TRUE(SameImage(Draw([&](CDC& dc) {
                                  m_img.TransparentBlt(dc, c.rectDest, c.rectSrc, RGB(255, 0, 128));
                              }),
                              Expected(c.rectDrawn, c.ptDrawn, rgbKey)));
    }
}

TEST_F(KeyedImageTest, EachCallUsesItsOwnKeyColour) {
    // The same image is drawn with a key, another key, that key again and then the first, so
    // pixels prepared for one key must not be reused for a different one. The last key matches no
    // pixel, and the whole image has to appear.
    const struct {
        COLORREF clrKey;
        QRgb rgbHidden;
    } sequence[] = {{RGB(255, 0, 128), rgbKey},
                    {RGB(0, 200, 0), rgbGreen},
                    {RGB(0, 200, 0), rgbGreen},
                    {RGB(255, 0, 128), rgbKey},
                    {RGB(1, 2, 3), 0}};
    for (const auto& step : sequence) {
        SCOPED_TRACE(step.clrKey);
        EXPECT_TRUE(SameImage(Draw([&](CDC& dc) {
                                  m_img.TransparentBlt(dc, CRect(0, 0, 4, 2), CRect(0, 0, 4, 2),
                                                       step.clrKey);
                              }),
                              Expected(QRect(0, 0, 4, 2), {0, 0}, step.rgbHidden)));
    }
}

TEST_F(KeyedImageTest, ALoadReplacesTheKeyedPixels) {
    const auto drawKeyed = [&] {
        return Draw([&](CDC& dc) {
            m_img.TransparentBlt(dc, CRect(0, 0, 4, 2), CRect(0, 0, 4, 2), RGB(255, 0, 128));
        });
    };
    // Drawing with the key before the second load gives the image a chance to keep keyed pixels,
    // which the load then has to discard.
    ASSERT_TRUE(SameImage(drawKeyed(), Expected(QRect(0, 0, 4, 2), {0, 0}, rgbKey)));

    // Same size as the first image, so only the new content can tell them apart. All of it is the
    // key colour except one blue pixel, and any other pixel drawn must be left over from the first
    // image.
    QImage second(4, 2, QImage::Format_RGB32);
    second.fill(rgbKey);
    second.setPixel(2, 1, qRgb(0, 0, 255));
    ASSERT_TRUE(m_img.Load(Save(second, "second.png")));
    QImage expected = Canvas();
    expected.setPixel(2, 1, qRgb(0, 0, 255));
    EXPECT_TRUE(SameImage(drawKeyed(), expected));
}

// A widget that paints through CDC, as the panes do.
class TileWidget : public QWidget {
public:
    // Sized like the canvas so that the grabbed picture can be compared with it pixel by pixel.
    explicit TileWidget(const CImage& img) : m_img(img) { resize(sizeCanvas); }

protected:
    void paintEvent(QPaintEvent*) override {
        CDC dc(this);
        // The same colour as rgbBackground, painted over the widget's own background so that the
        // Canvas-based expectation fits.
        dc.FillSolidRect(CRect(0, 0, width(), height()), RGB(10, 20, 30));
        m_img.BitBlt(dc, 0, 0, CRect(0, 0, 4, 2));
        m_img.TransparentBlt(dc, CRect(0, 4, 4, 6), CRect(0, 0, 4, 2), RGB(255, 0, 128));
    }

private:
    // Held by reference, so the image must outlive the widget.
    const CImage& m_img;
};

TEST_F(KeyedImageTest, CopiesOntoAWidget) {
    TileWidget widget(m_img);
    // grab() renders the widget through paintEvent without showing a window.
    const QImage shown = widget.grab().toImage();
    // The keyed copy lies in rows 4 and 5 and the opaque one, key pixels included, in rows 0 and
    // 1, so the two do not overlap.
    QImage expected = Expected(QRect(0, 0, 4, 2), {0, 4}, rgbKey);
    Paste(expected, Keyed(), QRect(0, 0, 4, 2), {0, 0});
    EXPECT_TRUE(SameImage(shown, expected));
}

} // namespace

// Draws while the decoding may still be running and compares with an image decoded beforehand, for
// an intact PNG, a BMP and a damaged PNG.
TEST_F(ImageTest, ADecodingInTheBackgroundBlendsBandByBandWhatADecodingAtOnceBlends) {
    QImage source(300, 400, QImage::Format_ARGB32);
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same noise on
    // every run.
    std::uint32_t nSeed = 5;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            nSeed = nSeed * 1103515245u + 12345u;
            // The shift leaves 24 bits of colour with the alpha byte clear. The top left corner,
            // where x + y is below 200, becomes opaque, and the rest takes its alpha from the low
            // byte of the seed.
            source.setPixel(x, y, nSeed >> 8 | (x + y < 200 ? 0xFF000000 : nSeed << 24));
        }
    const QString strPng = Save(source, "paper.png");
    QFile file(strPng);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray damaged = file.readAll();
    // A byte inside the image data halfway down: its chunk's CRC no longer matches.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x01);
    m_temp.write("damaged.png", damaged);
    const QString strDamaged = m_temp.file("damaged.png");
    // Qt's decoder takes the rest: an opaque bitmap.
    const QString strBmp = Save(source.convertToFormat(QImage::Format_RGB32), "paper.bmp");
    for (const QString& strPath : {strPng, strBmp, strDamaged}) {
        SCOPED_TRACE(strPath.toStdString());
        // Each band gets its own CDC, since IntersectClipRect can only narrow a clip. The bottom
        // of one band is computed exactly like the top of the next, so they meet without gap or
        // overlap: seven bands of 420 rows are 60 rows each.
        const auto blend = [](const CImage& img, int nBands) {
            QImage canvas(320, 420, QImage::Format_RGB32);
            canvas.fill(rgbBackground);
            for (int i = 0; i < nBands; ++i) {
                CDC dc(&canvas);
                const int nTop = i * canvas.height() / nBands;
                dc.IntersectClipRect(
                    CRect(0, nTop, canvas.width(), (i + 1) * canvas.height() / nBands));
                img.AlphaBlend(dc, 200);
            }
            return canvas;
        };
        CImage atOnce;
        ASSERT_TRUE(atOnce.Load(strPath));
        const bool bDecoded = atOnce.Decode();
        CImage inBackground;
        ASSERT_TRUE(inBackground.Load(strPath));
        // No Decode call follows before the bands are drawn, so AlphaBlend itself has to cope with
        // rows that are not there yet.
        inBackground.DecodeInBackground();
        const QImage banded = blend(inBackground, 7);
        // Must report the same outcome as the decoding at once, including failure for the damaged
        // file.
        EXPECT_EQ(inBackground.Decode(), bDecoded);
        // For a file that fails, the bands are left unchecked: rows read before the damage was met
        // may already have been blended.
        if (bDecoded) {
            EXPECT_TRUE(SameImage(banded, blend(atOnce, 1)));
        }
        // Once the decoding has ended, a damaged file blends nothing, as if decoded at once.
        EXPECT_TRUE(SameImage(blend(inBackground, 1), blend(atOnce, 1)));
        EXPECT_TRUE(SameImage(DrawEveryCopy(inBackground), DrawEveryCopy(atOnce)));
    }
}

// Every pixel alpha over every colour value, in rows whose ends are not a multiple of the
// pixels blended at a time: each pixel follows the documented formula.
TEST_F(ImageTest, AlphaBlendFollowsTheFormulaForEveryAlphaAndColour) {
    QImage source(23, 22, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            // The 506 pixels run n past 255, so every alpha from 0 to 255 occurs. Since 7 and 13
            // are odd, red and green also pass through all 256 values, each paired differently
            // with alpha.
            const int n = y * source.width() + x;
            source.setPixel(x, y, qRgba(n * 7 % 256, n * 13 % 256, 255 - n % 256, n % 256));
        }
    CImage img;
    ASSERT_TRUE(img.Load(Save(source, "every-alpha.png")));
    // With constant 1 the combined alpha is either 0 or 1: pixel alpha 127 gives 0.498 and rounds
    // down, 128 gives 0.502 and rounds up.
    for (const int nAlpha : {255, 200, 1}) {
        SCOPED_TRACE(nAlpha);
        QImage expected = Canvas();
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                expected.setPixel(x, y,
                                  Blend(source.pixel(x, y), rgbBackground,
                                        Rounded(qAlpha(source.pixel(x, y)) * nAlpha / 255.0)));
        EXPECT_TRUE(SameImage(Draw([&](CDC& dc) { img.AlphaBlend(dc, nAlpha); }), expected));
    }
}

// Decoded into a window of rows that moves down as the bands above are released: each band
// blends as from the whole image, and the decoder never waits for a band it would overwrite.
// An image destroyed while its decoder waits for the window to move ends the decoding.
TEST_F(ImageTest, AWindowOfRowsBlendsBandByBandAsTheWholeImage) {
    QImage source(37, 300, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgba(x * 7, y % 256, (x * y) % 256, (x + y) % 256));
    const QString strPath = Save(source, "tall.png");
    CImage whole, windowed;
    ASSERT_TRUE(whole.Load(strPath));
    ASSERT_TRUE(windowed.Load(strPath));
    // The window has room for two bands and two more rows, 22 of the 300.
    constexpr int nBand = 10, nWindow = 2 * nBand + 2;
    windowed.DecodeInBackground(nWindow);
    for (int nTop = 0; nTop < source.height(); nTop += nBand) {
        SCOPED_TRACE(nTop);
        const auto band = [&](const CImage& img) {
            QImage canvas(source.width(), nBand, QImage::Format_RGB32);
            canvas.fill(rgbBackground);
            CDC dc(&canvas);
            // Moves image row nTop to canvas row 0. The clip set next is given in image rows, so
            // the origin has to be in place first.
            dc.SetViewportOrg(0, -nTop);
            dc.IntersectClipRect(CRect(0, nTop, source.width(), nTop + nBand));
            img.AlphaBlend(dc, 200);
            return canvas;
        };
        ASSERT_TRUE(SameImage(band(windowed), band(whole)));
        // Releasing comes after the band has been drawn, because its rows may then be overwritten.
        // It can't be left out either: rows 20 to 29 do not fit in a window of 22 rows that still
        // starts at row 0.
        windowed.ReleaseRowsAbove(nTop + nBand);
    }
    EXPECT_TRUE(windowed.DecodedInBackground());

    CImage abandoned;
    ASSERT_TRUE(abandoned.Load(strPath));
    // Nothing is released here, so the decoder can't get past the first 22 rows. Destroy has to
    // end it rather than wait for it to finish.
    abandoned.DecodeInBackground(nWindow);
    abandoned.Destroy();
    EXPECT_TRUE(abandoned.IsNull());
}
