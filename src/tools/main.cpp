// tarvel-tool: the editor's work-file code on the command line, for scripts and checks.

#include "autotilecommand.h"
#include "diffcommand.h"
#include "exception.h"
#include "exportcommand.h"
#include "file.h"
#include "fileexception.h"
#include "importcommand.h"
#include "invalidworkfileexception.h"
#include "mapdata.h"
#include "mergecommand.h"
#include "progressbar.h"
#include "rawmapwriter.h"
#include "rendercommand.h"
#include "tiledmapping.h"
#include "workfilereader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <emmintrin.h>
#include <sys/mman.h>

namespace {

// This text is also data: IsCommand looks command names up in it. A line that starts a command
// must keep its two leading blanks and "tarvel-tool", and a new command must get such a line, or
// main reports its name as unknown when its arguments do not fit.
const char* const pszUsage =
    "Usage:\n"
    "  tarvel-tool info FILE.wok\n"
    "      Prints the work file's header and the number of non-empty map cells as one JSON\n"
    "      object: tileset, tile_cols, tile_rows, cell_width, cell_height, map_cols,\n"
    "      map_rows, map_file, wallpaper, wallpaper_alpha, key_color (\"#rrggbb\") and\n"
    "      nonempty_cells.\n"
    "  tarvel-tool copy SRC.wok DEST.wok [--force]\n"
    "      Opens SRC as the editor does and saves it as DEST with DEST.map and DEST.tile\n"
    "      beside it, so that DEST names its own .map file: the way to rename or move a\n"
    "      work file. A DEST without extension gets \".wok\"; an existing DEST is replaced.\n"
    "      The tileset and wallpaper are copied along where DEST's folder has no file of\n"
    "      their name; a different file of that name there is reported. A map of more\n"
    "      than 1 GiB of cells is copied only with --force.\n"
    "  tarvel-tool render FILE.wok OUT [--grid] [--numbers tile1|tile2|object|attr]\n"
    "                     [--layers tile1,tile2,object]\n"
    "      Opens FILE as the editor does and writes the map's picture to OUT, exactly\n"
    "      map_cols x cell_width by map_rows x cell_height pixels, in the format OUT's\n"
    "      extension names (.png, .bmp, .jpg, ...): the wallpaper and the three tile\n"
    "      layers on white and, when asked, the cell grid and each cell's number of one\n"
    "      kind. --layers draws only the tile layers it names, as the editor shows its\n"
    "      visible layers (\"--layers tile1\" the ground alone, \"--layers=\" none).\n"
    "      Needs no display.\n"
    "  tarvel-tool export FILE.wok OUT.tmx|OUT.tmj [--alpha-tiles]\n"
    "      Writes the work file as a Tiled map (TMX or TMJ, by OUT's extension) with the\n"
    "      layers Wallpaper, Tile1, Tile2, Object and Attribute; the attribute tileset's\n"
    "      image goes beside it (NAME-attributes.png for NAME.tmx). What Tiled cannot\n"
    "      show as the editor does is left out and printed as a warning. The Tile2 and\n"
    "      Object layers' tileset names the key colour as its transparent colour; with\n"
    "      --alpha-tiles it is an image of its own, NAME-keyed.png, the key colour in it\n"
    "      alpha 0, for engines that ignore a transparent colour.\n"
    "  tarvel-tool export --join INDEX OUT.tmx\n"
    "      Joins the parts an import wrote (the work files INDEX, NAME.parts, lists)\n"
    "      into one Tiled map, each part's tileset and wallpaper at its place, the\n"
    "      attribute tileset's image beside it.\n"
    "  tarvel-tool import IN.tmx|IN.tmj|IN.tmx.gz OUT.wok [--split COLSxROWS|auto]\n"
    "                    [--bake-bottom N|auto] [--region X,Y,W,H] [--as-picture]\n"
    "      Reads a Tiled map into OUT.wok, OUT.map and OUT.tile. A map in the export's\n"
    "      layout is read cell for cell, its tileset image and wallpaper copied beside\n"
    "      OUT; any other orthogonal map is drawn as Tiled draws it into the three tile\n"
    "      layers over a new tileset, OUT-tiles.png. What cannot come along is printed as\n"
    "      a warning; a map the work file cannot hold is refused and nothing is written.\n"
    "      An OUT without extension gets \".wok\". A map of more than 255 different\n"
    "      tiles fits when asked: --split cuts it into COLS x ROWS parts (auto: the\n"
    "      fewest that each fit), each its own work file OUT-r1c2.wok and so on, listed\n"
    "      with their cells in OUT.parts; --bake-bottom draws its N bottom layers (auto:\n"
    "      the fewest that let the rest fit) into the wallpaper OUT-wallpaper.png, where\n"
    "      they are no longer tiles; --region imports only those cells. An isometric,\n"
    "      staggered or hexagonal map is refused, but with --as-picture: then it is drawn\n"
    "      as Tiled draws it into the wallpaper of an orthogonal map with empty cells.\n"
    "  tarvel-tool diff OLD.wok NEW.wok [--json] [--picture OUT.png]\n"
    "      Prints what changed from OLD to NEW: the header fields that differ, notes (maps\n"
    "      of different sizes are compared over their common part; missing images;\n"
    "      tilesets that differ, so that equal numbers may be different pictures), the\n"
    "      changed cells as areas with each layer's old and new values, the changed\n"
    "      tile-table entries by tile number, and a summary line. --json prints the same\n"
    "      as one JSON object; --picture draws NEW with the changed cells outlined and the\n"
    "      rest dimmed, zoomed out to at most 2048 pixels a side. The .map\n"
    "      file's name, which follows each work file's own, is not compared. Exit status\n"
    "      as diff's: 0 equal, 1 different, 2 trouble.\n"
    "  tarvel-tool diff --git PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE\n"
    "      git's external diff (diff.<driver>.command): the fields of a .wok, the entries\n"
    "      of a .tile, the cells of a .map (its shape from the .wok of its name in the\n"
    "      work tree when the sizes agree, else its words by index). Exit status 0\n"
    "      whenever it printed, a damaged file included.\n"
    "  tarvel-tool diff --text FILE\n"
    "      git's textconv (diff.<driver>.textconv), for git log -p and git show without\n"
    "      --ext-diff: a .wok's fields, a .map's words that are not empty, a .tile's\n"
    "      entries that are not, a line each, for git to compare line by line.\n"
    "  tarvel-tool merge BASE.wok OURS.wok THEIRS.wok -o OUT.wok [--picture OUT.png]\n"
    "      Merges two edited trios against their base, byte by byte in every cell and\n"
    "      tile-table entry and field by field in the header: a byte changed on one side\n"
    "      takes that side's, changed on both to different values is a conflict, which\n"
    "      takes ours. An empty BASE file is an empty map. Writes OUT as a save does,\n"
    "      lists the conflicts (--picture draws them on OUT) and exits 0 when there were\n"
    "      none, 1 when there were, 2 on trouble (nothing written).\n"
    "  tarvel-tool merge BASE OURS THEIRS PATH\n"
    "      git's merge driver (%O %A %B %P): merges one .wok field by field, or one .map\n"
    "      or .tile byte by byte, into OURS; PATH's .wok in the work tree names the cells.\n"
    "      Files of different lengths merge only whole. Exit status as above.\n"
    "  tarvel-tool autotile IN.wok OUT.wok [--rules FILE] [--force]\n"
    "      Re-tiles IN by its terrain rules and saves it as OUT, as copy does: every cell's\n"
    "      Tile1 and Tile2 as the rules choose them from the attributes. The rules are\n"
    "      FILE, or else the tileset's rules file beside it (\"forest tiles.png\" has\n"
    "      \"forest tiles.terrain.json\"); they go along with OUT as the images do. Rules\n"
    "      with any fault are reported with their file and line, and nothing is written.\n"
    "  tarvel-tool --help\n"
    "      Shows this text.\n"
    "Errors are printed with the editor's message and exit status 1 (diff and merge: 2, as\n"
    "above); a command line that is none of the above shows this text with exit status 2.\n";

// Notices go to stderr, a line each, so that stdout carries nothing but the result, such as the
// JSON of info, and a script can parse it.
void PrintNotices(const QStringList& notices) {
    for (const QString& strNotice : notices)
        std::fprintf(stderr, "%s\n", qPrintable(strNotice));
}

// The number of non-empty cells among the first nWords words of the .map file, counted in
// the file's pages as the system maps them: the map is neither read into memory nor held.
// Words the file does not reach are empty.
qint64 NonEmptyCells(const CFile& mapFile, std::uint64_t nWords) {
    // The header and the file may disagree, so the smaller size counts. For a 10 x 10 map, 400
    // bytes, over a file of 250 bytes, 250 are mapped and scanned. Touching mapped pages that lie
    // past the end of the file would kill the process with SIGBUS.
    const std::uint64_t nBytes = std::min<std::uint64_t>(mapFile.GetLength(), nWords * 4);
    // mmap refuses a length of zero, so an empty file or an empty map is answered before it.
    if (nBytes == 0)
        return 0;
    void* pMapped = mmap(nullptr, nBytes, PROT_READ, MAP_PRIVATE, mapFile.GetHandle(), 0);
    if (pMapped == MAP_FAILED)
        throw CFileException(CFileException::genericException, mapFile.GetFilePath());
    // A hint for read-ahead alone. Its result is ignored because a refusal changes the speed, not
    // the count.
    madvise(pMapped, nBytes, MADV_SEQUENTIAL);
    const auto* pWords = static_cast<const std::uint8_t*>(pMapped);
    // Rounds down: 250 bytes hold 62 whole words, and the 2 bytes left over are counted by the
    // loop at the end.
    const std::uint64_t nWhole = nBytes / 4;
    // Four words at a time: each empty one counts -1 into its lane.
    __m128i empty = _mm_setzero_si128();
    // Declared outside the loop because its final value is used twice below, as the number of
    // words compared and as the start of the rest. With 62 whole words the loop stops at i = 60.
    std::uint64_t i = 0;
    for (; i + 4 <= nWhole; i += 4)
        empty = _mm_add_epi32(
            empty,
            _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pWords + 4 * i)),
                            _mm_setzero_si128()));
    // The aligned store needs a 16-byte boundary, which a plain int array does not promise; the
    // loads above use the unaligned form and have no such need.
    alignas(16) std::int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), empty);
    // The lanes hold negative counts, so adding them to the words compared leaves the non-empty
    // ones: 60 words with 50 empty give 60 - 50 = 10. In the 250-byte example the loop below then
    // looks at the words at bytes 240 and 244 and at the two bytes from 248.
    qint64 nNonEmpty = qint64(i) + lanes[0] + lanes[1] + lanes[2] + lanes[3];
    // The last words, and one the file cuts short, which holds what the file has of it.
    for (std::uint64_t nByte = 4 * i; nByte < nBytes; nByte += 4)
        nNonEmpty += std::any_of(pWords + nByte, pWords + std::min(nByte + 4, nBytes),
                                 [](std::uint8_t n) { return n != 0; });
    // Nothing between the mapping and this line throws, so a plain call is enough to release it. A
    // step added in between that can throw would need a guard.
    munmap(pMapped, nBytes);
    return nNonEmpty;
}

