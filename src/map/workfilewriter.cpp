/*
 * Saves a map as three files and puts the images it holds beside them, in one commit. Write first
 * refuses names that would overwrite the map's own images, then opens and fills the trio and the
 * images made for this map, then decides whether to copy, skip or report the held images and
 * terrain rules. CFile::CommitTogether takes the files in a fixed order. Afterwards Write looks
 * again at copies that were not placed and returns the notices gathered on the way.
 */
#include "workfilewriter.h"

#include "archive.h"
#include "exception.h"
#include "file.h"
#include "fileexception.h"
#include "invalidworkfileexception.h"
#include "mapdata.h"
#include "workfileheader.h"
#include "workfilereader.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

// Whether strPath is a regular file holding exactly these bytes.
bool HoldsBytes(const CString& strPath, const QByteArray& bytes) {
    // A missing or unreadable file counts as not holding the bytes: the CException it raises is
    // caught below.
    try {
        CFile file;
        file.Open(strPath, CFile::modeRead);
        // The length is compared first, since a longer file that merely begins with these bytes
        // would pass the read below.
        if (file.GetLength() != std::uint64_t(bytes.size()))
            return false;
        QByteArray held(bytes.size(), '\0');
        return file.Read(held.data(), std::size_t(held.size())) == std::size_t(held.size()) &&
               held == bytes;
    } catch (const CException&) {
        return false;
    }
}

// One of the map's images or its terrain rules, to be copied beside the work file where its
// name is free.
struct ImageCopy {
    ImageCopy(const char* pszWhat_, CString strName_, CString strTarget_, QByteArray bytes_)
        : pszWhat(pszWhat_), strName(std::move(strName_)), strTarget(std::move(strTarget_)),
          bytes(std::move(bytes_)) {}

    const char* pszWhat; // "tileset", "wallpaper" or "terrain rules"
    CString strName;     // as stored in the work file
    CString strTarget;   // resolved in the work file's folder
    QByteArray bytes;
    // Opened only when the copy is to be made. Write passes its address to CommitTogether, so the
    // struct is kept behind a unique_ptr and does not move while the vector grows.
    CFile file;
};

} // namespace

// completeBaseName drops only the last suffix: field.v2.wok gives field.v2.map and field.v2.tile.
// The paths agree with what Write makes when its strSaveName is that same title.
QStringList CWorkFileWriter::TrioPaths(const CString& strWokPath) {
    const QFileInfo wok(strWokPath);
    const QDir folder(wok.absolutePath());
    return {wok.absoluteFilePath(),
            folder.filePath(wok.completeBaseName() + QStringLiteral(".map")),
            folder.filePath(wok.completeBaseName() + QStringLiteral(".tile"))};
}

