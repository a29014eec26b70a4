// Tiled's XML formats: maps (.tmx) and tilesets (.tsx).

#include "interchangeexception.h"
#include "layerdata.h"
#include "layerpayloads.h"
#include "tiledmap.h"

#include <QXmlStreamReader>

#include <functional>

namespace {

// Reads a map or tileset in one forward pass of a single stream reader, whose position all methods
// share. A method that reads an element starts on its start tag, takes any attributes first and
// leaves the reader on the matching end tag, so that the caller's loop finds the next sibling.
// These loops end on a syntax error just as on an end tag; the error stays in the reader until a
// CheckSyntax call turns it into a refusal, at the latest in ReadToEnd. ReadLayers calls itself
// for groups, and tile layers pass through ReadTileLayer and ReadLayerData to DecodeData, which
// yields the gids.
class CTmxReader {
public:
    CTmxReader(const QByteArray& bytes, const QString& strFolder, const CLayerPayloads& payloads)
        : m_xml(bytes), m_strFolder(strFolder), m_payloads(payloads) {}

    void ReadMapFile(CTiledMap& map);
    void ReadTilesetFile(CTiledTileset& tileset);

private:
    // Gives the place the reader has reached, which moves on with each read. Callers that want an
    // element's own line must take it before reading its content.
    QString Line() const { return QStringLiteral("line %1").arg(m_xml.lineNumber()); }
    [[noreturn]] void RefuseSyntax() const;
    // Reads past the root element's end to the end of the file.
    void ReadToEnd();
    // Needed after a loop whose end means something, because readNextStartElement() returns false
    // and atEnd() returns true on an error as well.
    void CheckSyntax() const {
        if (m_xml.hasError())
            RefuseSyntax();
    }
    // The root element, which must be pszName.
    void ReadRoot(const char* pszName, const char* pszWhat);

    int Int(const char* pszName, int nDefault, const QString& strWhere) const;
    double Double(const char* pszName, double fDefault, const QString& strWhere) const;
    // A missing attribute and an empty one both give an empty string. It works only while the
    // reader stands on the start tag.
    QString Text(const char* pszName) const {
        return m_xml.attributes().value(QLatin1String(pszName)).toString();
    }

    void ReadMap(CTiledMap& map);
    // Reads the layers among the elements of a map or group; readOther reads any other
    // element it knows (returning true) at the reader's current start element.
    void ReadLayers(const CTiledMap& map, std::vector<CTiledLayer>& layers, qint64& nLayerCells,
                    const std::function<bool()>& readOther);
    void ReadObjectLayer(CTiledLayer& layer);
    // bInMap tells a tileset inside a map, which needs a firstgid and may refer to an external
    // file, from the root of a tileset file, where neither attribute is looked at.
    void ReadTileset(CTiledTileset& tileset, bool bInMap);
    void ReadTilesetImage(CTiledTileset& tileset);
    // Skips an <image>'s content; whether it holds the image's data.
    bool SkipImage();
    void ReadTile(CTiledTileset& tileset);
    // Returns the list instead of filling a field, so each caller decides whether to append to
    // properties it has or to replace them.
    CTiledProperties ReadProperties();
    void ReadTileLayer(const CTiledMap& map, CTiledLayer& layer, qint64& nLayerCells);
    void ReadLayerData(CTiledLayer& layer, const CTiledMap& map, qint64& nLayerCells);
    // The ids of data or of a chunk in it, as text in strEncoding or as <tile> elements.
    std::vector<DWORD> DecodeData(const CTiledLayer& layer, const QString& strEncoding,
                                  const QString& strCompression, const QString& strText,
                                  std::vector<DWORD>& tiles, qint64 nCount);
    void ReadImageLayer(CTiledLayer& layer);

