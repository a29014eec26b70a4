#include "framewnd.h"

#include "cmdui.h"
#include "controlbar.h"
#include "createcontext.h"
#include "document.h"
#include "keylockstate.h"
#include "resourceimage.h"
#include "splitterwnd.h"
#include "statusbar.h"
#include "toolbar.h"
#include "translation.h"
#include "view.h"
#include "winapp.h"
#include "wndwidget.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>

// The frame's widget: prompts of menu items and buttons under the mouse go to the status
// bar's message pane; moves and resizes let the frame finish its placement.
class CFrameWidget : public CWndWidget<QMainWindow> {
public:
    CFrameWidget(CFrameWnd* pFrame, QWidget* pParent)
        : CWndWidget(pFrame, pParent), m_pFrame(pFrame) {}

protected:
    // m_pFrame is used only while Window() is not null, since the widget can still receive events
    // when no frame object is attached to it.
    bool event(QEvent* pEvent) override {
        // Moves and resizes are only observed here; they still reach the base class below.
        if ((pEvent->type() == QEvent::Move || pEvent->type() == QEvent::Resize) &&
            Window() != nullptr)
            m_pFrame->KeepPlacement();
        // An empty tip means the mouse left the item, so the idle prompt returns. Returning true
        // keeps QMainWindow from also showing the tip in its own way.
        if (pEvent->type() == QEvent::StatusTip && Window() != nullptr) {
            const CString strTip = static_cast<QStatusTipEvent*>(pEvent)->tip();
            m_pFrame->SetMessageText(strTip.isEmpty() ? AfxLoadString(AFX_IDS_IDLEMESSAGE)
                                                      : strTip);
            return true;
        }
        return CWndWidget::event(pEvent);
    }

private:
    CFrameWnd* m_pFrame;
};

namespace {

// Key presses in the frame's own widgets that match an accelerator become commands.
class CAcceleratorFilter : public QObject {
public:
    CAcceleratorFilter(CFrameWnd* pFrame, QObject* pParent) : QObject(pParent), m_pFrame(pFrame) {}

protected:
    // The filter sits on the application object, so it sees events for every object in the
    // program; returning false lets an event continue to its receiver.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        // Qt also delivers key events to QWindow objects. Checking for a widget skips those and
        // makes the cast below valid.
        if (pEvent->type() != QEvent::KeyPress || !pWatched->isWidgetType())
            return false;
        const auto* pWidget = static_cast<QWidget*>(pWatched);
        // Keys typed in another top-level window, or while a modal dialog or popup menu is up,
        // belong to that window and must not trigger frame commands.
        if (pWidget->window() != m_pFrame->GetSafeHwnd() ||
            QApplication::activeModalWidget() != nullptr ||
            QApplication::activePopupWidget() != nullptr)
            return false;
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        const UINT nID = m_pFrame->FindAccelerator(pKey->key(), int(pKey->modifiers()));
        if (nID == 0)
            return false;
        AfxCallWndProc([&] { m_pFrame->OnCommand(nID); });
        // The key is consumed on a match even if OnCommand found the command disabled, so a widget
        // never sees it as ordinary input.
        return true;
    }

private:
    CFrameWnd* m_pFrame;
};

WORD VirtualKeyOf(int nQtKey) {
    if ((nQtKey >= Qt::Key_A && nQtKey <= Qt::Key_Z) ||
        (nQtKey >= Qt::Key_0 && nQtKey <= Qt::Key_9))
        return WORD(nQtKey);
    if (nQtKey >= Qt::Key_F1 && nQtKey <= Qt::Key_F24)
        return WORD(VK_F1 + (nQtKey - Qt::Key_F1));
    switch (nQtKey) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return VK_OEM_PLUS;
    case Qt::Key_Minus:
        return VK_OEM_MINUS;
    case Qt::Key_Slash:
        return VK_OEM_2;
    default:
        return 0;
    }
}

