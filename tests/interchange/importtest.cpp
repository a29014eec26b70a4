// The import of maps from outside: every form Tiled writes is read, and whatever a work
// file cannot hold is refused with what and where, writing nothing.

#include "currentfolder.h"
#include "exception.h"
#include "layerencoding.h"
#include "mapfixture.h"
#include "rawmapwriter.h"
#include "tempfolder.h"
#include "tiledexporter.h"
#include "tiledimporter.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

using MapFixture::FilesIn;
using namespace LayerEncoding;

using Mutation = std::function<QString(QString)>;

// Replaces the first occurrence and leaves later ones alone. Text that is not found throws, so a
// case whose pattern no longer fits the exported map fails loudly instead of importing an
// unchanged one.
Mutation Replace(const QString& strFrom, const QString& strTo) {
    // Captures by value: the returned function outlives the call, so references to the arguments
    // would dangle.
    return [=](QString str) {
        const qsizetype i = str.indexOf(strFrom);
        if (i < 0)
            throw std::runtime_error("mutation does not apply: " + strFrom.toStdString());
        return str.replace(i, strFrom.size(), strTo);
    };
}
// Unlike Replace, this changes every occurrence and does not complain when there is none. The
// cases use it for the image path of the tilesets, where one changed name and one unchanged would
// test something else.
Mutation ReplaceAll(const QString& strFrom, const QString& strTo) {
    return [=](QString str) { return str.replace(strFrom, strTo); };
}
// As Replace, but finds its place by a regular expression. The first match is cut out by position,
// so the new text goes in literally and a backslash or digit in it has no special meaning.
Mutation ReplacePattern(const QString& strPattern, const QString& strTo) {
    return [=](QString str) {
        const QRegularExpressionMatch match = QRegularExpression(strPattern).match(str);
        if (!match.hasMatch())
            throw std::runtime_error("mutation does not apply: " + strPattern.toStdString());
        return str.replace(match.capturedStart(), match.capturedLength(), strTo);
    };
}
// The first layer's data (Tile1's) replaced by other TMX <data>.
Mutation Tile1Data(const QString& strData) {
    // The pattern stops at the next opening angle bracket, so it cannot run on into a later layer.
    // An empty strData removes the element altogether, which is how the layer without data is
    // made.
    return ReplacePattern(QStringLiteral("<data encoding=\"csv\">[^<]*</data>"), strData);
}
// Takes bytes that are already compressed: pszCompression merely names the method in the attribute
// and may disagree with the bytes, as the cases with corrupt data need. Null leaves the attribute
// out.
QString Base64Data(const QByteArray& bytes, const char* pszCompression = nullptr) {
    return QStringLiteral("<data encoding=\"base64\"%1>%2</data>")
        .arg(pszCompression ? QStringLiteral(" compression=\"%1\"").arg(pszCompression) : QString(),
             QString::fromLatin1(bytes.toBase64()));
}
// The second mutation works on the result of the first. Order matters, because each may replace
// the first occurrence it finds in the text as it then stands.
Mutation Both(Mutation a, Mutation b) {
    return [=](const QString& str) { return b(a(str)); };
}

// One row of a refusal table: mutate turns a good exported map into a bad one, and ExpectRefused
// looks for each expected part in the message.
struct Case {
    const char* pszWhat;
    Mutation mutate;
    QStringList expected; // parts of the message after "IN cannot be imported: "
};

// Each test starts from one example work file, exported to both TMX and TMJ. Tests alter that
// text, import it from in/ into out/, and check either the message and an empty out/ or the files
// written. An unaltered map must come back as the trio it was exported from.
class ImportTest : public testing::Test {
protected:
    void SetUp() override {
        // Relative names such as in/case.tmx are used from here on, in the calls and in the
        // expected messages, so the temporary folder has to be the current one before anything is
        // saved or exported.
        CCurrentFolder::Set(folder.path());
        CMapData map;
        // The generator has a fixed seed, so the map is the same in each test. The cases rely on
        // that: they search for exact text such as the cell word 0x01003300 or a first tile id of
        // 0.
        MapFixture::MakeExample(map, rng);
        // Set before saving, so that the exports carry a Wallpaper image layer for the wallpaper
        // cases to alter.
        map.m_strWallpaperPath = "wall.png";
        MapFixture::Save(map, folder.path(), "level",
                         MapFixture::TilesetImage(10, 10, 16, 16, map.m_clrTileKey, rng),
                         MapFixture::WallpaperImage(map, rng));
        // The work file and its images stay in the parent folder, which is why the exported maps
        // name them as ../tiles.png and ../wall.png.
        QDir(folder.path()).mkdir("in");
        QDir(folder.path()).mkdir("out");
        for (const char* pszFormat : {"tmx", "tmj"}) {
            const QString strOut = QStringLiteral("in/level.") + pszFormat;
            // An empty list means the export had nothing to warn about, so a later difference
            // comes from the mutation or the import.
            EXPECT_EQ(CTiledExporter::Export("level.wok", strOut), QStringList());
            (QLatin1String(pszFormat) == QLatin1String("tmx") ? tmx : tmj) =
                QString::fromUtf8(folder.read(strOut));
        }
    }
    // Runs before the fixture's members are destroyed, so the current folder is no longer the
    // temporary one when that goes away.
    void TearDown() override { CCurrentFolder::Set(strOldFolder); }

    // Imports strText as in/NAME into out/level.wok; the message of the refusal, or "".
    QString ImportText(const QString& strText, const QString& strName) {
        folder.write("in/" + strName, strText.toUtf8());
        // The warnings Import returns are dropped here, so an empty result means accepted, not
        // free of warnings. Tests that check warnings call Import themselves.
        return MapFixture::ErrorOf(
            [&] { CTiledImporter::Import("in/" + strName, "out/level.wok"); });
    }

