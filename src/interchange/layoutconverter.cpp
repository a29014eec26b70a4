/*
 * Converts a parsed Tiled map directly into a work file's cells, tile table and key colour,
 * provided the map is laid out like one. Convert runs the steps in a fixed order: the layers are
 * sorted by name, the tilesets by first gid, one tileset image is chosen, and its grid then
 * decides how gids become tile numbers. There are three outcomes: a result, std::nullopt when the
 * map is valid but does not fit this layout, and Refuse when its data is contradictory or
 * unusable. Code after a Refuse relies on it not returning.
 */
#include "layoutconverter.h"

#include "interchangeexception.h"
#include "mapdata.h"
#include "rawmapwriter.h"
#include "tiledmap.h"

#include <algorithm>
#include <set>

using namespace TiledMapping;

namespace {

QString ColorText(COLORREF clr) {
    return QLatin1Char('#') + ColorHex(clr);
}

// The attribute number a property gives, or -1 when it gives none.
int AttributeValue(const CTiledProperty& property) {
    // Both toInt's failure and a number outside a byte end up as -1, which no valid attribute can
    // be, so callers test for a negative value.
    bool bOk = false;
    const int n = property.strValue.trimmed().toInt(&bOk);
    return bOk && n >= 0 && n <= 255 ? n : -1;
}

// A tile-table entry: "0x" and up to eight hex digits, or a decimal number (negative ones
// as Tiled's 32-bit int properties hold the upper half).
std::optional<DWORD> EntryValue(const CTiledProperty& property) {
    const QString strValue = property.strValue.trimmed();
    bool bOk = false;
    if (strValue.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const uint nValue = strValue.mid(2).toUInt(&bOk, 16);
        // The size covers the prefix, so 10 characters are "0x" and eight digits.
        return bOk && strValue.size() <= 10 ? std::optional<DWORD>(nValue) : std::nullopt;
    }
    const qint64 nValue = strValue.toLongLong(&bOk);
    // The range joins those of signed and unsigned 32-bit numbers, so -1 and 4294967295 both give
    // 0xFFFFFFFF.
    if (!bOk || nValue < -2147483648LL || nValue > 4294967295LL)
        return std::nullopt;
    return DWORD(quint32(nValue));
}

} // namespace

// Fills m_layers, which the later steps use to find a layer by name; it points into m_tiled's
// layers, so those must stay where they are. A missing layer is no obstacle, but one that does not
// fit makes the whole map unfit.
bool CLayoutConverter::ClassifyLayers() {
    if (m_tiled.bInfinite)
        return false;
    const QString tileLayers[] = {szTile1Layer, szTile2Layer, szObjectLayer, szAttributeLayer};
    for (const CTiledLayer& layer : m_tiled.layers) {
        // The tile layers of a work file, one image layer Wallpaper, none at an offset, each
        // name once.
        const bool bFits = (layer.nKind == CTiledLayer::tileLayer &&
                            std::find(std::begin(tileLayers), std::end(tileLayers),
                                      layer.strName) != std::end(tileLayers)) ||
                           (layer.nKind == CTiledLayer::imageLayer &&
                            layer.strName == QLatin1String(szWallpaperLayer));
        // emplace reports false for a name that is already there, which is how a second layer of
        // the same name is noticed.
        if (!bFits || layer.fOffsetX != 0 || layer.fOffsetY != 0 ||
            !m_layers.emplace(layer.strName, &layer).second)
            return false;
    }
    return true;
}

// Puts the tilesets in the order that TilesetOf's binary search needs. Two with the same first gid
// are refused, since a gid could then belong to either. The indexes used elsewhere as tileset
// numbers are positions in this sorted list, not in m_tiled.tilesets.
void CLayoutConverter::SortTilesets() {
    for (const CTiledTileset& tileset : m_tiled.tilesets)
        m_byFirstGid.push_back(&tileset);
    std::stable_sort(m_byFirstGid.begin(), m_byFirstGid.end(),
                     [](auto* a, auto* b) { return a->nFirstGid < b->nFirstGid; });
    for (std::size_t i = 1; i < m_byFirstGid.size(); ++i)
        if (m_byFirstGid[i]->nFirstGid == m_byFirstGid[i - 1]->nFirstGid)
            Refuse(m_byFirstGid[i]->strWhere,
                   QStringLiteral("its firstgid %1 is that of %2 as well.")
                       .arg(m_byFirstGid[i]->nFirstGid)
                       .arg(m_byFirstGid[i - 1]->strWhere));
}

