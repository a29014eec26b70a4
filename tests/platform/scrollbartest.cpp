/*
 * Clicks and drags the QScrollBar behind a CScrollBar and checks which codes the parent gets and
 * where the bar ends up. The host records each OnVScroll call and moves the bar only when
 * m_bFollow is set, so the tests can compare a parent that ignores the bar with one that follows
 * it. SetUp creates the host first, since the bar needs it as parent. The recorded calls pile up,
 * so a test clears m_scrolls before a new phase.
 */
#include "scrollbar.h"
#include "widgetprobes.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr UINT IDC_BAR = 7;

// The comparison and the stream operator let EXPECT_EQ compare whole vectors of calls and print
// them readably.
struct Scroll {
    UINT nCode;
    UINT nPos;
    friend bool operator==(const Scroll&, const Scroll&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Scroll& s) {
        return os << "{" << s.nCode << ", " << s.nPos << "}";
    }
};

// Records what its scroll bar tells it; when following, moves the bar by a line or to the
// thumb as a list would.
class CScrollHost : public CWnd {
public:
    std::vector<Scroll> m_scrolls;
    bool m_bFollow = false;
    CScrollBar* m_pFrom = nullptr;

protected:
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override {
        m_pFrom = pScrollBar;
        m_scrolls.push_back({nSBCode, nPos});
        if (!m_bFollow)
            return;
        // Line codes step from the bar's own position, while the thumb codes carry the target in
        // nPos. Other codes leave the bar alone; SB_ENDSCROLL comes with nPos 0, so obeying that
        // would throw the bar back to the start.
        const int nOld = pScrollBar->GetScrollPos();
        if (nSBCode == SB_LINEDOWN)
            pScrollBar->SetScrollPos(nOld + 1);
        else if (nSBCode == SB_LINEUP)
            pScrollBar->SetScrollPos(nOld - 1);
        else if (nSBCode == SB_THUMBTRACK || nSBCode == SB_THUMBPOSITION)
            pScrollBar->SetScrollPos(int(nPos));
    }
};

class ScrollBarTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_host.Create(nullptr, 0, CRect(0, 0, 100, 300), 0));
        ASSERT_TRUE(m_bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_RIGHTALIGN,
                                 CRect(0, 0, 100, 300), &m_host, IDC_BAR));
        m_bar.SetScrollRange(0, 100);
        m_host.ShowWindow(SW_SHOW);
    }
    void TearDown() override { m_host.DestroyWindow(); }

    // The cast relies on the bar's window being a QScrollBar.
    QScrollBar* Bar() const { return static_cast<QScrollBar*>(m_bar.GetSafeHwnd()); }
    QPoint Centre(QStyle::SubControl part) const { return ScrollBarPart(Bar(), part); }

    CScrollHost m_host;
    CScrollBar m_bar;
};

} // namespace

TEST_F(ScrollBarTest, KeepsItsPositionWithinTheRangeAndTakesTheSystemWidthAtTheRight) {
    // The bar was created 100 wide, but SBS_RIGHTALIGN keeps just the style's width at the right
    // edge: with an extent of 16 it would start at x = 84.
    const int nExtent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(Bar()->geometry(), QRect(100 - nExtent, 0, nExtent, 300));

    // SetScrollPos returns the position before the call, so the 40 set here comes back from the
    // next call, which itself stops at 100.
    EXPECT_EQ(m_bar.SetScrollPos(40), 0);
    EXPECT_EQ(m_bar.SetScrollPos(500), 40);
    EXPECT_EQ(m_bar.GetScrollPos(), 100);
    m_bar.SetScrollPos(-3);
    EXPECT_EQ(m_bar.GetScrollPos(), 0);

    // A narrower range takes the position to its end; a maximum below the minimum leaves
    // only the minimum.
    m_bar.SetScrollPos(90);
    // The position 90 no longer fits and becomes 60.
    m_bar.SetScrollRange(0, 60);
    int nMin = -1;
    int nMax = -1;
    m_bar.GetScrollRange(&nMin, &nMax);
    EXPECT_EQ(std::pair(nMin, nMax), std::pair(0, 60));
    EXPECT_EQ(m_bar.GetScrollPos(), 60);
    m_bar.SetScrollRange(0, -5);
    EXPECT_EQ(m_bar.GetScrollPos(), 0);
    // With 0 as the one position left, 3 is pulled back to 0.
    EXPECT_EQ(m_bar.SetScrollPos(3), 0);
    EXPECT_EQ(m_bar.GetScrollPos(), 0);
    // Moving the bar from code tells the parent nothing. If it did, the SetScrollPos calls within
    // OnVScroll would call it again.
    EXPECT_TRUE(m_host.m_scrolls.empty());
}

