// Selection, the clipboard, paste as a stamp, flood fill and picking from the map, in the
// running editor, each against the saved words and each undoable.

#include "cellblock.h"
#include "dc.h"
#include "editfixture.h"
#include "fixturewriter.h"
#include "mapdrawing.h"
#include "modalanswers.h"
#include "tarveldoc.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QtEndian>

namespace {

void SetClipboardText(const QString& strText) {
    // Setting a text replaces the clipboard's whole content, so no cells in the editor's own
    // format are left beside it for a paste to read.
    QGuiApplication::clipboard()->setText(strText);
}

} // namespace

TEST_F(EditTest, ARightDragSelectsAClickOrEscClearsAndSelectAllTakesTheMap) {
    CTarvelDoc& doc = *Doc();
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    SelectDrag(CPoint(5, 4), CPoint(2, 1));
    // The drag runs up and to the left, yet the rectangle comes out normalised. Its right and
    // bottom lie one past the last cell: columns 2 to 5 and rows 1 to 4 give (2, 1, 6, 5).
    EXPECT_EQ(doc.m_rectSelection, CRect(2, 1, 6, 5));
    for (const UINT nID : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_CLEAR})
        EXPECT_TRUE(Enabled(nID)) << nID;
    EXPECT_TRUE(Button(ID_EDIT_COPY)->isEnabled());
    // Beyond the map it is clipped.
    SelectDrag(CPoint(10, 8), CPoint(20, 30));
    // The map has 12 columns and 10 rows, so of the drag to (20, 30) columns 10 and 11 and rows 8
    // and 9 remain.
    EXPECT_EQ(doc.m_rectSelection, CRect(10, 8, 12, 10));
    // A press and a release with no move between them clear the selection instead of selecting the
    // one cell (3, 3).
    Click(CPoint(3, 3), Qt::RightButton);
    EXPECT_TRUE(doc.m_rectSelection.IsRectEmpty());
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_SELECT_ALL));
    EXPECT_EQ(doc.m_rectSelection, CRect(0, 0, nMapCols, nMapRows));
    QTest::keyClick(Viewport(), Qt::Key_Escape);
    EXPECT_TRUE(doc.m_rectSelection.IsRectEmpty());
    // The key goes to the palette, not to the map view, so Ctrl+A has to select the map from there
    // too.
    QTest::keyClick(PaletteWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(doc.m_rectSelection, CRect(0, 0, nMapCols, nMapRows));
    // The left button still paints, and the selection is drawn over the cells.
    Viewport()->repaint();
    const QImage shown = Viewport()->grab().toImage();
    // Both pixels lie in cell (0, 0), and the fixture's tileset is one flat green, so the tile
    // alone would give them the same colour.
    EXPECT_NE(shown.pixelColor(0, 0), shown.pixelColor(3, 3));
    // Open clears it.
    ASSERT_TRUE(doc.OnOpenDocument(m_folder.file(QStringLiteral("start.wok"))));
    EXPECT_TRUE(doc.m_rectSelection.IsRectEmpty());
}

