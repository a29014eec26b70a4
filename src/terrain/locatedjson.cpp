/*
 * Turns JSON text into a tree of values by recursive descent, in one forward pass over the bytes.
 * Parse sets up a CParser whose methods share a cursor, a line count and an error text. ParseValue
 * picks the method for a value from its first byte, and arrays and objects come back to it for
 * what they hold. A false result goes straight up through the callers with nothing more read, so
 * the line count still stands at the error when Parse copies it out.
 */
#include "locatedjson.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Containers recurse through ParseValue, so this limit bounds the use of the stack. The top value
// is read at depth 0 and its bracket opens depth 1: 64 brackets inside each other pass, the 65th
// is refused.
constexpr int nMaxDepth = 64;

class CParser {
public:
    // Only pointers into the bytes are kept, so the text must outlive the parser and stay
    // unchanged while it runs.
    explicit CParser(const QByteArray& text) : m_p(text.constData()), m_pEnd(m_p + text.size()) {}

    bool ParseDocument(CLocatedJson& value) {
        SkipSpace();
        if (!ParseValue(value, 0))
            return false;
        // Space after the top value, such as a final newline, is skipped first so that only real
        // text counts as left over.
        SkipSpace();
        return m_p == m_pEnd || Fail(QStringLiteral("text follows the end of the top value"));
    }

    // The line the cursor is on. Only SkipSpace advances it, which is enough because no token can
    // hold a newline: ParseString refuses one inside a string.
    int m_nLine = 1;
    QString m_strError;

private:
    const char* m_p;
    const char* m_pEnd;

    // The result is always false, so that a caller can write "condition || Fail(...)" as its
    // return value.
    bool Fail(const QString& strError) {
        m_strError = strError;
        return false;
    }
    void SkipSpace() {
        while (m_p < m_pEnd && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r')) {
            m_nLine += *m_p == '\n';
            ++m_p;
        }
    }
    // Checks the whole word from its first letter but not what follows it. In "truex" the word
    // passes, and the caller then refuses the "x" where it wants a comma, a closing bracket or the
    // end.
    bool Literal(const char* pszWord) {
        for (const char* q = pszWord; *q; ++q, ++m_p)
            if (m_p == m_pEnd || *m_p != *q)
                return Fail(QStringLiteral("unknown word; a value is a string, a number, an "
                                           "array, an object, true, false or null"));
        return true;
    }

    // Expects the cursor on the value's first byte, past any space, or the line noted would be too
    // early. The value must be freshly made: "null" and "false" rely on the defaults of its
    // members and set nothing for them.
    bool ParseValue(CLocatedJson& value, int nDepth) {
        value.m_nLine = m_nLine;
        if (m_p == m_pEnd)
            return Fail(QStringLiteral("the text ends where a value should be"));
        switch (*m_p) {
        case '{':
            return ParseObject(value, nDepth + 1);
        case '[':
            return ParseArray(value, nDepth + 1);
        case '"':
            value.m_type = CLocatedJson::Type::String;
            return ParseString(value.m_strValue);
        case 't':
            value.m_type = CLocatedJson::Type::Bool;
            value.m_bValue = true;
            return Literal("true");
        case 'f':
            value.m_type = CLocatedJson::Type::Bool;
            return Literal("false");
        case 'n':
            return Literal("null");
        default:
            return ParseNumber(value);
        }
    }

