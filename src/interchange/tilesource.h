#pragma once

#include "tiledmap.h"

#include <QImage>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

// The pictures of a map's tiles as Tiled cuts them: from a tileset image (with its margin,
// spacing and transparent colour) or a tile's own image, an animated tile as its first
// frame, flipped as a cell's gid says. Images are read when a tile of theirs is first
// asked for.
class CTileSource {
public:
    explicit CTileSource(const CTiledMap& map);

    // The tileset a gid (flip bits included) belongs to, or nullptr for none.
    const CTiledTileset* TilesetOf(DWORD dwGid) const;
    // The tile's properties and images as the tileset lists them, or nullptr.
    const CTiledTile* TileOf(DWORD dwGid) const;

    struct CPicture {
        QImage image;   // premultiplied, flipped; null when the tileset has no such tile
        QSize sizeTile; // the tile's size before a diagonal flip
        QPoint offset;  // the tileset's tile offset
        bool bDiagonal = false;
        bool bOpaque = false;      // every pixel of the image opaque
        bool bTranslucent = false; // some pixel neither opaque nor wholly transparent
    };
    // The picture a cell's gid draws. Refuses a gid of no tileset and a tile whose image is
    // missing or no image.
    const CPicture& Picture(DWORD dwGid);
    // The picture of a gid tinted as Tiled 1.9 and later draw a tinted layer: each colour
    // multiplied by the tint's (a translucent pixel as if over white, in proportion to its
    // transparency), the alpha by the tint's alpha.
    const QImage& Tinted(DWORD dwGid, std::optional<QRgb> tint);
    // Counts a cell naming a tile its tileset does not have.
    void CountMissing(const CTiledTileset* pTileset) { ++m_missing[pTileset]; }
    // One warning for each tileset whose cells named tiles it does not have, with how many.
    QStringList MissingTileWarnings() const;

private:
    const QImage& Image(const QString& strPath, const QString& strSource, const QString& strWhere,
                        std::optional<COLORREF> trans);
    QImage Unflipped(const CTiledTileset& tileset, int nId);

    std::vector<const CTiledTileset*> m_byFirstGid;
    std::map<QString, QImage> m_images;
    std::map<DWORD, CPicture> m_pictures;
    std::map<std::pair<DWORD, QRgb>, QImage> m_tinted;
    std::map<const CTiledTileset*, qint64> m_missing;
};
