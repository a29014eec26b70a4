#include "image.h"

#include "currentfolder.h"
#include "dc.h"
#include "exception.h"
#include "file.h"
#include "pngrowdecoder.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <new>

namespace {

// A reader of bytes in format, or in the format their content shows when format is empty.
class CByteImageReader {
public:
    CByteImageReader(const QByteArray& bytes, const QByteArray& format) {
        // A tileset or wallpaper may be as large as the largest map, 65536 pixels square at
        // four bytes a pixel: 16384 MiB, far above Qt's own limit.
        QImageReader::setAllocationLimit(16384);
        m_buffer.setData(bytes);
        m_buffer.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_buffer);
        m_reader.setFormat(format);
    }
    QImageReader& Reader() { return m_reader; }

private:
    // Declared before the reader, so that it is destroyed after the reader that points to it.
    QBuffer m_buffer;
    QImageReader m_reader;
};

// Whether pixels of this format, as a reader announces it, can be less than opaque.
bool MayHoldAlpha(QImage::Format format) {
    // The reader could not tell the format, so alpha has to be assumed.
    if (format == QImage::Format_Invalid)
        return true;
    const QPixelFormat pixelFormat = QImage::toPixelFormat(format);
    // The colour table of an indexed image can hold translucent entries, which the pixel format
    // alone does not show.
    return pixelFormat.colorModel() == QPixelFormat::Indexed ||
           pixelFormat.alphaUsage() == QPixelFormat::UsesAlpha;
}

// The rows of a blend drawn at a time: about this many bytes.
constexpr int nBlendStripBytes = 256 << 10;

// n / 255 rounded to the nearest, for n up to 255 x 255.
constexpr int DivideBy255(int n) {
    // Adding half the divisor before dividing rounds: 127 gives 509 / 510 = 0, and 128 gives 511 /
    // 510 = 1.
    return (2 * n + 255) / 510;
}

// n / 255 rounded to the nearest as DivideBy255, in each 16-bit lane (n up to 255 x 255).
__m128i DivideBy255(__m128i n) {
    const __m128i m = _mm_add_epi16(n, _mm_set1_epi16(127));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(m, _mm_srli_epi16(m, 8)), _mm_set1_epi16(1)),
                          8);
}

// Two pixels widened to 16 bits a channel, premultiplied: a = alpha x constant alpha / 255,
// each colour x a / 255, each rounded to the nearest.
__m128i Premultiplied(__m128i pixels, __m128i constantAlpha) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels, 0xFF), 0xFF);
    const __m128i a = DivideBy255(_mm_mullo_epi16(alpha, constantAlpha));
    const __m128i colours = DivideBy255(_mm_mullo_epi16(pixels, a));
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    return _mm_or_si128(_mm_and_si128(alphaLanes, a), _mm_andnot_si128(alphaLanes, colours));
}

// nCount pixels of pIn premultiplied by their alpha and nConstantAlpha into pOut, four at a
// time.
void PremultiplyRow(const QRgb* pIn, QRgb* pOut, int nCount, BYTE nConstantAlpha) {
    const __m128i zero = _mm_setzero_si128(), constantAlpha = _mm_set1_epi16(nConstantAlpha);
    int x = 0;
    for (; x + 4 <= nCount; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pIn + x));
        const __m128i low = Premultiplied(_mm_unpacklo_epi8(pixels, zero), constantAlpha);
        const __m128i high = Premultiplied(_mm_unpackhi_epi8(pixels, zero), constantAlpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + x), _mm_packus_epi16(low, high));
    }
    for (; x < nCount; ++x) {
        const QRgb rgb = pIn[x];
        const int a = DivideBy255(qAlpha(rgb) * nConstantAlpha);
        pOut[x] = qRgba(DivideBy255(qRed(rgb) * a), DivideBy255(qGreen(rgb) * a),
                        DivideBy255(qBlue(rgb) * a), a);
    }
}

} // namespace

