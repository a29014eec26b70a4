#pragma once

#include "wintypes.h"

#include <QImage>

class CDC;

// An image loaded from a file, empty while it holds none. Copies from an empty surface
// draw nothing; the parts of a source rectangle that lie outside the image draw nothing
// either.
class CImage {
public:
    // Decodes any format Qt reads (BMP, GIF, JPEG, PNG, ...), known by its content whatever
    // the name's extension, of any size memory allows; a bare name is found in the current
    // folder. Only a regular file is read (a FIFO or device would block or never
    // end). On failure the surface is left empty and false is returned.
    bool Load(const CString& strFileName);
    void Destroy();

    bool IsNull() const { return m_imgOpaque.isNull(); }
    int GetWidth() const { return m_imgOpaque.width(); }
    int GetHeight() const { return m_imgOpaque.height(); }
    // The bytes of the file the image was decoded from, so that a work file saved elsewhere
    // can take the very same image along; empty while no image is held.
    const QByteArray& GetFileBytes() const { return m_fileBytes; }
    // Keeps the pixels but no longer stands for a file: GetFileBytes is empty from now on.
    void ForgetFileBytes() { m_fileBytes.clear(); }
    // Whether a pixel of the image is less than opaque.
    bool HasTranslucentPixels() const;
    // Tells loaded images apart: changes whenever other pixels are loaded.
    qint64 CacheKey() const { return m_imgOpaque.cacheKey(); }

    // Every nStep-th pixel across and down from (nPhaseX, nPhaseY), as a view zoomed out to
    // 1 / nStep shows the image; empty when no pixel is left.
    CImage Sampled(int nStep, int nPhaseX, int nPhaseY) const;
    // The pixels of the opaque copies, and those of the colour-keyed copies (key pixels
    // transparent, the others opaque, premultiplied), for drawing of one's own.
    const QImage& OpaquePixels() const { return m_imgOpaque; }
    const QImage& KeyedPixels(COLORREF clrKey) const { return Keyed(clrKey); }

    // Opaque, unscaled copy of the source rectangle to (xDest, yDest); the image's alpha
    // channel, if any, is ignored.
    void BitBlt(CDC& dc, int xDest, int yDest, const CRect& rectSrc) const;
    // Opaque, unscaled copy of the source rectangle to the destination rectangle of the
    // same size (where the sizes differ, only the smaller size is copied), in which source
    // pixels whose colour is clrKey leave the destination unchanged.
    void TransparentBlt(CDC& dc, const CRect& rectDest, const CRect& rectSrc,
                        COLORREF clrKey) const;
    // Source-over blend at (0, 0) of the top-left nWidth x nHeight pixels, with the low
    // byte of nAlpha as constant alpha, combined with the image's own alpha if it has one:
    // with a = pixel alpha x constant alpha / 255, each channel becomes
    // source x a / 255 + destination x (255 - a) / 255, each term rounded to the nearest.
    void AlphaBlend(CDC& dc, int nWidth, int nHeight, int nAlpha) const;
    // The same for the whole image.
    void AlphaBlend(CDC& dc, int nAlpha) const;

private:
    // The image in bytes, decoded by the reader of format, or of the content when format is
    // empty; a null image when it cannot be.
    static QImage Decode(const QByteArray& bytes, const QByteArray& format);
    // Draws the part of rectSrc inside the image, unscaled, with its top-left corner at
    // (xDest, yDest), in the painter's source-over mode.
    static void DrawPart(CDC& dc, int xDest, int yDest, const QImage& image, const CRect& rectSrc);
    const QImage& Keyed(COLORREF clrKey) const;
    const QImage& Blended(BYTE nAlpha) const;

    QByteArray m_fileBytes;
    // Every pixel opaque with the decoded colour: the source of the opaque copies.
    QImage m_imgOpaque;
    // The decoded colours with their straight alpha; null when the image has no alpha.
    QImage m_imgAlpha;
    // The source of the blends, premultiplied with the pixel alpha times m_nBlendedAlpha,
    // built on the first blend after a load or a change of constant alpha.
    mutable QImage m_imgBlended;
    mutable int m_nBlendedAlpha = -1;
    // The opaque image with the pixels of m_clrKeyed fully transparent, built on the first
    // keyed copy after a load or a change of key colour.
    mutable QImage m_imgKeyed;
    mutable COLORREF m_clrKeyed = 0;
};
