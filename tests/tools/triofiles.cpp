#include "triofiles.h"

#include <QFileInfo>
#include <QImage>
#include <QtEndian>

using namespace WorkFileBytes;

TrioWords::TrioWords() {
    for (int i = 0; i < cells.size(); ++i)
        cells[i] = quint32(0x01000100 + (i % 7 << 24));
    for (int i = 0; i < tiles.size(); ++i)
        tiles[i] = quint32(i % 5 << 8);
}

void WriteTrio(const TempFolder& folder, const QString& strTitle, Header header,
               const TrioWords& words) {
    header.mapFile = MarkedString(QFileInfo(strTitle).fileName() + ".map");
    folder.write(strTitle + ".wok", header.Bytes());
    folder.write(strTitle + ".map", Words(words.cells));
    folder.write(strTitle + ".tile", Words(words.tiles));
}

bool WriteBlueTileset(const TempFolder& folder) {
    QImage tiles(160, 160, QImage::Format_RGB32);
    tiles.fill(Qt::blue);
    return tiles.save(folder.file("tiles.png"));
}

QVector<quint32> ReadWords(const TempFolder& folder, const QString& strName) {
    const QByteArray bytes = folder.read(strName);
    QVector<quint32> words(bytes.size() / 4);
    for (int i = 0; i < words.size(); ++i)
        words[i] = qFromLittleEndian<quint32>(bytes.constData() + 4 * i);
    return words;
}
