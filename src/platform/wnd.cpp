/*
 * Ties a CWnd to a Qt widget and turns the widget's events into calls of the virtual handlers. The
 * host widget passes events to DispatchEvent, which filters them and keeps the paint state, and
 * DispatchToHandler converts their data and calls the handler. A handler that calls Default makes
 * DispatchEvent return false, which leaves the event to Qt. m_pWidget is set from Create until the
 * window is destroyed, and most methods do nothing without it. A handler may delete its own
 * window, so DispatchEvent and the delayed drop check the shared flag m_pAlive before they touch
 * members again.
 */
#include "wnd.h"

#include "framewnd.h"
#include "winapp.h"
#include "wndwidget.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

// Reached with a window still attached when Qt deletes the widget itself, for instance along with
// its parent. The paths that start from the window call Detach first, so it is not told twice.
CWndWidgetBase::~CWndWidgetBase() {
    if (m_pWnd != nullptr)
        m_pWnd->WidgetDestroyed();
}

bool CWndWidgetBase::Dispatch(QEvent* pEvent) {
    return m_pWnd != nullptr && m_pWnd->DispatchEvent(pEvent);
}

namespace {

// Casts across to the host base class, which gives null for a plain Qt widget. FromHandle checks
// for that; the other callers pass a widget made by CreateWidget, which has to be a host.
CWndWidgetBase* HostOf(const QWidget* pWidget) {
    return dynamic_cast<CWndWidgetBase*>(const_cast<QWidget*>(pWidget));
}

UINT KeyStateFlags(const QSinglePointEvent* pEvent) {
    UINT nFlags = 0;
    // These are the buttons still down after the event, so the release of the left button arrives
    // without MK_LBUTTON.
    const Qt::MouseButtons buttons = pEvent->buttons();
    if (buttons & Qt::LeftButton)
        nFlags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        nFlags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        nFlags |= MK_MBUTTON;
    if (pEvent->modifiers() & Qt::ShiftModifier)
        nFlags |= MK_SHIFT;
    if (pEvent->modifiers() & Qt::ControlModifier)
        nFlags |= MK_CONTROL;
    return nFlags;
}

} // namespace

CWnd::CWnd() = default;

CWnd::~CWnd() {
    *m_pAlive = false;
    if (m_pWidget != nullptr) {
        // Cleared and detached before the delete, so the widget's destructor cannot call back into
        // a window that is half destroyed. OnDestroy and PostNcDestroy do not run on this path.
        QWidget* pWidget = m_pWidget;
        m_pWidget = nullptr;
        HostOf(pWidget)->Detach();
        delete pWidget;
    }
}

QWidget* CWnd::CreateWidget(QWidget* pParent) {
    return new CWndWidget<QWidget>(this, pParent);
}

