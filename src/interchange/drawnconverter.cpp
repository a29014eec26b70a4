#include "drawnconverter.h"

#include "importimages.h"
#include "interchangeexception.h"
#include "layercompositor.h"
#include "mapdata.h"
#include "rawmapwriter.h"
#include "tileatlas.h"
#include "tiledmap.h"
#include "tiledmapping.h"
#include "tilesource.h"

#include <QBuffer>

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
constexpr int nMaxTiles = 255;

bool IsAttributeLayer(const CTiledLayer& layer) {
    return layer.strName == QLatin1String(szAttributeLayer) ||
           layer.strName.contains(QLatin1String("collision"), Qt::CaseInsensitive) ||
           layer.strName.contains(QLatin1String("collide"), Qt::CaseInsensitive);
}

int ClampedOffset(double f) {
    // Far beyond any map's pixels, the layer simply draws nothing there.
    constexpr double fLimit = 1 << 30;
    return int(std::floor(std::clamp(f, -fLimit, fLimit) + 0.5));
}

// What the converter finds in the layer tree.
struct CLayerPlan {
    std::vector<CDrawnLayer> visible;
    std::vector<CDrawnLayer> hidden;
    std::vector<const CTiledLayer*> attributes;
    const CTiledLayer* pWallpaper = nullptr;
    QStringList warnings;
};

void PlanLayers(const std::vector<CTiledLayer>& layers, bool bVisible, double fOpacity,
                QPointF offset, bool bTop, CLayerPlan& plan) {
    for (const CTiledLayer& layer : layers) {
        const bool bShown = bVisible && layer.bVisible;
        const double fLayerOpacity = fOpacity * layer.fOpacity;
        const QPointF layerOffset = offset + QPointF(layer.fOffsetX, layer.fOffsetY);
        if (layer.bTinted &&
            (layer.nKind == CTiledLayer::tileLayer || layer.nKind == CTiledLayer::groupLayer))
            plan.warnings
                << QStringLiteral("%1: its tint colour is not drawn.").arg(layer.strWhere);
        switch (layer.nKind) {
        case CTiledLayer::tileLayer:
            if (IsAttributeLayer(layer)) {
                plan.attributes.push_back(&layer);
            } else {
                const CDrawnLayer drawn{
                    &layer, std::clamp(fLayerOpacity, 0.0, 1.0),
                    QPoint(ClampedOffset(layerOffset.x()), ClampedOffset(layerOffset.y()))};
                (bShown ? plan.visible : plan.hidden).push_back(drawn);
            }
            break;
        case CTiledLayer::imageLayer:
            if (bTop && !plan.pWallpaper && layer.strName == QLatin1String(szWallpaperLayer))
                plan.pWallpaper = &layer;
            else
                plan.warnings
                    << QStringLiteral("%1: image layers are not kept.").arg(layer.strWhere);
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
            PlanLayers(layer.children, bShown, fLayerOpacity, layerOffset, false, plan);
            break;
        }
    }
}

int AttributeOf(const CTileSource& tiles, DWORD dwGid, const QString& strWhere) {
    const CTiledTileset* pTileset = tiles.TilesetOf(dwGid);
    if (!pTileset)
        Refuse(strWhere,
               QStringLiteral("its tile id %1 belongs to no tileset.").arg(dwGid & ~GID_FLAGS));
    const CTiledTile* pTile = tiles.TileOf(dwGid);
    const CTiledProperty* pProperty =
        pTile ? FindProperty(pTile->properties, szAttributeProperty) : nullptr;
    if (!pProperty)
        return 1;
    bool bOk = false;
    const int n = pProperty->strValue.trimmed().toInt(&bOk);
    if (!bOk || n < 0 || n > 255)
        Refuse(strWhere, QStringLiteral("its tile %1 of %2 has the attribute \"%3\", not a number "
                                        "from 0 to 255.")
                             .arg((dwGid & ~GID_FLAGS) - pTileset->nFirstGid)
                             .arg(pTileset->strWhere, pProperty->strValue));
    return n;
}

void WarnAboutProperties(const CTiledMap& tiled, QStringList& warnings) {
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
    n = std::max(n, 1);
    int nRows = int(std::ceil(std::sqrt(double(n))));
    int nCols = (n + nRows - 1) / nRows;
    while (nCols * nRows > nMaxTiles) {
        --nRows;
        nCols = (n + nRows - 1) / nRows;
    }
    return QSize(nCols, nRows);
}

// The pictures of runs of layers, as tile ids of one atlas.
class CRunPictures {
public:
    CRunPictures(CLayerCompositor& compositor, CTileAtlas& atlas, QRgb rgbBackground,
                 bool bBackground)
        : m_compositor(compositor), m_atlas(atlas), m_rgbBackground(rgbBackground),
          m_bBackground(bBackground) {}

