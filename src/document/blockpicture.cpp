/*
 * Builds a throwaway map out of a copied block and has the ordinary map drawing paint it into an
 * image. The constructor keeps what the source map's look depends on; Draw adds the block's words,
 * cuts out the wallpaper under the block, then picks a zoom and paints. A null image comes back
 * when even the lowest zoom is too large or the image can't be allocated.
 */
#include "blockpicture.h"

#include "dc.h"
#include "mapdata.h"
#include "mapdrawing.h"
#include "mapzoom.h"
#include "rawmapwriter.h"

#include <algorithm>

CBlockPicture::CBlockPicture(const CMapData& map, CPoint ptBlockCell, CLayerSet layers)
    : m_shape(map.Shape()), m_tileset(map.m_imgTileset.DecodedPixels()),
      m_wallpaper(map.m_imgWallpaper.DecodedPixels()), m_clrTileKey(map.m_clrTileKey),
      m_nWallpaperAlpha(map.m_nWallpaperAlpha), m_ptBlockCell(ptBlockCell), m_layers(layers) {}

QImage CBlockPicture::Draw(const CCellBlock& block) const {
    // The block as a map of its own, whose wallpaper is the part under the block.
    CMapData map;
    CMapShape shape = m_shape;
    shape.nMapCols = block.m_nCols;
    shape.nMapRows = block.m_nRows;
    CRawMapWriter writer(map);
    // The copy below writes every word of the block, so the cell array must first take the block's
    // size.
    writer.Reset(shape);
    std::copy(block.m_words.begin(), block.m_words.end(), writer.MapCells());
    map.m_imgTileset.SetPixels(m_tileset);
    map.m_clrTileKey = m_clrTileKey;
    const CSize size = map.MapPixelSize();
    const int x = m_ptBlockCell.x * shape.nCellWidth, y = m_ptBlockCell.y * shape.nCellHeight;
    // A block starting past the wallpaper gets none. Otherwise the cut stops at the wallpaper's
    // edge: with x = 320 and a wallpaper 400 wide, at most 80 columns are taken.
    if (x < m_wallpaper.width() && y < m_wallpaper.height())
        map.m_imgWallpaper.SetPixels(m_wallpaper.copy(x, y,
                                                      std::min(size.cx, m_wallpaper.width() - x),
                                                      std::min(size.cy, m_wallpaper.height() - y)));
    map.m_nWallpaperAlpha = m_nWallpaperAlpha;

    CMapZoom zoom;
    const auto pixels = [&] {
        const CSize device = zoom.ToDevice(size);
        return qint64(device.cx) * device.cy;
    };
    while (zoom.GetLevel() > 0 && pixels() > nMaxPixels)
        zoom.SetLevel(zoom.GetLevel() - 1);
    // The loop also ends at level 0, so the size has to be tested once more.
    if (pixels() > nMaxPixels)
        return {};
    const CSize device = zoom.ToDevice(size);
    QImage picture(device.cx, device.cy, QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    picture.fill(Qt::white);
    CDC dc(&picture);
    CMapDrawing::Draw(dc, map, OVERLAY_NONE, false, CRect(0, 0, device.cx, device.cy), zoom,
                      m_layers);
    return picture;
}
