// Undo and Redo cost what the step changed, not what the map holds: undo then redo of a
// 10,000-cell stroke on the largest map against the same on a 128 x 128 map. And what
// recording a stroke for Undo adds: the same 10,000-cell stroke through the document's edit
// path against the way the map view painted before there was a history (the merge written
// straight into the cell and the cell's rectangle invalidated). Both include the repaint.
// And a fill of the whole largest map, and of a 4096 x 4096 map, and a copy of that map,
// against writing its words.

#include "fixturewriter.h"
#include "mapviewfixture.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int nStrokeSide = 100;

// The stroke's cells: a block of 100 x 100 in the map's middle, column by column.
template <class Visit> void ForEachStrokeCell(const CTarvelDoc& doc, Visit visit) {
    const int nLeft = (doc.Shape().nMapCols - nStrokeSide) / 2;
    const int nTop = (doc.Shape().nMapRows - nStrokeSide) / 2;
    for (int i = 0; i < nStrokeSide; ++i)
        for (int j = 0; j < nStrokeSide; ++j)
            visit(nLeft + i, nTop + j);
}

void StrokeThroughTheDocument(CTarvelDoc& doc) {
    doc.BeginEdit();
    ForEachStrokeCell(doc, [&](int nCol, int nRow) { doc.Stamp(nCol, nRow); });
    doc.EndEdit();
    QCoreApplication::processEvents();
}

void UndoRedo(benchmark::State& state) {
    MapViewFixture view(int(state.range(0)), int(state.range(0)), 16);
    CTarvelDoc& doc = view.Doc();
    doc.m_nSelCol = 3;
    StrokeThroughTheDocument(doc);
    for (auto _ : state) {
        doc.OnEditUndo();
        QCoreApplication::processEvents();
        doc.OnEditRedo();
        QCoreApplication::processEvents();
    }
    if (doc.CanRedo() || !doc.CanUndo())
        state.SkipWithError("the stroke was no step of its own");
}

void BM_StrokeRecorded(benchmark::State& state) {
    MapViewFixture view(512, 512, 16);
    CTarvelDoc& doc = view.Doc();
    int nStroke = 0;
    for (auto _ : state) {
        // Every stroke changes all its cells.
        doc.m_nSelCol = ++nStroke % 2;
        StrokeThroughTheDocument(doc);
    }
}

void BM_StrokeAsBefore(benchmark::State& state) {
    MapViewFixture view(512, 512, 16);
    CTarvelDoc& doc = view.Doc();
    int nStroke = 0;
    for (auto _ : state) {
        doc.m_nSelCol = ++nStroke % 2;
        ForEachStrokeCell(doc, [&](int nCol, int nRow) {
            // A Tile1 stamp: the selected tile's entry, stored as it is.
            doc.m_dwBrush = doc.TileCells()[std::size_t(doc.m_nSelCol * doc.Shape().nTileRows)];
            DWORD& dwCell = FixtureWriter(doc).MapCell(nCol, nRow);
            if (dwCell != doc.m_dwBrush) {
                dwCell = doc.m_dwBrush;
                doc.SetModifiedFlag(TRUE);
            }
            const CPoint pos = view.View().GetScrollPosition();
            const CRect rect = doc.CellRect(nCol, nRow);
            const CRect rectClient(rect.left - pos.x, rect.top - pos.y, rect.right - pos.x,
                                   rect.bottom - pos.y);
            view.View().InvalidateRect(&rectClient, TRUE);
        });
        QCoreApplication::processEvents();
    }
}

// A fill over the whole nSide x nSide map, every cell alike, with its repaint.
void FillWholeMap(benchmark::State& state, int nSide) {
    MapViewFixture view(nSide, nSide, 16);
    CTarvelDoc& doc = view.Doc();
    std::fill_n(FixtureWriter(doc).MapCells(), doc.MapCellCount(), MakeCellWord(1, 0, 0, 0));
    int nFill = 0;
    for (auto _ : state) {
        doc.m_nSelCol = ++nFill % 2;
        doc.FillAt(100, 100);
        QCoreApplication::processEvents();
    }
    if (doc.MapCell(nSide - 1, nSide - 1) != doc.MapCell(0, 0))
        state.SkipWithError("the fill did not reach the whole map");
}

// On the 512 x 512 map, against one cell stamped and repainted.
void BM_FillWholeMap(benchmark::State& state) {
    FillWholeMap(state, 512);
}

// On a 4096 x 4096 map, against writing its words once at memory speed.
void BM_FillLargeMap(benchmark::State& state) {
    FillWholeMap(state, 4096);
}

// Copy of the whole 4096 x 4096 map: the words go on the clipboard, the picture is drawn
// only if another program asks for it.
void BM_CopyLargeMap(benchmark::State& state) {
    MapViewFixture view(4096, 4096, 16);
    CTarvelDoc& doc = view.Doc();
    doc.m_rectSelection = CRect(0, 0, 4096, 4096);
    for (auto _ : state)
        doc.OnEditCopy();
}

void BM_WriteLargeMap(benchmark::State& state) {
    MapViewFixture view(4096, 4096, 16);
    CTarvelDoc& doc = view.Doc();
    DWORD dwWord = 0;
    for (auto _ : state) {
        std::fill_n(FixtureWriter(doc).MapCells(), doc.MapCellCount(), ++dwWord);
        benchmark::ClobberMemory();
    }
}

void BM_StampOneCell(benchmark::State& state) {
    MapViewFixture view(512, 512, 16);
    CTarvelDoc& doc = view.Doc();
    int nStamp = 0;
    for (auto _ : state) {
        doc.m_nSelCol = ++nStamp % 2;
        doc.Stamp(100, 100);
        QCoreApplication::processEvents();
    }
}

// What a fill is felt against: the whole client area painted afresh.
void BM_RepaintView(benchmark::State& state) {
    MapViewFixture view(512, 512, 16);
    for (auto _ : state)
        view.Viewport()->repaint();
}

BENCHMARK(UndoRedo)->Name("BM_UndoRedo")->Arg(512)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeRecorded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeAsBefore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillWholeMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillLargeMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLargeMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyLargeMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StampOneCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintView)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunViewBenchmarks(argc, argv, [](RatioReporter& reporter) {
        std::printf("\nRatios of a 10,000-cell stroke:\n");
        reporter.PrintRatio("undo and redo, 512 x 512 / 128 x 128", "BM_UndoRedo/512",
                            "BM_UndoRedo/128");
        reporter.PrintRatio("stroke recorded for Undo / painted as before", "BM_StrokeRecorded",
                            "BM_StrokeAsBefore");
        std::printf("\nRatios of a fill of the whole 512 x 512 map, with its repaint:\n");
        reporter.PrintRatio("fill / one stamped cell with its repaint", "BM_FillWholeMap",
                            "BM_StampOneCell");
        reporter.PrintRatio("fill / the whole view repainted", "BM_FillWholeMap", "BM_RepaintView");
        std::printf("\nA fill of the whole 4096 x 4096 map, with its repaint:\n");
        reporter.PrintRatio("fill / writing every word once", "BM_FillLargeMap",
                            "BM_WriteLargeMap");
        std::printf("\nCopy of the whole 4096 x 4096 map:\n");
        reporter.PrintRatio("copy / writing every word once", "BM_CopyLargeMap",
                            "BM_WriteLargeMap");
    });
}
