/*
 * Turns a parsed Tiled map into a work file whose tiles are drawn afresh from the map's layers.
 * The constructor sorts the layers once into drawn, attribute and wallpaper ones and refuses cells
 * that are too large. After that, a part of the map can be counted with TilesNeeded or turned into
 * cells, a tileset picture and perhaps a baked wallpaper with Convert. Both let ChooseRuns split
 * the drawn layers into three runs, give each cell's picture in a run an atlas id, and number the
 * different ids from 1. Each call has its own atlas, so numbers from one part mean nothing in
 * another.
 */
#include "drawnconverter.h"

#include "importimages.h"
#include "interchangeexception.h"
#include "layercompositor.h"
#include "mapdata.h"
#include "rawmapwriter.h"
#include "runchoice.h"
#include "runpictures.h"
#include "tileatlas.h"
#include "tiledmap.h"
#include "tiledmapping.h"
#include "tilesource.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>

using namespace TiledMapping;

namespace {

// The largest cells a drawn tileset holds, as the export allows.
constexpr int nMaxCellPixels = 1024;
// A tile number is stored in one byte of a cell, and 0 there means no tile, which leaves 1 to 255.
constexpr int nMaxTiles = 255;

// The first name must match exactly; the other two may stand anywhere in the name and in any case,
// so "Wall Collisions" counts too. A layer matched here is not drawn at all: its tiles only supply
// attributes.
bool IsAttributeLayer(const CTiledLayer& layer) {
    return layer.strName == QLatin1String(szAttributeLayer) ||
           layer.strName.contains(QLatin1String("collision"), Qt::CaseInsensitive) ||
           layer.strName.contains(QLatin1String("collide"), Qt::CaseInsensitive);
}

// Rounds to the nearest pixel with halves going up, so 2.5 gives 3 and -2.5 gives -2. Clamping
// comes first because converting a double outside the range of int is undefined.
int ClampedOffset(double f) {
    // Far beyond any map's pixels, the layer simply draws nothing there.
    constexpr double fLimit = 1 << 30;
    return int(std::floor(std::clamp(f, -fLimit, fLimit) + 0.5));
}

using CLayerPlan = CDrawnConverter::CLayerPlan;

// What a layer takes from the groups it lies in.
struct CInherited {
    // The defaults are the neutral values with which the outermost layers start: the flags are
    // combined with "and", opacities are multiplied and offsets added.
    bool bVisible = true;
    double fOpacity = 1;
    QPointF offset;
    std::optional<QRgb> tint;
    bool bTop = true; // in no group
};

// Tiled multiplies a layer's tint by those of its groups, channel by channel.
std::optional<QRgb> CombinedTint(std::optional<QRgb> a, std::optional<QRgb> b) {
    // With one tint set, that one is the result; with neither, b is empty too and so is the
    // result.
    if (!a || !b)
        return a ? a : b;
    // Adding 127 rounds to the nearest value instead of down: 128 * 127 is 16256, which gives 64
    // rather than 63. 255 times 255 stays 255, so a white tint changes nothing.
    const auto times = [](int x, int y) { return (x * y + 127) / 255; };
    return qRgba(times(qRed(*a), qRed(*b)), times(qGreen(*a), qGreen(*b)),
                 times(qBlue(*a), qBlue(*b)), times(qAlpha(*a), qAlpha(*b)));
}

// Walks the layer tree depth first and appends to the plan in that order, which becomes the
// drawing order. The plan keeps pointers to the layers, so the map given must outlive it and its
// layer lists must not change meanwhile.
void PlanLayers(const std::vector<CTiledLayer>& layers, const CInherited& from, CLayerPlan& plan) {
    for (const CTiledLayer& layer : layers) {
        // A hidden group hides whatever is in it, and a layer at opacity 0.5 in a group at 0.5
        // ends at 0.25. The last member is false because whatever receives this value lies in a
        // group.
        const CInherited own{from.bVisible && layer.bVisible, from.fOpacity * layer.fOpacity,
                             from.offset + QPointF(layer.fOffsetX, layer.fOffsetY),
                             CombinedTint(from.tint, layer.tint), false};
        switch (layer.nKind) {
        case CTiledLayer::tileLayer:
            // This is tested before visibility, so a hidden collision layer still gives its
            // attributes.
            if (IsAttributeLayer(layer)) {
                plan.attributes.push_back(&layer);
            } else {
                const CDrawnLayer drawn{
                    &layer, std::clamp(own.fOpacity, 0.0, 1.0),
                    QPoint(ClampedOffset(own.offset.x()), ClampedOffset(own.offset.y())), own.tint};
                (own.bVisible ? plan.visible : plan.hidden).push_back(drawn);
            }
            break;
        case CTiledLayer::imageLayer:
            // Only the first image layer of that name outside any group becomes the wallpaper. A
            // second one, or one inside a group, gets the warning below.
            if (from.bTop && !plan.pWallpaper && layer.strName == QLatin1String(szWallpaperLayer)) {
                plan.pWallpaper = &layer;
                if (layer.tint)
                    plan.warnings << QStringLiteral("%1: its tint colour is not kept; the "
                                                    "wallpaper is its image as it is.")
                                         .arg(layer.strWhere);
            } else {
                plan.warnings
                    << QStringLiteral("%1: image layers are not kept.").arg(layer.strWhere);
            }
            break;
        case CTiledLayer::objectLayer:
            plan.warnings << QStringLiteral("%1: its %2 objects are not kept.")
                                 .arg(layer.strWhere)
                                 .arg(layer.nObjects);
            if (layer.nTileObjects > 0)
                plan.warnings << QStringLiteral("%1: its %2 tile objects are not drawn.")
                                     .arg(layer.strWhere)
                                     .arg(layer.nTileObjects);
            break;
        case CTiledLayer::groupLayer:
            PlanLayers(layer.children, own, plan);
            break;
        }
    }
}

// Gives the attribute that a tile placed in an attribute layer stands for. The code after each
// Refuse relies on it not returning: pTileset is used below without another test, and the caller
// narrows the result to a byte.
int AttributeOf(const CTileSource& tiles, DWORD dwGid, const QString& strWhere) {
    const CTiledTileset* pTileset = tiles.TilesetOf(dwGid);
    if (!pTileset)
        Refuse(strWhere,
               QStringLiteral("its tile id %1 belongs to no tileset.").arg(dwGid & ~GID_FLAGS));
    const CTiledTile* pTile = tiles.TileOf(dwGid);
    const CTiledProperty* pProperty =
        pTile ? FindProperty(pTile->properties, szAttributeProperty) : nullptr;
    // A tile without the property still marks its cell, with 1. Cells with no tile never get here
    // and keep 0.
    if (!pProperty)
        return 1;
    bool bOk = false;
    // Surrounding blanks are allowed and the number is read as decimal, so " 12 " gives 12, while
    // an empty value or "0x10" is refused.
    const int n = pProperty->strValue.trimmed().toInt(&bOk);
    // The message names the tile by its number within the tileset: id 105 in a tileset that starts
    // at 101 is its tile 4.
    if (!bOk || n < 0 || n > 255)
        Refuse(strWhere, QStringLiteral("its tile %1 of %2 has the attribute \"%3\", not a number "
                                        "from 0 to 255.")
                             .arg((dwGid & ~GID_FLAGS) - pTileset->nFirstGid)
                             .arg(pTileset->strWhere, pProperty->strValue));
    return n;
}

void WarnAboutProperties(const CTiledMap& tiled, QStringList& warnings) {
    // Gives one warning per owner, with each name listed once in order of first appearance.
    // pszKnown is a property the import does use and so is left out; null means there is none.
    const auto warn = [&](const CTiledProperties& properties, const QString& strOwner,
                          const char* pszKnown) {
        QStringList names;
        for (const CTiledProperty& property : properties)
            if (!names.contains(property.strName) &&
                !(pszKnown && property.strName == QLatin1String(pszKnown)))
                names << property.strName;
        if (!names.isEmpty())
            warnings << QStringLiteral("The properties %1 of %2 are not kept.")
                            .arg(names.join(QStringLiteral(", ")), strOwner);
    };
    warn(tiled.properties, QStringLiteral("the map"), nullptr);
    ForEachLayer(tiled.layers, [&](const CTiledLayer& layer) {
        warn(layer.properties, layer.strWhere, nullptr);
    });
    for (const CTiledTileset& tileset : tiled.tilesets) {
        warn(tileset.properties, tileset.strWhere, nullptr);
        // The properties of all tiles in a tileset are pooled, so that a name used on a hundred
        // tiles gives one mention and not a hundred warnings.
        CTiledProperties tileProperties;
        for (const auto& [nId, tile] : tileset.tiles)
            tileProperties.insert(tileProperties.end(), tile.properties.begin(),
                                  tile.properties.end());
        warn(tileProperties, QStringLiteral("the tiles of %1").arg(tileset.strWhere),
             szAttributeProperty);
    }
}

// The tile grid of a tileset of n tiles: nearly square, at most 255 tiles.
QSize TileGrid(int n) {
    // An empty map still gets a grid of one tile, which also keeps the divisor below from being 0.
    n = std::max(n, 1);
    // Rounding the root up and then dividing upwards leaves room for every tile: 10 tiles give 4
    // rows of 3.
    int nRows = int(std::ceil(std::sqrt(double(n))));
    int nCols = (n + nRows - 1) / nRows;
    // From 241 tiles on, the first guess is 16 x 16, one slot too many; a row less makes it 17 x
    // 15, exactly 255. n must not exceed 255: the grid always has at least n slots, so the loop
    // would run down to 0 rows and divide by it. Convert refuses such maps before it calls this.
    while (nCols * nRows > nMaxTiles) {
        --nRows;
        nCols = (n + nRows - 1) / nRows;
    }
    return QSize(nCols, nRows);
}

// Names the keyed runs whose cells lose translucent pixels, with the layers they come from.
void WarnAboutTranslucency(const CLayerCompositor& compositor, const CRunChoice& choice,
                           QStringList& warnings) {
    constexpr const char* runNames[] = {szTile1Layer, szTile2Layer, szObjectLayer};
    constexpr int nMaxNamed = 5;
    // Starts at 1 because the first run is not a keyed one. The index is shared by runNames, the
    // runs and their cell counts.
    for (std::size_t r = 1; r < 3; ++r) {
        if (choice.translucentCells[r] == 0)
            continue;
        QStringList layers;
        int nMore = 0;
        // Both ends of a run belong to it.
        for (int n = choice.runs[r].first; n <= choice.runs[r].second; ++n)
            if (compositor.IsTranslucent(n)) {
                // Seven translucent layers are reported as five names "and 2 more".
                if (layers.size() < nMaxNamed)
                    layers << QStringLiteral("'%1'").arg(compositor.Layer(n).pLayer->strName);
                else
                    ++nMore;
            }
        QString strLayers = layers.join(QStringLiteral(", "));
        if (nMore > 0)
            strLayers += QStringLiteral(" and %1 more").arg(nMore);
        warnings << QStringLiteral("%1 (from %2): %3 cells lose their translucent pixels, which "
                                   "a keyed layer draws opaque or not at all.")
                        .arg(QLatin1String(runNames[r]), strLayers)
                        .arg(choice.translucentCells[r]);
    }
}

// The three runs' cells as tile numbers: each different picture numbered in the order it
// first appears, Tile1's first, row by row.
struct CNumberedTiles {
    // An id of 0 marks a cell where the run has no picture.
    std::array<std::vector<quint32>, 3> runIds; // the atlas id of every cell, by run
    std::vector<int> numbers;                   // the tile number of an atlas id, 0 for none
    // The inverse of numbers: numbers[order[n - 1]] is n. NumberTiles extends order and firstRun
    // together, so they have the same length.
    std::vector<quint32> order;                 // the atlas id of tile number n at n - 1
    std::vector<int> firstRun;                  // the run tile number n first shows in
};

// Numbers are shared by the runs: a picture already met in an earlier run keeps its number and its
// firstRun. If the first run holds the ids 7, 0, 9, 7 and the second 9, 4, then 7, 9 and 4 become
// tiles 1, 2 and 3, with first runs 0, 0 and 1. The count may exceed 255; callers must check it
// before storing numbers in bytes.
CNumberedTiles NumberTiles(CRunPictures& pictures, const std::array<std::pair<int, int>, 3>& runs,
                           int nLayers) {
    CNumberedTiles tiles;
    for (std::size_t r = 0; r < 3; ++r) {
        // A run's end may lie past the last layer, so it is cut back to it.
        pictures.Cells(runs[r].first, std::min(runs[r].second, nLayers - 1), tiles.runIds[r]);
        for (const quint32 nId : tiles.runIds[r]) {
            if (nId == 0)
                continue;
            // At least doubling the table keeps growth cheap when ids rise one by one. The new
            // entries are 0, which the next test reads as not yet numbered.
            if (nId >= tiles.numbers.size())
                tiles.numbers.resize(std::max<std::size_t>(nId + 1, tiles.numbers.size() * 2), 0);
            if (tiles.numbers[nId] == 0) {
                tiles.order.push_back(nId);
                tiles.firstRun.push_back(int(r));
                // Taken after the push, so the first tile gets number 1 and 0 stays free for none.
                tiles.numbers[nId] = int(tiles.order.size());
            }
        }
    }
    return tiles;
}

// The attribute byte of every cell of part (row by row), from the layers that give them.
std::vector<BYTE> ReadAttributes(const CTiledMap& tiled,
                                 const std::vector<const CTiledLayer*>& layers,
                                 const CTileSource& tiles, const QRect& part) {
    // Cells that no attribute layer covers keep 0.
    std::vector<BYTE> attributes(std::size_t(part.width()) * std::size_t(part.height()), 0);
    for (const CTiledLayer* pLayer : layers)
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x) {
                // The layer is indexed by the whole map's width, the result by the part's. In a
                // map 100 cells wide, with a part 30 wide from (20, 10), cell (25, 12) is read at
                // 1225 and written at 65. The part must therefore lie inside the map.
                const DWORD dwGid =
                    pLayer->gids[std::size_t(y) * std::size_t(tiled.nWidth) + std::size_t(x)];
                // An empty cell leaves what an earlier layer gave, and a tile overwrites it, so
                // the last layer with a tile there wins. The origin is added only in the message,
                // to name the cell by its coordinates in Tiled.
                if (dwGid != 0)
                    attributes[std::size_t(y - part.top()) * std::size_t(part.width()) +
                               std::size_t(x - part.left())] =
                        BYTE(AttributeOf(tiles, dwGid,
                                         QStringLiteral("%1, cell (%2, %3)")
                                             .arg(pLayer->strWhere)
                                             .arg(x + tiled.origin.x())
                                             .arg(y + tiled.origin.y())));
            }
    return attributes;
}