// Finds the last tileset whose first gid is not above dwGid, or -1 if there is none. With first
// gids 1 and 101, gid 100 gives 0, gid 101 gives 1 and gid 0 gives -1. The flip flags must be
// cleared or known to be absent. How many tiles the tileset has is not looked at, so a gid past
// its end still lands in it and callers have to check the id.
int CLayoutConverter::TilesetOf(DWORD dwGid) const {
    const auto it = std::upper_bound(m_byFirstGid.begin(), m_byFirstGid.end(), dwGid,
                                     [](DWORD g, auto* p) { return g < p->nFirstGid; });
    return it == m_byFirstGid.begin() ? -1 : int(it - m_byFirstGid.begin()) - 1;
}

const CTiledTileset* CLayoutConverter::ChooseTileTileset() const {
    // The first tileset listed of those the tile layers draw from; failing that, the first
    // one with an image that the attribute layer does not draw from.
    const auto usedBy = [&](std::initializer_list<const char*> names) {
        std::set<int> used;
        for (const char* pszName : names) {
            const auto it = m_layers.find(pszName);
            if (it == m_layers.end())
                continue;
            // Marks the small gids already looked up, so that a large layer costs one search per
            // different gid and not one per cell. Gids with flip flags are above the table and are
            // looked up each time.
            std::vector<char> seen(1 << 16);
            for (const DWORD dwGid : it->second->gids) {
                if (dwGid < seen.size()) {
                    if (seen[dwGid])
                        continue;
                    seen[dwGid] = 1;
                }
                if (dwGid != 0)
                    used.insert(TilesetOf(dwGid & ~GID_FLAGS));
            }
        }
        // Gids below every tileset say nothing about the choice; DecodeLayer refuses them later
        // with the cell they are in.
        used.erase(-1);
        return used;
    };
    const std::set<int> tileTilesets = usedBy({szTile1Layer, szTile2Layer, szObjectLayer});
    const std::set<int> attributeTilesets = usedBy({szAttributeLayer});
    // Goes through the tilesets in the map's own order, which may differ from the gid order, so
    // each is first translated to its sorted position t to compare it with the sets.
    for (const CTiledTileset& tileset : m_tiled.tilesets) {
        const int t = int(std::find(m_byFirstGid.begin(), m_byFirstGid.end(), &tileset) -
                          m_byFirstGid.begin());
        const bool bCandidate =
            tileTilesets.empty() ? !attributeTilesets.count(t) &&
                                       (!tileset.strImagePath.isEmpty() || tileset.bEmbeddedImage)
                                 : tileTilesets.count(t) > 0;
        if (bCandidate)
            return &tileset;
    }
    return nullptr;
}

// Gathers in m_tileTilesets every tileset that shares the chosen image, and works out the grid of
// tiles. False means that the map does not fit; m_tileTilesets may then be only partly filled,
// which does no harm because Convert stops there.
bool CLayoutConverter::ReadTileTilesets(const CTiledTileset& chosen) {
    if (chosen.bEmbeddedImage)
        Refuse(chosen.strWhere,
               QStringLiteral("its image is embedded in the map; Tarvel needs an image file."));
    // Tiles with images of their own are drawn.
    if (chosen.strImagePath.isEmpty())
        return false;
    m_strTileImage = chosen.strImagePath;
    const CImage& image = m_images.Load(m_strTileImage, chosen.strImageSource, chosen.strWhere);

    std::optional<int> tileCols, tileRows;
    const CTiledTileset* pGridFrom = nullptr;
    for (const CTiledTileset* pTileset : m_byFirstGid) {
        // Several tilesets may cut the same image, each with its own range of gids. They count as
        // one set of tiles, so all of them must meet the conditions below.
        if (pTileset->strImagePath != m_strTileImage)
            continue;
        m_tileTilesets.push_back(pTileset);
        // Tiles of the map's cells, without margin, spacing or offset, cut from the image.
        if (pTileset->nTileWidth != m_tiled.nTileWidth ||
            pTileset->nTileHeight != m_tiled.nTileHeight || pTileset->nMargin != 0 ||
            pTileset->nSpacing != 0 || !pTileset->tileOffset.isNull() || pTileset->bTileImages)
            return false;
        ReadGridProperties(*pTileset, tileCols, tileRows, pGridFrom);
    }
    // Whole tiles only: an image 100 pixels wide has 6 columns of 16 pixels, and the last 4 pixels
    // are left out.
    m_grid.nImageCols = image.GetWidth() / m_tiled.nTileWidth;
    m_grid.nImageRows = image.GetHeight() / m_tiled.nTileHeight;
    // The image's grid numbers the tiles in Tiled, while the tile grid is the part the work file
    // uses. Without the properties the two are the same.
    m_grid.nTileCols = tileCols.value_or(m_grid.nImageCols);
    m_grid.nTileRows = tileRows.value_or(m_grid.nImageRows);
    // A grid of more than a work file's 255 tiles is drawn.
    return qint64(m_grid.nTileCols) * m_grid.nTileRows <= 255;
}

