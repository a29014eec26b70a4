#include "rendercommand.h"

#include "dc.h"
#include "exception.h"
#include "file.h"
#include "mapdata.h"
#include "mapdrawing.h"
#include "picturewriter.h"
#include "progressbar.h"
#include "rawmapwriter.h"
#include "workfilereader.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct RenderRequest {
    QString strWokPath;
    QString strOutPath;
    bool bShowGrid = false;
    int nOverlayMode = OVERLAY_NONE;
    CLayerSet layers = CLayerSet::All();
};

// Thrown for anything that ends the command; the text goes to stderr as it is.
struct RenderFailure {
    QString strMessage;
};

std::optional<int> OverlayModeNamed(const QString& strName) {
    const struct {
        const char* pszName;
        int nMode;
    } modes[] = {{"tile1", OVERLAY_TILE1},
                 {"tile2", OVERLAY_TILE2},
                 {"object", OVERLAY_OBJECT},
                 {"attr", OVERLAY_ATTR}};
    for (const auto& mode : modes)
        if (strName == QLatin1String(mode.pszName))
            return mode.nMode;
    return std::nullopt;
}

const char* const pszUsage = "Usage: tarvel-tool render FILE.wok OUT [--grid] "
                             "[--numbers tile1|tile2|object|attr] [--layers tile1,tile2,object]\n";

// A command line the tool cannot take; the text goes to stderr before the usage.
struct BadArguments {
    QString strMessage;
};

// The tile layers of a comma-separated list of their names; an empty list draws none.
CLayerSet LayersNamed(const QString& strList) {
    const struct {
        const char* pszName;
        MapLayer layer;
    } names[] = {
        {"tile1", MapLayer::Tile1}, {"tile2", MapLayer::Tile2}, {"object", MapLayer::Object}};
    CLayerSet layers = CLayerSet::None();
    if (strList.isEmpty())
        return layers;
    for (const QString& strName : strList.split(QLatin1Char(','))) {
        const auto* pNamed = std::find_if(std::begin(names), std::end(names), [&](const auto& n) {
            return strName == QLatin1String(n.pszName);
        });
        if (pNamed == std::end(names))
            throw BadArguments{QStringLiteral("Unknown layer \"%1\" in --layers: the layers are "
                                              "tile1, tile2 and object, separated by commas.")
                                   .arg(strName)};
        layers = layers.With(pNamed->layer, true);
    }
    return layers;
}

// The request, or nothing when the arguments do not make one.
std::optional<RenderRequest> ParseArguments(const QStringList& args) {
    RenderRequest request;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--grid") {
            request.bShowGrid = true;
        } else if (arg == "--numbers" || arg.startsWith("--numbers=")) {
            const QString strName = arg == "--numbers" ? args.value(++i) : arg.mid(10);
            const std::optional<int> nMode = OverlayModeNamed(strName);
            if (!nMode)
                return std::nullopt;
            request.nOverlayMode = *nMode;
        } else if (arg == "--layers" || arg.startsWith("--layers=")) {
            if (arg == "--layers" && i + 1 == args.size())
                return std::nullopt;
            request.layers = LayersNamed(arg == "--layers" ? args[++i] : arg.mid(9));
        } else if (arg.startsWith("--")) {
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2)
        return std::nullopt;
    request.strWokPath = positional[0];
    request.strOutPath = positional[1];
    return request;
}

// The image format named by the extension of strPath, which Qt must be able to write.
QByteArray OutputFormat(const QString& strPath) {
    const QByteArray format = QFileInfo(strPath).suffix().toLower().toLatin1();
    // Asking Qt loads every image plugin, which our own writers do without.
    if (CPictureWriter::Writes(format))
        return format;
    const QList<QByteArray> known = QImageWriter::supportedImageFormats();
    if (format.isEmpty() || !known.contains(format))
        throw RenderFailure{
            QStringLiteral("%1: unknown image format \"%2\"; the extension names one of: %3.")
                .arg(strPath, QString::fromLatin1(format), QString::fromLatin1(known.join(", ")))};
    return format;
}

std::int64_t PhysicalMemory() {
    const long nPages = sysconf(_SC_PHYS_PAGES), nPageSize = sysconf(_SC_PAGESIZE);
    return nPages > 0 && nPageSize > 0 ? std::int64_t(nPages) * nPageSize : INT64_MAX;
}

