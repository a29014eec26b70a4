#pragma once

#include "cellarray.h"
#include "wintypes.h"

class CDC;
class CMapData;
class CMapZoom;

// The cells of a map's work file as they are on disk, and the outline the map view draws
// around each cell that differs from them: what a designer has changed since saving.
class CSavedMap {
public:
    // Reads the cells of the work file strWokPath; without a path, or with a work file that
    // cannot be read (moved, damaged), there are none, and nothing is outlined.
    void Load(const CString& strWokPath);
    bool IsLoaded() const { return m_pCells != nullptr; }

    // Whether the map's cell differs from the saved one; a cell the saved map lacks differs.
    bool Differs(const CMapData& map, int nCol, int nRow) const;
    // Outlines each cell of map in rectExposed (device pixels at the zoom) that differs.
    void DrawChanges(CDC& dc, const CMapData& map, const CRect& rectExposed,
                     const CMapZoom& zoom) const;

    // Orange: unlike the selection's black and white, and seen on grass, water and stone.
    static constexpr COLORREF clrChanged = RGB(255, 140, 0);

private:
    int m_nCols = 0;
    int m_nRows = 0;
    CellArray m_pCells;
};
