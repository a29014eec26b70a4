#pragma once

#include "wintypes.h"

#include <string>
#include <string_view>

class CFile;

// Buffered UTF-8 text into a file being written, with the escapes of XML attribute values
// and JSON strings. Writing errors throw CFileException.
class CTextSink {
public:
    explicit CTextSink(CFile& file);
    CTextSink(const CTextSink&) = delete;
    CTextSink& operator=(const CTextSink&) = delete;

    CTextSink& operator<<(std::string_view text);
    CTextSink& operator<<(char c);
    CTextSink& operator<<(qint64 n);
    CTextSink& operator<<(int n) { return *this << qint64(n); }
    CTextSink& operator<<(unsigned n) { return *this << qint64(n); }

    // str as the inside of a double-quoted XML attribute value; throws CInterchangeException
    // (naming str) for a character XML cannot carry.
    void XmlAttribute(const QString& str);
    // str as the inside of a JSON string.
    void JsonString(const QString& str);

    // Writes what is buffered.
    void Flush();

private:
    void FlushIfFull();

    CFile& m_file;
    std::string m_buffer;
};
