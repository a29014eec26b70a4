// The picture writers against their floors. First PNG: tarvel-tool render of the picture of a SIDE
// x SIDE map of CELL pixel cells (by default 512 x 512 cells of 32 pixels, 16384 x 16384 pixels,
// written by render_bench --write-map) to PNG, against deflating the very rows its file holds
// (inflated from it beforehand) in the tool's bands with the same library and level: on one core
// and on all usable ones, in turns, RUNS times each (by default 5). It prints the medians, the
// ratios of the render to the floor and the scaling of both from one core to all. Then, on one
// core, the same bands deflated by zlib at the tool's level and by libdeflate at its levels 1 to 6,
// with the sizes, which is what the tool's choice of library rests on. Then BMP: the render to BMP
// on all cores against dd of the same file with an fsync at the end (conv=fsync), in turns.
//
//     picture_bench [SIDE CELL [RUNS]]

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <libdeflate.h>
#include <sched.h>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

// As the tool's render: bands of about 512 KiB of pixels, deflate level 3.
constexpr long nBandBytes = 512 << 10;
constexpr int nLevel = 3;

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int UsableCores() {
    cpu_set_t cpus;
    return sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
}

// The rows of the PNG file's zlib stream, filter bytes and all.
struct Picture {
    int nWidth = 0, nHeight = 0;
    std::vector<std::uint8_t> rows;
};

Picture Inflated(const QString& strPath) {
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        std::exit(1);
    const QByteArray bytes = file.readAll();
    Picture picture;
    QByteArray stream;
    for (qsizetype nAt = 8; nAt + 12 <= bytes.size();) {
        const quint32 nLength = qFromBigEndian<quint32>(bytes.constData() + nAt);
        const QByteArray type = bytes.mid(nAt + 4, 4);
        if (type == "IHDR") {
            picture.nWidth = int(qFromBigEndian<quint32>(bytes.constData() + nAt + 8));
            picture.nHeight = int(qFromBigEndian<quint32>(bytes.constData() + nAt + 12));
        } else if (type == "IDAT") {
            stream.append(bytes.mid(nAt + 8, nLength));
        }
        nAt += 12 + qsizetype(nLength);
    }
    picture.rows.resize(std::size_t(picture.nHeight) * (std::size_t(picture.nWidth) * 3 + 1));
    uLongf nSize = uLongf(picture.rows.size());
    if (uncompress(picture.rows.data(), &nSize, reinterpret_cast<const Bytef*>(stream.data()),
                   uLong(stream.size())) != Z_OK ||
        nSize != picture.rows.size()) {
        std::fprintf(stderr, "%s holds no whole picture\n", qPrintable(strPath));
        std::exit(1);
    }
    return picture;
}

// Deflates each band of the picture's rows on its own as fDeflate does, on nThreads
// threads; the total compressed size.
std::size_t DeflateBands(
    const Picture& picture, int nThreads,
    const std::function<std::size_t(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&)>&
        deflateBand) {
    const std::size_t nRow = std::size_t(picture.nWidth) * 3 + 1;
    const int nBandRows =
        int(std::clamp<long>(nBandBytes / (long(picture.nWidth) * 4), 1, picture.nHeight));
    const int nBands = (picture.nHeight + nBandRows - 1) / nBandRows;
    std::atomic<int> nNext = 0;
    std::atomic<std::size_t> nTotal = 0;
    const auto work = [&] {
        std::vector<std::uint8_t> out;
        for (int i; (i = nNext++) < nBands;) {
            const int nRows = std::min(nBandRows, picture.nHeight - i * nBandRows);
            nTotal += deflateBand(picture.rows.data() + std::size_t(i) * nBandRows * nRow,
                                  std::size_t(nRows) * nRow, out);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < nThreads; ++i)
        threads.emplace_back(work);
    for (std::thread& thread : threads)
        thread.join();
    return nTotal;
}

// zlib as the tool runs it: a raw stream ended by a sync flush.
std::size_t Zlib(const std::uint8_t* pIn, std::size_t nIn, std::vector<std::uint8_t>& out) {
    z_stream stream{};
    deflateInit2(&stream, nLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    out.resize(deflateBound(&stream, uLong(nIn)) + 16);
    stream.next_in = const_cast<Bytef*>(pIn);
    stream.avail_in = uInt(nIn);
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_SYNC_FLUSH);
    const std::size_t nOut = out.size() - stream.avail_out;
    deflateEnd(&stream);
    return nOut;
}

// The tool run on the given cores, its wall time.
double Render(const QStringList& args, int nCores) {
    QProcess tool;
    tool.setChildProcessModifier([nCores] {
        cpu_set_t cpus;
        sched_getaffinity(0, sizeof(cpus), &cpus);
        cpu_set_t chosen;
        CPU_ZERO(&chosen);
        for (int nCpu = 0, nTaken = 0; nCpu < CPU_SETSIZE && nTaken < nCores; ++nCpu)
            if (CPU_ISSET(nCpu, &cpus)) {
                CPU_SET(nCpu, &chosen);
                ++nTaken;
            }
        sched_setaffinity(0, sizeof(chosen), &chosen);
    });
    double dSeconds = 0;
    dSeconds = Seconds([&] {
        tool.start(TARVEL_TOOL, args);
        tool.waitForFinished(-1);
    });
    if (tool.exitCode() != 0) {
        std::fprintf(stderr, "tarvel-tool render failed\n");
        std::exit(1);
    }
    return dSeconds;
}

} // namespace

