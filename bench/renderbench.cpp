// The map's picture. tarvel-tool render of a 256 x 256 map of 16 x 16 pixel cells (4096 x
// 4096 pixels, about 70 % of the cells with all three layers, a 15 x 17 tileset) against
// writing an image of the same size with nothing drawn (Qt's PNG writer) and against the
// tool on the same map with every cell empty; and the repaint of one 32 x 32
// pixel rectangle on a 512 x 512 map against the same on a 30 x 30 map. Prints the ratios
// after the usual benchmark table.
//
// render_bench --write-map FOLDER writes the 256 x 256 map (bench.wok, .map, .tile and
// bench-tiles.png) into FOLDER and ends, for comparisons with other programs;
// render_bench --write-map FOLDER SIDE CELL [WALLPAPER] writes a SIDE x SIDE map of CELL
// pixel cells instead, with WALLPAPER 1 a wallpaper of the picture's size
// (bench-wallpaper.png, alpha 128).

#include "benchfiles.h"
#include "dc.h"
#include "fixturewriter.h"
#include "mapdata.h"
#include "mapdrawing.h"
#include "ratioreporter.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int nCell = 16;
constexpr int nTileCols = 15, nTileRows = 17;

// Tiles of flat colours with a diagonal band and a frame of the key colour, so that the
// keyed layers show what lies under them.
QImage Tileset(int nCellSize = nCell) {
    QImage tiles(nTileCols * nCellSize, nTileRows * nCellSize, QImage::Format_RGB32);
    for (int y = 0; y < tiles.height(); ++y)
        for (int x = 0; x < tiles.width(); ++x) {
            const int nIndex = x / nCellSize * nTileRows + y / nCellSize;
            const int u = x % nCellSize * 16 / nCellSize, v = y % nCellSize * 16 / nCellSize;
            const bool bKey = u == 0 || v == 0 || (u + v + nIndex) % 7 < 2;
            tiles.setPixel(x, y,
                           bKey ? qRgb(255, 0, 255)
                                : qRgb(nIndex * 37 % 256, nIndex * 91 % 256, (u * 16 + v) % 256));
        }
    return tiles;
}

// A cell's word from its place relative to the map's middle, so that maps of every size
// look the same around their middles: about 70 % of the cells hold all three layers and an
// attribute, the rest are empty.
DWORD CellAround(int dx, int dy) {
    std::uint32_t n = std::uint32_t(dx * 73856093) ^ std::uint32_t(dy * 19349663) ^ 0x9E3779B9u;
    const auto next = [&n] {
        n ^= n << 13;
        n ^= n >> 17;
        n ^= n << 5;
        return n;
    };
    next();
    if (next() % 100 >= 70)
        return 0;
    const auto tile = [&] { return BYTE(1 + next() % 255); };
    const BYTE nTile1 = tile(), nTile2 = tile(), nAttr = BYTE(next()), nObject = tile();
    return MakeCellWord(nTile1, nTile2, nAttr, nObject);
}

void FillMap(CMapData& map, int nCols, int nRows, int nCellSize = nCell) {
    {
        CMapShape shape = map.Shape();
        shape.nMapCols = nCols;
        shape.nMapRows = nRows;
        shape.nCellWidth = shape.nCellHeight = nCellSize;
        shape.nTileCols = nTileCols;
        shape.nTileRows = nTileRows;
        ReshapeFixture(map, shape, FixtureArrays::zeroBoth);
    }
    for (int nCol = 0; nCol < nCols; ++nCol)
        for (int nRow = 0; nRow < nRows; ++nRow)
            FixtureWriter(map).MapCell(nCol, nRow) = CellAround(nCol - nCols / 2, nRow - nRows / 2);
}

// bench.wok, and empty.wok: the same map with every cell empty.
void WriteBenchMap(const QString& strFolder) {
    const QDir folder(strFolder);
    Tileset().save(folder.filePath("bench-tiles.png"));
    CMapData map;
    FillMap(map, 256, 256);
    map.m_strTilesetPath = "bench-tiles.png";
    map.SaveWorkFileAs(folder.filePath("bench.wok"));
    {
        CMapShape shape = map.Shape();
        ReshapeFixture(map, shape, FixtureArrays::zeroMap);
    }
    map.SaveWorkFileAs(folder.filePath("empty.wok"));
}

