/*
 * Writes and reads the small text index that ties the work files of a split map together. Text
 * turns the fields into lines; Read takes such lines back in a fixed order, the magic line, then
 * the size, then the parts, each checked against that size. A change to what Text writes needs the
 * same change in the patterns of Read.
 */
#include "partindex.h"

#include "tiledmap.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr char szMagic[] = "tarvel-parts 1";

} // namespace

QByteArray CPartIndex::Text() const {
    QByteArray text = QByteArrayLiteral(
        "# A Tiled map imported in parts, one work file each, with its cells in the whole map.\n"
        "# tarvel-tool export --join joins them into one Tiled map again.\n");
    text += szMagic;
    text += QStringLiteral("\nsize %1 %2\n").arg(size.width()).arg(size.height()).toUtf8();
    // The name comes last, so that Read can take the rest of the line for it, spaces included.
    for (const CEntry& part : parts)
        text += QStringLiteral("part %1 %2 %3 %4 %5\n")
                    .arg(part.cells.left())
                    .arg(part.cells.top())
                    .arg(part.cells.width())
                    .arg(part.cells.height())
                    .arg(part.strWokName)
                    .toUtf8();
    return text;
}

CPartIndex CPartIndex::Read(const QString& strPath, const QString& strFolder) {
    const QString strName = QFileInfo(strPath).fileName();
    const QList<QByteArray> lines = ReadInputFile(strPath, strFolder).split('\n');
    CPartIndex index;
    bool bMagic = false, bSize = false;
    int nLine = 0;
    for (const QByteArray& raw : lines) {
        // Blank and comment lines count too, so that a message gives the line number an editor
        // shows.
        ++nLine;
        const QString strLine = QString::fromUtf8(raw).trimmed();
        if (strLine.isEmpty() || strLine.startsWith(QLatin1Char('#')))
            continue;
        const QString strWhere = QStringLiteral("%1, line %2").arg(strName).arg(nLine);
        if (!bMagic) {
            if (strLine != QLatin1String(szMagic))
                Refuse(strWhere, QStringLiteral("it is not the index of a map's parts."));
            bMagic = true;
            continue;
        }
        // Nine digits at most keep each number, and the sum of two, within an int: twice 999999999
        // is 1999999998.
        static const QRegularExpression size(QStringLiteral("^size (\\d{1,9}) (\\d{1,9})$"));
        static const QRegularExpression part(
            QStringLiteral("^part (\\d{1,9}) (\\d{1,9}) (\\d{1,9}) (\\d{1,9}) ([^/]+)$"));
        // A second size line, or a part before the size, matches neither branch and is refused
        // below.
        if (const QRegularExpressionMatch m = size.match(strLine); m.hasMatch() && !bSize) {
            index.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
            bSize = true;
        } else if (const QRegularExpressionMatch m = part.match(strLine); m.hasMatch() && bSize) {
            const QRect cells(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                              m.captured(4).toInt());
            // In a map of 100 x 50 cells, "60 0 40 50" just fits, as 60 + 40 = 100, while "61 0 40
            // 50" is refused.
            if (cells.isEmpty() || !QRect(QPoint(), index.size).contains(cells))
                Refuse(strWhere, QStringLiteral("the part lies outside the map's %1 x %2 cells.")
                                     .arg(index.size.width())
                                     .arg(index.size.height()));
            index.parts.push_back({cells, m.captured(5)});
        } else {
            Refuse(strWhere, QStringLiteral("it is neither the size nor a part of a map beside "
                                            "the index."));
        }
    }
    if (index.parts.empty())
        Refuse(strName, QStringLiteral("it lists no parts."));
    return index;
}

QString CPartIndex::PathFor(const QString& strWokPath) {
    const QFileInfo wok(strWokPath);
    // Only the last suffix is replaced: town.east.wok gives town.east.parts.
    return QDir(wok.absolutePath()).filePath(wok.completeBaseName() + QStringLiteral(".parts"));
}
