#include "pngrowdecoder.h"

#include <QtEndian>

#include <algorithm>
#include <atomic>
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

// The rows between the thread that inflates them and the threads that unfilter them and
// turn them into pixels, in a ring of a few dozen rows. Unfiltering a row needs the row
// above unfiltered as far as it has got, so the rows go to the threads in turn, each one
// following the row above a stretch behind (a wavefront); then each row is turned into
// pixels by its thread, and the rows done from the top are reported in order.
class CRowRing {
public:
    CRowRing(std::size_t nRowBytes, int nBpp, int nRows)
        : m_nSlotBytes(nRowBytes + std::size_t(nBpp)), m_nBpp(nBpp), m_nRows(nRows),
          m_bytes(m_nSlotBytes * nSlots, 0), m_progress(nSlots), m_done(nSlots, -1) {
        for (auto& progress : m_progress)
            progress.store(0, std::memory_order_relaxed);
    }

    std::size_t RowBytes() const { return m_nSlotBytes - std::size_t(m_nBpp); }
    // A row's slot: nBpp zero bytes (the last of them holding the filter byte until it is
    // read), so that the first pixel's left neighbours read as 0, then the row.
    std::uint8_t* Slot(int nRow) {
        return m_bytes.data() + std::size_t(nRow % nSlots) * m_nSlotBytes;
    }

    // The inflating thread: waits until nRow may take its slot; false once the decoding
    // has stopped.
    bool WaitForSlot(int nRow) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_bStopped || m_nReleased > nRow - nSlots; });
        return !m_bStopped;
    }
    void Inflated(int nRows) {
        std::lock_guard lock(m_mutex);
        m_nInflated = nRows;
        m_changed.notify_all();
    }
    // No row comes after the ones inflated.
    void EndInflating() {
        std::lock_guard lock(m_mutex);
        m_bEnded = true;
        m_changed.notify_all();
    }

    // An unfiltering thread: waits for nRow to be inflated; false when it never will be.
    bool WaitForRow(int nRow) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_bStopped || m_bEnded || m_nInflated > nRow; });
        return !m_bStopped && m_nInflated > nRow;
    }
    // Waits until the row above nRow is unfiltered up to nBytes; false once the decoding
    // has stopped.
    bool WaitForAbove(int nRow, std::size_t nBytes) {
        if (nRow == 0)
            return true;
        const std::uint64_t nWanted = Progress(nRow - 1, nBytes);
        for (int nSpins = 0;
             m_progress[std::size_t((nRow - 1) % nSlots)].load(std::memory_order_acquire) < nWanted;
             ++nSpins) {
            if (m_bStopping.load(std::memory_order_relaxed))
                return false;
            if (nSpins > 64)
                std::this_thread::yield();
        }
        return true;
    }
    void Unfiltered(int nRow, std::size_t nBytes) {
        m_progress[std::size_t(nRow % nSlots)].store(Progress(nRow, nBytes),
                                                     std::memory_order_release);
    }
    // The row is in pixels: reports the rows done from the top, and frees the slots no row
    // reads any more (a row's slot serves the row below as its row above).
    void Done(int nRow, const std::function<void(int)>& rowsDone) {
        std::lock_guard lock(m_doneMutex);
        m_done[std::size_t(nRow % nSlots)] = nRow;
        const int nBefore = m_nDone;
        while (m_nDone < m_nRows && m_done[std::size_t(m_nDone % nSlots)] == m_nDone)
            ++m_nDone;
        if (m_nDone == nBefore)
            return;
        rowsDone(m_nDone);
        std::lock_guard ringLock(m_mutex);
        m_nReleased = m_nDone == m_nRows ? m_nRows : m_nDone - 1;
        m_changed.notify_all();
    }
    int RowsDone() {
        std::lock_guard lock(m_doneMutex);
        return m_nDone;
    }
    // Damage: every thread stops.
    void Stop() {
        m_bStopping.store(true, std::memory_order_relaxed);
        std::lock_guard lock(m_mutex);
        m_bStopped = true;
        m_changed.notify_all();
    }

private:
    static constexpr int nSlots = 64;
    // A row's progress, counted so that it grows from one row in a slot to the next.
    std::uint64_t Progress(int nRow, std::size_t nBytes) const {
        return std::uint64_t(nRow) * (m_nSlotBytes + 1) + nBytes + 1;
    }

    const std::size_t m_nSlotBytes;
    const int m_nBpp, m_nRows;
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::atomic<std::uint64_t>> m_progress;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nInflated = 0, m_nReleased = 0;
    bool m_bEnded = false, m_bStopped = false;
    std::atomic<bool> m_bStopping = false;
    std::mutex m_doneMutex;
    std::vector<int> m_done;
    int m_nDone = 0;
};

