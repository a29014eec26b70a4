#include "pngrowdecoder.h"

#include <QtEndian>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

// https://www.w3.org/TR/png/: a chunk is its data's length, its type, the data and a CRC
// of type and data.
struct Chunk {
    qsizetype nStart = 0;
    quint32 nLength = 0;
    QByteArray type;
    const std::uint8_t* pData = nullptr;

    qsizetype End() const { return nStart + 12 + qsizetype(nLength); }
    bool CrcMatches() const {
        const std::uint8_t* pType = pData - 4;
        return crc32(0, pType, 4 + nLength) == qFromBigEndian<quint32>(pData + nLength);
    }
};

// The chunk at nStart, or nothing when the bytes end inside it.
std::optional<Chunk> ChunkAt(const QByteArray& bytes, qsizetype nStart) {
    if (nStart < 0 || bytes.size() - nStart < 12)
        return std::nullopt;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + nStart;
    const quint32 nLength = qFromBigEndian<quint32>(p);
    if (nLength > 0x7FFFFFFFu || bytes.size() - nStart - 12 < qsizetype(nLength))
        return std::nullopt;
    return Chunk{nStart, nLength, QByteArray(reinterpret_cast<const char*>(p) + 4, 4), p + 8};
}

// Unfiltered rows handed from the thread that inflates and unfilters them to the one that
// turns them into pixels, through a ring of a few dozen rows; each row keeps the one above
// it in the ring to be filtered against. Each side hears of the other's progress a batch
// of rows at a time: a wake-up costs more than a row.
class CRowRing {
public:
    explicit CRowRing(std::size_t nSlotBytes)
        : m_nSlotBytes(nSlotBytes), m_bytes(nSlotBytes * nSlots, 0) {}

    std::size_t SlotBytes() const { return m_nSlotBytes; }
    std::uint8_t* Slot(int nRow) {
        return m_bytes.data() + std::size_t(nRow % nSlots) * m_nSlotBytes;
    }

    // The unfiltering side: waits until nRow may take its slot; false once the other side
    // gave up.
    bool WaitForSlot(int nRow) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_bAbandoned || m_nConsumed > nRow - nSlots; });
        return !m_bAbandoned;
    }
    void Produced(int nRows) {
        std::lock_guard lock(m_mutex);
        m_nProduced = nRows;
        if (nRows % nBatch == 0)
            m_changed.notify_all();
    }
    // No row comes after the ones produced.
    void Finish() {
        std::lock_guard lock(m_mutex);
        m_bFinished = true;
        m_changed.notify_all();
    }

    // The other side: waits for nRow; false when it will never come.
    bool WaitForRow(int nRow) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_bFinished || m_nProduced > nRow; });
        return m_nProduced > nRow;
    }
    void Consumed(int nRows) {
        std::lock_guard lock(m_mutex);
        m_nConsumed = nRows;
        if (nRows % nBatch == 0)
            m_changed.notify_all();
    }
    // No more rows are taken.
    void Abandon() {
        std::lock_guard lock(m_mutex);
        m_bAbandoned = true;
        m_changed.notify_all();
    }

private:
    static constexpr int nSlots = 64, nBatch = 8;
    const std::size_t m_nSlotBytes;
    std::vector<std::uint8_t> m_bytes;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nProduced = 0, m_nConsumed = 0;
    bool m_bFinished = false, m_bAbandoned = false;
};

