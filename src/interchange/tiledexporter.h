#pragma once

#include "wintypes.h"

#include <QStringList>

class CMapData;

// Writes a work file as a Tiled map: TMX (XML) for a name ending in .tmx, TMJ (JSON) for
// .tmj or .json. The layers, tilesets and properties are described in
// docs/tiled-mapping.md. Beside the map goes the attribute tileset's image, NAME-attributes.png
// for OUT = NAME.tmx. The two are committed together: neither replaces its old version
// unless both are complete.
class CTiledExporter {
public:
    // Opens the work file strWokPath and writes it as strOutPath. Returns the warnings:
    // what the map holds that the file cannot show as Tarvel does. Throws CException.
    static QStringList Export(const CString& strWokPath, const CString& strOutPath);

    // The same for a map already open; strWokPath is where it was read from, the folder its
    // image names are resolved in.
    static QStringList Write(const CMapData& map, const CString& strWokPath,
                             const CString& strOutPath);
};
