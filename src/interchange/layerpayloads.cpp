/*
 * Cuts the bulk tile data out of a map's text, so that a parser meets a short marker where a long
 * run of ids stood. The two extractors walk the bytes once, copy what lies between payloads, and
 * keep a view of each payload in m_payloads, whose position is the number in its marker. Find
 * later turns a parsed text back into that view. Extraction therefore comes before parsing, and
 * the object and the input bytes must both live until the last view is read.
 */
#include "layerpayloads.h"

#include <QRandomGenerator>

#include <cstring>

namespace {

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Which bytes CSV or base64 data may hold, and which JSON arrays of plain ids.
struct CCharClasses {
    // Both tables are indexed by byte value. Bytes from 0x80 up are in neither class, so any
    // non-ASCII text ends a run.
    bool bCsvOrBase64[256] = {};
    bool bJsonIds[256] = {};
    constexpr CCharClasses() {
        for (int c = 0; c < 256; ++c) {
            const bool bDigit = c >= '0' && c <= '9';
            const bool bSpace = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            bJsonIds[c] = bDigit || bSpace || c == ',';
            bCsvOrBase64[c] = bJsonIds[c] || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                              c == '+' || c == '/' || c == '=';
        }
    }
};
constexpr CCharClasses charClasses;

// The end of the run of bytes from i that the class admits.
qsizetype RunEnd(const QByteArray& bytes, qsizetype i, const bool (&bIn)[256]) {
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    // The cast matters where char is signed: byte 0xE9 would otherwise index the table at -23.
    while (i < n && bIn[uchar(p[i])])
        ++i;
    return i;
}

bool StartsWithAt(const QByteArray& bytes, qsizetype i, const char* psz) {
    const qsizetype n = qsizetype(std::strlen(psz));
    return i + n <= bytes.size() && std::memcmp(bytes.constData() + i, psz, std::size_t(n)) == 0;
}

// The index just past the end of a construct that starts at i with pszOpen and ends with
// pszClose, or the end of the bytes.
qsizetype Skip(const QByteArray& bytes, qsizetype i, const char* pszOpen, const char* pszClose) {
    // The search starts behind the opener, so that in "<!-->" the dashes of the opener are not
    // taken for part of the closer.
    const qsizetype nEnd = bytes.indexOf(pszClose, i + qsizetype(std::strlen(pszOpen)));
    return nEnd < 0 ? bytes.size() : nEnd + qsizetype(std::strlen(pszClose));
}

} // namespace

CLayerPayloads::CLayerPayloads() {
    const quint64 nA = QRandomGenerator::system()->generate64();
    const quint64 nB = QRandomGenerator::system()->generate64();
    // The closing dash keeps the hexadecimal digits of the random part apart from the decimal
    // index that Marker appends.
    m_marker = "@tarvel-layer-" + QByteArray::number(nA, 16) + QByteArray::number(nB, 16) + '-';
}

QByteArray CLayerPayloads::Marker(std::size_t nIndex) const {
    return m_marker + QByteArray::number(qulonglong(nIndex));
}

