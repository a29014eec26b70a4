// Undo and Redo in the running editor: every kind of edit, made with the mouse, goes back
// and forth to the exact words of the saved trio, and the changed flag, the menu and the
// accelerators follow the history.

#include "editfixture.h"
#include "modalanswers.h"
#include "tarveldoc.h"
#include "tileview.h"

#include <QTest>

#include <functional>

TEST_F(EditTest, EveryKindOfEditUndoesAndRedoesToTheExactTrio) {
    struct Case {
        const char* pszWhat;
        std::function<void(CTarvelDoc&)> prepare;
        std::function<void()> edit;
    } cases[] = {
        {"a Tile1 stroke", [](CTarvelDoc& doc) { doc.m_nSelCol = 3; },
         [this] {
             Stroke({{1, 1}, {2, 1}, {3, 2}, {3, 2}, {2, 1}, {4, 4}});
         }},
        {"a Tile2 stroke",
         [](CTarvelDoc& doc) {
             doc.m_nWorkMode = CTarvelDoc::MODE_TILE2_TO_MAP;
             doc.m_nSelRow = 5;
         },
         [this] {
             Stroke({{0, 0}, {1, 0}, {2, 0}});
         }},
        {"an object stroke",
         [](CTarvelDoc& doc) { doc.m_nWorkMode = CTarvelDoc::MODE_OBJECT_TO_MAP; },
         [this] {
             Stroke({{5, 5}, {5, 6}, {5, 7}});
         }},
        {"an attribute stroke",
         [](CTarvelDoc& doc) {
             doc.m_nWorkMode = CTarvelDoc::MODE_ATTR_TO_MAP;
             doc.m_nCurAttr = 200;
         },
         [this] {
             Stroke({{11, 9}, {10, 9}, {10, 8}});
         }},
        {"an eraser stroke", [](CTarvelDoc& doc) { doc.OnEraser(); },
         [this] {
             Stroke({{6, 2}, {7, 2}, {8, 3}});
         }},
        {"a multi-tile stamp dragged over itself",
         [](CTarvelDoc& doc) {
             doc.m_bMultiStamp = 1;
             doc.m_nStampCols = 3;
             doc.m_nStampRows = 2;
         },
         [this] {
             Stroke({{2, 2}, {3, 2}, {4, 3}, {10, 9}});
         }},
        {"a pick that rewrites a tile's entry in Tile1 mode", [](CTarvelDoc&) {},
         [this] { PickInPalette(4, 7); }},
        {"a pick that writes the attribute onto a tile",
         [](CTarvelDoc& doc) {
             doc.m_nWorkMode = CTarvelDoc::MODE_ATTR_TO_TILE;
             doc.m_nCurAttr = 77;
         },
         [this] { PickInPalette(9, 9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ASSERT_TRUE(Doc()->OnOpenDocument(m_folder.file(QStringLiteral("start.wok"))));
        CTarvelDoc& doc = *Doc();
        doc.m_nWorkMode = CTarvelDoc::MODE_TILE1_TO_MAP;
        doc.m_bMultiStamp = 0;
        // The multi-tile stamp replays the picks of a palette that has been clicked.
        PickInPalette(1, 2);
        c.prepare(doc);
        const QByteArray before = Words(QStringLiteral("before"));

        c.edit();
        const QByteArray after = Words(QStringLiteral("after"));
        ASSERT_NE(after, before);
        const DWORD dwBrushAfter = doc.m_dwBrush;
        const std::pair selectionAfter(doc.m_nSelCol, doc.m_nSelRow);

        // One step, undone at once; the brush and the selection stay.
        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
        EXPECT_EQ(Words(QStringLiteral("undone")), before);
        EXPECT_EQ(doc.m_dwBrush, dwBrushAfter);
        EXPECT_EQ(std::pair(doc.m_nSelCol, doc.m_nSelRow), selectionAfter);
        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_REDO));
        EXPECT_EQ(Words(QStringLiteral("redone")), after);
        EXPECT_FALSE(Enabled(ID_EDIT_REDO));
        // Back to the words of the opened work file, step by step.
        while (Frame()->OnCommand(ID_EDIT_UNDO)) {
        }
        EXPECT_EQ(Words(QStringLiteral("opened")), m_folder.read(QStringLiteral("start.map")) +
                                                       m_folder.read(QStringLiteral("start.tile")));
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(EditTest, AStrokeIsOneStepAndAnEditThatChangesNothingIsNone) {
    CTarvelDoc& doc = *Doc();
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    // Tile (0, 0)'s entry already holds what a pick in the attribute-to-map mode leaves, and
    // its attribute-onto-tile pick writes the same attribute again.
    doc.m_nWorkMode = CTarvelDoc::MODE_ATTR_TO_MAP;
    PickInPalette(0, 0);
    // A stroke that writes what the cells hold, and one in the attribute-onto-tile mode.
    doc.m_nCurAttr = AttrOf(doc.MapCell(1, 1));
    Stroke({{1, 1}, {1, 1}});
    doc.m_nWorkMode = CTarvelDoc::MODE_ATTR_TO_TILE;
    Stroke({{1, 1}, {2, 2}, {3, 3}});
    doc.m_nCurAttr = AttrOf(doc.TileCells()[0]);
    PickInPalette(0, 0);
    // Off the map.
    doc.m_nWorkMode = CTarvelDoc::MODE_TILE1_TO_MAP;
    Mouse(QEvent::MouseButtonPress, CPoint(30, 20), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, CPoint(30, 20), Qt::NoButton);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(doc.IsModified());

    // Two strokes, two steps; a release elsewhere ends a stroke as well.
    const QByteArray opened = Words(QStringLiteral("opened"));
    doc.m_nSelCol = 2;
    Stroke({{0, 0}, {1, 0}, {2, 0}});
    const QByteArray first = Words(QStringLiteral("first"));
    const DWORD dwOpened = doc.MapCell(3, 5);
    Mouse(QEvent::MouseButtonPress, CPoint(0, 5), Qt::LeftButton);
    Mouse(QEvent::MouseMove, CPoint(1, 5), Qt::LeftButton);
    Mouse(QEvent::MouseMove, CPoint(2, 5), Qt::NoButton);
    Mouse(QEvent::MouseMove, CPoint(3, 5), Qt::LeftButton);
    EXPECT_EQ(doc.MapCell(3, 5), dwOpened);
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
    EXPECT_EQ(Words(QStringLiteral("undone")), first);
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
    EXPECT_EQ(Words(QStringLiteral("undone")), opened);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Frame()->OnCommand(ID_EDIT_UNDO));

    // A new edit after an undo ends what could have been redone.
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_REDO));
    ASSERT_TRUE(Enabled(ID_EDIT_REDO));
    Stroke({{9, 9}});
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    EXPECT_FALSE(Frame()->OnCommand(ID_EDIT_REDO));
}

