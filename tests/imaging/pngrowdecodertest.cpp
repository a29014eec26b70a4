// The row decoder against Qt's decoder, on PNG files put together by hand: every filter,
// data split over chunks of odd sizes, and the damage a file can carry.

#include "pngrowdecoder.h"

#include <QtEndian>

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>
#include <zlib.h>

namespace {

// Puts a PNG chunk together: big-endian length, four-letter type, data, CRC. The length counts the
// data alone, while the CRC runs over type and data, which is why the two are first joined in
// body. A chunk is thus 12 bytes longer than its data, a figure the damage test counts on to find
// a byte.
QByteArray Chunk(const char* pszType, const QByteArray& data) {
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(pszType, 4) + data;
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
        crc.data());
    return chunk + crc;
}

struct PngParts {
    int nWidth = 23, nHeight = 17;
    int nColourType = 2; // 2 RGB, 6 RGBA
    int nDepth = 8, nInterlace = 0;
    QByteArray beforeData; // chunks between the header and the image data
    int nExtraRows = 0;    // rows compressed beyond the image's
    int nChunkBytes = 97;  // the compressed stream split into image data chunks of this size
    bool bUniform = false; // every byte 0 rather than random: a few bytes inflate to all rows
};

// The filtered rows: random bytes after each row's filter byte, the filters in turn.
QByteArray FilteredRows(const PngParts& parts, int nRows) {
    // The seed is fixed, so equal parts give equal bytes on each call. The damage test needs this:
    // it builds the rows again and expects the stream that is inside its good file. Asking for
    // more rows only adds to the end.
    std::mt19937 rng(7);
    const int nBpp = parts.nColourType == 6 ? 4 : 3;
    QByteArray raw;
    for (int y = 0; y < nRows; ++y) {
        // The values 0 to 4 are PNG's five filter types. Row 0 gets filter 0, and row 9 gets 9 % 5
        // = 4.
        raw += char(y % 5);
        for (int i = 0; i < parts.nWidth * nBpp; ++i)
            raw += char(parts.bUniform ? 0 : rng() % 256);
    }
    return raw;
}

QByteArray Png(const PngParts& parts, const QByteArray& stream) {
    // Bytes 10 and 11, the compression and filter methods, stay 0, the one value PNG defines for
    // them.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(parts.nWidth), header.data());
    qToBigEndian(quint32(parts.nHeight), header.data() + 4);
    header[8] = char(parts.nDepth);
    header[9] = char(parts.nColourType);
    header[12] = char(parts.nInterlace);
    QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + Chunk("IHDR", header) + parts.beforeData;
    // The last chunk takes what is left, and an empty stream gives no IDAT at all. nChunkBytes
    // must be above 0 or the loop would not advance.
    for (qsizetype i = 0; i < stream.size(); i += parts.nChunkBytes)
        png += Chunk("IDAT", stream.mid(i, parts.nChunkBytes));
    return png + Chunk("IEND", {});
}

QByteArray Compressed(const QByteArray& raw) {
    // compressBound gives the worst case, since random bytes may grow when compressed. compress2
    // then sets nSize to the length really written, and the resize cuts the unused tail off.
    uLongf nSize = compressBound(uLong(raw.size()));
    QByteArray stream(qsizetype(nSize), '\0');
    compress2(reinterpret_cast<Bytef*>(stream.data()), &nSize,
              reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()), 6);
    stream.resize(qsizetype(nSize));
    return stream;
}

// The header still states nHeight when nExtraRows is set, so the stream then holds more rows than
// the image it announces.
QByteArray Png(const PngParts& parts) {
    return Png(parts, Compressed(FilteredRows(parts, parts.nHeight + parts.nExtraRows)));
}

// The decoded image and the row counts reported, in order.
struct Decoded {
    bool bOk = false;
    QImage image;
    std::vector<int> rows;
};

// A file the decoder does not take comes back with bOk false, a null image and no rows. Otherwise
// the decoder writes straight into the image's memory, and the zero fill gives rows it never
// reaches a known content.
Decoded Decode(const QByteArray& bytes) {
    const CPngRowDecoder decoder(bytes);
    Decoded decoded;
    if (!decoder.Takes())
        return decoded;
    decoded.image = QImage(decoder.Size(), decoder.Format());
    decoded.image.fill(0);
    decoded.bOk = decoder.Decode(decoded.image.bits(), decoded.image.bytesPerLine(),
                                 [&](int nRows) { decoded.rows.push_back(nRows); });
    return decoded;
}

// Qt's decoding, in the format the row decoder gives.
QImage QtDecoded(const QByteArray& bytes, QImage::Format format) {
    return QImage::fromData(bytes, "PNG").convertToFormat(format);
}

} // namespace