    // The tile id of every cell for the layers nFirst to nLast (none when nFirst > nLast);
    // the run from layer 0 is the base layer.
    void Cells(int nFirst, int nLast, std::vector<quint32>& ids) {
        const std::size_t nCells = m_cells.size();
        if (nFirst > nLast) {
            ids.assign(nCells, 0);
            return;
        }
        m_compositor.Group(nFirst, nLast, m_cells);
        ids.resize(m_cells.size());
        for (std::size_t i = 0; i < m_cells.size(); ++i)
            ids[i] = Id(m_cells[i], nFirst == 0);
    }
    void SetCellCount(std::size_t nCells) { m_cells.resize(nCells); }

private:
    quint32 Id(quint32 nNode, bool bBase) {
        if (nNode >= m_ids.size())
            m_ids.resize(std::max<std::size_t>(nNode + 1, m_ids.size() * 2), nUnknown);
        quint32& nId = m_ids[nNode];
        if (nId == nUnknown) {
            if (m_compositor.IsEmpty(nNode) && (!bBase || !m_bBackground))
                nId = 0;
            else if (bBase)
                nId = m_atlas.AddOpaque(m_compositor.Render(nNode), m_rgbBackground);
            else
                nId = m_atlas.AddKeyed(m_compositor.Render(nNode));
        }
        return nId;
    }

    static constexpr quint32 nUnknown = std::numeric_limits<quint32>::max();
    CLayerCompositor& m_compositor;
    CTileAtlas& m_atlas;
    QRgb m_rgbBackground;
    bool m_bBackground;
    std::vector<quint32> m_cells;
    std::vector<quint32> m_ids; // by node
};

std::vector<quint32> Distinct(const std::vector<quint32>& ids) {
    std::vector<quint32> distinct = ids;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (!distinct.empty() && distinct.front() == 0)
        distinct.erase(distinct.begin());
    return distinct;
}

std::size_t UnionSize(const std::vector<quint32>& a, const std::vector<quint32>& b,
                      const std::vector<quint32>& c) {
    std::vector<quint32> ab, abc;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(ab));
    std::set_union(ab.begin(), ab.end(), c.begin(), c.end(), std::back_inserter(abc));
    return abc.size();
}

} // namespace

CDrawnConverter::CDrawnConverter(const CTiledMap& tiled, QString strOutFolder,
                                 const QString& strSaveName)
    : m_tiled(tiled), m_strOutFolder(std::move(strOutFolder)),
      m_strTilesetName(TilesetName(strSaveName)) {}

QString CDrawnConverter::TilesetName(const QString& strSaveName) {
    return strSaveName + QStringLiteral("-tiles.png");
}

