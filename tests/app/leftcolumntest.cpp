/*
 * Tests the tile palette and the attribute panel, judging them by rendered pixels as well as by
 * document state. LeftColumnTest drives both inside the running editor, through widget events or
 * direct calls on the views; PanelTest puts one panel into a window of a chosen height to pin down
 * exact geometry. The usual path is to set up the document, send input, then call ShownPixels and
 * compare the image with colours, pixel counts or rows drawn afresh by the helpers. Selection,
 * scroll position and work mode carry over from one step of a test to the next, so the steps
 * depend on their order.
 */
#include "fixturewriter.h"
#include "shellfixture.h"

#include "attributeview.h"
#include "cellarray.h"
#include "createcontext.h"
#include "dc.h"
#include "modalanswers.h"
#include "tarveldoc.h"
#include "tarvelview.h"
#include "tileview.h"
#include "widgetprobes.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <climits>
#include <functional>

namespace {

// The layout numbers in the tests follow from this: list row k starts at y = k * R, and the label
// and the buttons take the bottom 7 * R pixels.
constexpr int R = 20; // the panel's row height

// COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are taken apart
// and put together again. qRgb also sets alpha to 255, as pixel() returns it for a Format_RGB32
// image, so the two can be compared directly.
QRgb Rgb(COLORREF clr) {
    return qRgb(GetRValue(clr), GetGValue(clr), GetBValue(clr));
}
QRgb WindowRgb() {
    return Rgb(GetSysColor(COLOR_WINDOW));
}

// An exact match works because the frame is a solid line and TileRgb fixes blue at 40, so a tile
// pixel doesn't count as frame.
bool IsFrameBlue(QRgb rgb) {
    return rgb == qRgb(0, 0, 255);
}
bool IsHatchGreen(QRgb rgb) {
    return rgb == qRgb(0, 255, 0);
}
// A range instead of one colour, since the edges of drawn text may be blended with the tile
// beneath. The tiles in the overlay test have green at 100, so they stay outside it.
bool IsRed(QRgb rgb) {
    return qRed(rgb) > 180 && qGreen(rgb) < 80 && qBlue(rgb) < 80;
}
// Takes in black text, outlines and near-black blends. The black corner pixel of a test tile
// counts as well, which is why the overlay test tolerates one dark pixel.
bool IsDark(QRgb rgb) {
    return qRed(rgb) < 40 && qGreen(rgb) < 40 && qBlue(rgb) < 40;
}

// QRect's right() and bottom() are the last pixels inside, hence the <= in both loops. The
// rectangle must lie within the image, because pixel() gives no valid result outside it.
int Count(const QImage& image, const QRect& rect, const std::function<bool(QRgb)>& is) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += is(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

// The smallest rectangle around the pixels that are, right and bottom exclusive.
CRect BoundingBox(const QImage& image, const std::function<bool(QRgb)>& is) {
    // A default QRect is null, and uniting it with a pixel gives that pixel, so the first hit
    // needs no special case. Without a hit right() and bottom() are still -1, and the result is
    // CRect(0, 0, 0, 0).
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (is(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return CRect(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
}

// Tile (i, j) of the test tilesets: its own colour, with a black top-left pixel.
QRgb TileRgb(int i, int j) {
    // Tile (1, 0) is (100, 100, 40). qRgb keeps the low 8 bits of a channel, so values wrap in the
    // larger grids (column 5 would need red 260). The tests that compare against TileRgb use at
    // most 4 x 3 tiles, where the colours stay distinct.
    return qRgb(60 + 40 * i, 100 + 30 * j, 40);
}

// A turn of the vertical wheel over a widget's point.
void Wheel(QWidget* pWidget, QPoint point, int nDelta) {
    // Qt counts 120 to a notch, and a negative delta scrolls down. sendEvent returns after the
    // event is handled, so the caller can read the new scroll position at once.
    QWheelEvent event(QPointF(point), QPointF(pWidget->mapToGlobal(point)), QPoint(),
                      QPoint(0, nDelta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pWidget, &event);
}

// A list row of width nWidth as the panel draws it: the outline and the name.
QImage RowImage(const CString& strName, int nWidth) {
    // Neighbouring rows share a line, so the image is R + 1 high and holds the lines above and
    // below the row. Rectangle excludes its right and bottom, which puts those lines at y = 0 and
    // y = 20. There is no hatching here, so the result matches just a row that isn't highlighted.
    QImage image(nWidth, R + 1, QImage::Format_RGB32);
    image.fill(WindowRgb());
    CDC dc(&image);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(0, 0, nWidth, R + 1);
    dc.DrawText(strName, CRect(0, 0, nWidth, R + 1), DT_SINGLELINE | DT_VCENTER);
    return image;
}

// The label as the panel draws it, without the line above it that a row may leave.
QImage LabelImage(int nAttr, int nWidth) {
    QImage image(nWidth, R, QImage::Format_RGB32);
    image.fill(WindowRgb());
    {
        // The inner block ends the device context, and with it the drawing, before the image is
        // copied.
        CDC dc(&image);
        dc.SetBkMode(TRANSPARENT);
        dc.DrawText(QStringLiteral("선택한 속성의 번호: %1").arg(nAttr), CRect(0, 0, nWidth, R),
                    DT_SINGLELINE | DT_VCENTER);
    }
    // Dropping the top line leaves 19 pixels of height, so callers compare from one pixel below
    // the label's top, as in H - 7 * R + 1.
    return image.copy(0, 1, nWidth, R - 1);
}

// The running editor's left column.
class LeftColumnTest : public ShellTest {
protected:
    // The base fixture must be set up before Start, and the frame is used right after it, so a
    // failed start gives up here.
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        // As the user first sees it: painted, and the controls in their places.
        ShownPixels(Frame()->GetSafeHwnd());
    }

    // The casts here and in Panel() rely on the left splitter holding the palette in row 0 and the
    // panel in row 1.
    CTileView* Palette() const {
        return static_cast<CTileView*>(Frame()->m_wndSplitterLeft.GetPane(0, 0));
    }
    QWidget* PaletteWidget() const { return Palette()->GetClientWidget(); }
    CAttributeView* Panel() const {
        return static_cast<CAttributeView*>(Frame()->m_wndSplitterLeft.GetPane(1, 0));
    }
    QWidget* PanelWidget() const { return Panel()->GetClientWidget(); }
    QString PaneText(int nPane) const { return Frame()->m_wndStatusBar.GetPaneText(nPane); }

    // A grid of nCols x nRows tiles of nSize pixels, from a tileset image of nImageCols x
    // nImageRows tiles (TileRgb); the palette repaints.
    void LoadTileset(int nCols, int nRows, int nSize, int nImageCols = 0, int nImageRows = 0) {
        // Zero image counts mean that the image has the grid's own size. A grid without tiles
        // therefore needs explicit image counts of at least 1, since an image of no pixels can't
        // be saved and the assertion below would fail.
        nImageCols = nImageCols > 0 ? nImageCols : nCols;
        nImageRows = nImageRows > 0 ? nImageRows : nRows;
        QImage tileset(nImageCols * nSize, nImageRows * nSize, QImage::Format_RGB32);
        for (int i = 0; i < nImageCols; ++i) {
            for (int j = 0; j < nImageRows; ++j) {
                const QRect rect(i * nSize, j * nSize, nSize, nSize);
                for (int y = rect.top(); y <= rect.bottom(); ++y) {
                    for (int x = rect.left(); x <= rect.right(); ++x)
                        tileset.setPixel(x, y, TileRgb(i, j));
                }
                // The black corner marks where a tile's drawing starts, so a copy shifted by even
                // one pixel shows up in the comparisons.
                tileset.setPixel(rect.topLeft(), qRgb(0, 0, 0));
            }
        }
        const QString strPath = m_folder.file(QStringLiteral("tiles.png"));
        ASSERT_TRUE(tileset.save(strPath));
        CTarvelDoc* pDoc = Doc();
        // Released first, because a test may call LoadTileset more than once and then finds an
        // image already loaded.
        pDoc->m_imgTileset.Destroy();
        ASSERT_TRUE(pDoc->m_imgTileset.Load(strPath));
        {
            // Starting from the document's own shape keeps the members that aren't set here. Tests
            // that write one cell afterwards count on the others having attribute 0.
            CMapShape shape = pDoc->Shape();
            shape.nCellWidth = shape.nCellHeight = nSize;
            shape.nTileCols = nCols;
            shape.nTileRows = nRows;
            ReshapeFixture(*pDoc, shape, FixtureArrays::zeroTiles);
        }
        // This just marks the palette for painting; the pixels change when ShownPixels is called.
        // Tests that look at the scroll ranges call UpdateAllViews as well.
        Palette()->Invalidate(TRUE);
    }

    // What the palette's drawing puts into an image, with the palette's (0, 0) at (40, 40).
    QImage DrawPalette() const {
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(WindowRgb());
        CDC dc(&image);
        // The shift brings negative coordinates into the image: the frame of tile (0, 0) starts at
        // -2, that of selection (-1, -1) at -20. OnDraw is called directly, so the widget's scroll
        // position plays no part.
        dc.SetViewportOrg(40, 40);
        Palette()->OnDraw(&dc);
        return image;
    }

    // The hatched pixels inside list row k, its outline left out.
    int HatchedInRow(const QImage& shown, int k) const {
        // The 20 taken off is the width of the scroll bar, so L is the width of the list. Row 3,
        // for example, is counted from y = 61 to 79 and from x = 1 to L - 2.
        const int L = Panel()->m_rcClient.Width() - 20;
        return Count(shown, QRect(1, k * R + 1, L - 2, R - 1), IsHatchGreen);
    }
    // Highlights nAttr without repainting: what shows afterwards tells whether the panel
    // was repainted.
    void HighlightSilently(int nAttr) const {
        // Painting attribute 0 first removes the hatching of an earlier highlight, and ShownPixels
        // completes that repaint before the field changes. Hatching seen later in nAttr's row must
        // then come from a newer paint. For this to tell anything nAttr must not be 0 itself.
        Panel()->m_nHighlightAttr = 0;
        Panel()->Invalidate(TRUE);
        ShownPixels(PanelWidget());
        Panel()->m_nHighlightAttr = nAttr;
    }

    // Without a point mouseClick presses and releases at the centre of the widget.
    static void Click(CWnd& control) { QTest::mouseClick(control.GetSafeHwnd(), Qt::LeftButton); }
};

// A panel of its own as a window of a given size, on a document of its own.
class PanelTest : public testing::Test {
protected:
    void SetUp() override {
        // The document is the test's, not the last view's.
        m_doc.m_bAutoDelete = FALSE;
        Open(500);
    }
    void TearDown() override {
        if (m_pPanel != nullptr)
            m_pPanel->DestroyWindow();
    }

    void Open(int nHeight) {
        CCreateContext context{&m_doc, nullptr};
        // The fixture doesn't delete the panel; TearDown destroys its window. That happens before
        // the member m_doc goes, so the window is gone before the document it shows.
        m_pPanel = new CAttributeView;
        ASSERT_TRUE(m_pPanel->Create(nullptr, 0, CRect(0, 0, 220, nHeight), 0, &context));
        m_pPanel->ShowWindow(SW_SHOW);
        m_shown = ShownPixels(m_pPanel->GetClientWidget());
    }
    // Takes a new picture along with the new size, so that m_shown and the panel's geometry belong
    // together.
    void Resize(int nHeight) {
        m_pPanel->GetSafeHwnd()->resize(220, nHeight);
        m_shown = ShownPixels(m_pPanel->GetClientWidget());
    }
    // Returns the upper end of the scroll range and checks on the way that the lower end is 0.
    int Range() const {
        int nMin = 0;
        int nMax = 0;
        m_pPanel->m_scrollAttr.GetScrollRange(&nMin, &nMax);
        EXPECT_EQ(nMin, 0);
        return nMax;
    }
    QRect Geometry(CWnd& control) const { return control.GetSafeHwnd()->geometry(); }

    CTarvelDoc m_doc;
    CAttributeView* m_pPanel = nullptr;
    QImage m_shown;
};

} // namespace

// The tile palette

TEST_F(LeftColumnTest, ThePaletteShowsTheTilesetWithItsGapsAndTheFrameInTheGaps) {
    // Tiles of 16 pixels are drawn 18 apart, 16 of tile and 2 of gap. The frame lies 2 pixels
    // outside its tile, so it fills the gap and covers no pixel of a tile.
    LoadTileset(4, 3, 16);
    Doc()->m_nSelCol = 1;
    Doc()->m_nSelRow = 1;
    Palette()->Invalidate(TRUE);
    const QImage shown = ShownPixels(PaletteWidget());
    // The frame of tile (1, 1): 2 pixels wide, from (16, 16) to (36, 36).
    const auto inFrame = [](int x, int y) {
        const bool bInside = x >= 16 && x < 36 && y >= 16 && y < 36;
        return bInside && (x < 18 || x >= 34 || y < 18 || y >= 34);
    };
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE(testing::Message() << "tile " << i << ", " << j);
            const int x = i * 18;
            const int y = j * 18;
            // Each tile is its own part of the tileset, which has no gaps.
            EXPECT_EQ(shown.pixel(x, y), qRgb(0, 0, 0));
            EXPECT_EQ(shown.pixel(x + 1, y), TileRgb(i, j));
            EXPECT_EQ(shown.pixel(x + 15, y + 15), TileRgb(i, j));
            // Two points in the gap to the right of the tile and two in the gap below it. For tile
            // (0, 1), at x = 0 and y = 18, the point (16, 26) is on the left side of the frame and
            // must be blue.
            for (const QPoint gap : {QPoint(x + 16, y + 8), QPoint(x + 17, y + 8),
                                     QPoint(x + 8, y + 16), QPoint(x + 8, y + 17)}) {
                EXPECT_EQ(shown.pixel(gap),
                          inFrame(gap.x(), gap.y()) ? qRgb(0, 0, 255) : WindowRgb())
                    << gap.x() << ", " << gap.y();
            }
        }
    }
    // 400 - 256 = 144 pixels, so besides the sampled points there is no blue anywhere else.
    EXPECT_EQ(Count(shown, shown.rect(), IsFrameBlue), 20 * 20 - 16 * 16);
}

TEST_F(LeftColumnTest, TheFrameSurroundsTheSelectedTileOrStampWhereverTheSelectionPoints) {
    LoadTileset(5, 4, 16);
    // For n x m tiles at (col, row) the frame runs from col * 18 - 2 to (col + n) * 18, and
    // likewise downwards. The 3 x 2 stamp at (1, 1) gives 16 to 72 and 16 to 54. With bMultiStamp
    // 0 the block is one tile, as the first case shows: its stamp size of 3 x 2 has no effect.
    struct Case {
        const char* pszName;
        int nSelCol;
        int nSelRow;
        BYTE bMultiStamp;
        int nStampCols;
        int nStampRows;
        CRect rect;
    } cases[] = {
        {"single tile (0, 0)", 0, 0, 0, 3, 2, {-2, -2, 18, 18}},
        {"3 x 2 stamp at (1, 1)", 1, 1, 1, 3, 2, {16, 16, 72, 54}},
        {"1 x 1 stamp at (2, 3)", 2, 3, 1, 1, 1, {34, 52, 54, 72}},
        {"the eraser's (-1, -1)", -1, -1, 0, 1, 1, {-20, -20, 0, 0}},
        {"outside the grid", 7, 7, 0, 1, 1, {124, 124, 144, 144}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTarvelDoc* pDoc = Doc();
        pDoc->m_nSelCol = c.nSelCol;
        pDoc->m_nSelRow = c.nSelRow;
        pDoc->m_bMultiStamp = c.bMultiStamp;
        pDoc->m_nStampCols = c.nStampCols;
        pDoc->m_nStampRows = c.nStampRows;
        const QImage drawn = DrawPalette();
        const CRect box = BoundingBox(drawn, IsFrameBlue);
        // Takes off the shift of 40 that DrawPalette adds, which gives palette coordinates again.
        EXPECT_EQ(CRect(box.left - 40, box.top - 40, box.right - 40, box.bottom - 40), c.rect);
        // Only a 2-pixel outline: tiles and the white brush fill the inside.
        const int nInner = (c.rect.Width() - 4) * (c.rect.Height() - 4);
        // A single tile's frame has 20 * 20 - 16 * 16 = 144 blue pixels, the 3 x 2 stamp's 56 * 38
        // - 52 * 34 = 360.
        EXPECT_EQ(Count(drawn, drawn.rect(), IsFrameBlue),
                  c.rect.Width() * c.rect.Height() - nInner);
    }

    // No tileset, no drawing at all.
    Doc()->m_imgTileset.Destroy();
    EXPECT_EQ(
        Count(DrawPalette(), QRect(0, 0, 300, 300), [](QRgb rgb) { return rgb != WindowRgb(); }),
        0);
}

TEST_F(LeftColumnTest, TheOverlayShowsEachTilesAttributeInRedForZeroAndBlackOtherwise) {
    LoadTileset(2, 1, 24);
    // The attribute is the second lowest byte of a tile cell, so this gives tile 1 attribute 12
    // and leaves tile 0 at 0.
    FixtureWriter(*Doc()).TileCells()[1] = 12 << 8;
    const QImage before = ShownPixels(PaletteWidget());
    // The command below is handed to the frame, which passes it on to its active view, so the
    // palette has to be active for the rest to mean anything.
    ASSERT_EQ(Frame()->GetActiveView(), Palette());

    EXPECT_TRUE(Frame()->OnCommand(ID_SHOW_TILE_ATTR));
    EXPECT_TRUE(Palette()->m_bShowAttrNumbers);
    QImage shown = ShownPixels(PaletteWidget());
    const QRect tile0(0, 0, 24, 24);
    const QRect tile1(26, 0, 24, 24);
    EXPECT_GT(Count(shown, tile0, IsRed), 0);
    EXPECT_LE(Count(shown, tile0, IsDark), 1); // the tile's own black pixel
    EXPECT_EQ(Count(shown, tile1, IsRed), 0);
    // More dark pixels than the tile's one black corner, so digits have been drawn.
    EXPECT_GT(Count(shown, tile1, IsDark), 4);

    EXPECT_TRUE(Frame()->OnCommand(ID_SHOW_TILE_ATTR));
    EXPECT_FALSE(Palette()->m_bShowAttrNumbers);
    // Comparing the whole picture shows that the second command takes the numbers away without a
    // trace.
    EXPECT_EQ(ShownPixels(PaletteWidget()), before);
}

TEST_F(LeftColumnTest, AClickOnATileSelectsItAndRepaintsAndAClickBeyondTheGridDoesNeither) {
    LoadTileset(4, 3, 16);
    // 35 / 18 is 1 and 36 / 18 is 2: the gap to the right of a tile belongs to that tile when it
    // comes to picking.
    QTest::mouseClick(PaletteWidget(), Qt::LeftButton, {}, QPoint(35, 5));
    EXPECT_EQ(std::pair(Doc()->m_nSelCol, Doc()->m_nSelRow), std::pair(1, 0));
    QTest::mouseClick(PaletteWidget(), Qt::LeftButton, {}, QPoint(36, 5));
    EXPECT_EQ(std::pair(Doc()->m_nSelCol, Doc()->m_nSelRow), std::pair(2, 0));
    EXPECT_EQ(Doc()->m_pTileView, Palette());
    QImage shown = ShownPixels(PaletteWidget());
    // The frame of column 2 runs from x = 34 to 54, so 52 is on its right side. Pixel 16 would be
    // blue with a frame around column 0 or column 1.
    EXPECT_TRUE(IsFrameBlue(shown.pixel(52, 8)));
    EXPECT_FALSE(IsFrameBlue(shown.pixel(16, 8)));

    // Beyond the grid only the click is recorded: the frame stays where it was drawn.
    Doc()->m_nSelCol = 0;
    Doc()->m_pTileView = nullptr;
    // The grid ends at x = 4 * 18 = 72, so 200 is well beyond it.
    QTest::mouseClick(PaletteWidget(), Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_EQ(Doc()->m_pTileView, Palette());
    EXPECT_EQ(CPoint(Doc()->m_nTileClickX, Doc()->m_nTileClickY), CPoint(200, 5));
    EXPECT_EQ(std::pair(Doc()->m_nSelCol, Doc()->m_nSelRow), std::pair(0, 0));
    // m_nSelCol was set to 0 without a repaint. Had the click caused one, the frame would now
    // surround tile 0 and (16, 8) would be blue, so the old frame at 52 shows that nothing was
    // painted.
    shown = ShownPixels(PaletteWidget());
    EXPECT_TRUE(IsFrameBlue(shown.pixel(52, 8)));
    EXPECT_FALSE(IsFrameBlue(shown.pixel(16, 8)));

    // The work mode decides what the click writes: Tile2 of tile (2, 1), number 8.
    Doc()->m_nWorkMode = CTarvelDoc::MODE_TILE2_TO_MAP;
    FixtureWriter(*Doc()).TileCells()[7] = 0x11223344;
    QTest::mouseClick(PaletteWidget(), Qt::LeftButton, {}, QPoint(40, 20));
    // Cells run down the columns, so (40, 20), column 2 and row 1, has index 2 * 3 + 1 = 7 and
    // number 8. The click keeps the attribute byte 0x33, puts 8 into the Tile2 byte and clears the
    // Tile1 and object bytes, in the brush and in the tile's cell alike.
    EXPECT_EQ(Doc()->m_dwBrush, 0x00083300u);
    EXPECT_EQ(Doc()->TileCells()[7], 0x00083300u);
}

TEST_F(LeftColumnTest, MovingOverATileShowsItsEntryInTheFourPanesAndOffTheGridChangesNothing) {
    // No tileset: the readout works on the tile table alone.
    FixtureWriter(*Doc()).TileCells()[21] = 0x01020304;
    // From the high byte down a cell holds Tile1, Tile2, attribute and object number, so
    // 0x01020304 reads as 1, 2, 3 and 4. With tiles 18 apart in columns of ten, (40, 20) is column
    // 2, row 1, and 2 * 10 + 1 = 21.
    QTest::mouseMove(PaletteWidget(), QPoint(40, 20));
    const QStringList tile21 = {"타일1번호 1", "타일2번호 2", "타일속성 3", "Object번호 4"};
    EXPECT_EQ((QStringList{PaneText(0), PaneText(1), PaneText(2), PaneText(3)}), tile21);

    // 180 is 10 * 18, the first pixel past ten columns or ten rows. The panes keep the entry of
    // the tile last passed over.
    for (const QPoint point : {QPoint(180, 5), QPoint(5, 180)}) {
        QTest::mouseMove(PaletteWidget(), point);
        EXPECT_EQ((QStringList{PaneText(0), PaneText(1), PaneText(2), PaneText(3)}), tile21)
            << point.x() << ", " << point.y();
    }

    // With the button held the readout follows the mouse; only the press picked.
    FixtureWriter(*Doc()).TileCells()[0] = 0x0A0B0C0D;
    QTest::mousePress(PaletteWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(PaletteWidget(), QPoint(40, 20));
    EXPECT_EQ(PaneText(1), QStringLiteral("타일2번호 2"));
    EXPECT_EQ(std::pair(Doc()->m_nSelCol, Doc()->m_nSelRow), std::pair(0, 0));
    // Held, the mouse may go above or left of the palette: off the grid, nothing shows.
    for (const QPoint point : {QPoint(30, -3), QPoint(-3, 30)}) {
        // In C++ -3 / 18 is 0, so a check of the quotient alone would take these points for row 0
        // or column 0 and show another tile's entry.
        QTest::mouseMove(PaletteWidget(), point);
        EXPECT_EQ(PaneText(1), QStringLiteral("타일2번호 2")) << point.x() << ", " << point.y();
    }
    QTest::mouseMove(PaletteWidget(), QPoint(5, 5));
    // This isn't the value written above, because the press on this tile has changed its cell: in
    // the Tile1 mode of the start it wrote number 1, kept the attribute 0x0C, which is 12, and
    // cleared Tile2 and the object.
    EXPECT_EQ((QStringList{PaneText(0), PaneText(1), PaneText(2), PaneText(3)}),
              (QStringList{"타일1번호 1", "타일2번호 0", "타일속성 12", "Object번호 0"}));
    QTest::mouseRelease(PaletteWidget(), Qt::LeftButton, {}, QPoint(5, 5));
}

TEST_F(LeftColumnTest, ThePaletteCopesWithASmallTilesetAnEmptyGridAndASelectionOffTheGrid) {
    // A tileset image of 2 x 1 tiles for a grid of 4 x 3: the rest stays blank.
    LoadTileset(4, 3, 16, 2, 1);
    // With the numbers on, the overlay too has to cope with tiles that the image doesn't reach
    // and, further down, with an empty grid.
    Palette()->OnShowTileAttr();
    QImage shown = ShownPixels(PaletteWidget());
    // Tile (1, 0) starts at x = 18, so (30, 12) is 12 pixels into it. (30, 30) lies in row 1,
    // which this image doesn't have.
    EXPECT_EQ(shown.pixel(30, 12), TileRgb(1, 0));
    EXPECT_EQ(shown.pixel(30, 30), WindowRgb());
    // A blank tile can still be picked, since the grid decides and not the image: 60 / 18 = 3 and
    // 40 / 18 = 2.
    QTest::mouseClick(PaletteWidget(), Qt::LeftButton, {}, QPoint(60, 40));
    EXPECT_EQ(std::pair(Doc()->m_nSelCol, Doc()->m_nSelRow), std::pair(3, 2));

    // A selection off the grid, as New may leave it, and then no grid at all.
    Doc()->m_nSelCol = 9;
    Doc()->m_nSelRow = 9;
    Palette()->Invalidate(TRUE);
    shown = ShownPixels(PaletteWidget());
    // 9 * 18 - 2 = 160 and 10 * 18 = 180, although the grid itself ends at 72 x 54.
    EXPECT_EQ(BoundingBox(shown, IsFrameBlue), CRect(160, 160, 180, 180));
    // The image still has one tile, so there is a tileset to draw from while the grid has no cell
    // that a click or a move could find.
    LoadTileset(0, 0, 16, 1, 1);
    ShownPixels(PaletteWidget());
    QTest::mouseClick(PaletteWidget(), Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseMove(PaletteWidget(), QPoint(2, 2));
    EXPECT_EQ(std::pair(Doc()->m_nSelCol, Doc()->m_nSelRow), std::pair(9, 9));
    // The pane has the text it started with, as nothing in this test has moved the mouse over a
    // tile.
    EXPECT_EQ(PaneText(0), QStringLiteral("Tile1 Number 출력창"));
}

TEST_F(LeftColumnTest, ALargeTilesetScrollsAndEveryTilePicksWhereItIsShown) {
    // 16 x 16 tiles of 32 pixels: 544 pixels square in a pane of 220.
    LoadTileset(16, 16, 32);
    // The null sender leaves no view out, so the palette takes part in the update; its scroll
    // ranges for the new grid are read below.
    Doc()->UpdateAllViews(nullptr);
    // The scroll bars take their room from the client area.
    ShownPixels(PaletteWidget());
    auto* pArea = static_cast<QAbstractScrollArea*>(Palette()->GetSafeHwnd());
    const QSize client = PaletteWidget()->size();
    EXPECT_LT(client.width(), 220);
    ASSERT_LT(client.width(), 544);
    // 544 is 16 * 34, and the range is what the client area can't show of it.
    EXPECT_EQ(pArea->horizontalScrollBar()->maximum(), 544 - client.width());
    EXPECT_EQ(pArea->verticalScrollBar()->maximum(), 544 - client.height());

    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 16; ++j) {
            SCOPED_TRACE(testing::Message() << "tile " << i << ", " << j);
            // Asks for the tile to stand 40 pixels in from the top left. Near the edges the
            // request falls outside the scroll range (-40 for column 0), so the position really
            // reached is read back before the click point is worked out.
            Palette()->ScrollToPosition(CPoint(i * 34 - 40, j * 34 - 40));
            const CPoint pos = Palette()->GetScrollPosition();
            const QPoint point(i * 34 + 5 - pos.x, j * 34 + 7 - pos.y);
            ASSERT_TRUE(PaletteWidget()->rect().contains(point));
            // Reset for each tile, so that a click that selects nothing can be told from one that
            // does.
            Doc()->m_nSelCol = Doc()->m_nSelRow = 0;
            QTest::mouseClick(PaletteWidget(), Qt::LeftButton, {}, point);
            // The click is kept in tile-grid pixels; the 256th tile has no tile number.
            EXPECT_EQ(CPoint(Doc()->m_nTileClickX, Doc()->m_nTileClickY),
                      CPoint(i * 34 + 5, j * 34 + 7));
            // Tile numbers start at 1 and end at 255. Tile (15, 15) would be 15 * 16 + 15 + 1 =
            // 256, so its click leaves the selection at (0, 0).
            const bool bNumbered = i * 16 + j < 255;
            EXPECT_EQ(std::pair(Doc()->m_nSelCol, Doc()->m_nSelRow),
                      bNumbered ? std::pair(i, j) : std::pair(0, 0));
            if (bNumbered) {
                EXPECT_EQ(Tile1Of(Doc()->m_dwBrush), i * 16 + j + 1);
                // A move with no button held, sent straight to the widget: the readout has to add
                // the scroll position just as the click does.
                QMouseEvent move(QEvent::MouseMove, point, PaletteWidget()->mapToGlobal(point),
                                 Qt::NoButton, Qt::NoButton, {});
                QApplication::sendEvent(PaletteWidget(), &move);
                EXPECT_EQ(PaneText(0), QStringLiteral("타일1번호 %1").arg(i * 16 + j + 1));
            }
        }
    }

    // What shows is the whole palette's drawing, frame, stamp block and numbers included,
    // moved by the scroll position.
    Doc()->m_bMultiStamp = 1;
    Doc()->m_nStampCols = 2;
    Doc()->m_nStampRows = 3;
    Palette()->ScrollToPosition(CPoint(300, 250));
    // With the scroll position added the point is (330, 280), and 330 / 34 = 9, 280 / 34 = 8.
    QTest::mouseClick(PaletteWidget(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(std::pair(Doc()->m_nSelCol, Doc()->m_nSelRow), std::pair(9, 8));
    Palette()->OnShowTileAttr();
    const CPoint pos = Palette()->GetScrollPosition();
    // Large enough for the whole square of 544 pixels. It is drawn unscrolled and then cut out at
    // the scroll position, in the client's size, for a comparison pixel by pixel.
    QImage whole(600, 600, QImage::Format_RGB32);
    whole.fill(WindowRgb());
    {
        CDC dc(&whole);
        Palette()->OnDraw(&dc);
    }
    EXPECT_EQ(ShownPixels(PaletteWidget()), whole.copy(QRect(QPoint(pos.x, pos.y), client)));

    // A stamp block replays the tile positions, whatever the palette shows now.
    Palette()->ScrollToPosition(CPoint(0, 0));
    auto* pMapView = static_cast<CTarvelView*>(Frame()->m_wndSplitterMain.GetPane(0, 1));
    QTest::mouseClick(pMapView->GetClientWidget(), Qt::LeftButton, {}, QPoint(40, 40));
    // The block was picked at tile (9, 8), so map cell (1, 1) gets number 9 * 16 + 8 + 1 = 153 and
    // cell (2, 3) gets 10 * 16 + 10 + 1 = 171.
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(Tile1Of(Doc()->MapCell(1 + i, 1 + j)), (9 + i) * 16 + 8 + j + 1) << i << j;
    }

    // The wheel scrolls the palette too.
    Palette()->ScrollToPosition(CPoint(0, 0));
    Wheel(PaletteWidget(), QPoint(50, 50), -120);
    EXPECT_GT(Palette()->GetScrollPosition().y, 0);
}

TEST_F(LeftColumnTest, TilesetsOfOneTileNoTilesAndLargeTilesScrollToTheirLastTile) {
    struct Case {
        int nCols;
        int nRows;
        int nSize;
    } cases[] = {{1, 1, 16}, {0, 0, 16}, {15, 17, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nCols << " x " << c.nRows << " of " << c.nSize);
        // The image needs at least one tile even when the grid has none, hence the max. 15 x 17
        // makes 255 tiles, so the last one still has a number and can be selected.
        LoadTileset(c.nCols, c.nRows, c.nSize, std::max(1, c.nCols), std::max(1, c.nRows));
        Doc()->UpdateAllViews(nullptr);
        ShownPixels(PaletteWidget());
        // Far beyond the end in each case, so the position has to be limited: to 15 * 130 = 1950
        // less the client width for the large grid, and to 0 where the grid fits.
        Palette()->ScrollToPosition(CPoint(INT_MAX / 2, INT_MAX / 2));
        const CPoint pos = Palette()->GetScrollPosition();
        const QSize client = PaletteWidget()->size();
        const int nPitch = c.nSize + 2;
        EXPECT_EQ(pos, CPoint(std::max(0, c.nCols * nPitch - client.width()),
                              std::max(0, c.nRows * nPitch - client.height())));
        ShownPixels(PaletteWidget());
        Doc()->m_nSelCol = Doc()->m_nSelRow = 5;
        // Scrolled to the end, the last 2 pixels are gap, so 3 pixels in is the last pixel of the
        // last tile: 1950 - 3 = 1947, and column 14 covers 1820 to 1947.
        QTest::mouseClick(PaletteWidget(), Qt::LeftButton, {},
                          QPoint(client.width() - 3, client.height() - 3));
        // A grid smaller than the client area doesn't reach this point, and then the selection
        // must remain at (5, 5).
        const bool bOnGrid = c.nCols > 0 && client.width() - 3 + pos.x < c.nCols * nPitch &&
                             client.height() - 3 + pos.y < c.nRows * nPitch;
        EXPECT_EQ(std::pair(Doc()->m_nSelCol, Doc()->m_nSelRow),
                  bOnGrid ? std::pair(c.nCols - 1, c.nRows - 1) : std::pair(5, 5));
    }
}

// The attribute panel in the main window

TEST_F(LeftColumnTest, ThePanelNamesItsAttributesAndStartsWithTile1AndTheSingleTileChecked) {
    CAttributeView* pPanel = Panel();
    EXPECT_EQ(pPanel->m_strAttrNames[0], QStringLiteral("이동 가능"));
    EXPECT_EQ(pPanel->m_strAttrNames[53], QStringLiteral("흐르는 물 (상)"));
    EXPECT_EQ(pPanel->m_strAttrNames[255], QStringLiteral("갈 수 없음"));
    // An attribute without a name has an empty string, and its row shows just the outline.
    EXPECT_EQ(std::count_if(pPanel->m_strAttrNames.begin(), pPanel->m_strAttrNames.end(),
                            [](const CString& str) { return !str.isEmpty(); }),
              29);
    const std::vector<std::pair<CButton*, QString>> buttons = {
        {&pPanel->m_btnAttrToTile, "타일 속성 -> Tile"},
        {&pPanel->m_btnAttrToMap, "타일 속성 -> Map"},
        {&pPanel->m_btnTile1ToMap, "Tile1 -> Map으로 찍기"},
        {&pPanel->m_btnTile2ToMap, "Tile2 -> Map으로 찍기"},
        {&pPanel->m_btnObjectToMap, "오브젝트 -> Map"},
        {&pPanel->m_btnSingleStamp, "1타일"},
        {&pPanel->m_btnMultiStamp, "타일들"},
    };
    std::vector<int> checks;
    for (const auto& [pButton, strCaption] : buttons) {
        EXPECT_EQ(pButton->GetSafeHwnd()->property("text").toString(), strCaption);
        checks.push_back(pButton->GetCheck());
    }
    // These are two separate groups, five work modes and then two stamp sizes, with one button
    // checked in each.
    EXPECT_EQ(checks, (std::vector<int>{0, 0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(pPanel->m_btnAttrToTile.GetDlgCtrlID(), 101u);
    EXPECT_EQ(pPanel->m_btnMultiStamp.GetDlgCtrlID(), 109u);
    EXPECT_EQ(pPanel->m_scrollAttr.GetDlgCtrlID(), 100u);
}

TEST_F(LeftColumnTest, TheWorkModeButtonsSetTheModeAndOnlyTheAttributeModesRepaint) {
    CAttributeView* pPanel = Panel();
    struct Case {
        CButton* pButton;
        BYTE nWorkMode;
        bool bRepaints;
    } cases[] = {
        {&pPanel->m_btnAttrToTile, 1, true},  {&pPanel->m_btnTile2ToMap, 4, false},
        {&pPanel->m_btnAttrToMap, 2, true},   {&pPanel->m_btnObjectToMap, 5, false},
        {&pPanel->m_btnTile1ToMap, 3, false},
    };
    CButton* modes[] = {&pPanel->m_btnAttrToTile, &pPanel->m_btnAttrToMap, &pPanel->m_btnTile1ToMap,
                        &pPanel->m_btnTile2ToMap, &pPanel->m_btnObjectToMap};
    // Tile1 is checked at the start, and each case clicks a button other than the one before it,
    // so there is a check mark to move each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "work mode " << int(c.nWorkMode));
        HighlightSilently(3);
        Click(*c.pButton);
        EXPECT_EQ(Doc()->m_nWorkMode, c.nWorkMode);
        for (CButton* pMode : modes)
            EXPECT_EQ(pMode->GetCheck(), pMode == c.pButton ? BST_CHECKED : BST_UNCHECKED);
        // The work mode buttons must not take the check mark from the stamp group.
        EXPECT_EQ(pPanel->m_btnSingleStamp.GetCheck(), BST_CHECKED);
        // Attribute 3 was highlighted without a repaint, so hatching in row 3 means that the click
        // caused one.
        EXPECT_EQ(HatchedInRow(ShownPixels(PanelWidget()), 3) > 0, c.bRepaints);
        // A press on a button makes the panel the active pane.
        EXPECT_EQ(Frame()->GetActiveView(), pPanel);
    }
}

TEST_F(LeftColumnTest, InTheAttributeToMapModeThePressSetsTheBrushAndTheReleaseTheAttribute) {
    Click(Panel()->m_btnAttrToMap);
    const QImage before = ShownPixels(PanelWidget());
    Doc()->m_dwBrush = 0x12345678;
    // 45 / 20 is row 2, and the list isn't scrolled, so the attribute is 2. The brush becomes 2 <<
    // 8 = 0x200, with its other bytes cleared.
    QTest::mousePress(PanelWidget(), Qt::LeftButton, {}, QPoint(50, 45));
    EXPECT_EQ(Doc()->m_dwBrush, 0x00000200u);
    EXPECT_EQ(Panel()->m_nHighlightAttr, 2);
    EXPECT_EQ(Doc()->m_nCurAttr, 0);
    // The press doesn't repaint: the picture still shows attribute 0 highlighted while the field
    // already says 2.
    EXPECT_EQ(ShownPixels(PanelWidget()), before);

    QTest::mouseRelease(PanelWidget(), Qt::LeftButton, {}, QPoint(50, 45));
    EXPECT_EQ(Doc()->m_nCurAttr, 2);
    const QImage shown = ShownPixels(PanelWidget());
    EXPECT_EQ(HatchedInRow(shown, 0), 0);
    EXPECT_GT(HatchedInRow(shown, 2), 0);
    const int L = Panel()->m_rcClient.Width() - 20;
    const int H = Panel()->m_rcClient.Height();
    // The label sits above six rows of buttons, 7 * R from the bottom. The + 1 skips the line that
    // LabelImage leaves out as well.
    EXPECT_EQ(shown.copy(0, H - 7 * R + 1, L, R - 1), LabelImage(2, L));
}

TEST_F(LeftColumnTest, AReleaseOutsideThePanelStillMakesTheHighlightedAttributeCurrent) {
    Click(Panel()->m_btnAttrToTile);
    const QImage before = ShownPixels(PanelWidget());
    // Events given to the window go through Qt's own delivery, which keeps sending to the widget
    // that took the press until the button is released. Events sent straight to the panel wouldn't
    // show that the release reaches it from elsewhere.
    QWidget* pTop = PanelWidget()->window();
    const QPoint ptRow4 = PanelWidget()->mapTo(pTop, QPoint(50, 4 * R + 10));
    CTarvelView* pMapView = static_cast<CTarvelView*>(Frame()->m_wndSplitterMain.GetPane(0, 1));
    const QPoint ptMap = pMapView->GetClientWidget()->mapTo(pTop, QPoint(100, 100));
    // Through the window, as the window system delivers them.
    QTest::mousePress(pTop->windowHandle(), Qt::LeftButton, {}, ptRow4);
    EXPECT_EQ(Panel()->m_nHighlightAttr, 4);
    EXPECT_EQ(Doc()->m_nCurAttr, 0);
    EXPECT_EQ(ShownPixels(PanelWidget()), before);
    // The mouse is over the map view when the button comes up, yet it is the panel that must act
    // on the release.
    QTest::mouseMove(pTop->windowHandle(), ptMap);
    QTest::mouseRelease(pTop->windowHandle(), Qt::LeftButton, {}, ptMap);
    EXPECT_EQ(Doc()->m_nCurAttr, 4);
    const QImage shown = ShownPixels(PanelWidget());
    EXPECT_GT(HatchedInRow(shown, 4), 0);
    const int L = Panel()->m_rcClient.Width() - 20;
    const int H = Panel()->m_rcClient.Height();
    EXPECT_EQ(shown.copy(0, H - 7 * R + 1, L, R - 1), LabelImage(4, L));
}

TEST_F(LeftColumnTest, InTheTileModesAPressInTheListOnlyClearsTheBrush) {
    for (CButton* pButton :
         {&Panel()->m_btnTile1ToMap, &Panel()->m_btnTile2ToMap, &Panel()->m_btnObjectToMap}) {
        Click(*pButton);
        HighlightSilently(3);
        Doc()->m_dwBrush = 0x12345678;
        Doc()->m_nCurAttr = 7;
        // The click lands on row 2, so the 7 and the 3 checked below can't have come from it; they
        // have to be the values set before.
        QTest::mouseClick(PanelWidget(), Qt::LeftButton, {}, QPoint(50, 45));
        EXPECT_EQ(Doc()->m_dwBrush, 0u);
        EXPECT_EQ(Doc()->m_nCurAttr, 7);
        EXPECT_EQ(Panel()->m_nHighlightAttr, 3);
        EXPECT_EQ(HatchedInRow(ShownPixels(PanelWidget()), 3), 0);
    }
}

TEST_F(LeftColumnTest, TheScrollBarMovesTheListByLinesAndWithTheThumbButNotByPages) {
    CAttributeView* pPanel = Panel();
    auto* pBar = static_cast<QScrollBar*>(pPanel->m_scrollAttr.GetSafeHwnd());
    const int L = pPanel->m_rcClient.Width() - 20;
    QTest::mouseClick(pBar, Qt::LeftButton, {}, ScrollBarPart(pBar, QStyle::SC_ScrollBarAddLine));
    EXPECT_EQ(pPanel->m_scrollAttr.GetScrollPos(), 1);
    QImage shown = ShownPixels(PanelWidget());
    // Attribute 0, still highlighted, has scrolled out at the top, so the first row is attribute 1
    // without hatching and can be compared with RowImage.
    EXPECT_EQ(shown.copy(0, 0, L, R + 1), RowImage(QStringLiteral("녹색풀"), L));

    // A page click repaints and moves nothing.
    HighlightSilently(5);
    QTest::mouseClick(pBar, Qt::LeftButton, {}, ScrollBarPart(pBar, QStyle::SC_ScrollBarAddPage));
    EXPECT_EQ(pPanel->m_scrollAttr.GetScrollPos(), 1);
    // With the list at position 1, attribute 5 stands in row 4.
    EXPECT_GT(HatchedInRow(ShownPixels(PanelWidget()), 4), 0);

    // The list follows the thumb while it is dragged.
    const QPoint thumb = ScrollBarPart(pBar, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(pBar, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(pBar, thumb + QPoint(0, 100));
    const int nDragged = pPanel->m_scrollAttr.GetScrollPos();
    // Beyond 10 the highlighted attribute 5 is above the visible rows, so the top row is free of
    // hatching for the comparison below.
    EXPECT_GT(nDragged, 10);
    EXPECT_EQ(pBar->sliderPosition(), nDragged);
    shown = ShownPixels(PanelWidget());
    EXPECT_EQ(shown.copy(0, 0, L, R + 1), RowImage(pPanel->m_strAttrNames[nDragged], L));
    QTest::mouseRelease(pBar, Qt::LeftButton, {}, thumb + QPoint(0, 100));
    EXPECT_EQ(pPanel->m_scrollAttr.GetScrollPos(), nDragged);
}

TEST_F(LeftColumnTest, EachScrollCodeMovesThePositionWithinItsRangeAndRepaints) {
    CAttributeView* pPanel = Panel();
    // At this position the last full row shows attribute 255.
    const int nMax = 256 - pPanel->m_nVisibleRows;
    struct Case {
        int nStart;
        UINT nCode;
        UINT nPos;
        int nExpected;
    } cases[] = {
        {0, SB_LINEUP, 0, 0},          {5, SB_LINEUP, 0, 4},
        {5, SB_LINEDOWN, 0, 6},        {nMax, SB_LINEDOWN, 0, nMax},
        {5, SB_THUMBPOSITION, 50, 50}, {5, SB_THUMBTRACK, 60, 60},
        {5, SB_THUMBTRACK, 999, nMax}, {5, SB_PAGEDOWN, 0, 5},
        {5, SB_PAGEUP, 0, 5},          {5, SB_TOP, 0, 5},
        {5, SB_ENDSCROLL, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.nCode << " from " << c.nStart);
        pPanel->m_scrollAttr.SetScrollPos(c.nStart);
        // The attribute after the expected position stands in row 1 once the list is repainted
        // there. Line up from 5, for example, gives position 4 and highlights attribute 5. The
        // page, top and end codes leave the position alone but still have to repaint.
        HighlightSilently(c.nExpected + 1);
        pPanel->OnVScroll(c.nCode, c.nPos, &pPanel->m_scrollAttr);
        EXPECT_EQ(pPanel->m_scrollAttr.GetScrollPos(), c.nExpected);
        EXPECT_GT(HatchedInRow(ShownPixels(PanelWidget()), 1), 0);
    }

    // Another scroll bar's message is not the list's.
    CScrollBar other;
    pPanel->m_scrollAttr.SetScrollPos(5);
    HighlightSilently(6);
    // This scroll bar has no window; being a different object from m_scrollAttr is enough. The
    // highlight set before must stay unseen, so a repaint would fail the test too.
    pPanel->OnVScroll(SB_LINEDOWN, 0, &other);
    EXPECT_EQ(pPanel->m_scrollAttr.GetScrollPos(), 5);
    EXPECT_EQ(HatchedInRow(ShownPixels(PanelWidget()), 1), 0);
}

TEST_F(LeftColumnTest, TheWheelScrollsTheListThreeRowsANotchAsTheArrowsDo) {
    CAttributeView* pPanel = Panel();
    const int nMax = 256 - pPanel->m_nVisibleRows;
    const int L = pPanel->m_rcClient.Width() - 20;
    // The scroll bar leaves the wheel to the panel beneath it.
    QWidget* pBar = pPanel->m_scrollAttr.GetSafeHwnd();
    QWheelEvent overBar(QPointF(5, 30), QPointF(pBar->mapToGlobal(QPoint(5, 30))), QPoint(),
                        QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pBar, &overBar);
    // Leaving a wheel event unaccepted is how a Qt widget lets its parent have it.
    EXPECT_FALSE(overBar.isAccepted());
    EXPECT_EQ(pPanel->m_scrollAttr.GetScrollPos(), 0);

    // Highlighting the last attribute keeps the hatching out of the top row, which is compared
    // with the plain RowImage.
    pPanel->m_nHighlightAttr = 255;
    struct Case {
        QWidget* pWidget;
        int nStart;
        int nDelta;
        int nExpected;
    } cases[] = {
        {PanelWidget(), 0, -120, 3},
        {PanelWidget(), 10, 120, 7},
        {PanelWidget(), 10, -240, 16},
        {PanelWidget(), 1, 120, 0},
        {PanelWidget(), nMax - 1, -120, nMax},
        // A smooth wheel's steps of a sixth of a notch: half a row is no row yet...
        {PanelWidget(), 20, -20, 20},
    };
    // A notch moves three rows, so -240 from 10 gives 16, while 120 from 1 would give -2 and is
    // held at 0. The case of -20 has to stay last: the panel keeps the half row left over, and the
    // turn after the loop completes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nDelta << " from " << c.nStart);
        pPanel->m_scrollAttr.SetScrollPos(c.nStart);
        Wheel(c.pWidget, QPoint(5, 30), c.nDelta);
        EXPECT_EQ(pPanel->m_scrollAttr.GetScrollPos(), c.nExpected);
        EXPECT_EQ(ShownPixels(PanelWidget()).copy(0, 0, L, R + 1),
                  RowImage(pPanel->m_strAttrNames[std::size_t(c.nExpected)], L));
    }
    // ...but two halves are.
    Wheel(PanelWidget(), QPoint(5, 30), -20);
    // Both small turns together make -40, a third of a notch, which is one row: 20 becomes 21.
    EXPECT_EQ(pPanel->m_scrollAttr.GetScrollPos(), 21);
}

// The tile range dialog

TEST_F(LeftColumnTest, TheTileRangeDialogOpensWithOneByOneAndSetsTheStampItConfirms) {
    // A size other than 1 x 1, so that the ones shown in the dialog can't have come from the
    // document.
    Doc()->m_nStampCols = 4;
    Doc()->m_nStampRows = 4;
    QString strCaption;
    QString strFocus; // the text of the button that has the focus when the dialog opens
    QStringList shownValues;
    ShownMessage confirmation;
    {
        // The click below doesn't return until the modal dialogs are closed, so the answers must
        // be in place before it. They are used in order: the first fills in the range, the second
        // closes the confirmation.
        ModalAnswers answers({
            [&](QWidget* pDialog) {
                strCaption = pDialog->windowTitle();
                if (auto* pButton = qobject_cast<QPushButton*>(pDialog->focusWidget()))
                    strFocus = pButton->text();
                const QList<QLineEdit*> edits = pDialog->findChildren<QLineEdit*>();
                // The edits are emptied, otherwise the typed digits would join the 1 already
                // there.
                for (QLineEdit* pEdit : edits) {
                    shownValues << pEdit->text();
                    pEdit->selectAll();
                    QTest::keyClick(pEdit, Qt::Key_Delete);
                }
                QTest::keyClicks(edits.value(0), QStringLiteral("3"));
                QTest::keyClicks(edits.value(1), QStringLiteral("2"));
                QTest::keyClick(pDialog, Qt::Key_Return);
            },
            ClickButton(QMessageBox::Ok, &confirmation),
        });
        Click(Panel()->m_btnMultiStamp);
        // Both answers were used and no further dialog came up.
        EXPECT_EQ(answers.Answered(), 2);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_EQ(strCaption, QStringLiteral("타일 범위 지정"));
    EXPECT_EQ(strFocus, QStringLiteral("확인"));
    EXPECT_EQ(shownValues, (QStringList{"1", "1"}));
    EXPECT_EQ(std::pair(Doc()->m_nStampCols, Doc()->m_nStampRows), std::pair(3, 2));
    EXPECT_EQ(Doc()->m_bMultiStamp, 1);
    EXPECT_EQ(confirmation.strText, QStringLiteral("x = 3, y = 2 타일이 선택됬습니다."));
    EXPECT_EQ(confirmation.strCaption, QStringLiteral("Tarvel"));
    EXPECT_EQ(confirmation.nIcon, QMessageBox::Warning);
    EXPECT_EQ(confirmation.buttons, QMessageBox::Ok);
    EXPECT_EQ(Panel()->m_btnMultiStamp.GetCheck(), BST_CHECKED);
    EXPECT_EQ(Panel()->m_btnSingleStamp.GetCheck(), BST_UNCHECKED);

    // Enter right away: one by one.
    ModalAnswers enter({[](QWidget* pDialog) { QTest::keyClick(pDialog, Qt::Key_Return); },
                        ClickButton(QMessageBox::Ok, &confirmation)});
    // The stamp is 3 x 2 by now, so the 1 x 1 that comes out shows that the dialog starts from one
    // by one again.
    Panel()->OnMultiStamp();
    EXPECT_EQ(enter.Answered(), 2);
    EXPECT_EQ(std::pair(Doc()->m_nStampCols, Doc()->m_nStampRows), std::pair(1, 1));
    EXPECT_EQ(confirmation.strText, QStringLiteral("x = 1, y = 1 타일이 선택됬습니다."));
}

TEST_F(LeftColumnTest, TheTileRangeDialogRefusesBadNumbersAndACancelChangesNothing) {
    struct Case {
        QString strCols;
        QString strRows;
        QString strMessage;
        int nFaulty;
    } cases[] = {
        {"0", "1", "Please enter an integer between 1 and 255.", 0},
        {"1", "256", "Please enter an integer between 1 and 255.", 1},
        {"abc", "1", "Please enter an integer.", 0},
        {"255", "", "Please enter an integer.", 1},
        {"+0", "1", "Please enter an integer between 1 and 255.", 0},
    };
    // 0 and 256 miss the accepted range by one at either end. "+0" reads as the integer 0, so it
    // is refused for its range and not for its form. nFaulty is the index of the edit that must
    // have the focus after the refusal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strCols.toStdString() + " x " + c.strRows.toStdString());
        Doc()->m_nStampCols = 4;
        Doc()->m_nStampRows = 5;
        Doc()->m_bMultiStamp = 0;
        ShownMessage refusal;
        bool bFaultyFocused = false;
        ModalAnswers answers({
            [&](QWidget* pDialog) {
                const QList<QLineEdit*> edits = pDialog->findChildren<QLineEdit*>();
                edits.value(0)->setText(c.strCols);
                edits.value(1)->setText(c.strRows);
                // findChild returns the first push button it meets, which has to be the one that
                // confirms, as the refusal is expected next.
                QTest::mouseClick(pDialog->findChild<QPushButton*>(), Qt::LeftButton);
            },
            ClickButton(QMessageBox::Ok, &refusal),
            [&](QWidget* pDialog) {
                // Once the refusal is closed the range dialog is there again, with the focus where
                // the mistake is; Escape then cancels it.
                const QList<QLineEdit*> edits = pDialog->findChildren<QLineEdit*>();
                bFaultyFocused = pDialog->focusWidget() == edits.value(c.nFaulty);
                QTest::keyClick(pDialog, Qt::Key_Escape);
            },
        });
        Click(Panel()->m_btnMultiStamp);
        // Cancelled, nothing was selected: no confirmation, and the single tile stays.
        EXPECT_EQ(answers.Answered(), 3);
        EXPECT_EQ(answers.Unexpected(), 0);
        EXPECT_EQ(refusal.strText, c.strMessage);
        EXPECT_TRUE(bFaultyFocused);
        EXPECT_EQ(std::pair(Doc()->m_nStampCols, Doc()->m_nStampRows), std::pair(4, 5));
        EXPECT_EQ(Doc()->m_bMultiStamp, 0);
        // The click was on the multiple stamp button, so after the cancel the check mark has to be
        // back on the single tile.
        EXPECT_EQ(Panel()->m_btnSingleStamp.GetCheck(), BST_CHECKED);
        EXPECT_EQ(Panel()->m_btnMultiStamp.GetCheck(), BST_UNCHECKED);
    }

    // The single tile again; the stamp keeps its size.
    Click(Panel()->m_btnSingleStamp);
    EXPECT_EQ(Doc()->m_bMultiStamp, 0);
    EXPECT_EQ(std::pair(Doc()->m_nStampCols, Doc()->m_nStampRows), std::pair(4, 5));
    EXPECT_EQ(Panel()->m_btnMultiStamp.GetCheck(), BST_UNCHECKED);
}

// The panel's geometry, in panels of chosen sizes

TEST_F(PanelTest, A220By500PanelLaysOutEighteenRowsTheLabelAndTheControls) {
    EXPECT_EQ(m_pPanel->m_rcClient, CRect(0, 0, 220, 500));
    // (500 - 7 * 20) / 20 = 18 rows, which leaves 256 - 18 = 238 as the last scroll position.
    EXPECT_EQ(m_pPanel->m_nVisibleRows, 18);
    EXPECT_EQ(Range(), 238);
    // Six rows of buttons start at 500 - 6 * 20 = 380; the label has the strip from 360 to 380
    // above them.
    EXPECT_EQ(Geometry(m_pPanel->m_btnAttrToTile), QRect(0, 380, 200, 20));
    EXPECT_EQ(Geometry(m_pPanel->m_btnAttrToMap), QRect(0, 400, 200, 20));
    EXPECT_EQ(Geometry(m_pPanel->m_btnTile1ToMap), QRect(0, 420, 200, 20));
    EXPECT_EQ(Geometry(m_pPanel->m_btnTile2ToMap), QRect(0, 440, 200, 20));
    EXPECT_EQ(Geometry(m_pPanel->m_btnObjectToMap), QRect(0, 460, 200, 20));
    EXPECT_EQ(Geometry(m_pPanel->m_btnSingleStamp), QRect(0, 480, 100, 20));
    EXPECT_EQ(Geometry(m_pPanel->m_btnMultiStamp), QRect(100, 480, 100, 20));
    EXPECT_EQ(Geometry(m_pPanel->m_scrollAttr), QRect(200, 0, 20, 500));

    // The rows' outlines: one shared line between rows, the last one at y = 360.
    for (const QPoint line :
         {QPoint(190, 0), QPoint(190, 20), QPoint(190, 360), QPoint(0, 100), QPoint(199, 100)})
        EXPECT_TRUE(IsDark(m_shown.pixel(line))) << line.x() << ", " << line.y();
    // Just below the last outline, and in the middle of row 1: at x = 190, to the right of the
    // text, both are background.
    EXPECT_EQ(m_shown.pixel(190, 361), WindowRgb());
    EXPECT_EQ(m_shown.pixel(190, 30), WindowRgb());
    // Attribute 0 is highlighted at the start.
    EXPECT_GT(Count(m_shown, QRect(1, 1, 198, 19), IsHatchGreen), 0);
    // From y = 21 to 359, which is rows 1 to 17.
    EXPECT_EQ(Count(m_shown, QRect(1, 21, 198, 339), IsHatchGreen), 0);
    EXPECT_EQ(m_shown.copy(0, 20, 200, 21), RowImage(QStringLiteral("녹색풀"), 200));
}

TEST_F(PanelTest, HitTestingFindsTheRowUnderThePointAndZeroOffTheList) {
    struct Case {
        int nScrollPos;
        CPoint point;
        int nAttr;
    } cases[] = {
        {0, {50, 45}, 2},      {10, {50, 45}, 12},  {0, {50, 0}, 0},   {0, {0, 45}, 0},
        {0, {50, 370}, 0},     {0, {50, 360}, 18},  {0, {50, 361}, 0}, {238, {50, 360}, 255},
        {238, {50, 359}, 255}, {238, {50, 1}, 238}, {0, {199, 45}, 2}, {0, {200, 45}, 0},
        {0, {-5, 45}, 0},      {0, {50, -5}, 0},
    };
    // The result is the scroll position plus y / 20, and 0 also stands for a miss. Column 0 counts
    // as outside, and so does x = 200, where the scroll bar starts. The line at y = 360 still
    // counts as row 18, which gives 18 from position 0; from 238 it would be 256 and is held at
    // 255.
    for (const Case& c : cases) {
        m_pPanel->m_scrollAttr.SetScrollPos(c.nScrollPos);
        EXPECT_EQ(m_pPanel->HitTestAttr(c.point), c.nAttr)
            << "at " << c.point.x << ", " << c.point.y << " from " << c.nScrollPos;
    }
}

TEST_F(PanelTest, AtTheEndOfTheRangeTheRowsShowTheLastAttributesAndTheLabelKeepsTheHighlight) {
    // The scroll bar limits the position to its range, 238 at this height.
    m_pPanel->m_scrollAttr.SetScrollPos(300);
    EXPECT_EQ(m_pPanel->m_scrollAttr.GetScrollPos(), 238);
    m_pPanel->Invalidate(TRUE);
    m_shown = ShownPixels(m_pPanel->GetClientWidget());
    // Row 17 is the last one and shows 238 + 17 = 255.
    for (const int k : {0, 2, 3, 17}) {
        EXPECT_EQ(m_shown.copy(0, k * R, 200, R + 1),
                  RowImage(m_pPanel->m_strAttrNames[std::size_t(238 + k)], 200))
            << "row " << k;
    }
    // The highlighted attribute 0 is out of view; the label still names it.
    EXPECT_EQ(Count(m_shown, QRect(0, 0, 200, 361), IsHatchGreen), 0);
    // The label strip starts at y = 360, where the last row leaves its outline, so the comparison
    // begins one pixel lower.
    EXPECT_EQ(m_shown.copy(0, 361, 200, R - 1), LabelImage(0, 200));
}

TEST_F(PanelTest, PanesTooLowForAnyRowOrTallerThanTheListPaintAndPickSafely) {
    struct Case {
        int nHeight;
        int nVisibleRows;
    } cases[] = {{150, 0}, {120, -1}, {5, -6}};
    // The row count is (height - 140) / 20, cut towards zero: 10 / 20 = 0, -20 / 20 = -1 and -135
    // / 20 = -6. It isn't held at 0, so the range grows to 256, 257 and 262.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.nHeight);
        Resize(c.nHeight);
        EXPECT_EQ(m_pPanel->m_nVisibleRows, c.nVisibleRows);
        EXPECT_EQ(Range(), 256 - c.nVisibleRows);
        m_doc.m_nWorkMode = CTarvelDoc::MODE_ATTR_TO_MAP;
        for (const CPoint point : {CPoint(50, 1), CPoint(50, 15), CPoint(10, 100)}) {
            EXPECT_EQ(m_pPanel->HitTestAttr(point), 0);
            // Both fields start at 7, so the zeros checked below must have been written by the
            // press and the release.
            m_pPanel->m_nHighlightAttr = 7;
            m_doc.m_nCurAttr = 7;
            m_pPanel->OnLButtonDown(0, point);
            m_pPanel->OnLButtonUp(0, point);
            EXPECT_EQ(m_pPanel->m_nHighlightAttr, 0);
            EXPECT_EQ(m_doc.m_nCurAttr, 0);
        }
    }

    // 273 rows: those past attribute 255 are empty, and the position stays 0.
    Resize(5600);
    // (5600 - 140) / 20 = 273. 256 - 273 would be -17, but the range ends at 0, so this list
    // doesn't scroll.
    EXPECT_EQ(m_pPanel->m_nVisibleRows, 273);
    EXPECT_EQ(Range(), 0);
    EXPECT_EQ(m_pPanel->HitTestAttr(CPoint(50, 5010)), 250);
    // 5300 / 20 is row 265, past the last attribute, and the result is held at 255; 5010 / 20 =
    // 250 needs no limit.
    EXPECT_EQ(m_pPanel->HitTestAttr(CPoint(50, 5300)), 255);
    EXPECT_EQ(m_shown.copy(0, 260 * R, 200, R + 1), RowImage({}, 200));
}
