/*
 * Holds the steps that reading a TMX or TMJ map shares whatever the format: fetching a file's
 * bytes, resolving names, parsing colours and checking sizes. ReadTiledFile goes through
 * ReadInputFile and inflates gzipped data; ReadExternalTileset builds on it and picks the XML or
 * JSON reader. CheckMapShape must run after the map's size, tile size and bInfinite are set. An
 * infinite map passes through it with only its tiles checked, and FinishInfiniteMap later turns
 * its chunks into plain layers and checks the real size. Every refusal here leaves through Refuse
 * as a CInterchangeException.
 */
#include "tiledmap.h"

#include "file.h"
#include "interchangeexception.h"
#include "layerdata.h"
#include "tiledmapping.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

// Compares names exactly, case included, and the first of several equal names wins. The result
// points into properties, so it holds only while that list is unchanged; null means no such
// property.
const CTiledProperty* FindProperty(const CTiledProperties& properties, const char* pszName) {
    for (const CTiledProperty& property : properties)
        if (property.strName == QLatin1String(pszName))
            return &property;
    return nullptr;
}

// Never returns, and callers rely on that: ReadTiledFile has no return after its call. An empty
// strWhere leaves out the "where: " prefix.
void Refuse(const QString& strWhere, const QString& strWhat) {
    throw CInterchangeException(strWhere.isEmpty() ? strWhat
                                                   : strWhere + QStringLiteral(": ") + strWhat);
}

QByteArray ReadInputFile(const QString& strName, const QString& strFolder) {
    // A device or a pipe could be endless or never answer.
    const QFileInfo info(strFolder.isEmpty() ? strName : QDir(strFolder).filePath(strName));
    // A name that does not exist passes this test and is left to Open below.
    if (info.exists() && !info.isFile())
        Refuse(strName, QStringLiteral("it is not a file."));
    CFile file;
    file.Open(strName, CFile::modeRead, strFolder);
    QByteArray bytes;
    constexpr qint64 nChunk = 1 << 20;
    for (;;) {
        const qint64 nOld = bytes.size();
        if (nOld > nMaxInputBytes)
            Refuse(strName,
                   QStringLiteral("the file is larger than %1 MiB.").arg(nMaxInputBytes >> 20));
        // The buffer grows by a whole chunk before each read and is then cut back to what arrived,
        // so its size is always the count of bytes read. A short read means the end of the file.
        bytes.resize(nOld + nChunk);
        const std::size_t nRead = file.Read(bytes.data() + nOld, std::size_t(nChunk));
        bytes.resize(nOld + qint64(nRead));
        if (nRead < std::size_t(nChunk))
            return bytes;
    }
}

QByteArray ReadTiledFile(const QString& strName, const QString& strFolder) {
    const QByteArray bytes = ReadInputFile(strName, strFolder);
    // 1f 8b are the first two bytes of every gzip stream; anything else is returned as it is.
    if (!bytes.startsWith("\x1f\x8b"))
        return bytes;
    try {
        // The limit applies to the inflated size, since a small gzip file can expand enormously.
        return Gunzip(bytes, nMaxInputBytes);
    } catch (const CInterchangeException& e) {
        Refuse(strName, e.GetErrorMessage());
    }
}

