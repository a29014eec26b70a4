/*
 * Ties a window to a document and a frame for as long as the window lives. OnCreate joins the
 * document named in the creation context, a mouse press makes the view active, and commands it
 * does not handle go on to the document. On the way out OnDestroy gives up the active role,
 * PostNcDestroy deletes the object, and the destructor leaves the document.
 */
#include "view.h"

#include "cmdui.h"
#include "createcontext.h"
#include "dc.h"
#include "document.h"
#include "framewnd.h"
#include "splitterwnd.h"

#include <QWidget>

CView::~CView() {
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

const CCommandMap* CView::GetCommandMap() const {
    static const CCommandEntry entries[] = {
        OnCommand(ID_WINDOW_SPLIT, &CView::OnSplitCmd),
        OnUpdateCommand(ID_WINDOW_SPLIT, &CView::OnUpdateSplitCmd),
        OnCommandRange(ID_NEXT_PANE, ID_PREV_PANE, &CView::OnNextPaneCmd),
        OnUpdateCommandRange(ID_NEXT_PANE, ID_PREV_PANE, &CView::OnUpdateNextPaneMenu),
    };
    static const CCommandMap map{CWnd::GetCommandMap(), entries};
    return &map;
}

BOOL CView::OnCmdMsg(UINT nID, CommandCode nCode, CCmdUI* pCmdUI) {
    if (CWnd::OnCmdMsg(nID, nCode, pCmdUI))
        return TRUE;
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pCmdUI);
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    GetClientWidget()->setMouseTracking(true);
    GetClientWidget()->setFocusPolicy(Qt::ClickFocus);
    // What is not erased keeps the pixels it had.
    GetClientWidget()->setAttribute(Qt::WA_OpaquePaintEvent);
    if (lpCreateStruct->pContext != nullptr && lpCreateStruct->pContext->m_pCurrentDoc != nullptr)
        lpCreateStruct->pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    // Done while the window still has its parent frame, so the frame does not keep a pointer to a
    // view about to be deleted.
    if (CFrameWnd* pFrame = GetParentFrame(); pFrame != nullptr && pFrame->GetActiveView() == this)
        pFrame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

// The object must therefore come from new, and nothing may touch it after this call.
void CView::PostNcDestroy() {
    delete this;
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0);
}

void CView::OnUpdate(CView*, LPARAM) {
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView*, CView*) {
    if (bActivate)
        SetFocus();
}

void CView::OnPaint() {
    CDC dc(GetClientWidget());
    // Without erasing, the old pixels stay, because OnCreate set WA_OpaquePaintEvent; OnDraw then
    // has to cover whatever must change.
    if (PaintErasesBackground()) {
        CRect rect;
        GetClientRect(&rect);
        dc.FillSolidRect(rect, ::GetSysColor(COLOR_WINDOW));
    }
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnPrepareDC(CDC*) {}

// A press in the view that is already active changes nothing, so OnActivateView is not set off
// again from here.
void CView::OnMouseActivate() {
    if (CFrameWnd* pFrame = GetParentFrame(); pFrame != nullptr && pFrame->GetActiveView() != this)
        pFrame->SetActiveView(this);
}

CSplitterWnd* CView::GetParentSplitter() const {
    // Looks at the direct parent only; a view placed straight in a frame gives null, which also
    // disables the split command.
    return dynamic_cast<CSplitterWnd*>(GetParent());
}

void CView::OnSplitCmd() {
    if (CSplitterWnd* pSplitter = GetParentSplitter())
        pSplitter->DoKeyboardSplit();
}

void CView::OnUpdateSplitCmd(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetParentSplitter() != nullptr);
}

void CView::OnNextPaneCmd(UINT nID) {
    // One handler serves both ids of the range; the argument is true for going backwards.
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->ActivateNextPane(nID == ID_PREV_PANE);
}

void CView::OnUpdateNextPaneMenu(CCmdUI* pCmdUI) {
    const CFrameWnd* pFrame = GetParentFrame();
    pCmdUI->Enable(pFrame != nullptr && pFrame->GetPaneViews().size() > 1);
}
