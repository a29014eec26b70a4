/*
 * Turns the global tile ids of a map into pictures ready to draw. Picture finds the id's tileset,
 * Unflipped takes the tile's own image or cuts it from the tileset's, Image loads and converts the
 * file, and Flipped applies the id's flip bits. Tinted goes on from Picture for layers with a
 * tint. Results are kept in m_images, m_pictures and m_tinted, and callers get references to those
 * entries. The tilesets are held by pointer, so the map must outlive this object and its tileset
 * list must not change.
 */
#include "tilesource.h"

#include "tiledmapping.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>

using namespace TiledMapping;

namespace {

// Tiled's flips as one transform: with a diagonal flip the picture is turned a quarter
// clockwise after the flips swap their roles, so it is h wide and w high.
QImage Flipped(const QImage& image, DWORD dwGid) {
    const bool bH = dwGid & GID_FLIPPED_HORIZONTALLY;
    const bool bV = dwGid & GID_FLIPPED_VERTICALLY;
    if (!(dwGid & GID_FLIPPED_DIAGONALLY))
        return bH || bV ? image.mirrored(bH, bV) : image;
    const int w = image.width(), h = image.height();
    // Output row j is read from source column u, and output pixel i from source row v. For a 16 x
    // 32 tile with the horizontal bit set, the output is 32 x 16 and its top-left pixel comes from
    // row 31, column 0: the bottom-left corner has moved to the top left, a clockwise quarter
    // turn.
    QImage out(h, w, QImage::Format_ARGB32_Premultiplied);
    for (int j = 0; j < w; ++j) {
        QRgb* pOut = reinterpret_cast<QRgb*>(out.scanLine(j));
        const int u = bV ? w - 1 - j : j;
        for (int i = 0; i < h; ++i) {
            const int v = bH ? h - 1 - i : i;
            pOut[i] = reinterpret_cast<const QRgb*>(image.constScanLine(v))[u];
        }
    }
    return out;
}

// Whether any pixel's alpha is such.
template <typename Test> bool AnyAlpha(const QImage& image, Test test) {
    // Reads pixels as QRgb, so the image must have 32 bits a pixel, as Image leaves it.
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (test(qAlpha(p[x])))
                return true;
    }
    return false;
}

} // namespace

CTileSource::CTileSource(const CTiledMap& map) {
    for (const CTiledTileset& tileset : map.tilesets)
        m_byFirstGid.push_back(&tileset);
    // Stable, so tilesets with the same first id keep the map's order, and TilesetOf then finds
    // the last of them.
    std::stable_sort(m_byFirstGid.begin(), m_byFirstGid.end(),
                     [](auto* a, auto* b) { return a->nFirstGid < b->nFirstGid; });
}

// Finds the last tileset that starts at or below the id. With first ids 1 and 257, id 256 belongs
// to the first and 257 to the second. No upper end is checked: an id beyond a tileset's last tile
// still yields that tileset.
const CTiledTileset* CTileSource::TilesetOf(DWORD dwGid) const {
    // The flip bits are the highest, so a flipped id would otherwise sort behind nearly every
    // tileset.
    dwGid &= ~GID_FLAGS;
    const auto it = std::upper_bound(m_byFirstGid.begin(), m_byFirstGid.end(), dwGid,
                                     [](DWORD g, auto* p) { return g < p->nFirstGid; });
    return it == m_byFirstGid.begin() ? nullptr : *(it - 1);
}

// Null also when the tileset exists but has no entry for this tile, so it does not mean that the
// id is invalid.
const CTiledTile* CTileSource::TileOf(DWORD dwGid) const {
    const CTiledTileset* pTileset = TilesetOf(dwGid);
    if (!pTileset)
        return nullptr;
    const auto it = pTileset->tiles.find(int((dwGid & ~GID_FLAGS) - pTileset->nFirstGid));
    return it == pTileset->tiles.end() ? nullptr : &it->second;
}

const QImage& CTileSource::Image(const QString& strPath, const QString& strSource,
                                 const QString& strWhere, std::optional<COLORREF> trans) {
    if (const auto it = m_images.find(strPath); it != m_images.end())
        return it->second;
    if (!QFileInfo::exists(strPath))
        Refuse(strWhere, QStringLiteral("its image %1 is missing.").arg(strSource));
    QImage image = QImage::fromData(ReadInputFile(strPath, {}));
    if (image.isNull())
        Refuse(strWhere, UnreadableImage(strPath, strSource));
    // The colour is compared before premultiplying, which would scale the channels of translucent
    // pixels and hide a match. Alpha is masked out, so a translucent pixel of that colour is
    // cleared too.
    image.convertTo(QImage::Format_ARGB32);
    if (trans) {
        // Tiled makes the pixels of the transparent colour fully transparent.
        const QRgb rgbKey = qRgb(GetRValue(*trans), GetGValue(*trans), GetBValue(*trans));
        for (int y = 0; y < image.height(); ++y) {
            QRgb* p = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((p[x] & 0xFFFFFF) == (rgbKey & 0xFFFFFF))
                    p[x] = 0;
        }
    }
    // Flipped copies pixels straight into an image of this format, so both must agree.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return m_images[strPath] = std::move(image);
}

