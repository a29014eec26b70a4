#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

class CMapData;

// A map as plain values, and the picture it should give, worked out pixel by pixel from
// the tileset and the cell words without the editor's drawing code. Shared with the tool
// tests.
struct MapScene {
    QImage tileset; // RGB32; null for none
    int nTileCols = 0, nTileRows = 0;
    int nCellWidth = 16, nCellHeight = 16;
    int nMapCols = 0, nMapRows = 0;
    std::vector<std::uint32_t> cells;  // column-major
    std::uint32_t clrKey = 0x00FF00FF; // 0x00BBGGRR
    QImage wallpaper;                  // RGB32 or ARGB32 (straight alpha); null for none
    int nWallpaperAlpha = 128;
    int nOverlayMode = 0; // 0 none, 1 Tile1, 2 Tile2, 3 object, 4 attribute
    bool bShowGrid = false;
    // The tile layers drawn; a hidden one shows as if it were empty.
    bool bShowTile1 = true, bShowTile2 = true, bShowObject = true;

    int Width() const { return nMapCols * nCellWidth; }
    int Height() const { return nMapRows * nCellHeight; }
};

// Saves the scene's images into strFolder (PNG keeps them exact) and fills map with it.
void LoadScene(const MapScene& scene, const QString& strFolder, CMapData& map);

// The expected picture on a white canvas of canvasSize, the map at its top-left corner.
QImage ExpectedPicture(const MapScene& scene, QSize canvasSize);

// A random scene: a tileset of random pixels of which about a third have the key colour,
// cells of which about 70 % hold tiles (a few past the tileset) and some only an
// attribute, the rest empty.
MapScene RandomScene(std::mt19937& rng, int nTileCols, int nTileRows, int nCellWidth,
                     int nCellHeight, int nMapCols, int nMapRows);

// Random pixels; with bAlpha an ARGB32 image with straight alpha of every kind (0, 255 and
// between), otherwise RGB32.
QImage RandomImage(std::mt19937& rng, int nWidth, int nHeight, bool bAlpha);

// Pixel-for-pixel equality of the part of actual at atActual with the part of expected at
// atExpected, both of size size.
::testing::AssertionResult SamePixels(const QImage& actual, QPoint atActual, const QImage& expected,
                                      QPoint atExpected, QSize size);
::testing::AssertionResult SamePixels(const QImage& actual, const QImage& expected);
