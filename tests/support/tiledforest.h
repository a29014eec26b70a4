#pragma once

#include "tempfolder.h"

#include <QString>

// a.png: two tiles of 16 pixels, a blue ground and a red tree keyed by magenta.
void WriteForestTiles(const TempFolder& folder);
// a.png and a Tiled map strName of nCols x nRows cells: the ground in one layer, trees on
// every fifth cell in another, so that it is drawn into a tileset of its own.
void WriteForest(const TempFolder& folder, const QString& strName, int nCols, int nRows);
