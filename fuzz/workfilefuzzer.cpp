// Feeds arbitrary work files to the reader and, for every one that opens, saves it and
// reads the saved copy back: the copy must open and hold the same map.
//
// The input's first byte splits the rest into a .wok file (twice that many bytes) and a
// .map file; the .tile file is the .map file's second half. The files live in a folder in
// memory (/dev/shm where there is one), so the run measures the code, not the disk.

#include "archive.h"
#include "exception.h"
#include "file.h"
#include "mapdata.h"
#include "rawmapwriter.h"
#include "workfileheader.h"
#include "workfilereader.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Maps this large are only opened; saving and comparing them would measure the copying.
constexpr std::int64_t nMaxSavedCells = 1 << 18;
// Beyond this the reader is only asked for the header: the arrays would be bigger than
// the fuzzer lets a run allocate.
constexpr std::int64_t nMaxOpenedCells = 1 << 22;

QTemporaryDir& Folder() {
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/tarvel-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/tarvel-fuzz-XXXXXX"));
    return folder;
}

QByteArray PathOf(const char* pszName) {
    return QFile::encodeName(Folder().filePath(QString::fromLatin1(pszName)));
}

void WriteFile(const char* pszName, const std::uint8_t* pData, std::size_t nSize) {
    const int fd = ::open(PathOf(pszName).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    if (::write(fd, pData, nSize) < 0)
        std::perror("write");
    ::close(fd);
}

[[noreturn]] void Fail(const char* pszWhat, const QString& strDetail = {}) {
    std::fprintf(stderr, "workfile_fuzzer: %s %s\n", pszWhat, qPrintable(strDetail));
    std::abort();
}

// Reads the last word of each array, which ASan reports when an array is shorter than its
// dimensions say.
void CheckSizes(const CMapData& map) {
    volatile DWORD sink = 0;
    if (map.MapCellCount() > 0)
        sink = sink + map.MapCells()[std::size_t(map.MapCellCount()) - 1];
    if (map.TileCellCount() > 0)
        sink = sink + map.TileCells()[std::size_t(map.TileCellCount()) - 1];
}

bool SameMap(const CMapData& a, const CMapData& b) {
    return a.m_strTilesetPath == b.m_strTilesetPath &&
           a.m_strWallpaperPath == b.m_strWallpaperPath &&
           a.Shape().nTileCols == b.Shape().nTileCols &&
           a.Shape().nTileRows == b.Shape().nTileRows &&
           a.Shape().nCellWidth == b.Shape().nCellWidth &&
           a.Shape().nCellHeight == b.Shape().nCellHeight &&
           a.Shape().nMapCols == b.Shape().nMapCols && a.Shape().nMapRows == b.Shape().nMapRows &&
           a.m_nWallpaperAlpha == b.m_nWallpaperAlpha && a.m_clrTileKey == b.m_clrTileKey &&
           std::memcmp(a.MapCells(), b.MapCells(), std::size_t(a.MapCellCount()) * sizeof(DWORD)) ==
               0 &&
           std::memcmp(a.TileCells(), b.TileCells(),
                       std::size_t(a.TileCellCount()) * sizeof(DWORD)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    if (nSize == 0)
        return 0;
    for (const char* pszName : {"f.wok", "f.map", "f.tile", "g.wok", "g.map", "g.tile"})
        ::unlink(PathOf(pszName).constData());
    const std::size_t nWok = std::min<std::size_t>(pData[0] * 2u, nSize - 1);
    const std::uint8_t* pWok = pData + 1;
    const std::uint8_t* pMap = pWok + nWok;
    const std::size_t nMap = nSize - 1 - nWok;
    WriteFile("f.wok", pWok, nWok);
    WriteFile("f.map", pMap, nMap);
    WriteFile("f.tile", pMap + nMap / 2, nMap - nMap / 2);

    CWorkFileHeader header;
    try {
        CFile file;
        file.Open(QStringLiteral("f.wok"), CFile::modeRead, Folder().path());
        CArchive ar(&file, CArchive::load);
        header.Read(ar);
    } catch (const CException& e) {
        (void)e.GetErrorMessage();
        return 0;
    }
    const std::int64_t nCells = std::int64_t(header.nMapCols) * header.nMapRows;
    if (header.Problem(QStringLiteral("f.wok")).isEmpty() && nCells > nMaxOpenedCells)
        return 0;

    CMapData map;
    try {
        CRawMapWriter(map).OpenWorkFile(Folder().filePath(QStringLiteral("f.wok")));
    } catch (const CException& e) {
        (void)e.GetErrorMessage();
        // Whatever failed, the arrays must match the dimensions.
        CheckSizes(map);
        return 0;
    }
    CheckSizes(map);
    if (nCells > nMaxSavedCells)
        return 0;
    // A map whose image bears the name of a file of the copy is not saved over its image.
    for (const CString& strImage : {map.m_strTilesetPath, map.m_strWallpaperPath}) {
        const CString strPath = CWorkFileReader::ResolveStoredName(Folder().path(), strImage);
        for (const char* pszName : {"g.wok", "g.map", "g.tile"})
            if (!strPath.isEmpty() && QFileInfo(strPath).absoluteFilePath() ==
                                          QFileInfo(Folder().filePath(pszName)).absoluteFilePath())
                return 0;
    }

    try {
        (void)map.SaveWorkFileAs(Folder().filePath(QStringLiteral("g.wok")));
    } catch (const CException& e) {
        Fail("a map that opened could not be saved:", e.GetErrorMessage());
    }
    CMapData reopened;
    try {
        CRawMapWriter(reopened).OpenWorkFile(Folder().filePath(QStringLiteral("g.wok")));
    } catch (const CException& e) {
        Fail("a saved map did not open again:", e.GetErrorMessage());
    }
    if (!SameMap(map, reopened))
        Fail("a saved map opened as another map");
    return 0;
}