TEST_F(EditTest, CopyPutsCellsTextAndPictureOnTheClipboardAndPastePlacesThemAsAStamp) {
    CTarvelDoc& doc = *Doc();
    // Words saves the map under the given name and reads the files back, so these bytes cover the
    // map's cells and the tile table before the first edit.
    const QByteArray opened = Words(QStringLiteral("opened"));
    SelectDrag(CPoint(1, 1), CPoint(3, 2));
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_COPY));
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(pData, nullptr);
    const std::optional<CCellBlock> block =
        CCellBlock::FromBytes(pData->data(CCellBlock::strMimeType));
    ASSERT_TRUE(block);
    ASSERT_EQ(std::pair(block->m_nCols, block->m_nRows), std::pair(3, 2));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(block->At(i, j), doc.MapCell(1 + i, 1 + j));
    // Cell (1, 1) is word 11, (2, 1) word 21: one line a row, tabs between the cells.
    const QStringList lines = pData->text().split(u'\n');
    ASSERT_GE(lines.size(), 2);
    // By the fixture's formula word 11 is 11 % 50 + 1 = 12, 11 % 7 = 4, 11 % 29 = 11 and 11 % 5 =
    // 1. Words run down the columns, ten rows to each, so the next cell to the right is ten words
    // on.
    EXPECT_EQ(lines[0].split(u'\t')[0], QStringLiteral("12,4,11,1"));
    EXPECT_EQ(lines[0].split(u'\t')[1], QStringLiteral("22,0,21,1"));
    EXPECT_EQ(QImage(qvariant_cast<QImage>(pData->imageData())).size(), QSize(48, 32));
    EXPECT_EQ(Words(QStringLiteral("copied")), opened);
    EXPECT_FALSE(doc.IsModified());

    // Paste: each click places the block with its corner on the clicked cell; the block
    // reaching past the map's edge is cut off there.
    ASSERT_TRUE(Enabled(ID_EDIT_PASTE));
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_PASTE));
    Click(CPoint(8, 5));
    // From (10, 9) the block would reach (12, 10). Only columns 10 and 11 of row 9 are on the map,
    // so two of its six cells are written.
    Click(CPoint(10, 9));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(doc.MapCell(8 + i, 5 + j), block->At(i, j)) << i << " " << j;
    EXPECT_EQ(doc.MapCell(10, 9), block->At(0, 0));
    EXPECT_EQ(doc.MapCell(11, 9), block->At(1, 0));
    // Each placement is a step.
    const QByteArray placedTwice = Words(QStringLiteral("twice"));
    // The later placement goes first. The earlier one covers columns 8 to 10 and rows 5 and 6, so
    // (10, 9) returns to its opening word 109, whose Tile1 is 10 where the block's corner has 12.
    Frame()->OnCommand(ID_EDIT_UNDO);
    EXPECT_NE(doc.MapCell(10, 9), block->At(0, 0));
    Frame()->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(Words(QStringLiteral("undone")), opened);
    Frame()->OnCommand(ID_EDIT_REDO);
    Frame()->OnCommand(ID_EDIT_REDO);
    EXPECT_EQ(Words(QStringLiteral("redone")), placedTwice);

    // Esc returns to the brush.
    QTest::keyClick(Viewport(), Qt::Key_Escape);
    EXPECT_FALSE(doc.m_pasteBlock);
    doc.m_nSelCol = 7;
    doc.m_nSelRow = 0;
    Click(CPoint(0, 9));
    // The tile table runs down the columns too: column 7, row 0 is entry 7 * 10 + 0 = 70.
    EXPECT_EQ(doc.MapCell(0, 9), doc.TileCells()[70]);
}

// The picture is drawn only when asked for, from the words copied: as the map showed the
// block when it was copied, over the wallpaper under it, whatever changed since.
TEST_F(EditTest, CopysPictureIsTheBlockAsCopiedDrawnWhenAskedFor) {
    CTarvelDoc& doc = *Doc();
    // The wallpaper's colours and opacity change from pixel to pixel, so a picture cut from the
    // wrong place would not match.
    QImage paper(nMapCols * nCell, nMapRows * nCell, QImage::Format_ARGB32);
    for (int y = 0; y < paper.height(); ++y)
        for (int x = 0; x < paper.width(); ++x)
            paper.setPixel(x, y, qRgba(x * 7 % 256, y * 5 % 256, (x + y) % 256, (x * y) % 256));
    doc.m_imgWallpaper.SetPixels(paper);
    doc.m_nWallpaperAlpha = 200;
    QImage tiles(10 * nCell, 10 * nCell, QImage::Format_RGB32);
    for (int y = 0; y < tiles.height(); ++y)
        for (int x = 0; x < tiles.width(); ++x)
            tiles.setPixel(x, y, (x + y) % 5 == 0 ? qRgb(255, 0, 255) : qRgb(x, y, 128));
    doc.m_imgTileset.SetPixels(tiles);
    const CRect rectCells(2, 3, 9, 7);
    // The block's edges in pixels, (32, 48) to (144, 112), which makes a picture of 112 by 64.
    const CRect rectPixels(2 * nCell, 3 * nCell, 9 * nCell, 7 * nCell);
    QImage expected(rectPixels.Width(), rectPixels.Height(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it needs a known colour under whatever is blended
    // over it.
    expected.fill(Qt::white);
    {
        CDC dc(&expected);
        // Drawing keeps the map's coordinates and the origin moves map pixel (32, 48) to the
        // image's corner. The wallpaper is thus cut where the block lies, not started afresh at
        // the block's corner.
        dc.SetViewportOrg(-rectPixels.left, -rectPixels.top);
        CMapDrawing::Draw(dc, doc, OVERLAY_NONE, false, rectPixels);
    }
    SelectDrag(CPoint(2, 3), CPoint(8, 6));
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_COPY));
    // Changed after the copy: the cells, and an image the map no longer shows.
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_CLEAR));
    // A picture drawn from the document as it is now would lack the wallpaper and show empty
    // cells.
    doc.m_imgWallpaper.Destroy();
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(pData, nullptr);
    ASSERT_TRUE(pData->hasImage());
    const QImage picture = qvariant_cast<QImage>(pData->imageData());
    // Comparing two QImages takes their format into account, so the picture is first brought to
    // the format of the expected one.
    EXPECT_TRUE(picture.convertToFormat(QImage::Format_RGB32) == expected);
}

