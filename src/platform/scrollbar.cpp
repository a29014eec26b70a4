/*
 * Shows a scroll bar whose position is decided by its parent window. The widget turns clicks and
 * thumb drags into scroll codes and passes them through Tell and Scrolled to the parent's
 * OnVScroll or OnHScroll, which may answer with SetScrollPos. Around each of these calls the
 * slider is put back to value(), the position the parent last set. The style stored by Create
 * settles the orientation both for the widget and for the parent's handler.
 */
#include "scrollbar.h"

#include "winapp.h"
#include "wndwidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

// Turns the slider's actions into scroll codes and leaves the position to the parent.
class CScrollBarWidget : public CWndWidget<QScrollBar> {
public:
    CScrollBarWidget(CScrollBar* pScrollBar, QWidget* pParent)
        : CWndWidget(pScrollBar, pParent), m_pScrollBar(pScrollBar) {
        // The value is the parent's position; the slider position is where the thumb is
        // drawn, which differs from it only while the thumb is dragged.
        setTracking(false);
        // A click beside the thumb still raises its page action; with a step of 0 Qt adds no
        // movement of its own, and the parent chooses the distance.
        setPageStep(0);
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(true);
        connect(this, &QAbstractSlider::actionTriggered, this, &CScrollBarWidget::Action);
        connect(this, &QAbstractSlider::sliderMoved, this,
                [this](int nPos) { Tell(SB_THUMBTRACK, nPos); });
        connect(this, &QAbstractSlider::sliderReleased, this, [this] {
            // Read before Tell, since a SetScrollPos by the parent moves the slider too.
            const int nPos = sliderPosition();
            Tell(SB_THUMBPOSITION, nPos);
            // Where the parent left it, not where the thumb was let go.
            setSliderPosition(value());
        });
    }

protected:
    void mouseReleaseEvent(QMouseEvent* pEvent) override {
        const bool bUsed = m_bInUse;
        m_bInUse = false;
        // The base handler comes first because it lets go of the thumb: SB_THUMBPOSITION must
        // reach the parent before SB_ENDSCROLL.
        QScrollBar::mouseReleaseEvent(pEvent);
        if (bUsed)
            Tell(SB_ENDSCROLL, 0);
    }
    void mousePressEvent(QMouseEvent* pEvent) override {
        // Set before the base handler, which can already raise the first action of this press.
        m_bInUse = pEvent->button() == Qt::LeftButton;
        QScrollBar::mousePressEvent(pEvent);
    }
    // The wheel is the parent's.
    void wheelEvent(QWheelEvent* pEvent) override { pEvent->ignore(); }

private:
    void Action(int nAction) {
        UINT nCode = 0;
        switch (nAction) {
        // Sub means towards the minimum. The left and right codes have the same values as the up
        // and down ones, so one mapping serves both orientations.
        case SliderSingleStepSub:
            nCode = SB_LINEUP;
            break;
        case SliderSingleStepAdd:
            nCode = SB_LINEDOWN;
            break;
        case SliderPageStepSub:
            nCode = SB_PAGEUP;
            break;
        case SliderPageStepAdd:
            nCode = SB_PAGEDOWN;
            break;
        case SliderToMinimum:
            nCode = SB_TOP;
            break;
        case SliderToMaximum:
            nCode = SB_BOTTOM;
            break;
        default:
            // Thumb moves arrive through sliderMoved and sliderReleased.
            return;
        }
        // Qt has moved the slider already; the parent decides where it goes.
        setSliderPosition(value());
        Tell(nCode, value());
    }
    void Tell(UINT nCode, int nPos) {
        if (Window() != nullptr)
            m_pScrollBar->Scrolled(nCode, nPos);
    }

    CScrollBar* m_pScrollBar;
    bool m_bInUse = false;
};

BOOL CScrollBar::Create(DWORD dwStyle, const CRect& rect, CWnd* pParentWnd, UINT nID) {
    // Stored before the window is made, for CreateWidget to read.
    m_dwStyle = dwStyle;
    CRect rectBar = rect;
    // Only the left edge moves: a rectangle from 0 to 100 with a system width of 16 gives a bar
    // from 84 to 100.
    if ((dwStyle & SBS_VERT) != 0 && (dwStyle & SBS_RIGHTALIGN) != 0)
        rectBar.left = rect.right - QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return CWnd::Create(pParentWnd, nID, rectBar, dwStyle);
}

QWidget* CScrollBar::CreateWidget(QWidget* pParent) {
    auto* pBar = new CScrollBarWidget(this, pParent);
    pBar->setOrientation((m_dwStyle & SBS_VERT) != 0 ? Qt::Vertical : Qt::Horizontal);
    // The only position is 0 until SetScrollRange is called.
    pBar->setRange(0, 0);
    return pBar;
}

int CScrollBar::GetScrollPos() const {
    const auto* pBar = static_cast<const QScrollBar*>(GetSafeHwnd());
    return pBar != nullptr ? pBar->value() : 0;
}

int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw) {
    auto* pBar = static_cast<QScrollBar*>(GetSafeHwnd());
    if (pBar == nullptr)
        return 0;
    const int nOld = pBar->value();
    // Qt limits the value to the range, so GetScrollPos may afterwards differ from nPos.
    pBar->setValue(nPos);
    if (bRedraw)
        pBar->update();
    return nOld;
}

void CScrollBar::GetScrollRange(int* lpMinPos, int* lpMaxPos) const {
    const auto* pBar = static_cast<const QScrollBar*>(GetSafeHwnd());
    *lpMinPos = pBar != nullptr ? pBar->minimum() : 0;
    *lpMaxPos = pBar != nullptr ? pBar->maximum() : 0;
}

void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw) {
    auto* pBar = static_cast<QScrollBar*>(GetSafeHwnd());
    if (pBar == nullptr)
        return;
    pBar->setRange(nMinPos, nMaxPos);
    if (bRedraw)
        pBar->update();
}

// The position travels as UINT, so a negative one arrives as a large number; the handler gets it
// back by converting to int.
void CScrollBar::Scrolled(UINT nSBCode, int nPos) {
    CWnd* pParent = GetParent();
    if (pParent == nullptr)
        return;
    const bool bVertical = (m_dwStyle & SBS_VERT) != 0;
    AfxCallWndProc([&] {
        if (bVertical)
            pParent->OnVScroll(nSBCode, UINT(nPos), this);
        else
            pParent->OnHScroll(nSBCode, UINT(nPos), this);
    });
}