// Meant to be called once decoding has failed; it looks only at the first 1024 bytes. The order
// matters: a pointer file and an HTML page are text too, so the general text test comes after
// them. A file that cannot be opened, or is empty, gets the last message.
QString UnreadableImage(const QString& strPath, const QString& strSource) {
    QFile file(strPath);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(1024) : QByteArray();
    if (head.startsWith("version https://git-lfs.github.com/spec/"))
        return QStringLiteral("its image %1 is a Git LFS pointer, not the image; run git lfs pull.")
            .arg(strSource);
    // Leading white space is dropped first, and 16 bytes are enough for the longer mark,
    // "<!doctype html", of 14.
    const QByteArray start = head.trimmed().left(16).toLower();
    if (start.startsWith("<!doctype html") || start.startsWith("<html"))
        return QStringLiteral("its image %1 is an HTML page, not an image.").arg(strSource);
    // Text: no byte below a space but tabs and line ends (UTF-8's are all above).
    const bool bText = !head.isEmpty() && std::all_of(head.begin(), head.end(), [](char c) {
        // Without the cast, UTF-8 bytes above 0x7F would be negative where char is signed, and
        // count as control characters.
        return uchar(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r';
    });
    if (bText)
        return QStringLiteral("its image %1 is text, not an image.").arg(strSource);
    return QStringLiteral("its image %1 cannot be read as an image.").arg(strSource);
}

// An absolute strSource keeps its own folder. For example, "../img/a.png" in /maps/town gives
// /maps/img/a.png. An empty name stays empty, as otherwise it would resolve to the folder itself
// and no longer mean "no image".
QString ResolveReference(const QString& strSource, const QString& strFolder) {
    if (strSource.isEmpty())
        return {};
    return QDir::cleanPath(QDir(strFolder).absoluteFilePath(strSource));
}

// For "#80ff8000" the value is 0x80FF8000; the shifts and masks pick 0xFF, 0x80 and 0x00, giving
// RGB(255, 128, 0) and dropping the leading 80.
std::optional<COLORREF> ParseColor(QString strColor) {
    if (strColor.startsWith(QLatin1Char('#')))
        strColor.remove(0, 1);
    if (strColor.size() != 6 && strColor.size() != 8)
        return std::nullopt;
    bool bOk = false;
    const uint nValue = strColor.toUInt(&bOk, 16);
    if (!bOk)
        return std::nullopt;
    return RGB(int(nValue >> 16) & 0xFF, int(nValue >> 8) & 0xFF, int(nValue) & 0xFF);
}

namespace {

// Zero cells in either direction are allowed, negative ones are not; tiles must be at least one
// pixel each way. The sign test comes first, because two negative sizes would give a positive
// product.
void CheckMapSize(const CTiledMap& map) {
    const QString strWhere = QStringLiteral("the map");
    if (map.nTileWidth < 1 || map.nTileHeight < 1)
        Refuse(strWhere, QStringLiteral("its tiles of %1 x %2 pixels are smaller than a pixel.")
                             .arg(map.nTileWidth)
                             .arg(map.nTileHeight));
    if (map.nWidth < 0 || map.nHeight < 0)
        Refuse(strWhere, QStringLiteral("its size of %1 x %2 cells is negative.")
                             .arg(map.nWidth)
                             .arg(map.nHeight));
    // Multiplied in 64 bits: 65536 x 65536 cells would overflow a 32-bit int and could slip under
    // the limit.
    if (qint64(map.nWidth) * map.nHeight > TiledMapping::nMaxCells)
        Refuse(
            strWhere,
            QStringLiteral("its %1 x %2 cells are more than the %3 a work file made here may hold.")
                .arg(map.nWidth)
                .arg(map.nHeight)
                .arg(TiledMapping::nMaxCells));
    // The cell limit alone does not bound a long thin map: 4194304 x 1 cells pass it, but at 512
    // pixels a tile they are 2147483648 pixels wide, one more than an int holds.
    constexpr qint64 nMaxPixels = std::numeric_limits<int>::max();
    if (qint64(map.nWidth) * map.nTileWidth > nMaxPixels ||
        qint64(map.nHeight) * map.nTileHeight > nMaxPixels)
        Refuse(strWhere,
               QStringLiteral("its %1 x %2 cells of %3 x %4 pixels are too large to draw.")
                   .arg(map.nWidth)
                   .arg(map.nHeight)
                   .arg(map.nTileWidth)
                   .arg(map.nTileHeight));
}

} // namespace

// A depth of 64 passes and 65 is refused. The walks over layers below recurse once per level, so
// this limit bounds their stack as well.
void CheckGroupDepth(const CTiledLayer& group, int nDepth) {
    if (nDepth > nMaxGroupDepth)
        Refuse(group.strWhere,
               QStringLiteral("its groups are nested more than %1 deep.").arg(nMaxGroupDepth));
}

// Unlike ParseColor this keeps the alpha: "#80ff0000" stays half transparent, while six digits get
// an alpha of FF. So "#ffffff" becomes 0xFFFFFFFF and gives nullopt, which spares the caller a
// tint without effect.
std::optional<QRgb> ParseTint(QString strTint) {
    if (strTint.startsWith(QLatin1Char('#')))
        strTint.remove(0, 1);
    bool bOk = false;
    const uint nValue = strTint.toUInt(&bOk, 16);
    if (!bOk || (strTint.size() != 6 && strTint.size() != 8))
        return std::nullopt;
    const QRgb rgb = strTint.size() == 6 ? (nValue | 0xFF000000u) : nValue;
    return rgb == 0xFFFFFFFFu ? std::nullopt : std::optional<QRgb>(rgb);
}

void CheckMapShape(const QString& strOrientation, const QString& strStaggerAxis,
                   const QString& strStaggerIndex, CTiledMap& map) {
    const std::pair<const char*, CTiledMap::Orientation> orientations[] = {
        {"orthogonal", CTiledMap::orthogonal},
        {"isometric", CTiledMap::isometric},
        {"staggered", CTiledMap::staggered},
        {"hexagonal", CTiledMap::hexagonal}};
    const auto it =
        std::find_if(std::begin(orientations), std::end(orientations),
                     [&](const auto& o) { return strOrientation == QLatin1String(o.first); });
    // An unknown name is refused in any case; a known one other than orthogonal only when the
    // caller has not set bOtherOrientations.
    if (it == std::end(orientations) ||
        (it->second != CTiledMap::orthogonal && !map.bOtherOrientations))
        Refuse(QStringLiteral("the map"),
               QStringLiteral("its orientation is \"%1\"; Tarvel's maps are orthogonal.")
                   .arg(strOrientation));
    map.nOrientation = it->second;
    // Any value but "x" leaves the stagger on the y axis, and any but "even" leaves it odd, so
    // missing attributes need no case of their own.
    map.bStaggerX = strStaggerAxis == QLatin1String("x");
    map.bStaggerEven = strStaggerIndex == QLatin1String("even");
    if (!map.bInfinite) {
        CheckMapSize(map);
        return;
    }
    CTiledMap cells; // an infinite map's size comes from its chunks
    cells.nTileWidth = map.nTileWidth;
    cells.nTileHeight = map.nTileHeight;
    CheckMapSize(cells);
}

// The sign test guards the product, as -2 x -3 would pass for 6 cells. The chunk is then added to
// the running total, so many small chunks are bounded as well as one large one.
void CheckChunk(const CTiledLayer& layer, const CTiledChunk& chunk, qint64& nLayerCells) {
    if (chunk.nWidth < 0 || chunk.nHeight < 0 ||
        qint64(chunk.nWidth) * chunk.nHeight > TiledMapping::nMaxCells)
        Refuse(layer.strWhere, QStringLiteral("its chunk at (%1, %2) of %3 x %4 cells is not one "
                                              "a map may hold.")
                                   .arg(chunk.nX)
                                   .arg(chunk.nY)
                                   .arg(chunk.nWidth)
                                   .arg(chunk.nHeight));
    CountLayerCells(layer, qint64(chunk.nWidth) * chunk.nHeight, nLayerCells);
}

// nLayerCells is the caller's running total for the whole map: it must start at 0 and be handed on
// from layer to layer, not begun afresh for each. The limit is 33554432 cells, or 128 MiB at four
// bytes an id.
void CountLayerCells(const CTiledLayer& layer, qint64 nCells, qint64& nLayerCells) {
    // Many layers (or overlapping chunks) of compressed data could otherwise demand far
    // more memory than a map of the largest size.
    constexpr qint64 nMax = 8 * TiledMapping::nMaxCells;
    nLayerCells += nCells;
    if (nLayerCells > nMax)
        Refuse(layer.strWhere,
               QStringLiteral("the map's tile layers hold more than %1 cells all told.").arg(nMax));
}

void ForEachLayer(const std::vector<CTiledLayer>& layers,
                  const std::function<void(const CTiledLayer&)>& visit) {
    for (const CTiledLayer& layer : layers) {
        visit(layer);
        ForEachLayer(layer.children, visit);
    }
}

// Plain division rounds towards zero and would put cell -1 in block 0. Here -1 / 16 gives -(16 /
// 16) = -1, -16 gives -(31 / 16) = -1 and -17 gives -(32 / 16) = -2.
qint64 FloorDiv(qint64 a, qint64 b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

namespace {

// The same walk with layers that may be altered. visit must not add or remove layers in the list
// being walked, which would invalidate the loop.
void ForEachLayerToChange(std::vector<CTiledLayer>& layers,
                          const std::function<void(CTiledLayer&)>& visit) {
    for (CTiledLayer& layer : layers) {
        visit(layer);
        ForEachLayerToChange(layer.children, visit);
    }
}

} // namespace

// Works in two passes: the first finds the box around the blocks in use, the second copies the
// chunks into it. Each chunk must hold nWidth x nHeight ids, since both passes step through them
// without looking at the vector's size.
void FinishInfiniteMap(CTiledMap& map) {
    // Tiled keeps an infinite layer in blocks of 16 x 16 cells, made where a tile is set,
    // and draws the box around the blocks of every tile layer; a map of no tiles is one cell.
    constexpr qint64 nBlock = 16;
    qint64 nLeft = 0, nTop = 0, nRight = 1, nBottom = 1;
    bool bAny = false;
    ForEachLayer(map.layers, [&](const CTiledLayer& layer) {
        for (const CTiledChunk& chunk : layer.chunks) {
            const DWORD* pGid = chunk.gids.data();
            for (int y = 0; y < chunk.nHeight; ++y)
                for (int x = 0; x < chunk.nWidth; ++x, ++pGid) {
                    if (*pGid == 0)
                        continue;
                    // A tile at column -3 lies in block -1, so nX is -16 and the block covers
                    // columns -16 to -1.
                    const qint64 nX = FloorDiv(qint64(chunk.nX) + x, nBlock) * nBlock;
                    const qint64 nY = FloorDiv(qint64(chunk.nY) + y, nBlock) * nBlock;
                    // The first tile replaces the 1 x 1 default box instead of widening it. A lone
                    // tile at column 100 thus gives 96 to 112, not 0 to 112.
                    nLeft = bAny ? std::min(nLeft, nX) : nX;
                    nTop = bAny ? std::min(nTop, nY) : nY;
                    nRight = bAny ? std::max(nRight, nX + nBlock) : nX + nBlock;
                    nBottom = bAny ? std::max(nBottom, nY + nBlock) : nY + nBlock;
                    bAny = true;
                }
        }
    });
    // Blocks may lie so far apart that the width exceeds an int. The cut-off value is still far
    // above the cell limit, so CheckMapSize refuses the map.
    const qint64 nMax = std::numeric_limits<int>::max();
    map.nWidth = int(std::min(nRight - nLeft, nMax));
    map.nHeight = int(std::min(nBottom - nTop, nMax));
    map.origin = QPoint(int(nLeft), int(nTop));
    // Must come before the second pass, which allocates one id per cell of the box for each tile
    // layer.
    CheckMapSize(map);
    ForEachLayerToChange(map.layers, [&](CTiledLayer& layer) {
        if (layer.nKind != CTiledLayer::tileLayer)
            return;
        layer.gids.assign(std::size_t(map.nWidth) * std::size_t(map.nHeight), 0);
        for (const CTiledChunk& chunk : layer.chunks) {
            const DWORD* pGid = chunk.gids.data();
            // As Tiled reads them, a later chunk's cells replace an earlier one's, empty
            // ones too; cells outside the box are empty.
            for (int y = 0; y < chunk.nHeight; ++y) {
                // Rows and columns are counted from the box's corner: with nTop at -32, the first
                // row of a chunk at -16 is row 16.
                const qint64 nRow = qint64(chunk.nY) + y - nTop;
                for (int x = 0; x < chunk.nWidth; ++x, ++pGid) {
                    const qint64 nCol = qint64(chunk.nX) + x - nLeft;
                    if (nRow >= 0 && nRow < map.nHeight && nCol >= 0 && nCol < map.nWidth)
                        layer.gids[std::size_t(nRow * map.nWidth + nCol)] = *pGid;
                }
            }
        }
        // clear alone would keep the memory, while the same cells are now in gids.
        layer.chunks.clear();
        layer.chunks.shrink_to_fit();
    });
}

// CTiledLayer stores no size of its own, so its ids can only be addressed by the map's width; a
// layer of another size would be read askew or past its end.
void CheckLayerSize(const CTiledLayer& layer, int nWidth, int nHeight, const CTiledMap& map) {
    if (nWidth != map.nWidth || nHeight != map.nHeight)
        Refuse(layer.strWhere, QStringLiteral("it is %1 x %2 cells in a map of %3 x %4.")
                                   .arg(nWidth)
                                   .arg(nHeight)
                                   .arg(map.nWidth)
                                   .arg(map.nHeight));
}

void ReadExternalTileset(const QString& strSource, const QString& strFolder,
                         CTiledTileset& tileset) {
    const QString strWhere = QStringLiteral("tileset %1").arg(strSource);
    const QByteArray bytes = ReadTiledFile(strSource, strFolder);
    tileset.strFilePath = ResolveReference(strSource, strFolder);
    // Names inside the tileset are relative to its own file, not the map's: for "sets/a.tsx" they
    // start from the sets folder.
    const QString strTilesetFolder = QFileInfo(tileset.strFilePath).absolutePath();
    // A byte order mark and white space may precede the first character that tells XML from JSON.
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && QChar::isSpace(uchar(bytes[i])))
        ++i;
    tileset.strWhere = strWhere;
    try {
        if (i < bytes.size() && bytes[i] == '<')
            ReadTsx(bytes, strTilesetFolder, tileset);
        else
            ReadTsj(bytes, strTilesetFolder, tileset);
    } catch (const CInterchangeException& e) {
        Refuse(strWhere, e.GetErrorMessage());
    }
    // Set again, as the reader was handed the whole tileset and may have put its own text there.
    tileset.strWhere = strWhere;
}