    QXmlStreamReader m_xml;
    QString m_strFolder;
    // Held by reference, so the payloads must outlive the reader.
    const CLayerPayloads& m_payloads;
    int m_nGroupDepth = 0; // of the group being read
};

void CTmxReader::RefuseSyntax() const {
    // Most of Qt's texts end in a full stop; some do not.
    QString strWhy = m_xml.errorString();
    if (!strWhy.endsWith(QLatin1Char('.')))
        strWhy += QLatin1Char('.');
    Refuse(QStringLiteral("line %1, column %2").arg(m_xml.lineNumber()).arg(m_xml.columnNumber()),
           strWhy);
}

// Leaves the reader on the root's start tag, ready for its attributes.
void CTmxReader::ReadRoot(const char* pszName, const char* pszWhat) {
    if (!m_xml.readNextStartElement()) {
        // A syntax error before the first element also ends up here, and is reported as such
        // rather than as an empty document.
        CheckSyntax();
        Refuse({}, QStringLiteral("it holds no XML element."));
    }
    if (m_xml.name() != QLatin1String(pszName))
        Refuse(Line(),
               QStringLiteral("its root element is <%1>, not the <%2> of a %3.")
                   .arg(m_xml.name().toString(), QLatin1String(pszName), QLatin1String(pszWhat)));
}

// Only a missing attribute takes the default. One that is present but empty has a non-null view,
// fails to convert and is refused. Spaces around the digits are allowed, so " 12 " gives 12, while
// "1.5" and numbers too large for int are refused.
int CTmxReader::Int(const char* pszName, int nDefault, const QString& strWhere) const {
    const QStringView text = m_xml.attributes().value(QLatin1String(pszName));
    if (text.isNull())
        return nDefault;
    bool bOk = false;
    const int n = text.trimmed().toInt(&bOk);
    if (!bOk)
        Refuse(strWhere, QStringLiteral("its %1 \"%2\" is not a whole number.")
                             .arg(QLatin1String(pszName), text.toString()));
    return n;
}

// Follows the same rule as Int for missing and empty attributes. The decimal point is a dot
// whatever the system's locale.
double CTmxReader::Double(const char* pszName, double fDefault, const QString& strWhere) const {
    const QStringView text = m_xml.attributes().value(QLatin1String(pszName));
    if (text.isNull())
        return fDefault;
    bool bOk = false;
    const double f = text.trimmed().toDouble(&bOk);
    if (!bOk)
        Refuse(strWhere, QStringLiteral("its %1 \"%2\" is not a number.")
                             .arg(QLatin1String(pszName), text.toString()));
    return f;
}

// The steps depend on the reader's position: ReadRoot stops on the root's start tag, ReadMap goes
// on to its end, and ReadToEnd reads the rest. Without the last step, a syntax error that ended a
// loop in ReadMap could pass unnoticed.
void CTmxReader::ReadMapFile(CTiledMap& map) {
    ReadRoot("map", "TMX map");
    ReadMap(map);
    ReadToEnd();
}

void CTmxReader::ReadTilesetFile(CTiledTileset& tileset) {
    ReadRoot("tileset", "TSX tileset");
    ReadTileset(tileset, false);
    ReadToEnd();
}

void CTmxReader::ReadToEnd() {
    // What follows the root element must be well-formed too: comments at the most.
    while (!m_xml.atEnd())
        m_xml.readNext();
    // Catches errors met here and any that ended an earlier loop, as the reader keeps its error
    // and atEnd() is then true at once.
    CheckSyntax();
}

// The attributes are read before the first child, as moving on replaces them. The sizes and
// bInfinite must also be set before ReadLayers, which measures each tile layer against them.
void CTmxReader::ReadMap(CTiledMap& map) {
    const QString strWhere = QStringLiteral("the map (%1)").arg(Line());
    map.nWidth = Int("width", 0, strWhere);
    map.nHeight = Int("height", 0, strWhere);
    map.nTileWidth = Int("tilewidth", 0, strWhere);
    map.nTileHeight = Int("tileheight", 0, strWhere);
    map.bInfinite = Int("infinite", 0, strWhere) != 0;
    if (const QString strOrder = Text("renderorder"); !strOrder.isEmpty())
        map.strRenderOrder = strOrder;
    map.backgroundColor = ParseColor(Text("backgroundcolor"));
    map.nHexSideLength = Int("hexsidelength", 0, strWhere);
    // Comes after the sizes and the hex side length are stored, since it is handed the map along
    // with the three texts.
    CheckMapShape(Text("orientation"), Text("staggeraxis"), Text("staggerindex"), map);

    qint64 nLayerCells = 0;
    // Map children come in any order, so tilesets and properties are picked up between the layers.
    // Returning false leaves the reader where it is, and ReadLayers then tries the element as a
    // layer.
    ReadLayers(map, map.layers, nLayerCells, [&] {
        if (m_xml.name() == QLatin1String("properties")) {
            const CTiledProperties properties = ReadProperties();
            map.properties.insert(map.properties.end(), properties.begin(), properties.end());
            return true;
        }
        if (m_xml.name() == QLatin1String("tileset")) {
            map.tilesets.emplace_back();
            ReadTileset(map.tilesets.back(), true);
            return true;
        }
        return false;
    });
    if (map.bInfinite)
        FinishInfiniteMap(map);
}

void CTmxReader::ReadLayers(const CTiledMap& map, std::vector<CTiledLayer>& layers,
                            qint64& nLayerCells, const std::function<bool()>& readOther) {
    while (m_xml.readNextStartElement()) {
        const QStringView name = m_xml.name();
        // Must not move the reader when it returns false, because name and the attributes are
        // still used below. When it returns true it has read the element to its end.
        if (readOther())
            continue;
        CTiledLayer layer;
        if (name == QLatin1String("layer"))
            layer.nKind = CTiledLayer::tileLayer;
        else if (name == QLatin1String("imagelayer"))
            layer.nKind = CTiledLayer::imageLayer;
        else if (name == QLatin1String("objectgroup"))
            layer.nKind = CTiledLayer::objectLayer;
        else if (name == QLatin1String("group"))
            layer.nKind = CTiledLayer::groupLayer;
        else {
            // Elements unknown here are passed over with all their content, so they do not stop
            // the import.
            m_xml.skipCurrentElement();
            continue;
        }
        // The attributes common to all kinds are taken here, before the switch, since each case
        // reads on to the layer's end tag.
        layer.strName = Text("name");
        layer.strWhere = QStringLiteral("layer '%1' (%2)").arg(layer.strName, Line());
        layer.fOpacity = Double("opacity", 1, layer.strWhere);
        layer.bVisible = Int("visible", 1, layer.strWhere) != 0;
        layer.fOffsetX = Double("offsetx", 0, layer.strWhere);
        layer.fOffsetY = Double("offsety", 0, layer.strWhere);
        layer.tint = ParseTint(Text("tintcolor"));
        switch (layer.nKind) {
        case CTiledLayer::tileLayer:
            ReadTileLayer(map, layer, nLayerCells);
            break;
        case CTiledLayer::imageLayer:
            ReadImageLayer(layer);
            break;
        case CTiledLayer::objectLayer:
            ReadObjectLayer(layer);
            break;
        case CTiledLayer::groupLayer:
            // The depth is raised and checked before going down, which bounds the recursion. It is
            // lowered again after the group's end, so sibling groups have the same depth: two
            // groups side by side at the top are both at 1.
            CheckGroupDepth(layer, ++m_nGroupDepth);
            // Within a group only properties are read besides layers; a tileset there is skipped
            // like an unknown element.
            ReadLayers(map, layer.children, nLayerCells, [&] {
                if (m_xml.name() != QLatin1String("properties"))
                    return false;
                layer.properties = ReadProperties();
                return true;
            });
            --m_nGroupDepth;
            break;
        }
        // A layer joins the list only once it is wholly read, so a refusal leaves no half-filled
        // entry behind.
        layers.push_back(std::move(layer));
    }
}

// Counts the objects without keeping them. The gid attribute must be looked at before the element
// is skipped, as skipping moves the reader to its end tag.
void CTmxReader::ReadObjectLayer(CTiledLayer& layer) {
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == QLatin1String("object")) {
            ++layer.nObjects;
            layer.nTileObjects += m_xml.attributes().hasAttribute(QLatin1String("gid"));
            m_xml.skipCurrentElement();
        } else if (m_xml.name() == QLatin1String("properties")) {
            layer.properties = ReadProperties();
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

void CTmxReader::ReadTileset(CTiledTileset& tileset, bool bInMap) {
    // Kept from the start tag, so that the final strWhere names that line too.
    const QString strLine = Line();
    // A provisional place for faults in firstgid, until the name is known.
    tileset.strWhere = QStringLiteral("the tileset of %1").arg(strLine);
    if (bInMap) {
        const QStringView firstGid = m_xml.attributes().value(QLatin1String("firstgid"));
        bool bOk = false;
        tileset.nFirstGid = firstGid.trimmed().toUInt(&bOk);
        // A missing firstgid is an empty text, which does not convert, so it is refused together
        // with 0 and negative numbers.
        if (!bOk || tileset.nFirstGid == 0)
            Refuse(tileset.strWhere,
                   QStringLiteral("its firstgid \"%1\" is not a tile id from 1.").arg(firstGid));
        if (const QString strSource = Text("source"); !strSource.isEmpty()) {
            // The map decides the first gid, so it is saved and put back around the external read.
            const unsigned nFirstGid = tileset.nFirstGid;
            ReadExternalTileset(strSource, m_strFolder, tileset);
            tileset.nFirstGid = nFirstGid;
            // The element still has to be read to its end although nothing in it is used;
            // otherwise the caller's loop would go on inside it.
            m_xml.skipCurrentElement();
            return;
        }
    }
    tileset.strName = Text("name");
    tileset.strWhere = QStringLiteral("tileset '%1' (%2)").arg(tileset.strName, strLine);
    tileset.nTileWidth = Int("tilewidth", 0, tileset.strWhere);
    tileset.nTileHeight = Int("tileheight", 0, tileset.strWhere);
    tileset.nMargin = Int("margin", 0, tileset.strWhere);
    tileset.nSpacing = Int("spacing", 0, tileset.strWhere);
    while (m_xml.readNextStartElement()) {
        const QStringView name = m_xml.name();
        if (name == QLatin1String("image"))
            ReadTilesetImage(tileset);
        else if (name == QLatin1String("tileoffset")) {
            // Both attributes must be read before the skip on the next line moves the reader off
            // them.
            tileset.tileOffset =
                QPoint(Int("x", 0, tileset.strWhere), Int("y", 0, tileset.strWhere));
            m_xml.skipCurrentElement();
        } else if (name == QLatin1String("tile"))
            ReadTile(tileset);
        else if (name == QLatin1String("properties"))
            tileset.properties = ReadProperties();
        else
            m_xml.skipCurrentElement();
    }
}

void CTmxReader::ReadTilesetImage(CTiledTileset& tileset) {
    tileset.strImageSource = Text("source");
    tileset.strImagePath = ResolveReference(tileset.strImageSource, m_strFolder);
    if (const QString strTrans = Text("trans"); !strTrans.isEmpty())
        tileset.trans = ParseColor(strTrans);
    // SkipImage has to stand on the left of the &&: it moves the reader past the image, and with
    // the operands swapped an image with a source would never be skipped. An image counts as
    // embedded only if it has data and names no source.
    tileset.bEmbeddedImage = SkipImage() && tileset.strImageSource.isEmpty();
}

// Reads on to the image's end tag in any case, so the caller must have taken the attributes
// before.
bool CTmxReader::SkipImage() {
    bool bData = false;
    while (m_xml.readNextStartElement()) {
        bData = bData || m_xml.name() == QLatin1String("data");
        m_xml.skipCurrentElement();
    }
    return bData;
}

void CTmxReader::ReadTile(CTiledTileset& tileset) {
    const int nId = Int("id", -1, tileset.strWhere);
    // The default -1 sends a missing id the same way as a negative one.
    if (nId < 0)
        Refuse(tileset.strWhere, QStringLiteral("a tile of %1 has no id from 0.").arg(Line()));
    // Indexing creates the tile or finds the one already there, so a second <tile> with the same
    // id adds its properties to the first.
    CTiledTile& tile = tileset.tiles[nId];
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == QLatin1String("properties")) {
            const CTiledProperties read = ReadProperties();
            tile.properties.insert(tile.properties.end(), read.begin(), read.end());
        } else if (m_xml.name() == QLatin1String("image")) {
            tileset.bTileImages = true;
            tile.strImageSource = Text("source");
            tile.strImagePath = ResolveReference(tile.strImageSource, m_strFolder);
            // As in ReadTilesetImage, SkipImage comes first so that it runs whether or not there
            // is a source.
            if (SkipImage() && tile.strImageSource.isEmpty())
                Refuse(tileset.strWhere,
                       QStringLiteral("the image of its tile %1 is embedded in the map; Tarvel "
                                      "needs an image file.")
                           .arg(nId));
        } else if (m_xml.name() == QLatin1String("animation")) {
            while (m_xml.readNextStartElement()) {
                // A negative nFirstFrame means that no frame has been taken yet, so later frames
                // are only skipped. Clamping keeps that test right: a tileid of -3 is stored as 0,
                // and the next frame does not replace it.
                if (tile.nFirstFrame < 0 && m_xml.name() == QLatin1String("frame"))
                    tile.nFirstFrame = std::max(0, Int("tileid", 0, tileset.strWhere));
                m_xml.skipCurrentElement();
            }
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

CTiledProperties CTmxReader::ReadProperties() {
    CTiledProperties properties;
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() != QLatin1String("property")) {
            m_xml.skipCurrentElement();
            continue;
        }
        // The name and type are copied before the value is read, since reading the element's text
        // leaves its start tag.
        CTiledProperty property{Text("name"), Text("type"), {}};
        if (property.strType.isEmpty())
            property.strType = QStringLiteral("string");
        // Tests for presence and not for content: value="" is a true empty value, and the
        // element's text is then not consulted.
        if (m_xml.attributes().hasAttribute(QLatin1String("value"))) {
            property.strValue = Text("value");
            m_xml.skipCurrentElement();
        } else {
            // Text of several lines, or the members of a class value (not kept).
            property.strValue = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
        }
        properties.push_back(std::move(property));
    }
    return properties;
}

// Only a finite map has its layer size checked and its cells counted here; in an infinite map this
// happens chunk by chunk in ReadLayerData.
void CTmxReader::ReadTileLayer(const CTiledMap& map, CTiledLayer& layer, qint64& nLayerCells) {
    if (!map.bInfinite) {
        CheckLayerSize(layer, Int("width", 0, layer.strWhere), Int("height", 0, layer.strWhere),
                       map);
        CountLayerCells(layer, qint64(map.nWidth) * map.nHeight, nLayerCells);
    }
    bool bData = false;
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == QLatin1String("data")) {
            // A second block would overwrite the ids of the first, or in an infinite map add its
            // chunks to them.
            if (bData)
                Refuse(layer.strWhere, QStringLiteral("it has a second <data> at %1.").arg(Line()));
            ReadLayerData(layer, map, nLayerCells);
            bData = true;
        } else if (m_xml.name() == QLatin1String("properties")) {
            layer.properties = ReadProperties();
        } else {
            m_xml.skipCurrentElement();
        }
    }
    // Must precede the test for missing data: a syntax error ends the loop too, and would
    // otherwise be reported as a layer without <data>.
    CheckSyntax();
    if (!bData)
        Refuse(layer.strWhere, QStringLiteral("it has no <data>."));
}

