/*
 * Drives the running editor through its menus, toolbar, keys, mouse, drops and command line, and
 * checks the window, the document and the files that result. A test calls Start, reaches panes and
 * the document through the fixture, and creates a ModalAnswers before the action that opens a
 * dialog, because the dialog runs while the action is still being triggered. Idle comes between an
 * action and a check that depends on refreshed buttons, captions or painting. Expected values lean
 * on two maps: a new one is 30 columns wide, and one from WriteWorkFile is 7 x 5 with 0x01020304
 * in cell 3.
 */
#include "fixturewriter.h"
#include "shellfixture.h"

#include "aboutdlg.h"
#include "attributeview.h"
#include "currentfolder.h"
#include "modalanswers.h"
#include "pdfpage.h"
#include "recentfilelist.h"
#include "resource.h"
#include "tarveldoc.h"
#include "tarvelview.h"
#include "tileview.h"
#include "widgetprobes.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <cstring>
#include <map>

namespace {

// The pane helpers hold the window's layout in one place: rows 0 to 2 of the left splitter and
// column 1 of the main one. Their casts are unchecked, so a change in the order of the panes must
// be followed here.
CView* Palette(CMainFrame* pFrame) {
    return static_cast<CView*>(pFrame->m_wndSplitterLeft.GetPane(0, 0));
}
CView* AttributePanel(CMainFrame* pFrame) {
    return static_cast<CView*>(pFrame->m_wndSplitterLeft.GetPane(1, 0));
}
CView* LayersPanel(CMainFrame* pFrame) {
    return static_cast<CView*>(pFrame->m_wndSplitterLeft.GetPane(2, 0));
}
CTarvelView* MapView(CMainFrame* pFrame) {
    return static_cast<CTarvelView*>(pFrame->m_wndSplitterMain.GetPane(0, 1));
}

// Drags the splitter's first bar so that its left (or top) edge lies at nPos.
void DragFirstBar(QSplitter* pSplitter, int nPos) {
    // Handle 1 is the bar between the first and the second widget; QSplitter keeps handle 0
    // hidden.
    QSplitterHandle* pHandle = pSplitter->handle(1);
    const QPoint start(pHandle->width() / 2, pHandle->height() / 2);
    QTest::mousePress(pHandle, Qt::LeftButton, {}, start);
    // The mouse keeps its offset into the bar.
    const QPoint edge =
        pSplitter->orientation() == Qt::Horizontal ? QPoint(nPos, 0) : QPoint(0, nPos);
    // The press was at the bar's centre, so the pointer must end that far past nPos. With a bar 6
    // pixels wide and nPos 300, the press is at 3 and the pointer goes to 303, which leaves the
    // left edge at 300. The point is worked out before the move, while the bar still lies in its
    // old place.
    const QPoint target = pHandle->mapFromGlobal(pSplitter->mapToGlobal(edge + start));
    QTest::mouseMove(pHandle, target);
    QTest::mouseRelease(pHandle, Qt::LeftButton, {}, target);
}

// Drags the files over the window's point and drops them there, as the window system
// would; returns whether the window took the drag.
bool DropFiles(QWidget* pWindow, QPoint point, const QStringList& files) {
    // The events keep only a pointer to the data, so it has to live until the drop has been dealt
    // with below.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& strFile : files)
        urls << QUrl::fromLocalFile(strFile);
    data.setUrls(urls);
    // Sending the events to the QWindow instead of a widget lets Qt find the widget under the
    // point itself, as it does for a real drag. The point is therefore in the window's
    // coordinates.
    QWindow* pHandle = pWindow->windowHandle();
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pHandle, &enter);
    // A window system sends no drop to a window that refused the drag, so neither does this.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pHandle, &drop);
    // The drop is dealt with once the drag is over.
    QApplication::processEvents();
    return drop.isAccepted();
}

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    // Counting begins here, so paints from before the counter was made are left out. Qt drops the
    // filter by itself when either object is destroyed.
    explicit PaintCounter(QWidget* pWidget) { pWidget->installEventFilter(this); }
    int Count() const { return m_nPaints; }

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Paint)
            ++m_nPaints;
        // False passes the event on, so the widget still paints while it is counted.
        return false;
    }

private:
    int m_nPaints = 0;
};

// The Qt warnings issued while it lives, but for the offscreen platform's notices.
class QtWarnings {
public:
    // Installing the handler returns the one before it, which is kept both for forwarding messages
    // and for restoring at the end. Only one object may live at a time, since the static pointer
    // names a single collector.
    QtWarnings() : m_previous(qInstallMessageHandler(&Collect)) { s_pCurrent = this; }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;
    ~QtWarnings() {
        // The old handler goes back first; with the pointer cleared before that, a message in
        // between would reach Collect without an object.
        qInstallMessageHandler(m_previous);
        s_pCurrent = nullptr;
    }
    const QStringList& Messages() const { return m_messages; }

private:
    // Qt takes a plain function as its handler, so this is static and finds its object through
    // s_pCurrent.
    static void Collect(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
        if (type == QtWarningMsg && !msg.startsWith(QStringLiteral("This plugin does not support")))
            s_pCurrent->m_messages << msg;
        // Each message goes on to the previous handler, collected or not, so the test log stays
        // complete.
        s_pCurrent->m_previous(type, context, msg);
    }

    static inline QtWarnings* s_pCurrent = nullptr;
    QtMessageHandler m_previous;
    QStringList m_messages;
};

} // namespace

