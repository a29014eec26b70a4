#pragma once

#include "wintypes.h"

#include <vector>

class CFile;

// The words of a column-major grid (a map's cells, a tile table) handed out one column at a
// time, in order: from a file a chunk of columns at a time, so that comparing or merging
// large maps never holds one whole, or from memory. Words past the end of the file are 0,
// as the work-file reader reads them.
class CCellColumns {
public:
    // nCols x nRows words from the file's start. The file is read at the columns' own
    // positions, so that several of these may read one file at once, from any column on.
    CCellColumns(CFile& file, int nCols, int nRows);
    CCellColumns(const DWORD* pWords, int nCols, int nRows);
    CCellColumns(const CCellColumns&) = delete;
    CCellColumns& operator=(const CCellColumns&) = delete;

    int Cols() const { return m_nCols; }
    int Rows() const { return m_nRows; }
    // The Rows() words of column nCol, valid until a column past the ones read with it is
    // asked for; columns are asked for in increasing order, from any one on. Null past the
    // last column.
    const DWORD* Column(int nCol);

private:
    CFile* m_pFile = nullptr;
    const DWORD* m_pWords = nullptr;
    int m_nCols;
    int m_nRows;
    std::vector<DWORD> m_chunk;
    int m_nChunkFirst = 0; // the first column in m_chunk
    int m_nChunkCols = 0;
};