BOOL CWnd::Create(CWnd* pParentWnd, UINT nID, const CRect& rect, DWORD dwStyle,
                  CCreateContext* pContext) {
    m_nID = nID;
    // Set before OnCreate runs, so that OnCreate can already create child windows in this one. The
    // parent is the client widget, which in a scrolling window is the viewport.
    m_pWidget = CreateWidget(pParentWnd != nullptr ? pParentWnd->GetClientWidget() : nullptr);
    m_pWidget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    CREATESTRUCT cs{rect.left, rect.top, rect.Width(), rect.Height(), dwStyle,
                    {},        nID,      pParentWnd,   pContext};
    if (OnCreate(&cs) == -1) {
        // A refused window goes without OnDestroy or PostNcDestroy, so an object that deletes
        // itself in PostNcDestroy still exists when the caller sees FALSE.
        QWidget* pWidget = m_pWidget;
        m_pWidget = nullptr;
        HostOf(pWidget)->Detach();
        delete pWidget;
        return FALSE;
    }
    // A top-level window stays hidden here, whatever its style, until ShowWindow.
    if (pParentWnd != nullptr)
        m_pWidget->setVisible((dwStyle & WS_VISIBLE) != 0);
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (m_pWidget == nullptr)
        return FALSE;
    // Runs while the widget and the child windows still exist, so an override can use them.
    OnDestroy();
    QWidget* pWidget = m_pWidget;
    pWidget->hide();
    // Child windows go now, as with the window itself.
    std::vector<QPointer<QWidget>> children;
    // The search goes through all depths, and the GetParent test keeps the direct child windows,
    // even those inside plain Qt widgets. Deeper ones go with their own parent. The list holds
    // QPointers because destroying one child may delete another.
    for (QWidget* pChild : pWidget->findChildren<QWidget*>()) {
        const CWnd* pChildWnd = FromHandle(pChild);
        if (pChildWnd != nullptr && pChildWnd->GetParent() == this)
            children.emplace_back(pChild);
    }
    for (const QPointer<QWidget>& pChild : children) {
        if (CWnd* pChildWnd = FromHandle(pChild))
            pChildWnd->DestroyWindow();
    }
    // Detached only after the children, which can thus still find their parent in their own
    // OnDestroy.
    m_pWidget = nullptr;
    HostOf(pWidget)->Detach();
    // The widgets themselves are deleted once the event being handled is done with them:
    // it may come from a menu, a button or the window that is going.
    pWidget->deleteLater();
    m_timers.clear();
    // Has to stay last: an override may delete this object, so no member may be used after it.
    PostNcDestroy();
    return TRUE;
}

// The widget is already being destroyed, so it is neither detached nor deleted here. Child windows
// get their own call when Qt deletes their widgets.
void CWnd::WidgetDestroyed() {
    OnDestroy();
    m_pWidget = nullptr;
    m_timers.clear();
    PostNcDestroy();
}

CWnd* CWnd::FromHandle(const QWidget* pWidget) {
    CWndWidgetBase* pHost = pWidget != nullptr ? HostOf(pWidget) : nullptr;
    return pHost != nullptr ? pHost->Window() : nullptr;
}

CWnd* CWnd::GetParent() const {
    if (m_pWidget == nullptr)
        return nullptr;
    // Widgets that carry no window, such as a viewport, are skipped on the way up.
    for (QWidget* p = m_pWidget->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (CWnd* pWnd = FromHandle(p))
            return pWnd;
    }
    return nullptr;
}

CFrameWnd* CWnd::GetParentFrame() const {
    // Starts at the parent, so a frame is never its own parent frame.
    for (CWnd* p = GetParent(); p != nullptr; p = p->GetParent()) {
        if (auto* pFrame = dynamic_cast<CFrameWnd*>(p))
            return pFrame;
    }
    return nullptr;
}

CWnd* CWnd::GetDlgItem(UINT nID) const {
    if (m_pWidget == nullptr)
        return nullptr;
    for (QWidget* pChild : GetClientWidget()->findChildren<QWidget*>()) {
        CWnd* pWnd = FromHandle(pChild);
        if (pWnd != nullptr && pWnd->m_nID == nID && pWnd->GetParent() == this)
            return pWnd;
    }
    return nullptr;
}

QWidget* CWnd::GetClientWidget() const {
    return m_pWidget != nullptr ? HostOf(m_pWidget)->ClientWidget() : nullptr;
}