// Each band of a streamed picture takes about this many bytes; all cores together hold a
// few dozen MiB of bands.
constexpr std::int64_t nBandBytes = 512 << 10;
// After about this many bytes the file's writing to disk is started, so that the commit's
// wait for the disk overlaps the drawing of the rest.
constexpr std::size_t nWriteBackBytes = 4 << 20;

// The cores this process may run on.
int UsableCores() {
    cpu_set_t cpus;
    return sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? std::max(CPU_COUNT(&cpus), 1) : 1;
}

// Draws the rows [nTop, nTop + nRows) of the picture into the top of band, with the row
// above them first when nAbove is 1.
void DrawBand(QImage& band, const CMapData& map, const RenderRequest& request, int nTop, int nRows,
              int nAbove) {
    band.fill(Qt::white);
    CDC dc(&band);
    dc.SetViewportOrg(0, nAbove - nTop);
    CMapDrawing::Draw(dc, map, request.nOverlayMode, request.bShowGrid,
                      CRect(0, nTop - nAbove, band.width(), nTop + nRows), request.layers);
}

// Draws and encodes the bands on every usable core and hands them to the writer in its
// order, a window of bands ahead of the one being written, so that memory stays bounded.
// False when the writer failed.
bool RenderBands(const CMapData& map, const RenderRequest& request, CPictureWriter& writer,
                 CFile& output, int nWidth, int nHeight, const RenderFailure& tooLarge,
                 CProgressBar& progress) {
    const int nBandRows =
        int(std::clamp<std::int64_t>(nBandBytes / (std::int64_t(nWidth) * 4), 1, nHeight));
    const int nBands = (nHeight + nBandRows - 1) / nBandRows;
    const int nWorkers = std::min(UsableCores(), nBands);
    const int nWindow = 2 * nWorkers;
    // The wallpaper decodes while the bands are drawn, into a window of the rows the bands
    // in flight blend (each with the row above it), which moves down as they are written.
    const CImage& wallpaper = map.m_imgWallpaper;
    wallpaper.DecodeInBackground(nWindow * nBandRows + 2);
    std::vector<QImage> bands;
    for (int i = 0; i < nWorkers; ++i) {
        bands.emplace_back(nWidth, nBandRows + 1, QImage::Format_RGB32);
        if (bands.back().isNull())
            throw tooLarge;
    }

    std::mutex mutex;
    // The workers wait for room in the window, the writer for the band it writes next:
    // each is woken only for what it waits for.
    std::condition_variable roomInWindow, bandDone;
    std::vector<std::optional<CPictureWriter::EncodedBand>> done{std::size_t(nBands)};
    int nNext = 0, nWritten = 0;
    bool bStop = false, bOutOfMemory = false;
    const auto work = [&](QImage& band) {
        for (;;) {
            int i;
            {
                std::unique_lock lock(mutex);
                roomInWindow.wait(lock, [&] { return bStop || nNext < nWritten + nWindow; });
                if (bStop || nNext == nBands)
                    return;
                i = nNext++;
            }
            const int nTop = i * nBandRows;
            const int nRows = std::min(nBandRows, nHeight - nTop);
            const int nAbove = nTop > 0 ? 1 : 0;
            try {
                DrawBand(band, map, request, nTop, nRows, nAbove);
                CPictureWriter::EncodedBand encoded = writer.Encode(band, nAbove, nTop, nRows);
                std::lock_guard lock(mutex);
                done[std::size_t(i)] = std::move(encoded);
                if (i != nWritten)
                    continue;
            } catch (const std::bad_alloc&) {
                std::lock_guard lock(mutex);
                bStop = bOutOfMemory = true;
                roomInWindow.notify_all();
            }
            bandDone.notify_one();
        }
    };
    std::vector<std::thread> workers;
    for (QImage& band : bands)
        workers.emplace_back(work, std::ref(band));

    bool bOk = true;
    std::size_t nUnsynced = 0;
    for (int i = 0; i < nBands && bOk; ++i) {
        std::unique_lock lock(mutex);
        bandDone.wait(lock, [&] { return bStop || done[std::size_t(i)]; });
        if (bStop)
            break;
        const CPictureWriter::EncodedBand encoded = std::move(*done[std::size_t(i)]);
        done[std::size_t(i)].reset();
        lock.unlock();
        bOk = writer.Write(encoded);
        progress.SetFraction(double(i + 1) / nBands);
        nUnsynced += encoded.bytes.size();
        if (bOk && nUnsynced >= nWriteBackBytes) {
            output.StartWriteBack();
            nUnsynced = 0;
        }
        wallpaper.ReleaseRowsAbove((i + 1) * nBandRows - 1);
        lock.lock();
        ++nWritten;
        bStop = bStop || !bOk;
        if (bStop)
            roomInWindow.notify_all();
        else
            roomInWindow.notify_one();
    }
    {
        std::lock_guard lock(mutex);
        bStop = true;
    }
    roomInWindow.notify_all();
    for (std::thread& worker : workers)
        worker.join();
    if (bOutOfMemory)
        throw tooLarge;
    return bOk;
}

