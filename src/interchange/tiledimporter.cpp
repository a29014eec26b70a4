#include "tiledimporter.h"

#include "currentfolder.h"
#include "drawnconverter.h"
#include "fileexception.h"
#include "interchangeexception.h"
#include "layoutconverter.h"
#include "mapdata.h"
#include "tiledmap.h"
#include "tiledmapping.h"
#include "workfilewriter.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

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
        if (std::optional<CTiledImport> result =
                CLayoutConverter(tiled, wok.absolutePath()).Convert())
            return std::move(*result);
        const QString strTileset =
            QDir(wok.absolutePath()).filePath(CDrawnConverter::TilesetName(wok.completeBaseName()));
        for (const QString& strInput : inputs)
            if (!strInput.isEmpty() && SameFile(strTileset, strInput))
                Refuse({},
                       QStringLiteral("its drawn tileset %1 would replace %2.")
                           .arg(QFileInfo(strTileset).fileName(), QFileInfo(strInput).fileName()));
        return CDrawnConverter(tiled, wok.absolutePath(), wok.completeBaseName()).Convert();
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