// Undoes the row's filter in place; x and b are the row and the one above, each with
// nBpp zero bytes in front so that the first pixel's left neighbours read as 0.
template <int nBpp>
bool Unfilter(int nFilter, std::uint8_t* x, const std::uint8_t* b, std::size_t n) {
    const std::size_t nEnd = n + nBpp;
    switch (nFilter) {
    case 0:
        return true;
    case 1:
        for (std::size_t i = nBpp; i < nEnd; ++i)
            x[i] = std::uint8_t(x[i] + x[i - nBpp]);
        return true;
    case 2:
        for (std::size_t i = nBpp; i < nEnd; ++i)
            x[i] = std::uint8_t(x[i] + b[i]);
        return true;
    case 3:
        for (std::size_t i = nBpp; i < nEnd; ++i)
            x[i] = std::uint8_t(x[i] + ((x[i - nBpp] + b[i]) >> 1));
        return true;
    case 4:
        for (std::size_t i = nBpp; i < nEnd; ++i) {
            const int a = x[i - nBpp], c = b[i - nBpp], nUp = b[i];
            const int pa = std::abs(nUp - c), pb = std::abs(a - c), pc = std::abs(a + nUp - 2 * c);
            x[i] = std::uint8_t(x[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? nUp : c));
        }
        return true;
    default:
        return false;
    }
}

// Inflates the image data chunks from nStart on and unfilters each row of n bytes into
// the ring, after the row above (pNone above the first). True when the chunks' CRCs are
// right and the stream holds exactly the rows, each with a known filter.
bool InflateAndUnfilter(const QByteArray& bytes, qsizetype nStart, int nRows, int nBpp,
                        CRowRing& ring, const std::uint8_t* pNone) {
    const std::size_t n = ring.SlotBytes() - std::size_t(nBpp);
    // The stream's own header is read here and its Adler-32 left unchecked, as browsers
    // do: the chunks' CRCs already cover every byte, and the sum took three quarters of the
    // inflating.
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK)
        return false;
    int nRow = 0, nStatus = Z_OK, nHeaderBytes = 2;
    std::size_t nInRow = 0;
    std::uint8_t header[2], spare[1];
    bool bOk = ring.WaitForSlot(0);
    std::uint8_t* pRow = ring.Slot(0) + nBpp - 1;
    for (qsizetype nPos = nStart; bOk && nStatus != Z_STREAM_END;) {
        const std::optional<Chunk> chunk = ChunkAt(bytes, nPos);
        if (!chunk || chunk->type != "IDAT" || !chunk->CrcMatches()) {
            bOk = false;
            break;
        }
        nPos = chunk->End();
        stream.next_in = const_cast<Bytef*>(chunk->pData);
        stream.avail_in = chunk->nLength;
        for (; nHeaderBytes > 0 && stream.avail_in > 0; --nHeaderBytes, --stream.avail_in)
            header[2 - nHeaderBytes] = *stream.next_in++;
        // Deflate with a window of at most 32 KiB and no preset dictionary.
        if (nHeaderBytes == 0 && ((header[0] & 0x0F) != 8 || header[0] >> 4 > 7 ||
                                  (header[0] << 8 | header[1]) % 31 != 0 || header[1] & 0x20)) {
            bOk = false;
            break;
        }
        while (bOk && stream.avail_in > 0 && nStatus != Z_STREAM_END) {
            // Past the last row only the stream's end may follow.
            stream.next_out = nRow < nRows ? pRow + nInRow : spare;
            stream.avail_out = uInt(nRow < nRows ? n + 1 - nInRow : sizeof(spare));
            nStatus = inflate(&stream, Z_NO_FLUSH);
            bOk = (nStatus == Z_OK || nStatus == Z_STREAM_END) &&
                  (nRow < nRows || stream.avail_out != 0);
            if (!bOk || nRow == nRows)
                continue;
            nInRow = n + 1 - stream.avail_out;
            if (nInRow < n + 1)
                continue;
            nInRow = 0;
            const int nFilter = pRow[0];
            pRow[0] = 0;
            std::uint8_t* pCurrent = ring.Slot(nRow);
            const std::uint8_t* pAbove = nRow > 0 ? ring.Slot(nRow - 1) : pNone;
            bOk = nBpp == 4 ? Unfilter<4>(nFilter, pCurrent, pAbove, n)
                            : Unfilter<3>(nFilter, pCurrent, pAbove, n);
            if (!bOk)
                break;
            ring.Produced(++nRow);
            if (nRow < nRows) {
                bOk = ring.WaitForSlot(nRow);
                pRow = ring.Slot(nRow) + nBpp - 1;
            }
        }
    }
    inflateEnd(&stream);
    return bOk && nRow == nRows;
}

} // namespace