bool CImage::Load(const CString& strFileName) {
    Destroy();
    try {
        CFile file;
        file.Open(CCurrentFolder::Resolve(strFileName), CFile::modeRead);
        m_fileBytes.resize(qsizetype(file.GetLength()));
        // Shrinks the array to the bytes really read, should they be fewer than the file's length.
        m_fileBytes.resize(
            qsizetype(file.Read(m_fileBytes.data(), std::size_t(m_fileBytes.size()))));
    } catch (const CException&) {
        Destroy();
        return false;
    } catch (const std::bad_alloc&) {
        Destroy();
        return false;
    }
    // The content picks the decoder, so that a file whose extension does not match its
    // format still loads; the extension is tried for formats without a signature.
    for (const QByteArray& format : {QByteArray(), QFileInfo(strFileName).suffix().toLatin1()}) {
        CByteImageReader bytes(m_fileBytes, format);
        QImageReader& reader = bytes.Reader();
        if (!reader.canRead())
            continue;
        m_format = reader.format();
        m_bMayHoldAlpha = MayHoldAlpha(reader.imageFormat());
        m_size = reader.size();
        break;
    }
    // A format whose header does not tell the size is decoded to learn it.
    if (!m_format.isEmpty() && !m_size.isValid())
        m_size = Pixels().size();
    // An invalid size counts as empty too. With the format cleared, Pixels returns a null image
    // without trying to decode.
    if (m_size.isEmpty()) {
        m_size = QSize(0, 0);
        m_format.clear();
        return false;
    }
    return true;
}

CImage::~CImage() {
    // The thread works on this object's members, and destroying a std::thread that is still
    // joinable would end the program.
    if (m_decoder.joinable())
        m_decoder.join();
}

void CImage::Destroy() {
    std::lock_guard lock(m_mutex);
    if (m_decoder.joinable()) {
        {
            std::lock_guard rowsLock(m_rowsMutex);
            m_bRowsAbandoned = true;
            m_rowsChanged.notify_all();
        }
        m_decoder.join();
    }
    {
        std::lock_guard rowsLock(m_rowsMutex);
        m_imgRows = QImage();
        m_nRowsReady = 0;
        m_nRowsWanted = INT_MAX;
        m_nWindowRows = m_nRowsReleased = 0;
        m_bRowsStarted = m_bRowsEnded = m_bRowsOk = m_bRowsAbandoned = false;
    }
    m_fileBytes.clear();
    m_format.clear();
    m_size = QSize(0, 0);
    m_bMayHoldAlpha = true;
    m_bDecoded = false;
    m_imgPixels = QImage();
    m_imgOpaque = QImage();
    m_bKeyed = false;
    m_imgKeyed = QImage();
}

void CImage::ForgetFileBytes() {
    // The pixels stay: decoded now, while the bytes are still there.
    Pixels();
    std::lock_guard lock(m_mutex);
    m_fileBytes.clear();
}

bool CImage::Decode() const {
    return !Pixels().isNull();
}

void CImage::DecodeInBackground(int nWindowRows) const {
    std::lock_guard lock(m_mutex);
    if (m_bDecoded.load(std::memory_order_relaxed) || m_decoder.joinable() || IsNull())
        return;
    {
        std::lock_guard rowsLock(m_rowsMutex);
        m_bRowsStarted = true;
        m_nWindowRows = nWindowRows < m_size.height() ? std::max(nWindowRows, 0) : 0;
    }
    m_decoder = std::thread(&CImage::DecodeRows, this, m_fileBytes);
}

void CImage::ReleaseRowsAbove(int nRow) const {
    std::lock_guard lock(m_rowsMutex);
    if (nRow > m_nRowsReleased) {
        m_nRowsReleased = nRow;
        m_rowsChanged.notify_all();
    }
}

bool CImage::DecodedInBackground() const {
    {
        std::lock_guard lock(m_mutex);
        if (m_decoder.joinable())
            m_decoder.join();
        std::lock_guard rowsLock(m_rowsMutex);
        if (m_bRowsStarted)
            return m_bRowsEnded && m_bRowsOk;
    }
    return Decode();
}

