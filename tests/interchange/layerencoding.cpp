/*
 * Replaces the CSV tile data inside a TMX or TMJ map's text and leaves the text around it alone.
 * Reencode finds each block with a regular expression. For the base64 forms, Encoded packs the ids
 * through IdBytes, compresses them with Deflate or Zstd where the encoding asks for it, and turns
 * the result into base64 text. The csv and xmlTiles forms never reach that path. Compression
 * failures surface as std::runtime_error.
 */
#include "layerencoding.h"

#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>

#include <zlib.h>
#include <zstd.h>

#include <stdexcept>

namespace LayerEncoding {

const char* Name(Encoding encoding) {
    switch (encoding) {
    case csv:
        return "csv";
    case base64:
        return "base64";
    case zlib:
        return "base64 zlib";
    case gzip:
        return "base64 gzip";
    case zstd:
        return "base64 zstd";
    case xmlTiles:
        return "xml tiles";
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return "";
}

QByteArray Deflate(const QByteArray& bytes, bool bGzip) {
    z_stream zs{};
    // In zlib's windowBits, 15 is the largest window and adding 16 selects the gzip wrapper
    // instead of the zlib one.
    if (deflateInit2(&zs, 9, Z_DEFLATED, bGzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound needs the initialised stream. Its worst-case size lets one Z_FINISH call take
    // all the input, so any result but Z_STREAM_END is an error.
    QByteArray out(int(deflateBound(&zs, uLong(bytes.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    zs.avail_in = uInt(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

QByteArray Zstd(const QByteArray& bytes) {
    QByteArray out(qsizetype(ZSTD_compressBound(std::size_t(bytes.size()))), '\0');
    const std::size_t n = ZSTD_compress(out.data(), std::size_t(out.size()), bytes.constData(),
                                        std::size_t(bytes.size()), 3);
    if (ZSTD_isError(n))
        throw std::runtime_error("ZSTD_compress");
    out.resize(qsizetype(n));
    return out;
}

QByteArray IdBytes(const QString& strCsv) {
    QByteArray bytes;
    // Rows may be split over lines, so each part is trimmed and blank ones add no word. For
    // example, "1,\n258" becomes 01 00 00 00 02 01 00 00. Ids are read as unsigned, so one with
    // its top bit set, such as 2147483649, survives as 01 00 00 80. Text that is not a number
    // becomes 0.
    for (const QString& strId : strCsv.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (strId.trimmed().isEmpty())
            continue;
        char word[4];
        qToLittleEndian<quint32>(strId.trimmed().toUInt(), word);
        bytes.append(word, 4);
    }
    return bytes;
}

namespace {

QString Encoded(const QString& strCsv, Encoding encoding) {
    const QByteArray bytes = IdBytes(strCsv);
    // Whatever is neither base64 nor zstd falls through to Deflate, so Reencode must deal with csv
    // and xmlTiles before calling this.
    const QByteArray data = encoding == base64 ? bytes
                            : encoding == zstd ? Zstd(bytes)
                                               : Deflate(bytes, encoding == gzip);
    return QString::fromLatin1(data.toBase64());
}

const char* CompressionName(Encoding encoding) {
    return encoding == zlib ? "zlib" : encoding == gzip ? "gzip" : "zstd";
}

} // namespace

QString Reencode(const QString& strMap, bool bTmx, Encoding encoding) {
    if (encoding == csv)
        return strMap;
    static const QRegularExpression tmxData(
        QStringLiteral("<data encoding=\"csv\">([^<]*)</data>"));
    // The export names the encoding of a TMJ array, which the new encoding replaces.
    static const QRegularExpression tmjData(
        QStringLiteral("\\{\"data\":\\[([^\\]]*)\\](,\\s*\"encoding\":\"csv\")?"));
    QString strResult;
    qsizetype nDone = 0;
    auto it = (bTmx ? tmxData : tmjData).globalMatch(strMap);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the text between the previous match and this one unchanged.
        strResult += strMap.mid(nDone, match.capturedStart() - nDone);
        const QString strCsv = match.captured(1);
        // Tested before bTmx, so this encoding writes XML elements whichever format was matched.
        if (encoding == xmlTiles) {
            strResult += QStringLiteral("<data>\n");
            for (const QString& strId : strCsv.split(QLatin1Char(',')))
                strResult += QStringLiteral("   <tile gid=\"%1\"/>\n").arg(strId.trimmed());
            strResult += QStringLiteral("  </data>");
        } else if (bTmx) {
            const QString strCompression = encoding == base64
                                               ? QString()
                                               : QStringLiteral(" compression=\"%1\"")
                                                     .arg(QLatin1String(CompressionName(encoding)));
            strResult += QStringLiteral("<data encoding=\"base64\"%1>\n   %2\n  </data>")
                             .arg(strCompression, Encoded(strCsv, encoding));
        } else {
            const QString strCompression = encoding == base64
                                               ? QString()
                                               : QStringLiteral("\"compression\":\"%1\",")
                                                     .arg(QLatin1String(CompressionName(encoding)));
            // The match ends before the object's closing brace, so the replacement leaves it open
            // too and the remaining keys follow from the copied text.
            strResult += QStringLiteral("{%1\"data\":\"%2\",\"encoding\":\"base64\"")
                             .arg(strCompression, Encoded(strCsv, encoding));
        }
        nDone = match.capturedEnd();
    }
    // With no match nDone is still 0, and the whole map comes back unchanged.
    return strResult + strMap.mid(nDone);
}

} // namespace LayerEncoding