    // Applies the mutation, imports the result and checks the message piece by piece, then that
    // nothing was written. The folder out/ must be empty beforehand, so a test that has imported
    // something successfully has to clear it first.
    void ExpectRefused(const QString& strBase, const QString& strName, const Case& c) {
        SCOPED_TRACE(c.pszWhat);
        const QString strMessage = ImportText(c.mutate(strBase), strName);
        const QString strPrefix = "in/" + strName + " cannot be imported: ";
        // A file that was not found is reported by its own name, without the prefix naming the
        // map, so cases whose first expected part ends that way skip this check.
        if (!c.expected.isEmpty() && !c.expected[0].endsWith(" was not found.")) {
            EXPECT_TRUE(strMessage.startsWith(strPrefix)) << strMessage.toStdString();
        }
        // Parts are searched for rather than the whole message compared, so a case can stop at
        // "(line " and leave out a line number that would shift with the exported text.
        for (const QString& strPart : c.expected)
            EXPECT_TRUE(strMessage.contains(strPart))
                << strMessage.toStdString() << "\nlacks: " << strPart.toStdString();
        // Exactly one full stop must end the message. Two would show that a message already
        // complete was wrapped in another sentence.
        EXPECT_TRUE(strMessage.endsWith('.') && !strMessage.endsWith(".."))
            << strMessage.toStdString();
        // A refusal may come late, after tilesets and some layers have been read, and still may
        // not leave a partial work file.
        EXPECT_EQ(FilesIn(folder.file("out")), QStringList());
    }

    // The trio in out/ is the one exported.
    void ExpectSameTrio() {
        // Compared byte for byte with the files SetUp saved, so a tile number, attribute or path
        // that changed on the way out and back in shows up.
        for (const char* pszName : {"level.wok", "level.map", "level.tile"})
            EXPECT_EQ(folder.read(QStringLiteral("out/") + pszName), folder.read(pszName))
                << pszName;
    }

    TempFolder folder;
    // Initialised when the fixture is constructed, before SetUp changes the current folder, so it
    // holds the folder to go back to.
    QString strOldFolder = CCurrentFolder::Get();
    std::mt19937 rng{11};
    // The exported maps as text. Mutations return altered copies, so one case cannot affect the
    // next.
    QString tmx, tmj;
};