void CImage::DecodeRows(const QByteArray& bytes) const {
    const CPngRowDecoder png(bytes);
    int nDone = 0;
    int nWindow = 0;
    {
        std::lock_guard lock(m_rowsMutex);
        nWindow = m_nWindowRows;
    }
    if (png.Takes() && png.Size() == m_size) {
        QImage rows(m_size.width(), nWindow > 0 ? nWindow : m_size.height(), png.Format());
        if (rows.isNull()) {
            EndRows(false);
            return;
        }
        uchar* pBits = rows.bits();
        const qsizetype nStride = rows.bytesPerLine();
        {
            std::lock_guard lock(m_rowsMutex);
            m_imgRows = std::move(rows);
        }
        // A row of a window waits until the row it replaces is drawn no more.
        const auto rowAt = [&](int y) -> uchar* {
            std::unique_lock lock(m_rowsMutex);
            if (nWindow == 0)
                return m_bRowsAbandoned ? nullptr : pBits + qsizetype(y) * nStride;
            m_rowsChanged.wait(lock,
                               [&] { return m_bRowsAbandoned || y < m_nRowsReleased + nWindow; });
            return m_bRowsAbandoned ? nullptr : pBits + qsizetype(y % nWindow) * nStride;
        };
        const bool bOk = png.Decode(rowAt, [this, &nDone](int nRows) {
            std::lock_guard lock(m_rowsMutex);
            m_nRowsReady = nDone = nRows;
            if (nRows >= m_nRowsWanted) {
                m_nRowsWanted = INT_MAX;
                m_rowsChanged.notify_all();
            }
        });
        if (bOk || nWindow > 0) {
            EndRows(bOk);
            return;
        }
    }
    // Any other image, or a PNG that proved damaged, Qt decodes whole; the rows not yet in
    // place are taken from it.
    const QImage decoded = DecodedByQt(bytes);
    if (decoded.isNull()) {
        EndRows(false);
        return;
    }
    if (nDone == 0) {
        std::lock_guard lock(m_rowsMutex);
        m_imgRows = decoded;
    } else if (decoded.format() == m_imgRows.format()) {
        // m_imgRows is not shared: only readers of its rows hold it.
        for (int y = nDone; y < m_size.height(); ++y)
            std::memcpy(const_cast<uchar*>(m_imgRows.constScanLine(y)), decoded.constScanLine(y),
                        std::size_t(decoded.bytesPerLine()));
    } else {
        EndRows(false);
        return;
    }
    EndRows(true);
}

// Changes no member and takes no lock, so both the background thread and Pixels, which holds
// m_mutex, can call it.
QImage CImage::DecodedByQt(const QByteArray& bytes) const {
    CByteImageReader reader(bytes, m_format);
    const QImage decoded = reader.Reader().read();
    // A header that promised another size belongs to a damaged file.
    if (decoded.isNull() || (m_size.isValid() && decoded.size() != m_size))
        return QImage();
    // Straight alpha, so that the opaque copy keeps the colours of translucent pixels.
    return decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_RGB32);
}

void CImage::KeepPixels(const QImage& pixels) const {
    m_imgPixels = pixels;
    // Without alpha both members share one set of pixels. If the conversion fails, both end up
    // null and the decode counts as failed.
    m_imgOpaque = pixels.hasAlphaChannel() ? pixels.convertToFormat(QImage::Format_RGB32) : pixels;
    if (m_imgOpaque.isNull())
        m_imgPixels = QImage();
}

void CImage::EndRows(bool bOk) const {
    std::lock_guard lock(m_rowsMutex);
    m_bRowsEnded = true;
    m_bRowsOk = bOk;
    m_rowsChanged.notify_all();
}

CImage::Rows CImage::RowsUpTo(int nRows) const {
    std::unique_lock lock(m_rowsMutex);
    if (!m_bRowsStarted) {
        lock.unlock();
        return {Pixels(), 0};
    }
    while (!m_bRowsEnded && m_nRowsReady < nRows) {
        m_nRowsWanted = std::min(m_nRowsWanted, nRows);
        m_rowsChanged.wait(lock);
    }
    if (m_bRowsEnded && !m_bRowsOk)
        return {};
    return {m_imgRows, m_nWindowRows};
}

