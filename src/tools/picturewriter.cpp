#include "picturewriter.h"

#include <QIODevice>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>
#include <zlib.h>

namespace {

bool WriteBytes(QIODevice& device, const void* pData, std::size_t nSize) {
    return device.write(static_cast<const char*>(pData), qint64(nSize)) == qint64(nSize);
}

// https://www.w3.org/TR/png/: the signature, IHDR, IDAT chunks of one zlib stream, IEND.
class CPngWriter : public CPictureWriter {
public:
    CPngWriter(QIODevice& device, int nWidth, int nHeight)
        : m_device(device), m_nHeight(nHeight), m_nRowBytes(std::size_t(nWidth) * 3),
          m_current(m_nRowBytes), m_previous(m_nRowBytes, 0), m_filtered(5 * (m_nRowBytes + 1)),
          m_out(1 << 17) {
        // Level 3 deflates a tile map about as small as the default level in half the time.
        if (deflateInit(&m_stream, 3) != Z_OK)
            throw std::bad_alloc();
        m_bStarted = true;
        static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        unsigned char header[13] = {};
        qToBigEndian(quint32(nWidth), header);
        qToBigEndian(quint32(nHeight), header + 4);
        header[8] = 8; // bits per channel
        header[9] = 2; // RGB
        m_bOk = WriteBytes(m_device, signature, sizeof(signature)) &&
                WriteChunk("IHDR", header, sizeof(header));
    }
    ~CPngWriter() override {
        if (m_bStarted)
            deflateEnd(&m_stream);
    }

    bool WriteBand(const QImage& band, int nRows) override {
        for (int y = 0; y < nRows && m_bOk; ++y) {
            const QRgb* pPixels = reinterpret_cast<const QRgb*>(band.constScanLine(y));
            for (std::size_t x = 0; x < m_nRowBytes / 3; ++x) {
                m_current[3 * x] = std::uint8_t(qRed(pPixels[x]));
                m_current[3 * x + 1] = std::uint8_t(qGreen(pPixels[x]));
                m_current[3 * x + 2] = std::uint8_t(qBlue(pPixels[x]));
            }
            const std::uint8_t* pRow = FilteredRow();
            m_stream.next_in = const_cast<Bytef*>(pRow);
            m_stream.avail_in = uInt(m_nRowBytes + 1);
            Deflate(Z_NO_FLUSH);
            m_current.swap(m_previous);
            ++m_nRowsWritten;
        }
        return m_bOk;
    }

    bool Finish() override {
        if (m_bOk && m_nRowsWritten == m_nHeight) {
            Deflate(Z_FINISH);
            m_bOk = m_bOk && WriteChunk("IEND", nullptr, 0);
        }
        return m_bOk && m_nRowsWritten == m_nHeight;
    }

private:
    // The row under each of the five filters; the one whose bytes, taken as signed, sum to
    // the least in size wins (the usual heuristic), with its filter byte in front. One plain
    // loop per filter, which the compiler can vectorise.
    const std::uint8_t* FilteredRow() {
        const std::size_t n = m_nRowBytes, nStride = n + 1;
        const std::uint8_t* __restrict x = m_current.data();
        const std::uint8_t* __restrict b = m_previous.data();
        std::uint8_t* __restrict pNone = m_filtered.data() + 1;
        std::uint8_t* __restrict pSub = pNone + nStride;
        std::uint8_t* __restrict pUp = pSub + nStride;
        std::uint8_t* __restrict pAverage = pUp + nStride;
        std::uint8_t* __restrict pPaeth = pAverage + nStride;
        // The first pixel has nothing to its left: a = c = 0.
        for (std::size_t i = 0; i < 3 && i < n; ++i) {
            pNone[i] = x[i];
            pSub[i] = x[i];
            pUp[i] = std::uint8_t(x[i] - b[i]);
            pAverage[i] = std::uint8_t(x[i] - b[i] / 2);
            pPaeth[i] = std::uint8_t(x[i] - b[i]);
        }
        for (std::size_t i = 3; i < n; ++i)
            pNone[i] = x[i];
        for (std::size_t i = 3; i < n; ++i)
            pSub[i] = std::uint8_t(x[i] - x[i - 3]);
        for (std::size_t i = 3; i < n; ++i)
            pUp[i] = std::uint8_t(x[i] - b[i]);
        for (std::size_t i = 3; i < n; ++i)
            pAverage[i] = std::uint8_t(x[i] - (x[i - 3] + b[i]) / 2);
        for (std::size_t i = 3; i < n; ++i) {
            const int a = x[i - 3], c = b[i - 3], nUp = b[i];
            const int pa = std::abs(nUp - c), pb = std::abs(a - c), pc = std::abs(a + nUp - 2 * c);
            const bool bLeft = (pa <= pb) & (pa <= pc), bUp = pb <= pc;
            pPaeth[i] = std::uint8_t(x[i] - (bLeft ? a : bUp ? nUp : c));
        }
        int nBest = 0;
        long nBestSum = 0;
        for (int nFilter = 0; nFilter < 5; ++nFilter) {
            std::uint8_t* pRow = m_filtered.data() + std::size_t(nFilter) * nStride;
            pRow[0] = std::uint8_t(nFilter);
            long nSum = 0;
            for (std::size_t i = 1; i <= n; ++i)
                nSum += std::abs(int(std::int8_t(pRow[i])));
            if (nFilter == 0 || nSum < nBestSum) {
                nBest = nFilter;
                nBestSum = nSum;
            }
        }
        return m_filtered.data() + std::size_t(nBest) * nStride;
    }

