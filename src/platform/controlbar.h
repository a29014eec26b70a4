#pragma once

#include "wnd.h"

class CFrameWnd;

// A bar along an edge of a frame (toolbar, status bar); shown or hidden by the View menu.
class CControlBar : public CWnd {
public:
    // Updates the bar's buttons or panes from pTarget's command route.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget) = 0;
    virtual void EnableDocking(DWORD dwDockStyle);

    DWORD m_dwBarStyle = 0;
};
