// The map view on the largest map against a small one, in a 760 x 650 client area: a stamp
// with the repaint it causes, and a repaint of the whole client area. Only what is in view
// is drawn, so each ratio should stay near 1 however large the map. Zoomed out to 12.5 %,
// a whole repaint shows 64 times the cells it shows at 100 %, and should cost at most about
// three times as much; a stamp at 800 % should cost about what it costs at 100 %.

#include "benchfiles.h"
#include "createcontext.h"
#include "ratioreporter.h"
#include "tarveldoc.h"
#include "tarvelview.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int nViewWidth = 760;
constexpr int nViewHeight = 650;

// A tileset of 15 x 17 tiles of the given size, each a colour of its own.
QString TilesetFile(int nCellSize) {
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
        m_doc.m_nTileCols = 15;
        m_doc.m_nTileRows = 17;
        m_doc.m_pTileCells = AllocateCellArray(15, 17);
        for (int i = 0; i < 255; ++i)
            m_doc.m_pTileCells[std::size_t(i)] = MakeCellWord(BYTE(i + 1), 0, 0, 0);
        m_doc.m_nCellWidth = m_doc.m_nCellHeight = nCellSize;
        m_doc.m_nMapCols = nCols;
        m_doc.m_nMapRows = nRows;
        m_doc.m_pMapCells = AllocateCellArray(nCols, nRows);
        for (int k = 0; k < nCols * nRows; ++k)
            m_doc.m_pMapCells[std::size_t(k)] =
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

    // A press and release on the client point, and the repaint that follows.
    void Stamp(QPoint point) {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, point, Viewport()->mapToGlobal(point), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            QApplication::sendEvent(Viewport(), &event);
        }
        QCoreApplication::processEvents();
    }

private:
    CTarvelDoc m_doc;
    CTarvelView* m_pView = nullptr;
};

// The areas painted in one widget.
class PaintedArea : public QObject {
public:
    explicit PaintedArea(QWidget* pWidget) { pWidget->installEventFilter(this); }
    QRegion m_painted;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Paint)
            m_painted += static_cast<QPaintEvent*>(pEvent)->region();
        return false;
    }
};

void StampAndRepaint(benchmark::State& state, int nMapSize) {
    MapViewFixture view(nMapSize, nMapSize, 16);
    {
        // What is measured is the stamp and the repaint of its cell alone.
        const PaintedArea area(view.Viewport());
        view.Stamp(QPoint(40, 40));
        if (area.m_painted != QRegion(32, 32, 16, 16)) {
            state.SkipWithError("the stamp did not repaint just its cell");
            return;
        }
    }
    int nStep = 0;
    for (auto _ : state) {
        view.Doc().m_nSelCol = nStep % 15;
        view.Doc().m_nSelRow = nStep % 17;
        view.Stamp(QPoint(8 + nStep % 20 * 16, 8 + nStep % 13 * 16));
        ++nStep;
    }
}

void BM_StampOnTheLargestMap(benchmark::State& state) {
    StampAndRepaint(state, 512);
}
void BM_StampOnASmallMap(benchmark::State& state) {
    StampAndRepaint(state, 30);
}

void RepaintWhole(benchmark::State& state, int nCols, int nRows) {
    MapViewFixture view(nCols, nRows, 8);
    for (auto _ : state)
        view.Viewport()->repaint();
}

void BM_RepaintOnTheLargestMap(benchmark::State& state) {
    RepaintWhole(state, 512, 512);
}
// Just large enough to fill the client area with 8-pixel cells.
void BM_RepaintOnAMapThatFillsTheView(benchmark::State& state) {
    RepaintWhole(state, (nViewWidth + 7) / 8, (nViewHeight + 7) / 8);
}

// The largest map of 32-pixel cells, whole repaints at 12.5 % and at 100 %.
void RepaintZoomed(benchmark::State& state, int nZoomLevel) {
    MapViewFixture view(512, 512, 32, nZoomLevel);
    for (auto _ : state)
        view.Viewport()->repaint();
}
void BM_RepaintZoomedOutToAnEighth(benchmark::State& state) {
    RepaintZoomed(state, 0);
}
void BM_RepaintAtActualSize(benchmark::State& state) {
    RepaintZoomed(state, CMapZoom::nActualSize);
}

// A stamp and the repaint of its cell, 256 x 256 pixels at 800 %, 32 x 32 at 100 %.
void StampZoomed(benchmark::State& state, int nZoomLevel) {
    MapViewFixture view(512, 512, 32, nZoomLevel);
    const int nCell = view.Zoom().ToDevice(CSize(32, 32)).cx;
    int nStep = 0;
    for (auto _ : state) {
        view.Doc().m_nSelCol = nStep % 15;
        view.Doc().m_nSelRow = nStep % 17;
        view.Stamp(QPoint(nCell / 2 + nStep % 2 * nCell, nCell / 2 + nStep % 2 * nCell));
        ++nStep;
    }
}
void BM_StampZoomedInEightTimes(benchmark::State& state) {
    StampZoomed(state, CMapZoom::nLevels - 1);
}
void BM_StampAtActualSize(benchmark::State& state) {
    StampZoomed(state, CMapZoom::nActualSize);
}

BENCHMARK(BM_StampOnTheLargestMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StampOnASmallMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintOnTheLargestMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintOnAMapThatFillsTheView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintZoomedOutToAnEighth)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintAtActualSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StampZoomedInEightTimes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StampAtActualSize)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatio of the largest map (512 x 512 cells) to a small one:\n");
    reporter.PrintRatio("stamp and its repaint, 512 x 512 / 30 x 30", "BM_StampOnTheLargestMap",
                        "BM_StampOnASmallMap");
    reporter.PrintRatio("whole repaint, 512 x 512 / 95 x 82 (8-pixel cells)",
                        "BM_RepaintOnTheLargestMap", "BM_RepaintOnAMapThatFillsTheView");
    std::printf("\nRatio of a zoom to 100 %% (512 x 512 cells of 32 pixels):\n");
    reporter.PrintRatio("whole repaint, 12.5 % / 100 %", "BM_RepaintZoomedOutToAnEighth",
                        "BM_RepaintAtActualSize");
    reporter.PrintRatio("stamp and its repaint, 800 % / 100 %", "BM_StampZoomedInEightTimes",
                        "BM_StampAtActualSize");
    benchmark::Shutdown();
    return 0;
}