// Called once for each tileset of the chosen image, with the same optionals, so that a count given
// by one tileset is compared with that of the others. A property that is absent leaves its
// optional as it was; one that is not a number from 0 to 255 is refused.
void CLayoutConverter::ReadGridProperties(const CTiledTileset& tileset,
                                          std::optional<int>& tileCols,
                                          std::optional<int>& tileRows,
                                          const CTiledTileset*& pGridFrom) const {
    for (auto [pszName, pValue] :
         {std::pair{szTileColsProperty, &tileCols}, std::pair{szTileRowsProperty, &tileRows}}) {
        const CTiledProperty* pProperty = FindProperty(tileset.properties, pszName);
        if (!pProperty)
            continue;
        bool bOk = false;
        const int n = pProperty->strValue.trimmed().toInt(&bOk);
        if (!bOk || n < 0 || n > 255)
            Refuse(tileset.strWhere, QStringLiteral("its %1 \"%2\" is not a count of tiles.")
                                         .arg(QLatin1String(pszName), pProperty->strValue));
        if (*pValue && **pValue != n)
            Refuse(tileset.strWhere, QStringLiteral("its %1 %2 differs from the %3 of %4.")
                                         .arg(QLatin1String(pszName))
                                         .arg(n)
                                         .arg(**pValue)
                                         .arg(pGridFrom->strWhere));
        *pValue = n;
        pGridFrom = &tileset;
    }
}

QString CLayoutConverter::CellWhere(const CTiledLayer& layer, qint64 nIndex) const {
    // Keeps the division below valid for a map without width. The index runs row by row: with 10
    // columns, index 23 is cell (3, 2).
    const int nWidth = std::max(m_tiled.nWidth, 1);
    return QStringLiteral("%1, cell (%2, %3)")
        .arg(layer.strWhere)
        .arg(nIndex % nWidth)
        .arg(nIndex / nWidth);
}

// Translates a gid other than 0 into the work file's tile number, 1 to 255. An empty optional
// makes Convert give up on this layout as a whole, not just on the cell; a gid that no tile can
// match is refused with the cell's position.
std::optional<BYTE> CLayoutConverter::TileNumberOf(DWORD dwGid, const CTiledLayer& layer,
                                                   qint64 nIndex) const {
    // A flipped or rotated tile is drawn.
    if (dwGid & GID_FLAGS)
        return std::nullopt;
    const int t = TilesetOf(dwGid);
    if (t < 0)
        Refuse(CellWhere(layer, nIndex),
               QStringLiteral("its tile id %1 belongs to no tileset.").arg(dwGid));
    const CTiledTileset& tileset = *m_byFirstGid[std::size_t(t)];
    // So is a tile from another image: a work file's tiles come from one.
    if (tileset.strImagePath != m_strTileImage)
        return std::nullopt;
    const DWORD nId = dwGid - tileset.nFirstGid;
    // TilesetOf does not check the upper end, so a gid past the image's last tile is caught here,
    // before the id is turned into a number.
    if (nId >= DWORD(m_grid.ImageTileCount()))
        Refuse(CellWhere(layer, nIndex),
               QStringLiteral("its tile id %1 is past the %2 tiles of %3.")
                   .arg(dwGid)
                   .arg(m_grid.ImageTileCount())
                   .arg(tileset.strWhere));
    const int n = m_grid.TileNumber(int(nId));
    // 0 is the number of no tile. The id is in the image but outside the part of it that the tile
    // grid covers.
    if (n == 0)
        Refuse(CellWhere(layer, nIndex),
               QStringLiteral("its tile %1 of %2 lies outside the %3 x %4 tiles the work file "
                              "uses.")
                   .arg(nId)
                   .arg(tileset.strWhere)
                   .arg(m_grid.nTileCols)
                   .arg(m_grid.nTileRows));
    return BYTE(n);
}

