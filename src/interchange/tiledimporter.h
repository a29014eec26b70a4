#pragma once

#include "importparts.h"
#include "tiledimport.h"

class CProgress;

// Reads a Tiled map (TMX for .tmx, TMJ for .tmj or .json, either of them gzipped) into a
// work file, as docs/tiled-mapping.md describes. A map in the work file's own layout is
// read cell for cell; any other orthogonal map is drawn as Tiled draws it into three tile
// layers over a tileset of its own. A map the work file cannot hold (another orientation,
// more than 255 different tiles, missing images, damaged data...) is refused with a
// CException that says what and where; nothing is written then.
// What would let a map of more different tiles than a work file holds come in.
struct CImportChoices {
    std::size_t nTiles = 0;     // the whole map's
    std::optional<QSize> split; // the grid of the fewest parts that each fit (up to 64)
    QStringList bakedLayers;    // the fewest bottom layers whose baking lets the rest fit
};

class CTiledImporter {
public:
    // The choices for a map that needs more than 255 different tiles; nullopt for one that
    // comes in as it is. Throws, as Plan does, for a map that cannot be read.
    static std::optional<CImportChoices> ChoicesFor(const CString& strInPath,
                                                    const CString& strWokPath);
    // Reads and checks strInPath for the work file strWokPath, writing nothing.
    static CTiledImport Plan(const CString& strInPath, const CString& strWokPath);
    // Plan, then saves the trio with the images to copy, all committed together. Returns
    // the warnings and what the save has to say about the images. With options, the map is
    // drawn (whatever its layout) as they ask: a region, bottom layers baked into the
    // wallpaper, parts that are each their own trio (NAME-r1c2.wok...) with the index
    // NAME.parts written last, once every part is. Each step read or drawn is reported to
    // pProgress; when it asks to stop, nothing is written and the answer is empty.
    static QStringList Import(const CString& strInPath, const CString& strWokPath,
                              const CImportOptions& options = {}, CProgress* pProgress = nullptr);
};
