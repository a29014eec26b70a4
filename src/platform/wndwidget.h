#pragma once

#include <QEvent>
#include <QWidget>

class CWnd;

// The part of every widget that carries a CWnd: it hands the widget's events to the
// window's handlers and tells the window when the widget goes.
class CWndWidgetBase {
public:
    explicit CWndWidgetBase(CWnd* pWnd) : m_pWnd(pWnd) {}
    CWndWidgetBase(const CWndWidgetBase&) = delete;
    CWndWidgetBase& operator=(const CWndWidgetBase&) = delete;
    virtual ~CWndWidgetBase();

    CWnd* Window() const { return m_pWnd; }
    void Detach() { m_pWnd = nullptr; }
    // The widget whose events are the window's client events.
    virtual QWidget* ClientWidget() = 0;

protected:
    bool Dispatch(QEvent* pEvent);

private:
    CWnd* m_pWnd;
};

template <class TBase> class CWndWidget : public TBase, public CWndWidgetBase {
public:
    CWndWidget(CWnd* pWnd, QWidget* pParent) : TBase(pParent), CWndWidgetBase(pWnd) {}
    QWidget* ClientWidget() override { return this; }

protected:
    bool event(QEvent* pEvent) override { return Dispatch(pEvent) || TBase::event(pEvent); }
};
