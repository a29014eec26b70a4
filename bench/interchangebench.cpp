// Export to and import from Tiled's formats of the largest map (512 x 512 cells, a 255-tile
// table) against moving the same bytes with plain file I/O: the export reads the trio and
// writes the map and the attribute tileset's image, the import reads the map and the
// tileset image and writes the trio. Prints each operation as a ratio to its plain
// counterpart after the usual benchmark table. Then the import of a 1 x 1 map of 10,000
// tile layers, each a translucent tile, against one of 1,000: the choice of the layers'
// runs grows with the layers, so the ratio stays near 10.

#include "benchfiles.h"
#include "currentfolder.h"
#include "fixturewriter.h"
#include "mapdata.h"
#include "ratioreporter.h"
#include "tiledexporter.h"
#include "tiledimporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Writes the files the large-map benchmarks work on: the map, its tileset image and both exports.
// The exports are made here once because the import benchmarks read them and the plain ones take
// their sizes, so they must exist before the benchmarks run.
void MakeLargestMap() {
    CMapData map;
    {
        CMapShape shape = map.Shape();
        shape.nMapCols = shape.nMapRows = 512;
        shape.nTileCols = 15;
        shape.nTileRows = 17;
        ReshapeFixture(map, shape, FixtureArrays::zeroBoth);
    }
    // The multiplier is odd, so the products, taken modulo 2^32, differ for all 262,144 cells and
    // the map holds no repeated cell word.
    for (int i = 0; i < 512 * 512; ++i)
        FixtureWriter(map).MapCells()[std::size_t(i)] = DWORD(i) * 2654435761u;
    // Every third entry from 0 on is zero, 85 of the 255; the others hold a nonzero word.
    for (int i = 0; i < 255; ++i)
        FixtureWriter(map).TileCells()[std::size_t(i)] = i % 3 ? DWORD(i) * 40503u : 0;
    map.m_strTilesetPath = "tiles.png";
    // 15 x 17 tiles of 16 pixels make 240 x 272. qRgb keeps the low eight bits of each part, so
    // rows 256 to 271, the last row of tiles, repeat rows 0 to 15.
    QImage tiles(15 * 16, 17 * 16, QImage::Format_RGB32);
    for (int y = 0; y < tiles.height(); ++y)
        for (int x = 0; x < tiles.width(); ++x)
            tiles.setPixel(x, y, qRgb(x, y, x ^ y));
    tiles.save(Folder().filePath("tiles.png"));
    // Must come before the exports, which read the saved files, not this map object.
    map.SaveWorkFileAs(Folder().filePath("largest.wok"));
    QDir(Folder().path()).mkdir("tiled");
    QDir(Folder().path()).mkdir("back");
    CTiledExporter::Export("largest.wok", "tiled/largest.tmx");
    CTiledExporter::Export("largest.wok", "tiled/largest.tmj");
}

// A 1 x 1 map of nLayers tile layers, each drawing the one translucent tile of its tileset.
void MakeLayeredMap(int nLayers) {
    QImage tile(16, 16, QImage::Format_ARGB32);
    tile.fill(qRgba(40, 80, 160, 128));
    tile.save(Folder().filePath("tiled/translucent.png"));
    // The image is one tile in size, so firstgid 1 makes the 1 in each layer's data mean that
    // tile.
    QString strMap = QStringLiteral("<?xml version=\"1.0\"?>\n<map version=\"1.8\" "
                                    "orientation=\"orthogonal\" width=\"1\" height=\"1\" "
                                    "tilewidth=\"16\" tileheight=\"16\">\n <tileset firstgid=\"1\" "
                                    "name=\"t\" tilewidth=\"16\" tileheight=\"16\"><image "
                                    "source=\"translucent.png\"/></tileset>\n");
    for (int n = 0; n < nLayers; ++n)
        strMap += QStringLiteral(" <layer name=\"L%1\" width=\"1\" height=\"1\"><data "
                                 "encoding=\"csv\">1</data></layer>\n")
                      .arg(n);
    strMap += QStringLiteral("</map>\n");
    QFile file(Folder().filePath(QStringLiteral("tiled/layers-%1.tmx").arg(nLayers)));
    if (!file.open(QIODevice::WriteOnly) || file.write(strMap.toUtf8()) < 0)
        std::abort();
}

// A zeroed buffer as long as the file is now; a file that does not exist gives length 0.
std::vector<char> Buffer(const QString& strName) {
    return std::vector<char>(std::size_t(QFileInfo(Folder().filePath(strName)).size()));
}

