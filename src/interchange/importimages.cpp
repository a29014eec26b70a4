/*
 * Decodes the images an import uses and works out the names the work file stores for them. Load
 * keeps each decoded image under its path, so asking again reads nothing. StoredName only notes
 * the needed copies in m_copies and writes nothing to disk. ReadWallpaper relies on both.
 */
#include "importimages.h"

#include "mapdata.h"
#include "tiledmap.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

namespace {

// A file on another Windows drive has no relative path and comes back absolute, so it counts as
// outside. A folder named ..art stays inside, since only a whole .. step leads out.
bool IsInside(const QString& strRelative) {
    return !strRelative.isEmpty() && strRelative != QLatin1String("..") &&
           !strRelative.startsWith(QLatin1String("../")) && !QDir::isAbsolutePath(strRelative);
}

} // namespace

const CImage& CImportImages::Load(const QString& strPath, const QString& strSource,
                                  const QString& strWhere) {
    if (const auto it = m_images.find(strPath); it != m_images.end())
        return *it->second;
    if (!QFileInfo::exists(strPath))
        Refuse(strWhere, QStringLiteral("its image %1 is missing.").arg(strSource));
    auto pImage = std::make_unique<CImage>();
    if (!pImage->Load(strPath))
        Refuse(strWhere, UnreadableImage(strPath, strSource));
    // Held by pointer, so the reference returned stays valid while later calls add images.
    return *(m_images[strPath] = std::move(pImage));
}

// With the folder /out, /out/img/a.png is stored as img/a.png, while /art/a.png becomes a.png with
// a copy to /out/a.png.
QString CImportImages::StoredName(const QString& strPath, const QString& strWhere) {
    const QString strRelative = QDir(m_strOutFolder).relativeFilePath(strPath);
    if (IsInside(strRelative))
        return strRelative;
    const QString strName = QFileInfo(strPath).fileName();
    const QString strTarget = QDir(m_strOutFolder).filePath(strName);
    for (const CTiledImport::CImageCopy& copy : m_copies)
        if (copy.strTo == strTarget) {
            if (copy.strFrom == strPath)
                return strName;
            Refuse(strWhere, QStringLiteral("its image %1 and %2 would both be copied as %3.")
                                 .arg(strPath, copy.strFrom, strName));
        }
    // A file with the same bytes already serves as the copy, so none is noted.
    if (QFileInfo::exists(strTarget)) {
        if (ReadInputFile(strTarget, {}) != ReadInputFile(strPath, {}))
            Refuse(strWhere, QStringLiteral("the work file's folder already holds another %1, "
                                            "which the copy of %2 would replace.")
                                 .arg(strName, strPath));
        return strName;
    }
    m_copies.push_back({strPath, strTarget});
    return strName;
}

void CImportImages::ReadWallpaper(const CTiledLayer& layer, CMapData& map) {
    // The negated range also refuses NaN, which fails both comparisons.
    if (!(layer.fOpacity >= 0 && layer.fOpacity <= 1))
        Refuse(layer.strWhere,
               QStringLiteral("its opacity %1 lies outside 0 to 1.").arg(layer.fOpacity));
    map.m_nWallpaperAlpha = qRound(layer.fOpacity * 255);
    if (layer.strImageSource.isEmpty())
        return;
    // Called for its checks: a missing or unreadable image is refused before StoredName can note a
    // copy of it.
    Load(layer.strImagePath, layer.strImageSource, layer.strWhere);
    map.m_strWallpaperPath = StoredName(layer.strImagePath, layer.strWhere);
}

QByteArray EncodedPng(const QImage& image, const char* pszWhat) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        Refuse(QStringLiteral("the map"),
               QStringLiteral("its %1 cannot be encoded.").arg(QLatin1String(pszWhat)));
    return png;
}
