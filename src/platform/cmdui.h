#pragma once

#include "wintypes.h"

class CCmdTarget;
class QAction;
class QMenu;

// The state of one menu item, toolbar button or status-bar pane, set by update handlers.
// A command that no update handler touches is enabled exactly when a command handler
// for it exists on the route.
class CCmdUI {
public:
    explicit CCmdUI(UINT nID) : m_nID(nID) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    // A menu item's text, its accelerator after a tab.
    virtual void SetText(const CString& strText);

    // Asks pTarget's route for the state. With bDisableIfNoHandler, an item that has
    // neither an update handler nor a command handler is disabled.
    void DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);

    UINT m_nID;
    BOOL m_bEnabled = TRUE;
    BOOL m_bEnableChanged = FALSE;
    // The menu item or toolbar button being updated and the menu holding it, if any.
    QAction* m_pAction = nullptr;
    QMenu* m_pMenu = nullptr;
};

// Updates a menu item or toolbar button.
class CActionCmdUI : public CCmdUI {
public:
    CActionCmdUI(UINT nID, QAction* pAction, QMenu* pMenu);
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetText(const CString& strText) override;
};