TEST(PngRowDecoderTest, DecodesEveryFilterOfRgbAndRgbaAsQtDoes) {
    PngParts withText;
    // The lengths are passed because both texts hold zero bytes, at which a plain C string would
    // end: 7 + 1 + 12 = 20 for the comment.
    withText.beforeData = Chunk("tEXt", QByteArray("Comment\0made by hand", 20)) +
                          Chunk("gAMA", QByteArray("\0\0\xB1\x8F", 4));
    PngParts rgba;
    rgba.nColourType = 6;
    PngParts suggestedPalette;
    suggestedPalette.beforeData = Chunk("PLTE", QByteArray(6, '\x40'));
    PngParts oneChunk;
    oneChunk.nChunkBytes = 1 << 20;
    PngParts onePixel;
    onePixel.nWidth = onePixel.nHeight = 1;
    onePixel.nColourType = 6;
    PngParts uniform;
    // A row is 1 + 700 * 3 = 2101 bytes, so 630300 bytes come out of a single small chunk.
    uniform.nWidth = 700;
    uniform.nHeight = 300;
    uniform.bUniform = true;
    uniform.nChunkBytes = 1 << 20;
    for (const PngParts& parts :
         {PngParts(), withText, rgba, suggestedPalette, oneChunk, onePixel, uniform}) {
        const QByteArray bytes = Png(parts);
        const Decoded decoded = Decode(bytes);
        ASSERT_TRUE(decoded.bOk) << parts.nColourType;
        ASSERT_EQ(decoded.image.size(), QSize(parts.nWidth, parts.nHeight));
        // The pixels only: Qt also takes a colour space from the gamma.
        const QImage qt = QtDecoded(bytes, decoded.image.format());
        ASSERT_EQ(qt.size(), decoded.image.size());
        for (int y = 0; y < qt.height(); ++y)
            EXPECT_EQ(0, std::memcmp(decoded.image.constScanLine(y), qt.constScanLine(y),
                                     std::size_t(qt.bytesPerLine())))
                << parts.nColourType << " row " << y;
        // The report must come once for each row, with the running count: 1, 2, 3 up to the
        // height.
        std::vector<int> expected;
        for (int y = 1; y <= parts.nHeight; ++y)
            expected.push_back(y);
        EXPECT_EQ(decoded.rows, expected);
    }
}

TEST(PngRowDecoderTest, LeavesEveryOtherKindOfPngToQt) {
    PngParts transparentColour;
    transparentColour.beforeData = Chunk("tRNS", QByteArray(6, '\0'));
    PngParts palette;
    palette.nColourType = 3;
    PngParts grey;
    grey.nColourType = 0;
    PngParts deep;
    deep.nDepth = 16;
    PngParts interlaced;
    interlaced.nInterlace = 1;
    PngParts unknownCritical;
    // The capital first letter marks a chunk as critical, so a decoder that does not know it may
    // not skip it.
    unknownCritical.beforeData = Chunk("ABCD", "x");
    for (const PngParts& parts :
         {transparentColour, palette, grey, deep, interlaced, unknownCritical})
        EXPECT_FALSE(CPngRowDecoder(Png(parts)).Takes()) << parts.beforeData.toStdString();
    EXPECT_FALSE(CPngRowDecoder(QByteArray("BM not a png")).Takes());
    // Signature and header chunk take 8 + 25 = 33 bytes, so 30 bytes end inside the header's CRC.
    EXPECT_FALSE(CPngRowDecoder(Png(PngParts()).left(30)).Takes());
}

TEST(PngRowDecoderTest, DamageStopsTheDecodingWithTheRowsBeforeItInPlace) {
    const PngParts parts;
    const QByteArray good = Png(parts);
    const QByteArray stream = Compressed(FilteredRows(parts, parts.nHeight));
    QByteArray badCrc = good;
    // A byte in the middle of the third image data chunk.
    const qsizetype nThird = 8 + 25 + 2 * (12 + parts.nChunkBytes) + 8 + 40;
    badCrc[nThird] = char(badCrc[nThird] ^ 0x10);
    QByteArray badFilter = FilteredRows(parts, parts.nHeight);
    // A row is 70 bytes here, so index 630 is the filter byte of row 9. Filter 5 does not exist,
    // and the nine rows before it stay valid.
    badFilter[qsizetype(9) * (parts.nWidth * 3 + 1)] = 5;
    QByteArray badHeader = stream;
    // The low four bits of a zlib stream's first byte name the method. 8 is deflate; 9 is not
    // defined, so no row can come out.
    badHeader[0] = 0x79;
    PngParts extra = parts;
    extra.nExtraRows = 1;
    const struct {
        const char* pszWhat;
        QByteArray bytes;
        // An upper bound rather than the exact count: the decoder may notice the damage earlier.
        // Cutting 6 bytes takes the 4-byte checksum and two bytes of data, so even the last row
        // may already be out.
        int nRowsAtMost;
    } cases[] = {
        {"a wrong CRC", badCrc, parts.nHeight - 1},
        {"data cut short", Png(parts, stream.left(stream.size() / 2)), parts.nHeight - 1},
        {"no end of the stream", Png(parts, stream.left(stream.size() - 6)), parts.nHeight},
        {"an unknown filter", Png(parts, Compressed(badFilter)), 9},
        {"a stream of another method", Png(parts, badHeader), 0},
        {"a row more than the image", Png(extra), parts.nHeight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        const Decoded decoded = Decode(c.bytes);
        EXPECT_FALSE(decoded.bOk);
        const int nRows = decoded.rows.empty() ? 0 : decoded.rows.back();
        EXPECT_LE(nRows, c.nRowsAtMost);
        // The rows it did put in place are the file's.
        const QImage expected = Decode(good).image;
        for (int y = 0; y < nRows; ++y)
            EXPECT_EQ(0, std::memcmp(decoded.image.constScanLine(y), expected.constScanLine(y),
                                     std::size_t(expected.bytesPerLine())))
                << y;
    }
}
