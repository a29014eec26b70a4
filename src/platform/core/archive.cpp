/*
 * Moves integers and strings through one fixed buffer that serves either loading or storing.
 * Integers, string lengths and markers go through ReadLE and WriteLE, which work byte by byte so
 * that the stored form does not depend on the machine's byte order. These rest on Read and Write,
 * which refill or flush the buffer as it runs out. When storing, m_nPos counts the bytes waiting
 * to be written; when loading, it runs up to m_nEnd.
 */
#include "archive.h"

#include "file.h"
#include "fileexception.h"
#include "localtext.h"

#include <algorithm>
#include <cstring>
#include <vector>

void CArchive::ThrowArchive(CFileException::Cause cause) const {
    throw CFileException(cause, m_pFile->GetFileName());
}

void CArchive::Close() {
    if (m_nMode == store)
        Flush();
}

void CArchive::Flush() {
    if (m_nPos > 0)
        m_pFile->Write(m_buffer.data(), m_nPos);
    m_nPos = 0;
}

void CArchive::Read(void* pBuffer, std::size_t nCount) {
    auto* out = static_cast<char*>(pBuffer);
    while (nCount > 0) {
        if (m_nPos == m_nEnd) {
            // Reached only when the buffered bytes are used up, so overwriting them loses nothing.
            // If the file ends before nCount is met, the part already copied stays in pBuffer.
            m_nEnd = m_pFile->Read(m_buffer.data(), m_buffer.size());
            m_nPos = 0;
            if (m_nEnd == 0)
                ThrowArchive(CFileException::endOfFile);
        }
        const std::size_t n = std::min(nCount, m_nEnd - m_nPos);
        std::memcpy(out, m_buffer.data() + m_nPos, n);
        m_nPos += n;
        out += n;
        nCount -= n;
    }
}

void CArchive::Write(const void* pBuffer, std::size_t nCount) {
    const auto* in = static_cast<const char*>(pBuffer);
    while (nCount > 0) {
        // Flushing waits until more bytes arrive for a full buffer, so a write that exactly fills
        // it stays in memory until the next Write or Close.
        if (m_nPos == m_buffer.size())
            Flush();
        const std::size_t n = std::min(nCount, m_buffer.size() - m_nPos);
        std::memcpy(m_buffer.data() + m_nPos, in, n);
        m_nPos += n;
        in += n;
        nCount -= n;
    }
}

template <typename T> T CArchive::ReadLE() {
    unsigned char bytes[sizeof(T)];
    Read(bytes, sizeof(T));
    std::uint64_t value = 0;
    // The lowest byte comes first: 0x34 0x12 gives 0x34 | 0x12 << 8 = 0x1234. Each byte is widened
    // before the shift, which reaches 56 bits for a 64-bit value.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= std::uint64_t(bytes[i]) << (8 * i);
    return T(value);
}

template <typename T> void CArchive::WriteLE(T value) {
    unsigned char bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(std::uint64_t(value) >> (8 * i));
    Write(bytes, sizeof(T));
}

CArchive& CArchive::operator<<(std::int32_t n) {
    WriteLE(std::uint32_t(n));
    return *this;
}

CArchive& CArchive::operator<<(std::uint32_t dw) {
    WriteLE(dw);
    return *this;
}

CArchive& CArchive::operator>>(std::int32_t& n) {
    n = std::int32_t(ReadLE<std::uint32_t>());
    return *this;
}

CArchive& CArchive::operator>>(std::uint32_t& dw) {
    dw = ReadLE<std::uint32_t>();
    return *this;
}

CArchive& CArchive::operator<<(const CString& str) {
    // The marker comes out as the bytes FF FE FF, so "Hi" is stored as FF FE FF 02 48 00 69 00.
    WriteLE<std::uint8_t>(0xFF);
    WriteLE<std::uint16_t>(0xFFFE);
    const auto nLength = std::uint64_t(str.size());
    // The length counts UTF-16 units and takes the shortest form, with the top values of each form
    // kept as escapes: 300 (0x012C) becomes FF 2C 01. A length of 0xFFFE needs the 32-bit form,
    // because operator>> takes that 16-bit value for the Unicode marker.
    if (nLength < 0xFF) {
        WriteLE(std::uint8_t(nLength));
    } else if (nLength < 0xFFFE) {
        WriteLE<std::uint8_t>(0xFF);
        WriteLE(std::uint16_t(nLength));
    } else if (nLength < 0xFFFFFFFF) {
        WriteLE<std::uint8_t>(0xFF);
        WriteLE<std::uint16_t>(0xFFFF);
        WriteLE(std::uint32_t(nLength));
    } else {
        WriteLE<std::uint8_t>(0xFF);
        WriteLE<std::uint16_t>(0xFFFF);
        WriteLE<std::uint32_t>(0xFFFFFFFF);
        WriteLE(nLength);
    }
    for (const QChar c : str)
        WriteLE(std::uint16_t(c.unicode()));
    return *this;
}

CArchive& CArchive::operator>>(CString& str) {
    bool bUnicode = false;
    std::uint64_t nLength = ReadLE<std::uint8_t>();
    if (nLength == 0xFF) {
        std::uint16_t w = ReadLE<std::uint16_t>();
        if (w == 0xFFFE) {
            bUnicode = true;
            // After the marker the length starts afresh with a byte of its own, and w is read
            // again only if that byte is an escape. Without the marker, w already holds the 16-bit
            // length.
            nLength = ReadLE<std::uint8_t>();
            if (nLength == 0xFF)
                w = ReadLE<std::uint16_t>();
        }
        if (nLength == 0xFF) {
            nLength = w;
            if (w == 0xFFFF) {
                nLength = ReadLE<std::uint32_t>();
                if (nLength == 0xFFFFFFFF) {
                    nLength = ReadLE<std::uint64_t>();
                    if (nLength > 0x7FFFFFFF)
                        ThrowArchive(CFileException::genericException);
                }
            }
        }
    }

    // Read in pieces so that a length larger than the file fails at its end instead of
    // asking for the whole length up front.
    const std::size_t nBytes = bUnicode ? std::size_t(nLength) * 2 : std::size_t(nLength);
    std::vector<char> bytes;
    constexpr std::size_t piece = 1 << 16;
    while (bytes.size() < nBytes) {
        const std::size_t n = std::min(piece, nBytes - bytes.size());
        bytes.resize(bytes.size() + n);
        Read(bytes.data() + bytes.size() - n, n);
    }

    // str is first changed here, so a read that threw has left it as it was.
    if (bUnicode) {
        str.resize(qsizetype(nLength));
        for (std::size_t i = 0; i < nLength; ++i)
            str[qsizetype(i)] = QChar(
                std::uint16_t(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8)));
    } else {
        str = DecodeLocalText(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }
    return *this;
}
