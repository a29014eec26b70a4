#include "cellarray.h"

#include "file.h"
#include "memoryexception.h"

#include <QSysInfo>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Arrays this large are zeroed by handing their pages back to the system, which maps them
// anew as zero pages when they are first touched: a header claiming a huge map over a
// short .map file costs no more than its data. Smaller arrays (every map New can make)
// are simply cleared.
constexpr std::size_t nLazyZeroBytes = std::size_t(64) << 20;

void ZeroFill(char* pBytes, std::size_t nBytes) {
    if (nBytes >= nLazyZeroBytes) {
        const auto nPage = std::uintptr_t(::sysconf(_SC_PAGESIZE));
        const auto nStart = reinterpret_cast<std::uintptr_t>(pBytes);
        char* pFirst = pBytes + ((nPage - nStart % nPage) % nPage);
        char* pEnd = pBytes + nBytes;
        char* pLast = pEnd - (reinterpret_cast<std::uintptr_t>(pEnd) % nPage);
        // The whole pages inside the array are its own: the allocator's bookkeeping lies
        // outside it.
        if (::madvise(pFirst, std::size_t(pLast - pFirst), MADV_DONTNEED) == 0) {
            // Large pages, where the system gives them, take a large array's first touch
            // in a few hundred faults instead of one per 4 KiB.
            ::madvise(pFirst, std::size_t(pLast - pFirst), MADV_HUGEPAGE);
            std::memset(pBytes, 0, std::size_t(pFirst - pBytes));
            std::memset(pLast, 0, std::size_t(pEnd - pLast));
            return;
        }
    }
    std::memset(pBytes, 0, nBytes);
}

} // namespace

bool IsAllocatableCellCount(int nCols, int nRows) {
    if (nCols < 0 || nRows < 0)
        return false;
    return std::int64_t(nCols) * std::int64_t(nRows) < (std::int64_t(1) << 30);
}

// An array of nCols x nRows words, not yet filled.
CellArray UnfilledCellArray(int nCols, int nRows) {
    if (!IsAllocatableCellCount(nCols, nRows))
        throw CMemoryException();
    DWORD* p = new (std::nothrow) DWORD[std::size_t(nCols) * std::size_t(nRows)];
    if (p == nullptr)
        throw CMemoryException();
    return CellArray(p);
}

CellArray AllocateCellArray(int nCols, int nRows) {
    CellArray cells = UnfilledCellArray(nCols, nRows);
    ZeroFill(reinterpret_cast<char*>(cells.get()),
             std::size_t(nCols) * std::size_t(nRows) * sizeof(DWORD));
    return cells;
}

CellArray ReadCellArray(CFile& file, int nCols, int nRows, int& nWordsRead) {
    CellArray cells = UnfilledCellArray(nCols, nRows);
    const std::size_t nCount = std::size_t(nCols) * std::size_t(nRows);
    auto* pBytes = reinterpret_cast<char*>(cells.get());
    const std::size_t nBytes = nCount > 0 ? file.Read(pBytes, nCount * sizeof(DWORD)) : 0;
    // Only what the file did not reach is cleared, nothing twice.
    ZeroFill(pBytes + nBytes, nCount * sizeof(DWORD) - nBytes);
    nWordsRead = int((nBytes + sizeof(DWORD) - 1) / sizeof(DWORD));
    qFromLittleEndian<DWORD>(cells.get(), nWordsRead, cells.get());
    return cells;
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
