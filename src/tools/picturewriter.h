#pragma once

#include <QByteArray>
#include <QImage>

#include <memory>

class QIODevice;

// Writes a picture band by band, so that it never has to be held whole: PNG (8-bit RGB,
// each row with the filter that suits it best, deflated) and BMP (24-bit, bottom-up).
class CPictureWriter {
public:
    virtual ~CPictureWriter() = default;

    // The writer for the format ("png" or "bmp") of a nWidth x nHeight picture, which writes
    // the file's header at once, or null for any other format.
    static std::unique_ptr<CPictureWriter> ForFormat(const QByteArray& format, QIODevice& device,
                                                     int nWidth, int nHeight);

    // Whether the bands must come from the bottom of the picture up; otherwise from the top.
    virtual bool BottomUp() const { return false; }
    // The top nRows rows of band (Format_RGB32, the picture's width), the next band in the
    // writer's order; each band's rows go top to bottom. False when the device failed.
    virtual bool WriteBand(const QImage& band, int nRows) = 0;
    // Ends the file after the last band. False when the device failed.
    virtual bool Finish() = 0;
};