TEST_F(EditTest, TheChangedFlagFollowsTheHistoryAndTheSavedPointMovesWithASave) {
    CTarvelDoc& doc = *Doc();
    doc.m_nSelCol = 5;
    Stroke({{0, 0}});
    Stroke({{1, 1}});
    EXPECT_TRUE(doc.IsModified());
    Frame()->OnCommand(ID_EDIT_UNDO);
    EXPECT_TRUE(doc.IsModified());
    Frame()->OnCommand(ID_EDIT_UNDO);
    EXPECT_FALSE(doc.IsModified());
    Frame()->OnCommand(ID_EDIT_REDO);
    EXPECT_TRUE(doc.IsModified());

    // Saved after the first stroke: undoing to there, or redoing back to it, is unchanged.
    // The map has its work file, so Save asks nothing.
    {
        ModalAnswers none;
        ASSERT_TRUE(Frame()->OnCommand(ID_FILE_SAVE));
        ASSERT_EQ(none.Unexpected(), 0);
    }
    EXPECT_FALSE(doc.IsModified());
    Frame()->OnCommand(ID_EDIT_REDO);
    EXPECT_TRUE(doc.IsModified());
    Frame()->OnCommand(ID_EDIT_UNDO);
    EXPECT_FALSE(doc.IsModified());
    Frame()->OnCommand(ID_EDIT_UNDO);
    EXPECT_TRUE(doc.IsModified());
    Frame()->OnCommand(ID_EDIT_REDO);
    ASSERT_FALSE(doc.IsModified());
    // So closing asks nothing.
    ModalAnswers none;
    Frame()->SendClose();
    EXPECT_EQ(m_pApp->m_pMainWnd, nullptr);
    EXPECT_EQ(none.Unexpected(), 0);
}

