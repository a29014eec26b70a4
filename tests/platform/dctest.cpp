/*
 * Draws through CDC onto small images or a probe widget, then compares single pixels or reported
 * boxes with values worked out by hand. In most tests the CDC lives in an inner block, so it is
 * gone before the image is read. Logical coordinates become pixels by adding the viewport origin,
 * and several tests depend on that sum. Where exact pixels depend on the font, the text tests
 * check bounds and colour ranges or compare against a second drawing made in a simpler way.
 */
#include "dc.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

// In this format pixel() reports full alpha, as qRgb() does, so the two can be compared directly.
QImage WhiteImage() {
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

bool IsBlack(const QImage& image, int x, int y) {
    return image.pixel(x, y) == qRgb(0, 0, 0);
}

} // namespace

TEST(DC, LinesLeaveOutTheirLastPoint) {
    QImage image = WhiteImage();
    {
        CDC dc(&image);
        dc.MoveTo(1, 2);
        // From x = 1 to x = 6 the line covers pixels 1 to 5. Pixel 6 is the end point and stays
        // white, as the checks below expect.
        dc.LineTo(6, 2);
        dc.MoveTo(9, 1);
        dc.LineTo(9, 5);
    }
    for (int x = 1; x < 6; ++x)
        EXPECT_TRUE(IsBlack(image, x, 2)) << x;
    EXPECT_FALSE(IsBlack(image, 6, 2));
    EXPECT_FALSE(IsBlack(image, 0, 2));
    for (int y = 1; y < 5; ++y)
        EXPECT_TRUE(IsBlack(image, 9, y)) << y;
    EXPECT_FALSE(IsBlack(image, 9, 5));
}

