#include "fixturewriter.h"
#include "shellfixture.h"

#include "dc.h"
#include "mapzoom.h"
#include "messagebox.h"
#include "modalanswers.h"
#include "resource.h"
#include "statusbar.h"
#include "tarveldoc.h"
#include "tarvelview.h"
#include "tileview.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <climits>
#include <functional>

namespace {

// The paint events of one widget: how many and which areas.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* pWidget) { pWidget->installEventFilter(this); }
    int Count() const { return m_nPaints; }
    QRegion Painted() const { return m_painted; }
    void Clear() {
        m_nPaints = 0;
        m_painted = {};
    }

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Paint) {
            ++m_nPaints;
            m_painted += static_cast<QPaintEvent*>(pEvent)->region();
        }
        return false;
    }

private:
    int m_nPaints = 0;
    QRegion m_painted;
};

constexpr int nTilePixels = 16;

// Tile (i, j) of the test tileset is a colour of its own, with a key-coloured corner so that
// the keyed layers show what lies under them.
QImage Tileset(int nCols, int nRows) {
    QImage image(nCols * nTilePixels, nRows * nTilePixels, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < nCols; ++i) {
        for (int j = 0; j < nRows; ++j) {
            const QRect rect(i * nTilePixels, j * nTilePixels, nTilePixels, nTilePixels);
            painter.fillRect(rect, QColor(20 + i * 23, 20 + j * 23, 200 - i * 9 - j * 9));
            painter.fillRect(rect.adjusted(0, 0, -10, -10), QColor(255, 0, 255));
        }
    }
    return image;
}

} // namespace

// The running editor with the map view active, and a tileset of 10 x 10 tiles loaded.
class MapViewTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        const QString strTileset = m_folder.file(QStringLiteral("tiles.png"));
        ASSERT_TRUE(Tileset(10, 10).save(strTileset));
        ASSERT_TRUE(Doc()->m_imgTileset.Load(strTileset));
        Flush();
    }

    CTarvelView* View() const {
        return static_cast<CTarvelView*>(Frame()->m_wndSplitterMain.GetPane(0, 1));
    }
    CTileView* Palette() const {
        return static_cast<CTileView*>(Frame()->m_wndSplitterLeft.GetPane(0, 0));
    }
    QWidget* Viewport() const { return View()->GetClientWidget(); }
    QAbstractScrollArea* ScrollArea() const {
        return static_cast<QAbstractScrollArea*>(View()->GetSafeHwnd());
    }

    // A new map of empty cells, which the views hear of as they do after New and Open.
    void NewMap(int nCols, int nRows, int nCellWidth = 16, int nCellHeight = 16) {
        CTarvelDoc* pDoc = Doc();
        {
            CMapShape shape = pDoc->Shape();
            shape.nMapCols = nCols;
            shape.nMapRows = nRows;
            shape.nCellWidth = nCellWidth;
            shape.nCellHeight = nCellHeight;
            ReshapeFixture(*pDoc, shape, FixtureArrays::zeroMap);
        }
        pDoc->UpdateAllViews(nullptr);
        Flush();
    }

    // The client point at the middle of a cell, as the view is scrolled now.
    QPoint CellPoint(int nCol, int nRow) const {
        const CPoint pos = View()->GetScrollPosition();
        return QPoint(nCol * Doc()->Shape().nCellWidth + Doc()->Shape().nCellWidth / 2 - pos.x,
                      nRow * Doc()->Shape().nCellHeight + Doc()->Shape().nCellHeight / 2 - pos.y);
    }

    void Press(QPoint point) { QTest::mousePress(Viewport(), Qt::LeftButton, {}, point); }
    void Release(QPoint point) { QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, point); }
    void Click(QPoint point) {
        Press(point);
        Release(point);
    }
    // QTest moves a mouse without buttons through the cursor, which the offscreen screen
    // does not deliver everywhere; the event itself says which buttons are held.
    void Move(QPoint point, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent move(QEvent::MouseMove, point, Viewport()->mapToGlobal(point), Qt::NoButton,
                         buttons, {});
        QApplication::sendEvent(Viewport(), &move);
    }
    void PaintCell(int nCol, int nRow) { Click(CellPoint(nCol, nRow)); }

    // A real click in the palette, inside tile (nCol, nRow).
    void PickInPalette(int nCol, int nRow) {
        const int nPitch = Doc()->Shape().nCellWidth + 2;
        QTest::mouseClick(Palette()->GetClientWidget(), Qt::LeftButton, {},
                          QPoint(nCol * nPitch + 3, nRow * nPitch + 4));
    }

    DWORD Cell(int nCol, int nRow) const { return Doc()->MapCell(nCol, nRow); }
    DWORD& Entry(int nCol, int nRow) const {
        return FixtureWriter(*Doc()).TileEntry(nCol * Doc()->Shape().nTileRows + nRow);
    }

    QStringList Readout() const {
        QStringList texts;
        for (int i = 0; i < 4; ++i)
            texts << Frame()->m_wndStatusBar.GetPaneText(i);
        return texts;
    }

    // Lets pending repaints happen.
    static void Flush() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // What the window shows of the view's client area: its backing store, as last painted.
    QImage Shown() const {
        QWidget* pViewport = Viewport();
        QWidget* pWindow = pViewport->window();
        const QPoint origin = pViewport->mapTo(pWindow, QPoint(0, 0));
        const QImage window = pWindow->screen()->grabWindow(pWindow->winId()).toImage();
        return window.copy(QRect(origin, pViewport->size())).convertToFormat(QImage::Format_RGB32);
    }
    // The same after the whole client area was painted afresh.
    QImage ShownWhenDrawnWhole() const {
        Viewport()->repaint();
        return Shown();
    }
};

