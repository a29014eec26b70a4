/*
 * Gathers cell pictures, gives equal ones the same id, and paints chosen ones into a tileset. The
 * two public adders bring a cell into one pixel form, opaque or exactly 0, because Add compares
 * raw bytes. Ids count from 1, which leaves 0 free for an empty cell.
 */
#include "tileatlas.h"

#include <cstring>

quint32 CTileAtlas::Add(QByteArray pixels) {
    const auto it = m_ids.constFind(pixels);
    if (it != m_ids.constEnd())
        return *it;
    // Pushed first, so that the new size is the id. The vector and the hash key share one buffer,
    // as QByteArray is implicitly shared.
    m_pictures.push_back(pixels);
    const quint32 nId = quint32(m_pictures.size());
    m_ids.insert(std::move(pixels), nId);
    return nId;
}

quint32 CTileAtlas::AddOpaque(const QImage& cell, QRgb rgbBackground) {
    const int w = m_sizeCell.width(), h = m_sizeCell.height();
    // The adders read the cell as 32-bit premultiplied pixels, and it must be at least m_sizeCell
    // large.
    QByteArray pixels(qsizetype(w) * h * 4, Qt::Uninitialized);
    QRgb* pOut = reinterpret_cast<QRgb*>(pixels.data());
    const int r0 = qRed(rgbBackground), g0 = qGreen(rgbBackground), b0 = qBlue(rgbBackground);
    for (int y = 0; y < h; ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Premultiplied source over the opaque background.
            const QRgb s = p[x];
            // Adding 127 rounds the division. With alpha 128, a premultiplied red of 60 over 255
            // gives 60 + (255 * 127 + 127) / 255 = 187.
            const int nRest = 255 - qAlpha(s);
            *pOut++ = qRgb(qRed(s) + (r0 * nRest + 127) / 255, qGreen(s) + (g0 * nRest + 127) / 255,
                           qBlue(s) + (b0 * nRest + 127) / 255);
        }
    }
    return Add(std::move(pixels));
}

quint32 CTileAtlas::AddKeyed(const QImage& cell) {
    const int w = m_sizeCell.width(), h = m_sizeCell.height();
    QByteArray pixels(qsizetype(w) * h * 4, Qt::Uninitialized);
    QRgb* pOut = reinterpret_cast<QRgb*>(pixels.data());
    bool bAny = false;
    for (int y = 0; y < h; ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb s = p[x];
            // A kept pixel gets alpha 255, so even black is 0xFF000000 and cannot be confused with
            // the 0 of a transparent one.
            const bool bKept = qAlpha(s) >= 128;
            bAny = bAny || bKept;
            *pOut++ = bKept ? (qUnpremultiply(s) | 0xFF000000u) : 0;
        }
    }
    return bAny ? Add(std::move(pixels)) : 0;
}

QImage CTileAtlas::Tileset(const std::vector<quint32>& order, int nCols, int nRows,
                           COLORREF& clrKey) const {
    // One bit per 24-bit colour, 2 MiB in all. The ids in order must come from this atlas and not
    // be 0.
    std::vector<bool> used(1 << 24);
    for (const quint32 nId : order) {
        const QByteArray& pixels = m_pictures[nId - 1];
        const QRgb* p = reinterpret_cast<const QRgb*>(pixels.constData());
        for (qsizetype i = 0; i < pixels.size() / 4; ++i)
            if (p[i] != 0)
                used[p[i] & 0xFFFFFF] = true;
    }
    QRgb rgbKey = 0xFF00FF;
    // Tries the colours after magenta, wrapping at white; the count ends the search even if all
    // are taken.
    for (int n = 0; n < (1 << 24) && used[rgbKey]; ++n)
        rgbKey = (rgbKey + 1) & 0xFFFFFF;
    clrKey = RGB(qRed(rgbKey), qGreen(rgbKey), qBlue(rgbKey));

    const int w = m_sizeCell.width(), h = m_sizeCell.height();
    QImage image(nCols * w, nRows * h, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(rgbKey | 0xFF000000u));
    for (std::size_t n = 0; n < order.size(); ++n) {
        // Column first: with 4 rows, n = 5 lands in column 1, row 1. The grid must have room for
        // the whole order.
        const int x0 = int(n) / nRows * w, y0 = int(n) % nRows * h;
        const QRgb* p = reinterpret_cast<const QRgb*>(m_pictures[order[n] - 1].constData());
        for (int y = 0; y < h; ++y) {
            QRgb* pOut = reinterpret_cast<QRgb*>(image.scanLine(y0 + y)) + x0;
            for (int x = 0; x < w; ++x, ++p)
                pOut[x] = *p != 0 ? *p : (rgbKey | 0xFF000000u);
        }
    }
    return image;
}