TEST(DC, RectangleOutlinesWithThePenAndFillsWithTheBrushInsideExclusiveEdges) {
    QImage image = WhiteImage();
    CBrush red(RGB(255, 0, 0));
    {
        CDC dc(&image);
        dc.SelectObject(&red);
        dc.Rectangle(2, 3, 8, 9);
        // With the null brush only the pen draws, so the rectangle at the corner gets no red
        // inside.
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(0, 0, 2, 2);
    }
    for (int x = 2; x < 8; ++x) {
        EXPECT_TRUE(IsBlack(image, x, 3)) << x;
        EXPECT_TRUE(IsBlack(image, x, 8)) << x;
    }
    for (int y = 3; y < 9; ++y) {
        EXPECT_TRUE(IsBlack(image, 2, y)) << y;
        EXPECT_TRUE(IsBlack(image, 7, y)) << y;
    }
    // Right and bottom are exclusive: the rectangle (2, 3, 8, 9) ends at column 7 and row 8, so
    // column 8 and row 9 keep the white of the canvas.
    EXPECT_EQ(image.pixel(8, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(2, 9), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(4, 5), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(6, 7), qRgb(255, 0, 0));
    // A 2 x 2 hollow rectangle is its outline only.
    EXPECT_TRUE(IsBlack(image, 0, 0));
    EXPECT_TRUE(IsBlack(image, 1, 1));
}

TEST(DC, ViewportOriginMovesEverythingDrawn) {
    QImage image = WhiteImage();
    {
        CDC dc(&image);
        // The origin is added to each logical point: (6, 5) lands on pixel (2, 3), and the
        // rectangle (4, 2, 6, 4) on pixels 0 to 1 both ways. Pixel (2, 2) is just outside it.
        dc.SetViewportOrg(-4, -2);
        dc.SetPixel(6, 5, RGB(0, 0, 255));
        dc.FillSolidRect(CRect(4, 2, 6, 4), RGB(0, 255, 0));
    }
    EXPECT_EQ(image.pixel(2, 3), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
}

namespace {

// A child widget away from its window's corner that records the clip box of each repaint.
class ClipBoxProbe : public QWidget {
public:
    using QWidget::QWidget;
    // Runs on the fresh CDC before the clip box is read, so a case can move the origin or clip
    // first. The default does nothing, which lets the probe paint before a case is set.
    std::function<void(CDC&)> prepare = [](CDC&) {};
    std::vector<CRect> boxes;

protected:
    void paintEvent(QPaintEvent*) override {
        CDC dc(this);
        prepare(dc);
        CRect box;
        dc.GetClipBox(&box);
        boxes.push_back(box);
    }
};

::testing::AssertionResult SameRect(const CRect& actual, const CRect& expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.left << ", " << actual.top << ", " << actual.right << ", "
           << actual.bottom << "), expected (" << expected.left << ", " << expected.top << ", "
           << expected.right << ", " << expected.bottom << ")";
}

} // namespace

TEST(DC, ClipBoxIsTheRepaintedAreaInLogicalCoordinatesWithinEveryClip) {
    QWidget window;
    window.resize(400, 300);
    // The window owns the probe and deletes it. The offset of (100, 50) matters: a box given in
    // window coordinates would start at (110, 70) instead of (10, 20).
    auto* pProbe = new ClipBoxProbe(&window);
    pProbe->setGeometry(100, 50, 200, 200);
    window.show();
    // A repaint of a widget that is not yet visible paints nothing, so the window has to be on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const struct {
        const char* pszCase;
        std::function<void(CDC&)> prepare;
        CRect rectExpected;
    } cases[] = {
        {"as repainted", [](CDC&) {}, CRect(10, 20, 40, 60)},
        {"scrolled", [](CDC& dc) { dc.SetViewportOrg(-5, -7); }, CRect(15, 27, 45, 67)},
        {"clipped twice",
         [](CDC& dc) {
             // The repainted box (10, 20, 40, 60) becomes (10, 30, 35, 60) with this clip and (10,
             // 30, 35, 55) with the next. Clips add up and do not replace each other.
             dc.IntersectClipRect(CRect(0, 30, 35, 500));
             dc.IntersectClipRect(CRect(-50, 0, 500, 55));
         },
         CRect(10, 30, 35, 55)},
        {"clipped outside", [](CDC& dc) { dc.IntersectClipRect(CRect(50, 0, 90, 90)); }, CRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        pProbe->prepare = c.prepare;
        // Showing the window may already have recorded paints, and these must not count for the
        // case.
        pProbe->boxes.clear();
        // QRect takes a width and a height, so this area has the edges (10, 20, 40, 60). repaint()
        // paints before it returns, so the box is there to check on the next line.
        pProbe->repaint(QRect(10, 20, 30, 40));
        ASSERT_EQ(pProbe->boxes.size(), 1u);
        EXPECT_TRUE(SameRect(pProbe->boxes[0], c.rectExpected));
    }
}

TEST(DC, ClipOnAnImageLimitsDrawingAndItsBoxIsTheImageWithinTheClip) {
    QImage image = WhiteImage();
    CRect box;
    {
        CDC dc(&image);
        dc.GetClipBox(&box);
        EXPECT_TRUE(SameRect(box, CRect(0, 0, 12, 12)));
        // Both clips are given in logical coordinates with this origin in force. They meet in (3,
        // 1, 6, 4), which is pixels 5 to 7 across and 2 to 4 down once (2, 1) is added. The
        // oversized fill below must blacken exactly those pixels.
        dc.SetViewportOrg(2, 1);
        dc.IntersectClipRect(CRect(1, 1, 6, 20));
        dc.IntersectClipRect(CRect(3, -5, 9, 4));
        dc.GetClipBox(&box);
        dc.FillSolidRect(CRect(-10, -10, 30, 30), RGB(0, 0, 0));
    }
    EXPECT_TRUE(SameRect(box, CRect(3, 1, 6, 4)));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(IsBlack(image, x, y), x >= 5 && x < 8 && y >= 2 && y < 5) << x << ", " << y;
}

TEST(DC, RestoreDCReturnsToTheSavedPenBrushModesClipAndOrigin) {
    QImage drawn = WhiteImage(), expected = WhiteImage();
    CPen pen(PS_SOLID, 1, RGB(0, 0, 255)), otherPen(PS_SOLID, 3, RGB(0, 255, 0));
    CBrush brush(RGB(255, 0, 0)), otherBrush(RGB(0, 0, 0));
    // The same drawing runs on a fresh CDC and on a restored one, so an origin or a clip left
    // behind shows up as a difference between the images.
    const auto draw = [&](CDC& dc) {
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        dc.MoveTo(0, 11);
        dc.LineTo(12, 11);
        dc.Rectangle(1, 1, 6, 6);
    };
    {
        CDC dc(&expected);
        draw(dc);
    }
    {
        CDC dc(&drawn);
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        // The returned level is kept so that RestoreDC can go back past the inner save to this
        // one.
        const int nOuter = dc.SaveDC();
        dc.SetTextColor(RGB(1, 2, 3));
        EXPECT_EQ(dc.SaveDC(), nOuter + 1);
        dc.SelectObject(&otherPen);
        dc.SelectObject(&otherBrush);
        dc.SetBkMode(TRANSPARENT);
        dc.SetViewportOrg(3, 3);
        // With the origin at (3, 3) this leaves a single pixel to draw on. If the clip survived
        // the restore, nearly all of the second drawing would be missing.
        dc.IntersectClipRect(CRect(0, 0, 1, 1));
        dc.MoveTo(5, 5);
        EXPECT_TRUE(dc.RestoreDC(nOuter));
        // Going back to the outer level also dropped the inner one, so no saved state is left and
        // a further restore has to fail.
        EXPECT_FALSE(dc.RestoreDC(-1));
        // The setters return the previous value, which is how the restored state is read here:
        // black text, although another colour was set after the outer save, and then the opaque
        // mode.
        EXPECT_EQ(dc.SetTextColor(0), RGB(0, 0, 0));
        EXPECT_EQ(dc.SetBkMode(OPAQUE), OPAQUE);
        draw(dc);
    }
    EXPECT_EQ(drawn, expected);
}

TEST(DC, TextOutDrawsInTheTextColourOverItsBoundsAndFillsItsExtentOnlyWhenOpaque) {
    // Neither white nor the text colour, so an untouched pixel can be told from a filled one.
    const QRgb rgbCanvas = qRgb(10, 60, 110);
    const QString strText = QStringLiteral("Wg38");
    for (const int nBkMode : {TRANSPARENT, OPAQUE}) {
        SCOPED_TRACE(nBkMode);
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(rgbCanvas);
        CSize extent;
        CRect bounds;
        {
            CDC dc(&image);
            EXPECT_EQ(dc.SetBkMode(nBkMode), OPAQUE);
            EXPECT_EQ(dc.SetTextColor(RGB(255, 64, 0)), RGB(0, 0, 0));
            dc.TextOut(7, 5, strText);
            extent = dc.GetTextExtent(strText);
            // The bounds are relative to the point given to TextOut, which is why (7, 5) is added
            // to them in the pixel loop. Left and top may be negative where a glyph reaches out of
            // its extent.
            bounds = dc.GetTextBounds(strText);
        }
        // Guards against an empty extent, with which the loop below would have no opaque area to
        // check.
        ASSERT_GT(extent.cx, 10);
        ASSERT_GT(extent.cy, 5);
        EXPECT_LE(bounds.left, 0);
        EXPECT_LE(bounds.top, 0);
        EXPECT_GE(bounds.right, extent.cx);
        EXPECT_GE(bounds.bottom, extent.cy);
        // Only a few pixels of overhang.
        EXPECT_GE(bounds.left, -4);
        EXPECT_GE(bounds.top, -4);
        EXPECT_LE(bounds.right, extent.cx + 4);
        EXPECT_LE(bounds.bottom, extent.cy + 4);
        int nTextColoured = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb rgb = image.pixel(x, y);
                nTextColoured += rgb == qRgb(255, 64, 0);
                const bool bInExtent = x >= 7 && x < 7 + extent.cx && y >= 5 && y < 5 + extent.cy;
                const bool bInBounds = x >= 7 + bounds.left && x < 7 + bounds.right &&
                                       y >= 5 + bounds.top && y < 5 + bounds.bottom;
                if (!bInBounds) {
                    ASSERT_EQ(rgb, rgbCanvas) << x << ", " << y;
                }
                // Inside its extent an opaque text lies on white: every pixel is between
                // white and the text colour.
                if (nBkMode == OPAQUE && bInExtent) {
                    // White and the text colour both have red 255, and their greens are 255 and
                    // 64, so any blend of the two keeps red at 255 and green at 64 or more. The
                    // canvas has red 10 and would fail at once.
                    ASSERT_TRUE(qRed(rgb) == 255 && qGreen(rgb) >= 64) << x << ", " << y;
                }
            }
        // Smoothed glyph edges are blends, so only pixels of the pure text colour are counted, and
        // a handful is enough to show that text was drawn.
        EXPECT_GT(nTextColoured, 5);
    }
}

TEST(DC, DrawTextCentresOneLineVerticallyAndStaysInItsRectangle) {
    const QString strText = QStringLiteral("Hg Hg Hg Hg Hg Hg Hg Hg");
    const CRect rect(4, 3, 40, 37);
    const auto draw = [&](const std::function<void(CDC&)>& text) {
        QImage image(60, 50, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc(&image);
        dc.SetBkMode(TRANSPARENT);
        text(dc);
        return image;
    };
    CSize extent;
    // This drawing is thrown away; it only measures the text. The text must be wider than the
    // rectangle, or the clipping at the right edge would not be tested.
    draw([&](CDC& dc) { extent = dc.GetTextExtent(strText); });
    ASSERT_GT(extent.cx, rect.Width());
    const int yCentred = rect.top + (rect.Height() - extent.cy) / 2;
    // Builds the expected picture from TextOut and an explicit clip. Comparing whole images then
    // checks position and clipping together, with no assumption about the font's shapes.
    const auto textOutClipped = [&](int y) {
        return draw([&](CDC& dc) {
            dc.IntersectClipRect(rect);
            dc.TextOut(rect.left, y, strText);
        });
    };
    EXPECT_EQ(draw([&](CDC& dc) { dc.DrawText(strText, rect, DT_SINGLELINE | DT_VCENTER); }),
              textOutClipped(yCentred));
    EXPECT_EQ(draw([&](CDC& dc) { dc.DrawText(strText, rect, DT_SINGLELINE); }),
              textOutClipped(rect.top));
}

TEST(DC, DiagonalCrossHatchLeavesItsGapsTransparentOrFillsThemWhite) {
    const QRgb rgbCanvas = qRgb(10, 60, 110), rgbHatch = qRgb(0, 0, 255);
    CBrush hatch(HS_DIAGCROSS, RGB(0, 0, 255));
    // Without an outline the hatch alone covers the rectangle, pixels 4 to 35 both ways.
    CPen none(PS_NULL, 1, 0);
    for (const int nBkMode : {TRANSPARENT, OPAQUE}) {
        SCOPED_TRACE(nBkMode);
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(rgbCanvas);
        {
            CDC dc(&image);
            dc.SetBkMode(nBkMode);
            dc.SelectObject(&hatch);
            dc.SelectObject(&none);
            dc.Rectangle(4, 4, 36, 36);
        }
        const QRgb rgbGap = nBkMode == OPAQUE ? qRgb(255, 255, 255) : rgbCanvas;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const QRgb rgb = image.pixel(x, y);
                if (x < 4 || y < 4 || x >= 36 || y >= 36)
                    ASSERT_EQ(rgb, rgbCanvas) << x << ", " << y;
                else
                    ASSERT_TRUE(rgb == rgbHatch || rgb == rgbGap) << x << ", " << y;
            }
        // The hatch is two diagonals repeating every 8 pixels, in whatever phase.
        const auto isCross = [&](int nFalling, int nRising) {
            // A pixel is hatched exactly when it lies on one of the two diagonals. x - y goes down
            // to 4 - 35 = -31, and the 64 keeps the remainder from turning negative without
            // changing it.
            for (int y = 4; y < 36; ++y)
                for (int x = 4; x < 36; ++x)
                    if ((image.pixel(x, y) == rgbHatch) !=
                        ((x - y + 64) % 8 == nFalling || (x + y) % 8 == nRising))
                        return false;
            return true;
        };
        // The phase is left open, so all 64 pairs of offsets are tried and one of them has to fit
        // every pixel.
        bool bCross = false;
        for (int nFalling = 0; nFalling < 8; ++nFalling)
            for (int nRising = 0; nRising < 8; ++nRising)
                bCross = bCross || isCross(nFalling, nRising);
        EXPECT_TRUE(bCross);
    }
}

TEST(DC, AWidePenOutlinesInsideTheRectangle) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    CPen wide(PS_SOLID, 3, RGB(0, 0, 0));
    CBrush red(RGB(255, 0, 0));
    {
        CDC dc(&image);
        dc.SelectObject(&wide);
        dc.SelectObject(&red);
        dc.Rectangle(2, 3, 15, 17);
        // Too small for two widths of pen: all outline.
        dc.Rectangle(16, 0, 20, 4);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 15; ++x) {
            const bool bInside = x >= 2 && x < 15 && y >= 3 && y < 17;
            // Three pixels of pen on each side, all within the rectangle: columns 2 to 4 and 12 to
            // 14, rows 3 to 5 and 14 to 16. The red starts at (5, 6).
            const bool bOutline = bInside && (x < 5 || x >= 12 || y < 6 || y >= 14);
            const QRgb rgbExpected = !bInside   ? qRgb(255, 255, 255)
                                     : bOutline ? qRgb(0, 0, 0)
                                                : qRgb(255, 0, 0);
            ASSERT_EQ(image.pixel(x, y), rgbExpected) << x << ", " << y;
        }
    // This rectangle is 4 pixels wide and high, less than the 6 that two pen widths need, so no
    // red may remain.
    for (int y = 0; y < 4; ++y)
        for (int x = 16; x < 20; ++x)
            EXPECT_TRUE(IsBlack(image, x, y)) << x << ", " << y;
}