TEST_F(MapViewTest, ScrollSizesFollowTheInitialUpdateTheSizeAndNewMaps) {
    int nMapMode = 0;
    CSize total, page, line;
    // Start-up resized the view after its initial update.
    View()->GetDeviceScrollSizes(nMapMode, total, page, line);
    EXPECT_EQ(nMapMode, MM_TEXT);
    EXPECT_EQ(total, CSize(480, 480));
    EXPECT_EQ(page, CSize(16, 16));
    EXPECT_EQ(line, CSize(8, 8));

    View()->OnInitialUpdate();
    View()->GetDeviceScrollSizes(nMapMode, total, page, line);
    EXPECT_EQ(total, CSize(480, 480));
    EXPECT_EQ(page, CSize(48, 48));
    EXPECT_EQ(line, CSize(4, 4));

    Frame()->MoveWindow(0, 0, 900, 700);
    Flush();
    View()->GetDeviceScrollSizes(nMapMode, total, page, line);
    EXPECT_EQ(page, CSize(16, 16));
    EXPECT_EQ(line, CSize(8, 8));

    // A new map fits the scroll bars at once; halves of odd cells round down.
    NewMap(200, 3, 15, 9);
    View()->GetDeviceScrollSizes(nMapMode, total, page, line);
    EXPECT_EQ(total, CSize(3000, 27));
    EXPECT_EQ(page, CSize(15, 9));
    EXPECT_EQ(line, CSize(7, 4));
    QScrollBar* pHorizontal = ScrollArea()->horizontalScrollBar();
    EXPECT_TRUE(pHorizontal->isVisible());
    EXPECT_EQ(pHorizontal->maximum(), 3000 - Viewport()->width());
    EXPECT_EQ(pHorizontal->singleStep(), 7);
    EXPECT_FALSE(ScrollArea()->verticalScrollBar()->isVisible());

    // A page beside the thumb is one cell, an arrow half of one.
    pHorizontal->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(View()->GetScrollPosition(), CPoint(15, 0));
    pHorizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(View()->GetScrollPosition(), CPoint(22, 0));

    // Opening a work file does the same.
    const QString strPath = WriteWorkFile(QStringLiteral("small"));
    ASSERT_TRUE(Doc()->OnOpenDocument(strPath));
    Flush();
    View()->GetDeviceScrollSizes(nMapMode, total, page, line);
    EXPECT_EQ(total, CSize(7 * 16, 5 * 16));
    EXPECT_EQ(View()->GetScrollPosition(), CPoint(0, 0));
    EXPECT_FALSE(ScrollArea()->horizontalScrollBar()->isVisible());
}

TEST_F(MapViewTest, APressStampsTheCellUnderTheMouseAsTheWorkModeSays) {
    constexpr DWORD dwEntry = 0xA1B2C3D4; // the selected tile's table entry
    constexpr DWORD dwOld = 0x11223344;   // the cell before
    constexpr BYTE nCurAttr = 0x55;
    struct Case {
        BYTE nMode;
        bool bEraser;
        DWORD dwCell;  // after the press
        DWORD dwBrush; // after the press
    } cases[] = {
        {CTarvelDoc::MODE_ATTR_TO_TILE, false, dwOld, dwEntry},
        {CTarvelDoc::MODE_ATTR_TO_MAP, false, 0x11225544, 0x11225544},
        {CTarvelDoc::MODE_TILE1_TO_MAP, false, dwEntry, dwEntry},
        {CTarvelDoc::MODE_TILE2_TO_MAP, false, 0x11B2C344, 0x11B2C344},
        {CTarvelDoc::MODE_OBJECT_TO_MAP, false, 0x1122C3D4, 0x1122C3D4},
        {7, false, dwOld, dwEntry},
        {CTarvelDoc::MODE_ATTR_TO_TILE, true, dwOld, 0},
        {CTarvelDoc::MODE_ATTR_TO_MAP, true, 0x11225544, 0x11225544},
        {CTarvelDoc::MODE_TILE1_TO_MAP, true, 0, 0},
        {CTarvelDoc::MODE_TILE2_TO_MAP, true, 0x11000044, 0x11000044},
        {CTarvelDoc::MODE_OBJECT_TO_MAP, true, 0x11220000, 0x11220000},
    };
    PaintRecorder paints(Viewport());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.nMode) << " eraser " << c.bEraser);
        CTarvelDoc* pDoc = Doc();
        FixtureWriter(*pDoc).MapCell(2, 3) = dwOld;
        Entry(4, 6) = dwEntry;
        pDoc->m_nSelCol = 4;
        pDoc->m_nSelRow = 6;
        if (c.bEraser)
            pDoc->OnEraser();
        pDoc->m_nWorkMode = c.nMode;
        pDoc->m_nCurAttr = nCurAttr;
        pDoc->m_dwBrush = 0x99999999;
        pDoc->SetModifiedFlag(FALSE);
        Flush();
        paints.Clear();

        PaintCell(2, 3);
        EXPECT_EQ(Cell(2, 3), c.dwCell);
        EXPECT_EQ(pDoc->m_dwBrush, c.dwBrush);
        EXPECT_EQ(pDoc->IsModified(), c.dwCell != dwOld);
        EXPECT_EQ(Cell(2, 2) | Cell(2, 4) | Cell(1, 3) | Cell(3, 3), 0u);
        EXPECT_EQ(Entry(4, 6), dwEntry);
        // A changed cell is repainted, and only the cell; an unchanged one is not.
        Flush();
        EXPECT_EQ(paints.Painted(), c.dwCell != dwOld ? QRegion(32, 48, 16, 16) : QRegion());
    }
}

TEST_F(MapViewTest, ASelectionOutsideTheTileGridPaintsNoTile) {
    // New keeps the selection of a larger tileset.
    {
        CMapShape shape = Doc()->Shape();
        shape.nTileCols = 4;
        shape.nTileRows = 3;
        ReshapeFixture(*Doc(), shape, FixtureArrays::zeroTiles);
    }
    for (int i = 0; i < 12; ++i)
        FixtureWriter(*Doc()).TileCells()[std::size_t(i)] = 0x0A000000 + DWORD(i);
    const std::pair<int, int> selections[] = {{4, 0}, {0, 3}, {9, 9}, {-1, 2}, {2, -1}};
    for (const auto& [nCol, nRow] : selections) {
        SCOPED_TRACE(testing::Message() << nCol << ", " << nRow);
        FixtureWriter(*Doc()).MapCell(1, 1) = 0x01020304;
        Doc()->m_nSelCol = nCol;
        Doc()->m_nSelRow = nRow;
        PaintCell(1, 1);
        EXPECT_EQ(Cell(1, 1), 0u);
    }
    Doc()->m_nSelCol = 3;
    Doc()->m_nSelRow = 2;
    PaintCell(1, 1);
    EXPECT_EQ(Cell(1, 1), 0x0A00000Bu);
}