// Each row breaks one thing in the exported TMX. The message must say what is wrong and where: the
// layer or tileset by name, the line, and the cell or entry where there is one.
TEST_F(ImportTest, TmxThatAWorkFileCannotHoldIsRefusedWithWhatAndWhere) {
    // The map has 30 x 30 = 900 cells and a tile id takes 4 bytes, so 3600 zero bytes are a
    // complete, valid layer of empty cells. Cases built on it fail for their compression alone.
    const QByteArray zeros(900 * 4, '\0');
    // Files in an image's place that are not images, as a clone or a download leaves them.
    folder.write("lfs.png", "version https://git-lfs.github.com/spec/v1\noid sha256:"
                            "4d7a214614ab2935c943f9e0ff69d22eadbb8f32b1258daaa5e2ca24d17e2393\n"
                            "size 12345\n");
    // The page starts with an empty line, so it must be recognised as HTML even when the markup
    // does not begin at the first byte.
    folder.write("page.png", "\n<!DOCTYPE html>\n<html><body>Not found</body></html>\n");
    // Plain text that is neither a Git LFS pointer nor HTML, for the more general of the three
    // messages.
    folder.write("notes.png", "tiles drawn by hand, 16 x 16\n");
    // Ids in a map are the tileset's firstgid plus the tile's number from 0. With firstgid 10, id
    // 5 comes before the first tileset. With the next tileset moved from 101 to 150, id 120 still
    // falls to 'tiles' as its tile 119, past its 100. With tile_cols cut to 5, id 8 is tile 7, in
    // column 7 of the image's 10 and so outside the grid. An attribute of 52 clashes with
    // 0x01003300, whose second lowest byte 0x33 is 51.
    const Case cases[] = {
        {"not XML", [](QString) { return QStringLiteral("hello"); }, {"line 1, column 1: "}},
        {"cut short",
         [](QString s) { return s.left(s.size() / 2); },
         {"Premature end of document."}},
        {"a second root element",
         [](QString s) { return s + QStringLiteral("<map/>\n"); },
         {"Extra content at end of document."}},
        {"not a map",
         Both(Replace("<map ", "<mop "), Replace("</map>", "</mop>")),
         {"line 2: its root element is <mop>, not the <map> of a TMX map."}},
        {"isometric",
         Replace("orientation=\"orthogonal\"", "orientation=\"isometric\""),
         {"the map: its orientation is \"isometric\"; Tarvel's maps are orthogonal."}},
        {"oversized",
         Replace("width=\"30\" height=\"30\" tilewidth",
                 "width=\"4096\" height=\"4096\" tilewidth"),
         {"the map: its 4096 x 4096 cells are more than the 4194304 a work file made here may "
          "hold."}},
        {"no cell size",
         Replace("tilewidth=\"16\" tileheight=\"16\" backgroundcolor",
                 "tilewidth=\"0\" tileheight=\"16\" backgroundcolor"),
         {"the map: its tiles of 0 x 16 pixels are smaller than a pixel."}},
        {"width not a number",
         Replace("width=\"30\" height=\"30\" tilewidth", "width=\"x\" height=\"30\" tilewidth"),
         {"the map (line 2): its width \"x\" is not a whole number."}},
        {"a tile of no tileset",
         Both(Replace("firstgid=\"1\"", "firstgid=\"10\""),
              Replace("<data encoding=\"csv\">\n0,", "<data encoding=\"csv\">\n5,")),
         {"layer 'Tile1' (line ", "cell (0, 0): its tile id 5 belongs to no tileset."}},
        {"an id past the tileset",
         Both(Replace("firstgid=\"101\"", "firstgid=\"150\""),
              Replace("<data encoding=\"csv\">\n0,", "<data encoding=\"csv\">\n120,")),
         {"cell (0, 0): its tile id 120 is past the 100 tiles of tileset 'tiles' (line 7)."}},
        {"tiles from two images",
         Both(Replace(" <imagelayer",
                      " <tileset firstgid=\"1000\" name=\"other\" tilewidth=\"16\" "
                      "tileheight=\"16\"><image source=\"other.png\"/></tileset>\n <imagelayer"),
              Replace("<data encoding=\"csv\">\n0,", "<data encoding=\"csv\">\n1000,")),
         {"layer 'Tile1' (line ", "cell (0, 0): tileset 'other' (line ",
          "its image other.png is missing."}},
        {"a tile count that is not one",
         Replace("name=\"tile_cols\" type=\"int\" value=\"10\"",
                 "name=\"tile_cols\" type=\"int\" value=\"x\""),
         {"tileset 'tiles' (line 7): its tile_cols \"x\" is not a count of tiles."}},
        {"a tile outside the grid",
         Both(Replace("name=\"tile_cols\" type=\"int\" value=\"10\"",
                      "name=\"tile_cols\" type=\"int\" value=\"5\""),
              Replace("<data encoding=\"csv\">\n0,", "<data encoding=\"csv\">\n8,")),
         {"cell (0, 0): its tile 7 of tileset 'tiles' (line 7) lies outside the 5 x 10 tiles the "
          "work file uses."}},
        {"too few ids",
         ReplacePattern(",\\d+\\n</data>", "\n</data>"),
         {"layer 'Tile1' (line ", "its data holds 899 tile ids where the layer has 900 cells."}},
        {"too many ids",
         Replace("\n</data>", ",1\n</data>"),
         {"its data holds more than the layer's 900 cells."}},
        {"not an id",
         Replace("<data encoding=\"csv\">\n0,", "<data encoding=\"csv\">\nx,"),
         {"its entry 1 is not a tile id."}},
        {"an id past 32 bits",
         Replace("<data encoding=\"csv\">\n0,", "<data encoding=\"csv\">\n4294967296,"),
         {"its entry 1 is larger than a tile id."}},
        {"a layer of another size",
         Replace("name=\"Tile1\" width=\"30\"", "name=\"Tile1\" width=\"31\""),
         {"layer 'Tile1' (line ", "it is 31 x 30 cells in a map of 30 x 30."}},
        {"a layer without data", Tile1Data(""), {"layer 'Tile1' (line ", "it has no <data>."}},
        {"an unknown encoding",
         Replace("<data encoding=\"csv\">", "<data encoding=\"hex\">"),
         {"its data encoding \"hex\" is not one of csv and base64."}},
        {"base64 of part of an id",
         Tile1Data(Base64Data(QByteArray(10, '\0'))),
         {"its data is 10 bytes long, not a whole number of tile ids."}},
        {"base64 of two ids",
         Tile1Data(Base64Data(QByteArray(8, '\0'))),
         {"its data holds 2 tile ids where the layer has 900 cells."}},
        {"not base64",
         Tile1Data("<data encoding=\"base64\">!!!!</data>"),
         {"its data is not base64."}},
        {"a decompression bomb",
         Tile1Data(Base64Data(Deflate(QByteArray(900 * 4 * 1000, '\0'), false), "zlib")),
         {"its data inflates to more than the layer's 900 tile ids."}},
        {"a gzip bomb",
         Tile1Data(Base64Data(Deflate(QByteArray(900 * 4 + 1, '\0'), true), "gzip")),
         {"its data inflates to more than the layer's 900 tile ids."}},
        {"a cut zlib stream",
         Tile1Data(Base64Data(Deflate(zeros, false).left(8), "zlib")),
         {"its compressed data ends early."}},
        {"junk after a complete zlib stream",
         Tile1Data(Base64Data(Deflate(zeros, false) + "junk", "zlib")),
         {"layer 'Tile1' (line ", "its compressed data is followed by 4 bytes that are not part "
                                  "of it."}},
        {"junk after a complete gzip stream",
         Tile1Data(Base64Data(Deflate(zeros, true) + QByteArray(3, '\0'), "gzip")),
         {"its compressed data is followed by 3 bytes that are not part of it."}},
        {"not zlib",
         Tile1Data(Base64Data("not zlib data at all", "zlib")),
         {"its compressed data is corrupt (incorrect header check)."}},
        {"too little inflated",
         Tile1Data(Base64Data(Deflate(QByteArray(8, '\0'), true), "gzip")),
         {"its data holds 2 tile ids where the layer has 900 cells."}},
        {"a damaged zstd stream",
         Tile1Data(Base64Data(Zstd(zeros).left(12), "zstd")),
         {"layer 'Tile1' (line ", "its compressed data ends early."}},
        {"not zstd",
         Tile1Data(Base64Data("not zstd data at all", "zstd")),
         {"its compressed data is corrupt (Unknown frame descriptor)."}},
        {"a zstd bomb",
         Tile1Data(Base64Data(Zstd(QByteArray(900 * 4 * 1000, '\0')), "zstd")),
         {"its data inflates to more than the layer's 900 tile ids."}},
        {"another compression",
         Tile1Data(Base64Data(zeros, "lz4")),
         {"its compression \"lz4\" is not one of zlib, gzip and zstd."}},
        {"chunks",
         Tile1Data("<data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"16\" "
                   "height=\"16\">0</chunk></data>"),
         {"its data comes in chunks, as in infinite maps."}},
        {"too many tile elements",
         Tile1Data("<data>" + QString("<tile/>").repeated(901) + "</data>"),
         {"it has more <tile> elements than its 900 cells."}},
        {"too few tile elements",
         Tile1Data("<data><tile/><tile gid=\"1\"/><tile/></data>"),
         {"it has 3 <tile> elements for its 900 cells."}},
        {"a tile element's gid",
         Tile1Data("<data><tile gid=\"-1\"/></data>"),
         {"the gid \"-1\" of line "}},
        {"a missing tileset image",
         ReplaceAll("source=\"../tiles.png\"", "source=\"../gone.png\""),
         {"tileset 'tiles' (line 7): its image ../gone.png is missing."}},
        {"a tileset image that is none",
         ReplaceAll("source=\"../tiles.png\"", "source=\"../level.wok\""),
         {"tileset 'tiles' (line 7): its image ../level.wok cannot be read as an image."}},
        {"a tileset image that is a Git LFS pointer",
         ReplaceAll("source=\"../tiles.png\"", "source=\"../lfs.png\""),
         {"tileset 'tiles' (line 7): its image ../lfs.png is a Git LFS pointer, not the image; "
          "run git lfs pull."}},
        {"a tileset image that is an HTML page",
         ReplaceAll("source=\"../tiles.png\"", "source=\"../page.png\""),
         {"tileset 'tiles' (line 7): its image ../page.png is an HTML page, not an image."}},
        {"a tileset image that is text",
         ReplaceAll("source=\"../tiles.png\"", "source=\"../notes.png\""),
         {"tileset 'tiles' (line 7): its image ../notes.png is text, not an image."}},
        {"a tileset image that is a folder",
         ReplaceAll("source=\"../tiles.png\"", "source=\"../out\""),
         {"tileset 'tiles' (line 7): its image ../out cannot be read as an image."}},
        {"an embedded tileset image",
         Replace("<image source=\"../tiles.png\" width=\"160\" height=\"160\"/>",
                 "<image format=\"png\" width=\"160\" height=\"160\"><data "
                 "encoding=\"base64\">iVBORw0KGgo=</data></image>"),
         {"tileset 'tiles' (line 7): its image is embedded in the map; Tarvel needs an image "
          "file."}},
        {"a missing wallpaper",
         Replace("source=\"../wall.png\"", "source=\"../gone.png\""),
         {"layer 'Wallpaper' (line ", "its image ../gone.png is missing."}},
        {"an embedded wallpaper",
         Replace("<image source=\"../wall.png\"", "<image source=\"\"><data>x</data></image><x"),
         {"layer 'Wallpaper' (line ",
          "its image is embedded in the map; Tarvel needs an image file."}},
        {"an opacity past 1",
         Replace("opacity=\"0.5019607843137255\"", "opacity=\"1.5\""),
         {"layer 'Wallpaper' (line ", "its opacity 1.5 lies outside 0 to 1."}},
        {"an attribute tile without its number",
         Replace("<property name=\"attribute\" type=\"int\" value=\"5\"/>", ""),
         {"layer 'Attribute' (line ", "its tile 5 of tileset 'Attributes' (line ",
          ") carries no attribute property."}},
        {"an attribute that is no number",
         Replace("<property name=\"attribute\" type=\"int\" value=\"5\"/>",
                 "<property name=\"attribute\" value=\"five\"/>"),
         {"its tile 5 of tileset 'Attributes' (line ",
          ") has the attribute \"five\", not a number from 0 to 255."}},
        {"an entry that is no cell word",
         Replace("value=\"0x01003300\"", "value=\"zz\""),
         {"tile 0 of tileset 'tiles' (line 7): its entry \"zz\" is not a 32-bit cell word."}},
        {"an attribute at odds with its entry",
         Replace("<property name=\"attribute\" type=\"int\" value=\"51\"/>",
                 "<property name=\"attribute\" type=\"int\" value=\"52\"/>"),
         {"tile 0 of tileset 'tiles' (line 7): its attribute 52 differs from the 51 in its entry "
          "0x01003300."}},
        {"two key colours",
         Replace("<image source=\"../tiles.png\" width",
                 "<image source=\"../tiles.png\" trans=\"00ff00\" width"),
         {"tileset 'tiles keyed' (line ",
          "its transparent colour #ff00ff differs from #00ff00 of tileset 'tiles' (line 7); a work "
          "file has one key colour."}},
        {"a key colour that is none",
         Replace("value=\"#ffff00ff\"", "value=\"red\""),
         {"the map: its key_color \"red\" is not a colour."}},
        {"no firstgid",
         Replace("firstgid=\"1\"", "firstgid=\"0\""),
         {"the tileset of line 7: its firstgid \"0\" is not a tile id from 1."}},
        {"a firstgid twice",
         Replace("firstgid=\"101\"", "firstgid=\"1\""),
         {"its firstgid 1 is that of tileset 'tiles' (line 7) as well."}},
        {"a missing external tileset",
         ReplacePattern("<tileset firstgid=\"1\"[\\s\\S]*?</tileset>",
                        "<tileset firstgid=\"1\" source=\"gone.tsx\"/>"),
         {"gone.tsx was not found."}},
    };
    // All rows share one file name and one empty out/. A row that wrongly succeeds therefore
    // leaves files behind that make the rows after it fail too, so look at the first failure.
    for (const Case& c : cases)
        ExpectRefused(tmx, "case.tmx", c);
}

