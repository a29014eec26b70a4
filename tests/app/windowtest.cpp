// The main window as a designer meets it: the caption names the file, a save says so, the
// overlay commands reach the map view from any pane, and every menu's access keys differ.

#include "editfixture.h"
#include "modalanswers.h"
#include "statusbar.h"
#include "widgetprobes.h"

#include <QAbstractScrollArea>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

#include <map>

namespace {

constexpr const char* pszTitle = " - Tarvel version 1.01 in 2008.07.09";

class WindowTest : public EditTest {
protected:
    // The English texts of the window; the Korean ones are checked with the language.
    LocaleScope m_english{QLocale::English};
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

TEST_F(WindowTest, EveryMenusAccessKeysDifferInEnglishAndInKorean) {
    for (const QLocale::Language language : {QLocale::English, QLocale::Korean}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        const LocaleScope locale(language);
        ASSERT_TRUE(Start());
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
}

// The editor on a map over a tileset of 12 x 13 tiles of 20 pixels (156 tiles, a grid of
// 264 x 286 pixels in the palette), each tile one colour of its own.
class PaletteTest : public ShellTest {
protected:
    static constexpr int nCell = 20;
    static constexpr int nTileCols = 12;
    static constexpr int nTileRows = 13;

    static QRgb TileColour(int nCol, int nRow) { return qRgb(nCol * 20, nRow * 18, 100); }

    void SetUp() override {
        ShellTest::SetUp();
        QImage tiles(nTileCols * nCell, nTileRows * nCell, QImage::Format_RGB32);
        for (int y = 0; y < tiles.height(); ++y)
            for (int x = 0; x < tiles.width(); ++x)
                tiles.setPixel(x, y, TileColour(x / nCell, y / nCell));
        ASSERT_TRUE(tiles.save(m_folder.file(QStringLiteral("tiles.png"))));
        CTarvelDoc map;
        map.m_strTilesetPath = QStringLiteral("tiles.png");
        CMapShape shape = map.Shape();
        shape.nMapCols = 30;
        shape.nMapRows = 20;
        shape.nCellWidth = shape.nCellHeight = nCell;
        shape.nTileCols = nTileCols;
        shape.nTileRows = nTileRows;
        ReshapeFixture(map, shape, FixtureArrays::zeroMap);
        // Cell (2, 2) holds the last tile, (11, 12).
        FixtureWriter(map).MapCells()[2 * 20 + 2] =
            MakeCellWord(BYTE(nTileCols * nTileRows), 0, 0, 0);
        map.SaveWorkFileAs(m_folder.file(QStringLiteral("palette.wok")));
        ASSERT_TRUE(Start({m_folder.file(QStringLiteral("palette.wok"))}));
        Idle();
    }

    CWnd* PalettePane() const { return Frame()->m_wndSplitterLeft.GetPane(0, 0); }
    QAbstractScrollArea* PaletteArea() const {
        return static_cast<QAbstractScrollArea*>(PalettePane()->GetSafeHwnd());
    }
    QSize PaneSize(int nRow) const {
        return Frame()->m_wndSplitterLeft.GetPane(nRow, 0)->GetSafeHwnd()->size();
    }
    void ResizeWindow(int nWidth, int nHeight) const {
        Frame()->MoveWindow(0, 0, nWidth, nHeight);
        Idle();
    }
    // Whether the palette shows tile (nCol, nRow) whole, as its pixels say.
    bool ShowsTile(int nCol, int nRow) const {
        const QImage shown = ShownPixels(PalettePane()->GetClientWidget());
        const CPoint pos = static_cast<CScrollView*>(PalettePane())->GetScrollPosition();
        const int nPitch = nCell + 2;
        for (const QPoint corner : {QPoint(0, 0), QPoint(nCell - 1, nCell - 1)}) {
            const QPoint point = QPoint(nCol * nPitch - pos.x, nRow * nPitch - pos.y) + corner;
            if (!shown.rect().contains(point) || shown.pixel(point) != TileColour(nCol, nRow))
                return false;
        }
        return true;
    }
};

TEST_F(PaletteTest, ThePaletteGrowsWithTheWindowAndTheLeftColumnShowingMoreOfTheTileset) {
    const QSize palette = PaneSize(0);
    const QSize panel = PaneSize(1);
    EXPECT_EQ(palette, QSize(220, 220));
    EXPECT_TRUE(ShowsTile(8, 8));
    EXPECT_FALSE(ShowsTile(8, 12));

    ResizeWindow(1600, 1000);
    EXPECT_EQ(PaneSize(0), QSize(220, 470));
    EXPECT_EQ(PaneSize(1), panel);
    EXPECT_TRUE(ShowsTile(8, 12));
    EXPECT_FALSE(ShowsTile(11, 12));
    EXPECT_FALSE(PaletteArea()->verticalScrollBar()->isVisible());

    // A wider left column shows the last columns too.
    Frame()->m_wndSplitterMain.SetColumnInfo(0, 300, 20);
    Idle();
    EXPECT_EQ(PaneSize(0), QSize(300, 470));
    EXPECT_TRUE(ShowsTile(11, 12));
    EXPECT_FALSE(PaletteArea()->horizontalScrollBar()->isVisible());

    // Back at the opening size, the palette is as it was; the bar dragged in the large
    // window is where the next start puts it, less what the window added.
    ResizeWindow(980, 750);
    EXPECT_EQ(PaneSize(0).height(), 220);
    EXPECT_EQ(PaneSize(1).height(), panel.height());
    ResizeWindow(1600, 1000);
    Frame()->m_wndSplitterLeft.SetRowInfo(0, 400, 10);
    Idle();
    Stop();
    ASSERT_TRUE(Start());
    Idle();
    EXPECT_EQ(PaneSize(0).height(), 150);
}

TEST_F(PaletteTest, APickFromTheMapScrollsThePaletteToThePickedTile) {
    ASSERT_FALSE(ShowsTile(11, 12));
    // Ctrl+click on cell (2, 2) of the map view picks its Tile1.
    QWidget* pMap = Frame()->m_wndSplitterMain.GetPane(0, 1)->GetClientWidget();
    QTest::mouseClick(pMap, Qt::LeftButton, Qt::ControlModifier,
                      QPoint(2 * nCell + nCell / 2, 2 * nCell + nCell / 2));
    EXPECT_EQ(Doc()->m_nSelCol, 11);
    EXPECT_EQ(Doc()->m_nSelRow, 12);
    Idle();
    EXPECT_TRUE(ShowsTile(11, 12));
}

} // namespace
