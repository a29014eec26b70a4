// The main window as a designer meets it: the caption names the file, a save says so, the
// overlay commands reach the map view from any pane, and every menu's access keys differ.

#include "editfixture.h"
#include "modalanswers.h"
#include "statusbar.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <map>

namespace {

constexpr const char* pszTitle = " - Tarvel version 1.01 in 2008.07.09";

class WindowTest : public EditTest {
protected:
    QString Caption() const {
        Idle();
        return Frame()->GetSafeHwnd()->windowTitle();
    }
    QString MessagePane() const {
        CStatusBar* pBar = Frame()->GetMessageBar();
        return pBar->GetPaneText(pBar->CommandToIndex(ID_SEPARATOR));
    }
};

TEST_F(WindowTest, TheCaptionNamesTheFileAndMarksUnsavedChanges) {
    EXPECT_EQ(Caption(), QStringLiteral("start.wok") + pszTitle);
    Click(CPoint(1, 1));
    EXPECT_EQ(Caption(), QStringLiteral("start.wok*") + pszTitle);
    // Undone back to the saved map, nothing is unsaved; a new edit marks it again.
    MenuItem(ID_EDIT_UNDO)->trigger();
    EXPECT_EQ(Caption(), QStringLiteral("start.wok") + pszTitle);
    Click(CPoint(2, 1));
    EXPECT_EQ(Caption(), QStringLiteral("start.wok*") + pszTitle);

    // Saved as another file: its name, and the status bar says so for a while.
    const QString strPath = m_folder.file(QStringLiteral("level.wok"));
    {
        ModalAnswers answers({ChooseFile(strPath)});
        MenuItem(ID_FILE_SAVE_AS)->trigger();
        ASSERT_EQ(answers.Answered(), 1);
    }
    EXPECT_EQ(Caption(), QStringLiteral("level.wok") + pszTitle);
    EXPECT_EQ(MessagePane(), QStringLiteral("Saved level.wok"));
    QTRY_COMPARE_WITH_TIMEOUT(MessagePane(), QStringLiteral("Ready"), 8000);

    // Ctrl+S says it too.
    Click(CPoint(3, 1));
    QTest::keyClick(PaletteWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(MessagePane(), QStringLiteral("Saved level.wok"));
    EXPECT_EQ(Caption(), QStringLiteral("level.wok") + pszTitle);
}

TEST_F(WindowTest, AMapNeverSavedIsUntitled) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Caption(), QStringLiteral("untitled") + pszTitle);
    Doc()->SetModifiedFlag();
    EXPECT_EQ(Caption(), QStringLiteral("untitled*") + pszTitle);
}

TEST_F(WindowTest, TheOverlayAndGridCommandsReachTheMapViewFromEveryPaneCheckedAsItShows) {
    CWnd* panes[] = {Frame()->m_wndSplitterLeft.GetPane(0, 0),
                     Frame()->m_wndSplitterLeft.GetPane(1, 0), View()};
    const struct {
        UINT nID;
        int nMode;
    } overlays[] = {{ID_SHOW_MAP_TILE1, CTarvelView::OVERLAY_TILE1},
                    {ID_SHOW_MAP_TILE2, CTarvelView::OVERLAY_TILE2},
                    {ID_SHOW_MAP_OBJECT, CTarvelView::OVERLAY_OBJECT},
                    {ID_SHOW_MAP_ATTR, CTarvelView::OVERLAY_ATTR}};
    const auto checked = [&](UINT nID) {
        Idle();
        const bool bButton = Button(nID)->isChecked();
        EXPECT_EQ(MenuItem(nID)->isChecked(), bButton) << nID;
        EXPECT_TRUE(Button(nID)->isEnabled()) << nID;
        return bButton;
    };
    for (CWnd* pPane : panes) {
        ClickPane(pPane);
        ASSERT_EQ(Frame()->GetActiveView(), pPane);
        for (const auto& overlay : overlays) {
            SCOPED_TRACE(overlay.nID);
            Button(overlay.nID)->trigger();
            EXPECT_EQ(View()->m_nOverlayMode, overlay.nMode);
            for (const auto& other : overlays)
                EXPECT_EQ(checked(other.nID), other.nID == overlay.nID);
        }
        // The shown overlay chosen again: none.
        MenuItem(ID_SHOW_MAP_ATTR)->trigger();
        EXPECT_EQ(View()->m_nOverlayMode, CTarvelView::OVERLAY_NONE);
        EXPECT_FALSE(checked(ID_SHOW_MAP_ATTR));

        const bool bGrid = View()->m_bShowGrid;
        EXPECT_EQ(checked(ID_SHOW_MAP_GRID), bGrid);
        Button(ID_SHOW_MAP_GRID)->trigger();
        EXPECT_EQ(View()->m_bShowGrid, !bGrid);
        EXPECT_EQ(checked(ID_SHOW_MAP_GRID), !bGrid);
    }
}

// The letter after each lone '&' of a menu text, lower-cased; none for a text without one.
QChar AccessKey(const QString& strText) {
    for (qsizetype i = 0; i + 1 < strText.size(); ++i) {
        if (strText[i] != QLatin1Char('&'))
            continue;
        if (strText[i + 1] != QLatin1Char('&'))
            return strText[i + 1].toLower();
        ++i;
    }
    return {};
}

// Every access key of the items differs from the others', and so within each submenu.
void ExpectUniqueAccessKeys(const QString& strMenu, const QList<QAction*>& actions) {
    std::map<QChar, QString> taken;
    for (QAction* pAction : actions) {
        if (pAction->isSeparator() || !pAction->isVisible())
            continue;
        if (QMenu* pSubMenu = pAction->menu())
            ExpectUniqueAccessKeys(pAction->text(), pSubMenu->actions());
        const QChar key = AccessKey(pAction->text());
        if (key.isNull())
            continue;
        const auto [it, bNew] = taken.emplace(key, pAction->text());
        EXPECT_TRUE(bNew) << strMenu.toStdString() << ": " << it->second.toStdString() << " and "
                          << pAction->text().toStdString();
    }
}

TEST_F(WindowTest, EveryMenusAccessKeysDiffer) {
    auto* pWindow = static_cast<QMainWindow*>(Frame()->GetSafeHwnd());
    const QList<QAction*> menus = pWindow->menuBar()->actions();
    // Opened, as the user sees them: the items' texts follow the route.
    for (QAction* pMenu : menus)
        emit pMenu->menu()->aboutToShow();
    ExpectUniqueAccessKeys(QStringLiteral("menu bar"), menus);
    // Alt+F, X still exits.
    QMenu* pFile = menus.front()->menu();
    QAction* pExit = nullptr;
    for (QAction* pAction : pFile->actions()) {
        if (AccessKey(pAction->text()) == QLatin1Char('x'))
            pExit = pAction;
    }
    ASSERT_NE(pExit, nullptr);
    EXPECT_EQ(pExit->data().toUInt(), ID_APP_EXIT);
}

} // namespace