// The unchecked cast relies on CreateWidget making a CFrameWidget, which is a QMainWindow. The
// result is null while the frame has no widget.
QMainWindow* MainWindowOf(const CFrameWnd* pFrame) {
    return static_cast<QMainWindow*>(pFrame->GetSafeHwnd());
}

// With several alignment bits set the first test wins, so CBRS_ALIGN_ANY gives the top edge. With
// none set the answer is the right edge.
Qt::ToolBarArea AreaOf(DWORD dwStyle) {
    if (dwStyle & CBRS_ALIGN_TOP)
        return Qt::TopToolBarArea;
    if (dwStyle & CBRS_ALIGN_BOTTOM)
        return Qt::BottomToolBarArea;
    if (dwStyle & CBRS_ALIGN_LEFT)
        return Qt::LeftToolBarArea;
    return Qt::RightToolBarArea;
}

// Depth-first walk that appends views in row-by-row order. A null pane or a window that is neither
// view nor splitter fails both casts and adds nothing.
void CollectViews(CWnd* pWnd, std::vector<CView*>& views) {
    if (auto* pView = dynamic_cast<CView*>(pWnd)) {
        views.push_back(pView);
    } else if (auto* pSplitter = dynamic_cast<CSplitterWnd*>(pWnd)) {
        for (int row = 0; row < pSplitter->GetRowCount(); ++row)
            for (int col = 0; col < pSplitter->GetColumnCount(); ++col)
                CollectViews(pSplitter->GetPane(row, col), views);
    }
}

} // namespace

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() = default;

// The map is built once on first use and chains to the CWnd map. The ranges need consecutive ids:
// toolbar and status bar are 59392 and 59393, the three lock indicators 59137 to 59139.
const CCommandMap* CFrameWnd::GetCommandMap() const {
    static const CCommandEntry entries[] = {
        OnCommandRange(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck),
        OnUpdateCommandRange(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR,
                             &CFrameWnd::OnUpdateControlBarMenu),
        OnUpdateCommandRange(ID_INDICATOR_CAPS, ID_INDICATOR_SCRL,
                             &CFrameWnd::OnUpdateKeyIndicator),
    };
    static const CCommandMap map{CWnd::GetCommandMap(), entries};
    return &map;
}

QWidget* CFrameWnd::CreateWidget(QWidget* pParent) {
    return new CFrameWidget(this, pParent);
}

// The resource id and title are stored before Create because OnCreate reads them. PreCreateWindow
// may change size, position and style, or return FALSE to stop the creation, so the style is kept
// only after it has run.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
    m_nIDResource = nIDResource;
    CREATESTRUCT cs;
    cs.cx = 640;
    cs.cy = 480;
    cs.style = dwDefaultStyle;
    m_strTitle = AfxExtractSubString(AfxLoadString(nIDResource), 0);
    if (!PreCreateWindow(cs))
        return FALSE;
    m_dwStyle = cs.style;
    return Create(pParentWnd, 0, CRect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy), cs.style, pContext);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

// Returns -1 when the base class or the client window fails. A missing accelerator table or icon
// is not an error; that part is simply left out.
int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    QMainWindow* pMain = MainWindowOf(this);
    pMain->setWindowTitle(m_strTitle);
    LoadMenu(m_nIDResource);
    const auto& resources = AfxGetResources();
    if (const auto it = resources.accelerators.find(m_nIDResource);
        it != resources.accelerators.end())
        m_accelerators = it->second;
    // The widget is the filter's parent, but the filter is installed on the application, so
    // OnDestroy has to take it out again.
    m_pAcceleratorFilter = new CAcceleratorFilter(this, pMain);
    qApp->installEventFilter(m_pAcceleratorFilter);
    if (const auto it = resources.icons.find(m_nIDResource); it != resources.icons.end()) {
        QIcon icon;
        // Each size is drawn separately into the same icon, so Qt can choose a matching pixmap
        // instead of scaling one.
        for (const int nSize : it->second.sizes)
            icon.addPixmap(QPixmap::fromImage(
                DrawResourceImage(nSize, nSize, [&](CDC& dc) { it->second.pfnDraw(dc, nSize); })));
        pMain->setWindowIcon(icon);
    }

    if (!OnCreateClient(lpCreateStruct, lpCreateStruct->pContext))
        return -1;
    // The client is found by its id, so an OnCreateClient override must create it as
    // AFX_IDW_PANE_FIRST for it to fill the frame.
    if (CWnd* pClient = GetDlgItem(AFX_IDW_PANE_FIRST))
        pMain->setCentralWidget(pClient->GetSafeHwnd());
    return 0;
}