// Reads the attribute from the property of the tile in the cell, whichever tileset the tile is
// from; its picture and the tile grid play no part. Unlike TileNumberOf it has no empty result: a
// flipped tile or a missing or invalid property is refused.
BYTE CLayoutConverter::AttributeOf(DWORD dwGid, const CTiledLayer& layer, qint64 nIndex) const {
    if (dwGid & GID_FLAGS)
        Refuse(CellWhere(layer, nIndex),
               QStringLiteral("its tile is flipped or rotated (gid %1).").arg(dwGid));
    const int t = TilesetOf(dwGid);
    if (t < 0)
        Refuse(CellWhere(layer, nIndex),
               QStringLiteral("its tile id %1 belongs to no tileset.").arg(dwGid));
    const CTiledTileset& tileset = *m_byFirstGid[std::size_t(t)];
    const int nId = int(dwGid - tileset.nFirstGid);
    const auto it = tileset.tiles.find(nId);
    const CTiledProperty* pProperty =
        it == tileset.tiles.end() ? nullptr
                                  : FindProperty(it->second.properties, szAttributeProperty);
    if (!pProperty)
        Refuse(CellWhere(layer, nIndex),
               QStringLiteral("its tile %1 of %2 carries no attribute property.")
                   .arg(nId)
                   .arg(tileset.strWhere));
    const int nAttr = AttributeValue(*pProperty);
    if (nAttr < 0)
        Refuse(CellWhere(layer, nIndex),
               QStringLiteral("its tile %1 of %2 has the attribute \"%3\", not a number from 0 "
                              "to 255.")
                   .arg(nId)
                   .arg(tileset.strWhere, pProperty->strValue));
    return BYTE(nAttr);
}

// Writes one layer into its byte of the map's cells, chosen by nShift, and leaves the bytes of the
// other layers alone. A layer the map lacks counts as decoded and changes nothing. False is
// returned only for a tile that TileNumberOf cannot express, and the cells are then partly
// written.
bool CLayoutConverter::DecodeLayer(const char* pszName, int nShift, CMapData& map) {
    const auto it = m_layers.find(pszName);
    if (it == m_layers.end())
        return true;
    const CTiledLayer& layer = *it->second;
    const bool bAttribute = nShift == ATTR_SHIFT;
    // Most maps use few small ids many times over: convert each once.
    constexpr DWORD nTableSize = 1 << 16;
    // Indexed by gid; -1 marks one not yet converted, which is why the type is short: a BYTE has
    // no value to spare beside 0 to 255. Flipped gids are above the table and are never stored. As
    // a gid is stored only after it converted without fault, an error names the first cell that
    // uses it.
    std::vector<short> converted(nTableSize, -1);
    const DWORD* pGid = layer.gids.data();
    DWORD* pCells = CRawMapWriter(map).MapCells();
    const int nRows = map.Shape().nMapRows;
    for (int y = 0; y < nRows; ++y) {
        // pGid advances in the loop header, so it stays in step with x and y when an empty cell is
        // skipped.
        for (int x = 0; x < map.Shape().nMapCols; ++x, ++pGid) {
            const DWORD dwGid = *pGid;
            if (dwGid == 0)
                continue;
            BYTE n = 0;
            if (dwGid < nTableSize && converted[dwGid] >= 0) {
                n = BYTE(converted[dwGid]);
            } else {
                const qint64 i = pGid - layer.gids.data();
                if (bAttribute) {
                    n = AttributeOf(dwGid, layer, i);
                } else if (const std::optional<BYTE> number = TileNumberOf(dwGid, layer, i)) {
                    n = *number;
                } else {
                    return false;
                }
                if (dwGid < nTableSize)
                    converted[dwGid] = n;
            }
            // The gids come row by row but the map stores its cells column by column, so the place
            // is computed for each cell.
            DWORD& dwCell = pCells[std::size_t(ColumnMajorIndex(x, y, nRows))];
            dwCell = WithCellByte(dwCell, nShift, n);
        }
    }
    return true;
}