// The TMJ counterpart. Messages name layers and tilesets without a line number, and a cut file is
// reported by its offset.
TEST_F(ImportTest, TmjThatAWorkFileCannotHoldIsRefusedWithWhatAndWhere) {
    // Replaces the first data array in the file, that of Tile1, together with the csv encoding if
    // it follows. A case can then give its own encoding without the object holding the key twice.
    const auto data = [&](const QString& strData) {
        return ReplacePattern("\"data\":\\[[^\\]]*\\](,\\s*\"encoding\":\"csv\")?",
                              "\"data\":" + strData);
    };
    // Rows about one bad id fill up to 900 entries, such as 1 + 899 or 2 + 898, so that the count
    // is right and the id is what is refused. The 65 nested groups are one past the limit of 64.
    // Where a value changes its type, the old array is moved under an unused key x, which keeps
    // the JSON well formed. The map's own width is found by the closing brace on the next line,
    // which tells it from the width of a layer.
    const Case cases[] = {
        {"cut short", [](QString s) { return s.left(s.size() / 2); }, {"offset "}},
        {"not an object",
         [](QString) { return QStringLiteral("[1, 2]"); },
         {"it is JSON but not the object of a TMJ map."}},
        {"another type",
         Replace("\"type\":\"map\"", "\"type\":\"tileset\""),
         {"the map: its type is \"tileset\", not \"map\"."}},
        {"a width that is no number",
         Replace("\"width\":30\n}", "\"width\":\"x\"\n}"),
         {"the map: its \"width\" is not a number."}},
        {"a width that is no whole number",
         Replace("\"width\":30\n}", "\"width\":2.5\n}"),
         {"the map: its \"width\" 2.5 is not a whole number from "}},
        {"an unknown kind of layer",
         Replace("\"type\":\"tilelayer\"", "\"type\":\"foo\""),
         {"layer 'Tile1': its type \"foo\" is not a kind of layer."}},
        {"a layer of another size",
         Replace("\"name\":\"Tile1\",\"opacity\":1,\"type\":\"tilelayer\",\"visible\":true,"
                 "\"width\":30,",
                 "\"name\":\"Tile1\",\"opacity\":1,\"type\":\"tilelayer\",\"visible\":true,"
                 "\"width\":31,"),
         {"cannot be imported: layer 'Tile1': it is 31 x 30 cells in a map of 30 x 30."}},
        {"data that is no array",
         data("{}"),
         {"layer 'Tile1': its data is not an array of tile ids."}},
        {"too few ids",
         data("[0, 1]"),
         {"layer 'Tile1': its data holds 2 tile ids where the layer has 900 cells."}},
        {"a negative id",
         data("[-1" + QString(",0").repeated(899) + "]"),
         {"layer 'Tile1': its entry 1 is not a tile id."}},
        {"a fraction",
         data("[0, 1.5" + QString(",0").repeated(898) + "]"),
         {"layer 'Tile1': its entry 2 is not a tile id."}},
        {"a string id",
         data("[\"1\"" + QString(",0").repeated(899) + "]"),
         {"layer 'Tile1': its entry 1 is not a tile id."}},
        {"chunks",
         Replace("{\"data\":[", "{\"chunks\":[],\"data\":["),
         {"layer 'Tile1': its data comes in chunks, as in infinite maps."}},
        {"base64 that is no string",
         Both(Replace("{\"data\":[", "{\"encoding\":\"base64\",\"data\":["),
              Replace("\"encoding\":\"csv\",", "")),
         {"layer 'Tile1': its base64 data is not a string."}},
        {"a bomb",
         data("\"" + QString::fromLatin1(Deflate(QByteArray(3600 * 100, '\0'), false).toBase64()) +
              "\",\"encoding\":\"base64\",\"compression\":\"zlib\""),
         {"layer 'Tile1': its data inflates to more than the layer's 900 tile ids."}},
        {"groups nested too deeply",
         Replace("\"layers\":[\n",
                 "\"layers\":[\n" +
                     QString("{\"type\":\"group\",\"name\":\"g\",\"layers\":[").repeated(65) +
                     QString("]}").repeated(65) + ",\n"),
         {"layer 'g': its groups are nested more than 64 deep."}},
        {"properties that are neither",
         Replace("\"properties\":[\n {\"name\":\"key_color\"",
                 "\"properties\":3,\"x\":[\n {\"name\":\"key_color\""),
         {"the map: its \"properties\" are neither an array nor an object."}},
        {"no firstgid",
         Replace("\"firstgid\":1,", ""),
         {"tileset 1: its \"firstgid\" 0 is not a whole number from 1 to 268435455."}},
        {"tiles that are no array",
         Replace("\"tiles\":[", "\"tiles\":3,\"x\":["),
         {"tileset 'tiles': its \"tiles\" is not an array."}},
        {"a missing external tileset",
         ReplacePattern("\\{\"columns\":10,\"firstgid\":1,[^\\n]*\\n(  \\{[^\\n]*\\n)*",
                        "{\"firstgid\":1,\"source\":\"gone.tsj\"},\n"),
         {"gone.tsj was not found."}},
    };
    // Runs on the TMJ text under a .tmj name, because the importer goes by the file name to choose
    // the format.
    for (const Case& c : cases)
        ExpectRefused(tmj, "case.tmj", c);
}

