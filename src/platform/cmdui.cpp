/*
 * Carries a command's state from its update handler to a menu item or toolbar button, and probes
 * for a command handler when the update left the enabled state untouched.
 */
#include "cmdui.h"

#include "cmdtarget.h"

#include <QAction>

void CCmdUI::Enable(BOOL bOn) {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int) {}

void CCmdUI::SetText(const CString&) {}

void CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler) {
    m_bEnableChanged = FALSE;
    pTarget->OnCmdMsg(m_nID, CommandCode::update, this);
    // An update handler that sets only a check or a text leaves the flag FALSE, so the probe still
    // decides.
    if (bDisableIfNoHandler && !m_bEnableChanged)
        Enable(pTarget->OnCmdMsg(m_nID, CommandCode::probe, nullptr));
}

CActionCmdUI::CActionCmdUI(UINT nID, QAction* pAction, QMenu* pMenu) : CCmdUI(nID) {
    m_pAction = pAction;
    m_pMenu = pMenu;
}

void CActionCmdUI::Enable(BOOL bOn) {
    CCmdUI::Enable(bOn);
    m_pAction->setEnabled(bOn);
}

void CActionCmdUI::SetCheck(int nCheck) {
    m_pAction->setCheckable(true);
    m_pAction->setChecked(nCheck != 0);
}

void CActionCmdUI::SetText(const CString& strText) {
    if (m_pAction->text() != strText)
        m_pAction->setText(strText);
}
