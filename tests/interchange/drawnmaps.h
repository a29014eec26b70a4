#pragma once

#include <QImage>
#include <QString>

#include <optional>
#include <random>
#include <vector>

// Maps and pictures the tests of drawn imports share.
namespace DrawnMaps {

// The share of pixels where two pictures part by more than 48 in a channel, or 1 when
// their sizes differ.
double DifferingShare(const QImage& a, const QImage& b);

// A tileset picture whose tiles are all different and none the same flipped or turned: a
// colour of its own, a darker corner block and a light stripe along the top. Pixels of
// clrTrans (when given) pepper the tiles.
QImage PatternImage(int nCols, int nRows, QSize tile, int nMargin, int nSpacing, std::mt19937& rng,
                    std::optional<QRgb> trans = {});

// Tile ids as TMX's CSV data.
QString Csv(const std::vector<quint32>& gids);

// A TMX map of one tileset (a.png, of 16-pixel tiles) and the given layers.
QString SimpleMap(int nWidth, int nHeight, const QString& strLayers,
                  const QString& strMapAttributes = {});

} // namespace DrawnMaps