// The JSON is printed in one piece at the very end, after the open and the count have succeeded.
// If either throws, stdout stays empty and main prints the error.
void Info(const QString& strWokPath) {
    CFile mapFile;
    QStringList notices;
    const CWorkFileHeader h = CWorkFileReader::OpenMapFile(strWokPath, mapFile, notices);
    PrintNotices(notices);
    // Both factors are widened before the product is taken: 65536 x 65536 is 2^32, which no longer
    // fits in 32 bits.
    const qint64 nNonEmpty =
        NonEmptyCells(mapFile, std::uint64_t(h.nMapCols) * std::uint64_t(h.nMapRows));

    // QJsonObject sorts its keys, so the output is in alphabetical order whatever the order here.
    // Scripts go by these key names, so renaming one changes the tool's interface.
    const QJsonObject info{
        {"tileset", h.strTilesetPath},
        {"tile_cols", h.nTileCols},
        {"tile_rows", h.nTileRows},
        {"cell_width", h.nCellWidth},
        {"cell_height", h.nCellHeight},
        {"map_cols", h.nMapCols},
        {"map_rows", h.nMapRows},
        {"map_file", h.strMapFile},
        {"wallpaper", h.strWallpaperPath},
        {"wallpaper_alpha", h.nWallpaperAlpha},
        {"key_color", QLatin1Char('#') + TiledMapping::ColorHex(h.clrTileKey)},
        {"nonempty_cells", nNonEmpty},
    };
    // The indented form that toJson gives by default ends with a newline, so none is added here.
    std::fputs(QJsonDocument(info).toJson().constData(), stdout);
}