TEST_F(EditTest, CutAndDeleteEmptyTheSelectedCellsInOneStep) {
    CTarvelDoc& doc = *Doc();
    const QByteArray opened = Words(QStringLiteral("opened"));
    // Both commands start from the same words, because the undo at the end of a round restores
    // them for the next.
    for (const UINT nID : {ID_EDIT_CUT, ID_EDIT_CLEAR}) {
        SCOPED_TRACE(nID);
        SelectDrag(CPoint(4, 4), CPoint(6, 8));
        ASSERT_TRUE(Frame()->OnCommand(nID));
        // Checked both ways: empty inside the selection, not empty outside it. Zero can stand for
        // an emptied cell because the fixture gives every word a Tile1 of at least 1.
        for (int i = 0; i < nMapCols; ++i)
            for (int j = 0; j < nMapRows; ++j)
                EXPECT_EQ(doc.MapCell(i, j) == 0, i >= 4 && i <= 6 && j >= 4 && j <= 8)
                    << i << " " << j;
        EXPECT_TRUE(doc.IsModified());
        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
        EXPECT_EQ(Words(QStringLiteral("undone")), opened);
        // With its one edit undone the document is back at the state it was opened in and no
        // longer counts as modified.
        EXPECT_FALSE(doc.IsModified());
    }
    // Delete from the keyboard.
    SelectDrag(CPoint(0, 1), CPoint(0, 1 + 1));
    QTest::keyClick(Viewport(), Qt::Key_Delete);
    EXPECT_EQ(doc.MapCell(0, 1) | doc.MapCell(0, 2), 0u);
}

