/*
 * Flattens a map whose grid is not orthogonal into one image and lays a work map of empty cells
 * over it. Convert makes one pass over the drawn layers: each cell's tile is painted into the
 * picture and, at its first use, also cut to one cell for the tileset. CellsInDrawingOrder and
 * PictureSize must agree on the geometry, which for staggered and hexagonal maps both take from
 * CHexGrid. Tiles are numbered in the order of first use.
 */
#include "pictureconverter.h"

#include "drawnconverter.h"
#include "importimages.h"
#include "mapdata.h"
#include "rawmapwriter.h"
#include "tileatlas.h"
#include "tiledmap.h"
#include "tiledmapping.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

using namespace TiledMapping;

namespace {

// A tile number is written as a byte, from 1 up, so 255 is the highest; 256 would wrap to 0.
constexpr int nMaxTiles = 255;
// 2^26 is 67108864 pixels, such as 8192 x 8192; at four bytes a pixel the picture then takes 256
// MiB.
constexpr qint64 nMaxPixels = qint64(1) << 26;

// Tiled's measures of a staggered or hexagonal grid.
struct CHexGrid {
    // A staggered grid is a hexagonal one with a side of 0. Clearing the lowest bit makes the tile
    // size even. Staggered rows of 64 x 32 tiles get nColumnWidth 32 and nRowHeight 16; hexagonal
    // rows 32 high with a side of 16 get nSideOffsetY 8 and nRowHeight 24.
    explicit CHexGrid(const CTiledMap& map)
        : tw(map.nTileWidth & ~1), th(map.nTileHeight & ~1), bStaggerX(map.bStaggerX),
          bStaggerEven(map.bStaggerEven) {
        const int nSide = map.nOrientation == CTiledMap::hexagonal ? map.nHexSideLength : 0;
        nSideX = bStaggerX ? nSide : 0;
        nSideY = bStaggerX ? 0 : nSide;
        nSideOffsetX = (tw - nSideX) / 2;
        nSideOffsetY = (th - nSideY) / 2;
        nColumnWidth = nSideOffsetX + nSideX;
        nRowHeight = nSideOffsetY + nSideY;
    }
    bool Staggers(int n) const { return ((n & 1) != 0) != bStaggerEven; }
    // A cell's top-left corner in the picture.
    QPoint CellOrigin(int x, int y) const {
        // With 64 x 32 tiles and the odd rows staggered, cell (0, 1) starts at (32, 16) and cell
        // (0, 2) at (0, 32).
        if (bStaggerX)
            return QPoint(x * nColumnWidth, y * (th + nSideY) + (Staggers(x) ? nRowHeight : 0));
        return QPoint(x * (tw + nSideX) + (Staggers(y) ? nColumnWidth : 0), y * nRowHeight);
    }

    int tw, th;
    bool bStaggerX, bStaggerEven;
    int nSideX = 0, nSideY = 0, nSideOffsetX = 0, nSideOffsetY = 0;
    int nColumnWidth = 0, nRowHeight = 0;
};

// The cells in Tiled's drawing order, each with the bottom-left corner its tile is drawn at.
std::vector<std::pair<QPoint, QPoint>> CellsInDrawingOrder(const CTiledMap& map) {
    std::vector<std::pair<QPoint, QPoint>> cells;
    const int w = map.nWidth, h = map.nHeight;
    if (map.nOrientation == CTiledMap::isometric) {
        // Rows of the screen, top down: cells of one x + y, left to right.
        const int tw = map.nTileWidth, th = map.nTileHeight;
        // Shifts the map right so that its leftmost cell, (0, h - 1), starts at 0. The limits on x
        // below keep y = d - x within 0 to h - 1. For 2 x 2 cells of 64 x 32, cell (0, 0) is drawn
        // at (32, 32) and (0, 1) at (0, 48).
        const int nOriginX = h * tw / 2;
        for (int d = 0; d <= w + h - 2; ++d)
            for (int x = std::max(0, d - h + 1); x <= std::min(d, w - 1); ++x) {
                const int y = d - x;
                cells.push_back({QPoint(x, y), QPoint((x - y) * tw / 2 + nOriginX - tw / 2,
                                                      (x + y) * th / 2 + th)});
            }
        return cells;
    }
    const CHexGrid grid(map);
    for (int y = 0; y < h; ++y) {
        if (grid.bStaggerX) {
            // The higher columns of a row first, then the staggered ones below them.
            for (const bool bStaggered : {false, true})
                for (int x = 0; x < w; ++x)
                    if (grid.Staggers(x) == bStaggered)
                        cells.push_back({QPoint(x, y), grid.CellOrigin(x, y) + QPoint(0, grid.th)});
        } else {
            for (int x = 0; x < w; ++x)
                cells.push_back({QPoint(x, y), grid.CellOrigin(x, y) + QPoint(0, grid.th)});
        }
    }
    return cells;
}

QString OrientationName(CTiledMap::Orientation nOrientation) {
    switch (nOrientation) {
    case CTiledMap::isometric:
        return QStringLiteral("isometric");
    case CTiledMap::staggered:
        return QStringLiteral("staggered");
    case CTiledMap::hexagonal:
        return QStringLiteral("hexagonal");
    case CTiledMap::orthogonal:
        break;
    }
    return QStringLiteral("orthogonal");
}

} // namespace

