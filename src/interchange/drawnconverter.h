#pragma once

#include "layercompositor.h"
#include "tiledimport.h"
#include "tilesource.h"

#include <QColor>
#include <QRect>

#include <functional>

struct CTiledMap;

// Brings in a map that is not in the work file's own layout by drawing it as Tiled draws
// it: its visible tile layers, in drawing order, split into three runs that become Tile1
// (over the map's background colour), Tile2 and Object (keyed), the run boundaries chosen
// so that the fewest different tiles are needed; the pictures of the cells, each kept once,
// make the work file's own tileset. Layers named for collisions (and the export's
// Attribute layer) give the attribute bytes. What cannot come along is listed in the
// warnings. The layers are read once; any part of the map can then be drawn, each into a
// work file of its own.
class CDrawnConverter {
public:
    CDrawnConverter(const CTiledMap& tiled, QString strOutFolder);

    // The map's cells, from its top-left one.
    QRect Cells() const;
    int LayerCount() const { return m_compositor.LayerCount(); }
    const QString& LayerName(int n) const { return m_compositor.Layer(n).pLayer->strName; }

    // A part of the map to draw: its cells, the work file's title (after which its tileset
    // is named) and how many of the bottom layers are baked into the wallpaper picture
    // instead of being tiles.
    struct CPart {
        QRect cells;
        QString strSaveName;
        int nBakedLayers = 0;
    };
    // The part's work file; refuses a part that needs more than 255 tiles. onStage is called
    // after each of its stages (nStages of them), from this thread; it may throw to stop.
    static constexpr int nStages = 4;
    CTiledImport Convert(const CPart& part, const std::function<void()>& onStage = {});
    // How many different tiles the part needs, without drawing its tileset.
    std::size_t TilesNeeded(const CPart& part);

    // The name of the tileset image an import as strSaveName draws.
    static QString TilesetName(const QString& strSaveName);
    // The name of the wallpaper an import as strSaveName bakes layers into.
    static QString WallpaperName(const QString& strSaveName);

    // What the converter finds in the layer tree.
    struct CLayerPlan {
        std::vector<CDrawnLayer> visible;
        std::vector<CDrawnLayer> hidden;
        std::vector<const CTiledLayer*> attributes;
        const CTiledLayer* pWallpaper = nullptr;
        QStringList warnings;
    };

    // The layer tree's plan; refuses cells larger than a drawn tileset holds.
    static CLayerPlan PlanLayers(const CTiledMap& tiled);
    // The layers drawn: the visible ones, or every one when all are hidden; warns of the
    // hidden ones left out.
    static std::vector<CDrawnLayer> DrawnLayers(const CLayerPlan& plan, QStringList& warnings);
    // The map's background colour, white when it has none.
    static QRgb Background(const CTiledMap& tiled);

private:
    // The picture of the baked layers over the background (and a kept wallpaper) for the
    // part's cells, as PNG.
    QByteArray BakeWallpaper(const CPart& part, CMapData& map, QStringList& warnings);

    const CTiledMap& m_tiled;
    QString m_strOutFolder;
    CLayerPlan m_plan;
    QStringList m_warnings; // of the whole map, given with every part
    CTileSource m_tiles;
    CLayerCompositor m_compositor;
};