void CWnd::Invalidate(BOOL bErase) {
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(const CRect* lpRect, BOOL bErase) {
    if (m_pWidget == nullptr)
        return;
    QWidget* pClient = GetClientWidget();
    const QRect rect =
        lpRect != nullptr
            ? QRect(lpRect->left, lpRect->top, lpRect->Width(), lpRect->Height()) & pClient->rect()
            : pClient->rect();
    if (rect.isEmpty())
        return;
    m_bInvalidated = true;
    // A request to erase holds until the next paint: Invalidate(TRUE) followed by
    // Invalidate(FALSE) still erases.
    m_bErasePending = m_bErasePending || bErase;
    pClient->update(rect);
    // The child windows in the area repaint with it, as they would beneath a window
    // that paints over them.
    std::vector<CWnd*> children;
    for (QWidget* pChild : pClient->findChildren<QWidget*>()) {
        CWnd* pChildWnd = FromHandle(pChild);
        if (pChildWnd != nullptr && pChildWnd->GetParent() == this && !pChild->isWindow() &&
            pChild->isVisible())
            children.push_back(pChildWnd);
    }
    for (CWnd* pChildWnd : children) {
        const QWidget* pChildClient = pChildWnd->GetClientWidget();
        // Moves the area into the child's coordinates and clips it. For a child client at (100,
        // 20), an area at (90, 10) of 50 by 50 becomes (-10, -10), clipped to 40 by 40 at (0, 0).
        const QRect rectChild =
            rect.translated(-pChildClient->mapTo(pClient, QPoint(0, 0))) & pChildClient->rect();
        if (rectChild.isEmpty())
            continue;
        // QRect's right and bottom are the last pixel inside, CRect's the first one outside. In
        // that example 39 becomes 40.
        const CRect rectInChild(rectChild.left(), rectChild.top(), rectChild.right() + 1,
                                rectChild.bottom() + 1);
        pChildWnd->InvalidateRect(&rectInChild, bErase);
    }
}

void CWnd::UpdateWindow() {
    if (m_pWidget != nullptr && m_pWidget->isVisible())
        GetClientWidget()->repaint();
}

void CWnd::GetClientRect(CRect* pRect) const {
    const QWidget* pClient = GetClientWidget();
    *pRect = pClient != nullptr ? CRect(0, 0, pClient->width(), pClient->height()) : CRect();
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    if (m_pWidget == nullptr)
        return;
    const QRect before = m_pWidget->geometry();
    if (m_pWidget->isWindow()) {
        // The size includes the window frame, as far as the window system has told it.
        const QSize frame = m_pWidget->frameGeometry().size() - m_pWidget->size();
        // For a top-level widget, move places the corner of the frame but resize sets the size
        // without it. A width of 800 with a frame 16 wider than the widget becomes resize to 784.
        m_pWidget->move(x, y);
        m_pWidget->resize(nWidth - frame.width(), nHeight - frame.height());
    } else {
        m_pWidget->setGeometry(x, y, nWidth, nHeight);
    }
    // A window left where it was has nothing new to show: views that place their controls
    // on every paint would otherwise paint them twice.
    if (bRepaint && m_pWidget->geometry() != before)
        m_pWidget->update();
}

// The result tells whether the window was visible before, not whether the call worked.
BOOL CWnd::ShowWindow(int nCmdShow) {
    if (m_pWidget == nullptr)
        return FALSE;
    const BOOL bWasVisible = m_pWidget->isVisible();
    m_pWidget->setVisible(nCmdShow != SW_HIDE);
    if (nCmdShow != SW_HIDE && m_pWidget->isWindow())
        m_pWidget->activateWindow();
    return bWasVisible;
}

void CWnd::SetWindowText(const CString& strText) {
    if (m_pWidget != nullptr)
        m_pWidget->setWindowTitle(strText);
}

void CWnd::SetToolTipText(const CString& strText) {
    if (QWidget* pClient = GetClientWidget())
        pClient->setToolTip(strText);
}

void CWnd::EnableWindow(BOOL bEnable) {
    if (m_pWidget != nullptr)
        m_pWidget->setEnabled(bEnable);
}

void CWnd::SetFocus() {
    if (m_pWidget != nullptr)
        GetClientWidget()->setFocus(Qt::OtherFocusReason);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*) {
    if (m_pWidget == nullptr)
        return 0;
    // Setting an id again replaces its timer. Otherwise the old Qt timer would run on with no
    // entry left to stop it by.
    KillTimer(nIDEvent);
    const int nQtId = m_pWidget->startTimer(int(nElapse));
    if (nQtId == 0)
        return 0;
    m_timers[nIDEvent] = nQtId;
    return nIDEvent;
}

void CWnd::DragAcceptFiles(BOOL bAccept) {
    if (m_pWidget != nullptr)
        m_pWidget->setAcceptDrops(bAccept != FALSE);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    const auto it = m_timers.find(nIDEvent);
    if (it == m_timers.end())
        return FALSE;
    if (m_pWidget != nullptr)
        m_pWidget->killTimer(it->second);
    m_timers.erase(it);
    return TRUE;
}

int CWnd::OnCreate(LPCREATESTRUCT) {
    return 0;
}

void CWnd::OnDestroy() {}
void CWnd::PostNcDestroy() {}

void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    Default();
    return FALSE;
}
// The scroll handlers are not called from DispatchToHandler, so there is no event to hand back to
// Qt through Default.
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnDropFiles(const std::vector<CString>&) {}
void CWnd::OnClose() {
    DestroyWindow();
}
void CWnd::OnMouseActivate() {
    if (CWnd* pParent = GetParent())
        pParent->OnMouseActivate();
}