// The work file's cells and its tile table: each tile's entry paints it in its own layer
// with the attribute most cells showing it have.
void FillCells(const CNumberedTiles& tiles, const std::vector<BYTE>& attributes, CMapData& map) {
    // One row of counters per tile number, all starting at 0; row 0 is unused because number 0 is
    // no tile.
    std::vector<std::array<qint64, 256>> attributeCounts(tiles.order.size() + 1);
    // In the order of the runs, so that run r goes to the byte at shifts[r].
    constexpr int shifts[] = {TILE1_SHIFT, TILE2_SHIFT, OBJECT_SHIFT};
    for (int y = 0; y < map.Shape().nMapRows; ++y)
        for (int x = 0; x < map.Shape().nMapCols; ++x) {
            // The attributes and the runs' ids are both laid out row by row over the part, so the
            // map must already have been reset to the part's size.
            const std::size_t i =
                std::size_t(y) * std::size_t(map.Shape().nMapCols) + std::size_t(x);
            DWORD dwCell = WithCellByte(0, ATTR_SHIFT, attributes[i]);
            for (std::size_t r = 0; r < 3; ++r) {
                const quint32 nId = tiles.runIds[r][i];
                const int n = nId ? tiles.numbers[nId] : 0;
                dwCell = WithCellByte(dwCell, shifts[r], BYTE(n));
                if (n)
                    ++attributeCounts[std::size_t(n)][attributes[i]];
            }
            CRawMapWriter(map).MapCell(x, y) = dwCell;
        }
    for (std::size_t n = 1; n <= tiles.order.size(); ++n) {
        const auto& counts = attributeCounts[n];
        // max_element returns the first of equal counts, so on a tie the lowest attribute wins:
        // five cells with 0 and five with 3 give 0.
        const int nAttr = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
        // Tile n has its entry at n - 1, the same place it has in the order handed to the atlas
        // for the picture. A tile used in several runs is entered under the first of them.
        CRawMapWriter(map).TileEntry(int(n - 1)) = WithCellByte(
            WithCellByte(0, ATTR_SHIFT, BYTE(nAttr)), shifts[tiles.firstRun[n - 1]], BYTE(n));
    }
}

} // namespace

