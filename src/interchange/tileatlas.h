#pragma once

#include "wintypes.h"

#include <QHash>
#include <QImage>

#include <vector>

// The different cell pictures of a drawn map, each kept once: a picture is a cell of
// pixels that are either opaque or wholly transparent, as the work file's layers show
// them, and the atlas lays the pictures out as one tileset image.
class CTileAtlas {
public:
    explicit CTileAtlas(QSize sizeCell) : m_sizeCell(sizeCell) {}

    // A cell of the base layer drawn over rgbBackground; its id (from 1).
    quint32 AddOpaque(const QImage& cell, QRgb rgbBackground);
    // A cell of an overlay layer: a pixel more than half transparent becomes transparent,
    // any other opaque. Its id, or 0 when no pixel is left.
    quint32 AddKeyed(const QImage& cell);

    // The tileset of the pictures in order, tile number n (from 1) being order[n - 1],
    // counted down the columns of an nCols x nRows grid; the transparent pixels and the
    // rest of the grid in a key colour that no pixel of the pictures uses, magenta when
    // it can be.
    QImage Tileset(const std::vector<quint32>& order, int nCols, int nRows, COLORREF& clrKey) const;

private:
    quint32 Add(QByteArray pixels);

    QSize m_sizeCell;
    QHash<QByteArray, quint32> m_ids;
    std::vector<QByteArray> m_pictures; // by id - 1: the cell's pixels, 0 where transparent
};
