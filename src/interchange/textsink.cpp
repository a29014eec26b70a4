/*
 * Collects small pieces of text in memory and hands them to the file in blocks of about 1 MiB. The
 * operators append and then check the size, while the two escaping methods check once after the
 * whole string. There is no flush on destruction, so the owner must call Flush after the last
 * piece or lose the rest.
 */
#include "textsink.h"

#include "file.h"
#include "interchangeexception.h"

#include <charconv>

namespace {

constexpr std::size_t nFlushSize = 1 << 20;

} // namespace

CTextSink::CTextSink(CFile& file) : m_file(file) {
    // The extra room lets a short piece cross the flush limit without making the buffer grow.
    m_buffer.reserve(nFlushSize + 256);
}

CTextSink& CTextSink::operator<<(std::string_view text) {
    m_buffer.append(text);
    FlushIfFull();
    return *this;
}

CTextSink& CTextSink::operator<<(char c) {
    m_buffer.push_back(c);
    FlushIfFull();
    return *this;
}

CTextSink& CTextSink::operator<<(qint64 n) {
    // The longest qint64, -9223372036854775808, takes 20 characters; to_chars adds no terminator,
    // so result.ptr marks the end.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, n);
    m_buffer.append(digits, result.ptr);
    FlushIfFull();
    return *this;
}

void CTextSink::XmlAttribute(const QString& str) {
    const QByteArray utf8 = str.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '&':
            m_buffer += "&amp;";
            break;
        case '<':
            m_buffer += "&lt;";
            break;
        case '>':
            m_buffer += "&gt;";
            break;
        case '"':
            m_buffer += "&quot;";
            break;
        // Parsers turn white space in attribute values into spaces unless it is escaped.
        case '\t':
            m_buffer += "&#9;";
            break;
        case '\n':
            m_buffer += "&#10;";
            break;
        case '\r':
            m_buffer += "&#13;";
            break;
        default:
            // Bytes of multi-byte UTF-8 characters are 0x80 or more. Without the cast they would
            // be negative where char is signed and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                throw CInterchangeException(
                    QStringLiteral("\"%1\" holds a control character, which XML cannot carry.")
                        .arg(str));
            m_buffer.push_back(c);
        }
    }
    FlushIfFull();
}

void CTextSink::JsonString(const QString& str) {
    const QByteArray utf8 = str.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"':
            m_buffer += "\\\"";
            break;
        case '\\':
            m_buffer += "\\\\";
            break;
        case '\n':
            m_buffer += "\\n";
            break;
        case '\r':
            m_buffer += "\\r";
            break;
        case '\t':
            m_buffer += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                m_buffer += "\\u00";
                m_buffer.push_back(hex[(c >> 4) & 0xF]);
                m_buffer.push_back(hex[c & 0xF]);
            } else {
                m_buffer.push_back(c);
            }
        }
    }
    FlushIfFull();
}

void CTextSink::Flush() {
    if (!m_buffer.empty())
        m_file.Write(m_buffer.data(), m_buffer.size());
    // Reached only when the write did not throw, so a failed block stays in the buffer.
    m_buffer.clear();
}

void CTextSink::FlushIfFull() {
    if (m_buffer.size() >= nFlushSize)
        Flush();
}