// Only sets a flag. Qt's processing starts after the handler has returned, so code that follows a
// call of Default in a handler runs before it.
void CWnd::Default() {
    m_bDefault = true;
}

bool CWnd::DispatchEvent(QEvent* pEvent) {
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Close:
        break;
    case QEvent::Wheel:
        // A horizontal wheel stays with Qt.
        if (static_cast<QWheelEvent*>(pEvent)->angleDelta().y() == 0)
            return false;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* pDrag = static_cast<QDragMoveEvent*>(pEvent);
        // Drags that carry no URLs, or come while dropping is not accepted, are left to Qt.
        if (!m_pWidget->acceptDrops() || !pDrag->mimeData()->hasUrls())
            return false;
        pDrag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop:
        if (!m_pWidget->acceptDrops() || !static_cast<QDropEvent*>(pEvent)->mimeData()->hasUrls())
            return false;
        break;
    case QEvent::Paint:
        // What the window system exposes is erased; what we invalidated only if asked.
        m_bPaintErases = m_bErasePending || !m_bInvalidated;
        m_bErasePending = false;
        m_bInvalidated = false;
        break;
    case QEvent::Resize:
        // The next paint erases even if it was asked for with Invalidate(FALSE), since the old
        // content no longer fits the size.
        m_bErasePending = true;
        break;
    case QEvent::Show:
        m_bErasePending = true;
        return false;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // A plain widget would repaint itself for the focus; a window that draws itself
        // repaints only when it is invalidated.
        return GetClientWidget()->metaObject() == &QWidget::staticMetaObject;
    case QEvent::Timer: {
        // Qt may run timers of its own on this widget. An id not found in m_timers goes back to
        // Qt.
        const int nQtId = static_cast<QTimerEvent*>(pEvent)->timerId();
        bool bOurs = false;
        for (const auto& [nId, nTimer] : m_timers)
            bOurs = bOurs || nTimer == nQtId;
        if (!bOurs)
            return false;
        break;
    }
    default:
        return false;
    }

    // A copy of the shared pointer, so the flag can still be read if the handler deletes this
    // object.
    const std::shared_ptr<bool> pAlive = m_pAlive;
    // A handler can cause another event for the same window, such as a repaint or one from a modal
    // loop. Saving the flag keeps the inner event from changing the outer result.
    const bool bOuterDefault = m_bDefault;
    m_bDefault = false;
    AfxCallWndProc([&] { DispatchToHandler(pEvent); });
    // The window is gone and m_bDefault with it, so the event counts as handled.
    if (!*pAlive)
        return true;
    const bool bHandled = !m_bDefault;
    m_bDefault = bOuterDefault;
    if (pEvent->type() == QEvent::Close) {
        // Whether the window goes is the handler's decision, made by DestroyWindow.
        pEvent->ignore();
        return true;
    }
    return bHandled;
}

