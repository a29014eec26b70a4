/*
 * Prints one file to stdout as text, with the branch chosen by its extension. A .map and a .tile
 * share PrintWords, which differs between them only in the label and the number given to the first
 * word. A .wok goes through its parsed header instead, one line for each known field.
 */
#include "textlisting.h"

#include "cellcolumns.h"
#include "cellword.h"
#include "changedregions.h"
#include "file.h"
#include "fileexception.h"
#include "invalidworkfileexception.h"
#include "mapshapebeside.h"
#include "workfilefield.h"
#include "workfileheader.h"
#include "workfilereader.h"

#include <QFileInfo>
#include <QJsonValue>

#include <algorithm>
#include <cstdio>

namespace {

// The words in columns of this many, so that a large file is read a part at a time.
constexpr int nRowsPerColumn = 1 << 15;

void PrintWords(const QString& strPath, const char* pszWhat, int nFirstNumber) {
    CFile file;
    file.Open(strPath, CFile::modeRead);
    const int nWords = FileWordCount(qint64(file.GetLength()));
    // The column count rounds up, so a part-filled last column is included: 40000 words make 2
    // columns of 32768.
    CCellColumns columns(file, (nWords + nRowsPerColumn - 1) / nRowsPerColumn, nRowsPerColumn);
    QByteArray out;
    for (int nCol = 0; nCol < columns.Cols(); ++nCol) {
        const DWORD* pWords = columns.Column(nCol);
        // The last column ends with the file's words, not at its full height: of 40000 words,
        // column 1 lists 7232.
        const int nEnd = std::min(nRowsPerColumn, nWords - nCol * nRowsPerColumn);
        for (int nRow = 0; nRow < nEnd; ++nRow) {
            // Skipped words still count, so a number gives the position in the file.
            if (pWords[nRow] == 0)
                continue;
            out.append(pszWhat).append(' ');
            // In a .tile, row 5 of column 1 is 32768 + 5 + 1 = tile 32774.
            out += QByteArray::number(nCol * nRowsPerColumn + nRow + nFirstNumber);
            const char* pszSeparator = ": ";
            for (const CChangedRegions::CLayer& layer : CChangedRegions::Layers()) {
                out.append(pszSeparator).append(layer.pszName).append(' ');
                out += QByteArray::number(CellByte(pWords[nRow], layer.nShift));
                pszSeparator = ", ";
            }
            out += '\n';
        }
        // Written once per column, so the buffer holds no more than one column's lines.
        std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
        out.clear();
    }
}

} // namespace

void PrintTextListing(const QString& strPath) {
    // Lower-cased, so LEVEL.MAP is listed as a .map.
    const QString strSuffix = QFileInfo(strPath).suffix().toLower();
    if (strSuffix == QLatin1String("map")) {
        PrintWords(strPath, "word", 0);
    } else if (strSuffix == QLatin1String("tile")) {
        // Tile numbers: the entry's index + 1.
        PrintWords(strPath, "tile", 1);
    } else if (strSuffix == QLatin1String("wok")) {
        const CWorkFileHeader header = CWorkFileReader::ReadHeader(strPath);
        for (const CWorkFileField& field : CWorkFileField::All()) {
            const QJsonValue value = field.Value(header);
            // Quotes set text apart from numbers and make an empty string visible.
            const QString strValue = value.isString()
                                         ? QLatin1Char('"') + value.toString() + QLatin1Char('"')
                                         : QString::number(value.toInteger());
            std::printf("%s: %s\n", field.pszName, qPrintable(strValue));
        }
    } else {
        throw CInvalidWorkFileException(
            QStringLiteral("%1 is no .wok, .map or .tile file.").arg(ReadableFileName(strPath)));
    }
}
