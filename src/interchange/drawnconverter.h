#pragma once

#include "tiledimport.h"

#include <QColor>

struct CTiledMap;

// Brings in a map that is not in the work file's own layout by drawing it as Tiled draws
// it: its visible tile layers, in drawing order, split into three runs that become Tile1
// (over the map's background colour), Tile2 and Object (keyed), the run boundaries chosen
// so that the fewest different tiles are needed; the pictures of the cells, each kept once,
// make the work file's own tileset. Layers named for collisions (and the export's
// Attribute layer) give the attribute bytes. What cannot come along is listed in the
// warnings.
class CDrawnConverter {
public:
    // strSaveName: the work file's title, after which its tileset is named.
    CDrawnConverter(const CTiledMap& tiled, QString strOutFolder, const QString& strSaveName);

    CTiledImport Convert();

    // The name of the tileset image an import as strSaveName draws.
    static QString TilesetName(const QString& strSaveName);

private:
    void CheckCellSize() const;
    // The map's background colour, white when it has none.
    QRgb Background() const;

    const CTiledMap& m_tiled;
    QString m_strOutFolder;
    QString m_strTilesetName;
};