const QImage& CImage::Pixels() const {
    if (m_bDecoded.load(std::memory_order_acquire))
        return m_imgPixels;
    std::lock_guard lock(m_mutex);
    if (m_bDecoded.load(std::memory_order_relaxed) || m_format.isEmpty())
        return m_imgPixels;
    if (m_decoder.joinable())
        m_decoder.join();
    // A window holds a few rows only: the pixels are then decoded whole after all.
    if (m_bRowsStarted && m_nWindowRows == 0) {
        KeepPixels(m_bRowsOk ? m_imgRows : QImage());
    } else {
        KeepPixels(DecodedByQt(m_fileBytes));
    }
    m_bDecoded.store(true, std::memory_order_release);
    return m_imgPixels;
}

const QImage& CImage::Opaque() const {
    Pixels();
    return m_imgOpaque;
}

bool CImage::HasTranslucentPixels() const {
    // Answers from what the header announced, which saves decoding a picture that cannot hold
    // alpha.
    if (!m_bMayHoldAlpha)
        return false;
    const QImage& pixels = Pixels();
    if (!pixels.hasAlphaChannel())
        return false;
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb* pLine = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (qAlpha(pLine[x]) != 255)
                return true;
    }
    return false;
}

std::unique_ptr<CImage> CImage::Sampled(int nStep, int nPhaseX, int nPhaseY) const {
    auto pSampled = std::make_unique<CImage>();
    const QImage& pixels = Pixels();
    if (pixels.isNull() || nStep < 1 || nPhaseX < 0 || nPhaseY < 0 || nPhaseX >= GetWidth() ||
        nPhaseY >= GetHeight())
        return pSampled;
    QImage out((pixels.width() - nPhaseX + nStep - 1) / nStep,
               (pixels.height() - nPhaseY + nStep - 1) / nStep, pixels.format());
    if (out.isNull())
        return pSampled;
    for (int y = 0; y < out.height(); ++y) {
        const auto* pIn =
            reinterpret_cast<const QRgb*>(pixels.constScanLine(nPhaseY + y * nStep)) + nPhaseX;
        auto* pOut = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            pOut[x] = pIn[std::size_t(x) * std::size_t(nStep)];
    }
    pSampled->SetPixels(out);
    if (!pSampled->IsNull())
        pSampled->m_bMayHoldAlpha = m_bMayHoldAlpha;
    return pSampled;
}

void CImage::SetPixels(const QImage& pixels) {
    Destroy();
    std::lock_guard lock(m_mutex);
    KeepPixels(pixels);
    if (m_imgPixels.isNull())
        return;
    m_size = m_imgPixels.size();
    m_bMayHoldAlpha = m_imgPixels.hasAlphaChannel();
    m_bDecoded = true;
}

void CImage::BitBlt(CDC& dc, int xDest, int yDest, const CRect& rectSrc) const {
    if (!IsNull())
        DrawPart(dc, xDest, yDest, Opaque(), rectSrc);
}

void CImage::TransparentBlt(CDC& dc, const CRect& rectDest, const CRect& rectSrc,
                            COLORREF clrKey) const {
    if (IsNull())
        return;
    // Nothing is scaled: the smaller width and height win, so a 32-pixel source in a 20-pixel
    // destination shows its left 20 columns.
    const int nWidth = std::min(rectSrc.Width(), rectDest.Width());
    const int nHeight = std::min(rectSrc.Height(), rectDest.Height());
    DrawPart(dc, rectDest.left, rectDest.top, Keyed(clrKey),
             CRect(rectSrc.TopLeft(), CSize(nWidth, nHeight)));
}

