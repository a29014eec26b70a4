/*
 * Keeps a copy of the cells last read from the work file and draws a frame around the map's cells
 * that no longer match. Load fills the copy or leaves it empty; DrawChanges does nothing while it
 * is empty, otherwise it narrows the exposed rectangle to a range of cells and asks Differs about
 * each.
 */
#include "savedmap.h"

#include "dc.h"
#include "exception.h"
#include "mapdata.h"
#include "mapzoom.h"
#include "selectionframe.h"
#include "workfilereader.h"

#include <algorithm>

void CSavedMap::Load(const CString& strWokPath) {
    m_pCells.reset();
    if (strWokPath.isEmpty())
        return;
    try {
        CWorkFileContents saved = CWorkFileReader::ReadHeaderAndMap(strWokPath);
        m_nCols = saved.header.nMapCols;
        m_nRows = saved.header.nMapRows;
        m_pCells = std::move(saved.pMapCells);
    } catch (const CException&) {
        // Nothing on disk to compare with: nothing is outlined.
    }
}

bool CSavedMap::Differs(const CMapData& map, int nCol, int nRow) const {
    // Needs IsLoaded(): a failed Load drops the cells but keeps the old counts. The index below
    // uses the saved row count, as the map's own may have changed since.
    if (nCol >= m_nCols || nRow >= m_nRows)
        return true;
    return map.MapCell(nCol, nRow) != m_pCells[std::size_t(ColumnMajorIndex(nCol, nRow, m_nRows))];
}

void CSavedMap::DrawChanges(CDC& dc, const CMapData& map, const CRect& rectExposed,
                            const CMapZoom& zoom) const {
    const CMapShape& shape = map.Shape();
    if (!IsLoaded() || shape.nCellWidth < 1 || shape.nCellHeight < 1)
        return;
    // The cells whose pixels reach the exposed rectangle.
    const auto cell = [&](int nDevice, int nCellSize, int nCount) {
        return int(std::clamp<long long>(zoom.ToMap(nDevice) / nCellSize, 0, nCount));
    };
    const int nLeft = cell(rectExposed.left, shape.nCellWidth, shape.nMapCols);
    const int nTop = cell(rectExposed.top, shape.nCellHeight, shape.nMapRows);
    // The exposed rectangle's right edge is exclusive. With cells 32 pixels wide at 100 %, right
    // 64 gives 63 / 32 = 1, plus 1 is 2: columns 0 and 1.
    const int nRight =
        std::min(cell(rectExposed.right - 1, shape.nCellWidth, shape.nMapCols) + 1, shape.nMapCols);
    const int nBottom = std::min(
        cell(rectExposed.bottom - 1, shape.nCellHeight, shape.nMapRows) + 1, shape.nMapRows);
    dc.SaveDC();
    CPen pen(PS_SOLID, 2, clrChanged);
    dc.SelectObject(&pen);
    dc.SelectStockObject(NULL_BRUSH);
    for (int nCol = nLeft; nCol < nRight; ++nCol)
        for (int nRow = nTop; nRow < nBottom; ++nRow)
            if (Differs(map, nCol, nRow)) {
                const CRect rect =
                    CellsInDevicePixels(map, CRect(nCol, nRow, nCol + 1, nRow + 1), zoom);
                dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
            }
    dc.RestoreDC(-1);
}
