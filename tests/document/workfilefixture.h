#pragma once

#include "tempfolder.h"
#include "wintypes.h"

#include <QByteArray>

// Bytes of work files, built by hand so that the tests do not trust the writer.
namespace WorkFileBytes {

QByteArray Int32(qint32 n);
// A string with the Unicode marker and the shortest length prefix.
QByteArray MarkedString(const QString& str);
// A string without the marker, as single-byte text.
QByteArray PlainString(const QByteArray& bytes);

struct Header {
    QByteArray tileset = MarkedString(QStringLiteral("tiles.png"));
    qint32 nTileCols = 10, nTileRows = 10, nCellWidth = 16, nCellHeight = 16;
    qint32 nMapCols = 30, nMapRows = 30;
    QByteArray mapFile = MarkedString(QStringLiteral("level1.map"));
    QByteArray wallpaper = MarkedString(QString());
    qint32 nAlpha = 128;
    quint32 clrKey = 0x00FF00FF;
    QByteArray Bytes() const;
};

QByteArray Words(const QVector<quint32>& words);

} // namespace WorkFileBytes