void CWnd::DispatchToHandler(QEvent* pEvent) {
    const auto mouse = [&] {
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        const QPoint pt = pMouse->position().toPoint();
        return std::pair{KeyStateFlags(pMouse), CPoint(pt.x(), pt.y())};
    };
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Comes before the press itself, so the view is already active when the button handler
        // runs.
        OnMouseActivate();
        const auto [nFlags, point] = mouse();
        const Qt::MouseButton button = static_cast<QMouseEvent*>(pEvent)->button();
        const bool bDouble = pEvent->type() == QEvent::MouseButtonDblClick;
        // A right double-click counts as one more right press, while a middle one goes to Qt.
        if (button == Qt::LeftButton)
            bDouble ? OnLButtonDblClk(nFlags, point) : OnLButtonDown(nFlags, point);
        else if (button == Qt::RightButton)
            OnRButtonDown(nFlags, point);
        else if (button == Qt::MiddleButton && !bDouble)
            OnMButtonDown(nFlags, point);
        else
            Default();
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto [nFlags, point] = mouse();
        const Qt::MouseButton button = static_cast<QMouseEvent*>(pEvent)->button();
        if (button == Qt::LeftButton)
            OnLButtonUp(nFlags, point);
        else if (button == Qt::RightButton)
            OnRButtonUp(nFlags, point);
        else
            Default();
        break;
    }
    case QEvent::MouseMove: {
        const auto [nFlags, point] = mouse();
        // A drag that left the client area belongs to the window under the mouse now.
        const QWidget* pClient = GetClientWidget();
        // In a client area 100 wide, x from 0 to 99 is inside. Qt still sends moves beyond that
        // while a button is held.
        if (point.x < 0 || point.y < 0 || point.x >= pClient->width() ||
            point.y >= pClient->height()) {
            Default();
            break;
        }
        OnMouseMove(nFlags, point);
        break;
    }
    case QEvent::Wheel: {
        const auto* pWheel = static_cast<QWheelEvent*>(pEvent);
        const QPoint pt = pWheel->position().toPoint();
        // Keeps the value within a short: 40000 becomes 32767 instead of wrapping round to a
        // negative turn.
        const int nDelta = std::clamp(pWheel->angleDelta().y(), -32768, 32767);
        OnMouseWheel(KeyStateFlags(pWheel), short(nDelta), CPoint(pt.x(), pt.y()));
        break;
    }
    case QEvent::Paint:
        OnPaint();
        break;
    case QEvent::Resize: {
        // The size comes from the client widget, not from the event, which is about the widget
        // that received it.
        const QWidget* pClient = GetClientWidget();
        OnSize(SIZE_RESTORED, pClient->width(), pClient->height());
        break;
    }
    case QEvent::Timer: {
        const int nQtId = static_cast<QTimerEvent*>(pEvent)->timerId();
        for (const auto& [nId, nTimer] : m_timers) {
            if (nTimer == nQtId) {
                OnTimer(nId);
                // Leaves the loop at once, because OnTimer may have killed this timer or deleted
                // the window, and going on would use an erased entry.
                break;
            }
        }
        break;
    }
    case QEvent::Close:
        OnClose();
        break;
    case QEvent::Drop: {
        auto* pDrop = static_cast<QDropEvent*>(pEvent);
        pDrop->acceptProposedAction();
        // Copied out now, since the mime data belongs to the drag and cannot be relied on once
        // this event is over.
        std::vector<CString> files;
        for (const QUrl& url : pDrop->mimeData()->urls())
            files.push_back(url.isLocalFile() ? url.toLocalFile() : url.toDisplayString());
        // The drag ends first: what the files start (a question, an open) may take a while.
        QTimer::singleShot(0, m_pWidget, [this, files, pAlive = m_pAlive] {
            // The widget as context cancels the call once it is deleted. The flag covers the time
            // when the window is already gone but its widget still waits for deletion.
            if (*pAlive)
                AfxCallWndProc([&] { OnDropFiles(files); });
        });
        break;
    }
    default:
        break;
    }
}
