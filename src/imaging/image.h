#pragma once

#include "wintypes.h"

#include <QImage>

class CDC;

// An image loaded from a file, empty while it holds none. Copies from an empty surface
// draw nothing.
class CImage {
public:
    // Decodes any format Qt reads (BMP, GIF, JPEG, PNG, ...). On failure the surface stays
    // empty and false is returned.
    bool Load(const CString& strFileName);
    void Destroy();

    bool IsNull() const { return m_image.isNull(); }
    int GetWidth() const { return m_image.width(); }
    int GetHeight() const { return m_image.height(); }

    // Opaque, unscaled copy of the source rectangle to (xDest, yDest).
    void BitBlt(CDC& dc, int xDest, int yDest, const CRect& rectSrc) const;
    // Unscaled copy in which source pixels of clrKey leave the destination unchanged.
    void TransparentBlt(CDC& dc, const CRect& rectDest, const CRect& rectSrc,
                        COLORREF clrKey) const;
    // Source-over blend at (0, 0) of the top-left nWidth x nHeight pixels, with the low
    // byte of nAlpha as constant alpha, combined with the image's own alpha if it has one.
    void AlphaBlend(CDC& dc, int nWidth, int nHeight, int nAlpha) const;
    // The same for the whole image.
    void AlphaBlend(CDC& dc, int nAlpha) const;

private:
    QImage m_image;
};
