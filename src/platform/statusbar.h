#pragma once

#include "controlbar.h"

#include <vector>

class CPaneStrip;
class QLabel;

// A bar of text panes set by index. A pane with an id takes the width of its string
// (loaded by that id) and keeps it; the pane of id 0 is the message pane for prompts and
// "Ready", a quarter of the screen wide. In a narrower window the panes are clipped. Panes whose
// update handler disables them (the lock-key indicators while the key is off) show no text.
class CStatusBar : public CControlBar {
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    // Sets the text of pane nIndex, which the pane shows with the window's next frame: a
    // text changed many times between two frames is painted once.
    BOOL SetPaneText(int nIndex, const CString& strText);
    CString GetPaneText(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    int GetCount() const { return int(m_panes.size()); }
    // The pane's width in pixels.
    int GetPaneWidth(int nIndex) const;
    void EnablePane(int nIndex, BOOL bEnable);

    void OnUpdateCmdUI(CFrameWnd* pTarget) override;

protected:
    QWidget* CreateWidget(QWidget* pParent) override;

private:
    struct Pane {
        UINT nID;
        CString strText;
        BOOL bEnabled;
        QLabel* pLabel;
    };
    void ShowPane(const Pane& pane);

    std::vector<Pane> m_panes;
    CPaneStrip* m_pPaneStrip = nullptr;
};
