#pragma once

#include "wintypes.h"

#include <QStringList>

#include <memory>
#include <vector>

class CMapData;

// What an import writes: the map, and the images to copy beside the work file.
struct CTiledImport {
    struct CImageCopy {
        CString strFrom; // absolute
        CString strTo;   // absolute, in the work file's folder
    };
    std::unique_ptr<CMapData> pMap; // without its images loaded
    std::vector<CImageCopy> copies;
    // A map drawn into a tileset of its own: the PNG to write as the map's tileset image,
    // replacing any file of that name; empty when the work file uses the map's own image.
    QByteArray drawnTileset;
    // Layers baked into a wallpaper: the PNG to write as the map's wallpaper, likewise.
    QByteArray drawnWallpaper;
    QStringList warnings; // what the work file does not keep
};
