#pragma once

#include "cmdtarget.h"
#include "frameworkids.h"

#include <map>
#include <memory>
#include <vector>

class CFrameWnd;
class CScrollBar;
class CWnd;
class QEvent;
class QWidget;
struct CCreateContext;

struct CREATESTRUCT {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0;
    CString strName;
    UINT nID = 0;
    CWnd* pParent = nullptr;
    CCreateContext* pContext = nullptr;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// A window: a Qt widget whose events arrive as the handlers below. Each handler's default
// hands the event to the widget's own Qt processing. Exceptions escaping a handler are
// reported by the application and the program goes on.
//
// Mouse messages follow the window under the mouse, as the window never captures the
// mouse: Qt keeps sending a widget the moves of a drag that began in it, but moves outside
// its client area do not reach OnMouseMove. The second press of a double-click arrives as
// OnLButtonDblClk, never as OnLButtonDown.
class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    // Creates the window as a child of pParentWnd (a top-level window without one),
    // then calls OnCreate; FALSE, with no window left, when OnCreate returns -1.
    BOOL Create(CWnd* pParentWnd, UINT nID, const CRect& rect, DWORD dwStyle,
                CCreateContext* pContext = nullptr);
    // OnDestroy, then the widget and all child windows go, then PostNcDestroy.
    BOOL DestroyWindow();

    QWidget* GetSafeHwnd() const { return m_pWidget; }
    // The window carried by exactly this widget, or null.
    static CWnd* FromHandle(const QWidget* pWidget);
    CWnd* GetParent() const;
    CFrameWnd* GetParentFrame() const;
    UINT GetDlgCtrlID() const { return m_nID; }
    // The direct child window with the id nID, or null.
    CWnd* GetDlgItem(UINT nID) const;

    // The whole client area, or lpRect of it, is repainted at the next paint, and so are
    // the child windows in it; with bErase the background is erased first, without it what
    // is there stays beneath the drawing. Areas the window system asks to repaint are always
    // erased.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(const CRect* lpRect, BOOL bErase = TRUE);
    // Paints what is invalid right away.
    void UpdateWindow();
    void GetClientRect(CRect* pRect) const;
    // A top-level window's rectangle includes its frame.
    virtual void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    // Shows (and, for a top-level window, activates) or hides the window.
    BOOL ShowWindow(int nCmdShow);
    void SetWindowText(const CString& strText);
    // What the window says when the mouse rests on it; empty for nothing.
    void SetToolTipText(const CString& strText);
    void SetFocus();
    // A disabled window takes no mouse or keyboard input and looks so.
    void EnableWindow(BOOL bEnable = TRUE);

    // While accepted, files dragged over the window may be dropped on it, and reach
    // OnDropFiles once the drop is over.
    void DragAcceptFiles(BOOL bAccept = TRUE);

    // Timer messages reach OnTimer; they are also delivered inside modal loops.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* pfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // The widget that is the client area (the viewport of a scrolling window).
    QWidget* GetClientWidget() const;

protected:
    // The widget that carries this window, created by Create.
    virtual QWidget* CreateWidget(QWidget* pParent);

    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    virtual void OnDestroy();
    // Last call on a window after its widget is gone; windows that own themselves delete
    // themselves here.
    virtual void PostNcDestroy();
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual void OnPaint();
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonUp(UINT nFlags, CPoint point);
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    virtual void OnRButtonUp(UINT nFlags, CPoint point);
    virtual void OnMButtonDown(UINT nFlags, CPoint point);
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    // A turn of the vertical wheel: zDelta in eighths of a degree (120 a notch, positive
    // away from the user), pt in client coordinates. FALSE when the default processing
    // (a scroll view scrolls) was asked for.
    virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    // A scroll-bar control among the children was used (an SB_ code; nPos for the thumb).
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnTimer(UINT_PTR nIDEvent);
    // What was dropped: the local paths, in the order given; a dropped item that is no local
    // file comes as its address.
    virtual void OnDropFiles(const std::vector<CString>& files);
    virtual void OnClose();
    // Before a mouse press reaches the window; by default the parent hears of it, so a
    // press on a control activates the view that holds it.
    virtual void OnMouseActivate();

    // While OnPaint runs: whether the area being repainted is to be erased first.
    BOOL PaintErasesBackground() const { return m_bPaintErases; }

    // Lets the widget's own Qt processing handle the event being dispatched.
    void Default();

private:
    friend class CWndWidgetBase;
    friend class CScrollBar;
    // FALSE when the event is left to Qt's own processing.
    bool DispatchEvent(QEvent* pEvent);
    void DispatchToHandler(QEvent* pEvent);
    void WidgetDestroyed();

    QWidget* m_pWidget = nullptr;
    UINT m_nID = 0;
    std::map<UINT_PTR, int> m_timers; // our id -> Qt timer id
    bool m_bDefault = false;
    // Invalidated since the last paint, and whether any of it asked for erasing.
    bool m_bInvalidated = false;
    bool m_bErasePending = true;
    bool m_bPaintErases = false;
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
