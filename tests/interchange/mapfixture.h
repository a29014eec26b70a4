#pragma once

#include "mapdata.h"
#include "qtprint.h"

#include <QImage>
#include <QStringList>

#include <functional>
#include <random>

// Work files for the interchange tests, written through the map core into a folder.
namespace MapFixture {

// A tileset image of nCols x nRows tiles of nCellWidth x nCellHeight pixels (plus
// nExtraCols and nExtraRows tiles Tarvel does not use): random opaque colours with patches
// of clrKey, so that keyed copies show.
QImage TilesetImage(int nCols, int nRows, int nCellWidth, int nCellHeight, COLORREF clrKey,
                    std::mt19937& rng, int nExtraCols = 0, int nExtraRows = 0);

// The worked example's shape: 10 x 10 tiles of 16 x 16 pixels, a 30 x 30 map, alpha 128,
// key colour magenta, no wallpaper, with a few painted cells and tile-table entries.
void MakeExample(CMapData& map, std::mt19937& rng);

// A map of random size, cell size and tile grid with random cells (tile numbers within the
// tileset only), tile table, key colour and wallpaper (none, smaller or larger than the
// map, with or without an alpha channel of its own, any alpha).
void MakeRandomMap(CMapData& map, std::mt19937& rng);

// A wallpaper for map: random pixels, no image (when the map names none), smaller or
// larger than the map, with or without an alpha channel of its own.
QImage WallpaperImage(const CMapData& map, std::mt19937& rng);

// Saves the example (nMap 0) or a random map with its images as strFolder/strName.wok
// (the folder made if need be); odd random maps get a tileset image with tiles to spare.
// Returns the .wok file's path.
QString MakeMapFiles(int nMap, const QString& strFolder, std::mt19937& rng,
                     const QString& strName = QStringLiteral("level"));

// The example work file of the source tree (meadow.wok and its files) copied into
// strFolder, or "" when the tree holds none.
QString CopyExample(const QString& strFolder);

// The message of the CException that call throws, or "" when it throws none.
QString ErrorOf(const std::function<void()>& call);

// Saves map as strFolder/strName.wok with its images (m_imgTileset is not used: the
// images given are written under the map's image names).
void Save(CMapData& map, const QString& strFolder, const QString& strName, const QImage& imgTileset,
          const QImage& imgWallpaper = {});

// Opens the work file as the editor does and draws it whole straight onto white, as
// tarvel-tool render draws it.
QImage DrawOnWhite(const QString& strWokPath);

QByteArray ReadFile(const QString& strPath);
void WriteFile(const QString& strPath, const QByteArray& bytes);

// Every file in a folder and its subfolders, relative to it, sorted.
QStringList FilesIn(const QString& strFolder);

} // namespace MapFixture
