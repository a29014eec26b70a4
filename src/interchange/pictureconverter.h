#pragma once

#include "tiledimport.h"

#include <QSize>

struct CTiledMap;

// Brings in an isometric, staggered or hexagonal map as a picture: drawn as Tiled draws it
// (its visible tile layers in Tiled's order of cells, with their opacity, offsets and
// tints, over the background colour and the wallpaper layer) into the wallpaper,
// NAME-wallpaper.png at full alpha, of an orthogonal map of that picture's size in cells
// of the map's tile size. The cells are empty, to paint over with the map's tiles (each
// different tile it uses, up to 255, cut at a cell's bottom-left corner as Tiled places
// it). A warning says that the original grid is gone.
class CPictureConverter {
public:
    CPictureConverter(const CTiledMap& tiled, QString strOutFolder)
        : m_tiled(tiled), m_strOutFolder(std::move(strOutFolder)) {}

    CTiledImport Convert(const QString& strSaveName);

    // The size of the map's picture, as Tiled draws it.
    static QSize PictureSize(const CTiledMap& tiled);

private:
    const CTiledMap& m_tiled;
    QString m_strOutFolder;
};