TEST_F(MapViewTest, AMultiTileStampReplaysThePaletteColumnByColumn) {
    // Every tile carries an attribute of its own in the table.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            Entry(i, j) = MakeCellWord(0, 0, BYTE(10 * i + j), 0);
    const auto tileWord = [](int i, int j) {
        return MakeCellWord(BYTE(i * 10 + j + 1), 0, BYTE(10 * i + j), 0);
    };
    PickInPalette(2, 1);
    ASSERT_EQ(Doc()->m_pTileView, Palette());
    const int nClickX = Doc()->m_nTileClickX;
    const int nClickY = Doc()->m_nTileClickY;
    Doc()->m_bMultiStamp = 1;
    Doc()->m_nStampCols = 3;
    Doc()->m_nStampRows = 2;

    Click(CellPoint(5, 5));
    // Cells (5, 5), (5, 6), (6, 5), (6, 6), (7, 5), (7, 6) from tiles (2, 1), (2, 2), (3, 1),
    // (3, 2), (4, 1), (4, 2).
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(Cell(5 + i, 5 + j), tileWord(2 + i, 1 + j)) << i << " " << j;
    EXPECT_EQ(Cell(4, 5) | Cell(8, 5) | Cell(5, 4) | Cell(5, 7), 0u);
    // The selection and the click are the palette's again; the brush is the last tile's.
    EXPECT_EQ(Doc()->m_nSelCol, 2);
    EXPECT_EQ(Doc()->m_nSelRow, 1);
    EXPECT_EQ(Doc()->m_nTileClickX, nClickX);
    EXPECT_EQ(Doc()->m_nTileClickY, nClickY);
    EXPECT_EQ(Doc()->m_dwBrush, tileWord(4, 2));
    EXPECT_TRUE(Doc()->IsModified());

    // With the eraser chosen, each tile is picked before its cell is stamped, and the
    // eraser is in force again afterwards.
    Doc()->OnEraser();
    Doc()->m_nWorkMode = CTarvelDoc::MODE_TILE2_TO_MAP;
    Click(CellPoint(10, 10));
    EXPECT_EQ(Cell(10, 10), MakeCellWord(0, 22, 21, 0));
    EXPECT_EQ(Cell(12, 11), MakeCellWord(0, 43, 42, 0));
    EXPECT_EQ(Doc()->m_nSelCol, -1);
    EXPECT_EQ(Doc()->m_nSelRow, -1);
}

TEST_F(MapViewTest, AMultiTileStampAtTheEdgesOfTheMapAndTheTileset) {
    NewMap(8, 6);
    PickInPalette(8, 1);
    Doc()->m_bMultiStamp = 1;
    Doc()->m_nStampCols = 3;
    Doc()->m_nStampRows = 2;
    // The tiles of column 10 lie beyond the tileset, so their cells get the palette's own
    // selection, tile (8, 1).
    Click(CellPoint(5, 4));
    const DWORD dwCells[3][2] = {{MakeCellWord(82, 0, 0, 0), MakeCellWord(83, 0, 0, 0)},
                                 {MakeCellWord(92, 0, 0, 0), MakeCellWord(93, 0, 0, 0)},
                                 {MakeCellWord(82, 0, 0, 0), MakeCellWord(82, 0, 0, 0)}};
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 6; ++j) {
            const bool bInBlock = i >= 5 && j >= 4;
            EXPECT_EQ(Cell(i, j), bInBlock ? dwCells[i - 5][j - 4] : 0u) << i << " " << j;
        }
    }

    // Beyond the map's edge the cells are skipped, yet the palette is still clicked.
    NewMap(6, 5);
    Entry(9, 2) = 0;
    Click(CellPoint(5, 4));
    EXPECT_EQ(Cell(5, 4), MakeCellWord(82, 0, 0, 0));
    EXPECT_EQ(Entry(9, 2), MakeCellWord(93, 0, 0, 0));

    // A stamp of no columns stamps nothing.
    Doc()->m_nStampCols = 0;
    Click(CellPoint(0, 0));
    EXPECT_EQ(Cell(0, 0), 0u);
}

TEST_F(MapViewTest, AMultiTileStampBeforeAnyPaletteClickStampsNothing) {
    ASSERT_EQ(Doc()->m_pTileView, nullptr);
    Entry(0, 0) = 0x05000000;
    Doc()->m_bMultiStamp = 1;
    Doc()->m_nStampCols = 2;
    Doc()->m_nStampRows = 2;
    Press(CellPoint(1, 1));
    EXPECT_TRUE(View()->IsPainting());
    Move(CellPoint(2, 2), Qt::LeftButton);
    Release(CellPoint(2, 2));
    for (int i = 0; i < 30 * 30; ++i)
        EXPECT_EQ(Doc()->MapCells()[std::size_t(i)], 0u) << i;
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(MapViewTest, ADragPaintsOnlyWhileTheLeftButtonIsHeld) {
    Entry(1, 1) = 0x0C000000;
    Doc()->m_nSelCol = 1;
    Doc()->m_nSelRow = 1;
    Press(CellPoint(1, 1));
    Move(CellPoint(2, 1), Qt::LeftButton);
    Move(CellPoint(3, 2), Qt::LeftButton);
    EXPECT_EQ(Cell(1, 1), 0x0C000000u);
    EXPECT_EQ(Cell(2, 1), 0x0C000000u);
    EXPECT_EQ(Cell(3, 2), 0x0C000000u);
    // Qt goes on sending the drag's moves once the mouse has left the view; they are not
    // the view's, though the map goes on beyond what it shows.
    ScrollArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NewMap(200, 3);
    const QStringList readout = Readout();
    Press(CellPoint(0, 0));
    Move(QPoint(Viewport()->width() + 4, 8), Qt::LeftButton);
    Move(QPoint(-4, 8), Qt::LeftButton);
    Release(QPoint(Viewport()->width() + 4, 8));
    const int nOutside = (Viewport()->width() + 4) / 16;
    EXPECT_EQ(Cell(nOutside, 0), 0u);
    EXPECT_EQ(Readout(), readout);

    struct Case {
        const char* pszWhere;
        std::function<void(QPoint)> release;
    } cases[] = {
        {"over the palette",
         [this](QPoint point) {
             QTest::mouseRelease(Palette()->GetClientWidget(), Qt::LeftButton, {}, point);
         }},
        // A message box that opens during the drag takes the release.
        {"nowhere", [](QPoint) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhere);
        NewMap(30, 30);
        Press(CellPoint(4, 4));
        c.release(QPoint(30, 30));
        Move(CellPoint(5, 5));
        Move(CellPoint(6, 5));
        EXPECT_FALSE(View()->IsPainting());
        EXPECT_EQ(Cell(4, 4), 0x0C000000u);
        EXPECT_EQ(Cell(5, 5), 0u);
        EXPECT_EQ(Cell(6, 5), 0u);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, CellPoint(6, 5));
    }
}

