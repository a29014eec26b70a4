// While pasting, the block's tiles follow the mouse over the map, at any zoom, and nothing
// lands before the click.

#include "editfixture.h"
#include "tarveldoc.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

constexpr QRgb rgbKey = 0xFF00FF;

// Tile n's pixel (x, y): distinct in every pixel, with its bottom-right quarter in the key
// colour.
QRgb TilePixel(int nTile, int x, int y) {
    if (x >= 8 && y >= 8)
        return rgbKey;
    return qRgb(nTile * 5, 40 + x * 8, 40 + y * 8) & 0xFFFFFF;
}

// What a cell shows of a word: Tile1 opaque, then Tile2 and the object where not the key.
QRgb CellPixel(DWORD dwWord, int x, int y) {
    QRgb rgb = TilePixel(Tile1Of(dwWord), x, y);
    for (const BYTE nTile : {Tile2Of(dwWord), ObjectOf(dwWord)})
        if (nTile != 0 && TilePixel(nTile, x, y) != rgbKey)
            rgb = TilePixel(nTile, x, y);
    return rgb;
}

} // namespace

TEST_F(EditTest, ThePastePreviewShowsTheBlocksTilesAtTheCellUnderTheMouse) {
    CTarvelDoc& doc = *Doc();
    // A tileset whose tiles (column by column) tell their number and every pixel apart.
    QImage tiles(10 * nCell, 10 * nCell, QImage::Format_RGB32);
    for (int nIndex = 0; nIndex < 100; ++nIndex)
        for (int x = 0; x < nCell; ++x)
            for (int y = 0; y < nCell; ++y)
                tiles.setPixel(nIndex / 10 * nCell + x, nIndex % 10 * nCell + y,
                               TilePixel(nIndex + 1, x, y));
    ASSERT_TRUE(tiles.save(m_folder.file(QStringLiteral("tiles.png"))));
    ASSERT_TRUE(doc.OnOpenDocument(m_folder.file(QStringLiteral("start.wok"))));
    const QByteArray opened = Words(QStringLiteral("opened"));

    QGuiApplication::clipboard()->setText(
        QStringLiteral("3,0,0,0\t7,5,0,0\t9,2,0,4\n12,0,0,6\t20,30,0,0\t1,11,0,1\n"));
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_PASTE));
    ASSERT_TRUE(doc.m_pasteBlock);
    const CCellBlock& block = *doc.m_pasteBlock;
    const CRect rectBlock(CPoint(2, 1), CSize(block.m_nCols, block.m_nRows));

    for (const int nLevel : {CMapZoom::nActualSize, CMapZoom::nActualSize - 1}) {
        View()->SetZoomLevel(nLevel, CPoint(0, 0));
        ASSERT_EQ(View()->GetScrollPosition(), CPoint(0, 0));
        const CMapZoom& zoom = View()->m_zoom;
        SCOPED_TRACE(zoom.Out());
        // From elsewhere to the middle of the block's top-left cell.
        for (const CPoint cell : {CPoint(7, 6), rectBlock.TopLeft()}) {
            const QPoint point(int(zoom.ToDevice(cell.x * nCell + nCell / 2)),
                               int(zoom.ToDevice(cell.y * nCell + nCell / 2)));
            QMouseEvent move(QEvent::MouseMove, point, Viewport()->mapToGlobal(point), Qt::NoButton,
                             Qt::NoButton, {});
            QApplication::sendEvent(Viewport(), &move);
        }
        const QImage shown = Viewport()->grab().toImage();
        const int nLeft = int(zoom.ToDevice(rectBlock.left * nCell));
        const int nTop = int(zoom.ToDevice(rectBlock.top * nCell));
        const int nRight = int(zoom.ToDevice(rectBlock.right * nCell));
        const int nBottom = int(zoom.ToDevice(rectBlock.bottom * nCell));
        ASSERT_GE(shown.width(), nRight);
        ASSERT_GE(shown.height(), nBottom);
        // Inside the outline, each device pixel is the map pixel it stands for.
        int nMismatches = 0;
        for (int x = nLeft + 1; x < nRight - 1; ++x) {
            for (int y = nTop + 1; y < nBottom - 1; ++y) {
                const int nMapX = int(zoom.ToMap(x)), nMapY = int(zoom.ToMap(y));
                const DWORD dwWord =
                    block.At(nMapX / nCell - rectBlock.left, nMapY / nCell - rectBlock.top);
                const QRgb expected = CellPixel(dwWord, nMapX % nCell, nMapY % nCell);
                if ((shown.pixel(x, y) & 0xFFFFFF) != expected && ++nMismatches <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex
                                  << shown.pixel(x, y) << " for " << expected;
            }
        }
        EXPECT_EQ(nMismatches, 0);
        EXPECT_EQ(Words(QStringLiteral("previewed")), opened);
    }

    View()->SetZoomLevel(CMapZoom::nActualSize, CPoint(0, 0));
    Mouse(QEvent::MouseButtonPress, rectBlock.TopLeft(), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, rectBlock.TopLeft(), Qt::NoButton);
    for (int i = 0; i < block.m_nCols; ++i)
        for (int j = 0; j < block.m_nRows; ++j)
            EXPECT_EQ(doc.MapCell(rectBlock.left + i, rectBlock.top + j), block.At(i, j))
                << i << " " << j;
}

TEST_F(EditTest, TheCursorOverTheMapIsTheOneOfTheToolAPressWouldTake) {
    CTarvelDoc& doc = *Doc();
    Mouse(QEvent::MouseMove, CPoint(2, 2), Qt::NoButton);
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::ArrowCursor);
    QGuiApplication::clipboard()->setText(QStringLiteral("3,0,0,0\t7,5,0,0\n"));
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_PASTE));
    ASSERT_TRUE(doc.m_pasteBlock);
    // Pasting, the left button places the block; with Ctrl it would pick.
    Mouse(QEvent::MouseMove, CPoint(3, 2), Qt::NoButton);
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::SizeAllCursor);
    Mouse(QEvent::MouseMove, CPoint(4, 2), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::ArrowCursor);
    Frame()->OnCommand(ID_EDIT_CANCEL);
    Mouse(QEvent::MouseMove, CPoint(5, 2), Qt::NoButton);
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::ArrowCursor);
}
