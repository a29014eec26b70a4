/*
 * Shows a status bar as a row of labels in a QStatusBar. SetIndicators builds a label and a Pane
 * record for each id; from then on the record holds the text and enabled state, and ShowPane
 * copies them to the label. During command updates OnUpdateCmdUI sends a CStatusPaneCmdUI for each
 * pane with an id to the target, and what the handler sets comes back through EnablePane and
 * SetPaneText. Widths are fixed when the panes are made, so a new text never shifts its
 * neighbours.
 */
#include "statusbar.h"

#include "cmdui.h"
#include "framewnd.h"
#include "resources.h"
#include "wndwidget.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>

namespace {

// A pane's state as its update handler sets it: enabled or not, and its text.
class CStatusPaneCmdUI : public CCmdUI {
public:
    CStatusPaneCmdUI(UINT nID, CStatusBar* pBar, int nIndex)
        : CCmdUI(nID), m_pBar(pBar), m_nIndex(nIndex) {}
    void Enable(BOOL bOn) override {
        CCmdUI::Enable(bOn);
        m_pBar->EnablePane(m_nIndex, bOn);
    }
    // Updates run again and again with mostly the same text; the comparison keeps the label from
    // being set each time.
    void SetText(const CString& strText) override {
        if (m_pBar->GetPaneText(m_nIndex) != strText)
            m_pBar->SetPaneText(m_nIndex, strText);
    }

private:
    CStatusBar* m_pBar;
    int m_nIndex;
};

// Room for the pane's sunken border and a little space on both sides of the text.
constexpr int nPaneMargin = 4;
// Between two panes.
constexpr int nPaneGap = 2;

} // namespace

// The panes side by side at their own widths. The strip asks for their total width but
// takes what the bar gives it: panes past its right edge are clipped, so the status bar
// never makes the window wider.
class CPaneStrip : public QWidget {
public:
    using QWidget::QWidget;

    // The label needs its final width before it comes here, because LayOut and sizeHint read
    // width() and never set it to anything else.
    void AddPane(QLabel* pLabel) {
        m_panes.push_back(pLabel);
        updateGeometry();
        LayOut();
    }
    // Gaps count only between panes: widths of 40 and 30 give 40 + 2 + 30 = 72.
    QSize sizeHint() const override {
        int nWidth = 0;
        int nHeight = 0;
        for (const QLabel* pLabel : m_panes) {
            nWidth += (nWidth != 0 ? nPaneGap : 0) + pLabel->width();
            nHeight = std::max(nHeight, pLabel->sizeHint().height());
        }
        return {nWidth, nHeight};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent*) override { LayOut(); }

private:
    void LayOut() {
        int x = 0;
        for (QLabel* pLabel : m_panes) {
            pLabel->setGeometry(x, 0, pLabel->width(), height());
            x += pLabel->width() + nPaneGap;
        }
    }

    std::vector<QLabel*> m_panes;
};

QWidget* CStatusBar::CreateWidget(QWidget* pParent) {
    return new CWndWidget<QStatusBar>(this, pParent);
}

// Under a parent that is not a CFrameWnd the bar is still created, but no frame is told of it.
BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    m_dwBarStyle = dwStyle;
    if (!CWnd::Create(pParentWnd, nID, CRect(), dwStyle))
        return FALSE;
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(pParentWnd))
        pFrame->AddControlBar(this);
    return TRUE;
}

// Needs the window from Create. It may be called again, and then replaces all panes, losing their
// texts and states.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    auto* pBar = static_cast<QStatusBar*>(GetSafeHwnd());
    if (pBar == nullptr)
        return FALSE;
    // Deleting the strip also deletes its child labels, so the records that point to them must be
    // cleared right after.
    delete m_pPaneStrip;
    m_panes.clear();
    m_pPaneStrip = new CPaneStrip(pBar);
    // The stretch of 1 gives the strip the bar's free width, so it shows as many panes as fit.
    pBar->addWidget(m_pPaneStrip, 1);
    for (int i = 0; i < nIDCount; ++i) {
        const UINT nID = lpIDArray[i];
        auto* pLabel = new QLabel(m_pPaneStrip);
        pLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pLabel->setIndent(nPaneMargin / 2);
        // Without this, QLabel could take a text that contains tags for rich text and format it.
        pLabel->setTextFormat(Qt::PlainText);
        const CString strText = nID != ID_SEPARATOR ? AfxLoadString(nID) : CString();
        int nWidth;
        if (nID != ID_SEPARATOR)
            nWidth = pLabel->fontMetrics().horizontalAdvance(strText);
        else
            nWidth = QGuiApplication::primaryScreen()->geometry().width() / 4;
        // The frame style has to be set before frameWidth() is read. A string 25 pixels wide in a
        // 1-pixel frame gives 25 + 2 + 4 = 31; the indent puts half of the margin on the left.
        pLabel->setFixedWidth(nWidth + 2 * pLabel->frameWidth() + nPaneMargin);
        m_pPaneStrip->AddPane(pLabel);
        m_panes.push_back({nID, strText, TRUE, pLabel});
        ShowPane(m_panes.back());
    }
    return TRUE;
}

// A disabled pane shows nothing but keeps its text in the record, so enabling it brings the text
// back.
void CStatusBar::ShowPane(const Pane& pane) {
    pane.pLabel->setText(pane.bEnabled ? pane.strText : CString());
}

// On a disabled pane the text is stored but stays unseen until the pane is enabled.
BOOL CStatusBar::SetPaneText(int nIndex, const CString& strText) {
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    Pane& pane = m_panes[std::size_t(nIndex)];
    pane.strText = strText;
    ShowPane(pane);
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[std::size_t(nIndex)].strText : CString();
}

// If several panes share an id, the first one is found; -1 means there is none.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (m_panes[std::size_t(i)].nID == nIDFind)
            return i;
    }
    return -1;
}

// The 0 for a bad index is also the id of the message pane, so the result alone does not tell the
// two apart.
UINT CStatusBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[std::size_t(nIndex)].nID : 0;
}

int CStatusBar::GetPaneWidth(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[std::size_t(nIndex)].pLabel->width() : 0;
}

void CStatusBar::EnablePane(int nIndex, BOOL bEnable) {
    if (nIndex < 0 || nIndex >= GetCount() || m_panes[std::size_t(nIndex)].bEnabled == bEnable)
        return;
    m_panes[std::size_t(nIndex)].bEnabled = bEnable;
    ShowPane(m_panes[std::size_t(nIndex)]);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget) {
    for (int i = 0; i < GetCount(); ++i) {
        const UINT nID = m_panes[std::size_t(i)].nID;
        // The message pane has no command id to ask about; its text changes only through direct
        // calls to SetPaneText.
        if (nID == ID_SEPARATOR)
            continue;
        CStatusPaneCmdUI state(nID, this, i);
        state.DoUpdate(pTarget, FALSE);
    }
}