// Without a context or view class there is no client, which counts as success. The view gets an
// empty rectangle because the main window's layout sizes its central widget.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    if (pContext == nullptr || pContext->m_pNewViewClass == nullptr)
        return TRUE;
    CView* pView = pContext->m_pNewViewClass();
    if (!pView->Create(this, AFX_IDW_PANE_FIRST, CRect(), WS_CHILD | WS_VISIBLE, pContext)) {
        delete pView;
        return FALSE;
    }
    return TRUE;
}

void CFrameWnd::LoadMenu(UINT nIDResource) {
    const auto& menus = AfxGetResources().menus;
    const auto it = menus.find(nIDResource);
    if (it == menus.end())
        return;
    QMainWindow* pMain = MainWindowOf(this);
    QMenuBar* pBar = pMain->menuBar();
    // The menus outlive the frame for a moment when a command of theirs closes it.
    const auto frameOf = [pMain] { return static_cast<CFrameWnd*>(CWnd::FromHandle(pMain)); };
    for (const CMenuTemplate& popup : it->second.items) {
        QMenu* pMenu = pBar->addMenu(popup.strText);
        CTranslation::Show(pMenu->menuAction(), popup.strText);
        AddMenuItems(pMenu, popup.items);
        m_menus.push_back(pMenu);
        QObject::connect(pMenu, &QMenu::triggered, pMenu, [frameOf](QAction* pAction) {
            const UINT nID = pAction->data().toUInt();
            if (CFrameWnd* pFrame = frameOf(); pFrame != nullptr && nID != 0)
                AfxCallWndProc([&] { pFrame->OnCommand(nID); });
        });
        QObject::connect(pMenu, &QMenu::aboutToShow, pMenu, [frameOf, pMenu] {
            if (CFrameWnd* pFrame = frameOf())
                AfxCallWndProc([&] { pFrame->UpdateMenu(pMenu); });
        });
    }
}

void CFrameWnd::AddMenuItems(QMenu* pMenu, const std::vector<CMenuTemplate>& items) {
    for (const CMenuTemplate& item : items) {
        if (!item.items.empty()) {
            QMenu* pSubMenu = pMenu->addMenu(item.strText);
            CTranslation::Show(pSubMenu->menuAction(), item.strText);
            AddMenuItems(pSubMenu, item.items);
        } else if (item.nID == 0) {
            pMenu->addSeparator();
        } else {
            QAction* pAction = pMenu->addAction(item.strText);
            CTranslation::Show(pAction, item.strText);
            pAction->setData(item.nID);
            CTranslation::ShowPrompt(pAction, item.nID, false);
        }
    }
}

void CFrameWnd::UpdateMenu(QMenu* pMenu) {
    // The loop walks a copy of the list, so an update handler that adds actions to the menu does
    // not disturb the iteration.
    const QList<QAction*> actions = pMenu->actions();
    for (QAction* pAction : actions) {
        if (pAction->isSeparator())
            continue;
        if (QMenu* pSubMenu = pAction->menu()) {
            UpdateMenu(pSubMenu);
            continue;
        }
        const UINT nID = pAction->data().toUInt();
        if (nID == 0)
            continue;
        CActionCmdUI state(nID, pAction, pMenu);
        state.DoUpdate(this, TRUE);
    }
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    if (GetSafeHwnd() == nullptr)
        return;
    OnUpdateFrameTitle(TRUE);
    // The menus follow when they open (aboutToShow): walking them all at every idle pass
    // cost a drag a sixth of its time, and the accelerators ask the route themselves.
    for (QObject* pChild : GetSafeHwnd()->children()) {
        if (auto* pBar =
                dynamic_cast<CControlBar*>(CWnd::FromHandle(qobject_cast<QWidget*>(pChild))))
            pBar->OnUpdateCmdUI(this);
    }
}