TEST_F(EditTest, PasteTakesTheTextFormAndRefusesWhatIsNoBlock) {
    CTarvelDoc& doc = *Doc();
    // Tabs part the cells of a row and either kind of line ending parts the rows; the last newline
    // starts no further row. The four numbers are a word's bytes in the order MakeCellWord takes
    // them.
    SetClipboardText(QStringLiteral("1,2,3,4\t5,6,7,8\r\n9,10,11,12\t255,0,0,255\n"));
    ASSERT_TRUE(Enabled(ID_EDIT_PASTE));
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_PASTE));
    Click(CPoint(0, 0));
    EXPECT_EQ(doc.MapCell(0, 0), MakeCellWord(1, 2, 3, 4));
    EXPECT_EQ(doc.MapCell(1, 0), MakeCellWord(5, 6, 7, 8));
    EXPECT_EQ(doc.MapCell(0, 1), MakeCellWord(9, 10, 11, 12));
    EXPECT_EQ(doc.MapCell(1, 1), MakeCellWord(255, 0, 0, 255));
    // Drops the stamp, since the refusals below expect that no block is held.
    QTest::keyClick(Viewport(), Qt::Key_Escape);

    // After the empty and the plain text: a cell of three numbers, a second row shorter than the
    // first, a negative number, one above 255, a letter for a number and a cell of five numbers.
    const char* const refused[] = {
        "",         "hello",     "1,2,3\t5,6,7,8", "1,2,3,4\t5,6,7,8\n9,10,11,12",
        "1,2,3,-4", "1,2,3,256", "1,x,3,4",        "1,2,3,4,5",
    };
    const QByteArray before = Words(QStringLiteral("before"));
    const auto expectRefused = [&](QMimeData* pData) {
        // The clipboard takes ownership of the data, so each case hands in a new object and does
        // not delete it.
        QGuiApplication::clipboard()->setMimeData(pData);
        EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
        ShownMessage shown;
        ModalAnswers answers({ClickButton(QMessageBox::Ok, &shown)});
        // Called directly, as the command is disabled. The answer is set up beforehand because the
        // message box holds up this call until it is closed.
        doc.OnEditPaste();
        EXPECT_EQ(shown.strText, QStringLiteral("The clipboard holds no map cells."));
        EXPECT_FALSE(doc.m_pasteBlock);
        EXPECT_EQ(Words(QStringLiteral("after")), before);
    };
    for (const char* pszText : refused) {
        SCOPED_TRACE(pszText);
        auto* pData = new QMimeData;
        pData->setText(QString::fromLatin1(pszText));
        expectRefused(pData);
    }
    // Our type with sizes whose product of cells, times four bytes, wraps around to the
    // 13,752 bytes that follow.
    QByteArray wrapping(8 + 13752, '\1');
    // The sizes are 2^32 - 37837 and 3 * 2^30 + 28378. Their product times four is 13,752 modulo
    // 2^64, just the length of the data, so a check on the wrapped product alone would let them
    // through.
    qToLittleEndian<quint32>(4294929459u, wrapping.data());
    qToLittleEndian<quint32>(3221253850u, wrapping.data() + 4);
    auto* pData = new QMimeData;
    pData->setData(CCellBlock::strMimeType, wrapping);
    expectRefused(pData);
}

TEST_F(EditTest, AShiftClickFillsTheRegionOfTheModesLayerWithinTheSelection) {
    CTarvelDoc& doc = *Doc();
    // Columns 0 to 5 carry Tile1 7, the rest 9, and (2, 3) breaks the region's column.
    for (int i = 0; i < nMapCols; ++i)
        for (int j = 0; j < nMapRows; ++j)
            FixtureWriter(doc).MapCell(i, j) = MakeCellWord(i < 6 ? 7 : 9, BYTE(j), BYTE(i), 0);
    // The region stays joined through columns 1 and 3, so the fill has to go round this cell and
    // leave it as it is.
    FixtureWriter(doc).MapCell(2, 3) = MakeCellWord(9, 0, 0, 0);
    doc.SetSavedPoint();
    const QByteArray before = Words(QStringLiteral("before"));
    doc.m_nSelCol = 4;
    doc.m_nSelRow = 4;
    const DWORD dwEntry = doc.TileCells()[44];
    // Tile2 holds the row and the attribute the column, so whole words differ from cell to cell.
    // The fill reaches all of columns 0 to 5 only by comparing Tile1 alone.
    Click(CPoint(0, 0), Qt::LeftButton, Qt::ShiftModifier);
    for (int i = 0; i < nMapCols; ++i)
        for (int j = 0; j < nMapRows; ++j)
            EXPECT_EQ(doc.MapCell(i, j) == dwEntry, i < 6 && !(i == 2 && j == 3)) << i << " " << j;
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
    EXPECT_EQ(Words(QStringLiteral("undone")), before);

    // Within the selection; the attribute layer in mode 2.
    doc.m_nWorkMode = CTarvelDoc::MODE_ATTR_TO_MAP;
    // The attributes are column numbers from 0 to 11 here, so a 99 found later marks a filled
    // cell.
    doc.m_nCurAttr = 99;
    SelectDrag(CPoint(7, 2), CPoint(9, 5));
    // Column 8 joins column 7's attribute; column 9 keeps its own.
    for (int j = 0; j < nMapRows; ++j)
        FixtureWriter(doc).MapCell(8, j) = WithCellByte(doc.MapCell(8, j), ATTR_SHIFT, 7);
    // Filled are columns 7 and 8 in rows 2 to 5, eight cells. The other rows of both columns carry
    // attribute 7 as well, and it is the selection that keeps them out.
    Click(CPoint(7, 3), Qt::LeftButton, Qt::ShiftModifier);
    for (int i = 0; i < nMapCols; ++i)
        for (int j = 0; j < nMapRows; ++j)
            EXPECT_EQ(AttrOf(doc.MapCell(i, j)) == 99, (i == 7 || i == 8) && j >= 2 && j <= 5)
                << i << " " << j;

    // Mode 1 writes nothing, as a click.
    doc.m_nWorkMode = CTarvelDoc::MODE_ATTR_TO_TILE;
    const QByteArray mode1 = Words(QStringLiteral("mode1"));
    Click(CPoint(0, 0), Qt::LeftButton, Qt::ShiftModifier);
    // The words include the tile table, so this shows that neither the map nor the table was
    // written.
    EXPECT_EQ(Words(QStringLiteral("mode1after")), mode1);
}