QSize CPictureConverter::PictureSize(const CTiledMap& map) {
    const int w = map.nWidth, h = map.nHeight;
    if (map.nOrientation == CTiledMap::isometric)
        return QSize((w + h) * map.nTileWidth / 2, (w + h) * map.nTileHeight / 2);
    // Ten by ten cells of 64 x 32 with staggered rows take 10 * 64 + 32 = 672 by 10 * 16 + 16 =
    // 176 pixels.
    const CHexGrid grid(map);
    if (grid.bStaggerX)
        return QSize(w * grid.nColumnWidth + grid.nSideOffsetX,
                     h * (grid.th + grid.nSideY) + (w > 1 ? grid.nRowHeight : 0));
    return QSize(w * (grid.tw + grid.nSideX) + (h > 1 ? grid.nColumnWidth : 0),
                 h * grid.nRowHeight + grid.nSideOffsetY);
}

CTiledImport CPictureConverter::Convert(const QString& strSaveName) {
    CTiledImport result;
    const CDrawnConverter::CLayerPlan plan = CDrawnConverter::PlanLayers(m_tiled);
    const std::vector<CDrawnLayer> drawn = CDrawnConverter::DrawnLayers(plan, result.warnings);
    result.warnings << plan.warnings;
    const QSize size = PictureSize(m_tiled);
    // Checked before the image is allocated; the product is taken in 64 bits, as that of two int
    // sides can overflow 32.
    if (size.isEmpty() || qint64(size.width()) * size.height() > nMaxPixels)
        Refuse(QStringLiteral("the map"),
               QStringLiteral("its picture of %1 x %2 pixels is not one of 1 to %3 pixels.")
                   .arg(size.width())
                   .arg(size.height())
                   .arg(nMaxPixels));

    // The picture, as Tiled draws the map.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(CDrawnConverter::Background(m_tiled));
    QPainter painter(&picture);
    if (plan.pWallpaper && !plan.pWallpaper->strImageSource.isEmpty()) {
        CImportImages images(m_strOutFolder);
        images.Load(plan.pWallpaper->strImagePath, plan.pWallpaper->strImageSource,
                    plan.pWallpaper->strWhere);
        painter.setOpacity(std::clamp(plan.pWallpaper->fOpacity, 0.0, 1.0));
        painter.drawImage(0, 0, QImage(plan.pWallpaper->strImagePath));
    }
    CTileSource tiles(m_tiled);
    const std::vector<std::pair<QPoint, QPoint>> cells = CellsInDrawingOrder(m_tiled);
    const QSize cell(m_tiled.nTileWidth, m_tiled.nTileHeight);
    CTileAtlas atlas(cell);
    std::map<DWORD, quint32> tileIds; // by gid without flips
    std::vector<quint32> order;
    bool bTooMany = false;
    for (const CDrawnLayer& layer : drawn) {
        painter.setOpacity(layer.fOpacity);
        for (const auto& [at, bottomLeft] : cells) {
            const DWORD dwGid =
                layer.pLayer
                    ->gids[std::size_t(at.y()) * std::size_t(m_tiled.nWidth) + std::size_t(at.x())];
            if (dwGid == 0)
                continue;
            const CTileSource::CPicture& p = tiles.Picture(dwGid);
            if (p.image.isNull()) {
                tiles.CountMissing(tiles.TilesetOf(dwGid));
                continue;
            }
            const QImage& image = tiles.Tinted(dwGid, layer.tint);
            // A tile stands on the bottom of its cell, and a taller one reaches up beyond it. A
            // diagonally flipped one has its sides swapped and moves to keep its centre: a
            // sizeTile of 32 x 64 gives (32 - 64) / 2 = -16, which puts the middle of an image 64
            // wide at 16.
            const QPoint topLeft =
                bottomLeft + layer.offset + p.offset +
                QPoint(p.bDiagonal ? (p.sizeTile.width() - p.sizeTile.height()) / 2 : 0,
                       -image.height());
            painter.drawImage(topLeft, image);

            // The tile for painting over, as its cell shows it.
            const DWORD dwTile = dwGid & ~GID_FLAGS;
            // With the flip flags off, a tile used in several orientations is cut only once,
            // unflipped and untinted.
            if (tileIds.count(dwTile))
                continue;
            if (order.size() == std::size_t(nMaxTiles)) {
                bTooMany = true;
                continue;
            }
            QImage tile(cell, QImage::Format_ARGB32_Premultiplied);
            tile.fill(Qt::transparent);
            QPainter tilePainter(&tile);
            const CTileSource::CPicture& plain = tiles.Picture(dwTile);
            // Lines the tile up with the cell's bottom-left corner; what reaches past the cell is
            // lost. With no offset, an image 80 high in a cell 32 high starts at 32 - 80 = -48, so
            // its lowest 32 rows stay.
            tilePainter.drawImage(plain.offset.x(),
                                  cell.height() - plain.image.height() + plain.offset.y(),
                                  plain.image);
            tilePainter.end();
            const quint32 nId = atlas.AddKeyed(tile);
            tileIds[dwTile] = nId;
            // Gids that share an id get one tile number between them, and id 0 gets none.
            if (nId != 0 && std::find(order.begin(), order.end(), nId) == order.end())
                order.push_back(nId);
        }
    }
    painter.end();

    result.pMap = std::make_unique<CMapData>();
    CMapData& map = *result.pMap;
    // Rounded up, so that the cells cover the whole picture: 672 x 176 pixels in cells of 64 x 32
    // make 11 x 6.
    const int nCols = (size.width() + cell.width() - 1) / cell.width();
    const int nRows = (size.height() + cell.height() - 1) / cell.height();
    // At least one place, even when no tile was cut, keeps the division below from being by 0. The
    // tileset comes out near to square: 10 tiles give 4 rows and 3 columns, 255 give 16 and 16.
    const int nTiles = std::max<int>(1, int(order.size()));
    const int nTileRows = int(std::ceil(std::sqrt(double(nTiles))));
    const int nTileCols = (nTiles + nTileRows - 1) / nTileRows;
    CRawMapWriter writer(map);
    writer.Reset({.nMapCols = nCols,
                  .nMapRows = nRows,
                  .nTileCols = nTileCols,
                  .nTileRows = nTileRows,
                  .nCellWidth = cell.width(),
                  .nCellHeight = cell.height()});
    // The entries follow order, as the tileset image does, so that entry 0 is tile 1.
    for (std::size_t n = 1; n <= order.size(); ++n)
        writer.TileEntry(int(n - 1)) = WithCellByte(0, TILE2_SHIFT, BYTE(n));
    result.drawnTileset =
        EncodedPng(atlas.Tileset(order, nTileCols, nTileRows, map.m_clrTileKey), "tileset");
    map.m_strTilesetPath = CDrawnConverter::TilesetName(strSaveName);
    result.drawnWallpaper = EncodedPng(picture.convertToFormat(QImage::Format_RGB32), "picture");
    map.m_strWallpaperPath = CDrawnConverter::WallpaperName(strSaveName);
    map.m_nWallpaperAlpha = 255;

    result.warnings << QStringLiteral("The map is %1: it is drawn as a picture into the "
                                      "wallpaper %2 of %3 x %4 cells, its grid is gone, and the "
                                      "cells are empty to paint over with its %5 tiles.")
                           .arg(OrientationName(m_tiled.nOrientation), map.m_strWallpaperPath)
                           .arg(nCols)
                           .arg(nRows)
                           .arg(order.size());
    if (bTooMany)
        result.warnings << QStringLiteral("It uses more than %1 tiles; the tileset holds the "
                                          "first %1.")
                               .arg(nMaxTiles);
    // Asked for only after the drawing, which fills the counts.
    result.warnings << tiles.MissingTileWarnings();
    return result;
}