QStringList CWorkFileWriter::Write(const CMapData& map, const CString& strFolder,
                                   const CString& strWokName, const CString& strSaveName,
                                   const QByteArray& tilesetBytes,
                                   const QByteArray& wallpaperBytes) {
    const CString strMapName = strSaveName + QStringLiteral(".map");
    const CString strTileName = strSaveName + QStringLiteral(".tile");

    // A file of the trio in the place of one of the map's images would destroy the image and
    // leave a work file that opens without it.
    for (const CString& strName : {strWokName, strMapName, strTileName}) {
        const QString strPath = QFileInfo(QDir(strFolder).filePath(strName)).absoluteFilePath();
        for (const auto& [pszWhat, pstrImage] : {std::pair{"tileset", &map.m_strTilesetPath},
                                                 std::pair{"wallpaper", &map.m_strWallpaperPath}}) {
            // Resolved by the reader's own rule, then compared as absolute paths. With the tileset
            // stored as town.tile and a save named town, the third name matches and the save ends
            // here, before a file is opened. A name that resolves to nothing cannot clash.
            const CString strImage = CWorkFileReader::ResolveStoredName(strFolder, *pstrImage);
            if (!strImage.isEmpty() && QFileInfo(strImage).absoluteFilePath() == strPath)
                throw CInvalidWorkFileException(
                    QStringLiteral("%1 is the %2 this map uses; it is not saved over.")
                        .arg(ReadableFileName(strName), QLatin1String(pszWhat)));
        }
    }

    CFile wokFile;
    wokFile.Open(strWokName, CFile::modeWrite, strFolder);
    CFile mapFile;
    mapFile.Open(strMapName, CFile::modeWrite, strFolder);
    CFile tileFile;
    tileFile.Open(strTileName, CFile::modeWrite, strFolder);
    // Images made for this map, each replacing the file of its name.
    const std::pair<const QByteArray*, const CString*> made[] = {
        {&tilesetBytes, &map.m_strTilesetPath}, {&wallpaperBytes, &map.m_strWallpaperPath}};
    std::vector<std::unique_ptr<CFile>> madeFiles;
    for (const auto& [pBytes, pstrName] : made) {
        if (pBytes->isEmpty())
            continue;
        madeFiles.push_back(std::make_unique<CFile>());
        madeFiles.back()->Open(*pstrName, CFile::modeWrite, strFolder);
        madeFiles.back()->Write(pBytes->constData(), std::size_t(pBytes->size()));
    }

    CWorkFileHeader header;
    static_cast<CMapShape&>(header) = map.Shape();
    header.strTilesetPath = map.m_strTilesetPath;
    header.strMapFile = strMapName;
    header.strWallpaperPath = map.m_strWallpaperPath;
    header.nWallpaperAlpha = map.m_nWallpaperAlpha;
    header.clrTileKey = map.m_clrTileKey;
    CArchive ar(&wokFile, CArchive::store);
    header.Write(ar);
    // Closing flushes what the archive still buffers into wokFile, so it has to come before the
    // commit.
    ar.Close();
    WriteCellWords(mapFile, map.MapCells(), map.MapCellCount());
    WriteCellWords(tileFile, map.TileCells(), map.TileCellCount());

    const CString strWok = ReadableFileName(strWokName);
    QStringList notices;
    const auto differs = [&](const ImageCopy& image) {
        notices << QStringLiteral("%1 will open with the %2 already in its folder, which is not "
                                  "the %3 this map uses.")
                       .arg(strWok, ReadableFileName(image.strName), QLatin1String(image.pszWhat));
    };
    // Paths this save already writes. A held image with one of them is skipped, so the old tileset
    // bytes do not compete with a tileset made for this map, and two images of one name are copied
    // once.
    QStringList targets{wokFile.GetFilePath(), mapFile.GetFilePath(), tileFile.GetFilePath()};
    for (const auto& pFile : madeFiles)
        targets << pFile->GetFilePath();
    std::vector<std::unique_ptr<ImageCopy>> images;
    const struct {
        const char* pszWhat;
        const QByteArray& bytes;
        const CString strName;
    } held[] = {{"tileset", map.m_imgTileset.GetFileBytes(), map.m_strTilesetPath},
                {"wallpaper", map.m_imgWallpaper.GetFileBytes(), map.m_strWallpaperPath},
                {"terrain rules", map.m_terrainRulesBytes,
                 CMapData::TerrainRulesName(map.m_strTilesetPath)}};
    for (const auto& h : held) {
        const CString strTarget = CWorkFileReader::ResolveStoredName(strFolder, h.strName);
        // A name the work file cannot use (absolute, out of the folder) opens nothing there.
        if (h.bytes.isEmpty() || strTarget.isEmpty())
            continue;
        const QString strPath = QFileInfo(strTarget).absoluteFilePath();
        if (targets.contains(strPath))
            continue;
        targets << strPath;
        auto copy = std::make_unique<ImageCopy>(h.pszWhat, h.strName, strPath, h.bytes);
        // exists() follows links and is false for a dangling one, so isSymLink() is asked too: a
        // link that leads nowhere still takes the name. HoldsBytes then fails to open it and the
        // notice is given.
        if (QFileInfo(strPath).exists() || QFileInfo(strPath).isSymLink()) {
            if (!HoldsBytes(strPath, copy->bytes))
                differs(*copy);
            continue;
        }
        if (!QFileInfo(QFileInfo(strPath).absolutePath()).isDir()) {
            notices << QStringLiteral("%1 will open without its %2: the folder of %3 does not "
                                      "exist.")
                           .arg(strWok, QLatin1String(h.pszWhat), ReadableFileName(h.strName));
            continue;
        }
        copy->file.Open(h.strName, CFile::modeWriteNew, strFolder);
        copy->file.Write(copy->bytes.constData(), std::size_t(copy->bytes.size()));
        images.push_back(std::move(copy));
    }

    // The new images first (they replace nothing), then the trio in the order that never
    // lets a new header point at an old map.
    std::vector<CFile*> files;
    // The list holds borrowed pointers; images, madeFiles and the three locals own the objects and
    // must live past the commit.
    for (const auto& image : images)
        files.push_back(&image->file);
    for (const auto& pFile : madeFiles)
        files.push_back(pFile.get());
    files.insert(files.end(), {&mapFile, &tileFile, &wokFile});
    CFile::CommitTogether(files);

    for (const auto& image : images) {
        // A file may have taken the name between the check above and the commit. The copy then was
        // not placed, and the user hears of it only if that file holds other bytes.
        if (!image->file.WasPlaced() && !HoldsBytes(image->strTarget, image->bytes))
            differs(*image);
    }
    return notices;
}
