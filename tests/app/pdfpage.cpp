/*
 * Reads the picture and its placement back out of a PDF by searching its text, with no real PDF
 * parser. ReadPdfPage finds the image's dictionary, inflates the stream after it into a QImage,
 * then inflates the later streams in search of the two matrices that place the picture. Without an
 * image it returns a page with a null image, and without the matrices the margin and width stay 0.
 */
#include "pdfpage.h"

#include <QRegularExpression>

#include <cstring>
#include <zlib.h>

namespace {

// What a zlib stream starting at data inflates to.
QByteArray Inflate(const QByteArray& data) {
    // The data may run on past the zlib stream: inflate reports the end itself, and that or an
    // error leaves the loop with what was unpacked so far.
    z_stream stream{};
    inflateInit(&stream);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    int nResult = Z_OK;
    while (nResult == Z_OK) {
        char chunk[65536];
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        nResult = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    return out;
}

} // namespace

PdfPage ReadPdfPage(const QByteArray& pdf) {
    PdfPage page;
    const QRegularExpression image(
        QStringLiteral("/Subtype /Image\n/Width (\\d+)\n/Height (\\d+)"));
    const QRegularExpressionMatch size = image.match(QString::fromLatin1(pdf));
    if (!size.hasMatch())
        return page;
    // Latin-1 gives one character per byte, so the match's end is also a byte offset; 7 is the
    // length of "stream\n".
    const qsizetype nImage = pdf.indexOf("stream\n", size.capturedEnd()) + 7;
    const QByteArray rgb = Inflate(pdf.mid(nImage));
    page.image = QImage(size.captured(1).toInt(), size.captured(2).toInt(), QImage::Format_RGB888);
    // Row by row, because QImage pads its lines to 4 bytes and the PDF doesn't: 5 pixels take 15
    // bytes there and 16 here.
    for (int y = 0; y < page.image.height(); ++y)
        std::memcpy(page.image.scanLine(y), rgb.constData() + qsizetype(y) * page.image.width() * 3,
                    std::size_t(page.image.width()) * 3);
    // The page's drawing: device pixels to points with the margin, then the picture's scale.
    for (qsizetype n = pdf.indexOf("stream\n", nImage); n >= 0;
         n = pdf.indexOf("stream\n", n + 7)) {
        // The search also hits the end of "endstream\n"; what follows that doesn't inflate to a
        // drawing, so neither pattern matches.
        const QString strContent = QString::fromLatin1(Inflate(pdf.mid(n + 7)));
        const QRegularExpressionMatch device =
            QRegularExpression(QStringLiteral("([\\d.]+) 0 0 -[\\d.]+ ([\\d.]+) [\\d.]+ cm"))
                .match(strContent);
        const QRegularExpressionMatch scale =
            QRegularExpression(QStringLiteral("([\\d.]+) 0 0 [\\d.]+ 0 0 cm\n(\\d+) 0 0 -\\d+ 0 "
                                              "\\d+ cm /Im"))
                .match(strContent);
        if (device.hasMatch() && scale.hasMatch()) {
            // Width in points is points per device pixel, times the picture's scale, times its
            // pixels: 0.06 * 12.5 * 368 = 276.
            page.dMarginPoints = device.captured(2).toDouble();
            page.dWidthPoints = device.captured(1).toDouble() * scale.captured(1).toDouble() *
                                scale.captured(2).toDouble();
        }
    }
    return page;
}