// A work file's name without extension gets ".wok", as in the editor's save dialog.
QString WithWokExtension(const QString& strWokPath) {
    // Any dot in the file name counts as an extension: "level" becomes "level.wok", while
    // "level.v2" stays as it is. The folders are left out of the test, so "maps.d/level" still
    // becomes "maps.d/level.wok".
    const bool bBare = !QFileInfo(strWokPath).fileName().contains(QLatin1Char('.'));
    return bBare ? strWokPath + QStringLiteral(".wok") : strWokPath;
}

// More cells than this are copied only when asked for: a damaged header can claim
// gigabytes over a small .map file.
constexpr std::int64_t nCopyLimitBytes = std::int64_t(1) << 30;

// The work's result, with the progress bar of pszCommand shown while it runs.
template <class TWork> auto WithProgress(const char* pszCommand, const TWork& work) {
    // The bar is a local object, so it is gone when work returns or throws. Callers print the
    // returned notices after that, and the lines do not mix with a running bar.
    CProgressBar progress(pszCommand);
    return work();
}

// Opens a work file that the command pszCommand writes anew, showing its progress.
void OpenToWrite(CMapData& map, const QString& strSource, bool bForce, const char* pszCommand) {
    // The open has to come before the limit check, which needs the map's shape. The map is the
    // caller's and is filled here, ready to be changed and saved.
    PrintNotices(
        WithProgress(pszCommand, [&] { return CRawMapWriter(map).OpenWorkFile(strSource); }));
    // With 4 bytes a cell the limit is 2^28 cells. A map of 16384 x 16384 takes exactly 2^30 bytes
    // and still passes, and one more column is refused without --force. The product is taken in 64
    // bits so that a huge count cannot wrap round to a small one.
    const std::int64_t nBytes = std::int64_t(map.MapCellCount()) * std::int64_t(sizeof(DWORD));
    if (nBytes > nCopyLimitBytes && !bForce)
        throw CInvalidWorkFileException(
            QStringLiteral("%1 has %2 x %3 cells: its copy would write %4 bytes of cells, more "
                           "than 1 GiB. Add --force to write them.")
                .arg(QFileInfo(strSource).fileName())
                .arg(map.Shape().nMapCols)
                .arg(map.Shape().nMapRows)
                .arg(QLocale(QLocale::English).toString(qlonglong(nBytes))));
}

