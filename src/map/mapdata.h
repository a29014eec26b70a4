#pragma once

#include "cellarray.h"
#include "cellword.h"
#include "image.h"
#include "wintypes.h"

#include <QStringList>

// A map without the editor around it: its dimensions, cell words, tile table and images.
// The document builds on it; the work files and the drawing take it. The fields are public
// and keep their names, so the panes read them through the document as they are.
class CMapData {
public:
    CMapData();
    CMapData(const CMapData&) = delete;
    CMapData& operator=(const CMapData&) = delete;

    CImage m_imgTileset;
    CImage m_imgWallpaper;
    int m_nWallpaperAlpha = 128;
    COLORREF m_clrTileKey = RGB(255, 0, 255);
    CString m_strTilesetPath;
    CString m_strWallpaperPath;
    int m_nCellWidth = 16;
    int m_nCellHeight = 16;
    int m_nMapCols = 30;
    int m_nMapRows = 30;
    int m_nTileCols = 10;
    int m_nTileRows = 10;
    CellArray m_pMapCells;
    CellArray m_pTileCells;
    // The bytes of the tileset's terrain rules file as the work file opened with them, empty
    // when there is none; saves carry it along as they carry the images.
    QByteArray m_terrainRulesBytes;

    // The terrain rules file of a tileset: its name with the extension replaced by
    // ".terrain.json" ("forest tiles.png" has "forest tiles.terrain.json"), in its folder.
    static CString TerrainRulesName(const CString& strTilesetName);
    // Reads m_terrainRulesBytes from the rules file of the tileset file strTilesetPath; none
    // when it has none or cannot be read.
    void LoadTerrainRules(const CString& strTilesetPath);

    int MapCellCount() const { return m_nMapCols * m_nMapRows; }
    int TileCellCount() const { return m_nTileCols * m_nTileRows; }

    bool IsMapCell(int nCol, int nRow) const {
        return nCol >= 0 && nRow >= 0 && nCol < m_nMapCols && nRow < m_nMapRows;
    }
    DWORD& MapCell(int nCol, int nRow) {
        return m_pMapCells[std::size_t(ColumnMajorIndex(nCol, nRow, m_nMapRows))];
    }
    DWORD MapCell(int nCol, int nRow) const {
        return m_pMapCells[std::size_t(ColumnMajorIndex(nCol, nRow, m_nMapRows))];
    }
    // The cell's rectangle in map pixels.
    CRect CellRect(int nCol, int nRow) const {
        return CRect(CPoint(nCol * m_nCellWidth, nRow * m_nCellHeight),
                     CSize(m_nCellWidth, m_nCellHeight));
    }
    // The map's size in pixels.
    CSize MapPixelSize() const {
        return CSize(m_nMapCols * m_nCellWidth, m_nMapRows * m_nCellHeight);
    }
    // The tileset rectangle of tile number nTile (1..255; tileset index nTile - 1, counted
    // column by column), or an empty rectangle for 0, a number past the tile grid, a grid
    // without rows or a rectangle past the pixel range.
    CRect TileRect(BYTE nTile) const;

    // Reads the work file strWokPath (a .wok file; its .map and .tile files and images are
    // found in its folder). Throws CException on failure. Until the .map file is read the
    // map stays as it was; a .tile file that cannot be opened leaves the new header and
    // cells in place with a zero tile table and the previous images (which a save then
    // copies nowhere), and throws. Returns what the user should know of the map that
    // opened (see CWorkFileContents::notices).
    QStringList OpenWorkFile(const CString& strWokPath);
    // Saves the trio as strWokPath (any extension; a bare name is in the current folder);
    // the .map and .tile files take its title, and the images go along where the folder
    // lacks them. Throws CException, leaving the old trio whole; returns what the user
    // should know of the saved work file (see CWorkFileWriter::Write).
    QStringList SaveWorkFileAs(const CString& strWokPath) const;
};