// Gathers character text and <tile> elements side by side, and leaves it to DecodeData to pick by
// encoding. In an infinite map only what stands inside a chunk counts.
void CTmxReader::ReadLayerData(CTiledLayer& layer, const CTiledMap& map, qint64& nLayerCells) {
    const QString strEncoding = Text("encoding");
    const QString strCompression = Text("compression");
    if (!strEncoding.isEmpty() && strEncoding != QLatin1String("csv") &&
        strEncoding != QLatin1String("base64"))
        Refuse(layer.strWhere,
               QStringLiteral("its data encoding \"%1\" is not one of csv and base64.")
                   .arg(strEncoding));
    const qint64 nCount = map.bInfinite ? 0 : qint64(map.nWidth) * map.nHeight;
    QString strText;
    std::vector<DWORD> tiles;
    // Takes the gid of the <tile> the reader stands on and appends it to tiles. The limit is
    // tested before appending, so the list never grows past the expected cells.
    const auto readTile = [&](qint64 nLimit) {
        if (qint64(tiles.size()) == nLimit)
            Refuse(layer.strWhere,
                   QStringLiteral("it has more <tile> elements than its %1 cells.").arg(nLimit));
        const QStringView gid = m_xml.attributes().value(QLatin1String("gid"));
        // A missing gid means an empty cell and gives 0 without converting. A gid that is present
        // must convert, so gid="" is refused.
        bool bOk = gid.isNull();
        const uint nGid = bOk ? 0 : gid.trimmed().toUInt(&bOk);
        if (!bOk)
            Refuse(layer.strWhere, QStringLiteral("the gid \"%1\" of %2 is not a tile id.")
                                       .arg(gid.toString(), Line()));
        tiles.push_back(nGid);
    };
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        // Each child element is read to its own end below, so the first end tag met here is that
        // of <data>.
        if (token == QXmlStreamReader::EndElement)
            break;
        if (token == QXmlStreamReader::Characters) {
            // The reader may deliver the text in several pieces, for instance around a comment, so
            // they are joined.
            strText += m_xml.text();
        } else if (token == QXmlStreamReader::StartElement) {
            if (m_xml.name() == QLatin1String("chunk")) {
                if (!map.bInfinite)
                    Refuse(layer.strWhere,
                           QStringLiteral("its data comes in chunks, as in infinite maps."));
                CTiledChunk chunk;
                const QString strWhere =
                    QStringLiteral("%1, chunk at %2").arg(layer.strWhere, Line());
                chunk.nX = Int("x", 0, strWhere);
                chunk.nY = Int("y", 0, strWhere);
                chunk.nWidth = Int("width", 0, strWhere);
                chunk.nHeight = Int("height", 0, strWhere);
                // Comes before the content is read, so a refused chunk is never gathered.
                CheckChunk(layer, chunk, nLayerCells);
                const qint64 nChunkCount = qint64(chunk.nWidth) * chunk.nHeight;
                QString strChunkText;
                std::vector<DWORD> chunkTiles;
                // readTile writes to tiles, so an empty list is swapped in for the chunk and the
                // outer one set aside. The swap after decoding brings it back, and each chunk thus
                // starts from nothing.
                std::swap(tiles, chunkTiles);
                while (!m_xml.atEnd()) {
                    const QXmlStreamReader::TokenType chunkToken = m_xml.readNext();
                    if (chunkToken == QXmlStreamReader::EndElement)
                        break;
                    if (chunkToken == QXmlStreamReader::Characters)
                        strChunkText += m_xml.text();
                    else if (chunkToken == QXmlStreamReader::StartElement) {
                        // With an encoding given, the ids come from the text, and <tile> elements
                        // are skipped without being read.
                        if (m_xml.name() == QLatin1String("tile") && strEncoding.isEmpty())
                            readTile(nChunkCount);
                        m_xml.skipCurrentElement();
                    }
                }
                // A file broken off inside the chunk is reported as a syntax error, not as a wrong
                // number of ids.
                CheckSyntax();
                chunk.gids = DecodeData(layer, strEncoding, strCompression, strChunkText, tiles,
                                        nChunkCount);
                std::swap(tiles, chunkTiles);
                layer.chunks.push_back(std::move(chunk));
                // The chunk's end tag has been read already. Falling through to the skip below
                // would swallow what follows it in <data>.
                continue;
            }
            if (m_xml.name() == QLatin1String("tile") && strEncoding.isEmpty() && !map.bInfinite)
                readTile(nCount);
            m_xml.skipCurrentElement();
        }
    }
    CheckSyntax();
    if (!map.bInfinite)
        layer.gids = DecodeData(layer, strEncoding, strCompression, strText, tiles, nCount);
}

