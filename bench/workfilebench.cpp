// Opening and saving the largest map (512 x 512 cells, 255-tile table) against moving
// the same bytes with plain file I/O. Prints each editor operation as a ratio to its
// plain counterpart after the usual benchmark table.

#include "benchfiles.h"
#include "currentfolder.h"
#include "fixturewriter.h"
#include "ratioreporter.h"
#include "tarveldoc.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds the document on the first call and hands back the same one afterwards. A column count of
// 512 marks it as built, so the filling below runs once, and main does it before any timing
// starts.
CTarvelDoc& LargestMap() {
    static CTarvelDoc doc;
    if (doc.Shape().nMapCols != 512) {
        {
            CMapShape shape = doc.Shape();
            shape.nMapCols = shape.nMapRows = 512;
            // 15 * 17 = 255 tiles, the count PlainWrite uses for its .tile buffer.
            shape.nTileCols = 15;
            shape.nTileRows = 17;
            ReshapeFixture(doc, shape, FixtureArrays::zeroBoth);
        }
        // The multiplier is odd, so in 32-bit arithmetic no two cells get the same word: cell 1
        // holds 2654435761, cell 2 wraps round to 1013904226.
        for (int i = 0; i < 512 * 512; ++i)
            FixtureWriter(doc).MapCells()[i] = DWORD(i) * 2654435761u;
        doc.m_strTilesetPath = "tiles.png";
    }
    return doc;
}

const char* const files[] = {"largest.wok", "largest.map", "largest.tile"};

void BM_EditorOpen(benchmark::State& state) {
    // One document serves all iterations, so its construction is not timed and later opens load
    // over a map already held.
    CTarvelDoc doc;
    const QString path = Folder().filePath("largest.wok");
    for (auto _ : state)
        doc.OpenWorkFile(path);
}

void BM_PlainRead(benchmark::State& state) {
    std::vector<char> buffer(512 * 512 * 4);
    for (auto _ : state) {
        for (const char* pszName : files)
            ReadWhole(PathOf(pszName), buffer);
    }
}

void BM_EditorSave(benchmark::State& state) {
    for (auto _ : state)
        LargestMap().SaveWorkFile("largest");
}

// The buffers are made before the loop, leaving only the writes timed. The plain.* names keep the
// largest.* files intact for the read benchmarks.
void PlainWrite(benchmark::State& state, bool bSync) {
    const std::vector<char> wok(90), map(512 * 512 * 4), tile(255 * 4);
    for (auto _ : state) {
        WriteWhole(PathOf("plain.wok"), wok, bSync);
        WriteWhole(PathOf("plain.map"), map, bSync);
        WriteWhole(PathOf("plain.tile"), tile, bSync);
    }
}

void BM_PlainWrite(benchmark::State& state) {
    PlainWrite(state, false);
}
void BM_PlainWriteSynced(benchmark::State& state) {
    PlainWrite(state, true);
}

BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWriteSynced)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    CCurrentFolder::Set(Folder().path());
    // Must come before the benchmarks run: BM_EditorOpen and BM_PlainRead are registered ahead of
    // BM_EditorSave and need these files on disk.
    LargestMap().SaveWorkFile("largest");

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatio to plain file I/O of the same bytes:\n");
    // The last two arguments must match the function names registered with BENCHMARK.
    reporter.PrintRatio("open / plain read", "BM_EditorOpen", "BM_PlainRead");
    reporter.PrintRatio("save / plain write", "BM_EditorSave", "BM_PlainWrite");
    reporter.PrintRatio("save / plain write with fsync", "BM_EditorSave", "BM_PlainWriteSynced");
    benchmark::Shutdown();
    return 0;
}