QByteArray CLayerPayloads::ExtractFromTmx(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() / 8 + 1024);
    // Everything before nCopied has been copied or replaced. Text that is skipped needs no action,
    // since the next copy starts from here and takes it along.
    qsizetype nCopied = 0;
    qsizetype i = 0;
    while ((i = bytes.indexOf('<', i)) >= 0) {
        // Markup in which a <data> would be no element.
        if (StartsWithAt(bytes, i, "<!--")) {
            i = Skip(bytes, i, "<!--", "-->");
            continue;
        }
        if (StartsWithAt(bytes, i, "<![CDATA[")) {
            i = Skip(bytes, i, "<![CDATA[", "]]>");
            continue;
        }
        if (StartsWithAt(bytes, i, "<?")) {
            i = Skip(bytes, i, "<?", "?>");
            continue;
        }
        // The byte after the name must be white space or '>', or an element such as <database>
        // would match too.
        if (!StartsWithAt(bytes, i, "<data") || i + 5 >= bytes.size() ||
            !(IsXmlSpace(bytes[i + 5]) || bytes[i + 5] == '>')) {
            ++i;
            continue;
        }
        // The end of the start tag, past quoted attribute values.
        qsizetype j = i + 5;
        char cQuote = 0;
        for (; j < bytes.size(); ++j) {
            const char c = bytes[j];
            if (cQuote)
                cQuote = c == cQuote ? 0 : cQuote;
            else if (c == '"' || c == '\'')
                cQuote = c;
            else if (c == '>')
                break;
        }
        if (j >= bytes.size())
            break;
        if (bytes[j - 1] == '/') {
            i = j + 1;
            continue;
        }
        const qsizetype nStart = j + 1;
        const qsizetype nEnd = RunEnd(bytes, nStart, charClasses.bCsvOrBase64);
        // The run counts as a payload only if the closing tag follows at once. An entity or a
        // child element ends the run early, and the text then stays as it is.
        if (StartsWithAt(bytes, nEnd, "</data") && nEnd + 6 < bytes.size() &&
            (IsXmlSpace(bytes[nEnd + 6]) || bytes[nEnd + 6] == '>')) {
            out.append(bytes.constData() + nCopied, nStart - nCopied);
            out.append(Marker(m_payloads.size()));
            // The marker above was numbered with the size before this push, which is the index the
            // view gets here.
            m_payloads.push_back(QByteArrayView(bytes).sliced(nStart, nEnd - nStart));
            nCopied = nEnd;
        }
        i = nEnd;
    }
    if (m_payloads.empty())
        return bytes;
    out.append(bytes.constData() + nCopied, bytes.size() - nCopied);
    return out;
}

QByteArray CLayerPayloads::ExtractFromTmj(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() / 8 + 1024);
    qsizetype nCopied = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != '"') {
            ++i;
            continue;
        }
        // A string: is it the key "data" before an array?
        qsizetype j = i + 1;
        // A backslash takes the next byte with it, so an escaped quote does not end the string.
        while (j < bytes.size() && bytes[j] != '"')
            j += bytes[j] == '\\' ? 2 : 1;
        if (j >= bytes.size())
            break;
        // i is the opening quote and j the closing one, so four characters between them give a
        // difference of 5.
        const bool bData = j - i == 5 && std::memcmp(bytes.constData() + i + 1, "data", 4) == 0;
        i = j + 1;
        if (!bData)
            continue;
        qsizetype k = i;
        while (k < bytes.size() && IsXmlSpace(bytes[k]))
            ++k;
        if (k >= bytes.size() || bytes[k] != ':')
            continue;
        ++k;
        while (k < bytes.size() && IsXmlSpace(bytes[k]))
            ++k;
        if (k >= bytes.size() || bytes[k] != '[')
            continue;
        const qsizetype nEnd = RunEnd(bytes, k + 1, charClasses.bJsonIds);
        if (nEnd >= bytes.size() || bytes[nEnd] != ']')
            continue;
        // The copy stops before '[' and resumes after ']', so the quoted marker takes the place of
        // the whole array and the JSON stays well formed.
        out.append(bytes.constData() + nCopied, k - nCopied);
        out.append('"');
        out.append(Marker(m_payloads.size()));
        out.append('"');
        m_payloads.push_back(QByteArrayView(bytes).sliced(k + 1, nEnd - k - 1));
        nCopied = nEnd + 1;
        i = nEnd + 1;
    }
    if (m_payloads.empty())
        return bytes;
    out.append(bytes.constData() + nCopied, bytes.size() - nCopied);
    return out;
}

const QByteArrayView* CLayerPayloads::Find(QStringView text) const {
    text = text.trimmed();
    if (m_payloads.empty() || !text.startsWith(QLatin1String(m_marker)))
        return nullptr;
    bool bOk = false;
    const qulonglong nIndex = text.mid(m_marker.size()).toULongLong(&bOk);
    // The number is turned back into a marker and compared, so spellings that parse to the same
    // index, such as "-03" for "-3", are refused.
    if (!bOk || nIndex >= m_payloads.size() || text != QLatin1String(Marker(nIndex)))
        return nullptr;
    // The pointer leads into m_payloads, so a further extraction with this object can invalidate
    // it.
    return &m_payloads[nIndex];
}
