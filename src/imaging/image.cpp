#include "image.h"

#include "dc.h"

bool CImage::Load(const CString& strFileName) {
    m_image = QImage(strFileName);
    return !m_image.isNull();
}

void CImage::Destroy() {
    m_image = QImage();
}

void CImage::BitBlt(CDC& dc, int xDest, int yDest, const CRect& rectSrc) const {
    if (IsNull())
        return;
    dc.Painter().drawImage(QPoint(xDest, yDest), m_image,
                           QRect(rectSrc.left, rectSrc.top, rectSrc.Width(), rectSrc.Height()));
}

void CImage::TransparentBlt(CDC&, const CRect&, const CRect&, COLORREF) const {}

void CImage::AlphaBlend(CDC&, int, int, int) const {}

void CImage::AlphaBlend(CDC&, int) const {}