TEST_F(EditTest, ANewEditWhereTheSavedStateCouldBeRedoneLeavesItOutOfReach) {
    CTarvelDoc& doc = *Doc();
    doc.m_nSelCol = 5;
    Stroke({{0, 0}});
    doc.SetSavedPoint();
    Frame()->OnCommand(ID_EDIT_UNDO);
    EXPECT_TRUE(doc.IsModified());
    doc.m_nSelCol = 6;
    Stroke({{0, 0}});
    Frame()->OnCommand(ID_EDIT_UNDO);
    // Back at the opened map, which is not the saved one.
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(EditTest, TheMenuAndTheAcceleratorsFollowTheHistory) {
    CTarvelDoc& doc = *Doc();
    EXPECT_EQ(MenuItem(ID_EDIT_REDO)->text(), QStringLiteral("&Redo\tCtrl+Y"));
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    const DWORD dwOpened = doc.MapCell(3, 3);
    doc.m_nSelCol = 4;
    Stroke({{3, 3}});
    const DWORD dwPainted = doc.MapCell(3, 3);
    doc.m_nSelCol = 5;
    Stroke({{3, 3}});
    const DWORD dwPaintedAgain = doc.MapCell(3, 3);
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));

    // Each key from each pane.
    QWidget* panes[] = {PaletteWidget(), Viewport(),
                        Frame()->m_wndSplitterLeft.GetPane(1, 0)->GetClientWidget()};
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        DWORD dwCell;
    } keys[] = {
        {Qt::Key_Z, Qt::ControlModifier, dwPainted},
        {Qt::Key_Backspace, Qt::AltModifier, dwOpened},
        {Qt::Key_Y, Qt::ControlModifier, dwPainted},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, dwPaintedAgain},
    };
    for (QWidget* pPane : panes) {
        for (const Key& key : keys) {
            SCOPED_TRACE(testing::Message()
                         << QKeySequence(key.key | key.modifiers).toString().toStdString());
            QTest::keyClick(pPane, key.key, key.modifiers);
            EXPECT_EQ(doc.MapCell(3, 3), key.dwCell);
        }
    }
    // Nothing left to redo: the accelerator does nothing.
    QTest::keyClick(Viewport(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(doc.MapCell(3, 3), dwPaintedAgain);
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
}

TEST_F(EditTest, EditMenuAndStatusBarNameTheStepThatUndoAndRedoTakeBackAndPutBack) {
    CTarvelDoc& doc = *Doc();
    const auto undoText = [this] {
        Idle();
        return MenuItem(ID_EDIT_UNDO)->text();
    };
    const auto redoText = [this] {
        Idle();
        return MenuItem(ID_EDIT_REDO)->text();
    };
    EXPECT_EQ(undoText(), QStringLiteral("&Undo\tCtrl+Z"));
    EXPECT_EQ(redoText(), QStringLiteral("&Redo\tCtrl+Y"));

    struct Case {
        const char* pszKind;
        std::function<void()> edit;
    } cases[] = {
        {"Paint",
         [&] {
             Stroke({{1, 1}, {2, 1}});
         }},
        {"Erase",
         [&] {
             doc.OnEraser();
             Stroke({{3, 3}, {4, 3}});
         }},
        {"Fill", [&] { Click(CPoint(6, 6), Qt::LeftButton, Qt::ShiftModifier); }},
        {"Palette Pick", [&] { PickInPalette(4, 7); }},
        {"Delete",
         [&] {
             SelectDrag(CPoint(1, 1), CPoint(3, 2));
             ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_CLEAR));
         }},
        {"Cut",
         [&] {
             SelectDrag(CPoint(5, 5), CPoint(7, 6));
             ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_CUT));
         }},
        {"Paste",
         [&] {
             SelectDrag(CPoint(0, 0), CPoint(2, 2));
             ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_COPY));
             ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_PASTE));
             Click(CPoint(8, 6));
             Frame()->OnCommand(ID_EDIT_CANCEL);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszKind);
        ASSERT_TRUE(Doc()->OnOpenDocument(m_folder.file(QStringLiteral("start.wok"))));
        doc.m_nWorkMode = CTarvelDoc::MODE_TILE1_TO_MAP;
        PickInPalette(1, 2);
        Frame()->OnCommand(ID_EDIT_CANCEL);
        // Only the edit itself is left to undo.
        while (Frame()->OnCommand(ID_EDIT_UNDO)) {
        }
        ASSERT_NO_FATAL_FAILURE(c.edit());
        const QString strKind = QString::fromLatin1(c.pszKind);
        EXPECT_EQ(undoText(), QStringLiteral("&Undo %1\tCtrl+Z").arg(strKind));
        EXPECT_EQ(redoText(), QStringLiteral("&Redo\tCtrl+Y"));

        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
        EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(4),
                  QStringLiteral("Undone: %1").arg(strKind));
        EXPECT_EQ(undoText(), QStringLiteral("&Undo\tCtrl+Z"));
        EXPECT_EQ(redoText(), QStringLiteral("&Redo %1\tCtrl+Y").arg(strKind));
        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_REDO));
        EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(4),
                  QStringLiteral("Redone: %1").arg(strKind));
        EXPECT_EQ(undoText(), QStringLiteral("&Undo %1\tCtrl+Z").arg(strKind));
    }
}

