// Tiled's JSON formats: maps (.tmj, .json) and tilesets (.tsj).

#include "interchangeexception.h"
#include "layerdata.h"
#include "layerpayloads.h"
#include "tiledmap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// Fills a map or tileset structure from JSON by walking the parsed document from its root down.
// Small typed getters fetch one key each: a missing or null key gives a default or an empty value,
// a value of the wrong type a refusal naming the place. Refusals are exceptions, so no caller
// checks a result for failure. A map's own fields are read before its layers, because the layer
// functions compare sizes with them and choose between chunks and a single array by bInfinite. One
// running total of cells passes by reference through all layers, nested groups included.
QJsonObject ParseObject(const QByteArray& bytes, const char* pszWhat) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        Refuse(QStringLiteral("offset %1").arg(error.offset),
               error.errorString() + QLatin1Char('.'));
    if (!document.isObject())
        Refuse(
            {},
            QStringLiteral("it is JSON but not the object of a %1.").arg(QLatin1String(pszWhat)));
    return document.object();
}

// An explicit null counts as missing and gives fDefault. A number written as a string, such as
// "32", is refused rather than converted.
double Number(const QJsonObject& object, const char* pszKey, double fDefault,
              const QString& strWhere) {
    const QJsonValue value = object.value(QLatin1String(pszKey));
    if (value.isUndefined() || value.isNull())
        return fDefault;
    if (!value.isDouble())
        Refuse(strWhere, QStringLiteral("its \"%1\" is not a number.").arg(QLatin1String(pszKey)));
    return value.toDouble();
}

// The default goes through the same range test as a value from the file. A caller can therefore
// make a key required by passing a default outside the range: with default -1 and minimum 0, a
// missing "id" is refused as -1. Fractions such as 1.5 are refused, while 2.0 is the whole number
// 2.
qint64 Whole(const QJsonObject& object, const char* pszKey, qint64 nDefault, qint64 nMin,
             qint64 nMax, const QString& strWhere) {
    const double f = Number(object, pszKey, double(nDefault), strWhere);
    if (f != std::floor(f) || f < double(nMin) || f > double(nMax))
        Refuse(strWhere, QStringLiteral("its \"%1\" %2 is not a whole number from %3 to %4.")
                             .arg(QLatin1String(pszKey))
                             .arg(f)
                             .arg(nMin)
                             .arg(nMax));
    // The range test above has to come first, since converting a double that does not fit the
    // integer type is undefined.
    return qint64(f);
}

// The limits are those of int, so negative values pass; a caller that needs a narrower range calls
// Whole itself or checks the result later.
int Int(const QJsonObject& object, const char* pszKey, int nDefault, const QString& strWhere) {
    return int(Whole(object, pszKey, nDefault, std::numeric_limits<int>::min(),
                     std::numeric_limits<int>::max(), strWhere));
}

// Missing, null and "" all come back as an empty string, so callers test isEmpty() and cannot tell
// these cases apart.
QString String(const QJsonObject& object, const char* pszKey, const QString& strWhere) {
    const QJsonValue value = object.value(QLatin1String(pszKey));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        Refuse(strWhere, QStringLiteral("its \"%1\" is not a string.").arg(QLatin1String(pszKey)));
    return value.toString();
}

// Property values are kept as text whatever their JSON type. Null, arrays and objects have no text
// form here and become an empty string instead of a refusal.
QString ValueText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // The shortest form that reads back as the same double: 0.1 becomes "0.1" and 3.0 becomes "3",
    // without trailing digits.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return {};
}

// Properties as an array of {name, type, value}, or as the name-to-value object of old maps.
CTiledProperties Properties(const QJsonObject& object, const QString& strWhere) {
    CTiledProperties properties;
    const QJsonValue value = object.value(QLatin1String("properties"));
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) {
            if (!item.isObject())
                Refuse(strWhere, QStringLiteral("one of its properties is not an object."));
            const QJsonObject property = item.toObject();
            CTiledProperty read{String(property, "name", strWhere),
                                String(property, "type", strWhere),
                                ValueText(property.value(QLatin1String("value")))};
            // A property without a type is a string, the same type that the object form below
            // gives to each of its entries.
            if (read.strType.isEmpty())
                read.strType = QStringLiteral("string");
            properties.push_back(std::move(read));
        }
    } else if (value.isObject()) {
        const QJsonObject map = value.toObject();
        // QJsonObject keeps its keys sorted, so these properties come in key order and not in the
        // order of the file. The array form above keeps the file's order, and repeated names too.
        for (auto it = map.begin(); it != map.end(); ++it)
            properties.push_back({it.key(), QStringLiteral("string"), ValueText(it.value())});
    } else if (!value.isUndefined() && !value.isNull()) {
        Refuse(strWhere, QStringLiteral("its \"properties\" are neither an array nor an object."));
    }
    return properties;
}