    // The items of an array or the members of an object, from its opening bracket to its
    // closing one.
    template <class ParseItem>
    bool ParseContainer(CLocatedJson& value, int nDepth, CLocatedJson::Type type, char cClose,
                        ParseItem parseItem) {
        if (nDepth > nMaxDepth)
            return Fail(QStringLiteral("nested more than %1 levels deep").arg(nMaxDepth));
        value.m_type = type;
        ++m_p;
        SkipSpace();
        // An empty container has to be caught here, since the loop demands an item on each turn.
        // For the same reason "[1,]" fails: after the comma the item parser meets "]" and finds no
        // value.
        if (m_p < m_pEnd && *m_p == cClose) {
            ++m_p;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (!parseItem())
                return false;
            SkipSpace();
            if (m_p < m_pEnd && *m_p == ',') {
                ++m_p;
                continue;
            }
            if (m_p < m_pEnd && *m_p == cClose) {
                ++m_p;
                return true;
            }
            return Fail(QStringLiteral("\",\" or \"%1\" is expected").arg(QLatin1Char(cClose)));
        }
    }

    bool ParseArray(CLocatedJson& value, int nDepth) {
        return ParseContainer(value, nDepth, CLocatedJson::Type::Array, ']', [&] {
            // The item is added first and filled in place. The reference to it stays good because
            // parsing it grows only its own vectors, not this one.
            value.m_items.emplace_back();
            return ParseValue(value.m_items.back(), nDepth);
        });
    }

    bool ParseObject(CLocatedJson& value, int nDepth) {
        return ParseContainer(value, nDepth, CLocatedJson::Type::Object, '}', [&] {
            if (m_p == m_pEnd || *m_p != '"')
                return Fail(QStringLiteral("a member name in double quotes is expected"));
            QString strName;
            if (!ParseString(strName))
                return false;
            // Member answers only for objects, so this test depends on ParseContainer having set
            // the type before the first member is read.
            if (value.Member(strName))
                return Fail(QStringLiteral("\"%1\" appears twice in one object").arg(strName));
            SkipSpace();
            if (m_p == m_pEnd || *m_p != ':')
                return Fail(QStringLiteral("\":\" is expected after \"%1\"").arg(strName));
            ++m_p;
            SkipSpace();
            // Names and values are added in step, so that the name at index i belongs to the item
            // at index i; Member relies on this.
            value.m_memberNames.push_back(strName);
            value.m_items.emplace_back();
            return ParseValue(value.m_items.back(), nDepth);
        });
    }

    // Reads exactly four hex digits: "00e9" runs through 0, 0, 14 and 14 * 16 + 9 = 233. It sets
    // no error text on failure, which is left to the caller.
    bool Hex4(char32_t& nCode) {
        nCode = 0;
        for (int i = 0; i < 4; ++i, ++m_p) {
            if (m_p == m_pEnd)
                return false;
            const char c = *m_p;
            const int nDigit = c >= '0' && c <= '9'   ? c - '0'
                               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                      : -1;
            if (nDigit < 0)
                return false;
            nCode = nCode * 16 + char32_t(nDigit);
        }
        return true;
    }

