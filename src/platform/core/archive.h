#pragma once

#include "fileexception.h"
#include "wintypes.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CFile;

// A buffered little-endian stream of integers and length-prefixed strings over a CFile.
// Strings are written as UTF-16 with the Unicode marker; both marked and unmarked
// (single-byte: UTF-8 when valid, else in the locale's encoding) strings are read. Running out of
// data throws CFileException::endOfFile, an impossible string length
// CFileException::genericException, both naming the file as it was opened.
class CArchive {
public:
    enum Mode { load, store };
    static constexpr std::size_t bufferSize = 4096;

    CArchive(CFile* pFile, Mode nMode) : m_pFile(pFile), m_nMode(nMode) {}
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    // Writes what is still buffered. An archive dropped unclosed writes nothing more.
    void Close();

    void Read(void* pBuffer, std::size_t nCount);
    void Write(const void* pBuffer, std::size_t nCount);

    CArchive& operator<<(std::int32_t n);
    CArchive& operator<<(std::uint32_t dw);
    CArchive& operator<<(const CString& str);
    CArchive& operator>>(std::int32_t& n);
    CArchive& operator>>(std::uint32_t& dw);
    CArchive& operator>>(CString& str);

private:
    void Flush();
    [[noreturn]] void ThrowArchive(CFileException::Cause cause) const;
    template <typename T> T ReadLE();
    template <typename T> void WriteLE(T value);

    CFile* m_pFile;
    Mode m_nMode;
    std::array<char, bufferSize> m_buffer{};
    std::size_t m_nPos = 0; // next byte to read or write
    std::size_t m_nEnd = 0; // bytes held when loading
};
