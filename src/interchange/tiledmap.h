#pragma once

#include "wintypes.h"

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// A Tiled map as read from TMX or TMJ, before it is checked against what a work file can
// hold: only the parts the import looks at, each with where it was found for messages.
// The readers throw CInterchangeException with "where: what".

struct CTiledProperty {
    QString strName;
    QString strType; // "string" when the file gives none
    QString strValue;
};
using CTiledProperties = std::vector<CTiledProperty>;

const CTiledProperty* FindProperty(const CTiledProperties& properties, const char* pszName);

struct CTiledTile {
    CTiledProperties properties;
    QString strImageSource; // a collection tile's own image, as written
    QString strImagePath;   // resolved
    int nFirstFrame = -1;   // an animated tile's first frame, the tile Tiled draws at rest
};

struct CTiledTileset {
    unsigned nFirstGid = 0;
    QString strName;
    QString strWhere;    // "tileset 'name'", with its file for an external one
    QString strFilePath; // an external tileset's file, resolved; empty for one in the map
    int nTileWidth = 0;
    int nTileHeight = 0;
    int nMargin = 0;
    int nSpacing = 0;
    QPoint tileOffset;      // where its tiles are drawn, from the cell's bottom-left corner
    QString strImageSource; // as written; empty when the tileset has no image of its own
    QString strImagePath;   // resolved against the folder of the file that names it
    bool bEmbeddedImage = false;
    bool bTileImages = false; // tiles with images of their own
    std::optional<COLORREF> trans;
    CTiledProperties properties;
    std::map<int, CTiledTile> tiles; // by tile id
};

// A block of an infinite map's tile layer, in cells.
struct CTiledChunk {
    int nX = 0;
    int nY = 0;
    int nWidth = 0;
    int nHeight = 0;
    std::vector<DWORD> gids; // row by row
};

struct CTiledLayer {
    enum Kind { tileLayer, imageLayer, objectLayer, groupLayer };
    Kind nKind = tileLayer;
    QString strName;
    QString strWhere;                // "layer 'name'", with a line in TMX
    std::vector<DWORD> gids;         // a tile layer's global ids, row by row over the whole map
    std::vector<CTiledChunk> chunks; // an infinite map's, until FinishInfiniteMap
    QString strImageSource;          // an image layer's image, resolved in strImagePath
    QString strImagePath;
    double fOpacity = 1;
    bool bVisible = true;
    double fOffsetX = 0; // in pixels
    double fOffsetY = 0;
    std::optional<QRgb> tint; // the colour (with alpha) the layer's pixels are multiplied by
    int nObjects = 0;         // an object layer's objects, and how many of them are tiles
    int nTileObjects = 0;
    CTiledProperties properties;
    std::vector<CTiledLayer> children; // a group's layers, bottom to top
};

struct CTiledMap {
    // Set before reading: isometric, staggered and hexagonal maps are read too (to be drawn
    // as a picture), else refused.
    bool bOtherOrientations = false;
    enum Orientation { orthogonal, isometric, staggered, hexagonal };
    Orientation nOrientation = orthogonal;
    bool bStaggerX = false; // staggered and hexagonal maps: which axis, which index
    bool bStaggerEven = false;
    int nHexSideLength = 0;
    int nWidth = 0;
    int nHeight = 0;
    int nTileWidth = 0;
    int nTileHeight = 0;
    bool bInfinite = false;
    QPoint origin; // an infinite map's top-left cell, once cropped to what Tiled draws
    QString strRenderOrder = QStringLiteral("right-down");
    std::optional<COLORREF> backgroundColor;
    CTiledProperties properties;
    std::vector<CTiledTileset> tilesets;
    std::vector<CTiledLayer> layers;
};