// Undoes the filter of the row's bytes [nFrom, nTo) in place; x and b are the row and the
// one above, each behind nBpp zero bytes.
template <int nBpp>
bool Unfilter(int nFilter, std::uint8_t* x, const std::uint8_t* b, std::size_t nFrom,
              std::size_t nTo) {
    const std::size_t nBegin = nFrom + nBpp, nEnd = nTo + nBpp;
    switch (nFilter) {
    case 0:
        return true;
    case 1:
        for (std::size_t i = nBegin; i < nEnd; ++i)
            x[i] = std::uint8_t(x[i] + x[i - nBpp]);
        return true;
    case 2:
        for (std::size_t i = nBegin; i < nEnd; ++i)
            x[i] = std::uint8_t(x[i] + b[i]);
        return true;
    case 3:
        for (std::size_t i = nBegin; i < nEnd; ++i)
            x[i] = std::uint8_t(x[i] + ((x[i - nBpp] + b[i]) >> 1));
        return true;
    case 4:
        for (std::size_t i = nBegin; i < nEnd; ++i) {
            const int a = x[i - nBpp], c = b[i - nBpp], nUp = b[i];
            const int pa = std::abs(nUp - c), pb = std::abs(a - c), pc = std::abs(a + nUp - 2 * c);
            x[i] = std::uint8_t(x[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? nUp : c));
        }
        return true;
    default:
        return false;
    }
}

// Inflates the image data chunks from nStart on into the ring, row after row. True when
// the chunks' CRCs are right and the stream holds exactly the rows.
bool InflateRows(const QByteArray& bytes, qsizetype nStart, int nRows, int nBpp, CRowRing& ring) {
    const std::size_t n = ring.RowBytes();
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
            ring.Inflated(++nRow);
            if (nRow < nRows) {
                bOk = ring.WaitForSlot(nRow);
                pRow = ring.Slot(nRow) + nBpp - 1;
            }
        }
    }
    inflateEnd(&stream);
    return bOk && nRow == nRows;
}

// One unfiltering thread's share: the rows nFirst, nFirst + nStep, ..., each unfiltered a
// stretch at a time behind the row above, then turned into pixels. False at an unknown
// filter.
template <int nBpp>
bool UnfilterRows(CRowRing& ring, int nFirst, int nStep, int nRows, int nWidth, uchar* pBits,
                  qsizetype nStride, const std::vector<std::uint8_t>& none,
                  const std::function<void(int)>& rowsDone) {
    // A stretch a row's thread does before the row below may follow it.
    constexpr std::size_t nStretch = 1024 * nBpp;
    const std::size_t n = ring.RowBytes();
    for (int y = nFirst; y < nRows; y += nStep) {
        if (!ring.WaitForRow(y))
            return true;
        std::uint8_t* x = ring.Slot(y);
        const std::uint8_t* b = y > 0 ? ring.Slot(y - 1) : none.data();
        const int nFilter = x[nBpp - 1];
        x[nBpp - 1] = 0;
        for (std::size_t nFrom = 0; nFrom < n; nFrom += nStretch) {
            const std::size_t nTo = std::min(nFrom + nStretch, n);
            if (!ring.WaitForAbove(y, nTo))
                return true;
            if (!Unfilter<nBpp>(nFilter, x, b, nFrom, nTo))
                return false;
            ring.Unfiltered(y, nTo);
        }
        const std::uint8_t* pIn = x + nBpp;
        auto* pOut = reinterpret_cast<QRgb*>(pBits + qsizetype(y) * nStride);
        if constexpr (nBpp == 4) {
            for (int i = 0; i < nWidth; ++i, pIn += 4)
                pOut[i] = qRgba(pIn[0], pIn[1], pIn[2], pIn[3]);
        } else {
            for (int i = 0; i < nWidth; ++i, pIn += 3)
                pOut[i] = qRgb(pIn[0], pIn[1], pIn[2]);
        }
        ring.Done(y, rowsDone);
    }
    return true;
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
    if (!Takes())
        return false;
    const int nBpp = m_nChannels, nRows = m_size.height(), nWidth = m_size.width();
    const std::size_t n = std::size_t(nWidth) * std::size_t(nBpp);
    CRowRing ring(n, nBpp, nRows);
    const std::vector<std::uint8_t> none(n + std::size_t(nBpp), 0);
    // Unfiltering takes ten times as long as inflating: three threads share it.
    constexpr int nUnfilterThreads = 3;
    std::atomic<bool> bFiltersKnown = true;
    std::vector<std::thread> unfilterers;
    for (int i = 0; i < nUnfilterThreads; ++i)
        unfilterers.emplace_back([&, i] {
            const bool bOk = nBpp == 4 ? UnfilterRows<4>(ring, i, nUnfilterThreads, nRows, nWidth,
                                                         pBits, nStride, none, rowsDone)
                                       : UnfilterRows<3>(ring, i, nUnfilterThreads, nRows, nWidth,
                                                         pBits, nStride, none, rowsDone);
            if (!bOk) {
                bFiltersKnown = false;
                ring.Stop();
            }
        });
    const bool bInflated = InflateRows(m_bytes, m_nDataStart, nRows, nBpp, ring);
    if (!bInflated)
        ring.EndInflating();
    for (std::thread& unfilterer : unfilterers)
        unfilterer.join();
    return bInflated && bFiltersKnown && ring.RowsDone() == nRows;
}
