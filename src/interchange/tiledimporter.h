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
    QStringList warnings; // what the work file does not keep
};

// Reads a Tiled map (TMX for .tmx, TMJ for .tmj or .json) laid out as docs/tiled-mapping.md
// describes into a work file. A map the work file cannot hold as it is (another
// orientation, an infinite map, flipped tiles, tile layers drawing from several images or
// from more than 255 tiles, unknown layers, missing images...) is refused with a
// CException that says what and where; nothing is written then.
class CTiledImporter {
public:
    // Reads and checks strInPath for the work file strWokPath, writing nothing.
    static CTiledImport Plan(const CString& strInPath, const CString& strWokPath);
    // Plan, then saves the trio with the images to copy, all committed together. Returns
    // the warnings and what the save has to say about the images.
    static QStringList Import(const CString& strInPath, const CString& strWokPath);
};
