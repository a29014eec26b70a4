#include "drawnmaps.h"

#include <QPainter>
#include <QStringList>

namespace DrawnMaps {

// The share of pixels where two pictures part by more than 48 in a channel, or 1 when
// their sizes differ.
double DifferingShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 1;
    qint64 nDiffering = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            nDiffering += std::abs(qRed(p) - qRed(q)) > 48 ||
                          std::abs(qGreen(p) - qGreen(q)) > 48 ||
                          std::abs(qBlue(p) - qBlue(q)) > 48;
        }
    return double(nDiffering) / (double(a.width()) * a.height());
}

// A tileset picture whose tiles are all different and none the same flipped or turned: a
// colour of its own, a darker corner block and a light stripe along the top. Pixels of
// clrTrans (when given) pepper the tiles.
QImage PatternImage(int nCols, int nRows, QSize tile, int nMargin, int nSpacing, std::mt19937& rng,
                    std::optional<QRgb> trans) {
    QImage image(2 * nMargin + nCols * tile.width() + (nCols - 1) * nSpacing,
                 2 * nMargin + nRows * tile.height() + (nRows - 1) * nSpacing,
                 QImage::Format_ARGB32);
    image.fill(qRgb(10, 200, 30));
    QPainter painter(&image);
    std::uniform_int_distribution<int> channel(40, 215);
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nCols; ++c) {
            const QRect rect(nMargin + c * (tile.width() + nSpacing),
                             nMargin + r * (tile.height() + nSpacing), tile.width(), tile.height());
            const QColor colour(channel(rng), channel(rng), channel(rng));
            painter.fillRect(rect, colour);
            painter.fillRect(QRect(rect.topLeft(), rect.size() / 3), colour.darker(250));
            painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 2), colour.lighter(170));
            if (trans)
                for (int k = 0; k < 3; ++k)
                    painter.fillRect(QRect(rect.left() + 1 + 4 * k, rect.bottom() - 3, 2, 2),
                                     QColor::fromRgb(*trans));
        }
    return image;
}

QString Csv(const std::vector<quint32>& gids) {
    QStringList ids;
    for (const quint32 n : gids)
        ids << QString::number(n);
    return ids.join(QLatin1Char(','));
}

// A TMX map of one tileset (a.png, 4 x 3 tiles of 16 pixels) and the given layers.
QString SimpleMap(int nWidth, int nHeight, const QString& strLayers,
                  const QString& strMapAttributes) {
    return QStringLiteral("<?xml version=\"1.0\"?>\n<map version=\"1.8\" "
                          "orientation=\"orthogonal\" width=\"%1\" height=\"%2\" tilewidth=\"16\" "
                          "tileheight=\"16\"%3>\n <tileset firstgid=\"1\" name=\"a\" "
                          "tilewidth=\"16\" tileheight=\"16\"><image source=\"a.png\"/></tileset>\n"
                          "%4</map>\n")
        .arg(nWidth)
        .arg(nHeight)
        .arg(strMapAttributes, strLayers);
}

} // namespace DrawnMaps