    bool ParseString(QString& strValue) {
        ++m_p;
        std::string bytes;
        for (;;) {
            // The newline is tested before it is consumed, so an unclosed string is reported on
            // the line where it began.
            if (m_p == m_pEnd || *m_p == '\n')
                return Fail(QStringLiteral("a string is not closed on its line"));
            const char c = *m_p++;
            if (c == '"')
                break;
            // Where char is signed, the bytes of a multi-byte UTF-8 character are negative;
            // without the cast they would pass for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail(QStringLiteral("a control character in a string"));
            if (c != '\\') {
                bytes += c;
                continue;
            }
            if (m_p == m_pEnd)
                return Fail(QStringLiteral("a string is not closed on its line"));
            const char e = *m_p++;
            // The two strings run in parallel: "n" is at index 5 of the first, and index 5 of the
            // second is the newline it stands for.
            const char* const pszSimple = "\"\\/bfnrt";
            const char* const pszMeant = "\"\\/\b\f\n\r\t";
            // strchr also finds the terminating zero, so e is tested too; a zero byte after a
            // backslash then counts as an unknown escape.
            if (const char* q = std::strchr(pszSimple, e); q && e) {
                bytes += pszMeant[q - pszSimple];
                continue;
            }
            char32_t nCode = 0;
            if (e != 'u' || !Hex4(nCode))
                return Fail(QStringLiteral("an unknown escape in a string"));
            // A high surrogate must be followed at once by an escaped low one. For D83D and DE00
            // the sum is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (nCode >= 0xD800 && nCode < 0xDC00) {
                const bool bEscape = m_pEnd - m_p >= 2 && m_p[0] == '\\' && m_p[1] == 'u';
                m_p += bEscape ? 2 : 0;
                char32_t nLow = 0;
                if (!bEscape || !Hex4(nLow) || nLow < 0xDC00 || nLow >= 0xE000)
                    return Fail(QStringLiteral("half a surrogate pair in a string"));
                nCode = 0x10000 + ((nCode - 0xD800) << 10) + (nLow - 0xDC00);
            } else if (nCode >= 0xDC00 && nCode < 0xE000) {
                return Fail(QStringLiteral("half a surrogate pair in a string"));
            }
            bytes += QString::fromUcs4(&nCode, 1).toStdString();
        }
        const QByteArray utf8(bytes.data(), qsizetype(bytes.size()));
        strValue = QString::fromUtf8(utf8);
        // Decoding puts replacement characters in place of malformed bytes, so such a string does
        // not encode back to the same bytes.
        if (strValue.toUtf8() != utf8)
            return Fail(QStringLiteral("a string is not valid UTF-8"));
        return true;
    }

    bool ParseNumber(CLocatedJson& value) {
        const char* const pStart = m_p;
        const auto digits = [&] {
            const char* const pFirst = m_p;
            while (m_p < m_pEnd && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            return m_p > pFirst;
        };
        if (m_p < m_pEnd && *m_p == '-')
            ++m_p;
        // A leading zero stands alone: "012" gives the number 0 and leaves "12", which the caller
        // refuses.
        if (m_p < m_pEnd && *m_p == '0')
            ++m_p;
        else if (!digits())
            return Fail(QStringLiteral("a value is expected"));
        if (m_p < m_pEnd && *m_p == '.' && (++m_p, !digits()))
            return Fail(QStringLiteral("a number's fraction has no digits"));
        if (m_p < m_pEnd && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_pEnd && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return Fail(QStringLiteral("a number's exponent has no digits"));
        }
        // The scan above has fixed where the number ends and that its form is JSON's; from_chars
        // alone would also take "inf" or "012".
        value.m_type = CLocatedJson::Type::Number;
        // from_chars reads the C locale's numbers whatever locale the program runs in.
        const auto result = std::from_chars(pStart, m_p, value.m_dValue);
        return (result.ec == std::errc() && std::isfinite(value.m_dValue)) ||
               Fail(QStringLiteral("a number out of range"));
    }
};

} // namespace

// The value is cleared first, so one used before can be passed again. After a failure it may hold
// the part read so far; the line and message are written only then.
bool CLocatedJson::Parse(const QByteArray& text, CLocatedJson& value, int& nErrorLine,
                         QString& strError) {
    CParser parser(text);
    value = CLocatedJson();
    if (parser.ParseDocument(value))
        return true;
    nErrorLine = parser.m_nLine;
    strError = parser.m_strError;
    return false;
}

// A linear search. The pointer leads into m_items and holds only until that vector changes.
const CLocatedJson* CLocatedJson::Member(const QString& strName) const {
    if (m_type != Type::Object)
        return nullptr;
    for (std::size_t i = 0; i < m_memberNames.size(); ++i)
        if (m_memberNames[i] == strName)
            return &m_items[i];
    return nullptr;
}

// Both bounds are included. The test is on the value and not its spelling, so 3.0 and 3e0 count as
// integers.
bool CLocatedJson::IsIntegerIn(double nLow, double nHigh) const {
    return m_type == Type::Number && m_dValue >= nLow && m_dValue <= nHigh &&
           std::floor(m_dValue) == m_dValue;
}
