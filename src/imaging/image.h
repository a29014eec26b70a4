#pragma once

#include "wintypes.h"

#include <QImage>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class CDC;

// An image file's bytes and, decoded from them when first drawn, its pixels; empty while it
// holds none. Loading reads the file and its header only, so that a map carried from file
// to file never decodes its images. Copies from an empty surface, or from an image whose
// pixels cannot be decoded, draw nothing; the parts of a source rectangle that lie outside
// the image draw nothing either. The copies may be drawn from several threads at once.
class CImage {
public:
    CImage() = default;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    ~CImage();

    // Reads the file and recognises any format Qt reads (BMP, GIF, JPEG, PNG, ...) by its
    // content whatever the name's extension, or by the extension for formats without a
    // signature, with its size; a bare name is found in the current folder. Only a regular
    // file is read (a FIFO or device would block or never end). Returns false, the surface
    // left empty, when the file cannot be read or is no image; the bytes of a file that was
    // read are kept all the same.
    bool Load(const CString& strFileName);
    void Destroy();

    bool IsNull() const { return m_size.isEmpty(); }
    int GetWidth() const { return m_size.width(); }
    int GetHeight() const { return m_size.height(); }
    // The bytes of the file last loaded, image or not, so that a work file saved elsewhere
    // can take the very same file along; empty while none was read.
    const QByteArray& GetFileBytes() const { return m_fileBytes; }
    // Keeps the pixels (decoding them if not yet done) but no longer stands for a file:
    // GetFileBytes is empty from now on.
    void ForgetFileBytes();
    // Decodes the pixels now rather than on the first copy; false when there are none (an
    // empty surface, a damaged file, an image too large for memory).
    bool Decode() const;
    // Starts decoding the pixels on a thread of their own, so that a picture drawn from the
    // top down overlaps the decoding: until it has ended, AlphaBlend waits only for the
    // rows it blends (and blends nothing once the file proves damaged), everything else
    // for the whole image. Decode() then tells whether it succeeded.
    // With nWindowRows, a PNG that CPngRowDecoder takes is decoded into a window of that
    // many rows only, which moves down as far as ReleaseRowsAbove lets it, for a picture
    // drawn in bands from the top down that is never to hold the whole image: only
    // AlphaBlend draws from it, a PNG that proves damaged draws nothing, and
    // DecodedInBackground tells how the decoding ended.
    void DecodeInBackground(int nWindowRows = 0) const;
    // Rows above nRow are drawn no more: the window may move past them.
    void ReleaseRowsAbove(int nRow) const;
    // Waits for the background decoding to end; whether it succeeded (without one, whether
    // Decode does).
    bool DecodedInBackground() const;
    // Whether a pixel of the image is less than opaque. Decodes only an image whose format
    // can hold alpha.
    bool HasTranslucentPixels() const;
    // Tells loaded images apart: changes whenever other pixels are loaded.
    qint64 CacheKey() const { return Opaque().cacheKey(); }

    // Every nStep-th pixel across and down from (nPhaseX, nPhaseY), as a view zoomed out to
    // 1 / nStep shows the image, decoded; empty when no pixel is left.
    std::unique_ptr<CImage> Sampled(int nStep, int nPhaseX, int nPhaseY) const;
    // The decoded pixels (Format_RGB32, or Format_ARGB32 with straight alpha), decoding
    // them if not yet done; null when there are none.
    const QImage& DecodedPixels() const { return Pixels(); }
    // Stands for the given pixels, in the form DecodedPixels gives, and for no file.
    void SetPixels(const QImage& pixels);
    // The pixels of the opaque copies, and those of the colour-keyed copies (key pixels
    // transparent, the others opaque, premultiplied), for drawing of one's own.
    const QImage& OpaquePixels() const { return Opaque(); }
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
    // Only the part inside the context's clip box is blended, a strip at a time, so that a
    // large image is never held twice.
    void AlphaBlend(CDC& dc, int nWidth, int nHeight, int nAlpha) const;
    // The same for the whole image.
    void AlphaBlend(CDC& dc, int nAlpha) const;

private:
    // The pixels, decoded on the first call: Format_RGB32, or Format_ARGB32 with straight
    // alpha; null when they cannot be decoded.
    const QImage& Pixels() const;
    // The pixels once their first nRows rows are decoded: those of a decoding in the
    // background (null if it failed), or Pixels(); row y lies at y % nWindowRows of a
    // window.
    struct Rows {
        QImage image;
        int nWindowRows = 0;
        const QRgb* Line(int y) const {
            return reinterpret_cast<const QRgb*>(
                image.constScanLine(nWindowRows > 0 ? y % nWindowRows : y));
        }
    };
    Rows RowsUpTo(int nRows) const;
    // The pixels as Qt decodes bytes, in the form Pixels() keeps; null when they cannot be
    // decoded or their size is not the header's.
    QImage DecodedByQt(const QByteArray& bytes) const;
    // Makes pixels the decoded pixels, with their opaque copy (none when either is null).
    void KeepPixels(const QImage& pixels) const;
    // The background decoding's thread: the rows in place as it goes, then the rest.
    void DecodeRows(const QByteArray& bytes) const;
    void EndRows(bool bOk) const;
    // Every pixel opaque with the decoded colour: the source of the opaque copies.
    const QImage& Opaque() const;
    // The opaque image with the pixels of clrKey fully transparent, built on the first keyed
    // copy after a load or a change of key colour. Threads drawing at once use one key.
    const QImage& Keyed(COLORREF clrKey) const;
    // Draws the part of rectSrc inside the image, unscaled, with its top-left corner at
    // (xDest, yDest), in the painter's source-over mode.
    static void DrawPart(CDC& dc, int xDest, int yDest, const QImage& image, const CRect& rectSrc);

    QByteArray m_fileBytes;
    // The format as the file's content or name tells it, and the size its header gives.
    QByteArray m_format;
    QSize m_size{0, 0};
    // False when the header tells a format without alpha, so that no pixel can be translucent.
    bool m_bMayHoldAlpha = true;
    // The forms below are built once under the mutex; the flags let the threads that draw
    // read them without it afterwards.
    mutable std::mutex m_mutex;
    mutable std::atomic<bool> m_bDecoded = false;
    mutable QImage m_imgPixels;
    mutable QImage m_imgOpaque;
    mutable std::atomic<bool> m_bKeyed = false;
    mutable std::atomic<COLORREF> m_clrKeyed = 0;
    mutable QImage m_imgKeyed;
    // A decoding in the background: its thread, which Pixels() joins under m_mutex, and the
    // rows it has put in m_imgRows, under m_rowsMutex. m_imgRows is set before its first
    // row counts and changes no more until the image is destroyed.
    mutable std::thread m_decoder;
    mutable std::mutex m_rowsMutex;
    mutable std::condition_variable m_rowsChanged;
    mutable QImage m_imgRows;
    mutable int m_nRowsReady = 0;
    // A window's rows, and the rows above which it may move past; 0 for the whole image.
    mutable int m_nWindowRows = 0;
    mutable int m_nRowsReleased = 0;
    // The image is being destroyed: a decoder waiting for its window to move gives up.
    mutable bool m_bRowsAbandoned = false;
    // The fewest rows a waiting copy waits for: the decoder wakes the waiters only then.
    mutable int m_nRowsWanted = INT_MAX;
    mutable bool m_bRowsStarted = false, m_bRowsEnded = false, m_bRowsOk = false;
};
