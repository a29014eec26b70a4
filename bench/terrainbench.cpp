// Terrain re-tiling on a 4096 x 4096 map with 400 pattern rules of up to 7 x 7 cells: the
// whole map on 1, 2, 4, 8 and all cores, the undo and redo of that step, and a terrain
// brush's press (a stamp, the re-tiling of the cell's neighbourhood and its repaint) against
// a plain stamp.

#include "mapedit.h"
#include "mapviewfixture.h"
#include "terrainretiler.h"
#include "terrainrules.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr int nMapSide = 4096;
constexpr int nValues = 8;

// 400 pattern rules, each on one of the 8 attribute values at its centre, of 1 x 1 to
// 7 x 7 cells whose other conditions are mostly "any".
QByteArray Rules() {
    std::mt19937 random(400);
    std::string strRules;
    for (int i = 0; i < 400; ++i) {
        const int nSide = 1 + 2 * int(random() % 4);
        std::string strPattern;
        for (int y = 0; y < nSide; ++y) {
            std::string strRow;
            for (int x = 0; x < nSide; ++x) {
                const unsigned nRoll = random() % 10;
                const std::string strValue = std::to_string(random() % nValues);
                strRow += x ? " " : "";
                if (x == nSide / 2 && y == nSide / 2)
                    strRow += std::to_string(i % nValues);
                else
                    strRow += nRoll < 7 ? "*" : nRoll < 9 ? strValue : "!" + strValue;
            }
            strPattern += (y ? ", \"" : "\"") + strRow + "\"";
        }
        strRules += std::string(i ? ",\n" : "") + "{\"kind\": \"pattern\", \"layer\": \"tile" +
                    (i % 3 ? "1" : "2") + "\", \"pattern\": [" + strPattern + "], \"tiles\": [" +
                    std::to_string(1 + random() % 255) + ", " + std::to_string(1 + random() % 255) +
                    "]" + (i % 4 ? "" : ", \"chance\": 0.5") + "}";
    }
    return QByteArray::fromStdString(
        "{\"format\": \"tarvel terrain rules\", \"version\": 1, \"tileset\": {\"cols\": 15, "
        "\"rows\": 17}, \"rules\": [\n" +
        strRules + "]}");
}

const CTerrainRules& BenchRules() {
    static const CTerrainRules rules = [] {
        CTerrainRules read;
        const QStringList problems = read.Read(Rules(), "bench.terrain.json", 15, 17);
        if (!problems.isEmpty() || read.Rules().size() != 400 || read.Reach() != 3)
            std::abort();
        return read;
    }();
    return rules;
}

// Areas of one value 8 cells across, with a tenth of the cells another.
void PaintAttributes(CMapData& map) {
    std::mt19937 random(4096);
    CRawMapWriter writer = FixtureWriter(map);
    for (int nCol = 0; nCol < nMapSide; ++nCol)
        for (int nRow = 0; nRow < nMapSide; ++nRow) {
            const unsigned nArea = unsigned(nCol / 8 * 7919 + nRow / 8 * 104729) % 131 % nValues;
            const unsigned nValue = random() % 10 ? nArea : random() % nValues;
            DWORD& dwCell = writer.MapCell(nCol, nRow);
            dwCell = WithCellByte(dwCell, ATTR_SHIFT, BYTE(nValue));
        }
}

class CMapFixture {
public:
    CMapFixture() {
        CMapShape shape;
        shape.nTileCols = 15;
        shape.nTileRows = 17;
        shape.nMapCols = shape.nMapRows = nMapSide;
        CRawMapWriter(m_map).Reset(shape);
        PaintAttributes(m_map);
    }
    CMapData m_map;
};

void BM_RetileMap(benchmark::State& state) {
    static CMapFixture fixture;
    const CTerrainRules& rules = BenchRules();
    std::size_t nChanged = 0;
    for (auto _ : state)
        nChanged = CTerrainRetiler::RetileMap(rules, fixture.m_map, int(state.range(0))).size();
    state.counters["changed"] = double(nChanged);
}