TEST_F(ScrollBarTest, TellsTheParentItsScrollCodesAndMovesOnlyWhereTheParentSetsIt) {
    m_bar.SetScrollPos(10);
    // Each click gives two calls, its own code and then SB_ENDSCROLL. The first carries 10 each
    // time, because the host does not follow and the bar stays there.
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, Centre(QStyle::SC_ScrollBarAddLine));
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, Centre(QStyle::SC_ScrollBarSubLine));
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, Centre(QStyle::SC_ScrollBarAddPage));
    EXPECT_EQ(m_host.m_scrolls, (std::vector<Scroll>{{SB_LINEDOWN, 10},
                                                     {SB_ENDSCROLL, 0},
                                                     {SB_LINEUP, 10},
                                                     {SB_ENDSCROLL, 0},
                                                     {SB_PAGEDOWN, 10},
                                                     {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(m_host.m_pFrom, &m_bar);
    EXPECT_EQ(m_bar.GetScrollPos(), 10);
    // The Qt slider must stay in step too, not just the position the CScrollBar reports.
    EXPECT_EQ(Bar()->sliderPosition(), 10);

    m_host.m_bFollow = true;
    m_host.m_scrolls.clear();
    // Now the host moves the bar: one line down takes 10 to 11, two lines up take it to 9.
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, Centre(QStyle::SC_ScrollBarAddLine));
    EXPECT_EQ(m_bar.GetScrollPos(), 11);
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, Centre(QStyle::SC_ScrollBarSubLine));
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, Centre(QStyle::SC_ScrollBarSubLine));
    EXPECT_EQ(m_bar.GetScrollPos(), 9);
}

TEST_F(ScrollBarTest, TheThumbFollowsTheMouseWhileDraggedAndReportsWhereItIs) {
    for (const bool bFollow : {false, true}) {
        SCOPED_TRACE(bFollow ? "the parent follows" : "the parent ignores the thumb");
        // Both rounds use the same host and bar, so the flag, the recorded calls and the position
        // are set anew.
        m_host.m_bFollow = bFollow;
        m_host.m_scrolls.clear();
        m_bar.SetScrollPos(0);
        // Taken after the position is back at 0, as the thumb's centre depends on it.
        const QPoint start = Centre(QStyle::SC_ScrollBarSlider);
        QTest::mousePress(Bar(), Qt::LeftButton, {}, start);
        QTest::mouseMove(Bar(), start + QPoint(0, 60));
        // How far 60 pixels take the thumb depends on the style, so the value is read from the
        // slider and not written as a number.
        const int nTracked = Bar()->sliderPosition();
        EXPECT_GT(nTracked, 0);
        QTest::mouseRelease(Bar(), Qt::LeftButton, {}, start + QPoint(0, 60));
        // An ASSERT, because the lines below index the three calls.
        ASSERT_EQ(m_host.m_scrolls.size(), 3u);
        EXPECT_EQ(m_host.m_scrolls[0], (Scroll{SB_THUMBTRACK, UINT(nTracked)}));
        EXPECT_EQ(m_host.m_scrolls[1], (Scroll{SB_THUMBPOSITION, UINT(nTracked)}));
        EXPECT_EQ(m_host.m_scrolls[2], (Scroll{SB_ENDSCROLL, 0}));
        // Let go, the thumb shows the parent's position.
        const int nExpected = bFollow ? nTracked : 0;
        EXPECT_EQ(m_bar.GetScrollPos(), nExpected);
        EXPECT_EQ(Bar()->sliderPosition(), nExpected);
    }
}
