// Reads Tarvel's exports with Debian's libtiled, TMX through its own reader and TMJ through
// Tiled's JSON plugin, and checks every tile layer's gids against what loaders.mjs worked out
// from the work file, and the keyed tiles' pixels against the tileset image: the key colour
// transparent (by the transparent colour, or the alpha tiles' own alpha), every other pixel
// as Tarvel draws it.
//
//     libtiledcheck libtiled-expected.json
#include "gidmapper.h"
#include "map.h"
#include "mapformat.h"
#include "pluginmanager.h"
#include "tile.h"
#include "tilelayer.h"
#include "tileset.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// Counted across the exports; it decides the closing line and the exit status, so a failure in one
// file does not stop the others from being read.
int failures = 0;

void Fail(const QString& file, const QString& what) {
    ++failures;
    std::fprintf(stderr, "FAIL %s: libtiled, %s\n", qPrintable(file), qPrintable(what));
}

// A missing layer or one of the wrong size is reported and the next one looked at, but the first
// wrong cell ends the check of this file, so that one shifted layer does not print thousands of
// lines.
void CheckLayers(const Tiled::Map& map, const QJsonObject& expected, const QString& file) {
    // The mapper numbers the tiles from the map's own tilesets in their order, which turns
    // libtiled's cells back into the gids a map file holds.
    const Tiled::GidMapper gids(map.tilesets());
    for (const char* name : {"Tile1", "Tile2", "Object", "Attribute"}) {
        Tiled::Layer* layer = map.findLayer(QLatin1String(name), Tiled::Layer::TileLayerType);
        if (!layer) {
            Fail(file, QStringLiteral("no layer %1").arg(QLatin1String(name)));
            continue;
        }
        const Tiled::TileLayer& tiles = *layer->asTileLayer();
        const QJsonArray want = expected[QLatin1String(name)].toArray();
        // This also guards the index below. A layer name missing from the JSON gives an empty
        // array and is reported here.
        if (want.size() != tiles.width() * tiles.height()) {
            Fail(file, QStringLiteral("layer %1 has %2 x %3 cells")
                           .arg(QLatin1String(name))
                           .arg(tiles.width())
                           .arg(tiles.height()));
            continue;
        }
        for (int y = 0; y < tiles.height(); ++y)
            for (int x = 0; x < tiles.width(); ++x) {
                const Tiled::Cell& cell = tiles.cellAt(x, y);
                // An empty cell belongs to no tileset, so it is taken as gid 0 without asking the
                // mapper.
                const unsigned gid = cell.isEmpty() ? 0 : gids.cellToGid(cell);
                // The expected gids run row by row: in a layer 20 cells wide, cell (3, 2) is entry
                // 2 * 20 + 3 = 43.
                const unsigned wanted = unsigned(want[y * tiles.width() + x].toInt());
                if (gid != wanted) {
                    Fail(file, QStringLiteral("layer %1, cell %2, %3 is %4, not %5")
                                   .arg(QLatin1String(name))
                                   .arg(x)
                                   .arg(y)
                                   .arg(gid)
                                   .arg(wanted));
                    return;
                }
            }
    }
}

// Each tile of the keyed tileset against its rectangle of the work file's tileset image.
void CheckKeyedPixels(const Tiled::Map& map, const QJsonObject& expected, const QString& file) {
    // RGB32 pixels read back with alpha 255, so they compare directly with opaque ARGB32 pixels
    // and with the key made by qRgb.
    const QImage original =
        QImage(expected["tileset"].toString()).convertToFormat(QImage::Format_RGB32);
    const QJsonArray key = expected["key"].toArray();
    const QRgb rgbKey = qRgb(key[0].toInt(), key[1].toInt(), key[2].toInt());
    const int width = expected["cellWidth"].toInt(), height = expected["cellHeight"].toInt();
    // The keyed tileset is taken as the second of exactly three, so another count is refused
    // before it is indexed.
    if (map.tilesets().size() != 3 || original.isNull()) {
        Fail(file, QStringLiteral("no keyed tileset, or no tileset image"));
        return;
    }
    const Tiled::Tileset& keyed = *map.tilesets()[1];
    int checked = 0;
    for (const Tiled::Tile* tile : keyed.tiles()) {
        const QImage pixels = tile->image().toImage().convertToFormat(QImage::Format_ARGB32);
        // Ids count from 0 along the rows: in 3 columns of 16 x 16 cells, tile 7 is in column 1
        // and row 2, so its rectangle starts at (16, 32).
        const int left = tile->id() % keyed.columnCount() * width;
        const int top = tile->id() / keyed.columnCount() * height;
        // Without this check the loops below could read past the edge of a smaller tile.
        if (pixels.size() != QSize(width, height)) {
            Fail(file, QStringLiteral("keyed tile %1 is not a cell's size").arg(tile->id()));
            return;
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb want = original.pixel(left + x, top + y);
                const QRgb got = pixels.pixel(x, y);
                // For a key pixel just the alpha counts, whatever colour lies under it; another
                // pixel has to match in colour and be fully opaque.
                const bool ok = want == rgbKey ? qAlpha(got) == 0 : got == want;
                if (!ok) {
                    Fail(file, QStringLiteral("keyed tile %1, pixel %2, %3 is #%4, not %5")
                                   .arg(tile->id())
                                   .arg(x)
                                   .arg(y)
                                   .arg(got, 8, 16, QLatin1Char('0'))
                                   .arg(want == rgbKey ? QStringLiteral("transparent")
                                                       : QStringLiteral("#%1").arg(
                                                             want, 8, 16, QLatin1Char('0'))));
                    return;
                }
            }
        ++checked;
    }
    // A tileset without tiles would pass the loop with nothing compared, so that counts as a
    // failure.
    if (checked == 0)
        Fail(file, QStringLiteral("the keyed tileset has no tiles"));
}

} // namespace

// Ends with 0 when everything agrees, 1 when something differs or cannot be read, and 2 when the
// argument is wrong or its file cannot be opened.
int main(int argc, char** argv) {
    // Tile images are pixmaps, which Qt supports only once a GUI application object exists.
    QGuiApplication app(argc, argv);
    // This has to come before the first readMap: the TMJ reader is a plugin, and without it those
    // exports could not be read.
    Tiled::PluginManager::instance()->loadPlugins();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (argc != 2 || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "usage: libtiledcheck libtiled-expected.json\n");
        return 2;
    }
    const QJsonArray exports = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue& value : exports) {
        const QJsonObject expected = value.toObject();
        const QString path = expected["file"].toString();
        QString error;
        const std::unique_ptr<Tiled::Map> map = Tiled::readMap(path, &error);
        if (!map) {
            // An unreadable export has no layers to check, so it is counted and the loop goes on
            // with the next one.
            Fail(path, QStringLiteral("not read: ") + error);
            continue;
        }
        CheckLayers(*map, expected["layers"].toObject(), path);
        CheckKeyedPixels(*map, expected, path);
    }
    std::printf("%d exports read by libtiled: %s\n", int(exports.size()),
                failures ? qPrintable(QStringLiteral("%1 failures").arg(failures))
                         : "all as the work files say");
    return failures ? 1 : 0;
}
