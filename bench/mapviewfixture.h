#pragma once

#include "benchfiles.h"
#include "createcontext.h"
#include "fixturewriter.h"
#include "ratioreporter.h"
#include "tarveldoc.h"
#include "tarvelview.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <functional>

// The map view benchmarks' client area.
inline constexpr int nViewWidth = 760;
inline constexpr int nViewHeight = 650;

// A tileset of 15 x 17 tiles of the given size, each a colour of its own.
inline QString TilesetFile(int nCellSize) {
    const QString strPath = Folder().filePath(QStringLiteral("tiles%1.png").arg(nCellSize));
    QImage image(15 * nCellSize, 17 * nCellSize, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 17; ++j)
            painter.fillRect(i * nCellSize, j * nCellSize, nCellSize, nCellSize,
                             QColor(i * 17, j * 15, 255 - i * 8));
    painter.end();
    image.save(strPath);
    return strPath;
}

// A map view in a window of its own, its client area nViewWidth x nViewHeight, on a map of
// nCols x nRows cells whose every cell holds a Tile1 and a Tile2 tile, scrolled to the
// map's middle.
class MapViewFixture {
public:
    MapViewFixture(int nCols, int nRows, int nCellSize, int nZoomLevel = CMapZoom::nActualSize) {
        m_doc.m_bAutoDelete = FALSE;
        {
            CMapShape shape = m_doc.Shape();
            shape.nTileCols = 15;
            shape.nTileRows = 17;
            ReshapeFixture(m_doc, shape, FixtureArrays::zeroTiles);
        }
        for (int i = 0; i < 255; ++i)
            FixtureWriter(m_doc).TileCells()[std::size_t(i)] = MakeCellWord(BYTE(i + 1), 0, 0, 0);
        {
            CMapShape shape = m_doc.Shape();
            shape.nCellWidth = shape.nCellHeight = nCellSize;
            shape.nMapCols = nCols;
            shape.nMapRows = nRows;
            ReshapeFixture(m_doc, shape, FixtureArrays::zeroMap);
        }
        for (int k = 0; k < nCols * nRows; ++k)
            FixtureWriter(m_doc).MapCells()[std::size_t(k)] =
                MakeCellWord(BYTE(k % 255 + 1), BYTE(k % 7 + 1), 0, 0);
        m_doc.m_imgTileset.Load(TilesetFile(nCellSize));

        m_pView = static_cast<CTarvelView*>(CTarvelView::CreateObject());
        CCreateContext context{&m_doc, nullptr};
        m_pView->Create(nullptr, AFX_IDW_PANE_FIRST, CRect(0, 0, nViewWidth, nViewHeight), 0,
                        &context);
        auto* pArea = static_cast<QAbstractScrollArea*>(m_pView->GetSafeHwnd());
        pArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        pArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        pArea->resize(nViewWidth, nViewHeight);
        m_pView->ShowWindow(SW_SHOW);
        m_pView->OnInitialUpdate();
        m_pView->SetZoomLevel(nZoomLevel, CPoint(0, 0));
        QCoreApplication::processEvents();
        const CSize total = m_pView->m_zoom.ToDevice(m_doc.MapPixelSize());
        const int nCell = m_pView->m_zoom.ToDevice(CSize(nCellSize, nCellSize)).cx;
        m_pView->ScrollToPosition(CPoint((total.cx - nViewWidth) / 2 / nCell * nCell,
                                         (total.cy - nViewHeight) / 2 / nCell * nCell));
        Viewport()->repaint();
        QCoreApplication::processEvents();
    }
    MapViewFixture(const MapViewFixture&) = delete;
    MapViewFixture& operator=(const MapViewFixture&) = delete;
    ~MapViewFixture() { m_pView->DestroyWindow(); }

    QWidget* Viewport() const { return m_pView->GetClientWidget(); }
    const CMapZoom& Zoom() const { return m_pView->m_zoom; }
    CTarvelDoc& Doc() { return m_doc; }
    CTarvelView& View() { return *m_pView; }

    // A press and release on the client point, and the repaint that follows.
    void Stamp(QPoint point) {
        Click(point);
        QCoreApplication::processEvents();
    }
    // A press and release on the client point; the repaint waits for the next events.
    void Click(QPoint point) {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, point, Viewport()->mapToGlobal(point), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            QApplication::sendEvent(Viewport(), &event);
        }
    }

private:
    CTarvelDoc m_doc;
    CTarvelView* m_pView = nullptr;
};

// The main program of a map view benchmark: the benchmarks on an offscreen screen (unless
// QT_QPA_PLATFORM says otherwise), then the ratios that printRatios prints.
inline int RunViewBenchmarks(int argc, char** argv,
                             const std::function<void(RatioReporter&)>& printRatios) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
