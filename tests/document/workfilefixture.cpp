/*
 * Builds the little-endian bytes of a .wok header and of cell tables, piece by piece, without
 * calling the code under test.
 */
#include "workfilefixture.h"

#include <QtEndian>

namespace WorkFileBytes {

QByteArray Int32(qint32 n) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(n, bytes.data());
    return bytes;
}

QByteArray MarkedString(const QString& str) {
    QByteArray bytes("\xFF\xFE\xFF", 3);
    const auto n = quint32(str.size());
    if (n < 0xFF) {
        bytes.append(char(n));
    } else {
        // A length of 255 or more needs the escape byte: 300 characters (0x012C) become FF 2C 01.
        bytes.append('\xFF');
        bytes.append(char(n & 0xFF));
        bytes.append(char(n >> 8));
    }
    for (QChar c : str) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// The length is a single byte with no escape, so the text must stay below 255 bytes.
QByteArray PlainString(const QByteArray& text) {
    return char(text.size()) + text;
}

QByteArray Header::Bytes() const {
    return tileset + Int32(nTileCols) + Int32(nTileRows) + Int32(nCellWidth) + Int32(nCellHeight) +
           Int32(nMapCols) + Int32(nMapRows) + mapFile + wallpaper + Int32(nAlpha) +
           Int32(qint32(clrKey));
}

QByteArray Words(const QVector<quint32>& words) {
    QByteArray bytes;
    for (quint32 w : words)
        bytes += Int32(qint32(w));
    return bytes;
}

} // namespace WorkFileBytes
