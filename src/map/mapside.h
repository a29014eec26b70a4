#pragma once

#include "cellarray.h"
#include "cellcolumns.h"
#include "file.h"
#include "workfileheader.h"

#include <QStringList>

#include <optional>
#include <span>

// One of the work files a diff or a merge takes: its checked header and its cells, read
// from its .map file a part at a time. A .map file that an earlier side has open too (the
// same map named twice) is read whole by that side first, as a file is open in one place
// at a time.
class CMapSide {
public:
    // Reads and checks strWokPath as the editor does; notices as CWorkFileContents'.
    // Throws CException.
    CMapSide(const CString& strWokPath, std::span<CMapSide* const> earlier, QStringList& notices);
    CMapSide(const CMapSide&) = delete;
    CMapSide& operator=(const CMapSide&) = delete;

    const CWorkFileHeader& Header() const { return m_header; }
    CCellColumns& Cells() { return *m_cells; }
    // Another reader of the same cells, for a thread of its own.
    CCellColumns MoreCells();

private:
    void ReadWhole();

    CWorkFileHeader m_header;
    CString m_strMapPath; // canonical
    CFile m_file;
    CellArray m_pWhole;
    std::optional<CCellColumns> m_cells;
};
