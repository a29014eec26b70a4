#pragma once

#include <QByteArray>
#include <QString>

// Tiled's layer data encodings, applied to the maps we export (which hold CSV), so that
// the reader meets every form Tiled writes.
namespace LayerEncoding {

enum Encoding { csv, base64, zlib, gzip, zstd, xmlTiles };

const char* Name(Encoding encoding);

// zlib's deflate with the zlib or the gzip wrapper.
QByteArray Deflate(const QByteArray& bytes, bool bGzip);
// zstd's compression.
QByteArray Zstd(const QByteArray& bytes);

// Comma-separated ids as little-endian 32-bit words.
QByteArray IdBytes(const QString& strCsv);

// The text of a TMX or TMJ map with every tile layer's CSV data in another encoding
// (xmlTiles for TMX only).
QString Reencode(const QString& strMap, bool bTmx, Encoding encoding);

} // namespace LayerEncoding