TEST_F(MapViewTest, TheSecondPressOfADoubleClickIsNoPress) {
    PickInPalette(3, 0);
    Click(CellPoint(2, 2));
    EXPECT_EQ(Cell(2, 2), MakeCellWord(31, 0, 0, 0));
    EXPECT_FALSE(View()->IsPainting());
    PickInPalette(5, 0);
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, CellPoint(2, 2));
    EXPECT_FALSE(View()->IsPainting());
    // The button is down after the double-click, but no stroke began.
    Move(CellPoint(3, 2), Qt::LeftButton);
    Release(CellPoint(3, 2));
    EXPECT_EQ(Cell(2, 2), MakeCellWord(31, 0, 0, 0));
    EXPECT_EQ(Cell(3, 2), 0u);
}

TEST_F(MapViewTest, TheStatusBarReadsTheCellUnderTheMouse) {
    const QStringList unknown(4, QStringLiteral("알 수 없음"));
    FixtureWriter(*Doc()).MapCell(3, 4) = 0x01020304;
    FixtureWriter(*Doc()).MapCell(29, 29) = 0xFFFEFDFC;
    Move(CellPoint(3, 4));
    EXPECT_EQ(Readout(), (QStringList{"타일1번호 1", "타일2번호 2", "타일속성 3", "Object번호 4"}));
    Move(CellPoint(29, 29));
    EXPECT_EQ(Readout(),
              (QStringList{"타일1번호 255", "타일2번호 254", "타일속성 253", "Object번호 252"}));
    // Right of the map, and below it.
    Move(QPoint(30 * 16 + 1, 20));
    EXPECT_EQ(Readout(), unknown);
    Move(CellPoint(0, 0));
    EXPECT_EQ(Readout()[0], QStringLiteral("타일1번호 0"));
    Move(QPoint(20, 30 * 16));
    EXPECT_EQ(Readout(), unknown);

    // A move that paints shows the cell as painted.
    Entry(0, 0) = MakeCellWord(9, 8, 7, 6);
    Press(CellPoint(0, 0));
    Move(CellPoint(1, 0), Qt::LeftButton);
    EXPECT_EQ(Readout(), (QStringList{"타일1번호 9", "타일2번호 8", "타일속성 7", "Object번호 6"}));
    Release(CellPoint(1, 0));

    // Leaving the view keeps the texts.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Viewport(), &leave);
    Move(QPoint(-1, 5));
    EXPECT_EQ(Readout()[3], QStringLiteral("Object번호 6"));
}

TEST_F(MapViewTest, OverlayAndGridCommandsSwitchAndRepaintTheWholeView) {
    Frame()->SetActiveView(View());
    Flush();
    EXPECT_EQ(View()->m_nOverlayMode, CTarvelView::OVERLAY_NONE);
    EXPECT_TRUE(View()->m_bShowGrid);
    PaintRecorder paints(Viewport());
    const QRegion whole(Viewport()->rect());
    struct Step {
        UINT nID;
        int nOverlay;
        bool bGrid;
    } steps[] = {
        {ID_SHOW_MAP_TILE1, 1, true}, {ID_SHOW_MAP_TILE1, 0, true},  {ID_SHOW_MAP_TILE1, 1, true},
        {ID_SHOW_MAP_TILE2, 2, true}, {ID_SHOW_MAP_OBJECT, 3, true}, {ID_SHOW_MAP_ATTR, 4, true},
        {ID_SHOW_MAP_ATTR, 0, true},  {ID_SHOW_MAP_GRID, 0, false},  {ID_SHOW_MAP_OBJECT, 3, false},
        {ID_SHOW_MAP_GRID, 3, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.nID);
        paints.Clear();
        ASSERT_TRUE(Frame()->OnCommand(step.nID));
        EXPECT_EQ(View()->m_nOverlayMode, step.nOverlay);
        EXPECT_EQ(View()->m_bShowGrid, step.bGrid);
        Flush();
        EXPECT_EQ(paints.Painted(), whole);
    }
}

TEST_F(MapViewTest, WhatAStrokeRepaintsMatchesAWholeDrawing) {
    NewMap(100, 100);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            Entry(i, j) = MakeCellWord(BYTE(i * 10 + j + 1), 0, BYTE(i + j), 0);
    // Tile2 over the whole map, so that the cells show what Tile1 stamps replace.
    for (int i = 0; i < 100 * 100; ++i)
        FixtureWriter(*Doc()).MapCells()[std::size_t(i)] = MakeCellWord(0, 57, 0, 0);
    Viewport()->repaint();
    PaintRecorder paints(Viewport());
    struct Stroke {
        BYTE nMode;
        int nOverlay;
        CPoint scroll;
    } strokes[] = {
        {CTarvelDoc::MODE_TILE1_TO_MAP, CTarvelView::OVERLAY_NONE, {0, 0}},
        {CTarvelDoc::MODE_OBJECT_TO_MAP, CTarvelView::OVERLAY_NONE, {40, 24}},
        // Numbers reach beyond their cells; a narrower one leaves nothing of the wider.
        {CTarvelDoc::MODE_TILE1_TO_MAP, CTarvelView::OVERLAY_TILE1, {40, 24}},
        {CTarvelDoc::MODE_TILE1_TO_MAP, CTarvelView::OVERLAY_TILE1, {333, 517}},
        {CTarvelDoc::MODE_ATTR_TO_MAP, CTarvelView::OVERLAY_ATTR, {0, 3}},
    };
    int nTile = 0;
    for (const Stroke& stroke : strokes) {
        SCOPED_TRACE(testing::Message()
                     << "scrolled to " << stroke.scroll.x << ", " << stroke.scroll.y);
        Doc()->m_nWorkMode = stroke.nMode;
        View()->m_nOverlayMode = stroke.nOverlay;
        View()->ScrollToPosition(stroke.scroll);
        Viewport()->repaint();
        ASSERT_EQ(View()->GetScrollPosition(), stroke.scroll);
        paints.Clear();
        const CPoint first(stroke.scroll.x / 16 + 2, stroke.scroll.y / 16 + 3);
        Press(CellPoint(first.x, first.y));
        for (int k = 1; k < 8; ++k) {
            Doc()->m_nSelCol = (nTile + k * 7) % 10;
            Doc()->m_nSelRow = (nTile + k * 3) % 10;
            Move(CellPoint(first.x + k, first.y + k % 3), Qt::LeftButton);
        }
        ++nTile;
        Release(CellPoint(first.x + 7, first.y + 1));
        Flush();
        // The stroke repainted its cells, not the view.
        EXPECT_LT(paints.Painted().boundingRect().width(), 10 * 16 + 30);
        EXPECT_LT(paints.Painted().boundingRect().height(), 5 * 16 + 20);
        const QImage shown = Shown();
        EXPECT_EQ(shown, ShownWhenDrawnWhole());
    }
    // Scrolling keeps what is drawn and paints what comes into view, also right after a
    // stamp whose cell is not yet repainted.
    for (const CPoint scroll : {CPoint(200, 100), CPoint(190, 77), CPoint(0, 900)}) {
        Doc()->m_nSelCol = scroll.y % 10;
        PaintCell(View()->GetScrollPosition().x / 16 + 4, View()->GetScrollPosition().y / 16 + 5);
        View()->ScrollToPosition(scroll);
        Flush();
        EXPECT_EQ(Shown(), ShownWhenDrawnWhole());
    }
}