// Members are initialised in the order of their declaration, not of this list. m_warnings, m_plan
// and m_tiles must be declared ahead of m_compositor, whose initialiser reads the plan, appends to
// the warnings and takes the tiles.
CDrawnConverter::CDrawnConverter(const CTiledMap& tiled, QString strOutFolder)
    : m_tiled(tiled), m_strOutFolder(std::move(strOutFolder)), m_plan(PlanLayers(tiled)),
      m_tiles(tiled), m_compositor(tiled, DrawnLayers(m_plan, m_warnings), m_tiles) {
    m_warnings << m_plan.warnings;
}

QString CDrawnConverter::TilesetName(const QString& strSaveName) {
    return strSaveName + QStringLiteral("-tiles.png");
}

QString CDrawnConverter::WallpaperName(const QString& strSaveName) {
    return strSaveName + QStringLiteral("-wallpaper.png");
}

// Counted from the corner of the stored cells, as parts are too; the origin of an infinite map
// does not shift them.
QRect CDrawnConverter::Cells() const {
    return QRect(0, 0, m_tiled.nWidth, m_tiled.nHeight);
}

CDrawnConverter::CLayerPlan CDrawnConverter::PlanLayers(const CTiledMap& tiled) {
    const int tw = tiled.nTileWidth, th = tiled.nTileHeight;
    // Either side alone is enough to refuse the map; a cell of exactly 1024 x 1024 still passes.
    if (tw > nMaxCellPixels || th > nMaxCellPixels)
        Refuse(QStringLiteral("the map"),
               QStringLiteral("its cells of %1 x %2 pixels are larger than the %3 x %3 of a "
                              "tileset drawn for it.")
                   .arg(tw)
                   .arg(th)
                   .arg(nMaxCellPixels));
    CLayerPlan plan;
    ::PlanLayers(tiled.layers, {}, plan);
    return plan;
}