// A missing or null key yields an empty array, so callers can loop over the result without a test
// of their own.
QJsonArray Array(const QJsonObject& object, const char* pszKey, const QString& strWhere) {
    const QJsonValue value = object.value(QLatin1String(pszKey));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        Refuse(strWhere, QStringLiteral("its \"%1\" is not an array.").arg(QLatin1String(pszKey)));
    return value.toArray();
}

// Reads a tileset whether it is embedded in a map or the root of its own file. strFolder is the
// folder against which image references are resolved. nFirstGid is not touched, as it belongs to
// the map.
void ReadTilesetObject(const QJsonObject& object, const QString& strFolder,
                       CTiledTileset& tileset) {
    // A fault in the name itself is reported under the strWhere the caller has set; the lines
    // after it use the name.
    tileset.strName = String(object, "name", tileset.strWhere);
    tileset.strWhere = QStringLiteral("tileset '%1'").arg(tileset.strName);
    const QString& strWhere = tileset.strWhere;
    tileset.nTileWidth = Int(object, "tilewidth", 0, strWhere);
    tileset.nTileHeight = Int(object, "tileheight", 0, strWhere);
    tileset.nMargin = Int(object, "margin", 0, strWhere);
    tileset.nSpacing = Int(object, "spacing", 0, strWhere);
    tileset.strImageSource = String(object, "image", strWhere);
    tileset.strImagePath = ResolveReference(tileset.strImageSource, strFolder);
    // Without a colour the field keeps the value it had, so an empty string never reaches
    // ParseColor here.
    if (const QString strTrans = String(object, "transparentcolor", strWhere); !strTrans.isEmpty())
        tileset.trans = ParseColor(strTrans);
    // An offset that is missing or not an object is passed over, leaving tileOffset as it was.
    if (const QJsonValue offset = object.value(QLatin1String("tileoffset")); offset.isObject())
        tileset.tileOffset = QPoint(Int(offset.toObject(), "x", 0, strWhere),
                                    Int(offset.toObject(), "y", 0, strWhere));
    tileset.properties = Properties(object, strWhere);
    for (const QJsonValue& item : Array(object, "tiles", strWhere)) {
        if (!item.isObject())
            Refuse(strWhere, QStringLiteral("one of its tiles is not an object."));
        const QJsonObject tile = item.toObject();
        // The default -1 lies below the minimum 0, which makes the id required.
        const int nId = int(Whole(tile, "id", -1, 0, std::numeric_limits<int>::max(), strWhere));
        const CTiledProperties read = Properties(tile, strWhere);
        // Indexing creates the tile on first use and finds it again later, so two entries with the
        // same id end up as one tile. That is why properties are appended and not assigned.
        CTiledTile& tiled = tileset.tiles[nId];
        tiled.properties.insert(tiled.properties.end(), read.begin(), read.end());
        if (tile.contains(QLatin1String("image"))) {
            // One tile with an "image" key is enough to set this for the whole tileset.
            tileset.bTileImages = true;
            tiled.strImageSource = String(tile, "image", strWhere);
            tiled.strImagePath = ResolveReference(tiled.strImageSource, strFolder);
        }
        const QJsonArray frames = Array(tile, "animation", strWhere);
        // Only frame 0 of the animation is looked at. An empty animation leaves nFirstFrame
        // unchanged, and a frame without "tileid" means tile 0.
        if (!frames.isEmpty() && frames[0].isObject())
            tiled.nFirstFrame = int(Whole(frames[0].toObject(), "tileid", 0, 0,
                                          std::numeric_limits<int>::max(), strWhere));
    }
    // Maps before Tiled 1.2 keep tile properties by id.
    const QJsonValue old = object.value(QLatin1String("tileproperties"));
    if (old.isObject()) {
        const QJsonObject byId = old.toObject();
        for (auto it = byId.begin(); it != byId.end(); ++it) {
            bool bOk = false;
            // The keys are ids written as text. "12" gives tile 12, while "a" and "-1" are
            // refused.
            const int nId = it.key().toInt(&bOk);
            if (!bOk || nId < 0 || !it.value().isObject())
                Refuse(strWhere, QStringLiteral("its tile properties of \"%1\" are not those of a "
                                                "tile id.")
                                     .arg(it.key()));
            // Wrapping the value under "properties" lets Properties read it like any other
            // owner's. For {"5": {"solid": true}}, tile 5 gains the property solid with type
            // string and text "true", after those the "tiles" array gave it.
            QJsonObject wrapper;
            wrapper.insert(QLatin1String("properties"), it.value());
            const CTiledProperties read = Properties(wrapper, strWhere);
            CTiledProperties& properties = tileset.tiles[nId].properties;
            properties.insert(properties.end(), read.begin(), read.end());
        }
    }
}

