#include "cellarray.h"

#include "file.h"
#include "memoryexception.h"

#include <QSysInfo>
#include <QtEndian>

#include <cstdint>
#include <new>
#include <vector>

bool IsAllocatableCellCount(int nCols, int nRows) {
    if (nCols < 0 || nRows < 0)
        return false;
    return std::int64_t(nCols) * std::int64_t(nRows) < (std::int64_t(1) << 30);
}

CellArray AllocateCellArray(int nCols, int nRows) {
    if (!IsAllocatableCellCount(nCols, nRows))
        throw CMemoryException();
    const auto nCount = std::size_t(nCols) * std::size_t(nRows);
    DWORD* p = new (std::nothrow) DWORD[nCount]();
    if (p == nullptr)
        throw CMemoryException();
    return CellArray(p);
}

void ReadCellWords(CFile& file, DWORD* pCells, int nCount) {
    if (nCount <= 0)
        return;
    file.Read(pCells, std::size_t(nCount) * sizeof(DWORD));
    qFromLittleEndian<DWORD>(pCells, nCount, pCells);
}

void WriteCellWords(CFile& file, const DWORD* pCells, int nCount) {
    if (nCount <= 0)
        return;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        file.Write(pCells, std::size_t(nCount) * sizeof(DWORD));
    } else {
        std::vector<DWORD> words(static_cast<std::size_t>(nCount));
        qToLittleEndian<DWORD>(pCells, nCount, words.data());
        file.Write(words.data(), words.size() * sizeof(DWORD));
    }
}