// Checks a first start with empty settings: caption, size, menus, toolbar, active pane, splitter
// sizes and the document behind the panes. The sizes are the defaults, because SetUp gave the test
// a settings folder of its own.
TEST_F(ShellTest, OpensTheMainWindowAsDescribed) {
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    QWidget* pWindow = pFrame->GetSafeHwnd();
    EXPECT_EQ(pWindow->windowTitle(),
              QStringLiteral("untitled - Tarvel version 1.01 in 2008.07.09"));
    EXPECT_EQ(pWindow->frameGeometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(pWindow->frameGeometry().size(), QSize(980, 750));
    EXPECT_TRUE(pWindow->isVisible());

    QStringList menus;
    for (QAction* pAction : static_cast<QMainWindow*>(pWindow)->menuBar()->actions())
        menus << pAction->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "Work", "&Help"}));

    // A 0 stands for a separator, as in the list that the loop below builds from the toolbar's
    // actions, so one comparison covers both the order and the grouping.
    const std::vector<UINT> expectedButtons = {ID_FILE_NEW,
                                               ID_FILE_OPEN,
                                               ID_FILE_SAVE,
                                               0,
                                               ID_EDIT_CUT,
                                               ID_EDIT_COPY,
                                               ID_EDIT_PASTE,
                                               ID_FILE_PRINT,
                                               0,
                                               ID_SHOW_TILE_ATTR,
                                               0,
                                               ID_SHOW_MAP_TILE1,
                                               ID_SHOW_MAP_TILE2,
                                               ID_SHOW_MAP_OBJECT,
                                               ID_SHOW_MAP_ATTR,
                                               ID_ERASER,
                                               ID_SHOW_MAP_GRID,
                                               0,
                                               ID_VIEW_LAYER_TILE1,
                                               ID_VIEW_LAYER_TILE2,
                                               ID_VIEW_LAYER_OBJECT,
                                               ID_KEEP_OTHER_LAYERS,
                                               0,
                                               ID_APP_ABOUT};
    std::vector<UINT> buttons;
    auto* pToolBar = static_cast<QToolBar*>(pFrame->m_wndToolBar.GetSafeHwnd());
    QList<QImage> pictures;
    for (QAction* pAction : pToolBar->actions()) {
        buttons.push_back(pAction->isSeparator() ? 0 : pAction->data().toUInt());
        // Icons are compared as 16 x 15 images, since pixmaps have no comparison by content.
        if (!pAction->isSeparator())
            pictures << pAction->icon().pixmap(16, 15).toImage();
    }
    EXPECT_EQ(buttons, expectedButtons);
    // Nineteen pictures, each drawn and each different.
    ASSERT_EQ(pictures.size(), 19);
    for (int i = 0; i < pictures.size(); ++i) {
        // Each pair is compared once, 19 * 18 / 2 = 171 in all, so a picture used for two buttons
        // or two blank ones would show up.
        for (int j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << i << " " << j;
    }
    EXPECT_EQ(Button(ID_ERASER)->toolTip(),
              QStringLiteral("지우개, 현재 선택한 픽셀 정보를 0으로 초기화"));
    EXPECT_EQ(Button(ID_FILE_NEW)->statusTip(), QStringLiteral("Create a new document"));

    EXPECT_EQ(pFrame->GetActiveView(), Palette(pFrame));
    int nWidth = 0, nMin = 0;
    pFrame->m_wndSplitterMain.GetColumnInfo(0, nWidth, nMin);
    EXPECT_EQ(nWidth, 220);
    EXPECT_EQ(nMin, 20);
    // The same two variables now receive the row's height and its minimum.
    pFrame->m_wndSplitterLeft.GetRowInfo(0, nWidth, nMin);
    EXPECT_EQ(nWidth, 220);
    EXPECT_EQ(nMin, 10);
    EXPECT_EQ(MapView(pFrame)->GetDocument(), Doc());
    EXPECT_EQ(AttributePanel(pFrame)->GetDocument(), Doc());
}

// Counts paints through a filter on the application, which sees the events of all widgets. It has
// to be installed before Start, because the controls do not exist until then and their first paint
// is the one in question.
TEST_F(ShellTest, TheFirstWindowPaintsThePanelsControlsOnceInTheirPlaces) {
    struct CPaintCounter : QObject {
        std::map<QObject*, int> paints;
        bool eventFilter(QObject* pObject, QEvent* pEvent) override {
            if (pEvent->type() == QEvent::Paint)
                ++paints[pObject];
            return false;
        }
    } counter;
    qApp->installEventFilter(&counter);
    ASSERT_TRUE(Start());
    // Twice: a control moved while its panel paints would be painted again only then.
    ShownPixels(Frame()->GetSafeHwnd());
    ShownPixels(Frame()->GetSafeHwnd());
    // The filter comes off before the checks, so that nothing painted later adds to the counts.
    qApp->removeEventFilter(&counter);

    auto* pPanel = static_cast<CAttributeView*>(Frame()->m_wndSplitterLeft.GetPane(1, 0));
    // The scroll bar takes the right 20 pixels of the client area; the buttons share what is left.
    const int nWidth = pPanel->m_rcClient.Width() - 20;
    const int nHeight = pPanel->m_rcClient.Height();
    // The places are computed from the panel's own client size, so they hold at whatever height
    // the window gives it. The two stamp buttons split the width without losing a pixel when it is
    // odd: 199 becomes 99 and 100.
    const struct {
        CWnd* pControl;
        QRect place;
    } controls[] = {
        {&pPanel->m_btnAttrToTile, QRect(0, nHeight - 120, nWidth, 20)},
        {&pPanel->m_btnObjectToMap, QRect(0, nHeight - 40, nWidth, 20)},
        {&pPanel->m_btnSingleStamp, QRect(0, nHeight - 20, nWidth / 2, 20)},
        {&pPanel->m_btnMultiStamp, QRect(nWidth / 2, nHeight - 20, nWidth - nWidth / 2, 20)},
        {&pPanel->m_scrollAttr, QRect(nWidth, 0, 20, nHeight)},
    };
    for (const auto& control : controls) {
        QWidget* pWidget = control.pControl->GetSafeHwnd();
        EXPECT_EQ(pWidget->geometry(), control.place) << pWidget->metaObject()->className();
        // Looking up a control that was not painted adds it with 0, so a missing paint fails here
        // just as a second one does.
        EXPECT_EQ(counter.paints[pWidget], 1) << pWidget->metaObject()->className();
    }
}