// The images go along as the bytes their files hold, never decoded. The reading and the
// writing each show their progress, with their notices after them.
void Copy(const QString& strSource, const QString& strDest, bool bForce) {
    CMapData map;
    // Throws for a map over the limit before the save below begins, so a refused copy leaves the
    // destination as it was.
    OpenToWrite(map, strSource, bForce, "copy");
    PrintNotices(
        WithProgress("copy", [&] { return map.SaveWorkFileAs(WithWokExtension(strDest)); }));
    // The entries refer to members of map, so the table must not outlive it.
    const struct {
        const CImage& image;
        const CString& strName;
        const char* pszWhat;
    } images[] = {{map.m_imgTileset, map.m_strTilesetPath, "tileset"},
                  {map.m_imgWallpaper, map.m_strWallpaperPath, "wallpaper"}};
    // A work file without a tileset or wallpaper has an empty name and gets no warning. A name
    // with no bytes behind it means the image was wanted but not loaded. The save is done by then,
    // so this stays a warning and the exit status is still 0.
    for (const auto& image : images)
        if (!image.strName.isEmpty() && image.image.GetFileBytes().isEmpty())
            std::fprintf(stderr, "warning: the %s %s could not be read and is not copied.\n",
                         image.pszWhat, qPrintable(image.strName));
}

// A command is known when the usage text shows it.
bool IsCommand(const QString& strName) {
    // The name must stand right after the "tarvel-tool" of a usage line and end at a blank or a
    // newline. So "info" is found and "inf" is not, and "--help" is found by the newline after it.
    // The continuation lines have no "tarvel-tool" at that place and do not match.
    const QString strUsage = QString::fromUtf8(pszUsage);
    const QString strShown = QStringLiteral("\n  tarvel-tool ") + strName;
    return strUsage.contains(strShown + QLatin1Char(' ')) ||
           strUsage.contains(strShown + QLatin1Char('\n'));
}

} // namespace