// What the work file's own layout has no place for is drawn instead, into a tileset of
// the map's own.
TEST_F(ImportTest, MapsOutsideTheWorkFileLayoutAreDrawnIntoATilesetOfTheirOwn) {
    // The same replacement as in the TMJ refusals: the array of the first layer, and its csv
    // encoding if that follows.
    const auto data = [&](const QString& strData) {
        return ReplacePattern("\"data\":\\[[^\\]]*\\](,\\s*\"encoding\":\"csv\")?",
                              "\"data\":" + strData);
    };
    // The large ids are tile 1 with flag bits on top: 2147483649 is 0x80000001, flipped; 268435457
    // is 0x10000001, the rotation of hexagonal maps; 3221225473 in the TMJ table is 0xC0000001,
    // flipped both ways. A work file's cell has no place for such flags. The grid of 16 x 16 makes
    // 256 tiles, one more than the 255 it can number.
    const struct {
        const char* pszWhat;
        Mutation mutate;
    } tmxCases[] =
        {
            {
                "infinite",
                Replace("infinite=\"0\"", "infinite=\"1\""),
            },
            {
                "an unknown layer",
                Replace("name=\"Tile2\"", "name=\"Ground\""),
            },
            {
                "a layer twice",
                Replace("name=\"Object\"", "name=\"Tile2\""),
            },
            {
                "an object layer",
                Replace(" <imagelayer", " <objectgroup id=\"9\" name=\"Things\"/>\n <imagelayer"),
            },
            {
                "a group layer",
                Replace(" <imagelayer", " <group id=\"9\" name=\"G\"></group>\n <imagelayer"),
            },
            {
                "another image layer",
                Replace("name=\"Wallpaper\"", "name=\"Sky\""),
            },
            {
                "a flipped tile",
                Replace("<data encoding=\"csv\">\n0,", "<data encoding=\"csv\">\n2147483649,"),
            },
            {
                "a rotated hexagon",
                Replace("<data encoding=\"csv\">\n0,", "<data encoding=\"csv\">\n268435457,"),
            },
            {
                "tiles from the attribute image",
                Replace("<data encoding=\"csv\">\n0,", "<data encoding=\"csv\">\n210,"),
            },
            {
                "more than 255 tiles",
                Both(Replace("name=\"tile_cols\" type=\"int\" value=\"10\"",
                             "name=\"tile_cols\" type=\"int\" value=\"16\""),
                     Replace("name=\"tile_rows\" type=\"int\" value=\"10\"",
                             "name=\"tile_rows\" type=\"int\" value=\"16\"")),
            },
            {
                "tiles with images of their own",
                Replace("<image source=\"../tiles.png\" width=\"160\" height=\"160\"/>",
                        "<tile id=\"0\"><image source=\"../tiles.png\"/></tile>"),
            },
            {
                "tiles of another size",
                Replace("name=\"tiles\" tilewidth=\"16\"", "name=\"tiles\" tilewidth=\"8\""),
            },
            {
                "a margin",
                Replace("name=\"tiles\" tilewidth=\"16\"",
                        "name=\"tiles\" margin=\"1\" tilewidth=\"16\""),
            },
        },
      tmjCases[] = {
          {
              "infinite",
              Replace("\"infinite\":false", "\"infinite\":true"),
          },
          {
              "a flipped tile",
              data("[3221225473" + QString(",0").repeated(899) + "]"),
          },
      };
    // Imports one map, reads the result back from disk and checks that its tileset is the newly
    // drawn one, not the tiles.png the map named. It leaves out/ empty for the next case.
    const auto expectDrawn = [&](const QString& strText, const QString& strName,
                                 const char* pszWhat) {
        SCOPED_TRACE(pszWhat);
        // Accepted, not refused: an odd layout is a reason to draw the map, unlike the broken maps
        // of the two tests above.
        EXPECT_EQ(ImportText(strText, strName), "");
        const QStringList files = FilesIn(folder.file("out"));
        // These four must be there, but others may be as well, since the example also has a
        // wallpaper.
        for (const char* pszFile : {"level-tiles.png", "level.map", "level.tile", "level.wok"})
            EXPECT_TRUE(files.contains(pszFile)) << pszFile;
        CMapData map;
        // Opening the work file loads its tileset too, so the image check below shows that the
        // drawn PNG can be read back.
        CRawMapWriter(map).OpenWorkFile(folder.file("out/level.wok"));
        EXPECT_EQ(map.m_strTilesetPath, "level-tiles.png");
        EXPECT_FALSE(map.m_imgTileset.IsNull());
        // This removes the folder itself along with its files, so it has to be made again before
        // the next import can write there.
        QDir(folder.file("out")).removeRecursively();
        QDir(folder.path()).mkdir("out");
    };
    for (const auto& c : tmxCases)
        expectDrawn(c.mutate(tmx), "case.tmx", c.pszWhat);
    for (const auto& c : tmjCases)
        expectDrawn(c.mutate(tmj), "case.tmj", c.pszWhat);
}

