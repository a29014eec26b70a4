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
    QStringList warnings; // what the work file does not keep
};

// Reads a Tiled map (TMX for .tmx, TMJ for .tmj or .json, either of them gzipped) into a
// work file, as docs/tiled-mapping.md describes. A map in the work file's own layout is
// read cell for cell; any other orthogonal map is drawn as Tiled draws it into three tile
// layers over a tileset of its own. A map the work file cannot hold (another orientation,
// more than 255 different tiles, missing images, damaged data...) is refused with a
// CException that says what and where; nothing is written then.
class CTiledImporter {
public:
    // Reads and checks strInPath for the work file strWokPath, writing nothing.
    static CTiledImport Plan(const CString& strInPath, const CString& strWokPath);
    // Plan, then saves the trio with the images to copy, all committed together. Returns
    // the warnings and what the save has to say about the images.
    static QStringList Import(const CString& strInPath, const CString& strWokPath);
};