TEST_F(MapViewTest, ANumberWiderThanItsCellIsRepaintedWhole) {
    View()->m_nOverlayMode = CTarvelView::OVERLAY_TILE1;
    Viewport()->repaint();
    Entry(9, 9) = MakeCellWord(100, 0, 0, 0);
    Entry(0, 0) = MakeCellWord(1, 0, 0, 0);
    Doc()->m_nSelCol = Doc()->m_nSelRow = 9;
    PaintCell(2, 2);
    Flush();
    const QImage wide = Shown();
    // "100" reaches into the empty cell to its right, which differs from an empty cell.
    EXPECT_NE(wide.copy(48, 32, 16, 16), wide.copy(48, 80, 16, 16));
    Doc()->m_nSelCol = Doc()->m_nSelRow = 0;
    PaintCell(2, 2);
    Flush();
    EXPECT_EQ(Shown(), ShownWhenDrawnWhole());
}

TEST_F(MapViewTest, OnAScrolledViewThePressWritesTheCellDrawnUnderTheMouse) {
    NewMap(60, 60);
    Entry(6, 7) = MakeCellWord(68, 0, 0, 0);
    Doc()->m_nSelCol = 6;
    Doc()->m_nSelRow = 7;
    View()->ScrollToPosition(CPoint(5 * 16 + 3, 9 * 16 + 10));
    Flush();
    const QImage before = Shown();
    PaintRecorder paints(Viewport());
    // Client (20, 30) is map (103, 184): cell (6, 11).
    Click(QPoint(20, 30));
    EXPECT_EQ(Cell(6, 11), MakeCellWord(68, 0, 0, 0));
    Move(QPoint(21, 30));
    EXPECT_EQ(Readout()[0], QStringLiteral("타일1번호 68"));
    Flush();
    EXPECT_EQ(paints.Painted(), QRegion(6 * 16 - 83, 11 * 16 - 154, 16, 16));
    const QImage after = Shown();
    // The tile's colour, without the key-coloured corner, where the cell is drawn.
    EXPECT_EQ(after.pixelColor(20, 30), QColor(20 + 6 * 23, 20 + 7 * 23, 200 - 6 * 9 - 7 * 9));
    EXPECT_NE(before.pixelColor(20, 30), after.pixelColor(20, 30));
    EXPECT_EQ(after, ShownWhenDrawnWhole());
}

TEST_F(MapViewTest, AStampThatChangesACellMarksTheMapChanged) {
    ASSERT_FALSE(Doc()->IsModified());
    // The same word again, and the attribute mode's tiles, change nothing.
    PaintCell(1, 1);
    Doc()->m_nWorkMode = CTarvelDoc::MODE_ATTR_TO_TILE;
    PaintCell(1, 2);
    EXPECT_FALSE(Doc()->IsModified());
    Doc()->m_nWorkMode = CTarvelDoc::MODE_ATTR_TO_MAP;
    Doc()->m_nCurAttr = 6;
    PaintCell(1, 2);
    EXPECT_TRUE(Doc()->IsModified());

    // Closing then asks first.
    ShownMessage shown;
    ModalAnswers answers({ClickButton(QMessageBox::Cancel, &shown)});
    Frame()->SendClose();
    EXPECT_EQ(shown.strText, QStringLiteral("작업 내용이 저장되지 않았습니다. 저장하시겠습니까?"));
    EXPECT_NE(m_pApp->m_pMainWnd, nullptr);
}

TEST_F(MapViewTest, BadMapsAndPointsNeitherCrashNorWriteOutsideTheMap) {
    const QStringList unknown(4, QStringLiteral("알 수 없음"));
    PickInPalette(1, 1);
    struct Case {
        const char* pszWhat;
        int nCols, nRows, nCellWidth, nCellHeight;
        bool bMultiStamp;
        bool bCellAtFarPoint;
    } cases[] = {
        {"no columns", 0, 30, 16, 16, false, false},
        {"no rows", 30, 0, 16, 16, true, false},
        {"no cells", 0, 0, 16, 16, true, false},
        {"cells larger than the view", 2, 2, 2000, 1500, true, true},
        {"one-pixel cells", 3, 3, 1, 1, true, false},
    };
    const QPoint farPoint(700, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        NewMap(c.nCols, c.nRows, c.nCellWidth, c.nCellHeight);
        Doc()->m_bMultiStamp = c.bMultiStamp;
        Doc()->m_nStampCols = Doc()->m_nStampRows = 4;
        // (QTest takes the point (0, 0) for the middle of the widget.)
        for (const QPoint point : {QPoint(0, 1), QPoint(5, 5), farPoint}) {
            Press(point);
            Move(point + QPoint(1, 1), Qt::LeftButton);
            Release(point);
        }
        // What lies on the map was painted (a sanitizer build sees any write beside it).
        int nPainted = 0;
        for (int i = 0; i < Doc()->MapCellCount(); ++i)
            nPainted += Doc()->MapCells()[std::size_t(i)] != 0 ? 1 : 0;
        EXPECT_EQ(nPainted > 0, Doc()->MapCellCount() > 0);
        Move(farPoint);
        EXPECT_EQ(Readout() == unknown, !c.bCellAtFarPoint);
        Flush();
    }
    Doc()->m_bMultiStamp = 0;
    // The cell a large cell's corner lies in, also scrolled.
    NewMap(2, 2, 2000, 1500);
    View()->ScrollToPosition(CPoint(1997, 1497));
    Move(QPoint(5, 5));
    EXPECT_EQ(Readout()[0], QStringLiteral("타일1번호 0"));
    Click(QPoint(5, 5));
    EXPECT_NE(Cell(1, 1), 0u);
    EXPECT_EQ(Cell(0, 0) | Cell(1, 0) | Cell(0, 1), 0u);

    // Tiles past the tileset and no tileset at all draw and read without harm.
    NewMap(30, 30);
    for (int i = 0; i < 30 * 30; ++i)
        FixtureWriter(*Doc()).MapCells()[std::size_t(i)] = 0xFFFFFFFF - DWORD(i);
    View()->m_nOverlayMode = CTarvelView::OVERLAY_OBJECT;
    Viewport()->repaint();
    Doc()->m_imgTileset.Destroy();
    PaintCell(3, 3);
    Viewport()->repaint();
    Move(CellPoint(0, 0));
    EXPECT_EQ(Readout()[0], QStringLiteral("타일1번호 255"));
}

