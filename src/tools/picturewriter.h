#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

// Writes a picture band by band, so that it never has to be held whole: PNG (8-bit RGB,
// each row with the filter that suits it best, deflated) and BMP (24-bit, bottom-up). The
// bands are encoded by any number of threads at once and written one after another, from
// the top of the picture down.
class CPictureWriter {
public:
    // One band's share of the file, as Encode makes it and Write takes it.
    struct EncodedBand {
        // The band's first row in the picture, and its rows.
        int nTop = 0;
        int nRows = 0;
        std::vector<std::uint8_t> bytes;
        // The Adler-32 and length of the bytes the band adds to a compressed stream, which
        // the stream's checksum at its end combines.
        std::uint32_t nAdler32 = 1;
        std::uint64_t nRawBytes = 0;
    };

    virtual ~CPictureWriter() = default;

    // Whether ForFormat has a writer of the format.
    static bool Writes(const QByteArray& format) { return format == "png" || format == "bmp"; }
    // The writer for the format ("png" or "bmp") of a nWidth x nHeight picture, which writes
    // the file's header at once, or null for any other format.
    static std::unique_ptr<CPictureWriter> ForFormat(const QByteArray& format, QIODevice& device,
                                                     int nWidth, int nHeight);

    // The rows nFirst to nFirst + nRows - 1 of band (Format_RGB32, the picture's width),
    // which are the picture's rows from nTop on. A band other than the first starts with
    // the picture's row above its own (nFirst 1), which a PNG row is filtered against.
    // Safe to call from several threads at once.
    virtual EncodedBand Encode(const QImage& band, int nFirst, int nTop, int nRows) const = 0;
    // Writes the next band in the writer's order. False when the device failed.
    virtual bool Write(const EncodedBand& band) = 0;
    // Ends the file after the last band. False when the device failed or a band is missing.
    virtual bool Finish() = 0;
};