int main(int argc, char** argv) {
    const QString strSide = argc > 2 ? argv[1] : "512", strCell = argc > 2 ? argv[2] : "32";
    const int nRuns = argc > 3 ? std::atoi(argv[3]) : 5;
    QTemporaryDir folder;
    if (QProcess::execute(RENDER_BENCH, {"--write-map", folder.path(), strSide, strCell}) != 0)
        return 1;
    const QStringList args{"render", folder.filePath("bench.wok"), folder.filePath("out.png")};
    Render(args, UsableCores());
    const Picture picture = Inflated(folder.filePath("out.png"));
    const int nCores = UsableCores();
    std::printf("%d x %d pixels, %d usable cores, %d runs each, in turns\n", picture.nWidth,
                picture.nHeight, nCores, nRuns);

    struct Pair {
        int nCores;
        std::vector<double> render, floor;
    } pairs[] = {{1, {}, {}}, {nCores, {}, {}}};
    for (int nRun = 0; nRun < nRuns; ++nRun)
        for (Pair& pair : pairs) {
            pair.render.push_back(Render(args, pair.nCores));
            pair.floor.push_back(Seconds([&] { DeflateBands(picture, pair.nCores, Zlib); }));
        }
    std::printf("\n%-8s %12s %12s %8s\n", "cores", "render s", "floor s", "ratio");
    for (const Pair& pair : pairs)
        std::printf("%-8d %12.3f %12.3f %8.2f\n", pair.nCores, Median(pair.render),
                    Median(pair.floor), Median(pair.render) / Median(pair.floor));
    std::printf("scaling from 1 core to %d: render %.2f, floor %.2f\n", nCores,
                Median(pairs[0].render) / Median(pairs[1].render),
                Median(pairs[0].floor) / Median(pairs[1].floor));

    std::printf("\nThe same bands on one core (median of %d):\n%-16s %10s %14s\n", nRuns, "library",
                "seconds", "bytes");
    const auto measure = [&](const char* pszName, const auto& deflateBand) {
        std::vector<double> times;
        std::size_t nBytes = 0;
        for (int nRun = 0; nRun < nRuns; ++nRun)
            times.push_back(Seconds([&] { nBytes = DeflateBands(picture, 1, deflateBand); }));
        std::printf("%-16s %10.3f %14zu\n", pszName, Median(times), nBytes);
    };
    measure("zlib 3", Zlib);
    for (int nLibLevel = 1; nLibLevel <= 6; ++nLibLevel) {
        const std::string strName = "libdeflate " + std::to_string(nLibLevel);
        measure(strName.c_str(), [nLibLevel](const std::uint8_t* pIn, std::size_t nIn,
                                             std::vector<std::uint8_t>& out) {
            libdeflate_compressor* pCompressor = libdeflate_alloc_compressor(nLibLevel);
            out.resize(libdeflate_deflate_compress_bound(pCompressor, nIn));
            const std::size_t nOut =
                libdeflate_deflate_compress(pCompressor, pIn, nIn, out.data(), out.size());
            libdeflate_free_compressor(pCompressor);
            return nOut;
        });
    }

    const QStringList bmpArgs{"render", folder.filePath("bench.wok"), folder.filePath("out.bmp")};
    const QStringList ddArgs{"if=" + folder.filePath("out.bmp"), "of=" + folder.filePath("dd.bmp"),
                             "bs=4M", "conv=fsync", "status=none"};
    std::vector<double> bmp, dd;
    for (int nRun = 0; nRun < nRuns; ++nRun) {
        bmp.push_back(Render(bmpArgs, nCores));
        dd.push_back(Seconds([&] { QProcess::execute("dd", ddArgs); }));
    }
    std::printf("\nBMP on %d cores %.3f s, dd + fsync of the same bytes %.3f s: ratio %.2f\n",
                nCores, Median(bmp), Median(dd), Median(bmp) / Median(dd));
    return 0;
}