// A tile layer's data, or a chunk's, of nCount ids.
std::vector<DWORD> ReadData(const QJsonObject& object, const QString& strEncoding,
                            const QString& strCompression, qint64 nCount,
                            const CLayerPayloads& payloads) {
    const QJsonValue data = object.value(QLatin1String("data"));
    if (strEncoding == QLatin1String("base64")) {
        // A string that Find knows stands for a payload taken out of the text, and further down
        // such a payload is decoded as a list of ids. It is therefore no base64 text, and is
        // refused like any other value that is not a string.
        if (!data.isString() || payloads.Find(data.toString()))
            Refuse({}, QStringLiteral("its base64 data is not a string."));
        return DecodeBase64Gids(data.toString().toLatin1(), strCompression, nCount);
    }
    // No encoding and "csv" are treated alike: both expect a list of ids.
    if (!strEncoding.isEmpty() && strEncoding != QLatin1String("csv"))
        Refuse({}, QStringLiteral("its data encoding \"%1\" is not one of csv and base64.")
                       .arg(strEncoding));
    // Decodes the ids straight from the extracted bytes, without building a QJsonValue for each. A
    // string that Find does not know falls through to the array test and is refused there.
    if (const QByteArrayView* pPayload = data.isString() ? payloads.Find(data.toString()) : nullptr)
        return DecodeCsvGids(*pPayload, nCount);
    if (!data.isArray())
        Refuse({}, QStringLiteral("its data is not an array of tile ids."));
    const QJsonArray ids = data.toArray();
    if (ids.size() != nCount)
        Refuse({}, QStringLiteral("its data holds %1 tile ids where the layer has %2 cells.")
                       .arg(ids.size())
                       .arg(nCount));
    std::vector<DWORD> gids;
    gids.reserve(std::size_t(nCount));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QJsonValue id = ids[i];
        // An entry that is not a number reads as -1. The upper limit is the largest value of 32
        // bits, so a gid with its highest bits set still passes and fits DWORD exactly; a double
        // holds all whole numbers of that size without loss.
        const double f = id.toDouble(-1);
        if (!id.isDouble() || f < 0 || f > 4294967295.0 || f != std::floor(f))
            Refuse({}, QStringLiteral("its entry %1 is not a tile id.").arg(i + 1));
        gids.push_back(DWORD(f));
    }
    return gids;
}

// nDepth: the groups the layers lie in.
void ReadLayers(const QJsonArray& layers, const CTiledMap& map, const QString& strFolder,
                const CLayerPayloads& payloads, qint64& nLayerCells, int nDepth,
                std::vector<CTiledLayer>& out);

