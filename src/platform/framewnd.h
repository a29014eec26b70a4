#pragma once

#include "resources.h"
#include "wnd.h"

#include <optional>
#include <vector>

class CControlBar;
class CDocument;
class CStatusBar;
class CView;
class QMenu;
class QObject;

// The main window: menu, accelerators and icon from one resource id, control bars along
// its edges, and the client window (id AFX_IDW_PANE_FIRST) in the rest. Commands from the
// menu, the toolbar and the accelerators run only while enabled, and go to the active view
// (which passes them on to its document), then to the frame, then to the application.
class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                   CCreateContext* pContext);

    CView* GetActiveView() const { return m_pViewActive; }
    // With bNotify the views hear of it through OnActivateView.
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    CDocument* GetActiveDocument() const;
    // The panes in order: splitter panes row by row, nested splitters in place.
    std::vector<CView*> GetPaneViews() const;
    // F6 and Shift+F6: the next or previous pane becomes the active view.
    void ActivateNextPane(bool bPrevious);

    // The whole window, frame and caption included, at (x, y) and nWidth x nHeight. A window
    // manager tells the frame's size only once it has framed the window, so the size is
    // corrected then.
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) override;

    void SetTitle(const CString& strTitle) { m_strTitle = strTitle; }
    const CString& GetTitle() const { return m_strTitle; }
    // The caption: the title, after the document's title while the style asks for it. Idle
    // time asks again, so the caption follows the document.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);

    void EnableDocking(DWORD dwDockStyle);
    void DockControlBar(CControlBar* pBar);
    // Puts a newly created bar along its edge.
    void AddControlBar(CControlBar* pBar);
    CControlBar* GetControlBar(UINT nID) const;
    CStatusBar* GetMessageBar() const;
    // Shows strText, in the interface's language, in the status bar's message pane.
    void SetMessageText(const CString& strText);
    // Shows strText there for nMilliseconds, then the idle text, unless another text came
    // in the meantime.
    void ShowMessageFor(const CString& strText, int nMilliseconds);

    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);

    BOOL OnCmdMsg(UINT nID, CommandCode nCode, CCmdUI* pCmdUI) override;
    // What a menu item, toolbar button or accelerator does: runs the command if its route
    // has it enabled. FALSE when it was not run.
    BOOL OnCommand(UINT nID);
    // Closes the window as the close box does.
    void SendClose();
    // Idle time: the toolbar buttons and the status-bar indicators follow the current
    // route; a menu does as it opens.
    void OnIdleUpdateCmdUI();

    // The accelerator of a key press (Qt key and modifiers), or 0.
    UINT FindAccelerator(int nQtKey, int nQtModifiers) const;

    DWORD m_dwStyle = 0;

protected:
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // By default creates one view of the context's class as the client window.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);

    QWidget* CreateWidget(QWidget* pParent) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnClose() override;
    void OnDestroy() override;
    void PostNcDestroy() override;

    // Framework frame commands.
    void OnBarCheck(UINT nID);
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    void OnUpdateKeyIndicator(CCmdUI* pCmdUI);

    const CCommandMap* GetCommandMap() const override;

private:
    friend class CFrameWidget;
    // Gives the frame the placed rectangle once the frame's size is known; FALSE while
    // it is not (no window manager, or not framed yet).
    bool KeepPlacement();

    void LoadMenu(UINT nIDResource);
    void AddMenuItems(QMenu* pMenu, const std::vector<CMenuTemplate>& items);
    void UpdateMenu(QMenu* pMenu);

    CString m_strTitle;
    UINT m_nIDResource = 0;
    CView* m_pViewActive = nullptr;
    DWORD m_dwDockStyle = 0;
    std::vector<QMenu*> m_menus;
    std::vector<CAccelerator> m_accelerators;
    QObject* m_pAcceleratorFilter = nullptr;
    // The frame rectangle of the last MoveWindow while its size still waits for the frame.
    std::optional<CRect> m_placement;
};
