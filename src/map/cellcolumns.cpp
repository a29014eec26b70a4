#include "cellcolumns.h"

#include "file.h"
#include "fileexception.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <unistd.h>

namespace {

// What a plain copy of a file moves at once: small enough to stay in the cache.
constexpr std::size_t nChunkBytes = std::size_t(128) << 10;

// Up to nCount bytes at nOffset; fewer only at the end of the file.
std::size_t ReadAt(CFile& file, char* pBytes, std::size_t nCount, off_t nOffset) {
    std::size_t nDone = 0;
    while (nDone < nCount) {
        const ssize_t n =
            ::pread(file.GetHandle(), pBytes + nDone, nCount - nDone, nOffset + off_t(nDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw CFileException(CFileException::CauseFromErrno(errno), file.GetFilePath());
        if (n == 0)
            break;
        nDone += std::size_t(n);
    }
    return nDone;
}

} // namespace

CCellColumns::CCellColumns(CFile& file, int nCols, int nRows)
    : m_pFile(&file), m_nCols(nCols), m_nRows(nRows) {}

CCellColumns::CCellColumns(const DWORD* pWords, int nCols, int nRows)
    : m_pWords(pWords), m_nCols(nCols), m_nRows(nRows) {}

const DWORD* CCellColumns::Column(int nCol) {
    if (nCol < 0 || nCol >= m_nCols)
        return nullptr;
    if (m_pWords != nullptr)
        return m_pWords + std::size_t(nCol) * std::size_t(m_nRows);
    if (nCol >= m_nChunkFirst + m_nChunkCols) {
        const int nPerChunk =
            int(std::max<std::size_t>(1, nChunkBytes / sizeof(DWORD) / std::max(m_nRows, 1)));
        m_nChunkFirst = nCol;
        m_nChunkCols = std::min(nPerChunk, m_nCols - m_nChunkFirst);
        const std::size_t nWords = std::size_t(m_nChunkCols) * std::size_t(m_nRows);
        m_chunk.resize(nWords);
        auto* pBytes = reinterpret_cast<char*>(m_chunk.data());
        const std::size_t nRead =
            ReadAt(*m_pFile, pBytes, nWords * sizeof(DWORD),
                   off_t(m_nChunkFirst) * off_t(m_nRows) * off_t(sizeof(DWORD)));
        // Past the end of the file, a last partial word's missing bytes included.
        std::memset(pBytes + nRead, 0, nWords * sizeof(DWORD) - nRead);
        qFromLittleEndian<DWORD>(m_chunk.data(), qsizetype(nWords), m_chunk.data());
    }
    return m_chunk.data() + std::size_t(nCol - m_nChunkFirst) * std::size_t(m_nRows);
}