// Fills layer.chunks for an infinite map and layer.gids for a finite one. Encoding and compression
// stand on the layer and hold for each of its chunks.
void ReadTileLayer(const QJsonObject& object, const CTiledMap& map, CTiledLayer& layer,
                   const CLayerPayloads& payloads, qint64& nLayerCells) {
    const QString strEncoding = String(object, "encoding", layer.strWhere);
    const QString strCompression = String(object, "compression", layer.strWhere);
    // The data's faults are the layer's.
    const auto read = [&](const QJsonObject& data, qint64 nCount) {
        // ReadData refuses without naming a place, so its exception is caught here and thrown
        // again with the layer's name, its text closed by a full stop if it has none.
        try {
            return ReadData(data, strEncoding, strCompression, nCount, payloads);
        } catch (const CInterchangeException& e) {
            QString strWhat = e.GetErrorMessage();
            if (!strWhat.endsWith(QLatin1Char('.')))
                strWhat += QLatin1Char('.');
            Refuse(layer.strWhere, strWhat);
        }
    };
    if (map.bInfinite) {
        for (const QJsonValue& item : Array(object, "chunks", layer.strWhere)) {
            if (!item.isObject())
                Refuse(layer.strWhere, QStringLiteral("one of its chunks is not an object."));
            const QJsonObject chunkObject = item.toObject();
            CTiledChunk chunk;
            chunk.nX = Int(chunkObject, "x", 0, layer.strWhere);
            chunk.nY = Int(chunkObject, "y", 0, layer.strWhere);
            chunk.nWidth = Int(chunkObject, "width", 0, layer.strWhere);
            chunk.nHeight = Int(chunkObject, "height", 0, layer.strWhere);
            // Runs before the chunk's ids are decoded, so a chunk it refuses costs no decoding.
            CheckChunk(layer, chunk, nLayerCells);
            // One factor is widened first, because the product of two ints can overflow int: 65536
            // by 65536 already does.
            chunk.gids = read(chunkObject, qint64(chunk.nWidth) * chunk.nHeight);
            layer.chunks.push_back(std::move(chunk));
        }
        return;
    }
    // A finite map must bring its ids in one piece; chunks would leave cells without a defined
    // value.
    if (object.contains(QLatin1String("chunks")))
        Refuse(layer.strWhere, QStringLiteral("its data comes in chunks, as in infinite maps."));
    CheckLayerSize(layer, Int(object, "width", 0, layer.strWhere),
                   Int(object, "height", 0, layer.strWhere), map);
    // The cells join the running total before they are decoded. A map of 100 by 50 passes 5000 for
    // each tile layer.
    CountLayerCells(layer, qint64(map.nWidth) * map.nHeight, nLayerCells);
    layer.gids = read(object, qint64(map.nWidth) * map.nHeight);
}

// Reads what all kinds of layer share first, then branches on the type. Each branch but the last
// returns, so only a tile layer reaches the end.
void ReadLayer(const QJsonObject& object, const CTiledMap& map, CTiledLayer& layer,
               const QString& strFolder, const CLayerPayloads& payloads, qint64& nLayerCells,
               int nDepth) {
    // "a layer" is the place named if the name itself is not a string, since strWhere is built
    // from the name only afterwards.
    layer.strName = String(object, "name", QStringLiteral("a layer"));
    layer.strWhere = QStringLiteral("layer '%1'").arg(layer.strName);
    const QString strType = String(object, "type", layer.strWhere);
    layer.properties = Properties(object, layer.strWhere);
    layer.fOpacity = Number(object, "opacity", 1, layer.strWhere);
    const QJsonValue visible = object.value(QLatin1String("visible"));
    // Accepts true and false as well as numbers, where 0 hides the layer. A missing key, or a
    // value of another type, takes the default 1 and so means visible.
    layer.bVisible = visible.isBool() ? visible.toBool() : visible.toDouble(1) != 0;
    layer.fOffsetX = Number(object, "offsetx", 0, layer.strWhere);
    layer.fOffsetY = Number(object, "offsety", 0, layer.strWhere);
    layer.tint = ParseTint(String(object, "tintcolor", layer.strWhere));
    if (strType == QLatin1String("imagelayer")) {
        layer.nKind = CTiledLayer::imageLayer;
        layer.strImageSource = String(object, "image", layer.strWhere);
        layer.strImagePath = ResolveReference(layer.strImageSource, strFolder);
        return;
    }
    if (strType == QLatin1String("objectgroup")) {
        layer.nKind = CTiledLayer::objectLayer;
        for (const QJsonValue& item : Array(object, "objects", layer.strWhere)) {
            ++layer.nObjects;
            // Objects are counted, not kept. The condition adds 1 for an object with a "gid" key
            // and 0 for any other, so nTileObjects never exceeds nObjects.
            layer.nTileObjects += item.isObject() && item.toObject().contains(QLatin1String("gid"));
        }
        return;
    }
    if (strType == QLatin1String("group")) {
        layer.nKind = CTiledLayer::groupLayer;
        // The depth is checked before the recursion, so that nesting too deep is refused before
        // the call stack grows with it. A group at the top level counts as depth 1.
        CheckGroupDepth(layer, nDepth + 1);
        ReadLayers(Array(object, "layers", layer.strWhere), map, strFolder, payloads, nLayerCells,
                   nDepth + 1, layer.children);
        return;
    }
    // An unknown or missing type is refused, whereas the XML reader skips elements it does not
    // know.
    if (strType != QLatin1String("tilelayer"))
        Refuse(layer.strWhere,
               QStringLiteral("its type \"%1\" is not a kind of layer.").arg(strType));

    layer.nKind = CTiledLayer::tileLayer;
    ReadTileLayer(object, map, layer, payloads, nLayerCells);
}