std::vector<CDrawnLayer> CDrawnConverter::DrawnLayers(const CLayerPlan& plan,
                                                      QStringList& warnings) {
    // When no drawn layer is visible, the hidden ones are used instead of giving an empty map, and
    // no warning is made. Otherwise they are dropped, with a warning for each.
    if (plan.visible.empty())
        return plan.hidden;
    for (const CDrawnLayer& layer : plan.hidden)
        warnings << QStringLiteral("%1 is hidden; it is not kept.").arg(layer.pLayer->strWhere);
    return plan.visible;
}

QRgb CDrawnConverter::Background(const CTiledMap& tiled) {
    const std::optional<COLORREF>& clr = tiled.backgroundColor;
    return clr ? qRgb(GetRValue(*clr), GetGValue(*clr), GetBValue(*clr)) : qRgb(255, 255, 255);
}

// Repeats the choice and numbering that Convert makes, without building a map, so the two must be
// kept in step for the count to hold. The result may be above 255, which Convert would refuse.
std::size_t CDrawnConverter::TilesNeeded(const CPart& part) {
    CTileAtlas atlas(QSize(m_tiled.nTileWidth, m_tiled.nTileHeight));
    const bool bBackground = m_tiled.backgroundColor.has_value() && !m_plan.pWallpaper;
    CRunPictures pictures(m_compositor, atlas, Background(m_tiled), bBackground, part.cells);
    // Collected only because ChooseRuns needs a list; Convert reports the same matters itself.
    QStringList warnings;
    const CRunChoice choice =
        ChooseRuns(pictures, LayerCount(), part.nBakedLayers, nMaxTiles, warnings);
    return NumberTiles(pictures, choice.runs, LayerCount()).order.size();
}

