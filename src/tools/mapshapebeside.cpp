/*
 * Finds how the words of a lone .map file fall into columns and rows, taking a neighbouring work
 * file's shape only when its size agrees, and counts the words for callers left without one.
 */
#include "mapshapebeside.h"

#include "exception.h"
#include "memoryexception.h"
#include "workfilereader.h"

#include <QDir>
#include <QFileInfo>

std::optional<std::pair<int, int>> MapShapeBeside(const QString& strMapPath, long long nBytes) {
    const QFileInfo info(strMapPath);
    // Only the last suffix is replaced: "level.v2.map" looks for "level.v2.wok".
    const QString strWok = info.dir().filePath(info.completeBaseName() + QStringLiteral(".wok"));
    if (!QFileInfo(strWok).isFile())
        return std::nullopt;
    try {
        const CWorkFileHeader header = CWorkFileReader::ReadHeader(strWok);
        if (header.Problem(QString()).isEmpty() &&
            (long long)header.nMapCols * header.nMapRows * 4 == nBytes)
            return std::pair(header.nMapCols, header.nMapRows);
    } catch (const CException&) {
        // A work file that cannot be read gives no shape; the words are listed by index.
    }
    return std::nullopt;
}

int FileWordCount(long long nBytes) {
    // Rounds up, so 10 bytes make 3 words. The bound of 2^30 also keeps the result within int.
    const long long nWords = (nBytes + 3) / 4;
    if (nWords > (1 << 30))
        throw CMemoryException();
    return int(nWords);
}