// Modifiers must match exactly and the first matching entry wins. Ctrl+Z becomes key 0x5A with
// FVIRTKEY | FCONTROL, so Ctrl+Shift+Z does not match that entry. Modifiers other than Shift, Ctrl
// and Alt, such as the keypad flag, are ignored.
UINT CFrameWnd::FindAccelerator(int nQtKey, int nQtModifiers) const {
    const WORD nKey = VirtualKeyOf(nQtKey);
    if (nKey == 0)
        return 0;
    BYTE fVirt = FVIRTKEY;
    if (nQtModifiers & Qt::ShiftModifier)
        fVirt |= FSHIFT;
    if (nQtModifiers & Qt::ControlModifier)
        fVirt |= FCONTROL;
    if (nQtModifiers & Qt::AltModifier)
        fVirt |= FALT;
    for (const CAccelerator& accel : m_accelerators) {
        // FVIRTKEY is added to the table's flags, so entries stored without it match too.
        if (accel.nKey == nKey && (accel.fVirt | FVIRTKEY) == fVirt)
            return accel.nCmd;
    }
    return 0;
}

// The first handler that returns TRUE ends the search, so a view can take over a command that the
// frame or the application also handles.
BOOL CFrameWnd::OnCmdMsg(UINT nID, CommandCode nCode, CCmdUI* pCmdUI) {
    if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, nCode, pCmdUI))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pCmdUI))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pCmdUI);
}

// The update query runs on a state object without a menu item or button, just to learn whether the
// command is enabled at this moment. FALSE also results when the command is enabled but no handler
// takes it.
BOOL CFrameWnd::OnCommand(UINT nID) {
    CCmdUI state(nID);
    state.DoUpdate(this, TRUE);
    if (!state.m_bEnabled)
        return FALSE;
    return OnCmdMsg(nID, CommandCode::command, nullptr);
}

void CFrameWnd::SendClose() {
    if (GetSafeHwnd() != nullptr)
        GetSafeHwnd()->close();
}

void CFrameWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    QWidget* pWidget = GetSafeHwnd();
    if (pWidget == nullptr || !pWidget->isWindow()) {
        CWnd::MoveWindow(x, y, nWidth, nHeight, bRepaint);
        return;
    }
    // The request is stored first because KeepPlacement works from it. If that returns false, the
    // request stays stored and the next move or resize event tries again.
    m_placement = CRect(x, y, x + nWidth, y + nHeight);
    if (!KeepPlacement()) {
        // The frame is not known yet: its corner goes to (x, y), whatever size it has.
        pWidget->resize(nWidth, nHeight);
        // The native window can be positioned by its frame corner; before it exists only the
        // widget can be moved.
        if (QWindow* pWindow = pWidget->windowHandle())
            pWindow->setFramePosition(QPoint(x, y));
        else
            pWidget->move(x, y);
    }
    if (bRepaint)
        pWidget->update();
}

