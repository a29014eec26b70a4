#pragma once

#include "runpictures.h"

#include <QStringList>

#include <array>
#include <utility>

// The runs of drawn layers that become Tile1, Tile2 and Object, each (first, last), empty
// when first > last.
struct CRunChoice {
    std::array<std::pair<int, int>, 3> runs;
    // How many cells of each run lose translucent pixels to the key (never in Tile1).
    std::array<qint64, 3> translucentCells{};
};

// With up to three layers, one run each; with more, three runs of a layer at least, split
// at the boundaries that need the fewest different tiles (with many layers, sought among
// some of them, which a warning says). When that split fits in nMaxTiles but puts
// translucent pixels in a keyed run, the split that fits and loses the fewest of them (any
// run but Tile1 may be empty then) is taken, the one of the fewest tiles among equals.
// With nBaked bottom layers baked into the wallpaper, Tile1 stays empty and the other
// layers are split into Tile2 and Object where the fewest tiles are needed.
CRunChoice ChooseRuns(CRunPictures& pictures, int nLayers, int nBaked, int nMaxTiles,
                      QStringList& warnings);
