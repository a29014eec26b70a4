#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>

// Decodes the common kind of PNG, 8-bit RGB or RGBA, not interlaced and without a
// transparent colour, row by row and in one pass, so that a reader can use the top rows
// while the rest are still being inflated. Any other PNG is left to Qt's decoder.
class CPngRowDecoder {
public:
    // Reads the header and the chunks before the image data. Takes() tells whether the
    // bytes are a PNG this decoder decodes.
    explicit CPngRowDecoder(const QByteArray& bytes);

    bool Takes() const { return m_nDataStart > 0; }
    QSize Size() const { return m_size; }
    // Format_RGB32, or Format_ARGB32 with straight alpha: as CImage keeps its pixels.
    QImage::Format Format() const {
        return m_nChannels == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    }

    // Decodes the rows into the pixels of an image of Size() and Format() at pBits, nStride
    // bytes from row to row, calling rowsDone(n), from a thread of the decoder's own, once
    // row n - 1 is in place. False, at the first damaged byte, when a chunk's checksum, the
    // compressed data or its length is wrong; the rows done until then stay.
    bool Decode(uchar* pBits, qsizetype nStride, const std::function<void(int)>& rowsDone) const;
    // The same with row y put where rowAt(y) says, which may wait until that place is free;
    // a null place ends the decoding, which then fails.
    bool Decode(const std::function<uchar*(int)>& rowAt,
                const std::function<void(int)>& rowsDone) const;

private:
    const QByteArray m_bytes;
    QSize m_size;
    int m_nChannels = 0;
    // The offset of the first image data chunk; 0 when the decoder does not take the file.
    qsizetype m_nDataStart = 0;
};