// Paints the background, the wallpaper if there is one, and the lowest nBakedLayers layers into
// one picture and returns it as a PNG. It also points the map at the file name the picture is to
// have. At least one layer must be baked.
QByteArray CDrawnConverter::BakeWallpaper(const CPart& part, CMapData& map, QStringList& warnings) {
    const int tw = m_tiled.nTileWidth, th = m_tiled.nTileHeight;
    constexpr qint64 nMaxPixels = qint64(1) << 26;
    // The leading qint64 makes the whole product 64 bits wide, so it can't overflow int before the
    // test. 512 x 512 cells of 16 x 16 pixels are exactly the 67108864 allowed.
    if (qint64(part.cells.width()) * tw * part.cells.height() * th > nMaxPixels)
        Refuse(QStringLiteral("the map"),
               QStringLiteral("its %1 x %2 cells of %3 x %4 pixels make a wallpaper of more "
                              "than %5 pixels to bake layers into.")
                   .arg(part.cells.width())
                   .arg(part.cells.height())
                   .arg(tw)
                   .arg(th)
                   .arg(nMaxPixels));
    QImage picture(part.cells.width() * tw, part.cells.height() * th,
                   QImage::Format_ARGB32_Premultiplied);
    // The opaque fill lies under everything painted later, so dropping the alpha channel at the
    // end loses nothing.
    picture.fill(Background(m_tiled));
    QPainter painter(&picture);
    if (m_plan.pWallpaper && !m_plan.pWallpaper->strImageSource.isEmpty()) {
        CImportImages images(m_strOutFolder);
        images.Load(m_plan.pWallpaper->strImagePath, m_plan.pWallpaper->strImageSource,
                    m_plan.pWallpaper->strWhere);
        painter.setOpacity(std::clamp(m_plan.pWallpaper->fOpacity, 0.0, 1.0));
        // The wallpaper is placed relative to the whole map, so a part starting at column 20 with
        // cells 16 pixels wide draws it 320 pixels to the left.
        painter.drawImage(-part.cells.left() * tw, -part.cells.top() * th,
                          QImage(m_plan.pWallpaper->strImagePath));
        // Without this the layers' cells would be faded by the wallpaper's opacity too.
        painter.setOpacity(1);
    }
    std::vector<quint32> cells;
    m_compositor.Group(0, part.nBakedLayers - 1, part.cells, cells);
    // Cells with the same id look the same, so each different one is rendered once and then
    // reused.
    std::map<quint32, QImage> drawn;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        auto it = drawn.find(cells[i]);
        if (it == drawn.end())
            it = drawn.emplace(cells[i], m_compositor.Render(cells[i])).first;
        painter.drawImage(int(i % std::size_t(part.cells.width())) * tw,
                          int(i / std::size_t(part.cells.width())) * th, it->second);
    }
    painter.end();
    QStringList baked;
    for (int n = 0; n < part.nBakedLayers; ++n)
        baked << QStringLiteral("'%1'").arg(LayerName(n));
    warnings << (baked.size() == 1 ? QStringLiteral("The layer %1 is baked into the wallpaper "
                                                    "%2; it is no longer tiles to edit.")
                                   : QStringLiteral("The layers %1 are baked into the wallpaper "
                                                    "%2; they are no longer tiles to edit."))
                    .arg(baked.join(QStringLiteral(", ")), WallpaperName(part.strSaveName));
    map.m_strWallpaperPath = WallpaperName(part.strSaveName);
    // The wallpaper's opacity is already in the painted pixels; any other value here would apply
    // it twice.
    map.m_nWallpaperAlpha = 255;
    return EncodedPng(picture.convertToFormat(QImage::Format_RGB32), "baked wallpaper");
}