TEST_F(ShellTest, TheStatusBarHasItsNinePanes) {
    ASSERT_TRUE(Start());
    Idle();
    CStatusBar& bar = Frame()->m_wndStatusBar;
    ASSERT_EQ(bar.GetCount(), 9);
    const QString texts[] = {"Tile1 Number 출력창",
                             "Tile2 Number 출력창",
                             "Tile Attribute 출력창",
                             "Object Number 출력창",
                             "Ready",
                             "100 %",
                             "CAP",
                             "NUM",
                             "SCRL"};
    const UINT ids[] = {101, 102, 103, 104, 0, 105, 59137, 59138, 59139};
    const QFontMetrics metrics = bar.GetSafeHwnd()->fontMetrics();
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(bar.GetItemID(i), ids[i]);
        EXPECT_EQ(bar.GetPaneText(i), texts[i]) << i;
        // Pane 4 carries the messages and takes the spare width, so it is checked apart, against a
        // quarter of the screen.
        if (i != 4) {
            // As wide as the text plus its border, and no wider; the zoom pane as its widest.
            const QString strWidest = i == 5 ? QStringLiteral("12.5 %") : texts[i];
            EXPECT_GE(bar.GetPaneWidth(i), metrics.horizontalAdvance(strWidest)) << i;
            EXPECT_LE(bar.GetPaneWidth(i), metrics.horizontalAdvance(strWidest) + 12) << i;
        }
    }
    EXPECT_GE(bar.GetPaneWidth(4), bar.GetSafeHwnd()->screen()->geometry().width() / 4);

    // A longer text is clipped; the pane keeps its width and shows the text with the next
    // frame, painted once however often it changed since the last.
    const int nWidth = bar.GetPaneWidth(0);
    // Relies on the labels being found in pane order; the text check below would fail if the first
    // were not pane 0.
    auto* pPane = bar.GetSafeHwnd()->findChildren<QLabel*>().at(0);
    // Made after the window has been shown and gone idle, so only paints caused by the two text
    // changes are counted.
    const PaintCounter paints(pPane);
    bar.SetPaneText(0, QStringLiteral("타일1번호 7"));
    bar.SetPaneText(0, QStringLiteral("타일1번호 123 and a great deal more text"));
    EXPECT_EQ(bar.GetPaneWidth(0), nWidth);
    EXPECT_EQ(pPane->text(), QStringLiteral("타일1번호 123 and a great deal more text"));
    // Setting the text may only schedule a paint. Qt merges the scheduled updates, which is why
    // two changes end in one paint after Idle.
    EXPECT_EQ(paints.Count(), 0) << "painted before the next frame";
    Idle();
    EXPECT_EQ(paints.Count(), 1);
}

// Records the pane widths in the normal window, halves the window to less than the panes need, and
// expects the widths unchanged. The size hints are checked first: a minimum as wide as all the
// panes together would keep the window from shrinking at all.
TEST_F(ShellTest, TheStatusBarPanesAreClippedInANarrowWindowInsteadOfWideningIt) {
    ASSERT_TRUE(Start());
    Idle();
    CStatusBar& bar = Frame()->m_wndStatusBar;
    QWidget* pWindow = Frame()->GetSafeHwnd();
    std::vector<int> widths;
    int nTotal = 0;
    for (int i = 0; i < bar.GetCount(); ++i) {
        widths.push_back(bar.GetPaneWidth(i));
        nTotal += bar.GetPaneWidth(i);
    }
    EXPECT_LT(bar.GetSafeHwnd()->minimumSizeHint().width(), nTotal / 4);
    EXPECT_LT(pWindow->minimumSizeHint().width(), nTotal / 2);

    // Half the panes' total cannot hold them all, so some must be cut off at the edge.
    Frame()->MoveWindow(0, 0, nTotal / 2, 500);
    Idle();
    EXPECT_EQ(pWindow->frameGeometry().width(), nTotal / 2);
    EXPECT_LE(bar.GetSafeHwnd()->width(), nTotal / 2);
    for (int i = 0; i < bar.GetCount(); ++i)
        EXPECT_EQ(bar.GetPaneWidth(i), widths[std::size_t(i)]) << i;
}

// Walks through the panes and, in each, compares the enabled state of the commands with the table.
// MenuItem refreshes its menu by opening it, while the toolbar buttons are refreshed by Idle, so
// Idle must follow the click and precede the checks.
TEST_F(ShellTest, CommandsAreEnabledByTheActivePane) {
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    const UINT everywhere[] = {
        ID_FILE_NEW,       ID_FILE_OPEN,     ID_FILE_SAVE,    ID_FILE_SAVE_AS,   ID_FILE_PRINT,
        ID_ERASER,         ID_APP_ABOUT,     ID_APP_EXIT,     ID_SHOW_MAP_TILE1, ID_SHOW_MAP_OBJECT,
        ID_SHOW_MAP_TILE2, ID_SHOW_MAP_ATTR, ID_SHOW_MAP_GRID};
    const UINT nowhere[] = {ID_EDIT_REDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE};
    // Undo, from any pane, once there is something to undo: the last click is the first
    // to change anything, the palette's pick rewriting tile (0, 0)'s entry.
    struct Case {
        // The palette appears twice on purpose: at the start nothing can be undone, and after the
        // click in the last case its pick can. The order of the cases therefore matters.
        CWnd* pPane;
        bool bPalette;
        bool bUndo;
    } cases[] = {
        {Palette(pFrame), true, false},
        {MapView(pFrame), false, false},
        {AttributePanel(pFrame), false, false},
        {Palette(pFrame), true, true},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        // The start-up pane counts as clicked; every later one is clicked.
        if (!bFirst)
            ClickPane(c.pPane);
        bFirst = false;
        Idle();
        ASSERT_EQ(pFrame->GetActiveView(), c.pPane);
        const auto check = [&](UINT nID, bool bEnabled) {
            if (QAction* pItem = MenuItem(nID)) {
                EXPECT_EQ(pItem->isEnabled(), bEnabled) << "menu " << nID;
            }
            if (QAction* pButton = Button(nID)) {
                EXPECT_EQ(pButton->isEnabled(), bEnabled) << "button " << nID;
            }
            // A command may be only in a menu or only on the toolbar, and the checks above skip
            // the place where it is missing. Without this line an identifier found in neither
            // would pass untested.
            EXPECT_TRUE(MenuItem(nID) != nullptr || Button(nID) != nullptr) << nID;
        };
        check(ID_SHOW_TILE_ATTR, c.bPalette);
        for (const UINT nID : everywhere)
            check(nID, true);
        for (const UINT nID : nowhere)
            check(nID, false);
        check(ID_EDIT_UNDO, c.bUndo);
    }
}