// Builds the tile table from the properties of the tiles, over all tilesets of the chosen image.
// Entries are collected by tile number first, so that two tilesets that describe the same tile can
// be compared, and written once all have passed. Tiles with neither property are left out and
// their table entries stay as they were.
void CLayoutConverter::ReadTileTable(CMapData& map) {
    std::map<int, std::pair<DWORD, const CTiledTileset*>> entries;
    for (const CTiledTileset* pTileset : m_tileTilesets) {
        for (const auto& [nId, tile] : pTileset->tiles) {
            const CTiledProperty* pAttr = FindProperty(tile.properties, szAttributeProperty);
            const CTiledProperty* pEntry = FindProperty(tile.properties, szEntryProperty);
            if (!pAttr && !pEntry)
                continue;
            const QString strWhere =
                QStringLiteral("tile %1 of %2").arg(nId).arg(pTileset->strWhere);
            // Ids past the image are kept from TileNumber and treated like tiles outside the grid.
            const int n = nId < m_grid.ImageTileCount() ? m_grid.TileNumber(nId) : 0;
            if (n == 0)
                Refuse(strWhere, QStringLiteral("it lies outside the %1 x %2 tiles the work file "
                                                "uses, so its tile-table entry has no place.")
                                     .arg(m_grid.nTileCols)
                                     .arg(m_grid.nTileRows));
            DWORD dwEntry = 0;
            if (pEntry) {
                const std::optional<DWORD> entry = EntryValue(*pEntry);
                if (!entry)
                    Refuse(strWhere, QStringLiteral("its entry \"%1\" is not a 32-bit cell word.")
                                         .arg(pEntry->strValue));
                dwEntry = *entry;
            }
            if (pAttr) {
                const int nAttr = AttributeValue(*pAttr);
                if (nAttr < 0)
                    Refuse(strWhere, QStringLiteral("its attribute \"%1\" is not a number from 0 "
                                                    "to 255.")
                                         .arg(pAttr->strValue));
                // The entry word contains an attribute byte of its own, so a tile with both
                // properties states its attribute twice and the two must agree.
                if (pEntry && nAttr != AttrOf(dwEntry))
                    Refuse(strWhere, QStringLiteral("its attribute %1 differs from the %2 in its "
                                                    "entry %3.")
                                         .arg(nAttr)
                                         .arg(AttrOf(dwEntry))
                                         .arg(pEntry->strValue));
                // With an attribute alone, the other bytes of the entry stay 0.
                dwEntry = WithCellByte(dwEntry, ATTR_SHIFT, BYTE(nAttr));
            }
            const auto [it, bNew] = entries.emplace(n, std::pair{dwEntry, pTileset});
            // The same tile may be described by several tilesets as long as the resulting words
            // are equal; the first one is kept for the message.
            if (!bNew && it->second.first != dwEntry)
                Refuse(strWhere, QStringLiteral("its tile-table entry differs from the one "
                                                "%1 gives the same tile.")
                                     .arg(it->second.second->strWhere));
        }
    }
    for (const auto& [n, entry] : entries)
        CRawMapWriter(map).TileEntry(n - 1) = entry.first;
}

// Settles the one key colour: the tilesets' transparent colour comes first, then the map's
// key_color property, then magenta. Tilesets without a transparent colour are passed over, and
// those that have one must agree.
void CLayoutConverter::ReadKeyColor(CMapData& map) {
    const CTiledTileset* pTrans = nullptr;
    for (const CTiledTileset* pTileset : m_tileTilesets) {
        if (!pTileset->trans)
            continue;
        if (pTrans && *pTrans->trans != *pTileset->trans)
            Refuse(
                pTileset->strWhere,
                QStringLiteral("its transparent colour %1 differs from %2 of %3; a work file "
                               "has one key colour.")
                    .arg(ColorText(*pTileset->trans), ColorText(*pTrans->trans), pTrans->strWhere));
        pTrans = pTileset;
    }
    std::optional<COLORREF> keyColor;
    if (const CTiledProperty* pKey = FindProperty(m_tiled.properties, szKeyColorProperty)) {
        // Parsed even when a tileset's colour will win, so an unreadable key_color is refused in
        // either case.
        keyColor = ParseColor(pKey->strValue);
        if (!keyColor)
            Refuse(QStringLiteral("the map"),
                   QStringLiteral("its key_color \"%1\" is not a colour.").arg(pKey->strValue));
    }
    if (pTrans && keyColor && *keyColor != *pTrans->trans)
        m_result.warnings << QStringLiteral("The map's key_color %1 gives way to the "
                                            "transparent colour %2 of %3.")
                                 .arg(ColorText(*keyColor), ColorText(*pTrans->trans),
                                      pTrans->strWhere);
    map.m_clrTileKey = pTrans ? *pTrans->trans : keyColor.value_or(RGB(255, 0, 255));
}

