// The map view on the largest map against a small one, in a 760 x 650 client area: a stamp
// with the repaint it causes, and a repaint of the whole client area. Only what is in view
// is drawn, so each ratio should stay near 1 however large the map. Zoomed out to 12.5 %,
// a whole repaint shows 64 times the cells it shows at 100 %, and should cost at most about
// three times as much; a stamp at 800 % should cost about what it costs at 100 %.

#include "mapviewfixture.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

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
    return RunViewBenchmarks(argc, argv, [](RatioReporter& reporter) {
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
    });
}