// Reads a map file, resolving the names in it against strFolder. The map's own attributes
// are checked before any layer data is decoded: orthogonal, cells of at least one pixel,
// at most TiledMapping::nMaxCells cells; every tile layer of a finite map is the map's size,
// and an infinite map is cropped to the box Tiled draws of it.
void ReadTmx(const QByteArray& bytes, const QString& strFolder, CTiledMap& map);
void ReadTmj(const QByteArray& bytes, const QString& strFolder, CTiledMap& map);

// The parts of the readers that external tilesets (.tsx, .tsj) share.
void ReadTsx(const QByteArray& bytes, const QString& strFolder, CTiledTileset& tileset);
void ReadTsj(const QByteArray& bytes, const QString& strFolder, CTiledTileset& tileset);
// Reads the external tileset strSource, named in a file in strFolder, into tileset
// (XML or JSON by its first character).
void ReadExternalTileset(const QString& strSource, const QString& strFolder,
                         CTiledTileset& tileset);

// Checks of the map's attributes, shared by both readers: sets its orientation, and its
// stagger from strStaggerAxis ("x" or "y") and strStaggerIndex ("even" or "odd").
void CheckMapShape(const QString& strOrientation, const QString& strStaggerAxis,
                   const QString& strStaggerIndex, CTiledMap& map);
// Checks a tile layer's size against the map's.
void CheckLayerSize(const CTiledLayer& layer, int nWidth, int nHeight, const CTiledMap& map);
// Checks a chunk's size and counts its cells (CountLayerCells).
void CheckChunk(const CTiledLayer& layer, const CTiledChunk& chunk, qint64& nLayerCells);
// Refuses a group nested deeper than nMaxGroupDepth groups (nDepth: 1 for a group at the top
// level), far beyond any real map, so that a small file cannot exhaust the stack.
inline constexpr int nMaxGroupDepth = 64;
void CheckGroupDepth(const CTiledLayer& group, int nDepth);
// Adds a layer's (or chunk's) cells to nLayerCells, refusing a map whose tile layers hold
// more than eight times the most cells a map may have.
void CountLayerCells(const CTiledLayer& layer, qint64 nCells, qint64& nLayerCells);
// a / b (b > 0) rounded down, for cells and pixels left of or above the origin.
qint64 FloorDiv(qint64 a, qint64 b);
// Gives an infinite map the size of the box Tiled draws (around the blocks of 16 x 16 cells
// that hold its tiles), and its tile layers their ids over that box.
void FinishInfiniteMap(CTiledMap& map);
// Calls visit for every layer, groups before their layers, bottom to top.
void ForEachLayer(const std::vector<CTiledLayer>& layers,
                  const std::function<void(const CTiledLayer&)>& visit);

// A file of at most nMaxInputBytes, strName resolved in strFolder (and named as given in
// messages). Throws CException.
inline constexpr qint64 nMaxInputBytes = qint64(64) << 20;
QByteArray ReadInputFile(const QString& strName, const QString& strFolder);
// A map or tileset file, inflated when it is gzipped (to at most nMaxInputBytes too), as
// Tiled reads them.
QByteArray ReadTiledFile(const QString& strName, const QString& strFolder);

// Why the image file at strPath (named strSource in the map) does not decode, as a
// refusal's what: a Git LFS pointer in the image's place, an HTML page or other text say
// so, anything else "cannot be read as an image".
QString UnreadableImage(const QString& strPath, const QString& strSource);

// A name from a map file resolved as Tiled does: relative to the folder of that file.
QString ResolveReference(const QString& strSource, const QString& strFolder);

// Parses "#rrggbb", "rrggbb" or "#aarrggbb" (the alpha ignored); nullopt when malformed.
std::optional<COLORREF> ParseColor(QString strColor);
// A layer's tintcolor ("#rrggbb" or "#aarrggbb") as Tiled draws it; nullopt when there is
// none, it is malformed or it is opaque white, which changes nothing.
std::optional<QRgb> ParseTint(QString strTint);

[[noreturn]] void Refuse(const QString& strWhere, const QString& strWhat);
