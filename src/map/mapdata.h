#pragma once

#include "cellarray.h"
#include "cellword.h"
#include "image.h"
#include "mapshape.h"
#include "wintypes.h"

#include <QStringList>

// A map without the editor around it: its shape, cell words, tile table and images. The
// document builds on it; the work files and the drawing take it. The shape, the cells and
// the tile table are read here and written only through a CRawMapWriter, which a document
// does not accept: a document's cells change through its recorded edits alone.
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
    // The bytes of the tileset's terrain rules file as the work file opened with them, empty
    // when there is none; saves carry it along as they carry the images.
    QByteArray m_terrainRulesBytes;

    // The terrain rules file of a tileset: its name with the extension replaced by
    // ".terrain.json" ("forest tiles.png" has "forest tiles.terrain.json"), in its folder.
    static CString TerrainRulesName(const CString& strTilesetName);
    // Reads m_terrainRulesBytes from the rules file of the tileset file strTilesetPath; none
    // when it has none or cannot be read.
    void LoadTerrainRules(const CString& strTilesetPath);

    const CMapShape& Shape() const { return m_shape; }
    int MapCellCount() const { return m_shape.MapCellCount(); }
    int TileCellCount() const { return m_shape.TileCellCount(); }
    // The cell words, column by column, and the tile table's entries.
    const DWORD* MapCells() const { return m_pMapCells.get(); }
    const DWORD* TileCells() const { return m_pTileCells.get(); }
    DWORD TileEntry(int nEntry) const { return m_pTileCells[std::size_t(nEntry)]; }

    bool IsMapCell(int nCol, int nRow) const {
        return nCol >= 0 && nRow >= 0 && nCol < m_shape.nMapCols && nRow < m_shape.nMapRows;
    }
    DWORD MapCell(int nCol, int nRow) const {
        return m_pMapCells[std::size_t(ColumnMajorIndex(nCol, nRow, m_shape.nMapRows))];
    }
    // The cell's rectangle in map pixels.
    CRect CellRect(int nCol, int nRow) const {
        return CRect(CPoint(nCol * m_shape.nCellWidth, nRow * m_shape.nCellHeight),
                     CSize(m_shape.nCellWidth, m_shape.nCellHeight));
    }
    // The map's size in pixels.
    CSize MapPixelSize() const {
        return CSize(m_shape.nMapCols * m_shape.nCellWidth, m_shape.nMapRows * m_shape.nCellHeight);
    }
    // The tileset rectangle of tile number nTile (1..255; tileset index nTile - 1, counted
    // column by column), or an empty rectangle for 0, a number past the tile grid, a grid
    // without rows or a rectangle past the pixel range.
    CRect TileRect(BYTE nTile) const;

    // Saves the trio as strWokPath (any extension; a bare name is in the current folder);
    // the .map and .tile files take its title, and the images go along where the folder
    // lacks them. Throws CException, leaving the old trio whole; returns what the user
    // should know of the saved work file (see CWorkFileWriter::Write).
    QStringList SaveWorkFileAs(const CString& strWokPath) const;

private:
    friend class CRawMapWriter;

    CMapShape m_shape;
    CellArray m_pMapCells;
    CellArray m_pTileCells;
};