// Refusals that depend on the file names or the file as a whole, not on what the map says. The map
// text here is good.
TEST_F(ImportTest, OtherNamesAndFilesAreRefused) {
    // The text is a valid TMX, so the refusal comes from the .txt ending alone.
    EXPECT_EQ(
        ImportText(tmx, "case.txt"),
        "in/case.txt cannot be imported: it is neither a TMX (.tmx) nor a TMJ (.tmj, .json) map.");
    // Written directly because the checks below import this one file to several targets, including
    // itself.
    folder.write("in/case.tmx", tmx.toUtf8());
    const auto importError = [](const char* pszIn, const char* pszOut) {
        return MapFixture::ErrorOf([=] { CTiledImporter::Import(pszIn, pszOut); });
    };
    // Nothing the map reads is replaced: the map itself, the attribute tileset's image.
    for (const char* pszOut : {"in/case.tmx", "in/level-attributes.png"}) {
        SCOPED_TRACE(pszOut);
        // Kept to show that the refusal comes before the target is touched: the bytes must be the
        // same afterwards, not merely the file still there.
        const QByteArray before = folder.read(pszOut);
        EXPECT_EQ(
            importError("in/case.tmx", pszOut),
            QStringLiteral("in/case.tmx cannot be imported: the work file %1 would replace %2.")
                .arg(pszOut, QFileInfo(pszOut).fileName()));
        EXPECT_EQ(folder.read(pszOut), before);
    }
    // 65 shifted left by 20 is 65 MiB of spaces, each one byte in UTF-8, just over the limit of 64
    // MiB. Spaces are no map either, so the message also shows that size is checked before the
    // text is parsed.
    EXPECT_EQ(ImportText(QString(65 << 20, QChar(' ')), "big.tmx"),
              "in/big.tmx cannot be imported: in/big.tmx: the file is larger than 64 MiB.");
    // The folder nowhere does not exist. The import reports the path instead of making the folder.
    EXPECT_EQ(importError("in/case.tmx", "nowhere/level.wok"),
              "nowhere/level.wok contains an invalid path.");
    EXPECT_EQ(importError("in/missing.tmx", "out/level.wok"), "in/missing.tmx was not found.");
    // A folder is turned away by its name, which has neither ending, with the same message as any
    // other file of an unknown kind.
    EXPECT_EQ(importError("in", "out/level.wok"),
              "in cannot be imported: it is neither a TMX (.tmx) nor a TMJ (.tmj, .json) map.");
    // One check at the end covers all the refusals above that aimed at out/.
    EXPECT_EQ(FilesIn(folder.file("out")), QStringList());
}

// Rewrites the layer data of both exports in each encoding and expects the original trio back. Six
// encodings in two formats, less the one that TMJ does not have, make 11 imports.
TEST_F(ImportTest, EveryLayerEncodingTiledWritesIsRead) {
    for (const Encoding encoding : {csv, base64, zlib, gzip, zstd, xmlTiles}) {
        for (const bool bTmx : {true, false}) {
            // Tiles as elements of their own exist in XML alone, so there is no TMJ form to try.
            if (encoding == xmlTiles && !bTmx)
                continue;
            SCOPED_TRACE(
                QStringLiteral("%1 in %2").arg(Name(encoding), bTmx ? "TMX" : "TMJ").toStdString());
            // The folder out/ is not emptied between rounds, so from the second round on the
            // import also has to replace an existing work file without complaint.
            EXPECT_EQ(ImportText(Reencode(bTmx ? tmx : tmj, bTmx, encoding),
                                 bTmx ? "case.tmx" : "case.tmj"),
                      "");
            ExpectSameTrio();
        }
    }
}

