/*
 * Loads a work file into a map and lets the mouse write tiles into it. The inner widget turns
 * presses and drags into calls of Stamp, which changes the map, marks the cell's rectangle for
 * repainting and rewrites the readout labels. Painting comes later, from the event loop, and reads
 * the changed map, so the map is all that passes between the two.
 */
#include "barewindow.h"

#include "dc.h"
#include "fixturewriter.h"
#include "mapdrawing.h"

#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>

class CBareWindow::CMapWidget : public QWidget {
public:
    CMapWidget(CBareWindow* pWindow) : QWidget(pWindow), m_pWindow(pWindow) {
        // It paints every pixel of what it repaints.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* pEvent) override {
        CDC dc(this);
        const QRect rect = pEvent->rect();
        // QRect::right() and bottom() name the last pixel inside, while CRect ends one past it:
        // for x from 32 to 47, right() is 47 and the CRect ends at 48. Without the + 1 the last
        // column and row would stay unpainted.
        dc.FillSolidRect(CRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1),
                         RGB(255, 255, 255));
        CMapDrawing::Draw(dc, m_pWindow->m_map, OVERLAY_NONE, false,
                          CRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1));
    }
    void mousePressEvent(QMouseEvent* pEvent) override {
        m_pWindow->Stamp(pEvent->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* pEvent) override {
        // In a move event button() is always NoButton, so the held buttons are what must be
        // tested.
        if (pEvent->buttons() & Qt::LeftButton)
            m_pWindow->Stamp(pEvent->position().toPoint());
    }

private:
    CBareWindow* m_pWindow;
};

CBareWindow::CBareWindow(const QString& strWokPath) {
    CRawMapWriter(m_map).OpenWorkFile(strWokPath);
    for (const char* pszMenu : {"&File", "&Edit", "&View", "&Help"})
        menuBar()->addMenu(QString::fromLatin1(pszMenu))->addAction(QStringLiteral("Item"));
    QToolBar* pToolBar = addToolBar(QStringLiteral("Standard"));
    for (const char* pszButton : {"New", "Open", "Save", "About"})
        pToolBar->addAction(QString::fromLatin1(pszButton));
    for (QLabel*& pLabel : m_readout) {
        pLabel = new QLabel(QStringLiteral("타일1번호 000"));
        pLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // As wide as its longest text, so that a new text does not lay out the bar again.
        pLabel->setFixedSize(pLabel->sizeHint() + QSize(20, 0));
        statusBar()->addWidget(pLabel);
    }
    statusBar()->addWidget(new QLabel(QStringLiteral("Ready")), 1);
    m_pMap = new CMapWidget(this);
    setCentralWidget(m_pMap);
    setGeometry(0, 0, 980, 750);
}

void CBareWindow::Stamp(QPoint point) {
    const int nCol = point.x() / m_map.Shape().nCellWidth,
              nRow = point.y() / m_map.Shape().nCellHeight;
    if (!m_map.IsMapCell(nCol, nRow))
        return;
    // A reference into the map's own cells, so the assignment below changes the map itself; the
    // cell's other three parts are carried over.
    DWORD& dwCell = FixtureWriter(m_map).MapCell(nCol, nRow);
    dwCell = MakeCellWord(m_nStampTile, Tile2Of(dwCell), AttrOf(dwCell), ObjectOf(dwCell));
    const CRect rect = m_map.CellRect(nCol, nRow);
    m_pMap->update(rect.left, rect.top, rect.Width(), rect.Height());
    const int numbers[] = {Tile1Of(dwCell), Tile2Of(dwCell), AttrOf(dwCell), ObjectOf(dwCell)};
    const char* const pszTexts[] = {"타일1번호 %1", "타일2번호 %1", "타일속성 %1", "Object번호 %1"};
    for (int i = 0; i < 4; ++i)
        m_readout[std::size_t(i)]->setText(QString::fromUtf8(pszTexts[i]).arg(numbers[i]));
}