// Turns the wanted outer rectangle into the client geometry Qt expects. It returns false without a
// pending request or while no frame is measurable.
bool CFrameWnd::KeepPlacement() {
    QWidget* pWidget = GetSafeHwnd();
    if (!m_placement || pWidget == nullptr)
        return false;
    const QRect frame = pWidget->frameGeometry();
    const QRect client = pWidget->geometry();
    // Equal rectangles mean no decoration has been reported yet, so the margins are still unknown.
    if (frame == client)
        return false;
    // Say the placement is 800 x 600 at (100, 50), with borders of 4 left, right and below and 30
    // above. Then topLeft is (4, 30), margins are 8 x 34, and the client goes to (104, 80) with
    // 792 x 566.
    const QPoint topLeft = client.topLeft() - frame.topLeft();
    const QSize margins = frame.size() - client.size();
    const QRect wanted(m_placement->left + topLeft.x(), m_placement->top + topLeft.y(),
                       m_placement->Width() - margins.width(),
                       m_placement->Height() - margins.height());
    // Cleared before setGeometry, whose move and resize events come back here. It also means that
    // later moves by the user are not undone.
    m_placement.reset();
    if (client != wanted)
        pWidget->setGeometry(wanted);
    return true;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    // No view is active while the old one is told it loses activation, so commands sent from its
    // handler skip the views. The new view is already active when it is notified.
    m_pViewActive = nullptr;
    if (bNotify && pViewOld != nullptr)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    m_pViewActive = pViewNew;
    if (bNotify && pViewNew != nullptr)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument() const {
    return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr;
}

std::vector<CView*> CFrameWnd::GetPaneViews() const {
    std::vector<CView*> views;
    if (CWnd* pClient = GetDlgItem(AFX_IDW_PANE_FIRST))
        CollectViews(pClient, views);
    return views;
}

void CFrameWnd::ActivateNextPane(bool bPrevious) {
    const std::vector<CView*> views = GetPaneViews();
    if (views.empty())
        return;
    const auto it = std::find(views.begin(), views.end(), m_pViewActive);
    const int nCount = int(views.size());
    // An active view that is not in the list counts as index 0. Adding nCount - 1 steps back
    // without going negative: with three panes, previous from 0 is (0 + 2) % 3 = 2.
    const int nCurrent = it == views.end() ? 0 : int(it - views.begin());
    const int nNext = (nCurrent + (bPrevious ? nCount - 1 : 1)) % nCount;
    SetActiveView(views[std::size_t(nNext)]);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    CString strCaption = m_strTitle;
    const CDocument* pDoc = GetActiveDocument();
    // The document's title comes first only if the caller asks for it, the style has
    // FWS_ADDTOTITLE and the active view has a document; otherwise the frame title stands alone.
    if (bAddToTitle && (m_dwStyle & FWS_ADDTOTITLE) && pDoc != nullptr)
        strCaption = pDoc->GetTitle() + QStringLiteral(" - ") + m_strTitle;
    SetWindowText(strCaption);
}

// Call this before DockControlBar: m_dwDockStyle starts at 0, which allows no edge at all.
void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

void CFrameWnd::AddControlBar(CControlBar* pBar) {
    QWidget* pWidget = pBar->GetSafeHwnd();
    if (auto* pToolBar = qobject_cast<QToolBar*>(pWidget))
        MainWindowOf(this)->addToolBar(AreaOf(pBar->m_dwBarStyle), pToolBar);
    else if (auto* pStatusBar = qobject_cast<QStatusBar*>(pWidget))
        MainWindowOf(this)->setStatusBar(pStatusBar);
}

void CFrameWnd::DockControlBar(CControlBar* pBar) {
    auto* pToolBar = qobject_cast<QToolBar*>(pBar->GetSafeHwnd());
    if (pToolBar == nullptr)
        return;
    Qt::ToolBarAreas areas;
    // An edge is allowed only if both frame and bar permit it. If they share none, the bar is
    // fixed at the top; otherwise it starts at the first shared edge in AreaOf's order.
    const DWORD dwAllowed = m_dwDockStyle & pBar->m_dwBarStyle;
    if (dwAllowed & CBRS_ALIGN_TOP)
        areas |= Qt::TopToolBarArea;
    if (dwAllowed & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomToolBarArea;
    if (dwAllowed & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftToolBarArea;
    if (dwAllowed & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightToolBarArea;
    pToolBar->setAllowedAreas(areas);
    pToolBar->setMovable(areas != Qt::NoToolBarArea);
    MainWindowOf(this)->addToolBar(AreaOf(dwAllowed != 0 ? dwAllowed : CBRS_ALIGN_TOP), pToolBar);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const {
    if (GetSafeHwnd() == nullptr)
        return nullptr;
    for (QObject* pChild : GetSafeHwnd()->children()) {
        auto* pBar = dynamic_cast<CControlBar*>(CWnd::FromHandle(qobject_cast<QWidget*>(pChild)));
        if (pBar != nullptr && pBar->GetDlgCtrlID() == nID)
            return pBar;
    }
    return nullptr;
}

CStatusBar* CFrameWnd::GetMessageBar() const {
    return dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR));
}

void CFrameWnd::SetMessageText(const CString& strText) {
    if (CStatusBar* pBar = GetMessageBar())
        pBar->SetPaneText(pBar->CommandToIndex(ID_SEPARATOR), CTranslation::Text(strText));
}

void CFrameWnd::ShowMessageFor(const CString& strText, int nMilliseconds) {
    CStatusBar* pBar = GetMessageBar();
    if (pBar == nullptr)
        return;
    const int nPane = pBar->CommandToIndex(ID_SEPARATOR);
    pBar->SetPaneText(nPane, strText);
    QTimer::singleShot(nMilliseconds, pBar->GetSafeHwnd(), [pBar, nPane, strText] {
        if (pBar->GetPaneText(nPane) == strText)
            pBar->SetPaneText(nPane, AfxLoadString(AFX_IDS_IDLEMESSAGE));
    });
}

// The active view is set before the views initialise and the caption is built, since the caption
// reads the active document. A splitter as client is not a view, so it activates nothing here.
void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible) {
    if (m_pViewActive == nullptr) {
        if (auto* pView = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST)))
            SetActiveView(pView, FALSE);
    }
    for (CView* pView : GetPaneViews())
        pView->OnInitialUpdate();
    OnUpdateFrameTitle(TRUE);
    SetMessageText(AfxLoadString(AFX_IDS_IDLEMESSAGE));
    if (bMakeVisible)
        ShowWindow(SW_SHOW);
}

