#pragma once

#include "wintypes.h"

#include <memory>

using CellArray = std::unique_ptr<DWORD[]>;

// A zero-filled array of nCols x nRows cell words. A negative dimension or a count of
// 2^30 words or more throws CMemoryException, as does exhausted memory; a count of 0
// gives a valid empty array. A large array gets its zeros from the system, page by page as
// it is first touched, so it costs nothing until it is used.
CellArray AllocateCellArray(int nCols, int nRows);

// Whether AllocateCellArray accepts the dimensions (memory permitting).
bool IsAllocatableCellCount(int nCols, int nRows);

class CFile;

// A new array of nCols x nRows cell words read from file in one read, with zeros for the
// words the file's bytes did not reach (as AllocateCellArray makes them); nWordsRead is
// set to the number of words they reached. Throws as AllocateCellArray.
CellArray ReadCellArray(CFile& file, int nCols, int nRows, int& nWordsRead);

// Moves nCount little-endian cell words in one read or write. A short file leaves the
// words it did not reach unchanged; the read gives the number of words the file's bytes reached.
int ReadCellWords(CFile& file, DWORD* pCells, int nCount);
void WriteCellWords(CFile& file, const DWORD* pCells, int nCount);