// Reads the files named in from and writes as many bytes as the files named in to hold.
void Plain(benchmark::State& state, const QStringList& from, const QStringList& to, bool bSync) {
    std::vector<std::vector<char>> in, out;
    for (const QString& strName : from)
        in.push_back(Buffer(strName));
    for (const QString& strName : to)
        out.push_back(Buffer(strName));
    // Sizing the buffers above stays out of the timing, which covers this loop alone.
    for (auto _ : state) {
        for (int i = 0; i < from.size(); ++i)
            ReadWhole(PathOf(from[i]), in[std::size_t(i)]);
        // fileName() drops the folder, so back/largest.wok is written as plain-largest.wok and the
        // files the other benchmarks use stay as they are.
        for (int i = 0; i < to.size(); ++i)
            WriteWhole(PathOf("plain-" + QFileInfo(to[i]).fileName()), out[std::size_t(i)], bSync);
    }
}

const QStringList trio = {"largest.wok", "largest.map", "largest.tile"};
const QStringList backTrio = {"back/largest.wok", "back/largest.map", "back/largest.tile"};

void BM_ExportTmx(benchmark::State& state) {
    for (auto _ : state)
        CTiledExporter::Export("largest.wok", "tiled/largest.tmx");
}
void BM_ExportTmj(benchmark::State& state) {
    for (auto _ : state)
        CTiledExporter::Export("largest.wok", "tiled/largest.tmj");
}
void BM_ImportTmx(benchmark::State& state) {
    for (auto _ : state)
        CTiledImporter::Import("tiled/largest.tmx", "back/largest.wok");
}
void BM_ImportTmj(benchmark::State& state) {
    for (auto _ : state)
        CTiledImporter::Import("tiled/largest.tmj", "back/largest.wok");
}
// The argument picks the file: 1000 reads tiled/layers-1000.tmx, which main must have made with
// MakeLayeredMap(1000).
void BM_ImportLayers(benchmark::State& state) {
    const QString strMap = QStringLiteral("tiled/layers-%1.tmx").arg(state.range(0));
    for (auto _ : state)
        CTiledImporter::Import(strMap, "back/layers.wok");
}
void BM_PlainExportTmx(benchmark::State& state, bool bSync) {
    Plain(state, trio, {"tiled/largest.tmx", "tiled/largest-attributes.png"}, bSync);
}
void BM_PlainExportTmj(benchmark::State& state, bool bSync) {
    Plain(state, trio, {"tiled/largest.tmj", "tiled/largest-attributes.png"}, bSync);
}
void BM_PlainImportTmx(benchmark::State& state, bool bSync) {
    Plain(state, QStringList{"tiled/largest.tmx", "tiles.png"}, backTrio, bSync);
}
void BM_PlainImportTmj(benchmark::State& state, bool bSync) {
    Plain(state, QStringList{"tiled/largest.tmj", "tiles.png"}, backTrio, bSync);
}

// The order counts: benchmarks run in the order they are registered, so the imports fill back/
// before BM_PlainImportTmx and BM_PlainImportTmj take the sizes of the files there.
BENCHMARK(BM_ExportTmx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportTmj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportTmx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportTmj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportLayers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// The second argument becomes part of the name, as in BM_PlainExportTmx/plain, which main builds
// again to find the result; the third is bSync.
BENCHMARK_CAPTURE(BM_PlainExportTmx, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainExportTmx, synced, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainExportTmj, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainExportTmj, synced, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainImportTmx, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainImportTmx, synced, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainImportTmj, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainImportTmj, synced, true)->Unit(benchmark::kMillisecond);

} // namespace

// Sets up in a fixed order: the folder first, since the exporter and importer are given relative
// names such as largest.wok, then the maps, then the benchmarks, whose results the reporter needs
// before it can print ratios.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    CCurrentFolder::Set(Folder().path());
    MakeLargestMap();
    MakeLayeredMap(1000);
    MakeLayeredMap(10000);

    // Takes the library's own flags out of argc and argv.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatio to plain file I/O of the same bytes:\n");
    // Two formats by two ways give four pairs with two ratios each. Tmx and Export, for one,
    // compare BM_ExportTmx with BM_PlainExportTmx/plain and then with BM_PlainExportTmx/synced.
    for (const char* pszFormat : {"Tmx", "Tmj"}) {
        for (const char* pszWay : {"Export", "Import"}) {
            const std::string strOurs = std::string("BM_") + pszWay + pszFormat;
            const std::string strPlain = std::string("BM_Plain") + pszWay + pszFormat;
            const std::string strWhat = std::string(pszWay) + " " + pszFormat;
            reporter.PrintRatio((strWhat + " / plain").c_str(), strOurs.c_str(),
                                (strPlain + "/plain").c_str());
            reporter.PrintRatio((strWhat + " / plain with fsync").c_str(), strOurs.c_str(),
                                (strPlain + "/synced").c_str());
        }
    }
    // The number after the slash is the value given to Arg at registration.
    reporter.PrintRatio("Import of 10,000 layers / 1,000 layers", "BM_ImportLayers/10000",
                        "BM_ImportLayers/1000");
    benchmark::Shutdown();
    return 0;
}