void CFrameWnd::OnBarCheck(UINT nID) {
    // The command id doubles as the bar's control id. isVisibleTo tells whether the bar itself is
    // hidden, even while the whole frame is not on screen.
    if (CControlBar* pBar = GetControlBar(nID))
        pBar->ShowWindow(pBar->GetSafeHwnd()->isVisibleTo(GetSafeHwnd()) ? SW_HIDE : SW_SHOW);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
    const CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
    pCmdUI->Enable(pBar != nullptr);
    pCmdUI->SetCheck(pBar != nullptr && pBar->GetSafeHwnd()->isVisibleTo(GetSafeHwnd()));
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
    // An indicator has no separate on state: enabled means the lock is on.
    pCmdUI->Enable(IsKeyLockOn(pCmdUI->m_nID));
}

void CFrameWnd::OnClose() {
    // The active document may veto the close; without one the window is destroyed at once.
    if (CDocument* pDoc = GetActiveDocument(); pDoc != nullptr && !pDoc->CanCloseFrame(this))
        return;
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    // The filter holds a pointer to this frame and sees every key press, so it goes before the
    // frame does.
    if (m_pAcceleratorFilter != nullptr) {
        qApp->removeEventFilter(m_pAcceleratorFilter);
        delete m_pAcceleratorFilter;
        m_pAcceleratorFilter = nullptr;
    }
    // The list only refers to the menus; they belong to the menu bar.
    m_menus.clear();
    if (CWinApp* pApp = AfxGetApp())
        pApp->MainWindowDestroyed(this);
    CWnd::OnDestroy();
}

// The frame deletes itself, so it must be created with new, and no member may be touched after
// this call.
void CFrameWnd::PostNcDestroy() {
    delete this;
}