TEST_F(ImportTest, LayerDataCountsOnlyWhereTheParserFindsIt) {
    // Layer data is read straight from the bytes where that is safe; these must read the same
    // as the parser sees them.
    struct Accepted {
        const char* pszWhat;
        // Chooses both the text to alter and the ending of the file it is written to; the two must
        // agree, since the ending decides how the file is parsed.
        bool bTmx;
        Mutation mutate;
    } accepted[] = {
        {"data in a comment", true,
         Replace(" <imagelayer",
                 " <!-- <layer><data encoding=\"csv\">1,2</data></layer> -->\n <imagelayer")},
        {"data in CDATA", true,
         Replace(
             "<property name=\"source\" value=\"../level.wok\"/>",
             "<property name=\"source\"><![CDATA[<data encoding=\"csv\">1</data>]]></property>")},
        {"an id written as a character reference", true,
         Replace("<data encoding=\"csv\">\n0,", "<data encoding=\"csv\">\n&#48;,")},
        {"data in a JSON string", false,
         Replace("\"value\":\"../level.wok\"", "\"value\":\"\\\"data\\\":[1,2]\"")},
        {"ids written as fractions", false, Replace("\"data\":[\n0,", "\"data\":[\n0.0,")},
    };
    // Each of these texts must give the unaltered trio. Data in a comment, in CDATA or inside a
    // JSON string is not a layer, while the character reference 48 is the digit 0 and 0.0 is a
    // whole number, so both are the id 0.
    for (const Accepted& c : accepted) {
        SCOPED_TRACE(c.pszWhat);
        // Emptied first, so the trio compared below can only come from this case and not from the
        // one before.
        QDir(folder.file("out")).removeRecursively();
        QDir(folder.path()).mkpath("out");
        const QString strMessage =
            ImportText(c.mutate(c.bTmx ? tmx : tmj), c.bTmx ? "case.tmx" : "case.tmj");
        EXPECT_EQ(strMessage, "");
        ExpectSameTrio();
    }
    // ExpectRefused requires an empty out/, and the last accepted case has just filled it.
    QDir(folder.file("out")).removeRecursively();
    QDir(folder.path()).mkpath("out");
    // Text that looks like what stands in for data read that way is no data.
    ExpectRefused(tmx, "case.tmx",
                  {"a marker",
                   Tile1Data("<data encoding=\"csv\">@tarvel-layer-0-0</data>"),
                   {"its entry 1 is not a tile id."}});
}

// Moves a tileset into a file of its own in in/sets, first as TSX and then as TSJ. The map must
// import to the same trio as before, which works only if the image is looked up from the tileset's
// folder and not from the map's.
TEST_F(ImportTest, ExternalTilesetsAreReadFromTheirOwnFolder) {
    // The opaque tileset moved into its own file in a subfolder, its image named from there.
    QDir(folder.path()).mkpath("in/sets");
    // The lazy repeat ends at the first closing tag, so one tileset is taken and not several. Its
    // firstgid stays outside the captured group, because that number belongs to the map and not to
    // the tileset file.
    const QRegularExpression tmxTileset("<tileset firstgid=\"1\"([\\s\\S]*?)</tileset>");
    const QRegularExpressionMatch match = tmxTileset.match(tmx);
    ASSERT_TRUE(match.hasMatch());
    QString strTsx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\"" +
                     match.captured(1) + "</tileset>\n";
    // Seen from in/sets the image is one folder further up than it was from in/.
    strTsx.replace("source=\"../tiles.png\"", "source=\"../../tiles.png\"");
    folder.write("in/sets/tiles.tsx", strTsx.toUtf8());
    QString strMap = tmx;
    // The positions were found in tmx; they hold here because strMap is still an unchanged copy of
    // it.
    strMap.replace(match.capturedStart(), match.capturedLength(),
                   "<tileset firstgid=\"1\" source=\"sets/tiles.tsx\"/>");
    EXPECT_EQ(ImportText(strMap, "case.tmx"), "");
    ExpectSameTrio();
    // A work file in the tileset file's place would replace it.
    EXPECT_EQ(
        MapFixture::ErrorOf([] { CTiledImporter::Import("in/case.tmx", "in/sets/tiles.tsx"); }),
        "in/case.tmx cannot be imported: the work file in/sets/tiles.tsx would replace "
        "tiles.tsx.");
    // The refused import must leave the tileset file as it was, just as it must leave the map and
    // its images.
    EXPECT_EQ(folder.read("in/sets/tiles.tsx"), strTsx.toUtf8());

    // The same in JSON.
    QDir(folder.file("out")).removeRecursively();
    QDir(folder.path()).mkpath("out");
    // Edited as parsed JSON rather than by text replacement, so quoting and commas take care of
    // themselves. Key order and spacing may change, which the import must not mind.
    QJsonObject root = QJsonDocument::fromJson(tmj.toUtf8()).object();
    QJsonArray tilesets = root["tilesets"].toArray();
    QJsonObject tsj = tilesets[0].toObject();
    // As in the TSX, the first id stays in the map's own entry and does not go into the shared
    // file.
    tsj.remove("firstgid");
    tsj["image"] = "../../tiles.png";
    folder.write("in/sets/tiles.tsj", QJsonDocument(tsj).toJson());
    // Puts firstgid and the path in the entry's place. The index stays 0, so the order of the
    // tilesets does not change.
    tilesets[0] = QJsonObject{{"firstgid", 1}, {"source", "sets/tiles.tsj"}};
    // Qt's JSON arrays and objects are values: tilesets is a copy, and without putting it back
    // root would still hold the embedded tileset.
    root["tilesets"] = tilesets;
    strMap = QString::fromUtf8(QJsonDocument(root).toJson());
    EXPECT_EQ(ImportText(strMap, "case.tmj"), "");
    ExpectSameTrio();
}

