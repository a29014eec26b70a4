#include "editfixture.h"
#include "savedmap.h"

#include <QWidget>

namespace {

class ShowChangesTest : public EditTest {
protected:
    // Its menu item's English text is checked.
    LocaleScope m_english{QLocale::English};
    // The view as it draws itself now.
    QImage Drawn() const {
        QImage image(Viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        Viewport()->render(&image);
        return image;
    }
    // Whether the cell's left edge, halfway down, shows the outline of a changed cell.
    bool Outlined(CPoint cell) const {
        const QColor shown = Drawn().pixelColor(cell.x * nCell, cell.y * nCell + nCell / 2);
        return shown == ToQColor(CSavedMap::clrChanged);
    }
    static QColor ToQColor(COLORREF clr) {
        return QColor(GetRValue(clr), GetGValue(clr), GetBValue(clr));
    }
};

TEST_F(ShowChangesTest, OutlinesTheCellsPaintedSinceTheSaveUntilTheNextSave) {
    QAction* pItem = MenuItem(ID_VIEW_SHOW_CHANGES);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->text(), QStringLiteral("Show &Changes Since Saved"));
    ASSERT_TRUE(Enabled(ID_VIEW_SHOW_CHANGES));
    EXPECT_FALSE(pItem->isChecked());
    pItem->trigger();
    EXPECT_TRUE(View()->IsShowingChanges());
    EXPECT_TRUE(MenuItem(ID_VIEW_SHOW_CHANGES)->isChecked());
    EXPECT_FALSE(Outlined(CPoint(3, 2)));

    // Painting empties Tile1 of the cells under the mouse: each painted cell is outlined
    // at once, the others are not.
    Doc()->OnEraser();
    Doc()->m_nWorkMode = CTarvelDoc::MODE_TILE1_TO_MAP;
    Click(CPoint(3, 2));
    Click(CPoint(7, 6));
    ASSERT_NE(Doc()->MapCell(3, 2), StartWord(3 * nMapRows + 2));
    EXPECT_TRUE(Outlined(CPoint(3, 2)));
    EXPECT_TRUE(Outlined(CPoint(7, 6)));
    EXPECT_FALSE(Outlined(CPoint(4, 2)));
    EXPECT_FALSE(Outlined(CPoint(3, 3)));

    // Undo takes the last stroke's outline away; a save makes the painted cells the saved
    // ones.
    Doc()->OnEditUndo();
    EXPECT_FALSE(Outlined(CPoint(7, 6)));
    EXPECT_TRUE(Outlined(CPoint(3, 2)));
    MenuItem(ID_FILE_SAVE)->trigger();
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_FALSE(Outlined(CPoint(3, 2)));

    // Turned off, a painted cell shows no outline.
    MenuItem(ID_VIEW_SHOW_CHANGES)->trigger();
    EXPECT_FALSE(View()->IsShowingChanges());
    Click(CPoint(5, 5));
    EXPECT_FALSE(Outlined(CPoint(5, 5)));
}

TEST_F(ShowChangesTest, ComparesWithTheWorkFileOnDiskAsItIsWhenTurnedOn) {
    // Another program (a checkout, a merge) rewrote the saved cells: turned on, the view
    // compares with them.
    QByteArray cells = m_folder.read("start.map");
    cells[4 * (2 * nMapRows + 1) + 3] = char(0x7F); // Tile1 of cell (2, 1)
    m_folder.write("start.map", cells);
    MenuItem(ID_VIEW_SHOW_CHANGES)->trigger();
    EXPECT_TRUE(Outlined(CPoint(2, 1)));
    EXPECT_FALSE(Outlined(CPoint(2, 2)));
}

} // namespace
