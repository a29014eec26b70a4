#pragma once

#include "wintypes.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Tile layer data as Tiled stores it: global ids, 32-bit, row by row. Each decoder gives
// exactly nCount ids or throws CInterchangeException saying what is wrong with the data;
// the caller names the layer. Compressed data is inflated to at most 4 x nCount bytes, so
// a small file cannot demand more memory than the layer it describes.

// Comma-separated decimal ids, white space around them allowed.
std::vector<DWORD> DecodeCsvGids(QStringView text, qint64 nCount);
std::vector<DWORD> DecodeCsvGids(QByteArrayView text, qint64 nCount);
// Base64 of little-endian ids; strCompression is empty, "zlib", "gzip" or "zstd".
std::vector<DWORD> DecodeBase64Gids(QByteArray base64, const QString& strCompression,
                                    qint64 nCount);
// A whole gzipped file inflated, to at most nLimit bytes.
QByteArray Gunzip(const QByteArray& compressed, qint64 nLimit);
