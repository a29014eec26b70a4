/*
 * Exports a map as a Tiled TMX or TMJ file, with a PNG of attribute tiles beside it and, on
 * request, a second PNG of the keyed tiles with alpha. Plan makes the checks and works out
 * tilesets, gids, layers and warnings before an output is opened; WriteTmx and WriteTmj then
 * format that one CExportPlan, so both formats carry the same numbers. Export loads the work file
 * and passes it to Write, which opens the outputs, fills them and commits them together. Refusals
 * are thrown as CInterchangeException, while lesser losses come back as warnings.
 */
#include "tiledexporter.h"

#include "attributenames.h"
#include "attributetileset.h"
#include "currentfolder.h"
#include "file.h"
#include "interchangeexception.h"
#include "mapdata.h"
#include "rawmapwriter.h"
#include "textsink.h"
#include "tiledmapping.h"
#include "workfilereader.h"
#include "workfilewriter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

#include <array>
#include <map>
#include <string>
#include <vector>

using namespace TiledMapping;

namespace {

enum class Format { tmx, tmj };

// The largest cell the attribute tileset is drawn for, so that its image stays below
// 16384 pixels a side.
constexpr int nMaxAttributeCell = 1024;

// Tarvel draws every map on white; saying so lets Tiled and engines draw it alike.
constexpr char szBackgroundColor[] = "#ffffff";

// The Tiled release whose format the export follows, and that format's version; strict
// loaders want both.
constexpr char szTiledVersion[] = "1.8.2";
constexpr char szFormatVersion[] = "1.8";

// The wallpaper takes id 1 and the four tile layers ids 2 to 5 in plan order, which makes 6 the
// next free one. A layer added to the plan needs nNextLayerId raised with it.
constexpr int nWallpaperLayerId = 1;
constexpr int nFirstTileLayerId = 2;
constexpr int nNextLayerId = 6;

struct CImageRef {
    QString strSource; // relative to the output folder
    // An invalid size makes the writers leave out the width and height of the wallpaper; the
    // tilesets are always planned with a size.
    QSize size;        // invalid when the image did not load
};

// A tileset as written: one of the two over the map's own image, or the attribute tiles.
struct CTilesetOut {
    unsigned nFirstGid = 1;
    QString strName;
    CImageRef image;
    int nColumns = 0;
    int nTileCount = 0;
    // Whether the key colour is written as the image's transparent colour. It stays false for the
    // keyed tileset when that has an alpha image, whose pixels are transparent already.
    bool bKeyed = false;
    std::vector<std::pair<QString, int>> intProperties;
    // Tiled tile id and the properties of that tile, in id order.
    struct CTileOut {
        int nId;
        std::vector<std::pair<QString, int>> intProperties;
        std::vector<std::pair<QString, QString>> stringProperties;
    };
    std::vector<CTileOut> tiles;
};

struct CLayerOut {
    const char* pszName;
    bool bVisible;
    // A value that has no tile keeps 0, which Tiled reads as an empty cell.
    std::array<DWORD, 256> gidOf{}; // the gid written for each value of the layer's byte
    // Which byte of a map cell the layer shows, as CellByte takes it; ATTR_SHIFT also tells the
    // attribute layer from the tile layers in WarnAboutUnshownCells.
    int nShift;
};

// Everything both formats write, worked out from the map once.
struct CExportPlan {
    // Borrowed, not owned: the map has to outlive the plan, because the writers read its shape and
    // cells through this pointer.
    const CMapData* pMap = nullptr;
    CTileGrid grid;
    std::vector<CTilesetOut> tilesets;
    std::vector<CLayerOut> layers;
    CImageRef wallpaper; // empty source: no wallpaper
    double fWallpaperOpacity = 0;
    COLORREF clrKey = 0;
    QString strSource;
    QStringList warnings;
};

// Eight hex digits padded with zeros, so that entries have one width: 0x1F becomes "0x0000001f".
QString EntryText(DWORD dwEntry) {
    return QStringLiteral("0x%1").arg(dwEntry, 8, 16, QChar('0'));
}

// The absolute path of an image name stored in the work file; refuses names that the
// editor would not load either.
QString ImagePath(const QString& strWokFolder, const QString& strName, const char* pszWhat) {
    // An empty result is the resolver's refusal, turned here into an exception that says which
    // image was meant.
    const QString strPath = CWorkFileReader::ResolveStoredName(strWokFolder, strName);
    if (strPath.isEmpty())
        throw CInterchangeException(
            QStringLiteral("its %1 \"%2\" is absolute or lies outside the work file's folder.")
                .arg(QLatin1String(pszWhat), strName));
    return strPath;
}

// Keeps the export movable together with its images. On Windows a path on another drive has no
// relative form, and Qt then returns it absolute.
QString RelativeSource(const QString& strOutFolder, const QString& strPath) {
    return QDir(strOutFolder).relativeFilePath(strPath);
}

// Refuses maps the export cannot represent. It runs first in Plan, before image sizes and gids are
// computed from the shape that is checked here.
void CheckExportable(const CMapData& map) {
    const int cw = map.Shape().nCellWidth, ch = map.Shape().nCellHeight;
    // The product is taken in 64 bits, since two large int dimensions can overflow 32: 65536 x
    // 65536 is 4294967296.
    if (qint64(map.Shape().nMapCols) * map.Shape().nMapRows > nMaxCells)
        throw CInterchangeException(QStringLiteral("its map of %1 x %2 cells is larger than the "
                                                   "%3 cells a Tiled map may have here.")
                                        .arg(map.Shape().nMapCols)
                                        .arg(map.Shape().nMapRows)
                                        .arg(nMaxCells));
    if (cw > nMaxAttributeCell || ch > nMaxAttributeCell)
        throw CInterchangeException(
            QStringLiteral("its cells of %1 x %2 pixels are larger than the %3 x %3 pixels the "
                           "attribute tileset is drawn for.")
                .arg(cw)
                .arg(ch)
                .arg(nMaxAttributeCell));
    // A name is enough here: a named image that fails to load is merely warned of in
    // PlanTilesetImage, unless its pixels are needed for the alpha image.
    if (map.m_strTilesetPath.isEmpty())
        throw CInterchangeException(QStringLiteral("it names no tileset image."));
}

// The tileset image as Tiled will cut it, with the grid of its tiles.
CImageRef PlanTilesetImage(const CMapData& map, const QString& strTilesetPath,
                           const QString& strOutFolder, CExportPlan& plan) {
    const int cw = map.Shape().nCellWidth, ch = map.Shape().nCellHeight;
    CImageRef tileset{RelativeSource(strOutFolder, strTilesetPath), {}};
    plan.grid.nTileCols = map.Shape().nTileCols;
    plan.grid.nTileRows = map.Shape().nTileRows;
    // Without pixels to measure, the map's own tile grid stands in for the image's, so tile ids
    // and gids can still be given out.
    if (map.m_imgTileset.IsNull()) {
        plan.grid.nImageCols = map.Shape().nTileCols;
        plan.grid.nImageRows = map.Shape().nTileRows;
        plan.warnings << QStringLiteral("The tileset image %1 is missing or not an image; its "
                                        "tiles are numbered as if it held %2 x %3 tiles.")
                             .arg(map.m_strTilesetPath)
                             .arg(map.Shape().nTileCols)
                             .arg(map.Shape().nTileRows);
        tileset.size = QSize(map.Shape().nTileCols * cw, map.Shape().nTileRows * ch);
    } else {
        tileset.size = QSize(map.m_imgTileset.GetWidth(), map.m_imgTileset.GetHeight());
        // Integer division leaves out a partial tile at the right or bottom edge: an image 100
        // pixels wide with cells of 32 has 3 columns. Tiles of the map's grid that fall outside
        // this get no Tiled id.
        plan.grid.nImageCols = tileset.size.width() / cw;
        plan.grid.nImageRows = tileset.size.height() / ch;
        if (map.m_imgTileset.HasTranslucentPixels())
            plan.warnings << QStringLiteral("The tileset image %1 has translucent pixels, which "
                                            "Tiled blends and Tarvel draws opaque.")
                                 .arg(map.m_strTilesetPath);
    }
    return tileset;
}

// An image the export writes beside the map, and what it is.
struct CWrittenImage {
    QString strPath;
    const char* pszWhat;
};

// Refuses an output (the map or an image it writes) that would replace one of the work
// file's own files.
void CheckNothingReplaced(const QFileInfo& wok, const QFileInfo& out,
                          const std::vector<CWrittenImage>& written, const QString& strTilesetPath,
                          const QString& strWallpaperPath) {
    const QString strWokFolder = wok.absolutePath();
    // The name of the .map file is read from the header of the work file on disk, not from the map
    // passed in.
    const QString strMapPath = CWorkFileReader::ResolveStoredName(
        strWokFolder, CWorkFileReader::ReadHeader(wok.absoluteFilePath()).strMapFile);
    const QString strTilePath = CWorkFileWriter::TrioPaths(wok.absoluteFilePath())[2];
    const std::pair<QString, const char*> ours[] = {{strTilesetPath, "tileset image"},
                                                    {strWallpaperPath, "wallpaper"},
                                                    {wok.absoluteFilePath(), "work file"},
                                                    {strMapPath, ".map file"},
                                                    {strTilePath, ".tile file"}};
    for (const auto& [strPath, pszWhat] : ours) {
        // A map without a wallpaper leaves an empty string here. It equals none of the outputs,
        // which are compared as absolute paths.
        const QString strAbsolute =
            strPath.isEmpty() ? QString() : QFileInfo(strPath).absoluteFilePath();
        // Each of the map's own files is compared with the images to be written and then with the
        // map file itself, so the message can name both sides of the clash.
        for (const CWrittenImage& image : written)
            if (strAbsolute == QFileInfo(image.strPath).absoluteFilePath())
                throw CInterchangeException(QStringLiteral("%1 %2 would replace its %3.")
                                                .arg(QLatin1String(image.pszWhat),
                                                     QFileInfo(image.strPath).fileName(),
                                                     QLatin1String(pszWhat)));
        if (strAbsolute == out.absoluteFilePath())
            throw CInterchangeException(QStringLiteral("%1 would replace its %2.")
                                            .arg(out.fileName(), QLatin1String(pszWhat)));
    }
}

// The tileset of the map's own image, opaque, its tiles carrying the tile table.
CTilesetOut OpaqueTileset(const CMapData& map, const CImageRef& image, CExportPlan& plan) {
    CTilesetOut opaque;
    opaque.nFirstGid = 1;
    opaque.strName = QFileInfo(map.m_strTilesetPath).completeBaseName();
    opaque.image = image;
    opaque.nColumns = plan.grid.nImageCols;
    opaque.nTileCount = plan.grid.ImageTileCount();
    opaque.intProperties = {{szTileColsProperty, map.Shape().nTileCols},
                            {szTileRowsProperty, map.Shape().nTileRows}};
    // Sorted by Tiled id, because the numbering that TiledId gives need not follow the order of
    // the table, and the tiles are to be listed in id order.
    std::map<int, DWORD> entries;
    int nLostEntries = 0;
    for (int i = 0; i < map.TileCellCount(); ++i) {
        const DWORD dwEntry = map.TileEntry(i);
        // A zero entry carries nothing to keep, so its tile is written without properties.
        if (dwEntry == 0)
            continue;
        // Entry i belongs to tile number i + 1, because 0 in a cell byte means no tile: entry 0 is
        // tile 1. A BYTE holds that number for i up to 254.
        const int nId = plan.grid.TiledId(BYTE(i + 1));
        // A negative id means that the tile does not lie wholly inside the image, so Tiled has no
        // tile to hang the entry on.
        if (nId < 0)
            ++nLostEntries;
        else
            entries[nId] = dwEntry;
    }
    for (const auto& [nId, dwEntry] : entries)
        opaque.tiles.push_back({nId,
                                {{szAttributeProperty, AttrOf(dwEntry)}},
                                {{szEntryProperty, EntryText(dwEntry)}}});
    if (nLostEntries > 0)
        plan.warnings << QStringLiteral("%1 tile-table entries belong to tiles outside the "
                                        "tileset image and are not kept.")
                             .arg(nLostEntries);
    return opaque;
}

// The tiles after the opaque tileset, with the key colour transparent: the same image with
// the key as its transparent colour, or, given one, the image with the key as alpha 0.
CTilesetOut KeyedTileset(const CTilesetOut& opaque, const QString& strAlphaSource) {
    CTilesetOut keyed;
    // Starts right after the opaque tiles: with 64 of them, 1 + 64 = 65. An image too small for
    // one tile counts as one, giving 2, so that two tilesets never share a first gid.
    keyed.nFirstGid = opaque.nFirstGid + unsigned(std::max(opaque.nTileCount, 1));
    keyed.strName = opaque.strName + QStringLiteral(" keyed");
    keyed.image = opaque.image;
    keyed.nColumns = opaque.nColumns;
    keyed.nTileCount = opaque.nTileCount;
    keyed.bKeyed = strAlphaSource.isEmpty();
    // Only the source changes. Grid, size and tile count stay those of the opaque tileset, so one
    // Tiled id means the same tile in both.
    if (!keyed.bKeyed)
        keyed.image.strSource = strAlphaSource;
    return keyed;
}

// The tiles showing the attribute numbers, after the keyed tileset.
CTilesetOut AttributeTiles(const CMapData& map, const CTilesetOut& keyed,
                           const QString& strSource) {
    CTilesetOut attributes;
    // Continues the count in the same way: a keyed tileset that starts at 65 with 64 tiles puts
    // the attributes at 129.
    attributes.nFirstGid = keyed.nFirstGid + unsigned(std::max(keyed.nTileCount, 1));
    attributes.strName = QStringLiteral("Attributes");
    // The size is stated before the image exists, so it has to agree with what
    // DrawAttributeTileset draws for the same cell size.
    attributes.image = {strSource,
                        QSize(nAttributeColumns * map.Shape().nCellWidth,
                              nAttributeTiles / nAttributeColumns * map.Shape().nCellHeight)};
    attributes.nColumns = nAttributeColumns;
    attributes.nTileCount = nAttributeTiles;
    // The tile id is the attribute number itself. Attribute 0 gets a tile too, though TileLayers
    // leaves cells with that value empty.
    for (int nAttr = 0; nAttr < nAttributeTiles; ++nAttr) {
        CTilesetOut::CTileOut tile{nAttr, {{szAttributeProperty, nAttr}}, {}};
        // Attributes without a name of their own get the number alone, not an empty name property.
        if (const QString strName = AttributeName(nAttr); !strName.isEmpty())
            tile.stringProperties.push_back({szNameProperty, strName});
        attributes.tiles.push_back(std::move(tile));
    }
    return attributes;
}

// The four tile layers: each value of a cell byte as a gid of its tileset.
std::vector<CLayerOut> TileLayers(const CTileGrid& grid, const CTilesetOut& opaque,
                                  const CTilesetOut& keyed, const CTilesetOut& attributes) {
    // Builds the table from byte value to gid for a layer whose byte is a tile number; Tile2 and
    // Object share the keyed tileset and differ in the byte they read.
    const auto tileLayer = [&](const char* pszName, int nShift, const CTilesetOut& from) {
        CLayerOut layer{pszName, true, {}, nShift};
        // Starts at 1, so that 0 stays empty. With a first gid of 65, a value whose Tiled id is 3
        // gets gid 68; a value without an id keeps 0 and is counted later by
        // WarnAboutUnshownCells.
        for (int n = 1; n < 256; ++n)
            if (const int nId = grid.TiledId(BYTE(n)); nId >= 0)
                layer.gidOf[std::size_t(n)] = from.nFirstGid + unsigned(nId);
        return layer;
    };
    std::vector<CLayerOut> layers;
    // The order matters twice: Tiled draws later layers over earlier ones, and the writers number
    // the layers in this order.
    layers.push_back(tileLayer(szTile1Layer, TILE1_SHIFT, opaque));
    layers.push_back(tileLayer(szTile2Layer, TILE2_SHIFT, keyed));
    layers.push_back(tileLayer(szObjectLayer, OBJECT_SHIFT, keyed));
    // Hidden from the start, so that the attribute numbers do not cover the map when it is opened.
    CLayerOut attributeLayer{szAttributeLayer, false, {}, ATTR_SHIFT};
    // Attribute numbers need no TiledId, as their tiles are numbered by value: with a first gid of
    // 129, attribute 5 becomes 134.
    for (int n = 1; n < 256; ++n)
        attributeLayer.gidOf[std::size_t(n)] = attributes.nFirstGid + unsigned(n);
    layers.push_back(attributeLayer);
    return layers;
}

// Warns of the cells the tile layers cannot show.
void WarnAboutUnshownCells(const CMapData& map, CExportPlan& plan) {
    const int nGridTiles = map.TileCellCount();
    for (const CLayerOut& layer : plan.layers) {
        // In the attribute layer every value from 1 up has a gid, so there is nothing to count.
        if (layer.nShift == ATTR_SHIFT)
            continue;
        qint64 nPast = 0, nOutside = 0;
        for (int i = 0; i < map.MapCellCount(); ++i) {
            const BYTE n = CellByte(map.MapCells()[i], layer.nShift);
            // A non-zero byte with gid 0 is a tile that gets lost. With a grid of 60 tiles, such a
            // byte of 61 is past the table, while one of 60 is in the table but outside the image.
            // Cells are counted, not different tiles.
            if (n != 0 && layer.gidOf[n] == 0)
                ++(n > nGridTiles ? nPast : nOutside);
        }
        if (nPast > 0)
            plan.warnings << QStringLiteral("%1 cells of layer %2 hold tile numbers past the "
                                            "tileset's %3 tiles; they are left empty.")
                                 .arg(nPast)
                                 .arg(QLatin1String(layer.pszName))
                                 .arg(nGridTiles);
        if (nOutside > 0)
            plan.warnings << QStringLiteral("%1 cells of layer %2 use tiles that are not wholly "
                                            "inside the tileset image; they are left empty.")
                                 .arg(nOutside)
                                 .arg(QLatin1String(layer.pszName));
    }
}

// The wallpaper and its alpha, which the layer keeps even without an image.
void PlanWallpaper(const CMapData& map, const QString& strWallpaperPath,
                   const QString& strOutFolder, CExportPlan& plan) {
    // With no wallpaper named, the source stays empty, which the writers take as no image.
    if (!strWallpaperPath.isEmpty()) {
        plan.wallpaper.strSource = RelativeSource(strOutFolder, strWallpaperPath);
        if (map.m_imgWallpaper.IsNull())
            plan.warnings << QStringLiteral("The wallpaper %1 is missing or not an image; the "
                                            "Wallpaper layer names it all the same.")
                                 .arg(map.m_strWallpaperPath);
        else
            plan.wallpaper.size =
                QSize(map.m_imgWallpaper.GetWidth(), map.m_imgWallpaper.GetHeight());
    }
    // Narrowing keeps the low byte: 300 becomes 300 - 256 = 44, and the comparison below then
    // finds that it changed.
    const BYTE nAlpha = BYTE(map.m_nWallpaperAlpha);
    if (nAlpha != map.m_nWallpaperAlpha)
        plan.warnings << QStringLiteral("The wallpaper alpha %1 lies outside 0..255; the "
                                        "layer's opacity keeps its low byte %2, as Tarvel "
                                        "draws it.")
                             .arg(map.m_nWallpaperAlpha)
                             .arg(nAlpha);
    // Maps 0..255 onto Tiled's 0..1: 255 gives 1 and 51 gives 0.2.
    plan.fWallpaperOpacity = nAlpha / 255.0;
}

// strAlphaImage: where the keyed tiles' image goes, empty for the transparent colour.
CExportPlan Plan(const CMapData& map, const QFileInfo& wok, const QFileInfo& out,
                 const QString& strAttributeImage, const QString& strAlphaImage) {
    CheckExportable(map);
    CExportPlan plan;
    plan.pMap = &map;
    const QString strWokFolder = wok.absolutePath();
    const QString strOutFolder = out.absolutePath();
    const QString strTilesetPath = ImagePath(strWokFolder, map.m_strTilesetPath, "tileset image");
    const CImageRef tilesetImage = PlanTilesetImage(map, strTilesetPath, strOutFolder, plan);
    QString strWallpaperPath;
    if (!map.m_strWallpaperPath.isEmpty())
        strWallpaperPath = ImagePath(strWokFolder, map.m_strWallpaperPath, "wallpaper");
    std::vector<CWrittenImage> written{{strAttributeImage, "the attribute tileset's image"}};
    if (!strAlphaImage.isEmpty()) {
        // The alpha image is made from the loaded pixels, so a missing tileset image is an error
        // here, while the transparent colour needs only the name and gets by with the warning.
        if (map.m_imgTileset.IsNull())
            throw CInterchangeException(
                QStringLiteral("its tileset image %1 is missing or not an image, so its tiles "
                               "cannot be written with alpha.")
                    .arg(map.m_strTilesetPath));
        written.push_back({strAlphaImage, "the keyed tileset's image"});
    }
    // Done while planning, so that a clash is refused before Write opens an output.
    CheckNothingReplaced(wok, out, written, strTilesetPath, strWallpaperPath);

    // Tile ids: the opaque tileset, the keyed one with the same grid, the attributes.
    CTilesetOut opaque = OpaqueTileset(map, tilesetImage, plan);
    // The order of the three calls is fixed: the keyed tileset takes its first gid from the opaque
    // one, and the attributes take theirs from the keyed one.
    CTilesetOut keyed = KeyedTileset(
        opaque, strAlphaImage.isEmpty()
                    ? QString()
                    : RelativeSource(strOutFolder, QFileInfo(strAlphaImage).absoluteFilePath()));
    CTilesetOut attributes = AttributeTiles(
        map, keyed, RelativeSource(strOutFolder, QFileInfo(strAttributeImage).absoluteFilePath()));
    // Has to come before the tilesets are moved into the plan below, as it reads their first gids.
    plan.layers = TileLayers(plan.grid, opaque, keyed, attributes);
    WarnAboutUnshownCells(map, plan);
    plan.tilesets = {std::move(opaque), std::move(keyed), std::move(attributes)};

    PlanWallpaper(map, strWallpaperPath, strOutFolder, plan);
    // Keeps the three colour bytes, since the colour is written without a fourth: 0x01FF00FF
    // becomes 0x00FF00FF, and the warning names the lost 0x01.
    plan.clrKey = map.m_clrTileKey & 0x00FFFFFF;
    if (plan.clrKey != map.m_clrTileKey)
        plan.warnings << QStringLiteral("The key colour's unused fourth byte 0x%1 is not kept.")
                             .arg(map.m_clrTileKey >> 24, 2, 16, QChar('0'));
    plan.strSource = RelativeSource(strOutFolder, wok.absoluteFilePath());
    return plan;
}

// The shortest text that reads back as the same double, with a point as decimal sign whatever the
// locale, as XML and JSON need.
QString OpacityText(double f) {
    return QString::number(f, 'g', QLocale::FloatingPointShortest);
}

// Row by row, as Tiled stores layers; the cells are column by column.
void WriteLayerData(CTextSink& out, const CExportPlan& plan, const CLayerOut& layer,
                    const char* pszRowEnd, const char* pszLastRowEnd) {
    const CMapData& map = *plan.pMap;
    // The text of the 256 possible gids is made once, comma included, so that a cell costs a
    // lookup and an append instead of a number conversion.
    std::array<std::string, 256> text;
    for (std::size_t n = 0; n < text.size(); ++n)
        text[n] = std::to_string(layer.gidOf[n]) + ',';
    std::string row;
    for (int y = 0; y < map.Shape().nMapRows; ++y) {
        row.clear();
        for (int x = 0; x < map.Shape().nMapCols; ++x)
            row += text[CellByte(map.MapCell(x, y), layer.nShift)];
        // Drops the comma after the last cell. With gid 68 for value 3, a row of bytes 0 and 3
        // grows to "0,68," and is written as "0,68"; a comma between rows comes from pszRowEnd.
        if (!row.empty())
            row.pop_back();
        out << std::string_view(row) << (y + 1 < map.Shape().nMapRows ? pszRowEnd : pszLastRowEnd);
    }
}

// A null pKey leaves out the transparent colour, and an invalid size leaves out the dimensions, as
// for a wallpaper that did not load.
void WriteTmxImage(CTextSink& out, const CImageRef& image, const char* pszIndent,
                   const COLORREF* pKey) {
    out << pszIndent << "<image source=\"";
    out.XmlAttribute(image.strSource);
    out << '"';
    if (pKey)
        out << " trans=\"" << ColorHex(*pKey).toStdString() << '"';
    if (image.size.isValid())
        out << " width=\"" << image.size.width() << "\" height=\"" << image.size.height() << '"';
    out << "/>\n";
}

// A null pszType leaves out the type attribute, which Tiled reads as a string property. Name and
// value are escaped; the type is written as it stands.
void WriteTmxProperty(CTextSink& out, const char* pszIndent, const QString& strName,
                      const char* pszType, const QString& strValue) {
    out << pszIndent << "<property name=\"";
    out.XmlAttribute(strName);
    out << '"';
    if (pszType)
        out << " type=\"" << pszType << '"';
    out << " value=\"";
    out.XmlAttribute(strValue);
    out << "\"/>\n";
}

// Writes the plan as XML: map properties, tilesets, the wallpaper layer, then the tile layers. It
// decides nothing about ids except for counting up the layers', which has to agree with WriteTmj.
void WriteTmx(CTextSink& out, const CExportPlan& plan) {
    const CMapData& map = *plan.pMap;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<map version=\"" << szFormatVersion << "\" tiledversion=\"" << szTiledVersion
        << "\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\""
        << map.Shape().nMapCols << "\" height=\"" << map.Shape().nMapRows << "\" tilewidth=\""
        << map.Shape().nCellWidth << "\" tileheight=\"" << map.Shape().nCellHeight
        << "\" backgroundcolor=\"" << szBackgroundColor << "\" infinite=\"0\" nextlayerid=\""
        << nNextLayerId << "\" nextobjectid=\"1\">\n";
    out << " <properties>\n";
    // Tiled writes colours as #AARRGGBB, so the ff in front makes the key colour opaque.
    WriteTmxProperty(out, "  ", szKeyColorProperty, "color",
                     QStringLiteral("#ff") + ColorHex(plan.clrKey));
    WriteTmxProperty(out, "  ", szSourceProperty, nullptr, plan.strSource);
    out << " </properties>\n";

    for (const CTilesetOut& tileset : plan.tilesets) {
        out << " <tileset firstgid=\"" << tileset.nFirstGid << "\" name=\"";
        out.XmlAttribute(tileset.strName);
        out << "\" tilewidth=\"" << map.Shape().nCellWidth << "\" tileheight=\""
            << map.Shape().nCellHeight << "\" tilecount=\"" << tileset.nTileCount << "\" columns=\""
            << tileset.nColumns << "\">\n";
        if (!tileset.intProperties.empty()) {
            out << "  <properties>\n";
            for (const auto& [strName, n] : tileset.intProperties)
                WriteTmxProperty(out, "   ", strName, "int", QString::number(n));
            out << "  </properties>\n";
        }
        // The key is passed for a keyed tileset without an alpha image; the other tilesets are
        // shown with all their pixels.
        WriteTmxImage(out, tileset.image, "  ", tileset.bKeyed ? &plan.clrKey : nullptr);
        for (const CTilesetOut::CTileOut& tile : tileset.tiles) {
            out << "  <tile id=\"" << tile.nId << "\">\n   <properties>\n";
            for (const auto& [strName, n] : tile.intProperties)
                WriteTmxProperty(out, "    ", strName, "int", QString::number(n));
            for (const auto& [strName, strValue] : tile.stringProperties)
                WriteTmxProperty(out, "    ", strName, nullptr, strValue);
            out << "   </properties>\n  </tile>\n";
        }
        out << " </tileset>\n";
    }

    out << " <imagelayer id=\"" << nWallpaperLayerId << "\" name=\"" << szWallpaperLayer
        << "\" opacity=\"" << OpacityText(plan.fWallpaperOpacity).toStdString() << "\">\n";
    // The layer is written even when it has no image, as its opacity is where the wallpaper's
    // alpha is kept.
    if (!plan.wallpaper.strSource.isEmpty())
        WriteTmxImage(out, plan.wallpaper, "  ", nullptr);
    out << " </imagelayer>\n";

    int nId = nFirstTileLayerId;
    for (const CLayerOut& layer : plan.layers) {
        out << " <layer id=\"" << nId++ << "\" name=\"" << layer.pszName << "\" width=\""
            << map.Shape().nMapCols << "\" height=\"" << map.Shape().nMapRows << '"';
        // Layers are visible by default in TMX, so the attribute is needed just for the hidden
        // one.
        if (!layer.bVisible)
            out << " visible=\"0\"";
        out << ">\n  <data encoding=\"csv\">\n";
        // CSV data is one list over all rows, so a row ends in a comma unless it is the last.
        WriteLayerData(out, plan, layer, ",\n", "\n");
        out << "</data>\n </layer>\n";
    }
    out << "</map>\n";
}

// Without bQuote the value goes out unescaped, so strValue has to be a JSON literal already; the
// callers do this for integers made by QString::number.
void WriteJsonProperty(CTextSink& out, const char* pszIndent, const QString& strName,
                       const char* pszType, const QString& strValue, bool bQuote) {
    out << pszIndent << "{\"name\":\"";
    out.JsonString(strName);
    out << "\",\"type\":\"" << pszType << "\",\"value\":";
    if (bQuote) {
        out << '"';
        out.JsonString(strValue);
        out << '"';
    } else {
        out << strValue.toStdString();
    }
    out << '}';
}

// Writes the same plan as JSON. The separators are placed by hand, since JSON allows no comma
// after the last element of an array or object.
void WriteTmj(CTextSink& out, const CExportPlan& plan) {
    const CMapData& map = *plan.pMap;
    out << "{\"backgroundcolor\":\"" << szBackgroundColor
        << "\",\n\"compressionlevel\":-1,\n\"height\":" << map.Shape().nMapRows
        << ",\n\"infinite\":false,\n\"layers\":[\n";

    out << " {\"id\":" << nWallpaperLayerId << ",\"image\":\"";
    // Unlike in TMX, the image key is written even without a wallpaper, as an empty string.
    out.JsonString(plan.wallpaper.strSource);
    out << "\",";
    if (plan.wallpaper.size.isValid())
        out << "\"imageheight\":" << plan.wallpaper.size.height()
            << ",\"imagewidth\":" << plan.wallpaper.size.width() << ',';
    out << "\"name\":\"" << szWallpaperLayer
        << "\",\"opacity\":" << OpacityText(plan.fWallpaperOpacity).toStdString()
        << ",\"type\":\"imagelayer\",\"visible\":true,\"x\":0,\"y\":0}";
    int nId = nFirstTileLayerId;
    // The wallpaper layer is already in the array, so each tile layer can begin with a comma
    // without a test for the first one.
    for (const CLayerOut& layer : plan.layers) {
        out << ",\n {\"data\":[\n";
        WriteLayerData(out, plan, layer, ",\n", "\n");
        // CSV is the default, but strict loaders want the encoding named.
        out << " ],\n  \"encoding\":\"csv\",\"height\":" << map.Shape().nMapRows
            << ",\"id\":" << nId++ << ",\"name\":\"" << layer.pszName
            << "\",\"opacity\":1,\"type\":\"tilelayer\",\"visible\":"
            << (layer.bVisible ? "true" : "false") << ",\"width\":" << map.Shape().nMapCols
            << ",\"x\":0,\"y\":0}";
    }
    out << "],\n\"nextlayerid\":" << nNextLayerId << ",\n\"nextobjectid\":1,\n"
        << "\"orientation\":\"orthogonal\",\n\"properties\":[\n";
    WriteJsonProperty(out, " ", szKeyColorProperty, "color",
                      QStringLiteral("#ff") + ColorHex(plan.clrKey), true);
    out << ",\n";
    WriteJsonProperty(out, " ", szSourceProperty, "string", plan.strSource, true);
    out << "],\n\"renderorder\":\"right-down\",\n\"tiledversion\":\"" << szTiledVersion
        << "\",\n\"tileheight\":" << map.Shape().nCellHeight << ",\n\"tilesets\":[";

    bool bFirstTileset = true;
    for (const CTilesetOut& tileset : plan.tilesets) {
        // The first tileset follows the opening bracket directly; the later ones need a comma
        // before them.
        out << (bFirstTileset ? "\n" : ",\n") << " {\"columns\":" << tileset.nColumns
            << ",\"firstgid\":" << tileset.nFirstGid << ",\"image\":\"";
        bFirstTileset = false;
        out.JsonString(tileset.image.strSource);
        out << "\",\"imageheight\":" << tileset.image.size.height()
            << ",\"imagewidth\":" << tileset.image.size.width() << ",\"margin\":0,\"name\":\"";
        out.JsonString(tileset.strName);
        out << "\",";
        if (!tileset.intProperties.empty()) {
            out << "\"properties\":[";
            // Starts empty and becomes a comma after the first property, so the separator stands
            // between elements only.
            const char* pszSep = "";
            for (const auto& [strName, n] : tileset.intProperties) {
                out << pszSep;
                WriteJsonProperty(out, "", strName, "int", QString::number(n), false);
                pszSep = ",";
            }
            out << "],";
        }
        out << "\"spacing\":0,\"tilecount\":" << tileset.nTileCount
            << ",\"tileheight\":" << map.Shape().nCellHeight << ',';
        if (!tileset.tiles.empty()) {
            out << "\"tiles\":[";
            const char* pszTileSep = "\n  ";
            for (const CTilesetOut::CTileOut& tile : tileset.tiles) {
                out << pszTileSep << "{\"id\":" << tile.nId << ",\"properties\":[";
                // Shared by both loops below, so that the first string property gets its comma
                // when integer properties came before it.
                const char* pszSep = "";
                for (const auto& [strName, n] : tile.intProperties) {
                    out << pszSep;
                    WriteJsonProperty(out, "", strName, "int", QString::number(n), false);
                    pszSep = ",";
                }
                for (const auto& [strName, strValue] : tile.stringProperties) {
                    out << pszSep;
                    WriteJsonProperty(out, "", strName, "string", strValue, true);
                    pszSep = ",";
                }
                out << "]}";
                pszTileSep = ",\n  ";
            }
            out << "],";
        }
        out << "\"tilewidth\":" << map.Shape().nCellWidth;
        // TMJ wants the # in front of the colour, which the trans attribute of TMX goes without.
        if (tileset.bKeyed)
            out << ",\"transparentcolor\":\"#" << ColorHex(plan.clrKey).toStdString() << '"';
        out << '}';
    }
    out << "],\n\"tilewidth\":" << map.Shape().nCellWidth << ",\n\"type\":\"map\",\n\"version\":\""
        << szFormatVersion << "\",\n\"width\":" << map.Shape().nMapCols << "\n}\n";
}

Format FormatOf(const QString& strOutPath) {
    // Takes what follows the last dot, in any case: "town.v2.TMX" counts as tmx.
    const QString strSuffix = QFileInfo(strOutPath).suffix().toLower();
    if (strSuffix == QLatin1String("tmx"))
        return Format::tmx;
    if (strSuffix == QLatin1String("tmj") || strSuffix == QLatin1String("json"))
        return Format::tmj;
    throw CInterchangeException(
        QStringLiteral("%1 is neither a TMX (.tmx) nor a TMJ (.tmj, .json) map.").arg(strOutPath));
}

// Opens file for strPath and writes the image into it as a PNG, uncommitted.
void WritePng(CFile& file, const QImage& image, const QString& strPath, const char* pszWhat) {
    // The PNG is encoded in memory first, so an image that cannot be drawn or encoded throws
    // before the file is opened.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !QImageWriter(&buffer, "png").write(image))
        throw CInterchangeException(
            QStringLiteral("%1 cannot be drawn.").arg(QLatin1String(pszWhat)));
    const QFileInfo info(strPath);
    file.Open(info.fileName(), CFile::modeWrite, info.absolutePath());
    file.Write(png.constData(), std::size_t(png.size()));
}

// The tileset image as Tarvel draws its keyed layers: every pixel opaque but those of the
// key colour, which are transparent.
QImage AlphaTiles(const CMapData& map) {
    // ARGB32 holds a full alpha channel, unpremultiplied, which the PNG writer stores as it is.
    return map.m_imgTileset.KeyedPixels(map.m_clrTileKey).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QStringList CTiledExporter::Export(const CString& strWokPath, const CString& strOutPath,
                                   Keying keying) {
    // Called for its exception alone: a wrong suffix is refused before the work file is loaded.
    FormatOf(strOutPath);
    CMapData map;
    CRawMapWriter(map).OpenWorkFile(CCurrentFolder::Resolve(strWokPath));
    return Write(map, strWokPath, strOutPath, keying);
}

QStringList CTiledExporter::Write(const CMapData& map, const CString& strWokPath,
                                  const CString& strOutPath, Keying keying) {
    // Outside the try block, so the message about a wrong suffix is not wrapped in "cannot be
    // exported".
    const Format format = FormatOf(strOutPath);
    const QFileInfo wok(CCurrentFolder::Resolve(strWokPath));
    const QFileInfo out(CCurrentFolder::Resolve(strOutPath));
    const QDir outFolder(out.absolutePath());
    // The name is built from all but the last suffix: "town.v2.tmx" gives "town.v2-attributes.png"
    // in the same folder.
    const QString strAttributeImage =
        outFolder.filePath(out.completeBaseName() + QStringLiteral("-attributes.png"));
    // An empty path stands for the transparent colour from here on: Plan, the writing below and
    // the list of files to commit all test it instead of keying.
    const QString strAlphaImage =
        keying == Keying::alphaTiles
            ? outFolder.filePath(out.completeBaseName() + QStringLiteral("-keyed.png"))
            : QString();
    // Refusals from planning and drawing get the work file's name put in front; exceptions of
    // unrelated types, such as file errors, pass through as they are.
    try {
        const CExportPlan plan = Plan(map, wok, out, strAttributeImage, strAlphaImage);

        // The map first, so that a folder that cannot take it is reported under its name.
        CFile file;
        file.Open(out.fileName(), CFile::modeWrite, out.absolutePath());

        CFile imageFile;
        WritePng(imageFile, DrawAttributeTileset(map.Shape().nCellWidth, map.Shape().nCellHeight),
                 strAttributeImage, "the attribute tileset's image");
        // Stays unopened when no alpha image is wanted, and is then kept out of the commit below.
        CFile alphaFile;
        if (!strAlphaImage.isEmpty())
            WritePng(alphaFile, AlphaTiles(map), strAlphaImage, "the keyed tileset's image");

        CTextSink sink(file);
        if (format == Format::tmx)
            WriteTmx(sink, plan);
        else
            WriteTmj(sink, plan);
        // The sink still buffers text, which has to reach the file before the commit.
        sink.Flush();
        // All or none, the images first: a new map never comes with an old image of
        // another cell size.
        std::vector<CFile*> files{&imageFile};
        if (!strAlphaImage.isEmpty())
            files.push_back(&alphaFile);
        // The map goes last, after the images it refers to.
        files.push_back(&file);
        CFile::CommitTogether(files);
        // Reached only once the commit has returned, so warnings always belong to an export that
        // was written.
        return plan.warnings;
    } catch (const CInterchangeException& e) {
        throw CInterchangeException(
            QStringLiteral("%1 cannot be exported: %2").arg(strWokPath, e.GetErrorMessage()));
    }
}
