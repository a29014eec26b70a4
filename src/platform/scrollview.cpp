#include "scrollview.h"

#include "dc.h"
#include "wndwidget.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace {

// The scroll area's own events stay with Qt except timers; the viewport's events are the
// window's client events.
class CScrollWidget : public CWndWidget<QAbstractScrollArea> {
public:
    using CWndWidget::CWndWidget;
    QWidget* ClientWidget() override { return viewport(); }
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
    void scrollContentsBy(int, int) override { viewport()->update(); }
};

QAbstractScrollArea* AreaOf(QWidget* pWidget) {
    return static_cast<QAbstractScrollArea*>(pWidget);
}

} // namespace

QWidget* CScrollView::CreateWidget(QWidget* pParent) {
    auto* pArea = new CScrollWidget(this, pParent);
    pArea->setFrameShape(QFrame::NoFrame);
    return pArea;
}

void CScrollView::SetScrollSizes(int nMapMode, CSize sizeTotal, const CSize& sizePage,
                                 const CSize& sizeLine) {
    m_nMapMode = nMapMode;
    m_totalLog = sizeTotal;
    m_pageDev = sizePage;
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalLog.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalLog.cy / 10;
    m_lineDev = sizeLine;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    UpdateBars();
    Invalidate(TRUE);
}

void CScrollView::UpdateBars() {
    QWidget* pWidget = GetSafeHwnd();
    if (pWidget == nullptr)
        return;
    QAbstractScrollArea* pArea = AreaOf(pWidget);
    // A bar is needed when the drawing is larger than the pane, which shrinks by the
    // other bar when that one is needed too.
    const QSize outer = pArea->size();
    const int nBarWidth = pArea->verticalScrollBar()->sizeHint().width();
    const int nBarHeight = pArea->horizontalScrollBar()->sizeHint().height();
    bool bNeedH = m_totalLog.cx > outer.width();
    bool bNeedV = m_totalLog.cy > outer.height();
    if (bNeedH && !bNeedV)
        bNeedV = m_totalLog.cy > outer.height() - nBarHeight;
    if (bNeedV && !bNeedH)
        bNeedH = m_totalLog.cx > outer.width() - nBarWidth;
    const QSize client(outer.width() - (bNeedV ? nBarWidth : 0),
                       outer.height() - (bNeedH ? nBarHeight : 0));

    QScrollBar* pH = pArea->horizontalScrollBar();
    QScrollBar* pV = pArea->verticalScrollBar();
    pArea->setHorizontalScrollBarPolicy(bNeedH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    pArea->setVerticalScrollBarPolicy(bNeedV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    pH->setRange(0, std::max(0, m_totalLog.cx - client.width()));
    pV->setRange(0, std::max(0, m_totalLog.cy - client.height()));
    pH->setPageStep(std::max(1, m_pageDev.cx));
    pV->setPageStep(std::max(1, m_pageDev.cy));
    pH->setSingleStep(std::max(1, m_lineDev.cx));
    pV->setSingleStep(std::max(1, m_lineDev.cy));
}

CPoint CScrollView::GetScrollPosition() const {
    QWidget* pWidget = GetSafeHwnd();
    if (pWidget == nullptr)
        return {};
    const QAbstractScrollArea* pArea = AreaOf(pWidget);
    return {pArea->horizontalScrollBar()->value(), pArea->verticalScrollBar()->value()};
}

void CScrollView::ScrollToPosition(CPoint pt) {
    if (QWidget* pWidget = GetSafeHwnd()) {
        AreaOf(pWidget)->horizontalScrollBar()->setValue(pt.x);
        AreaOf(pWidget)->verticalScrollBar()->setValue(pt.y);
    }
}

void CScrollView::OnPrepareDC(CDC* pDC) {
    const CPoint pos = GetScrollPosition();
    pDC->SetViewportOrg(-pos.x, -pos.y);
    CView::OnPrepareDC(pDC);
}

void CScrollView::OnSize(UINT, int, int) {
    UpdateBars();
}