// Appends to out in file order. The number in the refusal counts from 1 within this list, so
// inside a group it is the place in the group and not in the map.
void ReadLayers(const QJsonArray& layers, const CTiledMap& map, const QString& strFolder,
                const CLayerPayloads& payloads, qint64& nLayerCells, int nDepth,
                std::vector<CTiledLayer>& out) {
    for (const QJsonValue& item : layers) {
        if (!item.isObject())
            Refuse(QStringLiteral("layer %1").arg(out.size() + 1),
                   QStringLiteral("it is not an object."));
        // The layer is filled in place. The reference from back() stays valid during the call,
        // because nested layers go into its own children and nothing else is added to out
        // meanwhile.
        out.emplace_back();
        ReadLayer(item.toObject(), map, out.back(), strFolder, payloads, nLayerCells, nDepth);
    }
}

} // namespace

// The payloads object lives until the layers are read, since ReadData looks up in it the data
// taken out of the text before parsing.
void ReadTmj(const QByteArray& bytes, const QString& strFolder, CTiledMap& map) {
    CLayerPayloads payloads;
    const QJsonObject root = ParseObject(payloads.ExtractFromTmj(bytes), "TMJ map");
    const QString strWhere = QStringLiteral("the map");
    // A file without a "type" is accepted as a map; only a different type is refused.
    if (const QString strType = String(root, "type", strWhere);
        !strType.isEmpty() && strType != QLatin1String("map"))
        Refuse(strWhere, QStringLiteral("its type is \"%1\", not \"map\".").arg(strType));
    map.nWidth = Int(root, "width", 0, strWhere);
    map.nHeight = Int(root, "height", 0, strWhere);
    map.nTileWidth = Int(root, "tilewidth", 0, strWhere);
    map.nTileHeight = Int(root, "tileheight", 0, strWhere);
    const QJsonValue infinite = root.value(QLatin1String("infinite"));
    // Takes a boolean or a number; a missing key gives 0, a finite map.
    map.bInfinite = infinite.isBool() ? infinite.toBool() : infinite.toDouble() != 0;
    if (const QString strOrder = String(root, "renderorder", strWhere); !strOrder.isEmpty())
        map.strRenderOrder = strOrder;
    map.backgroundColor = ParseColor(String(root, "backgroundcolor", strWhere));
    map.nHexSideLength = Int(root, "hexsidelength", 0, strWhere);
    CheckMapShape(String(root, "orientation", strWhere), String(root, "staggeraxis", strWhere),
                  String(root, "staggerindex", strWhere), map);
    map.properties = Properties(root, strWhere);

    for (const QJsonValue& item : Array(root, "tilesets", strWhere)) {
        map.tilesets.emplace_back();
        CTiledTileset& tileset = map.tilesets.back();
        tileset.strWhere = QStringLiteral("tileset %1").arg(map.tilesets.size());
        if (!item.isObject())
            Refuse(tileset.strWhere, QStringLiteral("it is not an object."));
        const QJsonObject object = item.toObject();
        // Default 0 with minimum 1 makes firstgid required. The upper limit is 268435455.
        tileset.nFirstGid = unsigned(Whole(object, "firstgid", 0, 1, 0xFFFFFFF, tileset.strWhere));
        if (const QString strSource = String(object, "source", tileset.strWhere);
            !strSource.isEmpty()) {
            // The first gid is a matter of the map, so it is put back after the external read,
            // whatever that did to the tileset.
            const unsigned nFirstGid = tileset.nFirstGid;
            ReadExternalTileset(strSource, strFolder, tileset);
            tileset.nFirstGid = nFirstGid;
        } else {
            ReadTilesetObject(object, strFolder, tileset);
        }
    }
    qint64 nLayerCells = 0;
    ReadLayers(Array(root, "layers", strWhere), map, strFolder, payloads, nLayerCells, 0,
               map.layers);
    // Has to wait until all layers are read, as only then are all chunks known.
    if (map.bInfinite)
        FinishInfiniteMap(map);
}

// The caller's strWhere is used for a fault in the name, and nFirstGid stays as the caller left
// it.
void ReadTsj(const QByteArray& bytes, const QString& strFolder, CTiledTileset& tileset) {
    const QJsonObject root = ParseObject(bytes, "TSJ tileset");
    ReadTilesetObject(root, strFolder, tileset);
}