// Turns one block of data into exactly nCount ids when it holds <tile> elements: 255 elements for
// a chunk of 16 by 16 are refused, since 256 are needed. The list is moved out, so the caller's
// tiles must not be read afterwards.
std::vector<DWORD> CTmxReader::DecodeData(const CTiledLayer& layer, const QString& strEncoding,
                                          const QString& strCompression, const QString& strText,
                                          std::vector<DWORD>& tiles, qint64 nCount) {
    try {
        if (strEncoding.isEmpty()) {
            if (qint64(tiles.size()) != nCount)
                Refuse({}, QStringLiteral("it has %1 <tile> elements for its %2 cells")
                               .arg(tiles.size())
                               .arg(nCount));
            return std::move(tiles);
        }
        // The text may be a key that stands for data extracted before parsing; the bytes behind it
        // are then decoded in its place. Text without such a match is decoded as it is.
        if (const QByteArrayView* pPayload = m_payloads.Find(strText))
            return strEncoding == QLatin1String("csv")
                       ? DecodeCsvGids(*pPayload, nCount)
                       : DecodeBase64Gids(pPayload->toByteArray(), strCompression, nCount);
        if (strEncoding == QLatin1String("csv"))
            return DecodeCsvGids(strText, nCount);
        return DecodeBase64Gids(strText.toLatin1(), strCompression, nCount);
    } catch (const CInterchangeException& e) {
        // The refusal above names no place and has no closing full stop; both are added here.
        Refuse(layer.strWhere, e.GetErrorMessage() + QLatin1Char('.'));
    }
}

