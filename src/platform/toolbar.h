#pragma once

#include "controlbar.h"

#include <vector>

class QAction;

// A row of buttons, each a command: picture from the toolbar resource, tooltip and
// status-bar prompt from the command's string ("prompt\ntooltip").
class CToolBar : public CControlBar {
public:
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, const CRect& rcBorders,
                  UINT nID);
    BOOL LoadToolBar(UINT nIDResource);
    void OnUpdateCmdUI(CFrameWnd* pTarget) override;

    // The button of command nID, or null.
    QAction* GetButton(UINT nID) const;

protected:
    QWidget* CreateWidget(QWidget* pParent) override;

private:
    std::vector<std::pair<UINT, QAction*>> m_buttons;
};
