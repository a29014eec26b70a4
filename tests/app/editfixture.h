#pragma once

// The editor started on a small work file, and the mouse in its map view and palette.

#include "fixturewriter.h"
#include "shellfixture.h"
#include "tarveldoc.h"
#include "tarvelview.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

// The editor started on a work file of decorated cells, whose tile table gives every tile
// an attribute.
class EditTest : public ShellTest {
protected:
    static constexpr int nCell = 16;
    static constexpr int nMapCols = 12;
    static constexpr int nMapRows = 10;

    void SetUp() override {
        ShellTest::SetUp();
        QImage tiles(10 * nCell, 10 * nCell, QImage::Format_RGB32);
        tiles.fill(Qt::darkGreen);
        ASSERT_TRUE(tiles.save(m_folder.file(QStringLiteral("tiles.png"))));
        CTarvelDoc map;
        map.m_strTilesetPath = QStringLiteral("tiles.png");
        {
            CMapShape shape = map.Shape();
            shape.nMapCols = nMapCols;
            shape.nMapRows = nMapRows;
            ReshapeFixture(map, shape, FixtureArrays::zeroMap);
        }
        for (int i = 0; i < nMapCols * nMapRows; ++i)
            FixtureWriter(map).MapCells()[std::size_t(i)] =
                MakeCellWord(BYTE(i % 50 + 1), BYTE(i % 7), BYTE(i % 29), BYTE(i % 5));
        for (int i = 0; i < 100; ++i)
            FixtureWriter(map).TileCells()[std::size_t(i)] = MakeCellWord(0, 0, BYTE(i % 9 + 1), 0);
        map.SaveWorkFileAs(m_folder.file(QStringLiteral("start.wok")));
        ASSERT_TRUE(Start({m_folder.file(QStringLiteral("start.wok"))}));
        ASSERT_EQ(Doc()->Shape().nMapCols, nMapCols);
    }

    // The word of the work file's cell i, each of its bytes varied.
    static constexpr DWORD StartWord(int i) {
        return MakeCellWord(BYTE(i % 50 + 1), BYTE(i % 7), BYTE(i % 29), BYTE(i % 5));
    }

    CTarvelView* View() const {
        return static_cast<CTarvelView*>(Frame()->m_wndSplitterMain.GetPane(0, 1));
    }
    QWidget* Viewport() const { return View()->GetClientWidget(); }
    QWidget* PaletteWidget() const {
        return Frame()->m_wndSplitterLeft.GetPane(0, 0)->GetClientWidget();
    }

    static QPoint CellPoint(CPoint cell) {
        return QPoint(cell.x * nCell + nCell / 2, cell.y * nCell + nCell / 2);
    }
    void Mouse(QEvent::Type type, CPoint cell, Qt::MouseButtons buttons,
               Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = {}) const {
        const QPoint point = CellPoint(cell);
        QMouseEvent event(type, point, Viewport()->mapToGlobal(point),
                          type == QEvent::MouseMove ? Qt::NoButton : button, buttons, modifiers);
        QApplication::sendEvent(Viewport(), &event);
    }
    void Click(CPoint cell, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = {}) const {
        Mouse(QEvent::MouseButtonPress, cell, button, button, modifiers);
        Mouse(QEvent::MouseButtonRelease, cell, Qt::NoButton, button, modifiers);
    }
    // A right-button drag from one cell to another.
    void SelectDrag(CPoint from, CPoint to) const {
        Mouse(QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
        Mouse(QEvent::MouseMove, to, Qt::RightButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::RightButton);
    }
    // A press on the first cell, moves over the others with the button held, the release.
    void Stroke(std::initializer_list<CPoint> cells) const {
        Mouse(QEvent::MouseButtonPress, *cells.begin(), Qt::LeftButton);
        for (const CPoint cell : cells)
            Mouse(QEvent::MouseMove, cell, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, *(cells.end() - 1), Qt::NoButton);
    }
    void PickInPalette(int nCol, int nRow) const {
        QTest::mouseClick(PaletteWidget(), Qt::LeftButton, {},
                          QPoint(nCol * (nCell + 2) + 3, nRow * (nCell + 2) + 4));
    }

    // The .map and .tile bytes of the map as it is now, saved as the autosave saves.
    QByteArray Words(const QString& strName) const {
        Doc()->SaveWorkFile(strName);
        return m_folder.read(strName + QStringLiteral(".map")) +
               m_folder.read(strName + QStringLiteral(".tile"));
    }

    bool Enabled(UINT nID) const {
        Idle();
        return MenuItem(nID)->isEnabled();
    }
};
