#include "tiledimporter.h"

#include "currentfolder.h"
#include "drawnconverter.h"
#include "fileexception.h"
#include "importimages.h"
#include "interchangeexception.h"
#include "mapdata.h"
#include "rawmapwriter.h"
#include "tiledmap.h"
#include "tiledmapping.h"
#include "workfilewriter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <set>

using namespace TiledMapping;

namespace {

QString ColorText(COLORREF clr) {
    return QLatin1Char('#') + ColorHex(clr);
}

// The attribute number a property gives, or -1 when it gives none.
int AttributeValue(const CTiledProperty& property) {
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
        return bOk && strValue.size() <= 10 ? std::optional<DWORD>(nValue) : std::nullopt;
    }
    const qint64 nValue = strValue.toLongLong(&bOk);
    if (!bOk || nValue < -2147483648LL || nValue > 4294967295LL)
        return std::nullopt;
    return DWORD(quint32(nValue));
}

// What a map in the work file's own layout has that the layout has no place for: the map
// is drawn instead (CDrawnConverter).
class CLayoutMismatch : public CInterchangeException {
public:
    using CInterchangeException::CInterchangeException;
};

[[noreturn]] void Mismatch(const QString& strWhere, const QString& strWhat) {
    throw CLayoutMismatch(strWhere + QStringLiteral(": ") + strWhat);
}

// Reads a map in the work file's own layout (the export's) cell for cell.
class CConverter {
public:
    CConverter(CTiledMap& tiled, const QString& strOutFolder)
        : m_tiled(tiled), m_images(strOutFolder) {}

    CTiledImport Convert();

private:
    void ClassifyLayers();
    void SortTilesets();
    void FindTileImage();
    int TilesetOf(DWORD dwGid) const;
    QString CellWhere(const CTiledLayer& layer, qint64 nIndex) const;
    BYTE TileNumberOf(DWORD dwGid, const CTiledLayer& layer, qint64 nIndex) const;
    BYTE AttributeOf(DWORD dwGid, const CTiledLayer& layer, qint64 nIndex) const;
    void DecodeLayer(const CTiledLayer* pLayer, int nShift, CMapData& map, bool bAttribute);
    void ReadTileTable(CMapData& map);
    void ReadKeyColor(CMapData& map);
    void WarnAboutProperties();

    CTiledMap& m_tiled;
    CImportImages m_images;
    CTiledImport m_result;
    std::map<QString, const CTiledLayer*> m_layers;
    std::vector<const CTiledTileset*> m_byFirstGid;
    QString m_strTileImage;
    std::vector<const CTiledTileset*> m_tileTilesets;
    CTileGrid m_grid;
};

void CConverter::ClassifyLayers() {
    if (m_tiled.bInfinite)
        Mismatch(QStringLiteral("the map"), QStringLiteral("it is infinite."));
    const QString tileLayers[] = {szTile1Layer, szTile2Layer, szObjectLayer, szAttributeLayer};
    for (const CTiledLayer& layer : m_tiled.layers) {
        switch (layer.nKind) {
        case CTiledLayer::tileLayer:
            if (std::find(std::begin(tileLayers), std::end(tileLayers), layer.strName) ==
                std::end(tileLayers))
                Mismatch(layer.strWhere, QStringLiteral("a work file has the tile layers Tile1, "
                                                        "Tile2, Object and Attribute only."));
            break;
        case CTiledLayer::imageLayer:
            if (layer.strName != QLatin1String(szWallpaperLayer))
                Mismatch(layer.strWhere, QStringLiteral("a work file has one image layer only, "
                                                        "named Wallpaper."));
            break;
        case CTiledLayer::objectLayer:
            Mismatch(layer.strWhere, QStringLiteral("a work file holds no object layers."));
        case CTiledLayer::groupLayer:
            Mismatch(layer.strWhere, QStringLiteral("a work file holds no group layers."));
        }
        if (layer.fOffsetX != 0 || layer.fOffsetY != 0)
            Mismatch(layer.strWhere, QStringLiteral("it is drawn at an offset."));
        if (!m_layers.emplace(layer.strName, &layer).second)
            Mismatch(layer.strWhere, QStringLiteral("it is the second layer of that name."));
    }
}