TEST_F(ImportTest, AMapMadeInTiledTakesItsGridFromTheImage) {
    // One tileset of 6 x 4 tiles of 8 x 8 pixels listed once, two layers, no properties of
    // ours: the grid comes from the image, the key colour from its transparent colour.
    std::mt19937 local(3);
    // The image is 6 * 8 = 48 by 4 * 8 = 32 pixels, and the grid has to be worked out from that.
    // It is saved next to the map, so the map names it without a folder.
    MapFixture::TilesetImage(6, 4, 8, 8, RGB(0, 255, 0), local).save(folder.file("in/set.png"));
    // With firstgid 5 the ids in use run from 5, the first tile, to 28, the last of the 24. The
    // tile element's id 7 counts from 0 without the firstgid, so it is the tile that the layers
    // call 12.
    const QString strMap =
        "<?xml version=\"1.0\"?>\n"
        "<map version=\"1.8\" orientation=\"orthogonal\" width=\"3\" height=\"2\" tilewidth=\"8\" "
        "tileheight=\"8\">\n"
        " <properties><property name=\"music\" value=\"town.ogg\"/></properties>\n"
        " <tileset firstgid=\"5\" name=\"set\" tilewidth=\"8\" tileheight=\"8\" columns=\"6\">\n"
        "  <image source=\"set.png\" trans=\"00ff00\"/>\n"
        "  <tile id=\"7\"><properties><property name=\"attribute\" type=\"int\" value=\"63\"/>"
        "<property name=\"speed\" type=\"int\" value=\"2\"/></properties></tile>\n"
        " </tileset>\n"
        " <layer name=\"Tile1\" width=\"3\" height=\"2\"><data "
        "encoding=\"csv\">5,6,0,\n11,12,28</data></layer>\n"
        " <layer name=\"Object\" width=\"3\" height=\"2\"><data "
        "encoding=\"csv\">0,0,12,0,0,0</data></layer>\n"
        "</map>\n";
    folder.write("in/made.tmx", strMap.toUtf8());
    // Called directly rather than through ImportText, because the warnings are part of what is
    // tested.
    const QStringList warnings = CTiledImporter::Import("in/made.tmx", "out/made.wok");
    // The attribute property is understood and so not listed; music and speed have no place in a
    // work file. They cost a warning each but do not stop the import.
    EXPECT_EQ(warnings, QStringList({"The properties music of the map are not kept.",
                                     "The properties speed of the tiles of tileset 'set' (line 4) "
                                     "are not kept."}));
    CMapData map;
    CRawMapWriter(map).OpenWorkFile(folder.file("out/made.wok"));
    // The image already fits the layout, so it is kept under its own name instead of being drawn
    // into a new made-tiles.png.
    EXPECT_EQ(map.m_strTilesetPath, "set.png");
    EXPECT_EQ(map.Shape().nTileCols, 6);
    EXPECT_EQ(map.Shape().nTileRows, 4);
    EXPECT_EQ(map.Shape().nCellWidth, 8);
    EXPECT_EQ(map.Shape().nMapCols, 3);
    EXPECT_EQ(map.Shape().nMapRows, 2);
    EXPECT_EQ(map.m_clrTileKey, RGB(0, 255, 0));
    // The map has no image layer, so the work file gets no wallpaper, and the alpha checked next
    // is the value used when the map gives none.
    EXPECT_EQ(map.m_strWallpaperPath, "");
    EXPECT_EQ(map.m_nWallpaperAlpha, 128);
    // Tiled's id i is column i % 6, row i / 6: our number column * 4 + row + 1.
    EXPECT_EQ(map.MapCell(0, 0), MakeCellWord(1, 0, 0, 0));
    // Id 6 is Tiled's tile 1, in column 1 and row 0, which gives 1 * 4 + 0 + 1 = 5. Tiled counts
    // along rows and the work file down columns.
    EXPECT_EQ(map.MapCell(1, 0), MakeCellWord(5, 0, 0, 0));
    // Tile1 is empty here and Object holds id 12: tile 7, column 1, row 1, so 1 * 4 + 1 + 1 = 6,
    // in the last argument, the one for objects.
    EXPECT_EQ(map.MapCell(2, 0), MakeCellWord(0, 0, 0, 6));
    EXPECT_EQ(map.MapCell(0, 1), MakeCellWord(2, 0, 0, 0));
    EXPECT_EQ(map.MapCell(1, 1), MakeCellWord(6, 0, 0, 0));
    // Id 28 is tile 23, in column 5 and row 3: 5 * 4 + 3 + 1 = 24, the highest number the grid
    // has.
    EXPECT_EQ(map.MapCell(2, 1), MakeCellWord(24, 0, 0, 0));
    // The attribute was given to Tiled's tile 7, which is our number 6. Numbers start at 1 because
    // 0 means no tile, while this array starts at 0, so it stands at index 5.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(map.TileCells()[std::size_t(i)], i == 5 ? MakeCellWord(0, 0, 63, 0) : 0u) << i;
    // The tileset is copied beside the work file byte for byte, not encoded anew.
    EXPECT_EQ(folder.read("out/set.png"), folder.read("in/set.png"));
}

} // namespace

namespace {

// Compares a map that had to be drawn with the one it was exported from, cell by cell, wherever
// the original shows nothing but wallpaper.
TEST_F(ImportTest, ADrawnMapKeepsItsWallpaperShowingWhereNothingIsDrawn) {
    // The test means something only if the map has a background colour, which drawing could
    // otherwise spread over the empty cells and so hide the wallpaper.
    ASSERT_TRUE(tmx.contains("backgroundcolor=\"#ffffff\""));
    // A layer name the work file does not know forces drawing, as in the case of an unknown layer
    // above. Its tiles still show; the layer is merely called something else.
    EXPECT_EQ(ImportText(Replace("name=\"Tile2\"", "name=\"Ground\"")(tmx), "case.tmx"), "");
    CMapData before, after;
    // The original is read back from disk because the map built in SetUp was local to it.
    CRawMapWriter(before).OpenWorkFile(folder.file("level.wok"));
    CRawMapWriter(after).OpenWorkFile(folder.file("out/level.wok"));
    EXPECT_EQ(after.m_strWallpaperPath, "wall.png");
    EXPECT_EQ(after.m_nWallpaperAlpha, before.m_nWallpaperAlpha);
    int nEmpty = 0;
    for (int x = 0; x < before.Shape().nMapCols; ++x)
        for (int y = 0; y < before.Shape().nMapRows; ++y) {
            const DWORD dwOld = before.MapCell(x, y);
            // Cells with a tile or object in the original are passed over: their numbers refer to
            // another tileset after drawing, so they cannot be compared directly.
            if (Tile1Of(dwOld) || Tile2Of(dwOld) || ObjectOf(dwOld))
                continue;
            ++nEmpty;
            // The mask leaves out bits 8 to 15, the attribute, which a cell may have without
            // showing anything: 0x00003300 passes, while 0x00000001 would mean that a tile was
            // drawn there.
            EXPECT_EQ(after.MapCell(x, y) & 0xFFFF00FF, 0u) << x << ", " << y;
        }
    // Guards the loop above: if the example had no empty cell, it would pass without having
    // checked one.
    EXPECT_GT(nEmpty, 0);
}

} // namespace
