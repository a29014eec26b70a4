#include "picturewriter.h"

#include "pngrowfilter.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <new>
#include <zlib.h>

namespace {

bool WriteBytes(QIODevice& device, const void* pData, std::size_t nSize) {
    return device.write(static_cast<const char*>(pData), qint64(nSize)) == qint64(nSize);
}

// Fills in a chunk laid out in bytes as its length, type and data, with room for the CRC
// of type and data at the end.
void CloseChunk(std::vector<std::uint8_t>& bytes, const char* pszType) {
    const std::size_t nData = bytes.size() - 12;
    qToBigEndian(quint32(nData), bytes.data());
    std::copy_n(pszType, 4, bytes.begin() + 4);
    qToBigEndian(quint32(crc32(0, bytes.data() + 4, uInt(4 + nData))), bytes.data() + 8 + nData);
}

// A PNG chunk of the given data.
std::vector<std::uint8_t> Chunk(const char* pszType, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> chunk(12 + data.size());
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    CloseChunk(chunk, pszType);
    return chunk;
}

// A raw deflate stream at level 3, which deflates a tile map about as small as the default
// level in half the time.
struct Deflater {
    Deflater() { bOk = deflateInit2(&stream, 3, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Deflater() { deflateEnd(&stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    z_stream stream{};
    bool bOk = false;
};

// https://www.w3.org/TR/png/: the signature, IHDR, IDAT chunks of one zlib stream, IEND.
// Each band is deflated on its own, without the bands before it, and ends on a byte with
// an empty stored block (a sync flush), so that the bands join into one stream; the
// stream's header and its final block and Adler-32 are written around them.
class CPngWriter : public CPictureWriter {
public:
    CPngWriter(QIODevice& device, int nWidth, int nHeight)
        : m_device(device), m_nHeight(nHeight), m_nRowBytes(std::size_t(nWidth) * 3) {
        static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        std::vector<std::uint8_t> header(13);
        qToBigEndian(quint32(nWidth), header.data());
        qToBigEndian(quint32(nHeight), header.data() + 4);
        header[8] = 8; // bits per channel
        header[9] = 2; // RGB
        // The zlib header: deflate with a 32 KiB window, at a fast level.
        m_bOk = WriteBytes(m_device, signature, sizeof(signature)) &&
                WriteAll(Chunk("IHDR", header)) && WriteAll(Chunk("IDAT", {0x78, 0x5E}));
    }

    EncodedBand Encode(const QImage& band, int nFirst, int nTop, int nRows) const override {
        EncodedBand encoded;
        encoded.nTop = nTop;
        encoded.nRows = nRows;
        CPngRowFilter filter(m_nRowBytes);
        if (nFirst > 0)
            ToRgb(band, nFirst - 1, filter.PreviousRow());
        // Each thread's deflate state is made once and reset for each band: making one
        // allocates and clears a few hundred KiB.
        thread_local Deflater deflater;
        if (!deflater.bOk || deflateReset(&deflater.stream) != Z_OK)
            throw std::bad_alloc();
        z_stream& stream = deflater.stream;
        // The chunk's length and type go in front of the data, its CRC after it.
        std::vector<std::uint8_t>& out = encoded.bytes;
        out.resize(8 + std::max<std::size_t>(m_nRowBytes, 1 << 16));
        std::size_t nOut = 8;
        std::uint32_t nAdler = 1;
        const auto compress = [&](int nFlush) {
            do {
                if (nOut == out.size())
                    out.resize(out.size() * 2);
                stream.next_out = out.data() + nOut;
                stream.avail_out = uInt(std::min<std::size_t>(out.size() - nOut, 1u << 30));
                deflate(&stream, nFlush);
                nOut = std::size_t(stream.next_out - out.data());
            } while (stream.avail_out == 0);
        };
        for (int y = nFirst; y < nFirst + nRows; ++y) {
            ToRgb(band, y, filter.Row());
            const std::span<const std::uint8_t> row = filter.Filter();
            nAdler = libdeflate_adler32(nAdler, row.data(), row.size());
            stream.next_in = const_cast<Bytef*>(row.data());
            stream.avail_in = uInt(row.size());
            compress(Z_NO_FLUSH);
        }
        compress(Z_SYNC_FLUSH);
        out.resize(nOut + 4);
        CloseChunk(out, "IDAT");
        encoded.nAdler32 = nAdler;
        encoded.nRawBytes = std::uint64_t(nRows) * (m_nRowBytes + 1);
        return encoded;
    }

    bool Write(const EncodedBand& band) override {
        m_bOk = m_bOk && WriteAll(band.bytes);
        m_nAdler = adler32_combine(m_nAdler, band.nAdler32, z_off_t(band.nRawBytes));
        m_nRowsWritten += band.nRows;
        return m_bOk;
    }

    bool Finish() override {
        if (!m_bOk || m_nRowsWritten != m_nHeight)
            return false;
        // A final block of fixed codes that holds nothing but its end, then the checksum.
        std::vector<std::uint8_t> end = {0x03, 0x00, 0, 0, 0, 0};
        qToBigEndian(quint32(m_nAdler), end.data() + 2);
        m_bOk = WriteAll(Chunk("IDAT", end)) && WriteAll(Chunk("IEND", {}));
        return m_bOk;
    }

private:
    void ToRgb(const QImage& band, int y, std::uint8_t* rgb) const {
        const QRgb* pPixels = reinterpret_cast<const QRgb*>(band.constScanLine(y));
        for (std::size_t x = 0; x < m_nRowBytes / 3; ++x) {
            rgb[3 * x] = std::uint8_t(qRed(pPixels[x]));
            rgb[3 * x + 1] = std::uint8_t(qGreen(pPixels[x]));
            rgb[3 * x + 2] = std::uint8_t(qBlue(pPixels[x]));
        }
    }

    bool WriteAll(const std::vector<std::uint8_t>& bytes) {
        return WriteBytes(m_device, bytes.data(), bytes.size());
    }

    QIODevice& m_device;
    const int m_nHeight;
    const std::size_t m_nRowBytes;
    uLong m_nAdler = adler32(0, nullptr, 0);
    bool m_bOk = false;
    int m_nRowsWritten = 0;
};

// A BITMAPFILEHEADER, a BITMAPINFOHEADER and 24-bit rows from the bottom up, each padded
// to four bytes.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the BMP rows are taken from the pixels in memory");

class CBmpWriter : public CPictureWriter {
public:
    CBmpWriter(QIODevice& device, int nWidth, int nHeight)
        : m_device(device), m_nWidth(nWidth), m_nHeight(nHeight),
          m_nRowBytes((std::size_t(nWidth) * 3 + 3) / 4 * 4) {
        const std::uint64_t nImageSize = std::uint64_t(m_nRowBytes) * std::uint64_t(nHeight);
        unsigned char header[54] = {'B', 'M'};
        qToLittleEndian(quint32(54 + nImageSize), header + 2);
        qToLittleEndian(quint32(54), header + 10);
        qToLittleEndian(quint32(40), header + 14);
        qToLittleEndian(qint32(nWidth), header + 18);
        qToLittleEndian(qint32(nHeight), header + 22);
        qToLittleEndian(quint16(1), header + 26);
        qToLittleEndian(quint16(24), header + 28);
        qToLittleEndian(quint32(nImageSize), header + 34);
        qToLittleEndian(quint32(2835), header + 38); // 72 dots per inch
        qToLittleEndian(quint32(2835), header + 42);
        m_bOk = WriteBytes(m_device, header, sizeof(header));
    }

    EncodedBand Encode(const QImage& band, int nFirst, int nTop, int nRows) const override {
        EncodedBand encoded;
        encoded.nTop = nTop;
        encoded.nRows = nRows;
        // One byte more, which the last pixel's four-byte store may reach.
        encoded.bytes.assign(m_nRowBytes * std::size_t(nRows) + 1, 0);
        std::uint8_t* pOut = encoded.bytes.data();
        for (int y = nFirst + nRows - 1; y >= nFirst; --y, pOut += m_nRowBytes) {
            // A pixel's bytes in memory are blue, green, red and alpha, so its first three
            // are the file's; the fourth is overwritten by the next pixel or is padding.
            const uchar* pPixels = band.constScanLine(y);
            for (std::size_t x = 0; x < std::size_t(m_nWidth); ++x)
                std::memcpy(pOut + 3 * x, pPixels + 4 * x, 4);
            std::fill(pOut + 3 * std::size_t(m_nWidth), pOut + m_nRowBytes, 0);
        }
        encoded.bytes.pop_back();
        return encoded;
    }

    // The file holds the rows from the bottom up, so each band goes to its own place.
    bool Write(const EncodedBand& band) override {
        const qint64 nOffset =
            54 + qint64(m_nRowBytes) * qint64(m_nHeight - band.nTop - band.nRows);
        m_bOk = m_bOk && m_device.seek(nOffset) &&
                WriteBytes(m_device, band.bytes.data(), band.bytes.size());
        m_nRowsWritten += band.nRows;
        return m_bOk;
    }

    bool Finish() override { return m_bOk && m_nRowsWritten == m_nHeight; }

private:
    QIODevice& m_device;
    const int m_nWidth, m_nHeight;
    const std::size_t m_nRowBytes;
    bool m_bOk = false;
    int m_nRowsWritten = 0;
};

} // namespace

std::unique_ptr<CPictureWriter>
CPictureWriter::ForFormat(const QByteArray& format, QIODevice& device, int nWidth, int nHeight) {
    if (format == "png")
        return std::make_unique<CPngWriter>(device, nWidth, nHeight);
    if (format == "bmp")
        return std::make_unique<CBmpWriter>(device, nWidth, nHeight);
    return nullptr;
}
