#include "scrollview.h"

#include "wndwidget.h"

#include <QAbstractScrollArea>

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
};

} // namespace

QWidget* CScrollView::CreateWidget(QWidget* pParent) {
    auto* pArea = new CScrollWidget(this, pParent);
    pArea->setFrameShape(QFrame::NoFrame);
    return pArea;
}