// The forms are tried in turn, and one that fits runs and returns its status. A command line that
// none takes falls out of the try block to the usage text and status 2, so a new form must return
// when it has done its work and fall through when its arguments are wrong.
int main(int argc, char** argv) {
    // The picture's numbers need fonts, so render brings up a windowless GUI application.
    if (argc > 1 && std::strcmp(argv[1], "render") == 0)
        return RenderCommand(argc, argv);
    // Made only after render has been dealt with: a process can hold one application object at a
    // time, and render makes its own from the untouched argc and argv.
    QCoreApplication app(argc, argv);
    // Drops the program's name, so args[0] is the command. The list may be empty, which is why the
    // conditions below test its size before they index it.
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
            std::fputs(pszUsage, stdout);
            return 0;
        }
        if (args.size() == 2 && args[0] == "info") {
            Info(args[1]);
            return 0;
        }
        // The optional fourth word is accepted here solely as --force, so the size alone then
        // tells Copy whether it was given. The export form below does the same with --alpha-tiles.
        if ((args.size() == 3 || (args.size() == 4 && args[3] == "--force")) && args[0] == "copy") {
            Copy(args[1], args[2], args.size() == 4);
            return 0;
        }
        // Tested before the plain export, which begins with the same word: here --join stands
        // where that form has its input file.
        if (args.size() == 4 && args[0] == "export" && args[1] == "--join") {
            JoinCommand(args[2], args[3]);
            return 0;
        }
        if (args.size() >= 3 && args[0] == "autotile") {
            const QStringList options = args.mid(3);
            const bool bForce = options.contains(QStringLiteral("--force"));
            const qsizetype nRules = options.indexOf(QStringLiteral("--rules"));
            const bool bRules = nRules >= 0 && nRules + 1 < options.size();
            // The options recognised must account for every word given. "--rules r.json --force"
            // is 3 = 1 + 2 and runs; one stray word makes 4 and is refused. "--rules --force" is 2
            // words against 3 expected, and a --rules at the very end has no file after it, so
            // both end at the usage text.
            if (options.size() == (bForce ? 1 : 0) + (bRules ? 2 : 0) && (nRules < 0 || bRules)) {
                CMapData map;
                // Autotile writes a whole map as copy does, so it goes through the same open and
                // the same size limit, before any rule is applied.
                OpenToWrite(map, args[1], bForce, "autotile");
                AutotileCommand(map, args[1], WithWokExtension(args[2]),
                                bRules ? options[nRules + 1] : QString());
                return 0;
            }
        }
        if ((args.size() == 3 || (args.size() == 4 && args[3] == "--alpha-tiles")) &&
            args[0] == "export") {
            ExportCommand(args[1], args[2], args.size() == 4);
            return 0;
        }
        if (!args.isEmpty() && (args[0] == "diff" || args[0] == "merge")) {
            // Both get the arguments after their own name and give back the process's exit status,
            // because 1 means a difference or a conflict for them and not an error.
            const int nExit =
                args[0] == "diff" ? DiffCommand(args.mid(1)) : MergeCommand(args.mid(1));
            // A negative result says that the arguments make no diff or merge. It is no exit
            // status and falls through to the usage text.
            if (nExit >= 0)
                return nExit;
        }
        // The import checks its own options: false means it did nothing, and the usage text
        // follows. The size test comes first because args[1] and args[2] are read for the call.
        if (args.size() >= 3 && args[0] == "import" &&
            ImportCommand(args[1], WithWokExtension(args[2]), args.mid(3)))
            return 0;
    } catch (const CException& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.GetErrorMessage()));
        return 1;
    }
    // Names the command only when the name itself is wrong. "tarvel-tool cpoy a b" gets this line
    // before the usage text; "tarvel-tool copy a", a known command with too few arguments, gets
    // the usage text alone.
    if (!args.isEmpty() && !IsCommand(args[0]))
        std::fprintf(stderr, "Unknown command \"%s\".\n", qPrintable(args[0]));
    // Here the text answers a mistake and goes to stderr; --help, which asks for it, gets it on
    // stdout.
    std::fputs(pszUsage, stderr);
    return 2;
}