// Triggers the same command with different panes active. The attribute numbers toggle only while
// the palette is active, whereas the eraser works from the map, the attribute panel and the
// palette.
TEST_F(ShellTest, PaneCommandsReachOnlyTheActivePane) {
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    auto* pPalette = static_cast<CTileView*>(Palette(pFrame));
    CTarvelView* pMap = MapView(pFrame);

    Idle();
    Button(ID_SHOW_TILE_ATTR)->trigger();
    EXPECT_TRUE(pPalette->m_bShowAttrNumbers);
    ClickPane(pMap);
    Idle();
    // False means that nothing on the route handled the command; the flag checked next shows that
    // the palette was not reached either.
    EXPECT_FALSE(pFrame->OnCommand(ID_SHOW_TILE_ATTR));
    EXPECT_TRUE(pPalette->m_bShowAttrNumbers);

    // The eraser reaches the document from every pane.
    for (CWnd* pPane : {static_cast<CWnd*>(pMap), static_cast<CWnd*>(AttributePanel(pFrame)),
                        static_cast<CWnd*>(pPalette)}) {
        ClickPane(pPane);
        // Set after the click, because a click in a pane may itself choose a brush. Both values
        // differ from the -1 and 0 that the eraser leaves, so a command that did nothing would be
        // noticed.
        Doc()->m_nSelCol = 4;
        Doc()->m_dwBrush = 0x01020304;
        Idle();
        Button(ID_ERASER)->trigger();
        EXPECT_EQ(Doc()->m_nSelCol, -1);
        EXPECT_EQ(Doc()->m_dwBrush, 0u);
    }
}

