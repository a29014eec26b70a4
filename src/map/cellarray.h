#pragma once

#include "wintypes.h"

#include <memory>

using CellArray = std::unique_ptr<DWORD[]>;

// A zero-filled array of nCols x nRows cell words. A negative dimension or a count of
// 2^30 words or more throws CMemoryException, as does exhausted memory; a count of 0
// gives a valid empty array.
CellArray AllocateCellArray(int nCols, int nRows);

// Whether AllocateCellArray accepts the dimensions (memory permitting).
bool IsAllocatableCellCount(int nCols, int nRows);

class CFile;

// Moves nCount little-endian cell words in one read or write. A short file leaves the
// words it did not reach unchanged.
void ReadCellWords(CFile& file, DWORD* pCells, int nCount);
void WriteCellWords(CFile& file, const DWORD* pCells, int nCount);
