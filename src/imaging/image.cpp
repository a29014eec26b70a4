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
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The name's extension picks the decoder first, as for a file; the content decides
    // when that fails.
    QImageReader reader(&buffer, QFileInfo(strFileName).suffix().toLatin1());
    const QImage imgDecoded = reader.read();
    if (imgDecoded.isNull())
        return false;
    if (imgDecoded.hasAlphaChannel()) {
        // Through straight alpha, so that the opaque copy keeps the colours of
        // translucent pixels.
        m_imgOpaque =
            imgDecoded.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
        m_imgBlend = imgDecoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        m_imgOpaque = imgDecoded.convertToFormat(QImage::Format_RGB32);
        m_imgBlend = m_imgOpaque;
    }
    if (m_imgOpaque.isNull() || m_imgBlend.isNull()) {
        Destroy();
        return false;
    }
    m_fileBytes = bytes;
    return true;
}

void CImage::Destroy() {
    m_fileBytes.clear();
    m_imgOpaque = QImage();
    m_imgBlend = QImage();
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
    QPainter& painter = dc.Painter();
    const qreal fOldOpacity = painter.opacity();
    painter.setOpacity(nConstantAlpha / 255.0);
    DrawPart(dc, 0, 0, m_imgBlend, CRect(0, 0, nWidth, nHeight));
    painter.setOpacity(fOldOpacity);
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
