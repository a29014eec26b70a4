#include "image.h"

#include "currentfolder.h"
#include "dc.h"
#include "exception.h"
#include "file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

bool CImage::Load(const CString& strFileName) {
    Destroy();
    QByteArray bytes;
    try {
        CFile file;
        file.Open(CCurrentFolder::Resolve(strFileName), CFile::modeRead);
        bytes.resize(qsizetype(std::min<std::uint64_t>(file.GetLength(), 1ull << 30)));
        bytes.resize(qsizetype(file.Read(bytes.data(), std::size_t(bytes.size()))));
    } catch (const CException&) {
        return false;
    }
    // The content picks the decoder, so that a file whose extension does not match its
    // format still loads; the extension is tried for formats without a signature.
    QImage imgDecoded = Decode(bytes, {});
    if (imgDecoded.isNull())
        imgDecoded = Decode(bytes, QFileInfo(strFileName).suffix().toLatin1());
    if (imgDecoded.isNull())
        return false;
    if (imgDecoded.hasAlphaChannel()) {
        // Through straight alpha, so that the opaque copy keeps the colours of
        // translucent pixels.
        m_imgAlpha = imgDecoded.convertToFormat(QImage::Format_ARGB32);
        m_imgOpaque = m_imgAlpha.convertToFormat(QImage::Format_RGB32);
        if (m_imgAlpha.isNull()) {
            Destroy();
            return false;
        }
    } else {
        m_imgOpaque = imgDecoded.convertToFormat(QImage::Format_RGB32);
    }
    if (m_imgOpaque.isNull()) {
        Destroy();
        return false;
    }
    m_fileBytes = bytes;
    return true;
}

QImage CImage::Decode(const QByteArray& bytes, const QByteArray& format) {
    // A tileset or wallpaper may be as large as the largest map, 65536 pixels square at
    // four bytes a pixel: 16384 MiB, far above Qt's own limit.
    QImageReader::setAllocationLimit(16384);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Without a format the reader goes by the content.
    QImageReader reader(&buffer, format);
    return reader.read();
}

bool CImage::HasTranslucentPixels() const {
    // Only an image with an alpha channel keeps the straight-alpha copy.
    for (int y = 0; y < m_imgAlpha.height(); ++y) {
        const QRgb* pLine = reinterpret_cast<const QRgb*>(m_imgAlpha.constScanLine(y));
        for (int x = 0; x < m_imgAlpha.width(); ++x)
            if (qAlpha(pLine[x]) != 255)
                return true;
    }
    return false;
}

CImage CImage::Sampled(int nStep, int nPhaseX, int nPhaseY) const {
    CImage sampled;
    if (IsNull() || nStep < 1 || nPhaseX < 0 || nPhaseY < 0 || nPhaseX >= GetWidth() ||
        nPhaseY >= GetHeight())
        return sampled;
    const auto sample = [&](const QImage& image) {
        if (image.isNull())
            return QImage();
        QImage out((image.width() - nPhaseX + nStep - 1) / nStep,
                   (image.height() - nPhaseY + nStep - 1) / nStep, image.format());
        for (int y = 0; y < out.height(); ++y) {
            const auto* pIn =
                reinterpret_cast<const QRgb*>(image.constScanLine(nPhaseY + y * nStep)) + nPhaseX;
            auto* pOut = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                pOut[x] = pIn[std::size_t(x) * std::size_t(nStep)];
        }
        return out;
    };
    sampled.m_imgOpaque = sample(m_imgOpaque);
    sampled.m_imgAlpha = sample(m_imgAlpha);
    if (sampled.m_imgOpaque.isNull() || (!m_imgAlpha.isNull() && sampled.m_imgAlpha.isNull()))
        sampled.Destroy();
    return sampled;
}

void CImage::Destroy() {
    m_fileBytes.clear();
    m_imgOpaque = QImage();
    m_imgAlpha = QImage();
    m_imgBlended = QImage();
    m_nBlendedAlpha = -1;
    m_imgKeyed = QImage();
}

void CImage::BitBlt(CDC& dc, int xDest, int yDest, const CRect& rectSrc) const {
    DrawPart(dc, xDest, yDest, m_imgOpaque, rectSrc);
}

void CImage::TransparentBlt(CDC& dc, const CRect& rectDest, const CRect& rectSrc,
                            COLORREF clrKey) const {
    if (IsNull())
        return;
    const int nWidth = std::min(rectSrc.Width(), rectDest.Width());
    const int nHeight = std::min(rectSrc.Height(), rectDest.Height());
    DrawPart(dc, rectDest.left, rectDest.top, Keyed(clrKey),
             CRect(rectSrc.TopLeft(), CSize(nWidth, nHeight)));
}

void CImage::AlphaBlend(CDC& dc, int nWidth, int nHeight, int nAlpha) const {
    const BYTE nConstantAlpha = BYTE(nAlpha);
    if (IsNull() || nConstantAlpha == 0)
        return;
    const QImage& image =
        nConstantAlpha == 255 && m_imgAlpha.isNull() ? m_imgOpaque : Blended(nConstantAlpha);
    DrawPart(dc, 0, 0, image, CRect(0, 0, nWidth, nHeight));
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
    dc.Painter().drawImage(QPoint(xDest + (nLeft - rectSrc.left), yDest + (nTop - rectSrc.top)),
                           image, QRect(nLeft, nTop, nRight - nLeft, nBottom - nTop));
}

const QImage& CImage::Keyed(COLORREF clrKey) const {
    if (!m_imgKeyed.isNull() && clrKey == m_clrKeyed)
        return m_imgKeyed;
    // Opaque pixels are the same premultiplied or not; key pixels become transparent black.
    m_imgKeyed = m_imgOpaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_clrKeyed = clrKey;
    const QRgb rgbKey = qRgb(GetRValue(clrKey), GetGValue(clrKey), GetBValue(clrKey)) & RGB_MASK;
    for (int y = 0; y < m_imgKeyed.height(); ++y) {
        QRgb* pLine = reinterpret_cast<QRgb*>(m_imgKeyed.scanLine(y));
        std::replace_if(
            pLine, pLine + m_imgKeyed.width(),
            [rgbKey](QRgb rgb) { return (rgb & RGB_MASK) == rgbKey; }, QRgb(0));
    }
    return m_imgKeyed;
}

namespace {

// n / 255 rounded to the nearest, for n up to 255 x 255.
constexpr int DivideBy255(int n) {
    return (2 * n + 255) / 510;
}

} // namespace

const QImage& CImage::Blended(BYTE nAlpha) const {
    if (!m_imgBlended.isNull() && nAlpha == m_nBlendedAlpha)
        return m_imgBlended;
    // Premultiplied once here, so that the painter's source-over adds the destination times
    // (255 - a) / 255 rounded, and the result follows the documented formula exactly.
    const QImage& source = m_imgAlpha.isNull() ? m_imgOpaque : m_imgAlpha;
    m_imgBlended = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    m_nBlendedAlpha = nAlpha;
    for (int y = 0; y < m_imgBlended.height(); ++y) {
        const QRgb* pIn = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        QRgb* pOut = reinterpret_cast<QRgb*>(m_imgBlended.scanLine(y));
        for (int x = 0; x < m_imgBlended.width(); ++x) {
            const QRgb rgb = pIn[x];
            const int a = DivideBy255(qAlpha(rgb) * nAlpha);
            pOut[x] = qRgba(DivideBy255(qRed(rgb) * a), DivideBy255(qGreen(rgb) * a),
                            DivideBy255(qBlue(rgb) * a), a);
        }
    }
    return m_imgBlended;
}
