#pragma once

#include "importimages.h"
#include "tiledimport.h"
#include "tiledmapping.h"

#include <map>
#include <optional>
#include <vector>

struct CTiledLayer;
struct CTiledMap;
struct CTiledTileset;

// Reads a map in the work file's own layout, as the export writes it, cell for cell: the
// tile layers Tile1, Tile2, Object and Attribute, the image layer Wallpaper, tiles drawn
// unflipped from one image of cell-sized tiles.
class CLayoutConverter {
public:
    CLayoutConverter(const CTiledMap& tiled, const QString& strOutFolder)
        : m_tiled(tiled), m_images(strOutFolder) {}

    // The work file; nullopt when the map is not in the layout, so that it is to be drawn.
    // Throws CInterchangeException for what the layout cannot hold.
    std::optional<CTiledImport> Convert();

private:
    bool ClassifyLayers();
    void SortTilesets();
    // The tileset whose image the tile layers draw from, or nullptr for none fit.
    const CTiledTileset* ChooseTileTileset() const;
    // The tilesets over the chosen image, each fit for the layout, and their grid.
    bool ReadTileTilesets(const CTiledTileset& chosen);
    void ReadGridProperties(const CTiledTileset& tileset, std::optional<int>& tileCols,
                            std::optional<int>& tileRows, const CTiledTileset*& pGridFrom) const;
    int TilesetOf(DWORD dwGid) const;
    QString CellWhere(const CTiledLayer& layer, qint64 nIndex) const;
    // The tile number a gid draws; nullopt for a tile the layout has no place for.
    std::optional<BYTE> TileNumberOf(DWORD dwGid, const CTiledLayer& layer, qint64 nIndex) const;
    BYTE AttributeOf(DWORD dwGid, const CTiledLayer& layer, qint64 nIndex) const;
    bool DecodeLayer(const char* pszName, int nShift, CMapData& map);
    void ReadTileTable(CMapData& map);
    void ReadKeyColor(CMapData& map);
    void WarnAboutProperties();

    const CTiledMap& m_tiled;
    CImportImages m_images;
    CTiledImport m_result;
    std::map<QString, const CTiledLayer*> m_layers;
    std::vector<const CTiledTileset*> m_byFirstGid;
    QString m_strTileImage;
    std::vector<const CTiledTileset*> m_tileTilesets;
    TiledMapping::CTileGrid m_grid;
};
