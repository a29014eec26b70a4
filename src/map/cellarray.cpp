#include "cellarray.h"

#include "file.h"
#include "memoryexception.h"

#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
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
    // calloc takes large blocks straight from the system, already zero, without writing them.
    auto* p = static_cast<DWORD*>(std::calloc(std::max<std::size_t>(nCount, 1), sizeof(DWORD)));
    if (p == nullptr)
        throw CMemoryException();
    return CellArray(p);
}

int ReadCellWords(CFile& file, DWORD* pCells, int nCount) {
    if (nCount <= 0)
        return 0;
    const std::size_t nBytes = file.Read(pCells, std::size_t(nCount) * sizeof(DWORD));
    const auto nWords = int((nBytes + sizeof(DWORD) - 1) / sizeof(DWORD));
    // Only the words read are touched, so the rest of a large array stays untouched zeros.
    qFromLittleEndian<DWORD>(pCells, nWords, pCells);
    return nWords;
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