void CTmxReader::ReadImageLayer(CTiledLayer& layer) {
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == QLatin1String("image")) {
            layer.strImageSource = Text("source");
            layer.strImagePath = ResolveReference(layer.strImageSource, m_strFolder);
            // SkipImage stands first so that the reader leaves the image even when a source is
            // given.
            if (SkipImage() && layer.strImageSource.isEmpty())
                Refuse(layer.strWhere, QStringLiteral("its image is embedded in the map; Tarvel "
                                                      "needs an image file."));
        } else if (m_xml.name() == QLatin1String("properties")) {
            layer.properties = ReadProperties();
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

} // namespace

// The payloads and the reduced text are both declared before the reader, so they last as long as
// it uses them. The reader works on the reduced text and gets the layer data through the payloads.
void ReadTmx(const QByteArray& bytes, const QString& strFolder, CTiledMap& map) {
    CLayerPayloads payloads;
    const QByteArray structure = payloads.ExtractFromTmx(bytes);
    CTmxReader(structure, strFolder, payloads).ReadMapFile(map);
}

// A tileset has no layer data, but the reader needs a payloads object to refer to, so it gets an
// empty one.
void ReadTsx(const QByteArray& bytes, const QString& strFolder, CTiledTileset& tileset) {
    const CLayerPayloads none;
    CTmxReader(bytes, strFolder, none).ReadTilesetFile(tileset);
}
