#include "dc.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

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
        dc.SetViewportOrg(-4, -2);
        dc.SetPixel(6, 5, RGB(0, 0, 255));
        dc.FillSolidRect(CRect(4, 2, 6, 4), RGB(0, 255, 0));
    }
    EXPECT_EQ(image.pixel(2, 3), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
}
