// Feeds arbitrary work files to the single-header C loader (compiled here as C++; the tests
// build it as C99): from memory, each file in a buffer of its own so that any read past its
// end is reported, and from disk beside the editor's reader, which must agree on whether the
// map opens and on everything it holds. Every map that opens is drawn from small images.
//
// The input is split as the work-file fuzzer splits it, so the two share their corpus: the
// first byte gives the .wok file's length (twice its value), the rest is the .map file, whose
// second half is the .tile file.

#define TARVEL_MAP_IMPLEMENTATION
#include "rawmapwriter.h"
#include "tarvel/tarvel_map.h"

#include "exception.h"
#include "mapdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Larger maps are only read as headers: their arrays would pass the fuzzer's memory limit.
constexpr std::size_t nMaxCells = 1 << 22;

QTemporaryDir& Folder() {
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/tarvel-cloader-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/tarvel-cloader-XXXXXX"));
    return folder;
}

void WriteFile(const char* pszName, const std::vector<std::uint8_t>& bytes) {
    QFile file(Folder().filePath(QString::fromLatin1(pszName)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) !=
            qint64(bytes.size()))
        std::abort();
}

[[noreturn]] void Fail(const char* pszWhat) {
    std::fprintf(stderr, "tarvel_map_fuzzer: %s\n", pszWhat);
    std::abort();
}

void CheckString(const tarvel_string& s) {
    if (!s.text || std::strlen(s.text) != s.length)
        Fail("a string's length is not its text's");
}

// Draws the map's top-left part, and cells that lie partly or wholly outside the picture.
void Draw(const tarvel_map& map) {
    std::vector<std::uint8_t> tilesetPixels(std::size_t(24) * 40 * 4);
    for (std::size_t i = 0; i < tilesetPixels.size(); ++i)
        tilesetPixels[i] = std::uint8_t(i % 4 == 1 ? 0 : i * 37);
    const tarvel_image tileset{tilesetPixels.data(), 24, 40};
    const tarvel_image wallpaper{tilesetPixels.data(), 40, 24};
    const std::int64_t nWidth = std::int64_t(map.map_cols) * map.cell_width;
    const std::int64_t nHeight = std::int64_t(map.map_rows) * map.cell_height;
    std::vector<std::uint8_t> picturePixels(std::size_t(32) * 32 * 4);
    tarvel_picture picture{picturePixels.data(), int32_t(std::min<std::int64_t>(nWidth, 32)),
                           int32_t(std::min<std::int64_t>(nHeight, 32))};
    tarvel_map_draw_background(&map, &wallpaper, &picture);
    for (int32_t x = 0; x < map.map_cols && std::int64_t(x) * map.cell_width < 32; ++x)
        for (int32_t y = 0; y < map.map_rows && std::int64_t(y) * map.cell_height < 32; ++y)
            tarvel_map_draw_cell(&map, tarvel_map_cell(&map, x, y), &tileset, &picture,
                                 x * map.cell_width, y * map.cell_height);
    const struct {
        int32_t x, y;
    } corners[] = {{-7, -3}, {20, 30}, {-100000, 5}, {5, INT32_MIN}, {INT32_MAX, INT32_MAX}};
    for (const std::uint32_t word : {0xFFFFFFFFu, 0x01020304u, 0x0A0B0C0Du})
        for (const auto& at : corners)
            tarvel_map_draw_cell(&map, word, &tileset, &picture, at.x, at.y);
}

// The editor's map against the loader's, where both opened the files.
void CheckSameAsEditor(const tarvel_map& map, const CMapData& editor) {
    const bool bSameStrings = [&] {
        const struct {
            const tarvel_string& loaded;
            const CString& strEditor;
        } strings[] = {{map.tileset, editor.m_strTilesetPath},
                       {map.wallpaper, editor.m_strWallpaperPath}};
        for (const auto& s : strings) {
            // Lone surrogates have no UTF-8 form, and unmarked text is the locale's.
            const bool bComparable =
                s.loaded.utf16 && std::none_of(s.strEditor.begin(), s.strEditor.end(),
                                               [](QChar c) { return c.isSurrogate(); });
            if (bComparable && s.strEditor.toUtf8() != QByteArray(s.loaded.text))
                return false;
        }
        return true;
    }();
    if (!bSameStrings || map.tile_cols != editor.Shape().nTileCols ||
        map.tile_rows != editor.Shape().nTileRows || map.cell_width != editor.Shape().nCellWidth ||
        map.cell_height != editor.Shape().nCellHeight || map.map_cols != editor.Shape().nMapCols ||
        map.map_rows != editor.Shape().nMapRows ||
        map.wallpaper_alpha != editor.m_nWallpaperAlpha || map.key_color != editor.m_clrTileKey ||
        map.cell_count != std::size_t(editor.MapCellCount()) ||
        map.tile_count != std::size_t(editor.TileCellCount()))
        Fail("the loader's header is not the editor's");
    if ((map.cell_count > 0 &&
         std::memcmp(map.cells, editor.MapCells(), map.cell_count * 4) != 0) ||
        (map.tile_count > 0 && std::memcmp(map.tiles, editor.TileCells(), map.tile_count * 4) != 0))
        Fail("the loader's cells are not the editor's");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    if (nSize == 0)
        return 0;
    const std::size_t nWok = std::min<std::size_t>(pData[0] * 2u, nSize - 1);
    const std::size_t nMap = nSize - 1 - nWok;
    const std::vector<std::uint8_t> wok(pData + 1, pData + 1 + nWok);
    const std::vector<std::uint8_t> mapBytes(pData + 1 + nWok, pData + nSize);
    const std::vector<std::uint8_t> tileBytes(mapBytes.begin() + std::ptrdiff_t(nMap / 2),
                                              mapBytes.end());

    tarvel_map map;
    const tarvel_result headerResult = tarvel_map_read_wok(&map, wok.data(), wok.size());
    if (headerResult != TARVEL_OK) {
        if (map.error[0] == '\0' || map.tileset.text || map.cells)
            Fail("a refused map holds something or says nothing");
    } else {
        CheckString(map.tileset);
        CheckString(map.map_file);
        CheckString(map.wallpaper);
        const bool bSmall = map.cell_count <= nMaxCells;
        if (bSmall) {
            if (tarvel_map_read_cells(&map, mapBytes.data(), mapBytes.size(), tileBytes.data(),
                                      tileBytes.size()) != TARVEL_OK)
                Fail("the cells of an accepted header could not be read");
            Draw(map);
        }
        tarvel_map_free(&map);
        if (!bSmall)
            return 0;
    }

    WriteFile("f.wok", wok);
    WriteFile("f.map", mapBytes);
    WriteFile("f.tile", tileBytes);
    const QString strWok = Folder().filePath(QStringLiteral("f.wok"));
    CMapData editor;
    bool bEditorOpened = true;
    try {
        CRawMapWriter(editor).OpenWorkFile(strWok);
    } catch (const CException&) {
        bEditorOpened = false;
    }
    const tarvel_result result = tarvel_map_load(&map, QFile::encodeName(strWok).constData());
    if ((result == TARVEL_OK) != bEditorOpened || (headerResult != TARVEL_OK && bEditorOpened))
        Fail(bEditorOpened ? "the editor opens a map the loader refuses"
                           : "the loader opens a map the editor refuses");
    if (result == TARVEL_OK)
        CheckSameAsEditor(map, editor);
    tarvel_map_free(&map);
    return 0;
}