// bench.wok of nSide x nSide cells of nCellSize pixels, with a wallpaper of the picture's
// size (smooth shades with a fine pattern) when bWallpaper.
void WriteSizedMap(const QString& strFolder, int nSide, int nCellSize, bool bWallpaper) {
    const QDir folder(strFolder);
    Tileset(nCellSize).save(folder.filePath("bench-tiles.png"));
    CMapData map;
    FillMap(map, nSide, nSide, nCellSize);
    map.m_strTilesetPath = "bench-tiles.png";
    if (bWallpaper) {
        const int nPixels = nSide * nCellSize;
        QImage wallpaper(nPixels, nPixels, QImage::Format_RGB32);
        for (int y = 0; y < nPixels; ++y) {
            QRgb* pLine = reinterpret_cast<QRgb*>(wallpaper.scanLine(y));
            for (int x = 0; x < nPixels; ++x)
                pLine[x] = qRgb(x * 255 / nPixels, y * 255 / nPixels, (x ^ y) & 0x3F);
        }
        QImageWriter writer(folder.filePath("bench-wallpaper.png"), "png");
        writer.setQuality(80); // a fast deflate level
        writer.write(wallpaper);
        map.m_strWallpaperPath = "bench-wallpaper.png";
    }
    map.SaveWorkFileAs(folder.filePath("bench.wok"));
}

void ToolRender(benchmark::State& state, const char* pszWork, const QStringList& options = {}) {
    const QStringList args =
        QStringList{"render", Folder().filePath(pszWork), Folder().filePath("tool.png")} + options;
    for (auto _ : state) {
        QProcess tool;
        tool.start(TARVEL_TOOL, args);
        if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
            state.SkipWithError("tarvel-tool render failed");
    }
}

void BM_ToolRender(benchmark::State& state) {
    ToolRender(state, "bench.wok");
}

// With every cell's attribute number.
void BM_ToolRenderNumbers(benchmark::State& state) {
    ToolRender(state, "bench.wok", {"--numbers", "attr"});
}

// The process, the files and the encoder without anything drawn.
void BM_ToolRenderEmptyMap(benchmark::State& state) {
    ToolRender(state, "empty.wok");
}

void BM_EmptyImageWrite(benchmark::State& state) {
    for (auto _ : state) {
        QImage image(256 * nCell, 256 * nCell, QImage::Format_RGB32);
        image.fill(Qt::white);
        QImageWriter writer(Folder().filePath("empty.png"), "png");
        if (!writer.write(image))
            state.SkipWithError("cannot write the empty image");
    }
}

// The drawing alone, without the process, the files and the encoder.
void BM_FullDraw(benchmark::State& state) {
    CMapData map;
    CRawMapWriter(map).OpenWorkFile(Folder().filePath("bench.wok"));
    for (auto _ : state) {
        QImage image(256 * nCell, 256 * nCell, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc(&image);
        CMapDrawing::Draw(dc, map, OVERLAY_NONE, false, CRect(0, 0, image.width(), image.height()));
    }
}

// One 32 x 32 repaint in the middle of the map, drawn into a window of that size scrolled
// to it; range(0) is the map's side in cells, range(1) turns on the numbers and the grid.
void BM_Repaint(benchmark::State& state) {
    const int nSide = int(state.range(0));
    const bool bNumbersAndGrid = state.range(1) != 0;
    CMapData map;
    FillMap(map, nSide, nSide);
    map.m_imgTileset.Load(Folder().filePath("bench-tiles.png"));
    const int nMiddle = nSide * nCell / 2 - 16;
    const CRect rect(nMiddle, nMiddle, nMiddle + 32, nMiddle + 32);
    QImage window(32, 32, QImage::Format_RGB32);
    for (auto _ : state) {
        CDC dc(&window);
        dc.SetViewportOrg(-rect.left, -rect.top);
        dc.FillSolidRect(rect, RGB(255, 255, 255));
        CMapDrawing::Draw(dc, map, bNumbersAndGrid ? OVERLAY_ATTR : OVERLAY_NONE, bNumbersAndGrid,
                          rect);
    }
}

BENCHMARK(BM_ToolRender)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ToolRenderNumbers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ToolRenderEmptyMap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_EmptyImageWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_FullDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Repaint)
    ->Args({30, 0})
    ->Args({512, 0})
    ->Args({30, 1})
    ->Args({512, 1})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--write-map") == 0) {
        WriteBenchMap(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--write-map") == 0) {
        WriteSizedMap(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                      argc == 6 && std::strcmp(argv[5], "1") == 0);
        return 0;
    }
    WriteBenchMap(Folder().path());

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios:\n");
    reporter.PrintRatio("tarvel-tool render / writing the empty 4096 x 4096 PNG", "BM_ToolRender",
                        "BM_EmptyImageWrite");
    reporter.PrintRatio("tarvel-tool render / the same of the map with no cell drawn",
                        "BM_ToolRender", "BM_ToolRenderEmptyMap");
    reporter.PrintRatio("tarvel-tool render --numbers attr / without numbers",
                        "BM_ToolRenderNumbers", "BM_ToolRender");
    reporter.PrintRatio("drawing alone / writing the empty PNG", "BM_FullDraw",
                        "BM_EmptyImageWrite");
    reporter.PrintRatio("repaint of 32 x 32 on 512 x 512 / on 30 x 30", "BM_Repaint/512/0",
                        "BM_Repaint/30/0");
    reporter.PrintRatio("the same with numbers and grid", "BM_Repaint/512/1", "BM_Repaint/30/1");
    benchmark::Shutdown();
    return 0;
}
