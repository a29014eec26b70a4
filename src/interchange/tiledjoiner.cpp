/*
 * Joins the parts of a split map into one TMX map whose tiles stay in the parts' own tileset
 * images. Join first opens and checks the work files the index names, giving each part a range of
 * global tile ids as it goes, and then writes the tilesets, the wallpapers and the tile layers as
 * text. The ranges tie the two halves together: the layers compute their ids from the same first
 * ids that the tilesets are written with. The map and the attribute image are committed together
 * at the end.
 */
#include "tiledjoiner.h"

#include "attributetileset.h"
#include "currentfolder.h"
#include "file.h"
#include "interchangeexception.h"
#include "mapdata.h"
#include "partindex.h"
#include "rawmapwriter.h"
#include "textsink.h"
#include "tiledmap.h"
#include "tiledmapping.h"
#include "workfilereader.h"
#include "workfilewriter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace TiledMapping;

namespace {

// A part as the joined map shows it.
struct CJoinedPart {
    // In cells of the joined map, as the index gives them; a cell is looked up in pMap after
    // subtracting the top left corner.
    QRect cells;
    // Kept open until the layers are written, since the cells are read from it then.
    std::unique_ptr<CMapData> pMap;
    QString strName;    // the work file's title
    QString strTileset; // the tileset image, relative to the output's folder
    QString strWallpaper;
    // Turns a cell's tile number into the tile's id within the part's tileset image.
    CTileGrid grid;
    unsigned nFirstGid = 1; // of its opaque tileset; the keyed one follows
};

// A null pKey leaves out the transparent colour, and a default QSize, which is not valid, leaves
// out width and height.
void WriteImage(CTextSink& out, const QString& strSource, QSize size, const COLORREF* pKey) {
    out << "  <image source=\"";
    out.XmlAttribute(strSource);
    out << '"';
    if (pKey)
        out << " trans=\"" << ColorHex(*pKey).toStdString() << '"';
    if (size.isValid())
        out << " width=\"" << size.width() << "\" height=\"" << size.height() << '"';
    out << "/>\n";
}

// Leaves the tileset element open: the caller adds the image and any tile properties, then writes
// the closing tag itself.
void WriteTileset(CTextSink& out, unsigned nFirstGid, const QString& strName, QSize cell,
                  int nColumns, int nCount) {
    out << " <tileset firstgid=\"" << nFirstGid << "\" name=\"";
    out.XmlAttribute(strName);
    out << "\" tilewidth=\"" << cell.width() << "\" tileheight=\"" << cell.height()
        << "\" tilecount=\"" << nCount << "\" columns=\"" << nColumns << "\">\n";
}

} // namespace