// Lists the custom properties that the conversion does not use, one warning per owner with each
// name once. It compares image paths with m_strTileImage, so it has to run after ReadTileTilesets.
void CLayoutConverter::WarnAboutProperties() {
    const auto warn = [&](const CTiledProperties& properties, std::set<QString> known,
                          const QString& strOwner) {
        QStringList unknown;
        for (const CTiledProperty& property : properties)
            if (!known.count(property.strName) && !unknown.contains(property.strName))
                unknown << property.strName;
        if (!unknown.isEmpty())
            m_result.warnings << QStringLiteral("The properties %1 of %2 are not kept.")
                                     .arg(unknown.join(QStringLiteral(", ")), strOwner);
    };
    warn(m_tiled.properties, {szKeyColorProperty, szSourceProperty}, QStringLiteral("the map"));
    for (const CTiledLayer& layer : m_tiled.layers)
        warn(layer.properties, {}, layer.strWhere);
    for (const CTiledTileset& tileset : m_tiled.tilesets) {
        const bool bTiles = tileset.strImagePath == m_strTileImage;
        warn(tileset.properties,
             bTiles ? std::set<QString>{szTileColsProperty, szTileRowsProperty}
                    : std::set<QString>{},
             tileset.strWhere);
        // The properties of all tiles are pooled, so a name found on a hundred tiles gives one
        // mention per tileset and not a hundred warnings.
        CTiledProperties tileProperties;
        for (const auto& [nId, tile] : tileset.tiles)
            tileProperties.insert(tileProperties.end(), tile.properties.begin(),
                                  tile.properties.end());
        warn(tileProperties,
             bTiles ? std::set<QString>{szAttributeProperty, szEntryProperty}
                    : std::set<QString>{szAttributeProperty, szNameProperty},
             QStringLiteral("the tiles of %1").arg(tileset.strWhere));
    }
}

// Good for one call: the steps add to members that are not cleared, and the result is moved out at
// the end. When std::nullopt is returned, the half-built map stays behind in m_result and the
// caller sees none of it.
std::optional<CTiledImport> CLayoutConverter::Convert() {
    if (!ClassifyLayers())
        return std::nullopt;
    SortTilesets();
    const CTiledTileset* pChosen = ChooseTileTileset();
    if (!pChosen || !ReadTileTilesets(*pChosen))
        return std::nullopt;

    m_result.pMap = std::make_unique<CMapData>();
    CMapData& map = *m_result.pMap;
    // Needs the grid from ReadTileTilesets, and has to come before DecodeLayer, which writes into
    // cells of this shape.
    CRawMapWriter(map).Reset({.nMapCols = m_tiled.nWidth,
                              .nMapRows = m_tiled.nHeight,
                              .nTileCols = m_grid.nTileCols,
                              .nTileRows = m_grid.nTileRows,
                              .nCellWidth = m_tiled.nTileWidth,
                              .nCellHeight = m_tiled.nTileHeight});
    // The attribute layer is last, so a map with a tile that does not fit is given up before its
    // attributes can be refused.
    for (const auto& [pszName, nShift] :
         {std::pair{szTile1Layer, TILE1_SHIFT}, std::pair{szTile2Layer, TILE2_SHIFT},
          std::pair{szObjectLayer, OBJECT_SHIFT}, std::pair{szAttributeLayer, ATTR_SHIFT}})
        if (!DecodeLayer(pszName, nShift, map))
            return std::nullopt;
    ReadTileTable(map);
    ReadKeyColor(map);

    // Not empty here: the chosen tileset has the chosen image and so is itself in the list.
    const CTiledTileset* pTiles = m_tileTilesets.front();
    map.m_strTilesetPath = m_images.StoredName(m_strTileImage, pTiles->strWhere);
    if (const auto it = m_layers.find(szWallpaperLayer); it != m_layers.end())
        m_images.ReadWallpaper(*it->second, map);
    WarnAboutProperties();
    m_result.copies = std::move(m_images.Copies());
    return std::move(m_result);
}