// A tile's own image comes before the tileset's. The result is a null image when there is neither,
// or when nId lies beyond the whole tiles of the image.
QImage CTileSource::Unflipped(const CTiledTileset& tileset, int nId) {
    const auto it = tileset.tiles.find(nId);
    if (it != tileset.tiles.end() && !it->second.strImagePath.isEmpty())
        return Image(it->second.strImagePath, it->second.strImageSource,
                     QStringLiteral("tile %1 of %2").arg(nId).arg(tileset.strWhere), tileset.trans);
    const int tw = tileset.nTileWidth, th = tileset.nTileHeight;
    if (tileset.strImagePath.isEmpty() || tw <= 0 || th <= 0)
        return {};
    const QImage& image =
        Image(tileset.strImagePath, tileset.strImageSource, tileset.strWhere, tileset.trans);
    // The last tile needs no spacing after it, so one spacing is added back. With margin 1,
    // spacing 1 and 16-pixel tiles, a width of 69 gives 69 / 17 = 4 columns.
    const qint64 nCols = (qint64(image.width()) - tileset.nMargin + tileset.nSpacing) /
                         (qint64(tw) + tileset.nSpacing);
    const qint64 nRows = (qint64(image.height()) - tileset.nMargin + tileset.nSpacing) /
                         (qint64(th) + tileset.nSpacing);
    // Also keeps nCols from being 0 in the division below.
    if (nCols <= 0 || nRows <= 0 || nId >= nCols * nRows)
        return {};
    // With those 4 columns, tile 5 is in column 1 of row 1, at x = 1 + 17 = 18.
    const qint64 x = tileset.nMargin + (nId % nCols) * (qint64(tw) + tileset.nSpacing);
    const qint64 y = tileset.nMargin + (nId / nCols) * (qint64(th) + tileset.nSpacing);
    return image.copy(int(x), int(y), tw, th);
}

const CTileSource::CPicture& CTileSource::Picture(DWORD dwGid) {
    dwGid &= ~GID_ROTATED_HEXAGONAL_120; // only hexagonal maps turn tiles so
    if (const auto it = m_pictures.find(dwGid); it != m_pictures.end())
        return it->second;
    // An empty cell's id, 0, lies below a first id of 1 and would be refused here, so callers must
    // skip empty cells.
    const CTiledTileset* pTileset = TilesetOf(dwGid);
    if (!pTileset)
        Refuse({}, QStringLiteral("its tile id %1 belongs to no tileset.").arg(dwGid & ~GID_FLAGS));
    int nId = int((dwGid & ~GID_FLAGS) - pTileset->nFirstGid);
    // At rest, Tiled shows an animated tile's first frame.
    if (const auto it = pTileset->tiles.find(nId);
        it != pTileset->tiles.end() && it->second.nFirstFrame >= 0)
        nId = it->second.nFirstFrame;
    CPicture picture;
    const QImage image = Unflipped(*pTileset, nId);
    // Taken before the flips: a 16 x 32 tile flipped diagonally keeps that size here, while its
    // picture is 32 x 16.
    picture.sizeTile = image.size();
    picture.offset = pTileset->tileOffset;
    picture.bDiagonal = dwGid & GID_FLIPPED_DIAGONALLY;
    // AnyAlpha finds nothing in a null image, so without this test it would count as opaque.
    if (!image.isNull()) {
        picture.image = Flipped(image, dwGid);
        picture.bOpaque = !AnyAlpha(picture.image, [](int a) { return a != 255; });
        // A picture whose pixels are all either solid or fully clear, some of them clear, is
        // neither opaque nor translucent.
        picture.bTranslucent = AnyAlpha(picture.image, [](int a) { return a != 0 && a != 255; });
    }
    // Null pictures are kept too, so a missing tile is looked up only once.
    return m_pictures[dwGid] = std::move(picture);
}

const QImage& CTileSource::Tinted(DWORD dwGid, std::optional<QRgb> tint) {
    const QImage& image = Picture(dwGid).image;
    if (!tint || image.isNull())
        return image;
    // The same bit is cleared as in Picture, so ids that share a picture share its tinted copy.
    const auto key = std::pair{dwGid & ~GID_ROTATED_HEXAGONAL_120, *tint};
    if (const auto it = m_tinted.find(key); it != m_tinted.end())
        return it->second;
    // The steps Tiled takes: multiply by the opaque tint, which leaves every pixel opaque,
    // then the picture's own alpha back, then the tint's alpha.
    QImage tinted = image;
    // Painting makes tinted detach from image, so the picture kept in m_pictures stays untinted.
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(tinted.rect(), QColor::fromRgb(*tint | 0xFF000000u));
    // DestinationIn keeps the colours painted so far and scales them by the alpha of what is
    // drawn. The second use, with a tint alpha of 128, turns a solid pixel's 255 into 128.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, image);
    painter.fillRect(tinted.rect(), QColor::fromRgba(*tint));
    // The painter must let go of the image before it is moved into the map.
    painter.end();
    return m_tinted[key] = std::move(tinted);
}

// Gives one line per tileset in m_missing, or an empty list. The counts are not reset, so a second
// call repeats them.
QStringList CTileSource::MissingTileWarnings() const {
    QStringList warnings;
    for (const auto& [pTileset, nCount] : m_missing)
        warnings << QStringLiteral("%1: %2 cells name tiles it does not have; they are drawn "
                                   "empty.")
                        .arg(pTileset->strWhere)
                        .arg(nCount);
    return warnings;
}