TEST_F(EditTest, UndoingAPickScrollsThePaletteToItsEntryAndMarksItForAMoment) {
    CTarvelDoc& doc = *Doc();
    auto* pPalette = static_cast<CTileView*>(Frame()->m_wndSplitterLeft.GetPane(0, 0));
    // A palette too small for the tileset, so that it scrolls.
    Frame()->m_wndSplitterLeft.SetRowInfo(0, 60, 10);
    Frame()->m_wndSplitterLeft.RecalcLayout();
    QApplication::processEvents();
    CRect rectClient;
    pPalette->GetClientRect(&rectClient);
    ASSERT_LT(rectClient.Height(), 10 * (nCell + 2));

    // Tile (4, 9) picked near the palette's bottom, then the palette scrolled back up and a
    // later tile picked.
    pPalette->ScrollToPosition(CPoint(0, 10 * (nCell + 2)));
    const CPoint scrolled = pPalette->GetScrollPosition();
    QTest::mouseClick(PaletteWidget(), Qt::LeftButton, {},
                      QPoint(4 * (nCell + 2) + 3 - scrolled.x, 9 * (nCell + 2) + 4 - scrolled.y));
    ASSERT_EQ(std::pair(doc.m_nSelCol, doc.m_nSelRow), std::pair(4, 9));
    pPalette->ScrollToPosition(CPoint(0, 0));
    PickInPalette(1, 0);
    const DWORD dwBrush = doc.m_dwBrush;

    // Undo twice: the second takes back the pick of (4, 9), whose entry lies out of view.
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
    pPalette->ScrollToPosition(CPoint(0, 0));
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(4), QStringLiteral("Undone: Palette Pick"));
    // The selection and the brush stay.
    EXPECT_EQ(std::pair(doc.m_nSelCol, doc.m_nSelRow), std::pair(1, 0));
    EXPECT_EQ(doc.m_dwBrush, dwBrush);
    // The entry's tile is in view, marked in orange along its left edge.
    const CPoint pos = pPalette->GetScrollPosition();
    const QPoint tile(4 * (nCell + 2) - pos.x, 9 * (nCell + 2) - pos.y);
    ASSERT_TRUE(
        QRect(QPoint(0, 0), PaletteWidget()->size()).contains(QRect(tile, QSize(nCell, nCell))))
        << tile.x() << "," << tile.y();
    const QColor orange(255, 128, 0);
    EXPECT_EQ(PaletteWidget()->grab().toImage().pixelColor(tile + QPoint(0, nCell / 2)), orange);
    // A moment later the mark is gone.
    QTest::qWait(int(CTileView::nMarkMilliseconds) + 300);
    EXPECT_NE(PaletteWidget()->grab().toImage().pixelColor(tile + QPoint(0, nCell / 2)), orange);
}