TEST_F(MapViewTest, AMapOf65536PixelsScrollsToItsFarCorner) {
    NewMap(512, 512, 128, 128);
    int nMapMode = 0;
    CSize total, page, line;
    View()->GetDeviceScrollSizes(nMapMode, total, page, line);
    EXPECT_EQ(total, CSize(65536, 65536));
    View()->ScrollToPosition(CPoint(65536, 65536));
    const QSize client = Viewport()->size();
    ASSERT_EQ(View()->GetScrollPosition(), CPoint(65536 - client.width(), 65536 - client.height()));
    Flush();
    PaintRecorder paints(Viewport());
    Entry(0, 0) = MakeCellWord(1, 0, 0, 0);
    Click(QPoint(client.width() - 1, client.height() - 1));
    EXPECT_EQ(Cell(511, 511), MakeCellWord(1, 0, 0, 0));
    Move(QPoint(client.width() - 1, client.height() - 1));
    EXPECT_EQ(Readout()[0], QStringLiteral("타일1번호 1"));
    Flush();
    EXPECT_EQ(paints.Painted(), QRegion(client.width() - 128, client.height() - 128, 128, 128));
    const QImage shown = Shown();
    EXPECT_EQ(shown, ShownWhenDrawnWhole());
    // Tile 1 is the tileset's top-left 128 x 128 pixels.
    EXPECT_EQ(shown.pixelColor(client.width() - 128 + 12, client.height() - 128 + 12),
              QColor(20, 20, 200));
    EXPECT_EQ(shown.pixelColor(client.width() - 128 + 3, client.height() - 128 + 3),
              QColor(255, 0, 255));
}

// Zoom

namespace {

// The picture at 100 % of a whole map, on the window colour, without grid or numbers.
QImage WholePicture(const CTarvelDoc& doc) {
    const CSize size = doc.MapPixelSize();
    QImage image(size.cx, size.cy, QImage::Format_RGB32);
    image.fill(QColor(CDC::ToQColor(GetSysColor(COLOR_WINDOW))));
    CDC dc(&image);
    CMapDrawing::Draw(dc, doc, OVERLAY_NONE, false, CRect(0, 0, size.cx, size.cy));
    return image;
}

// What a client area of the given size shows, scrolled to pos, at zoom level nLevel: the
// picture at 100 % scaled by nearest neighbour, the window colour beyond the map.
QImage Zoomed(const QImage& whole, int nLevel, CPoint pos, QSize client) {
    CMapZoom zoom;
    zoom.SetLevel(nLevel);
    const QRgb rgbWindow = CDC::ToQColor(GetSysColor(COLOR_WINDOW)).rgb();
    QImage image(client, QImage::Format_RGB32);
    for (int y = 0; y < client.height(); ++y) {
        const long long nY = zoom.ToMap(y + pos.y);
        auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < client.width(); ++x) {
            const long long nX = zoom.ToMap(x + pos.x);
            pLine[x] = nX < whole.width() && nY < whole.height() ? whole.pixel(int(nX), int(nY))
                                                                 : rgbWindow;
        }
    }
    return image;
}

} // namespace

class ZoomTest : public MapViewTest {
protected:
    // A map of cells of nCellWidth x nCellHeight whose cells hold varied tiles on all three
    // layers, under a translucent wallpaper, shown without grid.
    void VariedMap(int nCols, int nRows, int nCellWidth, int nCellHeight) {
        const QString strTileset = m_folder.file(QStringLiteral("varied.png"));
        QImage tiles(10 * nCellWidth, 10 * nCellHeight, QImage::Format_RGB32);
        for (int y = 0; y < tiles.height(); ++y)
            for (int x = 0; x < tiles.width(); ++x)
                tiles.setPixel(x, y,
                               (x + y) % 5 == 0 ? qRgb(255, 0, 255)
                                                : qRgb(x * 7 % 256, y * 11 % 256, (x ^ y) % 256));
        ASSERT_TRUE(tiles.save(strTileset));
        const QString strWallpaper = m_folder.file(QStringLiteral("wall.png"));
        QImage wall(nCols * nCellWidth + 9, nRows * nCellHeight + 5, QImage::Format_RGB32);
        for (int y = 0; y < wall.height(); ++y)
            for (int x = 0; x < wall.width(); ++x)
                wall.setPixel(x, y, qRgb(x % 256, 128, y % 256));
        ASSERT_TRUE(wall.save(strWallpaper));
        NewMap(nCols, nRows, nCellWidth, nCellHeight);
        CTarvelDoc* pDoc = Doc();
        ASSERT_TRUE(pDoc->m_imgTileset.Load(strTileset));
        ASSERT_TRUE(pDoc->m_imgWallpaper.Load(strWallpaper));
        pDoc->m_nWallpaperAlpha = 100;
        for (int k = 0; k < nCols * nRows; ++k) {
            // Every seventh cell empty, so the wallpaper shows.
            if (k % 7 != 3)
                FixtureWriter(*pDoc).MapCells()[std::size_t(k)] = MakeCellWord(
                    BYTE(k % 100 + 1), BYTE(k * 3 % 101), 0, BYTE(k % 13 == 0 ? 5 : 0));
        }
        View()->m_bShowGrid = false;
        Flush();
    }
    int Level() const { return View()->m_zoom.GetLevel(); }
};

TEST_F(ZoomTest, EachLevelShowsTheMapsPictureScaledByNearestNeighbour) {
    // Cells of 32 pixels and cells whose sizes no zoom divides.
    for (const CSize cell : {CSize(32, 32), CSize(15, 13)}) {
        VariedMap(40, 30, cell.cx, cell.cy);
        const QImage whole = WholePicture(*Doc());
        for (int nLevel = 0; nLevel < CMapZoom::nLevels; ++nLevel) {
            SCOPED_TRACE(testing::Message()
                         << cell.cx << " x " << cell.cy << " cells, level " << nLevel);
            // Scrolled by an amount no zoom divides.
            View()->SetZoomLevel(nLevel, CPoint(0, 0));
            View()->ScrollToPosition(CPoint(37, 23));
            const QImage shown = ShownWhenDrawnWhole();
            EXPECT_EQ(shown, Zoomed(whole, nLevel, View()->GetScrollPosition(), shown.size()));
        }
    }
}