CPngRowDecoder::CPngRowDecoder(const QByteArray& bytes) : m_bytes(bytes) {
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
    if (!bytes.startsWith(QByteArray::fromRawData(signature, 8)))
        return;
    const std::optional<Chunk> header = ChunkAt(bytes, 8);
    if (!header || header->type != "IHDR" || header->nLength != 13 || !header->CrcMatches())
        return;
    const std::uint8_t* p = header->pData;
    const quint32 nWidth = qFromBigEndian<quint32>(p), nHeight = qFromBigEndian<quint32>(p + 4);
    const int nDepth = p[8], nColourType = p[9];
    if (nWidth == 0 || nHeight == 0 || nWidth > 0x7FFFFFFFu || nHeight > 0x7FFFFFFFu ||
        nDepth != 8 || (nColourType != 2 && nColourType != 6) || p[10] != 0 || p[11] != 0 ||
        p[12] != 0)
        return;
    // Up to the first image data: a transparent colour, or a critical chunk of another
    // kind, is Qt's to handle; ancillary chunks change no pixel.
    for (qsizetype nPos = header->End();;) {
        const std::optional<Chunk> chunk = ChunkAt(bytes, nPos);
        if (!chunk || chunk->type == "tRNS" || chunk->type == "IEND")
            return;
        if (chunk->type == "IDAT") {
            m_nDataStart = nPos;
            break;
        }
        if (chunk->type[0] >= 'A' && chunk->type[0] <= 'Z' && chunk->type != "PLTE")
            return;
        nPos = chunk->End();
    }
    m_size = QSize(int(nWidth), int(nHeight));
    m_nChannels = nColourType == 6 ? 4 : 3;
}

bool CPngRowDecoder::Decode(uchar* pBits, qsizetype nStride,
                            const std::function<void(int)>& rowsDone) const {
    return Decode([=](int y) { return pBits + qsizetype(y) * nStride; }, rowsDone);
}

bool CPngRowDecoder::Decode(const std::function<uchar*(int)>& rowAt,
                            const std::function<void(int)>& rowsDone) const {
    if (!Takes())
        return false;
    const int nBpp = m_nChannels, nRows = m_size.height(), nWidth = m_size.width();
    const std::size_t n = std::size_t(nWidth) * std::size_t(nBpp);
    // Each row is its filter byte and its bytes, inflated behind nBpp zero bytes (the last
    // of them holding the filter byte until it is read), so that the first pixel's left
    // neighbours read as 0.
    CRowRing ring(n + std::size_t(nBpp));
    const std::vector<std::uint8_t> none(n + std::size_t(nBpp), 0);
    // Turning the rows into pixels takes half as long as unfiltering them, on a thread of
    // its own.
    bool bTaken = true;
    std::thread pixels([&] {
        for (int y = 0; y < nRows && ring.WaitForRow(y); ++y) {
            const std::uint8_t* pIn = ring.Slot(y) + nBpp;
            auto* pOut = reinterpret_cast<QRgb*>(rowAt(y));
            if (pOut == nullptr) {
                bTaken = false;
                ring.Abandon();
                return;
            }
            if (nBpp == 4) {
                for (int x = 0; x < nWidth; ++x, pIn += 4)
                    pOut[x] = qRgba(pIn[0], pIn[1], pIn[2], pIn[3]);
            } else {
                for (int x = 0; x < nWidth; ++x, pIn += 3)
                    pOut[x] = qRgb(pIn[0], pIn[1], pIn[2]);
            }
            ring.Consumed(y + 1);
            rowsDone(y + 1);
        }
    });
    const bool bOk = InflateAndUnfilter(m_bytes, m_nDataStart, nRows, nBpp, ring, none.data());
    ring.Finish();
    pixels.join();
    return bOk && bTaken;
}