// Undo and redo of a whole-map re-tile: the step holds the 16.7 million changed cells.
void BM_UndoRedoWholeMapRetile(benchmark::State& state) {
    static CMapFixture fixture;
    CMapEdit step;
    const int nRows = nMapSide;
    for (const auto& cell : CTerrainRetiler::RetileMap(BenchRules(), fixture.m_map))
        step.AddCell(cell.nIndex / nRows, cell.nIndex % nRows, cell.nIndex, cell.dwOld, cell.dwNew);
    step.Shrink();
    CRawMapWriter writer(fixture.m_map);
    for (auto _ : state) {
        step.Redo(writer);
        step.Undo(writer);
    }
    state.counters["runs"] = double(step.Bytes() / CMapEdit::RunBytes());
}

// The re-tile alone of one changed cell's neighbourhood, as the terrain brush runs it.
void BM_RetileOneCell(benchmark::State& state) {
    static CMapFixture fixture;
    const CTerrainRules& rules = BenchRules();
    int nStep = 0;
    for (auto _ : state) {
        const int nCol = 1000 + nStep % 20;
        const int nRow = 1000 + nStep % 13;
        benchmark::DoNotOptimize(
            CTerrainRetiler::Retile(rules, fixture.m_map, CRect(nCol, nRow, nCol + 1, nRow + 1)));
        ++nStep;
    }
}

// A press of the brush on the map view and its repaint: the plain stamp of a Tile1 tile, or
// the terrain brush painting the next attribute value, which re-tiles the cell's
// neighbourhood in the same step.
void Press(benchmark::State& state, bool bTerrain) {
    MapViewFixture view(nMapSide, nMapSide, 16);
    PaintAttributes(view.Doc());
    if (bTerrain) {
        view.Doc().m_terrainRules = BenchRules();
        CRawMapWriter writer = FixtureWriter(view.Doc());
        CTerrainRetiler::Apply(writer, CTerrainRetiler::RetileMap(BenchRules(), view.Doc()));
        view.Doc().m_bTerrainBrush = TRUE;
        view.Doc().SetWorkMode(CTarvelDoc::MODE_ATTR_TO_MAP);
    }
    view.Viewport()->repaint();
    int nStep = 0;
    for (auto _ : state) {
        view.Doc().m_nSelCol = nStep % 15;
        view.Doc().m_nSelRow = nStep % 17;
        view.Doc().m_nCurAttr = BYTE(nStep % nValues);
        view.Stamp(QPoint(8 + nStep % 20 * 16, 8 + nStep % 13 * 16));
        ++nStep;
    }
}

void BM_PlainStamp(benchmark::State& state) {
    Press(state, false);
}
void BM_TerrainPress(benchmark::State& state) {
    Press(state, true);
}

const int nCores = int(std::max(1u, std::thread::hardware_concurrency()));

BENCHMARK(BM_RetileMap)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(nCores)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoWholeMapRetile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RetileOneCell)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainStamp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainPress)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunViewBenchmarks(argc, argv, [](RatioReporter& reporter) {
        std::printf("\nWhole-map re-tile of 4096 x 4096 cells with 400 rules, 1 core / N:\n");
        const std::string strAll = "BM_RetileMap/" + std::to_string(nCores);
        for (const std::string strCores : {"2", "4", "8"})
            reporter.PrintRatio(("speed-up on " + strCores + " cores").c_str(), "BM_RetileMap/1",
                                ("BM_RetileMap/" + strCores).c_str());
        reporter.PrintRatio(("speed-up on all " + std::to_string(nCores) + " cores").c_str(),
                            "BM_RetileMap/1", strAll.c_str());
        std::printf("\nA terrain brush's press against a plain stamp, repaint included:\n");
        reporter.PrintRatio("terrain press / plain stamp", "BM_TerrainPress", "BM_PlainStamp");
        reporter.PrintRatio("re-tile of one cell's neighbourhood / plain stamp", "BM_RetileOneCell",
                            "BM_PlainStamp");
    });
}