// Draws the picture and hands it to the format's writer, band by band on every core, or to
// Qt's writer of the format as one image. The file is a temporary one beside strOutPath
// (CFile), put in its place only once complete, so that the output is never half-written
// and a link there is replaced, not written through. False, with nothing written, when the
// wallpaper, decoded while the bands were drawn, proved damaged.
bool RenderAndSave(const CMapData& map, const RenderRequest& request, const QByteArray& format) {
    const std::int64_t nWidth = std::int64_t(map.Shape().nMapCols) * map.Shape().nCellWidth;
    const std::int64_t nHeight = std::int64_t(map.Shape().nMapRows) * map.Shape().nCellHeight;
    const QString strSize = QStringLiteral("%1 x %2 pixels").arg(nWidth).arg(nHeight);
    if (nWidth <= 0 || nHeight <= 0)
        throw RenderFailure{QStringLiteral("%1: the map's picture has no pixels (%2).")
                                .arg(request.strWokPath, strSize)};
    // Each side fits an int, so the pixel count fits 64 bits; four bytes a pixel.
    const std::int64_t nPixels = nWidth * nHeight;
    const RenderFailure tooLarge{
        QStringLiteral("%1: the map's picture of %2 (%3 MiB) is too large to hold in memory.")
            .arg(request.strWokPath, strSize)
            .arg((nPixels + (1 << 18) - 1) >> 18)};
    // Even streamed, a picture beyond the machine's memory is no picture anyone can use.
    if (nPixels > PhysicalMemory() / 4)
        throw tooLarge;
    if (format == "bmp" && (nWidth * 3 + 3) / 4 * 4 * nHeight + 54 > 0xFFFFFFFF)
        throw RenderFailure{QStringLiteral("%1: the map's picture of %2 is too large for a BMP "
                                           "file, which holds at most 4 GiB.")
                                .arg(request.strWokPath, strSize)};

    const QString& strPath = request.strOutPath;
    const auto failed = [&](const QString& strWhy) {
        return RenderFailure{QStringLiteral("%1 cannot be written: %2.").arg(strPath, strWhy)};
    };
    CFile output;
    output.Open(strPath, CFile::modeWrite);
    QFile file;
    if (!file.open(output.GetHandle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw failed(file.errorString());
    const std::unique_ptr<CPictureWriter> pWriter =
        CPictureWriter::ForFormat(format, file, int(nWidth), int(nHeight));
    QImageWriter imageWriter(&file, format);
    CProgressBar progress("render");
    errno = 0;
    bool bOk;
    if (pWriter) {
        bOk = RenderBands(map, request, *pWriter, output, int(nWidth), int(nHeight), tooLarge,
                          progress) &&
              pWriter->Finish();
    } else {
        QImage picture(int(nWidth), int(nHeight), QImage::Format_RGB32);
        if (picture.isNull())
            throw tooLarge;
        map.m_imgWallpaper.DecodeInBackground();
        DrawBand(picture, map, request, 0, int(nHeight), 0);
        bOk = imageWriter.write(picture);
    }
    bOk = bOk && file.flush();
    if (!bOk) {
        // The system's error says why where there is one; an image writer's own otherwise.
        const int nError = errno;
        const QString strWhy = nError != 0 ? QString::fromLocal8Bit(std::strerror(nError))
                               : pWriter   ? file.errorString()
                                           : imageWriter.errorString();
        output.Abort();
        throw failed(strWhy);
    }
    if (!map.m_imgWallpaper.IsNull() && !map.m_imgWallpaper.DecodedInBackground()) {
        output.Abort();
        return false;
    }
    file.close();
    output.Close();
    return true;
}

// The picture never takes the place of an image the map is drawn from: one mistyped name
// would otherwise lose the tileset for good. A link named as the output is replaced itself,
// so only its folder's links count.
void RefuseToReplaceTheMapsImages(const CMapData& map, const RenderRequest& request) {
    const QFileInfo named(request.strOutPath);
    if (!named.exists())
        return;
    const QFileInfo out(QFileInfo(named.absolutePath()).canonicalFilePath() + QLatin1Char('/') +
                        named.fileName());
    const QString strFolder = QFileInfo(request.strWokPath).absolutePath();
    const struct {
        const CString& strName;
        const char* pszWhat;
    } images[] = {{map.m_strTilesetPath, "tileset"}, {map.m_strWallpaperPath, "wallpaper"}};
    for (const auto& image : images) {
        const CString strPath = CWorkFileReader::ResolveStoredName(strFolder, image.strName);
        if (!strPath.isEmpty() && QFileInfo(strPath).canonicalFilePath() == out.filePath())
            throw RenderFailure{QStringLiteral("%1 cannot be written: it is the %2 of %3.")
                                    .arg(request.strOutPath, QLatin1String(image.pszWhat),
                                         QFileInfo(request.strWokPath).fileName())};
    }
}

void WarnNotLoaded(const CString& strName, const char* pszWhat) {
    if (!strName.isEmpty())
        std::fprintf(stderr, "warning: the %s %s could not be loaded and is not drawn.\n", pszWhat,
                     qPrintable(strName));
}

// Decodes the image before the bands are drawn, and lets go of its file's bytes, which
// the picture does not need.
void DecodeOrWarn(CImage& image, const CString& strName, const char* pszWhat) {
    if (!image.Decode())
        WarnNotLoaded(strName, pszWhat);
    image.ForgetFileBytes();
}

} // namespace

int RenderCommand(int argc, char** argv) {
    // Qt's own notes (no runtime folder, no theme) are not the tool's messages; critical
    // ones show.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& strMsg) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(strMsg));
    });
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args.push_back(QString::fromLocal8Bit(argv[i]));
    std::optional<RenderRequest> request;
    QString strBadArguments;
    try {
        request = ParseArguments(args);
    } catch (const BadArguments& bad) {
        strBadArguments = bad.strMessage;
    }
    // Only the numbers need fonts, and fonts a GUI application (on the offscreen platform,
    // which needs no display). Without one, Qt neither reads the font configuration nor
    // reads it again to tear it down at exit.
    std::unique_ptr<QCoreApplication> pApp;
    if (request && request->nOverlayMode != OVERLAY_NONE) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        pApp = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        pApp = std::make_unique<QCoreApplication>(argc, argv);
    }
    if (!request) {
        if (!strBadArguments.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(strBadArguments));
        std::fputs(pszUsage, stderr);
        // As the tool does for any command line it cannot take.
        return 2;
    }
    // The bands' buffers, some hundred KiB each, come and go at a great rate: the allocator
    // is to keep them rather than hand them back to the system, which clears every page
    // again when they come back.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    try {
        const QByteArray format = OutputFormat(request->strOutPath);
        CMapData map;
        for (const QString& strNotice : CRawMapWriter(map).OpenWorkFile(request->strWokPath))
            std::fprintf(stderr, "warning: %s\n", qPrintable(strNotice));
        RefuseToReplaceTheMapsImages(map, *request);
        DecodeOrWarn(map.m_imgTileset, map.m_strTilesetPath, "tileset");
        // The wallpaper decodes while the picture is drawn, each band waiting for its rows.
        if (map.m_imgWallpaper.IsNull())
            WarnNotLoaded(map.m_strWallpaperPath, "wallpaper");
        if (!RenderAndSave(map, *request, format)) {
            WarnNotLoaded(map.m_strWallpaperPath, "wallpaper");
            map.m_imgWallpaper.Destroy();
            RenderAndSave(map, *request, format);
        }
    } catch (const CException& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.GetErrorMessage()));
        return 1;
    } catch (const RenderFailure& failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.strMessage));
        return 1;
    }
    return 0;
}