void CConverter::SortTilesets() {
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

int CConverter::TilesetOf(DWORD dwGid) const {
    const auto it = std::upper_bound(m_byFirstGid.begin(), m_byFirstGid.end(), dwGid,
                                     [](DWORD g, auto* p) { return g < p->nFirstGid; });
    return it == m_byFirstGid.begin() ? -1 : int(it - m_byFirstGid.begin()) - 1;
}

void CConverter::FindTileImage() {
    // The first tileset listed of those the tile layers draw from; failing that, the first
    // one with an image that the attribute layer does not draw from.
    const auto usedBy = [&](std::initializer_list<const char*> names) {
        std::set<int> used;
        for (const char* pszName : names) {
            const auto it = m_layers.find(pszName);
            if (it == m_layers.end())
                continue;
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
        used.erase(-1);
        return used;
    };
    const std::set<int> tileTilesets = usedBy({szTile1Layer, szTile2Layer, szObjectLayer});
    const std::set<int> attributeTilesets = usedBy({szAttributeLayer});
    const CTiledTileset* pChosen = nullptr;
    for (const CTiledTileset& tileset : m_tiled.tilesets) {
        const int t = int(std::find(m_byFirstGid.begin(), m_byFirstGid.end(), &tileset) -
                          m_byFirstGid.begin());
        const bool bCandidate =
            tileTilesets.empty() ? !attributeTilesets.count(t) &&
                                       (!tileset.strImagePath.isEmpty() || tileset.bEmbeddedImage)
                                 : tileTilesets.count(t) > 0;
        if (bCandidate) {
            pChosen = &tileset;
            break;
        }
    }
    if (!pChosen)
        Mismatch(QStringLiteral("the map"),
                 QStringLiteral("no tileset with an image is left for its tile layers."));
    if (pChosen->bEmbeddedImage)
        Refuse(pChosen->strWhere,
               QStringLiteral("its image is embedded in the map; Tarvel needs an image file."));
    if (pChosen->strImagePath.isEmpty())
        Mismatch(pChosen->strWhere, QStringLiteral("its tiles have images of their own."));
    m_strTileImage = pChosen->strImagePath;
    const CImage& image = m_images.Load(m_strTileImage, pChosen->strImageSource, pChosen->strWhere);
    const QSize size(image.GetWidth(), image.GetHeight());

    std::optional<int> tileCols, tileRows;
    const CTiledTileset* pGridFrom = nullptr;
    for (const CTiledTileset* pTileset : m_byFirstGid) {
        if (pTileset->strImagePath != m_strTileImage)
            continue;
        m_tileTilesets.push_back(pTileset);
        if (pTileset->nTileWidth != m_tiled.nTileWidth ||
            pTileset->nTileHeight != m_tiled.nTileHeight)
            Mismatch(pTileset->strWhere,
                     QStringLiteral(
                         "its tiles of %1 x %2 pixels do not match the map's cells of %3 x %4.")
                         .arg(pTileset->nTileWidth)
                         .arg(pTileset->nTileHeight)
                         .arg(m_tiled.nTileWidth)
                         .arg(m_tiled.nTileHeight));
        if (pTileset->nMargin != 0 || pTileset->nSpacing != 0)
            Mismatch(pTileset->strWhere,
                     QStringLiteral("its image has a margin of %1 and a spacing of %2 pixels.")
                         .arg(pTileset->nMargin)
                         .arg(pTileset->nSpacing));
        if (!pTileset->tileOffset.isNull() || pTileset->bTileImages)
            Mismatch(
                pTileset->strWhere,
                QStringLiteral("its tiles are drawn at an offset or have images of their own."));
        for (auto [pszName, pValue] :
             {std::pair{szTileColsProperty, &tileCols}, std::pair{szTileRowsProperty, &tileRows}}) {
            const CTiledProperty* pProperty = FindProperty(pTileset->properties, pszName);
            if (!pProperty)
                continue;
            bool bOk = false;
            const int n = pProperty->strValue.trimmed().toInt(&bOk);
            if (!bOk || n < 0 || n > 255)
                Refuse(pTileset->strWhere, QStringLiteral("its %1 \"%2\" is not a count of tiles.")
                                               .arg(QLatin1String(pszName), pProperty->strValue));
            if (*pValue && **pValue != n)
                Refuse(pTileset->strWhere, QStringLiteral("its %1 %2 differs from the %3 of %4.")
                                               .arg(QLatin1String(pszName))
                                               .arg(n)
                                               .arg(**pValue)
                                               .arg(pGridFrom->strWhere));
            *pValue = n;
            pGridFrom = pTileset;
        }
    }
    m_grid.nImageCols = size.width() / m_tiled.nTileWidth;
    m_grid.nImageRows = size.height() / m_tiled.nTileHeight;
    m_grid.nTileCols = tileCols.value_or(m_grid.nImageCols);
    m_grid.nTileRows = tileRows.value_or(m_grid.nImageRows);
    if (qint64(m_grid.nTileCols) * m_grid.nTileRows > 255)
        Mismatch(pChosen->strWhere,
                 QStringLiteral("its %1 x %2 = %3 tiles are more than the 255 of a work file's "
                                "tileset.")
                     .arg(m_grid.nTileCols)
                     .arg(m_grid.nTileRows)
                     .arg(qint64(m_grid.nTileCols) * m_grid.nTileRows));
}

QString CConverter::CellWhere(const CTiledLayer& layer, qint64 nIndex) const {
    const int nWidth = std::max(m_tiled.nWidth, 1);
    return QStringLiteral("%1, cell (%2, %3)")
        .arg(layer.strWhere)
        .arg(nIndex % nWidth)
        .arg(nIndex / nWidth);
}

BYTE CConverter::TileNumberOf(DWORD dwGid, const CTiledLayer& layer, qint64 nIndex) const {
    if (dwGid & GID_FLAGS)
        Mismatch(CellWhere(layer, nIndex),
                 QStringLiteral("its tile is flipped or rotated (gid %1).").arg(dwGid));
    const int t = TilesetOf(dwGid);
    if (t < 0)
        Refuse(CellWhere(layer, nIndex),
               QStringLiteral("its tile id %1 belongs to no tileset.").arg(dwGid));
    const CTiledTileset& tileset = *m_byFirstGid[std::size_t(t)];
    if (tileset.strImagePath != m_strTileImage)
        Mismatch(CellWhere(layer, nIndex),
                 QStringLiteral("it draws from %1 (%2) where the tile layers draw from %3; a work "
                                "file's tiles come from one image.")
                     .arg(tileset.strImageSource.isEmpty() ? QStringLiteral("tiles of their own")
                                                           : tileset.strImageSource,
                          tileset.strWhere, QFileInfo(m_strTileImage).fileName()));
    const DWORD nId = dwGid - tileset.nFirstGid;
    if (nId >= DWORD(m_grid.ImageTileCount()))
        Refuse(CellWhere(layer, nIndex),
               QStringLiteral("its tile id %1 is past the %2 tiles of %3.")
                   .arg(dwGid)
                   .arg(m_grid.ImageTileCount())
                   .arg(tileset.strWhere));
    const int n = m_grid.TileNumber(int(nId));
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

BYTE CConverter::AttributeOf(DWORD dwGid, const CTiledLayer& layer, qint64 nIndex) const {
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

void CConverter::DecodeLayer(const CTiledLayer* pLayer, int nShift, CMapData& map,
                             bool bAttribute) {
    if (!pLayer)
        return;
    // Most maps use few small ids many times over: convert each once.
    constexpr DWORD nTableSize = 1 << 16;
    std::vector<short> converted(nTableSize, -1);
    const DWORD* pGid = pLayer->gids.data();
    DWORD* pCells = CRawMapWriter(map).MapCells();
    const int nRows = map.Shape().nMapRows;
    for (int y = 0; y < nRows; ++y) {
        for (int x = 0; x < map.Shape().nMapCols; ++x, ++pGid) {
            const DWORD dwGid = *pGid;
            if (dwGid == 0)
                continue;
            BYTE n = 0;
            if (dwGid < nTableSize && converted[dwGid] >= 0) {
                n = BYTE(converted[dwGid]);
            } else {
                const qint64 i = pGid - pLayer->gids.data();
                n = bAttribute ? AttributeOf(dwGid, *pLayer, i) : TileNumberOf(dwGid, *pLayer, i);
                if (dwGid < nTableSize)
                    converted[dwGid] = n;
            }
            DWORD& dwCell = pCells[std::size_t(ColumnMajorIndex(x, y, nRows))];
            dwCell = WithCellByte(dwCell, nShift, n);
        }
    }
}

void CConverter::ReadTileTable(CMapData& map) {
    std::map<int, std::pair<DWORD, const CTiledTileset*>> entries;
    for (const CTiledTileset* pTileset : m_tileTilesets) {
        for (const auto& [nId, tile] : pTileset->tiles) {
            const CTiledProperty* pAttr = FindProperty(tile.properties, szAttributeProperty);
            const CTiledProperty* pEntry = FindProperty(tile.properties, szEntryProperty);
            if (!pAttr && !pEntry)
                continue;
            const QString strWhere =
                QStringLiteral("tile %1 of %2").arg(nId).arg(pTileset->strWhere);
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
                if (pEntry && nAttr != AttrOf(dwEntry))
                    Refuse(strWhere, QStringLiteral("its attribute %1 differs from the %2 in its "
                                                    "entry %3.")
                                         .arg(nAttr)
                                         .arg(AttrOf(dwEntry))
                                         .arg(pEntry->strValue));
                dwEntry = WithCellByte(dwEntry, ATTR_SHIFT, BYTE(nAttr));
            }
            const auto [it, bNew] = entries.emplace(n, std::pair{dwEntry, pTileset});
            if (!bNew && it->second.first != dwEntry)
                Refuse(strWhere, QStringLiteral("its tile-table entry differs from the one "
                                                "%1 gives the same tile.")
                                     .arg(it->second.second->strWhere));
        }
    }
    for (const auto& [n, entry] : entries)
        CRawMapWriter(map).TileEntry(n - 1) = entry.first;
}

void CConverter::ReadKeyColor(CMapData& map) {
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

void CConverter::WarnAboutProperties() {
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

CTiledImport CConverter::Convert() {
    ClassifyLayers();
    SortTilesets();
    FindTileImage();

    m_result.pMap = std::make_unique<CMapData>();
    CMapData& map = *m_result.pMap;
    CRawMapWriter(map).Reset({.nMapCols = m_tiled.nWidth,
                              .nMapRows = m_tiled.nHeight,
                              .nTileCols = m_grid.nTileCols,
                              .nTileRows = m_grid.nTileRows,
                              .nCellWidth = m_tiled.nTileWidth,
                              .nCellHeight = m_tiled.nTileHeight});

    const auto layer = [&](const char* pszName) -> const CTiledLayer* {
        const auto it = m_layers.find(pszName);
        return it == m_layers.end() ? nullptr : it->second;
    };
    DecodeLayer(layer(szTile1Layer), TILE1_SHIFT, map, false);
    DecodeLayer(layer(szTile2Layer), TILE2_SHIFT, map, false);
    DecodeLayer(layer(szObjectLayer), OBJECT_SHIFT, map, false);
    DecodeLayer(layer(szAttributeLayer), ATTR_SHIFT, map, true);
    ReadTileTable(map);
    ReadKeyColor(map);

    const CTiledTileset* pTiles = m_tileTilesets.front();
    map.m_strTilesetPath = m_images.StoredName(m_strTileImage, pTiles->strWhere);
    if (const auto it = m_layers.find(szWallpaperLayer); it != m_layers.end())
        m_images.ReadWallpaper(*it->second, map);
    WarnAboutProperties();
    m_result.copies = std::move(m_images.Copies());
    return std::move(m_result);
}

// Whether two paths name one file, through symbolic links too where it exists.
bool SameFile(const QString& strA, const QString& strB) {
    const QFileInfo a(strA), b(strB);
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return a.absoluteFilePath() == b.absoluteFilePath();
}

// Refuses a work file that would replace a file the map reads: the map itself, an external
// tileset, a tileset's image or the wallpaper.
void RefuseReplacingInputs(const QStringList& inputs, const QFileInfo& wok,
                           const QString& strWokPath) {
    for (const QString& strOutput : CWorkFileWriter::TrioPaths(wok.absoluteFilePath()))
        for (const QString& strInput : inputs)
            if (!strInput.isEmpty() && SameFile(strOutput, strInput))
                Refuse({}, QStringLiteral("the work file %1 would replace %2.")
                               .arg(strWokPath, QFileInfo(strInput).fileName()));
}

} // namespace

CTiledImport CTiledImporter::Plan(const CString& strInPath, const CString& strWokPath) {
    const QFileInfo in(CCurrentFolder::Resolve(strInPath));
    const QFileInfo wok(CCurrentFolder::Resolve(strWokPath));
    try {
        // Tiled reads maps gzipped whole; so do we, whatever they are called.
        QString strSuffix = in.suffix().toLower();
        if (strSuffix == QLatin1String("gz"))
            strSuffix = QFileInfo(in.completeBaseName()).suffix().toLower();
        const bool bTmx = strSuffix == QLatin1String("tmx");
        if (!bTmx && strSuffix != QLatin1String("tmj") && strSuffix != QLatin1String("json"))
            Refuse({}, QStringLiteral("it is neither a TMX (.tmx) nor a TMJ (.tmj, .json) map."));
        RefuseReplacingInputs({in.absoluteFilePath()}, wok, strWokPath);

        const QByteArray bytes = ReadTiledFile(strInPath, CCurrentFolder::Get());
        if (!QFileInfo(wok.absolutePath()).isDir())
            throw CFileException::OnOpen(CFileException::badPath, strWokPath);
        CTiledMap tiled;
        if (bTmx)
            ReadTmx(bytes, in.absolutePath(), tiled);
        else
            ReadTmj(bytes, in.absolutePath(), tiled);
        QStringList inputs;
        for (const CTiledTileset& tileset : tiled.tilesets)
            inputs << tileset.strFilePath << tileset.strImagePath;
        ForEachLayer(tiled.layers, [&](const CTiledLayer& layer) { inputs << layer.strImagePath; });
        for (const CTiledTileset& tileset : tiled.tilesets)
            for (const auto& [nId, tile] : tileset.tiles)
                inputs << tile.strImagePath;
        RefuseReplacingInputs(inputs, wok, strWokPath);
        try {
            return CConverter(tiled, wok.absolutePath()).Convert();
        } catch (const CLayoutMismatch&) {
            const QString strTileset =
                QDir(wok.absolutePath())
                    .filePath(CDrawnConverter::TilesetName(wok.completeBaseName()));
            for (const QString& strInput : inputs)
                if (!strInput.isEmpty() && SameFile(strTileset, strInput))
                    Refuse({}, QStringLiteral("its drawn tileset %1 would replace %2.")
                                   .arg(QFileInfo(strTileset).fileName(),
                                        QFileInfo(strInput).fileName()));
            return CDrawnConverter(tiled, wok.absolutePath(), wok.completeBaseName()).Convert();
        }
    } catch (const CInterchangeException& e) {
        throw CInterchangeException(
            QStringLiteral("%1 cannot be imported: %2").arg(strInPath, e.GetErrorMessage()));
    }
}

QStringList CTiledImporter::Import(const CString& strInPath, const CString& strWokPath) {
    CTiledImport plan = Plan(strInPath, strWokPath);
    // The images to copy are loaded into the map, so that the work file's writer takes them
    // along as every save does: new files only, committed with the trio or not at all.
    CMapData& map = *plan.pMap;
    for (const CTiledImport::CImageCopy& copy : plan.copies) {
        const QString strName = QFileInfo(copy.strTo).fileName();
        for (const auto& [pImage, pstrStored] :
             {std::pair{&map.m_imgTileset, &map.m_strTilesetPath},
              std::pair{&map.m_imgWallpaper, &map.m_strWallpaperPath}})
            if (*pstrStored == strName && !pImage->Load(copy.strFrom))
                throw CInterchangeException(
                    QStringLiteral("%1 cannot be imported: %2 cannot be read as an image.")
                        .arg(strInPath, copy.strFrom));
    }
    const QFileInfo wok(CCurrentFolder::Resolve(strWokPath));
    return plan.warnings + CWorkFileWriter::Write(map, wok.absolutePath(), wok.fileName(),
                                                  wok.completeBaseName(), plan.drawnTileset);
}
