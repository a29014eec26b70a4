#include "dc.h"
#include "view.h"
#include "widgetprobes.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Paints one patch of colour over whatever the paint leaves of the window.
class CPatchView : public CView {
public:
    CRect m_rectPatch;
    COLORREF m_clrPatch = RGB(0, 0, 0);

protected:
    void OnDraw(CDC* pDC) override { pDC->FillSolidRect(m_rectPatch, m_clrPatch); }
};

// A COLORREF holds red in its lowest byte and a QRgb holds blue there, so the channels are taken
// apart and put together again. RGB(255, 0, 0) is 0x000000FF and becomes 0xFFFF0000, with full
// alpha.
QRgb Rgb(COLORREF clr) {
    return qRgb(GetRValue(clr), GetGValue(clr), GetBValue(clr));
}

} // namespace

TEST(Invalidate, ErasesTheBackgroundOnlyWhenAskedAndRepaintsOnlyTheRectangle) {
    const QRgb rgbWindow = Rgb(GetSysColor(COLOR_WINDOW));
    constexpr COLORREF clrRed = RGB(255, 0, 0);
    constexpr COLORREF clrBlue = RGB(0, 0, 255);
    auto* pView = new CPatchView;
    ASSERT_TRUE(pView->Create(nullptr, 0, CRect(0, 0, 40, 30), 0));
    pView->m_rectPatch = CRect(0, 0, 40, 30);
    pView->m_clrPatch = clrRed;
    pView->ShowWindow(SW_SHOW);
    QWidget* pWidget = pView->GetClientWidget();
    // The later steps rely on the whole window being red at this point.
    ASSERT_EQ(ShownPixels(pWidget).pixel(20, 20), Rgb(clrRed));

    // Without erasing, what the drawing leaves stays as it was.
    pView->m_rectPatch = CRect(0, 0, 5, 5);
    pView->m_clrPatch = clrBlue;
    pView->Invalidate(FALSE);
    QImage shown = ShownPixels(pWidget);
    EXPECT_EQ(shown.pixel(2, 2), Rgb(clrBlue));
    EXPECT_EQ(shown.pixel(20, 20), Rgb(clrRed));

    // The same small patch again, so (20, 20) can change through erasing alone.
    pView->Invalidate(TRUE);
    shown = ShownPixels(pWidget);
    EXPECT_EQ(shown.pixel(2, 2), Rgb(clrBlue));
    EXPECT_EQ(shown.pixel(20, 20), rgbWindow);

    // Only the rectangle repaints, erased or not; one erasing request erases it all.
    pView->m_rectPatch = CRect(0, 0, 40, 30);
    pView->m_clrPatch = clrRed;
    // The patch covers the window but the request covers columns 0 to 19: x = 10 turns red, x = 30
    // keeps the window colour left by the erasing above.
    const CRect rectLeft(0, 0, 20, 30);
    pView->InvalidateRect(&rectLeft, FALSE);
    shown = ShownPixels(pWidget);
    EXPECT_EQ(shown.pixel(10, 10), Rgb(clrRed));
    EXPECT_EQ(shown.pixel(30, 10), rgbWindow);
    // With an empty patch nothing is drawn, so a change can come from erasing alone. Both requests
    // are pending at the next paint: (5, 5) is erased though its own request did not ask for it,
    // and (5, 20) lies in neither rectangle.
    pView->m_rectPatch = CRect();
    const CRect rectTop(0, 0, 40, 10);
    const CRect rectCorner(30, 20, 40, 30);
    pView->InvalidateRect(&rectTop, FALSE);
    pView->InvalidateRect(&rectCorner, TRUE);
    shown = ShownPixels(pWidget);
    EXPECT_EQ(shown.pixel(5, 5), rgbWindow);
    EXPECT_EQ(shown.pixel(5, 20), Rgb(clrRed));
    EXPECT_EQ(shown.pixel(35, 25), rgbWindow);

    // What the window system repaints is always erased.
    pView->m_rectPatch = CRect(0, 0, 5, 5);
    pView->m_clrPatch = clrBlue;
    // Growing from 40x30 to 50x40 repaints without a call to Invalidate. (10, 20) was red and is
    // erased; (45, 35) is newly uncovered.
    pView->MoveWindow(0, 0, 50, 40);
    shown = ShownPixels(pWidget);
    EXPECT_EQ(shown.pixel(2, 2), Rgb(clrBlue));
    EXPECT_EQ(shown.pixel(10, 20), rgbWindow);
    EXPECT_EQ(shown.pixel(45, 35), rgbWindow);
    pView->DestroyWindow();
}

TEST(Invalidate, ReachesTheChildWindowsInTheArea) {
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, 0, CRect(0, 0, 100, 50), 0));
    CPatchView* views[2] = {new CPatchView, new CPatchView};
    for (int i = 0; i < 2; ++i) {
        // The children lie side by side, at x from 0 to 50 and from 50 to 100.
        ASSERT_TRUE(views[i]->Create(&parent, UINT(i + 1), CRect(i * 50, 0, i * 50 + 50, 50),
                                     WS_CHILD | WS_VISIBLE));
        views[i]->m_rectPatch = CRect(0, 0, 50, 50);
        views[i]->m_clrPatch = RGB(255, 0, 0);
    }
    parent.ShowWindow(SW_SHOW);
    // Paints the children red now; without this the blue set below would be the first colour they
    // show.
    ShownPixels(parent.GetSafeHwnd());

    // The left half of the parent: the left child repaints, the right one does not.
    for (CPatchView* pView : views)
        pView->m_clrPatch = RGB(0, 0, 255);
    // Stops at x = 40, inside the left child. So x = 20 turns blue, x = 45 in the same child stays
    // red, and x = 70 lies in the right child.
    const CRect rectLeft(0, 0, 40, 50);
    parent.InvalidateRect(&rectLeft, FALSE);
    const QImage shown = ShownPixels(parent.GetSafeHwnd());
    EXPECT_EQ(shown.pixel(20, 20), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(45, 20), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(70, 20), qRgb(255, 0, 0));
    parent.DestroyWindow();
}

TEST(Invalidate, MovingAChildToWhereItIsRepaintsNothing) {
    struct CCountingView : CPatchView {
        int m_nPaints = 0;
        void OnDraw(CDC* pDC) override {
            ++m_nPaints;
            CPatchView::OnDraw(pDC);
        }
    };
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, 0, CRect(0, 0, 100, 50), 0));
    auto* pChild = new CCountingView;
    ASSERT_TRUE(pChild->Create(&parent, 1, CRect(10, 10, 60, 40), WS_CHILD | WS_VISIBLE));
    parent.ShowWindow(SW_SHOW);
    ShownPixels(parent.GetSafeHwnd());
    const int nPaints = pChild->m_nPaints;
    ASSERT_GT(nPaints, 0);

    pChild->MoveWindow(10, 10, 50, 30, TRUE);
    ShownPixels(parent.GetSafeHwnd());
    EXPECT_EQ(pChild->m_nPaints, nPaints);

    pChild->MoveWindow(20, 10, 50, 30, TRUE);
    ShownPixels(parent.GetSafeHwnd());
    EXPECT_GT(pChild->m_nPaints, nPaints);
    parent.DestroyWindow();
}
