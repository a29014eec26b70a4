/*
 * Runs a scrolling view on a Qt scroll area. SetScrollSizes stores the total, page and line sizes
 * in the view, and UpdateBars combines them with the viewport's size into the range and steps of
 * the two bars. The bars' values are the only record of the scroll position: GetScrollPosition
 * reads them and OnPrepareDC shifts the drawing origin by them. A moved bar makes Qt call
 * scrollContentsBy, which shifts the drawn pixels, while a resize comes back through OnSize to
 * refit the ranges.
 */
#include "scrollview.h"

#include "dc.h"
#include "wndwidget.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>

// The scroll area's own events stay with Qt except timers; the viewport's events are the
// window's client events.
class CScrollWidget : public CWndWidget<QAbstractScrollArea> {
public:
    CScrollWidget(CScrollView* pView, QWidget* pParent) : CWndWidget(pView, pParent) {
        setFrameShape(QFrame::NoFrame);
        // Qt would page by the thumb's size, the client area; the view pages by its own.
        for (QScrollBar* pBar : {horizontalScrollBar(), verticalScrollBar()}) {
            connect(pBar, &QAbstractSlider::actionTriggered, this,
                    [this, pBar](int nAction) { PageBy(pBar, nAction); });
        }
    }
    QWidget* ClientWidget() override { return viewport(); }
    // With an empty minimum, a splitter or layout can shrink the view below the size that Qt would
    // ask for the scroll bars.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    bool event(QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Timer && Dispatch(pEvent))
            return true;
        return QAbstractScrollArea::event(pEvent);
    }
    bool viewportEvent(QEvent* pEvent) override {
        return Dispatch(pEvent) || QAbstractScrollArea::viewportEvent(pEvent);
    }
    // What stays in view moves with the pixels already drawn; only the uncovered strip is
    // painted.
    void scrollContentsBy(int dx, int dy) override { viewport()->scroll(dx, dy); }

private:
    // Qt emits actionTriggered after it has moved the slider position but before value() changes,
    // so value() is still the old position and setting the slider position here replaces Qt's own
    // step. The step is cut to what is left of the range: at 350 of 400 with a page of 100 it is
    // 50. Taking the minimum first also keeps a huge page from overflowing the sum.
    void PageBy(QScrollBar* pBar, int nAction) {
        const auto* pView = static_cast<const CScrollView*>(Window());
        if (pView == nullptr)
            return;
        const CSize page = pView->m_pageDev;
        // The default page of a total below 10 is 0; a click must still move by at least one
        // pixel.
        const int nPage = std::max(1, pBar->orientation() == Qt::Horizontal ? page.cx : page.cy);
        if (nAction == QAbstractSlider::SliderPageStepAdd)
            pBar->setSliderPosition(pBar->value() +
                                    std::min(nPage, pBar->maximum() - pBar->value()));
        else if (nAction == QAbstractSlider::SliderPageStepSub)
            pBar->setSliderPosition(pBar->value() -
                                    std::min(nPage, pBar->value() - pBar->minimum()));
    }
};

QWidget* CScrollView::CreateWidget(QWidget* pParent) {
    return new CScrollWidget(this, pParent);
}

QAbstractScrollArea* CScrollView::ScrollArea() const {
    return static_cast<QAbstractScrollArea*>(GetSafeHwnd());
}

// Width and height take their defaults separately: a total of 2000 x 50 with default sizes gives a
// page of 200 x 5 and a line of 20 x 0. Without a window the sizes are only stored, and a later
// OnSize applies them.
void CScrollView::SetScrollSizes(int nMapMode, CSize sizeTotal, const CSize& sizePage,
                                 const CSize& sizeLine) {
    m_nMapMode = nMapMode;
    m_totalDev = CSize(std::max(0, sizeTotal.cx), std::max(0, sizeTotal.cy));
    m_pageDev = sizePage;
    m_lineDev = sizeLine;
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    // The page must be resolved by now, as the default line is a tenth of it.
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    UpdateBars();
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, CSize& sizeTotal, CSize& sizePage,
                                       CSize& sizeLine) const {
    nMapMode = m_nMapMode;
    sizeTotal = m_totalDev;
    sizePage = m_pageDev;
    sizeLine = m_lineDev;
}

CPoint CScrollView::GetScrollPosition() const {
    const QAbstractScrollArea* pArea = ScrollArea();
    if (pArea == nullptr)
        return {};
    return {pArea->horizontalScrollBar()->value(), pArea->verticalScrollBar()->value()};
}

// The bars limit each value to their range, so new sizes have to be set before scrolling to a
// point that only they allow.
void CScrollView::ScrollToPosition(CPoint pt) {
    if (QAbstractScrollArea* pArea = ScrollArea()) {
        pArea->horizontalScrollBar()->setValue(pt.x);
        pArea->verticalScrollBar()->setValue(pt.y);
    }
}

CSize CScrollView::GetMaximumClientSize() const {
    const QAbstractScrollArea* pArea = ScrollArea();
    if (pArea == nullptr)
        return {};
    const QSize size = pArea->maximumViewportSize();
    return {size.width(), size.height()};
}

// At scroll position (0, 300) the origin becomes (0, -300), so logical row 300 falls on the top
// row of the client area.
void CScrollView::OnPrepareDC(CDC* pDC) {
    const CPoint pos = GetScrollPosition();
    pDC->SetViewportOrg(-pos.x, -pos.y);
    CView::OnPrepareDC(pDC);
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
    UpdateBars();
    CView::OnSize(nType, cx, cy);
}

void CScrollView::UpdateBars() {
    QAbstractScrollArea* pArea = ScrollArea();
    if (pArea == nullptr)
        return;
    // The viewport's size leaves out the space that visible scroll bars take, so the far edge of
    // the total can still be scrolled into view.
    const QSize client = pArea->viewport()->size();
    // A total of 1000 over a client size of 300 gives the range 0 to 700. A total that fits gives
    // 0 to 0, which also pulls an old position back to 0.
    const auto fit = [](QScrollBar* pBar, int nTotal, int nClient, int nLine) {
        // The thumb stands for the client area; the range ends where the total's far edge
        // meets the client area's.
        pBar->setRange(0, std::max(0, nTotal - nClient));
        pBar->setPageStep(std::max(1, nClient));
        // A default line is 0 for totals below 100; the arrows would then do nothing.
        pBar->setSingleStep(std::max(1, nLine));
    };
    fit(pArea->horizontalScrollBar(), m_totalDev.cx, client.width(), m_lineDev.cx);
    fit(pArea->verticalScrollBar(), m_totalDev.cy, client.height(), m_lineDev.cy);
}