CTiledImport CDrawnConverter::Convert() {
    const int tw = m_tiled.nTileWidth, th = m_tiled.nTileHeight;
    if (tw > nMaxCellPixels || th > nMaxCellPixels)
        Refuse(QStringLiteral("the map"),
               QStringLiteral("its cells of %1 x %2 pixels are larger than the %3 x %3 of a "
                              "tileset drawn for it.")
                   .arg(tw)
                   .arg(th)
                   .arg(nMaxCellPixels));
    CTiledImport result;
    CLayerPlan plan;
    PlanLayers(m_tiled.layers, true, 1, {}, true, plan);
    if (m_tiled.bInfinite)
        result.warnings << QStringLiteral("The map is infinite; it is cropped to the %1 x %2 "
                                          "cells its chunks cover, from cell (%3, %4).")
                               .arg(m_tiled.nWidth)
                               .arg(m_tiled.nHeight)
                               .arg(m_tiled.origin.x())
                               .arg(m_tiled.origin.y());
    std::vector<CDrawnLayer> drawn = plan.visible;
    if (drawn.empty())
        drawn = plan.hidden; // a map whose tile layers are all hidden shows them all
    else
        for (const CDrawnLayer& layer : plan.hidden)
            result.warnings
                << QStringLiteral("%1 is hidden; it is not kept.").arg(layer.pLayer->strWhere);
    result.warnings << plan.warnings;

    CTileSource tiles(m_tiled);
    CLayerCompositor compositor(m_tiled, drawn, tiles);
    CTileAtlas atlas(QSize(tw, th));
    const QRgb rgbBackground = m_tiled.backgroundColor ? qRgb(GetRValue(*m_tiled.backgroundColor),
                                                              GetGValue(*m_tiled.backgroundColor),
                                                              GetBValue(*m_tiled.backgroundColor))
                                                       : qRgb(255, 255, 255);
    // Where nothing is drawn, a kept wallpaper shows, as Tiled draws it over the background.
    CRunPictures pictures(compositor, atlas, rgbBackground,
                          m_tiled.backgroundColor.has_value() && !plan.pWallpaper);
    const std::size_t nCells = std::size_t(m_tiled.nWidth) * std::size_t(m_tiled.nHeight);
    pictures.SetCellCount(nCells);

    // The three runs: with more layers than three, the boundaries that need the fewest
    // different tiles.
    const int nLayers = int(drawn.size());
    std::array<std::pair<int, int>, 3> runs{{{0, 0}, {1, 1}, {2, 2}}};
    std::vector<quint32> ids;
    if (nLayers > 3) {
        std::map<std::pair<int, int>, std::vector<quint32>> distinct;
        for (int nFirst = 0; nFirst < nLayers; ++nFirst)
            for (int nLast = nFirst; nLast < nLayers; ++nLast) {
                // The base run leaves two layers at least for the others.
                if (nFirst == 0 && nLast > nLayers - 3)
                    break;
                pictures.Cells(nFirst, nLast, ids);
                distinct[{nFirst, nLast}] = Distinct(ids);
            }
        std::size_t nBest = std::numeric_limits<std::size_t>::max();
        for (int a = 1; a < nLayers - 1; ++a)
            for (int b = a + 1; b < nLayers; ++b) {
                const std::size_t n = UnionSize(distinct[{0, a - 1}], distinct[{a, b - 1}],
                                                distinct[{b, nLayers - 1}]);
                if (n < nBest) {
                    nBest = n;
                    runs = {{{0, a - 1}, {a, b - 1}, {b, nLayers - 1}}};
                }
            }
    }

    // The tiles in the order they first appear, Tile1's first.
    std::array<std::vector<quint32>, 3> runIds;
    std::vector<int> numbers; // by atlas id
    std::vector<quint32> order;
    std::vector<int> firstRun;
    for (std::size_t r = 0; r < 3; ++r) {
        pictures.Cells(runs[r].first, std::min(runs[r].second, nLayers - 1), runIds[r]);
        for (const quint32 nId : runIds[r]) {
            if (nId == 0)
                continue;
            if (nId >= numbers.size())
                numbers.resize(std::max<std::size_t>(nId + 1, numbers.size() * 2), 0);
            if (numbers[nId] == 0) {
                order.push_back(nId);
                firstRun.push_back(int(r));
                numbers[nId] = int(order.size());
            }
        }
    }
    if (order.size() > std::size_t(nMaxTiles))
        Refuse(QStringLiteral("the map"),
               QStringLiteral("it needs %1 different tiles; a work file holds at most %2.")
                   .arg(order.size())
                   .arg(nMaxTiles));

    result.pMap = std::make_unique<CMapData>();
    CMapData& map = *result.pMap;
    const QSize grid = TileGrid(int(order.size()));
    CRawMapWriter writer(map);
    writer.Reset({.nMapCols = m_tiled.nWidth,
                  .nMapRows = m_tiled.nHeight,
                  .nTileCols = grid.width(),
                  .nTileRows = grid.height(),
                  .nCellWidth = tw,
                  .nCellHeight = th});

    std::vector<BYTE> attributes(nCells, 0);
    for (const CTiledLayer* pLayer : plan.attributes)
        for (std::size_t i = 0; i < nCells; ++i)
            if (pLayer->gids[i] != 0)
                attributes[i] =
                    BYTE(AttributeOf(tiles, pLayer->gids[i],
                                     QStringLiteral("%1, cell (%2, %3)")
                                         .arg(pLayer->strWhere)
                                         .arg(qint64(i) % m_tiled.nWidth + m_tiled.origin.x())
                                         .arg(qint64(i) / m_tiled.nWidth + m_tiled.origin.y())));

    // Each tile's entry paints it in its own layer with the attribute most cells showing it
    // have.
    std::vector<std::array<qint64, 256>> attributeCounts(order.size() + 1);
    constexpr int shifts[] = {TILE1_SHIFT, TILE2_SHIFT, OBJECT_SHIFT};
    for (int y = 0; y < m_tiled.nHeight; ++y)
        for (int x = 0; x < m_tiled.nWidth; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(m_tiled.nWidth) + std::size_t(x);
            DWORD dwCell = WithCellByte(0, ATTR_SHIFT, attributes[i]);
            for (std::size_t r = 0; r < 3; ++r) {
                const int n = runIds[r][i] ? numbers[runIds[r][i]] : 0;
                dwCell = WithCellByte(dwCell, shifts[r], BYTE(n));
                if (n)
                    ++attributeCounts[std::size_t(n)][attributes[i]];
            }
            writer.MapCell(x, y) = dwCell;
        }
    for (std::size_t n = 1; n <= order.size(); ++n) {
        const auto& counts = attributeCounts[n];
        const int nAttr = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
        writer.TileCells()[n - 1] = WithCellByte(WithCellByte(0, ATTR_SHIFT, BYTE(nAttr)),
                                                 shifts[firstRun[n - 1]], BYTE(n));
    }

    const QImage image = atlas.Tileset(order, grid.width(), grid.height(), map.m_clrTileKey);
    QBuffer buffer(&result.drawnTileset);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        Refuse(QStringLiteral("the map"), QStringLiteral("its tileset cannot be encoded."));
    map.m_strTilesetPath = m_strTilesetName;

    CImportImages images(m_strOutFolder);
    if (plan.pWallpaper)
        images.ReadWallpaper(*plan.pWallpaper, map);
    result.copies = std::move(images.Copies());

    for (const auto& [pTileset, nCount] : tiles.MissingTiles())
        result.warnings << QStringLiteral("%1: %2 cells name tiles it does not have; they are "
                                          "drawn empty.")
                               .arg(pTileset->strWhere)
                               .arg(nCount);
    WarnAboutProperties(m_tiled, result.warnings);
    return result;
}