    // Compresses what waits in the stream, each full output buffer an IDAT chunk; with
    // Z_FINISH to the end of the stream.
    void Deflate(int nFlush) {
        int nResult = Z_OK;
        do {
            m_stream.next_out = m_out.data() + m_nOut;
            m_stream.avail_out = uInt(m_out.size() - m_nOut);
            nResult = deflate(&m_stream, nFlush);
            if (nResult == Z_STREAM_ERROR) {
                m_bOk = false;
                return;
            }
            m_nOut = m_out.size() - m_stream.avail_out;
            if (m_nOut == m_out.size() || (nFlush == Z_FINISH && m_nOut > 0)) {
                m_bOk = WriteChunk("IDAT", m_out.data(), m_nOut);
                m_nOut = 0;
            }
        } while (m_bOk &&
                 (m_stream.avail_out == 0 || (nFlush == Z_FINISH && nResult != Z_STREAM_END)));
    }

    bool WriteChunk(const char* pszType, const unsigned char* pData, std::size_t nSize) {
        unsigned char length[4];
        qToBigEndian(quint32(nSize), length);
        uLong nCrc = crc32(0, reinterpret_cast<const Bytef*>(pszType), 4);
        // crc32 with no data would start afresh.
        if (nSize > 0)
            nCrc = crc32(nCrc, pData, uInt(nSize));
        unsigned char crc[4];
        qToBigEndian(quint32(nCrc), crc);
        return WriteBytes(m_device, length, 4) && WriteBytes(m_device, pszType, 4) &&
               (nSize == 0 || WriteBytes(m_device, pData, nSize)) && WriteBytes(m_device, crc, 4);
    }

    QIODevice& m_device;
    const int m_nHeight;
    const std::size_t m_nRowBytes;
    std::vector<std::uint8_t> m_current, m_previous, m_filtered, m_out;
    std::size_t m_nOut = 0;
    z_stream m_stream{};
    bool m_bStarted = false;
    bool m_bOk = false;
    int m_nRowsWritten = 0;
};

// A BITMAPFILEHEADER, a BITMAPINFOHEADER and 24-bit rows from the bottom up, each padded
// to four bytes.
class CBmpWriter : public CPictureWriter {
public:
    CBmpWriter(QIODevice& device, int nWidth, int nHeight)
        : m_device(device), m_nWidth(nWidth), m_nHeight(nHeight),
          m_row((std::size_t(nWidth) * 3 + 3) / 4 * 4, 0) {
        const std::uint64_t nImageSize = std::uint64_t(m_row.size()) * std::uint64_t(nHeight);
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

    bool BottomUp() const override { return true; }

    bool WriteBand(const QImage& band, int nRows) override {
        for (int y = nRows - 1; y >= 0 && m_bOk; --y) {
            const QRgb* pPixels = reinterpret_cast<const QRgb*>(band.constScanLine(y));
            for (int x = 0; x < m_nWidth; ++x) {
                m_row[3 * std::size_t(x)] = std::uint8_t(qBlue(pPixels[x]));
                m_row[3 * std::size_t(x) + 1] = std::uint8_t(qGreen(pPixels[x]));
                m_row[3 * std::size_t(x) + 2] = std::uint8_t(qRed(pPixels[x]));
            }
            m_bOk = WriteBytes(m_device, m_row.data(), m_row.size());
            ++m_nRowsWritten;
        }
        return m_bOk;
    }

    bool Finish() override { return m_bOk && m_nRowsWritten == m_nHeight; }

private:
    QIODevice& m_device;
    const int m_nWidth, m_nHeight;
    std::vector<std::uint8_t> m_row;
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