// Calls onStage, if given, four times on success: after the runs are chosen, the tiles numbered,
// the cells filled and the tileset encoded. A refusal on the way ends the calls early.
CTiledImport CDrawnConverter::Convert(const CPart& part, const std::function<void()>& onStage) {
    const auto stageDone = [&] {
        if (onStage)
            onStage();
    };
    CTiledImport result;
    if (m_tiled.bInfinite)
        result.warnings << QStringLiteral("The map is infinite; it is cropped to the %1 x %2 "
                                          "cells Tiled draws of it, from cell (%3, %4).")
                               .arg(m_tiled.nWidth)
                               .arg(m_tiled.nHeight)
                               .arg(m_tiled.origin.x())
                               .arg(m_tiled.origin.y());
    // Copied, not moved, so that every part converted reports them.
    result.warnings << m_warnings;

    CTileAtlas atlas(QSize(m_tiled.nTileWidth, m_tiled.nTileHeight));
    // Where nothing is drawn, a kept wallpaper shows, as Tiled draws it over the background.
    const bool bBackground = m_tiled.backgroundColor.has_value() && !m_plan.pWallpaper;
    CRunPictures pictures(m_compositor, atlas, Background(m_tiled), bBackground, part.cells);
    const int nLayers = LayerCount();
    const CRunChoice choice =
        ChooseRuns(pictures, nLayers, part.nBakedLayers, nMaxTiles, result.warnings);
    WarnAboutTranslucency(m_compositor, choice, result.warnings);
    stageDone();
    const CNumberedTiles numbered = NumberTiles(pictures, choice.runs, nLayers);
    stageDone();
    // Must come before TileGrid and FillCells: the first can't handle more than 255 tiles, and the
    // second cuts tile numbers to a byte.
    if (numbered.order.size() > std::size_t(nMaxTiles))
        Refuse(QStringLiteral("the map"),
               QStringLiteral("it needs %1 different tiles; a work file holds at most %2.")
                   .arg(numbered.order.size())
                   .arg(nMaxTiles));

    result.pMap = std::make_unique<CMapData>();
    CMapData& map = *result.pMap;
    const QSize grid = TileGrid(int(numbered.order.size()));
    // FillCells and the tileset below take their dimensions from the map's shape, so this has to
    // come first.
    CRawMapWriter(map).Reset({.nMapCols = part.cells.width(),
                              .nMapRows = part.cells.height(),
                              .nTileCols = grid.width(),
                              .nTileRows = grid.height(),
                              .nCellWidth = m_tiled.nTileWidth,
                              .nCellHeight = m_tiled.nTileHeight});
    FillCells(numbered, ReadAttributes(m_tiled, m_plan.attributes, m_tiles, part.cells), map);
    stageDone();
    result.drawnTileset = EncodedPng(atlas.Tileset(numbered.order, map.Shape().nTileCols,
                                                   map.Shape().nTileRows, map.m_clrTileKey),
                                     "tileset");
    map.m_strTilesetPath = TilesetName(part.strSaveName);
    stageDone();

    // A baked picture already contains the wallpaper, so the original image is read and passed on
    // for copying only when no layer is baked.
    if (part.nBakedLayers > 0) {
        result.drawnWallpaper = BakeWallpaper(part, map, result.warnings);
    } else if (m_plan.pWallpaper) {
        CImportImages images(m_strOutFolder);
        images.ReadWallpaper(*m_plan.pWallpaper, map);
        result.copies = std::move(images.Copies());
    }

    result.warnings << m_tiles.MissingTileWarnings();
    WarnAboutProperties(m_tiled, result.warnings);
    return result;
}