void CImage::AlphaBlend(CDC& dc, int nWidth, int nHeight, int nAlpha) const {
    const BYTE nConstantAlpha = BYTE(nAlpha);
    if (IsNull() || nConstantAlpha == 0)
        return;
    CRect clip;
    dc.GetClipBox(&clip);
    const int nLeft = std::max(clip.left, 0), nTop = std::max(clip.top, 0);
    const int nRight = std::min({clip.right, nWidth, GetWidth()});
    const int nBottom = std::min({clip.bottom, nHeight, GetHeight()});
    if (nRight <= nLeft || nBottom <= nTop)
        return;
    const Rows source = RowsUpTo(nBottom);
    if (source.image.isNull())
        return;
    if (nConstantAlpha == 255 && !source.image.hasAlphaChannel() && source.nWindowRows == 0) {
        DrawPart(dc, nLeft, nTop, source.image, CRect(nLeft, nTop, nRight, nBottom));
        return;
    }
    // Premultiplied here, so that the painter's source-over adds the destination times
    // (255 - a) / 255 rounded, and the result follows the documented formula exactly.
    const int nStripWidth = nRight - nLeft;
    const int nStripRows = std::clamp(nBlendStripBytes / (4 * nStripWidth), 1, nBottom - nTop);
    QImage strip(nStripWidth, nStripRows, QImage::Format_ARGB32_Premultiplied);
    if (strip.isNull())
        throw std::bad_alloc();
    for (int yStrip = nTop; yStrip < nBottom; yStrip += nStripRows) {
        const int nRows = std::min(nStripRows, nBottom - yStrip);
        for (int i = 0; i < nRows; ++i) {
            const QRgb* pIn = source.Line(yStrip + i) + nLeft;
            PremultiplyRow(pIn, reinterpret_cast<QRgb*>(strip.scanLine(i)), nStripWidth,
                           nConstantAlpha);
        }
        dc.Painter().drawImage(QPoint(nLeft, yStrip), strip, QRect(0, 0, nStripWidth, nRows));
    }
}

void CImage::AlphaBlend(CDC& dc, int nAlpha) const {
    AlphaBlend(dc, GetWidth(), GetHeight(), nAlpha);
}

void CImage::DrawPart(CDC& dc, int xDest, int yDest, const QImage& image, const CRect& rectSrc) {
    const int nLeft = std::max(rectSrc.left, 0);
    const int nTop = std::max(rectSrc.top, 0);
    const int nRight = std::min(rectSrc.right, image.width());
    const int nBottom = std::min(rectSrc.bottom, image.height());
    if (nRight <= nLeft || nBottom <= nTop)
        return;
    // What is cut off at the left or top moves the destination by as much: a source starting at -5
    // drawn to x = 10 starts at 15 with column 0.
    dc.Painter().drawImage(QPoint(xDest + (nLeft - rectSrc.left), yDest + (nTop - rectSrc.top)),
                           image, QRect(nLeft, nTop, nRight - nLeft, nBottom - nTop));
}

// Keeps the keyed copy for one colour at a time; asking for another colour rebuilds it in place.
const QImage& CImage::Keyed(COLORREF clrKey) const {
    if (m_bKeyed.load(std::memory_order_acquire) && m_clrKeyed == clrKey)
        return m_imgKeyed;
    // Called before the lock, because Pixels may take m_mutex itself.
    const QImage& opaque = Opaque();
    std::lock_guard lock(m_mutex);
    if (m_bKeyed.load(std::memory_order_relaxed) && m_clrKeyed == clrKey)
        return m_imgKeyed;
    // Cleared while the image is rebuilt, so that the check without the lock does not accept a
    // half-finished one.
    m_bKeyed = false;
    // Opaque pixels are the same premultiplied or not; key pixels become transparent black.
    m_imgKeyed = opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // COLORREF and QRgb order their channels differently, so the key is rebuilt from its parts.
    // The mask leaves alpha out of the comparison.
    const QRgb rgbKey = qRgb(GetRValue(clrKey), GetGValue(clrKey), GetBValue(clrKey)) & RGB_MASK;
    for (int y = 0; y < m_imgKeyed.height(); ++y) {
        QRgb* pLine = reinterpret_cast<QRgb*>(m_imgKeyed.scanLine(y));
        std::replace_if(
            pLine, pLine + m_imgKeyed.width(),
            [rgbKey](QRgb rgb) { return (rgb & RGB_MASK) == rgbKey; }, QRgb(0));
    }
    m_clrKeyed = clrKey;
    m_bKeyed.store(true, std::memory_order_release);
    return m_imgKeyed;
}
