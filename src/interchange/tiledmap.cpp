#include "tiledmap.h"

#include "file.h"
#include "interchangeexception.h"
#include "tiledmapping.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

const CTiledProperty* FindProperty(const CTiledProperties& properties, const char* pszName) {
    for (const CTiledProperty& property : properties)
        if (property.strName == QLatin1String(pszName))
            return &property;
    return nullptr;
}

void Refuse(const QString& strWhere, const QString& strWhat) {
    throw CInterchangeException(strWhere.isEmpty() ? strWhat
                                                   : strWhere + QStringLiteral(": ") + strWhat);
}

QByteArray ReadInputFile(const QString& strName, const QString& strFolder) {
    // A device or a pipe could be endless or never answer.
    const QFileInfo info(strFolder.isEmpty() ? strName : QDir(strFolder).filePath(strName));
    if (info.exists() && !info.isFile())
        Refuse(strName, QStringLiteral("it is not a file."));
    CFile file;
    file.Open(strName, CFile::modeRead, strFolder);
    QByteArray bytes;
    constexpr qint64 nChunk = 1 << 20;
    for (;;) {
        const qint64 nOld = bytes.size();
        if (nOld > nMaxInputBytes)
            Refuse(strName,
                   QStringLiteral("the file is larger than %1 MiB.").arg(nMaxInputBytes >> 20));
        bytes.resize(nOld + nChunk);
        const std::size_t nRead = file.Read(bytes.data() + nOld, std::size_t(nChunk));
        bytes.resize(nOld + qint64(nRead));
        if (nRead < std::size_t(nChunk))
            return bytes;
    }
}

QString ResolveReference(const QString& strSource, const QString& strFolder) {
    if (strSource.isEmpty())
        return {};
    return QDir::cleanPath(QDir(strFolder).absoluteFilePath(strSource));
}

std::optional<COLORREF> ParseColor(QString strColor) {
    if (strColor.startsWith(QLatin1Char('#')))
        strColor.remove(0, 1);
    if (strColor.size() != 6 && strColor.size() != 8)
        return std::nullopt;
    bool bOk = false;
    const uint nValue = strColor.toUInt(&bOk, 16);
    if (!bOk)
        return std::nullopt;
    return RGB(int(nValue >> 16) & 0xFF, int(nValue >> 8) & 0xFF, int(nValue) & 0xFF);
}

void CheckMapShape(const QString& strOrientation, bool bInfinite, const CTiledMap& map) {
    const QString strWhere = QStringLiteral("the map");
    if (strOrientation != QLatin1String("orthogonal"))
        Refuse(strWhere, QStringLiteral("its orientation is \"%1\"; Tarvel's maps are orthogonal.")
                             .arg(strOrientation));
    if (bInfinite)
        Refuse(strWhere, QStringLiteral("it is infinite; Tarvel's maps have a fixed size."));
    if (map.nTileWidth < 1 || map.nTileHeight < 1)
        Refuse(strWhere, QStringLiteral("its tiles of %1 x %2 pixels are smaller than a pixel.")
                             .arg(map.nTileWidth)
                             .arg(map.nTileHeight));
    if (map.nWidth < 0 || map.nHeight < 0)
        Refuse(strWhere, QStringLiteral("its size of %1 x %2 cells is negative.")
                             .arg(map.nWidth)
                             .arg(map.nHeight));
    if (qint64(map.nWidth) * map.nHeight > TiledMapping::nMaxCells)
        Refuse(
            strWhere,
            QStringLiteral("its %1 x %2 cells are more than the %3 a work file made here may hold.")
                .arg(map.nWidth)
                .arg(map.nHeight)
                .arg(TiledMapping::nMaxCells));
    constexpr qint64 nMaxPixels = std::numeric_limits<int>::max();
    if (qint64(map.nWidth) * map.nTileWidth > nMaxPixels ||
        qint64(map.nHeight) * map.nTileHeight > nMaxPixels)
        Refuse(strWhere,
               QStringLiteral("its %1 x %2 cells of %3 x %4 pixels are too large to draw.")
                   .arg(map.nWidth)
                   .arg(map.nHeight)
                   .arg(map.nTileWidth)
                   .arg(map.nTileHeight));
}

void CheckLayerSize(const CTiledLayer& layer, int nWidth, int nHeight, const CTiledMap& map) {
    if (nWidth != map.nWidth || nHeight != map.nHeight)
        Refuse(layer.strWhere, QStringLiteral("it is %1 x %2 cells in a map of %3 x %4.")
                                   .arg(nWidth)
                                   .arg(nHeight)
                                   .arg(map.nWidth)
                                   .arg(map.nHeight));
}

void ReadExternalTileset(const QString& strSource, const QString& strFolder,
                         CTiledTileset& tileset) {
    const QString strWhere = QStringLiteral("tileset %1").arg(strSource);
    const QByteArray bytes = ReadInputFile(strSource, strFolder);
    tileset.strFilePath = ResolveReference(strSource, strFolder);
    const QString strTilesetFolder = QFileInfo(tileset.strFilePath).absolutePath();
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && QChar::isSpace(uchar(bytes[i])))
        ++i;
    tileset.strWhere = strWhere;
    try {
        if (i < bytes.size() && bytes[i] == '<')
            ReadTsx(bytes, strTilesetFolder, tileset);
        else
            ReadTsj(bytes, strTilesetFolder, tileset);
    } catch (const CInterchangeException& e) {
        Refuse(strWhere, e.GetErrorMessage());
    }
    tileset.strWhere = strWhere;
}
