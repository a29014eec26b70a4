#pragma once

#include "wintypes.h"

#include <QStringList>

class CMapData;

// Writes a work file as a Tiled map: TMX (XML) for a name ending in .tmx, TMJ (JSON) for
// .tmj or .json. The layers, tilesets and properties are described in
// docs/tiled-mapping.md. Beside the map goes the attribute tileset's image, NAME-attributes.png
// for OUT = NAME.tmx (and with alpha tiles NAME-keyed.png). They are committed together: none
// replaces its old version unless all are complete.
class CTiledExporter {
public:
    // How the Tile2 and Object layers' tileset keeps the key colour out: as the tileset's
    // transparent colour over the map's own image (Tiled, and what the import reads back cell
    // for cell), or as alpha 0 in an image of its own, NAME-keyed.png, for engines that
    // ignore a transparent colour.
    enum class Keying { transparentColor, alphaTiles };

    // Opens the work file strWokPath and writes it as strOutPath. Returns the warnings:
    // what the map holds that the file cannot show as Tarvel does. Throws CException.
    static QStringList Export(const CString& strWokPath, const CString& strOutPath,
                              Keying keying = Keying::transparentColor);

    // The same for a map already open; strWokPath is where it was read from, the folder its
    // image names are resolved in.
    static QStringList Write(const CMapData& map, const CString& strWokPath,
                             const CString& strOutPath, Keying keying = Keying::transparentColor);
};