// Sends real key presses to the panes. Save reaches its dialog because the new map has no file
// yet, the edit keys are recognised but have no effect, and F6 goes round the panes.
TEST_F(ShellTest, AcceleratorsFollowTheRouteAndTheEditKeysDoNothing) {
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    QWidget* pPalette = Palette(pFrame)->GetClientWidget();
    {
        // Ctrl+S saves through the save dialog, from the keyboard as from the menu.
        ModalAnswers answers({PressEscape()});
        QTest::keyClick(pPalette, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(answers.Answered(), 1);
    }
    {
        ModalAnswers none;
        const std::pair<Qt::Key, Qt::KeyboardModifiers> deadKeys[] = {
            {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Backspace, Qt::AltModifier},
            {Qt::Key_X, Qt::ControlModifier}, {Qt::Key_Delete, Qt::ShiftModifier},
            {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier},
            {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier}};
        for (const auto& [key, modifiers] : deadKeys) {
            // The key must be bound to a command and that command must still be refused. Checking
            // only for the lack of an effect would also pass if the key were not bound at all.
            EXPECT_NE(pFrame->FindAccelerator(key, int(modifiers)), 0u);
            QTest::keyClick(pPalette, key, modifiers);
            EXPECT_FALSE(pFrame->OnCommand(pFrame->FindAccelerator(key, int(modifiers))));
        }
        Idle();
        EXPECT_EQ(none.Unexpected(), 0);
        EXPECT_EQ(pFrame->GetActiveView(), Palette(pFrame));
    }
    // F6 and Shift+F6 move the active pane.
    QTest::keyClick(pPalette, Qt::Key_F6);
    EXPECT_EQ(pFrame->GetActiveView(), AttributePanel(pFrame));
    QTest::keyClick(AttributePanel(pFrame)->GetClientWidget(), Qt::Key_F6);
    EXPECT_EQ(pFrame->GetActiveView(), LayersPanel(pFrame));
    QTest::keyClick(LayersPanel(pFrame)->GetClientWidget(), Qt::Key_F6);
    EXPECT_EQ(pFrame->GetActiveView(), MapView(pFrame));
    QTest::keyClick(MapView(pFrame)->GetClientWidget(), Qt::Key_F6);
    EXPECT_EQ(pFrame->GetActiveView(), Palette(pFrame));
    QTest::keyClick(pPalette, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(pFrame->GetActiveView(), MapView(pFrame));
}

TEST_F(ShellTest, OpenLoadsTheWorkFileAndNamesItInTheCaption) {
    const QString strPath = WriteWorkFile(QStringLiteral("level1"));
    // Moves the current folder away from the file, so that the check further down proves that
    // opening brought it there.
    CCurrentFolder::Set(QDir::tempPath());
    ASSERT_TRUE(Start());
    {
        ModalAnswers answers({ChooseFile(strPath)});
        MenuItem(ID_FILE_OPEN)->trigger();
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_EQ(Doc()->Shape().nMapCols, 7);
    EXPECT_EQ(Doc()->Shape().nMapRows, 5);
    EXPECT_EQ(Doc()->MapCells()[3], 0x01020304u);
    // The caption is compared only after idle time, which gives the frame a chance to update it.
    Idle();
    EXPECT_EQ(Frame()->GetSafeHwnd()->windowTitle(),
              QStringLiteral("level1.wok - Tarvel version 1.01 in 2008.07.09"));
    EXPECT_EQ(CCurrentFolder::Get(), QFileInfo(m_folder.path()).absoluteFilePath());
    ASSERT_GE(m_pApp->m_pRecentFileList->GetSize(), 1);
    EXPECT_EQ((*m_pApp->m_pRecentFileList)[0], QFileInfo(strPath).absoluteFilePath());
}

// Puts two files on the list in one run and reads them back in the next. The newest comes first,
// so opening first.wok after saving second.wok makes the entries first, second.
TEST_F(ShellTest, TheRecentFileListSurvivesARestartAndOpensItsEntry) {
    const QString strFirst = WriteWorkFile(QStringLiteral("first"));
    ASSERT_TRUE(Start());
    Idle();
    EXPECT_FALSE(MenuItem(ID_FILE_MRU_FILE1)->isEnabled());
    EXPECT_EQ(MenuItem(ID_FILE_MRU_FILE1)->text(), QStringLiteral("Recent File"));
    {
        // Saved under a new name through the dialog, then opened again.
        ModalAnswers answers({ChooseFile(m_folder.file(QStringLiteral("second.wok")))});
        MenuItem(ID_FILE_SAVE_AS)->trigger();
        EXPECT_EQ(answers.Answered(), 1);
    }
    // Saving writes a .map file beside the .wok file, under the same base name.
    ASSERT_TRUE(m_folder.exists(QStringLiteral("second.map")));
    ASSERT_TRUE(m_pApp->OpenDocumentFile(strFirst) != nullptr);
    // Ending the editor writes the settings, from which the next Start reads the list.
    Stop();

    // With another current folder, the entries must still lead to their files, and opening one
    // must bring the folder back.
    CCurrentFolder::Set(QDir::rootPath());
    ASSERT_TRUE(Start());
    Idle();
    QAction* pFirst = MenuItem(ID_FILE_MRU_FILE1);
    ASSERT_TRUE(pFirst->isEnabled());
    EXPECT_TRUE(pFirst->text().startsWith(QStringLiteral("&1 ")));
    EXPECT_TRUE(pFirst->text().endsWith(QStringLiteral("first.wok")));
    QAction* pSecond = MenuItem(ID_FILE_MRU_FILE1 + 1);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_TRUE(pSecond->text().endsWith(QStringLiteral("second.wok")));

    pFirst->trigger();
    EXPECT_EQ(Doc()->Shape().nMapCols, 7);
    EXPECT_EQ(Doc()->MapCells()[3], 0x01020304u);
    EXPECT_EQ(CCurrentFolder::Get(), QFileInfo(m_folder.path()).absoluteFilePath());
}

// Opens three files one after another and compares the whole visible list after each. After the
// second it reads &1 fish&&chips.wok, &2 first.wok.
TEST_F(ShellTest, TheFileMenuShowsTheRecentFilesNewestFirstAsTheyAreOpened) {
    // The expected menu texts are English, and the locale must be set before Start for the
    // interface to follow it.
    const LocaleScope english(QLocale::English);
    // An ampersand is doubled, so that it shows instead of marking an access key.
    const QString names[] = {QStringLiteral("first"), QStringLiteral("fish&chips"),
                             QStringLiteral("third")};
    for (const QString& strName : names)
        WriteWorkFile(strName);
    ASSERT_TRUE(Start());
    Idle();
    // A QPointer turns null when its object is deleted, which is how the check after the loop can
    // tell whether the entry was kept or made anew.
    QPointer<QAction> pSecondEntry;
    QStringList expected;
    for (const QString& strName : names) {
        SCOPED_TRACE(strName.toStdString());
        {
            ModalAnswers answers({ChooseFile(m_folder.file(strName + QStringLiteral(".wok")))});
            MenuItem(ID_FILE_OPEN)->trigger();
            ASSERT_EQ(answers.Answered(), 1);
        }
        // Idle time updates the entries while it walks the menus.
        Idle();
        // The name is copied first, because replace changes the string it is called on.
        expected.prepend(QString(strName).replace("&", "&&") + QStringLiteral(".wok"));
        QStringList shown;
        // Looks one entry further than the three files opened, so a surplus visible entry would
        // make the lists differ.
        for (int i = 0; i < 4; ++i) {
            QAction* pEntry = MenuItem(ID_FILE_MRU_FILE1 + UINT(i));
            if (pEntry != nullptr && pEntry->isVisible())
                shown << pEntry->text();
        }
        QStringList numbered;
        for (int i = 0; i < expected.size(); ++i)
            numbered << QStringLiteral("&%1 %2").arg(i + 1).arg(expected[i]);
        EXPECT_EQ(shown, numbered);
        if (expected.size() == 2)
            pSecondEntry = MenuItem(ID_FILE_MRU_FILE1 + 1);
    }
    // The menu's items stay the same objects as the list changes.
    EXPECT_NE(pSecondEntry, nullptr);

    // In the menu they follow Recent File's place, in order, before the separator and Exit.
    QMenu* pFileMenu = qobject_cast<QMenu*>(MenuItem(ID_FILE_OPEN)->parent());
    ASSERT_NE(pFileMenu, nullptr);
    QStringList order;
    // Hidden actions are left out, so the list holds what a user would see.
    for (QAction* pAction : pFileMenu->actions()) {
        if (pAction->isSeparator())
            order << QStringLiteral("-");
        else if (pAction->isVisible())
            order << pAction->text();
    }
    EXPECT_EQ(order, (QStringList{"&New	Ctrl+N", "&Open...	Ctrl+O", "&Save	Ctrl+S",
                                  "Save &As...", "&Import Tiled Map...", "&Export as Tiled Map...",
                                  "-", "&Print...	Ctrl+P", "-", "&1 third.wok",
                                  "&2 fish&&chips.wok", "&3 first.wok", "-", "E&xit"}));
}

// Opens a file that ends after four bytes. Two dialogs follow each other, the file dialog and the
// error box, and the answers are given in that order.
TEST_F(ShellTest, AFileErrorInACommandIsShownAndTheProgramGoesOn) {
    // The length is given so that exactly these four bytes are written, without the literal's
    // closing zero.
    m_folder.write(QStringLiteral("broken.wok"), QByteArray("\xFF\xFE\xFF\x09", 4));
    ASSERT_TRUE(Start());
    ShownMessage shown;
    {
        ModalAnswers answers({ChooseFile(m_folder.file(QStringLiteral("broken.wok"))),
                              ClickButton(QMessageBox::Ok, &shown)});
        QTest::keyClick(Palette(Frame())->GetClientWidget(), Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(answers.Answered(), 2);
    }
    EXPECT_EQ(shown.strCaption, QStringLiteral("Tarvel"));
    EXPECT_EQ(shown.strText,
              QStringLiteral("broken.wok is not a Tarvel work file. An attempt was made to "
                             "access broken.wok past its end."));
    EXPECT_EQ(shown.nIcon, QMessageBox::Critical);
    // The map is as it was and the editor keeps working.
    EXPECT_EQ(Doc()->Shape().nMapCols, 30);
    ASSERT_NE(m_pApp->m_pMainWnd, nullptr);
    QTest::keyClick(Palette(Frame())->GetClientWidget(), Qt::Key_F6);
    EXPECT_EQ(Frame()->GetActiveView(), AttributePanel(Frame()));
}

// Goes through the answers to the question asked on closing. Yes has two outcomes: with a file
// chosen the map is saved and the window closes, with the save dialog cancelled the window stays
// open and the change is kept. Cases that leave the window open are ended by the next Start, which
// stops the old editor without asking.
TEST_F(ShellTest, ClosingWithUnsavedWorkAsksYesNoOrCancel) {
    struct Case {
        QMessageBox::StandardButton answer;
        bool bSaveChosen; // for Yes: the save dialog is confirmed
        bool bClosed;
        bool bSaved;
    } cases[] = {
        {QMessageBox::Yes, true, true, true},
        {QMessageBox::Yes, false, false, false},
        {QMessageBox::No, false, true, false},
        {QMessageBox::Cancel, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        ASSERT_TRUE(Start());
        Doc()->SetModifiedFlag();
        const QString strSave = m_folder.file(QStringLiteral("kept.wok"));
        // The folder lasts for the whole test, so the file saved by an earlier case would
        // otherwise count as saved in a later one.
        QFile::remove(strSave);
        ShownMessage shown;
        std::vector<ModalAnswers::Answer> steps{ClickButton(c.answer, &shown)};
        // Only Yes leads to a second dialog, hence the two answers expected below in place of one.
        if (c.answer == QMessageBox::Yes)
            steps.push_back(c.bSaveChosen ? ChooseFile(strSave) : PressEscape());
        ModalAnswers answers(std::move(steps));
        // Made after Start, so only warnings from the closing itself are collected.
        const QtWarnings warnings;
        MenuItem(ID_APP_EXIT)->trigger();
        EXPECT_TRUE(warnings.Messages().isEmpty()) << warnings.Messages().join('\n').toStdString();
        EXPECT_EQ(answers.Answered(), int(c.answer == QMessageBox::Yes ? 2 : 1));
        EXPECT_EQ(answers.Unexpected(), 0);
        EXPECT_EQ(shown.strText,
                  QStringLiteral("작업 내용이 저장되지 않았습니다. 저장하시겠습니까?"));
        EXPECT_EQ(shown.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(m_pApp->m_pMainWnd == nullptr, c.bClosed);
        EXPECT_EQ(QFileInfo::exists(strSave), c.bSaved);
        if (!c.bClosed) {
            EXPECT_TRUE(Doc()->IsModified());
        }
    }
}

// Uses real mouse clicks so that the menu is open, and its signal still running, when the command
// closes the window. Triggering the action directly would not bring about that situation.
TEST_F(ShellTest, ExitChosenWithTheMouseInTheFileMenuClosesTheWindow) {
    ASSERT_TRUE(Start());
    Idle();
    auto* pMain = static_cast<QMainWindow*>(Frame()->GetSafeHwnd());
    QMenuBar* pBar = pMain->menuBar();
    QAction* pFile = pBar->actions().at(0);
    QTest::mouseClick(pBar, Qt::LeftButton, {}, pBar->actionGeometry(pFile).center());
    QMenu* pMenu = pFile->menu();
    // The menu needs some time in the event loop to appear, and a click sent earlier would miss
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pMenu->isVisible(); }));
    QAction* pExit = MenuItem(ID_APP_EXIT);
    // The window and the menu will be deleted during the test; these pointers turn null then
    // instead of dangling.
    const QPointer<QWidget> pWindow = pMain;
    const QPointer<QMenu> pMenuAlive = pMenu;
    ModalAnswers none;
    QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pExit).center());
    // The application lets go of the window at once, though the widget itself lives on until the
    // event loop runs.
    EXPECT_EQ(m_pApp->m_pMainWnd, nullptr);
    EXPECT_FALSE(pWindow->isVisible());
    EXPECT_EQ(none.Unexpected(), 0);
    // The menu that ran the command is not deleted inside its own signal, only after it.
    EXPECT_NE(pMenuAlive, nullptr);
    // Running the event loop carries out the deletions that were put off.
    Idle();
    EXPECT_EQ(pWindow, nullptr);
    EXPECT_EQ(pMenuAlive, nullptr);
}

TEST_F(ShellTest, NothingIsAskedWithoutChangesAndAUserSaveClearsTheChange) {
    ASSERT_TRUE(Start());
    Doc()->SetModifiedFlag();
    {
        // The name is given without an extension; the check below expects .wok to have been added.
        ModalAnswers answers({ChooseFile(m_folder.file(QStringLiteral("saved")))});
        MenuItem(ID_FILE_SAVE)->trigger();
    }
    EXPECT_TRUE(m_folder.exists(QStringLiteral("saved.wok")));
    EXPECT_FALSE(Doc()->IsModified());
    // With no answers prepared, a question would be counted as unexpected.
    ModalAnswers none;
    Frame()->SendClose();
    EXPECT_EQ(m_pApp->m_pMainWnd, nullptr);
    EXPECT_EQ(none.Unexpected(), 0);
}

// Tries Open twice on changed work. Cancel at the question stops before the file dialog, so only
// one answer is used; No goes on to the dialog and loads the file.
TEST_F(ShellTest, OpenAsksFirstAndCancelKeepsEverything) {
    const QString strPath = WriteWorkFile(QStringLiteral("other"));
    ASSERT_TRUE(Start());
    Doc()->SetModifiedFlag();
    // A value the other file does not bring along, so the checks can tell whether this map was
    // kept.
    FixtureWriter(*Doc()).MapCells()[0] = 0xAABBCCDD;
    {
        ModalAnswers answers({ClickButton(QMessageBox::Cancel)});
        MenuItem(ID_FILE_OPEN)->trigger();
        EXPECT_EQ(answers.Answered(), 1);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_EQ(Doc()->MapCells()[0], 0xAABBCCDDu);
    EXPECT_TRUE(Doc()->IsModified());
    ModalAnswers more({ClickButton(QMessageBox::No), ChooseFile(strPath)});
    MenuItem(ID_FILE_OPEN)->trigger();
    EXPECT_EQ(more.Answered(), 2);
    EXPECT_EQ(Doc()->Shape().nMapCols, 7);
    EXPECT_FALSE(Doc()->IsModified());
}

// Drops the same file twice on a changed map, over the map view and then over the palette, with
// Cancel and No as the answers. The drop itself is accepted both times, as the question comes
// after it.
TEST_F(ShellTest, AWorkFileDroppedOnAnyPaneOpensAsOpenWould) {
    const QString strPath = WriteWorkFile(QStringLiteral("dropped"));
    ASSERT_TRUE(Start());
    QWidget* pWindow = Frame()->GetSafeHwnd();
    // DropFiles wants window coordinates, so a point 30 pixels into the pane is mapped to the
    // window.
    const auto over = [pWindow](CView* pPane) {
        return pPane->GetClientWidget()->mapTo(pWindow, QPoint(30, 30));
    };
    Doc()->SetModifiedFlag();
    FixtureWriter(*Doc()).MapCells()[0] = 0xAABBCCDD;
    {
        // Unsaved work is asked about first; Cancel keeps it.
        ModalAnswers answers({ClickButton(QMessageBox::Cancel)});
        EXPECT_TRUE(DropFiles(pWindow, over(MapView(Frame())), {strPath}));
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_EQ(Doc()->MapCells()[0], 0xAABBCCDDu);
    {
        ModalAnswers answers({ClickButton(QMessageBox::No)});
        EXPECT_TRUE(DropFiles(pWindow, over(Palette(Frame())), {strPath}));
        EXPECT_EQ(answers.Answered(), 1);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_EQ(Doc()->Shape().nMapCols, 7);
    EXPECT_EQ(Doc()->MapCells()[3], 0x01020304u);
    EXPECT_FALSE(Doc()->IsModified());
    // One entry after two drops of one file.
    EXPECT_EQ(m_pApp->m_pRecentFileList->GetSize(), 1);
}

// Three kinds of drop are turned down with a status bar text and no dialog, a damaged file gets a
// message box, and data without files is refused while still being dragged. The changed cell shows
// after each drop that the map was left alone.
TEST_F(ShellTest, DropsOfAnythingButOneWorkFileAreRefusedWithTheReasonInTheStatusBar) {
    const QString strPath = WriteWorkFile(QStringLiteral("good"));
    m_folder.write(QStringLiteral("tiles.png"), QByteArray("not looked at"));
    m_folder.write(QStringLiteral("damaged.wok"), QByteArray(5, 'x'));
    // A folder whose name ends like a work file's, so the extension alone cannot decide.
    QDir(m_folder.path()).mkdir(QStringLiteral("level.wok"));
    ASSERT_TRUE(Start());
    QWidget* pWindow = Frame()->GetSafeHwnd();
    const QPoint point = MapView(Frame())->GetClientWidget()->mapTo(pWindow, QPoint(30, 30));
    FixtureWriter(*Doc()).MapCells()[0] = 0xAABBCCDD;
    struct Case {
        QStringList files;
        QString strMessage;
    } cases[] = {
        {{m_folder.file(QStringLiteral("tiles.png"))}, "tiles.png is not a work file (.wok)."},
        {{m_folder.file(QStringLiteral("level.wok"))}, "level.wok is a folder, not a work file."},
        {{strPath, strPath}, "Drop one work file at a time; 2 were dropped."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strMessage.toStdString());
        ModalAnswers answers;
        // The drag is taken even for these files; the refusal follows after the drop, where the
        // reason can be shown.
        EXPECT_TRUE(DropFiles(pWindow, point, c.files));
        EXPECT_EQ(answers.Unexpected(), 0);
        EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(4), c.strMessage);
        EXPECT_EQ(Doc()->MapCells()[0], 0xAABBCCDDu);
    }

    // A damaged work file gets Open's own message and leaves the map as it was.
    ShownMessage shown;
    ModalAnswers answers({ClickButton(QMessageBox::Ok, &shown)});
    EXPECT_TRUE(DropFiles(pWindow, point, {m_folder.file(QStringLiteral("damaged.wok"))}));
    EXPECT_EQ(answers.Answered(), 1);
    EXPECT_FALSE(shown.strText.isEmpty());
    EXPECT_EQ(Doc()->MapCells()[0], 0xAABBCCDDu);
    EXPECT_EQ(Doc()->Shape().nMapCols, 30);

    // What is not a file at all is not taken.
    QMimeData text;
    // The text looks like a file name but carries no URL, and that is what decides.
    text.setText(QStringLiteral("level.wok"));
    QDragEnterEvent enter(point, Qt::CopyAction, &text, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pWindow->windowHandle(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// Passes the path as the command line would. A good file replaces the new map before the window is
// checked; a missing one shows its message during Start, which then fails and leaves no main
// window.
TEST_F(ShellTest, AWorkFileOnTheCommandLineOpensAtStartAndABadOneEndsTheProgram) {
    const QString strPath = WriteWorkFile(QStringLiteral("start"));
    ASSERT_TRUE(Start({strPath}));
    EXPECT_EQ(Doc()->Shape().nMapCols, 7);
    EXPECT_EQ(Frame()->GetSafeHwnd()->windowTitle(),
              QStringLiteral("start.wok - Tarvel version 1.01 in 2008.07.09"));
    Stop();

    ShownMessage shown;
    // Prepared before Start, because the message box appears while Start is still running.
    ModalAnswers answers({ClickButton(QMessageBox::Ok, &shown)});
    EXPECT_FALSE(Start({m_folder.file(QStringLiteral("missing.wok"))}));
    EXPECT_EQ(shown.strText, QStringLiteral("missing.wok was not found."));
    // A file that cannot be opened is a warning, not a stop.
    EXPECT_EQ(shown.nIcon, QMessageBox::Warning);
    EXPECT_EQ(m_pApp->m_pMainWnd, nullptr);
}

// The column's minimum is 20 pixels: dragged to 30 it stays at 30, dragged to 15 it closes to 0
// and the map view gets the room.
TEST_F(ShellTest, TheLeftColumnCollapsesWhenDraggedBelowTwentyPixels) {
    ASSERT_TRUE(Start());
    auto* pSplitter = static_cast<QSplitter*>(Frame()->m_wndSplitterMain.GetSafeHwnd());
    const auto dragTo = [&](int x) { DragFirstBar(pSplitter, x); };
    dragTo(30);
    EXPECT_EQ(pSplitter->sizes()[0], 30);
    EXPECT_EQ(Palette(Frame())->GetSafeHwnd()->width(), 30);
    dragTo(15);
    EXPECT_EQ(pSplitter->sizes()[0], 0);
    EXPECT_EQ(Palette(Frame())->GetSafeHwnd()->width(), 0);
    EXPECT_EQ(AttributePanel(Frame())->GetSafeHwnd()->width(), 0);
    EXPECT_GT(MapView(Frame())->GetSafeHwnd()->width(), 900);
    // A resize keeps the column where the drag left it.
    Frame()->MoveWindow(0, 0, 800, 600);
    EXPECT_EQ(pSplitter->sizes()[0], 0);
}

TEST_F(ShellTest, TheSplitterBarsStayWhereTheyWereLeftAcrossARestart) {
    // Looks the splitters up anew on each call, since a restart destroys the old widgets and makes
    // others.
    const auto splitters = [this] {
        return std::pair(static_cast<QSplitter*>(Frame()->m_wndSplitterMain.GetSafeHwnd()),
                         static_cast<QSplitter*>(Frame()->m_wndSplitterLeft.GetSafeHwnd()));
    };
    ASSERT_TRUE(Start());
    EXPECT_EQ(splitters().first->sizes()[0], 220);
    EXPECT_EQ(splitters().second->sizes()[0], 220);
    DragFirstBar(splitters().first, 300);
    DragFirstBar(splitters().second, 150);
    Stop();

    ASSERT_TRUE(Start());
    EXPECT_EQ(splitters().first->sizes()[0], 300);
    EXPECT_EQ(splitters().second->sizes()[0], 150);
    // The main splitter's 300 is the palette's width and the left splitter's 150 is its height.
    EXPECT_EQ(Palette(Frame())->GetSafeHwnd()->size(), QSize(300, 150));

    // A collapsed column, or sizes below the panes' minimums, come back at their defaults.
    DragFirstBar(splitters().first, 5);
    Stop();
    // Written after Stop, which saves the settings itself and would overwrite the value. The
    // palette row's minimum height is 10, so 9 is just too small. The temporary object writes the
    // value out when it is destroyed at the end of the statement.
    QSettings(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("Tarvel"))
        .setValue(QStringLiteral("Settings/PaletteHeight"), 9);
    ASSERT_TRUE(Start());
    EXPECT_EQ(splitters().first->sizes()[0], 220);
    EXPECT_EQ(splitters().second->sizes()[0], 220);
}

TEST_F(ShellTest, AboutShowsTheAboutBox) {
    ASSERT_TRUE(Start());
    QString strCaption, strButton;
    {
        // The texts are read before the click, because the click ends the dialog.
        ModalAnswers answers({[&](QWidget* pDialog) {
            strCaption = pDialog->windowTitle();
            auto* pButton = pDialog->findChild<QPushButton*>();
            strButton = pButton->text();
            QTest::mouseClick(pButton, Qt::LeftButton);
        }});
        Button(ID_APP_ABOUT)->trigger();
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_EQ(strCaption, QStringLiteral("All-purpose Tarvel Information"));
    EXPECT_EQ(strButton, QStringLiteral("확인"));

    // Its button confirms; its close box cancels.
    const std::pair<ModalAnswers::Answer, int> ways[] = {
        {[](QWidget* pDialog) {
             QTest::mouseClick(pDialog->findChild<QPushButton*>(), Qt::LeftButton);
         },
         IDOK},
        {[](QWidget* pDialog) { pDialog->windowHandle()->close(); }, IDCANCEL},
    };
    // Each way of closing gets a dialog of its own, so that DoModal's result can be told apart:
    // IDOK for the button, IDCANCEL for the close box.
    for (const auto& [way, nResult] : ways) {
        CAboutDlg aboutDlg;
        ModalAnswers closing({way});
        EXPECT_EQ(aboutDlg.DoModal(), nResult);
        EXPECT_EQ(closing.Unexpected(), 0);
    }
}

// Takes the map view's own picture as the expected one, prints to a PDF file and compares the
// image found on the page with it pixel by pixel. The test then cancels the print dialog, and
// finally prints an empty map; neither may leave a file.
TEST_F(ShellTest, PrintPutsTheMapAsShownOnAPageOfAPdfFile) {
    ASSERT_TRUE(Start());
    // A map with tiles, numbers and the grid, as the map view shows it.
    QImage tiles(160, 160, QImage::Format_RGB32);
    // Red and green hold the position, so no two pixels of the tile picture are alike and a
    // shifted or swapped tile would show. The remainder keeps blue within 0 to 255.
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x)
            tiles.setPixel(x, y, qRgb(x, y, (x * y) % 256));
    ASSERT_TRUE(tiles.save(m_folder.file(QStringLiteral("tiles.png"))));
    ASSERT_TRUE(Doc()->m_imgTileset.Load(m_folder.file(QStringLiteral("tiles.png"))));
    // Every third cell gets a tile number from 1 to 100: k = 99 gives 100 and k = 102 gives 3. The
    // cells between keep what they had, so the picture has gaps too.
    for (int k = 0; k < Doc()->MapCellCount(); k += 3)
        FixtureWriter(*Doc()).MapCells()[std::size_t(k)] = MakeCellWord(BYTE(k % 100 + 1), 0, 0, 0);
    MapView(Frame())->m_nOverlayMode = CTarvelView::OVERLAY_TILE1;
    // Zoomed out or not, the page shows the whole map.
    MapView(Frame())->SetZoomLevel(1, CPoint(0, 0));
    const QImage expected = MapView(Frame())->Picture(4096);
    // A map 30 columns wide comes out at 16 pixels a column, 480 in all, well within the limit of
    // 4096 passed above.
    ASSERT_EQ(expected.size(), QSize(480, 480));

    {
        ModalAnswers answers({[](QWidget* pDialog) { static_cast<QDialog*>(pDialog)->accept(); }});
        MenuItem(ID_FILE_PRINT)->trigger();
        EXPECT_EQ(answers.Answered(), 1);
    }
    // The file is found in the test's folder because SetUp made that the current folder.
    const PdfPage page = ReadPdfPage(m_folder.read(QStringLiteral("map.pdf")));
    ASSERT_EQ(page.image.size(), expected.size());
    // Both images must have the same format to compare equal, so the expected one is converted.
    EXPECT_EQ(page.image, expected.convertToFormat(QImage::Format_RGB888));
    // As wide as the page's printable width: the margins on both sides and the picture make up
    // the A4 page's 595 points.
    EXPECT_NEAR(2 * page.dMarginPoints + page.dWidthPoints, 595.0, 0.5);
    EXPECT_GT(page.dWidthPoints, 500.0);

    // Cancelled, nothing is printed.
    QFile::remove(m_folder.file(QStringLiteral("map.pdf")));
    {
        ModalAnswers cancel({PressEscape()});
        // True although the dialog was cancelled: the command was handled, even if nothing came of
        // it.
        EXPECT_TRUE(Frame()->OnCommand(ID_FILE_PRINT));
        EXPECT_EQ(cancel.Answered(), 1);
    }
    EXPECT_FALSE(m_folder.exists(QStringLiteral("map.pdf")));

    // A map without pixels has nothing to print, and says so.
    {
        CMapShape shape = Doc()->Shape();
        shape.nMapCols = shape.nMapRows = 0;
        ReshapeFixture(*Doc(), shape, FixtureArrays::zeroMap);
    }
    ShownMessage shown;
    // The print dialog comes first and is accepted; only then is the map found to be empty, and
    // the message follows as the second dialog.
    ModalAnswers empty({[](QWidget* pDialog) { static_cast<QDialog*>(pDialog)->accept(); },
                        ClickButton(QMessageBox::Ok, &shown)});
    EXPECT_TRUE(Frame()->OnCommand(ID_FILE_PRINT));
    EXPECT_EQ(empty.Answered(), 2);
    EXPECT_EQ(shown.strText, QStringLiteral("The map has no picture to print."));
    EXPECT_FALSE(m_folder.exists(QStringLiteral("map.pdf")));
}