QStringList CTiledJoiner::Join(const CString& strIndexPath, const CString& strOutPath) {
    const QFileInfo indexFile(CCurrentFolder::Resolve(strIndexPath));
    const QFileInfo out(CCurrentFolder::Resolve(strOutPath));
    try {
        if (out.suffix().toLower() != QLatin1String("tmx"))
            Refuse({}, QStringLiteral("the joined map is written as TMX (.tmx)."));
        const CPartIndex index = CPartIndex::Read(strIndexPath, CCurrentFolder::Get());
        const QDir partFolder = indexFile.absoluteDir();
        const QDir outFolder = out.absoluteDir();
        const QString strAttributeImage =
            outFolder.filePath(out.completeBaseName() + QStringLiteral("-attributes.png"));

        // The parts, each a work file beside the index, all of one cell size.
        std::vector<CJoinedPart> parts;
        // Collects each file the parts depend on, so that the outputs can be checked against them
        // before anything is opened for writing.
        QStringList ours{indexFile.absoluteFilePath()};
        unsigned nNextGid = 1;
        for (const CPartIndex::CEntry& entry : index.parts) {
            CJoinedPart part;
            part.cells = entry.cells;
            part.pMap = std::make_unique<CMapData>();
            const QString strWok = partFolder.filePath(entry.strWokName);
            CRawMapWriter(*part.pMap).OpenWorkFile(strWok);
            const CMapData& map = *part.pMap;
            const CMapShape& shape = map.Shape();
            // The layers take cells by their place in the index, so a work file of another size
            // would be read outside its cells or leave some out.
            if (QSize(shape.nMapCols, shape.nMapRows) != entry.cells.size())
                Refuse(entry.strWokName,
                       QStringLiteral("its %1 x %2 cells are not the %3 x %4 the index gives it.")
                           .arg(shape.nMapCols)
                           .arg(shape.nMapRows)
                           .arg(entry.cells.width())
                           .arg(entry.cells.height()));
            // The first part is compared with itself and passes; the later ones must match it, as
            // the joined map has one cell size for all.
            const CMapShape& first = parts.empty() ? shape : parts.front().pMap->Shape();
            if (shape.nCellWidth != first.nCellWidth || shape.nCellHeight != first.nCellHeight)
                Refuse(entry.strWokName,
                       QStringLiteral("its cells of %1 x %2 pixels are not those of the other "
                                      "parts.")
                           .arg(shape.nCellWidth)
                           .arg(shape.nCellHeight));
            const QString strTileset =
                CWorkFileReader::ResolveStoredName(partFolder.path(), map.m_strTilesetPath);
            const QString strWallpaper =
                CWorkFileReader::ResolveStoredName(partFolder.path(), map.m_strWallpaperPath);
            ours << CWorkFileWriter::TrioPaths(strWok) << strTileset << strWallpaper;
            part.strName = QFileInfo(entry.strWokName).completeBaseName();
            // The TMX refers to images relative to its own folder, which need not be the one the
            // parts are in.
            part.strTileset = outFolder.relativeFilePath(strTileset);
            // Left empty when the map stores no wallpaper name; the loop over the image layers
            // goes by this.
            if (!map.m_strWallpaperPath.isEmpty())
                part.strWallpaper = outFolder.relativeFilePath(strWallpaper);
            part.grid.nTileCols = shape.nTileCols;
            part.grid.nTileRows = shape.nTileRows;
            // Whole cells are counted: integer division drops a strip at the right or bottom
            // narrower than a cell.
            part.grid.nImageCols = map.m_imgTileset.GetWidth() / shape.nCellWidth;
            part.grid.nImageRows = map.m_imgTileset.GetHeight() / shape.nCellHeight;
            part.nFirstGid = nNextGid;
            // Each part takes two ranges of equal length, opaque then keyed. With 100 and 50 tiles
            // the first part starts at 1 and 101, the second at 201 and 251, and the attributes at
            // 301. The minimum of 1 keeps first ids distinct for an image without a single tile.
            nNextGid += 2 * unsigned(std::max(part.grid.ImageTileCount(), 1));
            parts.push_back(std::move(part));
        }
        // Both outputs are checked, as the attribute image's name is derived from the map's and
        // could also be that of a part's image.
        for (const QString& strPath : ours)
            for (const QString& strOutput : {out.absoluteFilePath(), strAttributeImage})
                if (!strPath.isEmpty() && QFileInfo(strPath).absoluteFilePath() == strOutput)
                    Refuse({}, QStringLiteral("%1 would replace %2, which the parts use.")
                                   .arg(QFileInfo(strOutput).fileName(),
                                        QFileInfo(strPath).fileName()));

        const CMapShape& shape = parts.front().pMap->Shape();
        const QSize cell(shape.nCellWidth, shape.nCellHeight);
        // Drawn and encoded in memory first, so that a failure is reported before either output
        // file is opened.
        const QImage attributes = DrawAttributeTileset(cell.width(), cell.height());
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (attributes.isNull() || !QImageWriter(&buffer, "png").write(attributes))
            Refuse({}, QStringLiteral("the attribute tileset's image cannot be drawn."));
        CFile file;
        file.Open(out.fileName(), CFile::modeWrite, out.absolutePath());
        CFile imageFile;
        imageFile.Open(QFileInfo(strAttributeImage).fileName(), CFile::modeWrite,
                       out.absolutePath());
        imageFile.Write(png.constData(), std::size_t(png.size()));

        CTextSink sink(file);
        sink << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" "
                "orientation=\"orthogonal\" renderorder=\"right-down\" width=\""
             << index.size.width() << "\" height=\"" << index.size.height() << "\" tilewidth=\""
             << cell.width() << "\" tileheight=\"" << cell.height()
             << "\" backgroundcolor=\"#ffffff\" infinite=\"0\">\n";
        for (const CJoinedPart& part : parts) {
            const QSize image(part.pMap->m_imgTileset.GetWidth(),
                              part.pMap->m_imgTileset.GetHeight());
            const int nCount = part.grid.ImageTileCount();
            WriteTileset(sink, part.nFirstGid, part.strName, cell, part.grid.nImageCols, nCount);
            WriteImage(sink, part.strTileset, image, nullptr);
            sink << " </tileset>\n";
            // The same image a second time, now with the part's key colour as transparent. Tile1
            // takes its ids from the opaque tileset, Tile2 and Object theirs from this one. The
            // offset must be computed exactly as in the layers below.
            WriteTileset(sink, part.nFirstGid + unsigned(std::max(nCount, 1)),
                         part.strName + QStringLiteral(" keyed"), cell, part.grid.nImageCols,
                         nCount);
            // The mask keeps the red, green and blue bytes of the COLORREF and clears the top one.
            const COLORREF clrKey = part.pMap->m_clrTileKey & 0x00FFFFFF;
            WriteImage(sink, part.strTileset, image, &clrKey);
            sink << " </tileset>\n";
        }
        const unsigned nAttributeGid = nNextGid;
        WriteTileset(sink, nAttributeGid, QStringLiteral("Attributes"), cell, nAttributeColumns,
                     nAttributeTiles);
        WriteImage(sink, QFileInfo(strAttributeImage).fileName(),
                   QSize(nAttributeColumns * cell.width(),
                         nAttributeTiles / nAttributeColumns * cell.height()),
                   nullptr);
        // Starts at 1 because attribute 0 means none: the layer writes such cells as empty, so
        // tile 0 needs no property.
        for (int n = 1; n < nAttributeTiles; ++n)
            sink << "  <tile id=\"" << n << "\"><properties><property name=\""
                 << szAttributeProperty << "\" type=\"int\" value=\"" << n
                 << "\"/></properties></tile>\n";
        sink << " </tileset>\n";

        // Written ahead of the tile layers because Tiled draws layers in file order, the first at
        // the bottom.
        for (const CJoinedPart& part : parts) {
            if (part.strWallpaper.isEmpty())
                continue;
            // Offsets are in pixels, so a part starting at column 32 with cells 32 wide gets
            // offsetx 1024. The opacity is the alpha byte as a fraction: 51 / 255 gives 0.2.
            sink << " <imagelayer name=\"" << szWallpaperLayer << ' ' << part.strName.toStdString()
                 << "\" offsetx=\"" << part.cells.left() * cell.width() << "\" offsety=\""
                 << part.cells.top() * cell.height() << "\" opacity=\""
                 << QString::number(BYTE(part.pMap->m_nWallpaperAlpha) / 255.0, 'g',
                                    QLocale::FloatingPointShortest)
                        .toStdString()
                 << "\">\n";
            // The empty size leaves width and height out of the image element.
            WriteImage(sink, part.strWallpaper, {}, nullptr);
            sink << " </imagelayer>\n";
        }

        // Each cell from the part it lies in; what a part's tileset does not hold is empty.
        std::vector<const CJoinedPart*> owner(
            std::size_t(index.size.width()) * std::size_t(index.size.height()), nullptr);
        // QRect's bottom and right are inclusive, hence <=. The rectangles must lie within the
        // index's size, or the writes would leave the vector. A cell no part covers keeps its null
        // pointer and comes out empty.
        for (const CJoinedPart& part : parts)
            for (int y = part.cells.top(); y <= part.cells.bottom(); ++y)
                for (int x = part.cells.left(); x <= part.cells.right(); ++x)
                    owner[std::size_t(y) * std::size_t(index.size.width()) + std::size_t(x)] =
                        &part;
        qint64 nLost = 0;
        // One cell value holds all four layers, a byte each at its own shift. The order here is
        // the drawing order from the bottom up; the attributes come last and are hidden.
        constexpr std::array<std::pair<const char*, int>, 4> layers{
            {{szTile1Layer, TILE1_SHIFT},
             {szTile2Layer, TILE2_SHIFT},
             {szObjectLayer, OBJECT_SHIFT},
             {szAttributeLayer, ATTR_SHIFT}}};
        for (const auto& [pszName, nShift] : layers) {
            sink << " <layer name=\"" << pszName << "\" width=\"" << index.size.width()
                 << "\" height=\"" << index.size.height() << '"'
                 << (nShift == ATTR_SHIFT ? " visible=\"0\"" : "")
                 << ">\n  <data encoding=\"csv\">\n";
            for (int y = 0; y < index.size.height(); ++y) {
                std::string row;
                for (int x = 0; x < index.size.width(); ++x) {
                    const CJoinedPart* pPart =
                        owner[std::size_t(y) * std::size_t(index.size.width()) + std::size_t(x)];
                    DWORD dwGid = 0;
                    if (pPart) {
                        const BYTE n = CellByte(
                            pPart->pMap->MapCell(x - pPart->cells.left(), y - pPart->cells.top()),
                            nShift);
                        if (nShift == ATTR_SHIFT) {
                            // Attribute n is tile id n of the shared tileset: with nAttributeGid
                            // 301, attribute 5 is written as 306. Id 0 in the CSV is Tiled's empty
                            // cell.
                            dwGid = n ? nAttributeGid + n : 0;
                        } else if (n) {
                            // A negative id means that the part's tileset image does not hold tile
                            // n.
                            const int nId = pPart->grid.TiledId(n);
                            const unsigned nTileset =
                                nShift == TILE1_SHIFT
                                    ? pPart->nFirstGid
                                    : pPart->nFirstGid +
                                          unsigned(std::max(pPart->grid.ImageTileCount(), 1));
                            nLost += nId < 0;
                            // For a part with first id 201 and 50 tiles, id 7 becomes 208 on Tile1
                            // and 201 + 50 + 7 = 258 on Tile2 or Object.
                            dwGid = nId < 0 ? 0 : nTileset + unsigned(nId);
                        }
                    }
                    row += std::to_string(dwGid);
                    if (x + 1 < index.size.width())
                        row += ',';
                }
                // In Tiled's CSV a comma separates all values, across line ends too, so each row
                // but the last ends in one.
                sink << std::string_view(row) << (y + 1 < index.size.height() ? ",\n" : "\n");
            }
            sink << "</data>\n </layer>\n";
        }
        sink << "</map>\n";
        // The sink's remaining text has to reach the file before the commit, or the map would be
        // cut short.
        sink.Flush();
        CFile::CommitTogether({&imageFile, &file});
        QStringList warnings;
        if (nLost > 0)
            warnings << QStringLiteral("%1 cells use tiles their part's tileset image does not "
                                       "hold; they are left empty.")
                            .arg(nLost);
        return warnings;
    } catch (const CInterchangeException& e) {
        throw CInterchangeException(
            QStringLiteral("%1 cannot be joined: %2").arg(strIndexPath, e.GetErrorMessage()));
    }
}
