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

void ZeroFill(DWORD* p, std::size_t nBytes) {
    auto* pBytes = reinterpret_cast<char*>(p);
    if (nBytes >= nLazyZeroBytes) {
        const auto nPage = std::uintptr_t(::sysconf(_SC_PAGESIZE));
        const auto nStart = reinterpret_cast<std::uintptr_t>(pBytes);
        char* pFirst = pBytes + ((nPage - nStart % nPage) % nPage);
        char* pEnd = pBytes + nBytes;
        char* pLast = pEnd - (reinterpret_cast<std::uintptr_t>(pEnd) % nPage);
        // The whole pages inside the array are its own: the allocator's bookkeeping lies
        // outside it.
        if (::madvise(pFirst, std::size_t(pLast - pFirst), MADV_DONTNEED) == 0) {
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

CellArray AllocateCellArray(int nCols, int nRows) {
    if (!IsAllocatableCellCount(nCols, nRows))
        throw CMemoryException();
    const auto nCount = std::size_t(nCols) * std::size_t(nRows);
    DWORD* p = new (std::nothrow) DWORD[nCount];
    if (p == nullptr)
        throw CMemoryException();
    ZeroFill(p, nCount * sizeof(DWORD));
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
