#pragma once

#include <QImage>

// The picture of the attribute tileset: 256 tiles of nCellWidth x nCellHeight pixels, 16 to
// a row, tile n showing the number n on a translucent ground (orange-red for the named
// attributes, grey for the others, white for 0). Drawn with a built-in pixel font, so the
// image is the same on every machine.
QImage DrawAttributeTileset(int nCellWidth, int nCellHeight);