TEST_F(ZoomTest, PaintingWritesTheCellUnderTheMouseAtEveryZoom) {
    Doc()->m_nSelCol = 3;
    Doc()->m_nSelRow = 4;
    Entry(3, 4) = MakeCellWord(35, 0, 0, 0);
    struct Case {
        int nLevel;
        CPoint scroll;
        QPoint point;
        CPoint cell;
    } cases[] = {
        // 25 %: a cell is 4 pixels; client (21, 9) at scroll (3, 2) is map (96, 44).
        {1, {3, 2}, {21, 9}, {6, 2}},
        // 400 %: a cell is 64 pixels; client (100, 70) at (130, 6) is map (57, 19).
        {5, {130, 6}, {100, 70}, {3, 1}},
        {0, {0, 0}, {119, 99}, {59, 49}},
        {6, {0, 0}, {127, 128}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.nLevel);
        NewMap(400, 300, 16, 16);
        View()->SetZoomLevel(c.nLevel, CPoint(0, 0));
        View()->ScrollToPosition(c.scroll);
        ASSERT_EQ(View()->GetScrollPosition(), c.scroll);
        Flush();
        Click(c.point);
        EXPECT_EQ(Cell(c.cell.x, c.cell.y), MakeCellWord(35, 0, 0, 0));
        EXPECT_EQ(std::count_if(Doc()->MapCells(), Doc()->MapCells() + 400 * 300,
                                [](DWORD dw) { return dw != 0; }),
                  1);
        Move(c.point);
        EXPECT_EQ(Readout()[0], QStringLiteral("타일1번호 35"));
        // The cell is repainted where it is drawn.
        Flush();
        EXPECT_EQ(Shown(), ShownWhenDrawnWhole());
    }
}

TEST_F(ZoomTest, AStrokeGoesOnOnTheRightCellsAcrossAZoomAndRepaintsWithOverlayAndGrid) {
    NewMap(80, 60, 16, 16);
    View()->m_nOverlayMode = CTarvelView::OVERLAY_TILE1;
    Doc()->m_nSelCol = 1;
    Entry(1, 0) = MakeCellWord(11, 0, 0, 0);
    View()->SetZoomLevel(5, CPoint(0, 0));
    View()->ScrollToPosition(CPoint(300, 200));
    Flush();
    Press(QPoint(70, 10));                 // 400 %: map (92, 52), cell (5, 3)
    Move(QPoint(140, 10), Qt::LeftButton); // map (110, 52), cell (6, 3)
    // Ctrl and the wheel, halfway through the stroke, zoom out around the mouse.
    QWheelEvent wheel(QPointF(140, 10), QPointF(Viewport()->mapToGlobal(QPoint(140, 10))), QPoint(),
                      QPoint(0, -120), Qt::LeftButton, Qt::ControlModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(Viewport(), &wheel);
    EXPECT_EQ(Level(), 4);
    // Map pixel (110, 52) stays under the mouse: at 200 % it lies at (220, 104).
    EXPECT_EQ(View()->GetScrollPosition(), CPoint(80, 94));
    Move(QPoint(204, 10), Qt::LeftButton); // 200 %: map (142, 52), cell (8, 3)
    Release(QPoint(204, 10));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Cell(i, 3), i == 5 || i == 6 || i == 8 ? MakeCellWord(11, 0, 0, 0) : 0u) << i;
    Flush();
    EXPECT_EQ(Shown(), ShownWhenDrawnWhole());

    // Zoomed out with numbers and the grid, what a stamp repaints matches a whole drawing.
    View()->SetZoomLevel(1, CPoint(0, 0));
    Flush();
    for (int k = 0; k < 5; ++k)
        Click(QPoint(9 + k * 13, 30 + k * 3));
    Flush();
    EXPECT_EQ(Shown(), ShownWhenDrawnWhole());
}

TEST_F(ZoomTest, CtrlWheelAndTheZoomKeysStepThroughTheLevelsAndANewMapIsAtActualSize) {
    NewMap(100, 100, 16, 16);
    ClickPane(Palette());
    // The keys work from any pane, through the accelerators.
    QWidget* pFocus = Palette()->GetClientWidget();
    const auto key = [pFocus](Qt::Key nKey, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(pFocus, nKey, modifiers);
    };
    key(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Level(), 4);
    key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(Level(), 5);
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(Level(), 6);
    key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(Level(), CMapZoom::nActualSize);
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(Level(), 0);

    // The scroll bars fit the zoomed map: 1600 pixels at 12.5 % are 200.
    int nMapMode = 0;
    CSize total, page, line;
    View()->GetDeviceScrollSizes(nMapMode, total, page, line);
    EXPECT_EQ(total, CSize(200, 200));
    EXPECT_EQ(page, CSize(2, 2));
    EXPECT_EQ(line, CSize(1, 1));
    View()->SetZoomLevel(6, CPoint(0, 0));
    View()->GetDeviceScrollSizes(nMapMode, total, page, line);
    EXPECT_EQ(total, CSize(12800, 12800));
    EXPECT_EQ(page, CSize(128, 128));
    EXPECT_EQ(ScrollArea()->horizontalScrollBar()->maximum(), 12800 - Viewport()->width());

    // A smooth wheel zooms a level once its steps make a notch.
    for (int i = 0; i < 3; ++i) {
        QWheelEvent step(QPointF(50, 50), QPointF(Viewport()->mapToGlobal(QPoint(50, 50))),
                         QPoint(), QPoint(0, -40), Qt::NoButton, Qt::ControlModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport(), &step);
        EXPECT_EQ(Level(), i < 2 ? 6 : 5) << i;
    }
    View()->SetZoomLevel(6, CPoint(0, 0));

    // Without Ctrl the wheel scrolls.
    QWheelEvent wheel(QPointF(50, 50), QPointF(Viewport()->mapToGlobal(QPoint(50, 50))), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Viewport(), &wheel);
    EXPECT_EQ(Level(), 6);
    EXPECT_GT(View()->GetScrollPosition().y, 0);

    // A new map, and an opened one, are shown at 100 %.
    NewMap(20, 20, 16, 16);
    EXPECT_EQ(Level(), CMapZoom::nActualSize);
    View()->SetZoomLevel(0, CPoint(0, 0));
    ASSERT_TRUE(Doc()->OnOpenDocument(WriteWorkFile(QStringLiteral("level"))));
    EXPECT_EQ(Level(), CMapZoom::nActualSize);
}

