#pragma once

#include <QByteArray>
#include <QImage>

// The one picture of a one-page PDF file that Qt wrote, and where it lies on the page.
struct PdfPage {
    QImage image;
    double dMarginPoints = 0;
    double dWidthPoints = 0;
};

PdfPage ReadPdfPage(const QByteArray& pdf);
