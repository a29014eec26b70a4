#include "localtext.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <vector>

CString DecodeLocalText(QByteArrayView bytes) {
    // Valid UTF-8 is taken for UTF-8 under every locale, so that a name reads the same in a
    // build container's C locale as on the desktop; other bytes are the locale's.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString str = utf8.decode(bytes);
    return utf8.hasError() ? DecodeText(bytes, nl_langinfo(CODESET)) : str;
}

CString DecodeText(QByteArrayView bytes, const char* pszCodeset) {
    if (std::strcmp(pszCodeset, "UTF-8") == 0)
        return QString::fromUtf8(bytes);
    iconv_t cd = iconv_open("UTF-16LE", pszCodeset);
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);

    // Every input byte yields at most one UTF-16 unit, or two for a supplementary character.
    std::vector<char> out(std::size_t(bytes.size()) * 4 + 4);
    char* in = const_cast<char*>(bytes.data());
    std::size_t nIn = std::size_t(bytes.size());
    char* pOut = out.data();
    std::size_t nOut = out.size();
    CString str;
    const auto flush = [&] {
        const auto* units = reinterpret_cast<const char16_t*>(out.data());
        const auto nUnits = qsizetype((pOut - out.data()) / 2);
        // The units are little-endian on every host, so they are converted to the host's order
        // here.
        for (qsizetype i = 0; i < nUnits; ++i)
            str.append(QChar(qFromLittleEndian(units[i])));
        pOut = out.data();
        nOut = out.size();
    };
    while (nIn > 0) {
        if (iconv(cd, &in, &nIn, &pOut, &nOut) != std::size_t(-1))
            continue;
        flush();
        // E2BIG only means a full buffer, now emptied. Any other error gives up one input byte for
        // one replacement character, so the loop moves on.
        if (errno != E2BIG) {
            str.append(QChar::ReplacementCharacter);
            ++in;
            --nIn;
        }
    }
    flush();
    iconv_close(cd);
    return str;
}
