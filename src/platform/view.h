#pragma once

#include "wnd.h"

class CDC;
class CDocument;
class CSplitterWnd;

// A pane showing the document. Created in a frame (or a splitter of it) with the
// creation context that names the document; a mouse press in it makes it the frame's
// active view. Its commands are searched before the document's. It deletes itself when
// its window goes.
class CView : public CWnd {
public:
    CDocument* GetDocument() const { return m_pDocument; }

    // Called once the frame is complete and whenever a new document is opened into it.
    virtual void OnInitialUpdate();
    // The document changed: repaints by default.
    virtual void OnUpdate(CView* pSender, LPARAM lHint);
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

    BOOL OnCmdMsg(UINT nID, CommandCode nCode, CCmdUI* pCmdUI) override;

    CSplitterWnd* GetParentSplitter() const;

    ~CView() override;

    // Before each OnDraw: sets up the drawing context (a scroll view moves its origin).
    virtual void OnPrepareDC(CDC* pDC);

protected:
    virtual void OnDraw(CDC* pDC) = 0;

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    // Erases the background with the window colour where asked (see InvalidateRect), then
    // OnPrepareDC and OnDraw.
    void OnPaint() override;
    void OnMouseActivate() override;

    // Framework view commands.
    void OnSplitCmd();
    void OnUpdateSplitCmd(CCmdUI* pCmdUI);
    void OnNextPaneCmd(UINT nID);
    void OnUpdateNextPaneMenu(CCmdUI* pCmdUI);

    const CCommandMap* GetCommandMap() const override;

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};