TEST_F(ZoomTest, EmptyMapsAndTheLargestCellsZoomWithoutHarm) {
    NewMap(0, 0, 16, 16);
    for (int nLevel = 0; nLevel < CMapZoom::nLevels; ++nLevel) {
        View()->SetZoomLevel(nLevel, CPoint(10, 10));
        Click(QPoint(10, 10));
        EXPECT_EQ(Shown(), ShownWhenDrawnWhole());
    }
    // 512 cells of 128 pixels at 800 %: a side of 524288 pixels, of which only what is in
    // view is drawn.
    NewMap(512, 512, 128, 128);
    Entry(0, 0) = MakeCellWord(1, 0, 0, 0);
    Doc()->m_nSelCol = Doc()->m_nSelRow = 0;
    View()->SetZoomLevel(6, CPoint(0, 0));
    View()->ScrollToPosition(CPoint(INT_MAX, INT_MAX));
    const QSize client = Viewport()->size();
    EXPECT_EQ(View()->GetScrollPosition(),
              CPoint(524288 - client.width(), 524288 - client.height()));
    Click(QPoint(client.width() - 1, client.height() - 1));
    EXPECT_EQ(Cell(511, 511), MakeCellWord(1, 0, 0, 0));
    Flush();
    EXPECT_EQ(Shown(), ShownWhenDrawnWhole());
}

TEST_F(ZoomTest, TheZoomItemsAndKeysKeepTheViewsCentreAndTheStatusBarShowsTheLevel) {
    NewMap(512, 512, 16, 16);
    CStatusBar& bar = Frame()->m_wndStatusBar;
    const int nZoomPane = bar.CommandToIndex(ID_INDICATOR_ZOOM);
    ASSERT_GT(nZoomPane, bar.CommandToIndex(ID_SEPARATOR));
    const auto shownLevel = [&] {
        Idle();
        return bar.GetPaneText(nZoomPane);
    };
    EXPECT_EQ(shownLevel(), QStringLiteral("100 %"));

    View()->ScrollToPosition(CPoint(3001, 2003));
    Flush();
    const QPoint centre(Viewport()->width() / 2, Viewport()->height() / 2);
    const CPoint mapCentre(View()->GetScrollPosition().x + centre.x(),
                           View()->GetScrollPosition().y + centre.y());
    // The map pixel at the view's centre, as the view is zoomed and scrolled now.
    const auto atCentre = [&] {
        const CPoint pos = View()->GetScrollPosition();
        return CPoint(int(View()->m_zoom.ToMap(pos.x + centre.x())),
                      int(View()->m_zoom.ToMap(pos.y + centre.y())));
    };
    // The mouse is over the palette, as are the keys.
    ClickPane(Palette());
    QWidget* pPalette = Palette()->GetClientWidget();
    QTest::mouseMove(pPalette, QPoint(10, 10));
    const struct {
        const char* pszHow;
        std::function<void()> zoom;
        const char* pszLevel;
    } steps[] = {
        {"Zoom In", [&] { MenuItem(ID_VIEW_ZOOM_IN)->trigger(); }, "200 %"},
        {"Ctrl++", [&] { QTest::keyClick(pPalette, Qt::Key_Plus, Qt::ControlModifier); }, "400 %"},
        {"Zoom Out", [&] { MenuItem(ID_VIEW_ZOOM_OUT)->trigger(); }, "200 %"},
        {"Ctrl+-", [&] { QTest::keyClick(pPalette, Qt::Key_Minus, Qt::ControlModifier); }, "100 %"},
        {"Ctrl+-", [&] { QTest::keyClick(pPalette, Qt::Key_Minus, Qt::ControlModifier); }, "50 %"},
        {"Ctrl+-", [&] { QTest::keyClick(pPalette, Qt::Key_Minus, Qt::ControlModifier); }, "25 %"},
        {"Actual Size", [&] { MenuItem(ID_VIEW_ZOOM_ACTUAL)->trigger(); }, "100 %"},
        {"Ctrl++", [&] { QTest::keyClick(pPalette, Qt::Key_Plus, Qt::ControlModifier); }, "200 %"},
        {"Ctrl+0", [&] { QTest::keyClick(pPalette, Qt::Key_0, Qt::ControlModifier); }, "100 %"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pszHow);
        step.zoom();
        Flush();
        EXPECT_EQ(shownLevel(), QString::fromUtf8(step.pszLevel));
        // At 25 % a device pixel spans four map pixels: so far the centre may move.
        const int nSlack = 4;
        EXPECT_NEAR(atCentre().x, mapCentre.x, nSlack);
        EXPECT_NEAR(atCentre().y, mapCentre.y, nSlack);
    }
}

TEST_F(ZoomTest, FitMapShowsTheWholeMapAtTheLargestLevelThatHoldsIt) {
    const struct {
        int nCols, nRows;
        const char* pszLevel;
    } cases[] = {
        {1, 1, "800 %"},      // 16 pixels
        {512, 512, "12.5 %"}, // 1024 pixels a side at the least
        {4096, 16, "12.5 %"}, // 8192 pixels wide at the least
        {30, 20, nullptr},    // 480 x 320 pixels: some level between
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nCols << " x " << c.nRows);
        NewMap(c.nCols, c.nRows, 16, 16);
        View()->ScrollToPosition(CPoint(100, 100));
        QTest::keyClick(Palette()->GetClientWidget(), Qt::Key_Slash, Qt::ControlModifier);
        Flush();
        Idle();
        CStatusBar& bar = Frame()->m_wndStatusBar;
        if (c.pszLevel != nullptr) {
            EXPECT_EQ(bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_ZOOM)),
                      QString::fromUtf8(c.pszLevel));
        }
        if (Level() == 0)
            continue;
        // It fits without scroll bars; a level more would not.
        EXPECT_FALSE(ScrollArea()->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(ScrollArea()->verticalScrollBar()->isVisible());
        EXPECT_EQ(View()->GetScrollPosition(), CPoint(0, 0));
        const CSize client(Viewport()->width(), Viewport()->height());
        if (Level() + 1 < CMapZoom::nLevels) {
            CMapZoom larger;
            larger.SetLevel(Level() + 1);
            const CSize size = larger.ToDevice(Doc()->MapPixelSize());
            EXPECT_TRUE(size.cx > client.cx || size.cy > client.cy);
        }
    }
    // From the menu too.
    const int nFitted = Level();
    NewMap(30, 20, 16, 16);
    MenuItem(ID_VIEW_ZOOM_FIT)->trigger();
    EXPECT_EQ(Level(), nFitted);
}