TEST_F(EditTest, PickingFromTheMapTakesTheLayersTileOrTheAttribute) {
    CTarvelDoc& doc = *Doc();
    // Tile numbers start at 1 and the palette counts ten to a column: Tile1 23 is entry 22, picked
    // as (2, 2), Tile2 45 gives (4, 4) and object 67 gives (6, 6). The attribute 61 is taken as it
    // stands.
    FixtureWriter(doc).MapCell(3, 3) = MakeCellWord(23, 45, 61, 67);
    FixtureWriter(doc).MapCell(4, 4) = MakeCellWord(0, 0, 5, 0);
    // Tile 150 would be entry 149, past the 100 of the table.
    FixtureWriter(doc).MapCell(5, 5) = MakeCellWord(150, 0, 0, 0);
    struct Case {
        BYTE nMode;
        CPoint cell;
        bool bCtrl;
        std::pair<int, int> selection; // (-2, -2): unchanged
        BYTE nCurAttr;
    } cases[] = {
        {CTarvelDoc::MODE_TILE1_TO_MAP, {3, 3}, true, {2, 2}, 0},
        {CTarvelDoc::MODE_TILE2_TO_MAP, {3, 3}, false, {4, 4}, 0},
        {CTarvelDoc::MODE_OBJECT_TO_MAP, {3, 3}, true, {6, 6}, 0},
        {CTarvelDoc::MODE_ATTR_TO_MAP, {3, 3}, false, {-2, -2}, 61},
        {CTarvelDoc::MODE_ATTR_TO_TILE, {4, 4}, true, {-2, -2}, 5},
        // No tile in the layer, and a tile past the tileset.
        {CTarvelDoc::MODE_TILE2_TO_MAP, {4, 4}, true, {-2, -2}, 0},
        {CTarvelDoc::MODE_TILE1_TO_MAP, {5, 5}, false, {-2, -2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.nMode));
        doc.m_nWorkMode = c.nMode;
        // No case picks (9, 9) or attribute 0, so what an earlier case left cannot pass for this
        // one's pick.
        doc.m_nSelCol = doc.m_nSelRow = 9;
        doc.m_nCurAttr = 0;
        // Emptied because the last two cases both expect the message, and the second could
        // otherwise pass on the first one's.
        Frame()->SetMessageText(QString());
        if (c.bCtrl) {
            Click(c.cell, Qt::LeftButton, Qt::ControlModifier);
        } else {
            // Without Ctrl the pick is made by the middle button, held at the press and no longer
            // held at the release.
            Mouse(QEvent::MouseButtonPress, c.cell, Qt::MiddleButton, Qt::MiddleButton);
            Mouse(QEvent::MouseButtonRelease, c.cell, Qt::NoButton, Qt::MiddleButton);
        }
        const bool bPicked = c.selection != std::pair(-2, -2) || c.nCurAttr != 0;
        EXPECT_EQ(std::pair(doc.m_nSelCol, doc.m_nSelRow),
                  c.selection == std::pair(-2, -2) ? std::pair(9, 9) : c.selection);
        EXPECT_EQ(doc.m_nCurAttr, c.nCurAttr);
        if (c.selection != std::pair(-2, -2)) {
            // The brush as a palette click on the tile leaves it.
            const int nEntry = c.selection.first * 10 + c.selection.second;
            EXPECT_EQ(doc.m_dwBrush, doc.TileCells()[std::size_t(nEntry)]);
        }
        // The message pane says when nothing was picked.
        EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(4) ==
                      QStringLiteral("No tile of the tileset in this cell."),
                  !bPicked);
    }
}
