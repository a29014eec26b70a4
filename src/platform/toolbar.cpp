/*
 * Fills a Qt tool bar from a table of command ids and sends its clicks to the parent frame as
 * commands. CreateEx has to run before LoadToolBar, which needs the widget and the stored style
 * bits. LoadToolBar records the actions in m_buttons, the list that GetButton searches and
 * OnUpdateCmdUI walks to refresh the buttons against a target.
 */
#include "toolbar.h"

#include "cmdui.h"
#include "framewnd.h"
#include "resourceimage.h"
#include "resources.h"
#include "translation.h"
#include "winapp.h"
#include "wndwidget.h"

#include <QAction>
#include <QToolBar>

QWidget* CToolBar::CreateWidget(QWidget* pParent) {
    return new CWndWidget<QToolBar>(this, pParent);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, const CRect&,
                        UINT nID) {
    m_dwBarStyle = dwStyle;
    // Create calls CreateWidget above, so the handle is a QToolBar and the static_cast below
    // holds.
    if (!Create(pParentWnd, nID, CRect(), dwStyle))
        return FALSE;
    auto* pToolBar = static_cast<QToolBar*>(GetSafeHwnd());
    pToolBar->setObjectName(QStringLiteral("toolbar%1").arg(nID));
    pToolBar->setMovable((dwStyle & CBRS_GRIPPER) != 0);
    pToolBar->setFloatable((dwStyle & CBRS_SIZE_DYNAMIC) != 0);
    pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    pToolBar->setAutoFillBackground(true);
    (void)dwCtrlStyle; // Qt's tool buttons are flat already
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(pParentWnd))
        pFrame->AddControlBar(this);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
    const auto& toolBars = AfxGetResources().toolBars;
    const auto it = toolBars.find(nIDResource);
    if (it == toolBars.end() || GetSafeHwnd() == nullptr)
        return FALSE;
    const CToolBarTemplate& bar = it->second;
    // Separators (id 0) have no picture in the strip. Ids 5, 0, 6 at a button width of 16 give two
    // images and a strip 32 wide, and the second button is cut from x = 16.
    int nImages = 0;
    for (const UINT nID : bar.buttons)
        nImages += nID != 0 ? 1 : 0;
    const QImage strip = DrawResourceImage(bar.nButtonWidth * nImages, bar.nButtonHeight,
                                           [&](CDC& dc) { bar.pfnDrawImages(dc); });

    auto* pToolBar = static_cast<QToolBar*>(GetSafeHwnd());
    pToolBar->setIconSize(QSize(bar.nButtonWidth, bar.nButtonHeight));
    int nImage = 0;
    for (const UINT nID : bar.buttons) {
        if (nID == 0) {
            pToolBar->addSeparator();
            continue;
        }
        const QPixmap picture = QPixmap::fromImage(
            strip.copy(nImage++ * bar.nButtonWidth, 0, bar.nButtonWidth, bar.nButtonHeight));
        QAction* pAction = pToolBar->addAction(QIcon(picture), {});
        pAction->setData(nID);
        CTranslation::ShowPrompt(pAction, nID, true);
        if (!(m_dwBarStyle & CBRS_FLYBY))
            pAction->setStatusTip({});
        if (!(m_dwBarStyle & CBRS_TOOLTIPS))
            pAction->setToolTip({});
        // The bar may be gone while its widget waits to be deleted.
        QObject::connect(pAction, &QAction::triggered, pAction, [pToolBar, nID] {
            // Looked up at the click, so a bar already detached from its widget gives null. A bar
            // outside a frame ignores the click too.
            const CWnd* pBar = CWnd::FromHandle(pToolBar);
            if (CFrameWnd* pFrame = pBar != nullptr ? pBar->GetParentFrame() : nullptr)
                AfxCallWndProc([&] { pFrame->OnCommand(nID); });
        });
        // The tool bar widget owns the action; this list only points to it. Separators are not
        // recorded.
        m_buttons.emplace_back(nID, pAction);
    }
    return TRUE;
}

QAction* CToolBar::GetButton(UINT nID) const {
    for (const auto& [nButtonID, pAction] : m_buttons) {
        if (nButtonID == nID)
            return pAction;
    }
    return nullptr;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget) {
    for (const auto& [nID, pAction] : m_buttons) {
        CActionCmdUI state(nID, pAction, nullptr);
        state.DoUpdate(pTarget, TRUE);
    }
}
