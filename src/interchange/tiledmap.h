#pragma once

#include "wintypes.h"

#include <QByteArray>
#include <QStringList>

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

struct CTiledTileset {
    unsigned nFirstGid = 0;
    QString strName;
    QString strWhere;    // "tileset 'name'", with its file for an external one
    QString strFilePath; // an external tileset's file, resolved; empty for one in the map
    int nTileWidth = 0;
    int nTileHeight = 0;
    int nMargin = 0;
    int nSpacing = 0;
    QString strImageSource; // as written; empty when the tileset has no image of its own
    QString strImagePath;   // resolved against the folder of the file that names it
    bool bEmbeddedImage = false;
    bool bTileImages = false; // tiles with images of their own
    std::optional<COLORREF> trans;
    CTiledProperties properties;
    std::map<int, CTiledProperties> tiles; // properties by tile id
};

struct CTiledLayer {
    enum Kind { tileLayer, imageLayer, objectLayer, groupLayer };
    Kind nKind = tileLayer;
    QString strName;
    QString strWhere;        // "layer 'name'", with a line in TMX
    std::vector<DWORD> gids; // a tile layer's global ids, row by row
    QString strImageSource;  // an image layer's image, resolved in strImagePath
    QString strImagePath;
    double fOpacity = 1;
    CTiledProperties properties;
};

struct CTiledMap {
    int nWidth = 0;
    int nHeight = 0;
    int nTileWidth = 0;
    int nTileHeight = 0;
    CTiledProperties properties;
    std::vector<CTiledTileset> tilesets;
    std::vector<CTiledLayer> layers;
};

// Reads a map file, resolving the names in it against strFolder. The map's own attributes
// are checked before any layer data is decoded: orthogonal, finite, cells of at least one
// pixel, at most TiledMapping::nMaxCells cells; every tile layer is the map's size.
void ReadTmx(const QByteArray& bytes, const QString& strFolder, CTiledMap& map);
void ReadTmj(const QByteArray& bytes, const QString& strFolder, CTiledMap& map);

// The parts of the readers that external tilesets (.tsx, .tsj) share.
void ReadTsx(const QByteArray& bytes, const QString& strFolder, CTiledTileset& tileset);
void ReadTsj(const QByteArray& bytes, const QString& strFolder, CTiledTileset& tileset);
// Reads the external tileset strSource, named in a file in strFolder, into tileset
// (XML or JSON by its first character).
void ReadExternalTileset(const QString& strSource, const QString& strFolder,
                         CTiledTileset& tileset);

// Checks of the map's attributes, shared by both readers.
void CheckMapShape(const QString& strOrientation, bool bInfinite, const CTiledMap& map);
// Checks a tile layer's size against the map's.
void CheckLayerSize(const CTiledLayer& layer, int nWidth, int nHeight, const CTiledMap& map);

// A file of at most nMaxInputBytes, strName resolved in strFolder (and named as given in
// messages). Throws CException.
inline constexpr qint64 nMaxInputBytes = qint64(64) << 20;
QByteArray ReadInputFile(const QString& strName, const QString& strFolder);

// A name from a map file resolved as Tiled does: relative to the folder of that file.
QString ResolveReference(const QString& strSource, const QString& strFolder);

// Parses "#rrggbb", "rrggbb" or "#aarrggbb" (the alpha ignored); nullopt when malformed.
std::optional<COLORREF> ParseColor(QString strColor);

[[noreturn]] void Refuse(const QString& strWhere, const QString& strWhat);
