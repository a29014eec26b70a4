/*
 * Turns the stored text of a tile layer into 32-bit tile ids, and inflates whole gzipped files.
 * The CSV and base64 decoders both compare the number of ids with the number of cells before they
 * return, so a short or long list never reaches the caller. Compressed layer data goes through
 * Inflate or Unzstd, which grow their buffer with FirstSize and MakeRoom to one byte past the
 * limit, and then through WordsFromBytes. A fault found in the data leaves through Fail as a
 * CInterchangeException.
 */
#include "layerdata.h"

#include "interchangeexception.h"

#include <QtEndian>

#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <memory>

namespace {

[[noreturn]] void Fail(const QString& strWhat) {
    throw CInterchangeException(strWhat);
}

QString CountMismatch(qint64 nFound, qint64 nCount) {
    return QStringLiteral("its data holds %1 tile ids where the layer has %2 cells")
        .arg(nFound)
        .arg(nCount);
}

// Wants exactly four bytes per cell and reads them as little-endian on any host. For 6 cells, 24
// bytes pass, 20 bytes are reported as 5 ids, and 22 bytes as no whole number of ids.
std::vector<DWORD> WordsFromBytes(const unsigned char* p, qint64 nBytes, qint64 nCount) {
    if (nBytes != 4 * nCount)
        Fail(nBytes % 4 == 0
                 ? CountMismatch(nBytes / 4, nCount)
                 : QStringLiteral("its data is %1 bytes long, not a whole number of tile ids")
                       .arg(nBytes));
    std::vector<DWORD> gids(std::size_t(nCount), 0);
    for (qint64 i = 0; i < nCount; ++i)
        gids[std::size_t(i)] = qFromLittleEndian<quint32>(p + 4 * i);
    return gids;
}

QString TooLarge(qint64 nLimit) {
    return QStringLiteral("its data inflates to more than the layer's %1 tile ids").arg(nLimit / 4);
}

// Decompressed data grows into a buffer of at most nLimit + 1 bytes: one byte past the
// limit shows that the data inflates to more.
std::size_t FirstSize(qint64 nLimit) {
    return std::min<std::size_t>(std::size_t(nLimit) + 1, 1 << 16);
}

// Called before each decompression step so that the step has at least one byte to write to. The
// size doubles up to the capacity: a layer of 200 x 200 cells has a limit of 160000 bytes and goes
// through 65536, 131072 and 160001. A buffer that is full at the capacity already holds the byte
// too many, so it is refused instead of grown.
void MakeRoom(std::vector<unsigned char>& out, std::size_t nDone, qint64 nLimit,
              const QString& strTooLarge) {
    if (nDone < out.size())
        return;
    const std::size_t nCapacity = std::size_t(nLimit) + 1;
    if (out.size() == nCapacity)
        Fail(strTooLarge);
    out.resize(std::min(nCapacity, out.size() * 2));
}

// Inflates into at most nLimit bytes; more is refused as soon as it appears.
std::vector<unsigned char> Inflate(const QByteArray& compressed, bool bGzip, qint64 nLimit,
                                   const QString& strTooLarge) {
    z_stream zs{};
    // 15 is zlib's largest window; adding 16 makes it expect a gzip header and trailer instead of
    // zlib's own.
    if (inflateInit2(&zs, bGzip ? 15 + 16 : 15) != Z_OK)
        Fail(QStringLiteral("its data cannot be inflated"));
    // Frees zlib's state on every way out, the exceptions thrown in the loop included.
    struct End {
        z_stream* p;
        ~End() { inflateEnd(p); }
    } end{&zs};

    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    zs.avail_in = uInt(compressed.size());
    std::vector<unsigned char> out(FirstSize(nLimit));
    std::size_t nDone = 0;
    for (;;) {
        MakeRoom(out, nDone, nLimit, strTooLarge);
        zs.next_out = out.data() + nDone;
        // avail_out is narrower than size_t, so one step offers at most 1 GiB; the total is kept
        // in nDone.
        zs.avail_out = uInt(std::min<std::size_t>(out.size() - nDone, 1u << 30));
        const uInt nBefore = zs.avail_out;
        const int nResult = inflate(&zs, Z_NO_FLUSH);
        nDone += nBefore - zs.avail_out;
        if (nResult == Z_STREAM_END) {
            // What follows a complete stream is damage too, not data to pass over.
            if (zs.avail_in != 0)
                Fail(QStringLiteral("its compressed data is followed by %1 bytes that are not "
                                    "part of it")
                         .arg(zs.avail_in));
            break;
        }
        // Z_BUF_ERROR means that no progress was possible. MakeRoom has left space for output, so
        // with no input left the stream must be cut short.
        if (nResult == Z_BUF_ERROR && zs.avail_in == 0)
            Fail(QStringLiteral("its compressed data ends early"));
        if (nResult != Z_OK && nResult != Z_BUF_ERROR)
            Fail(QStringLiteral("its compressed data is corrupt (%1)")
                     .arg(QString::fromLatin1(zs.msg ? zs.msg : "zlib error")));
    }
    // A stream can end on the very step that fills the extra byte, before MakeRoom meets the full
    // buffer.
    if (nDone > std::size_t(nLimit))
        Fail(strTooLarge);
    out.resize(nDone);
    return out;
}

std::vector<unsigned char> Unzstd(const QByteArray& compressed, qint64 nLimit,
                                  const QString& strTooLarge) {
    const std::unique_ptr<ZSTD_DStream, size_t (*)(ZSTD_DStream*)> stream(ZSTD_createDStream(),
                                                                          ZSTD_freeDStream);
    if (!stream)
        Fail(QStringLiteral("its data cannot be decompressed"));
    std::vector<unsigned char> out(FirstSize(nLimit));
    ZSTD_inBuffer in{compressed.constData(), std::size_t(compressed.size()), 0};
    std::size_t nDone = 0;
    for (;;) {
        MakeRoom(out, nDone, nLimit, strTooLarge);
        // Starting at nDone makes zstd append. The buffer is described anew on each turn because
        // the resize in MakeRoom may have moved it.
        ZSTD_outBuffer buffer{out.data(), out.size(), nDone};
        const std::size_t nResult = ZSTD_decompressStream(stream.get(), &buffer, &in);
        nDone = buffer.pos;
        if (ZSTD_isError(nResult))
            Fail(QStringLiteral("its compressed data is corrupt (%1)")
                     .arg(QString::fromLatin1(ZSTD_getErrorName(nResult))));
        // 0 means that a frame is complete and flushed. With input left the loop goes on and takes
        // it as a further frame, so stray bytes after the data are not passed over.
        if (nResult == 0 && in.pos == in.size)
            break;
        // Room left over means zstd had nothing more to write, so the frame is incomplete. A full
        // buffer may hide pending output and gets another turn.
        if (in.pos == in.size && buffer.pos < buffer.size)
            Fail(QStringLiteral("its compressed data ends early"));
    }
    if (nDone > std::size_t(nLimit))
        Fail(strTooLarge);
    out.resize(nDone);
    return out;
}

} // namespace

namespace {

char16_t CharAt(QStringView text, qsizetype i) {
    return text[i].unicode();
}
char16_t CharAt(QByteArrayView text, qsizetype i) {
    // Without uchar, bytes from 0x80 up could be sign-extended to values near 0xFFFF.
    return char16_t(uchar(text[i]));
}
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t' || (c > u' ' && QChar::isSpace(c));
}

// The thorough reader, for both kinds of text. The byte version of DecodeCsvGids falls back on it,
// mainly for its messages, which count entries from 1.
template <typename Text> std::vector<DWORD> DecodeCsv(Text text, qint64 nCount) {
    std::vector<DWORD> gids;
    // Bounded by the text as well, so that a large nCount with little data reserves little.
    gids.reserve(std::size_t(std::min<qint64>(nCount, text.size() / 2 + 1)));
    const qsizetype nLength = text.size();
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < nLength && IsSpace(CharAt(text, i)))
            ++i;
    };
    skipSpace();
    if (i == nLength) {
        if (nCount != 0)
            Fail(CountMismatch(0, nCount));
        return gids;
    }
    for (;;) {
        skipSpace();
        const qsizetype nStart = i;
        quint64 nValue = 0;
        for (char16_t c; i < nLength && (c = CharAt(text, i)) >= u'0' && c <= u'9'; ++i) {
            nValue = nValue * 10 + quint64(c - u'0');
            // Checked after every digit, so nValue cannot wrap however long the number is.
            if (nValue > 0xFFFFFFFFu)
                Fail(QStringLiteral("its entry %1 is larger than a tile id").arg(gids.size() + 1));
        }
        // Catches empty entries too, as in "1,,2", and a comma at the end, as in "1,2,".
        if (i == nStart)
            Fail(QStringLiteral("its entry %1 is not a tile id").arg(gids.size() + 1));
        if (qint64(gids.size()) == nCount)
            Fail(QStringLiteral("its data holds more than the layer's %1 cells").arg(nCount));
        gids.push_back(DWORD(nValue));
        skipSpace();
        if (i == nLength)
            break;
        if (CharAt(text, i) != u',')
            Fail(QStringLiteral("its entry %1 is not a tile id").arg(gids.size()));
        ++i;
    }
    if (qint64(gids.size()) != nCount)
        Fail(CountMismatch(qint64(gids.size()), nCount));
    return gids;
}

} // namespace

std::vector<DWORD> DecodeCsvGids(QStringView text, qint64 nCount) {
    return DecodeCsv(text, nCount);
}

std::vector<DWORD> DecodeCsvGids(QByteArrayView text, qint64 nCount) {
    // The common case first: plain digits and commas, rows ending in a newline. The text
    // cannot hold more ids than half its length, rounded up.
    std::vector<DWORD> gids(std::size_t(std::min<qint64>(nCount, text.size() / 2 + 1)));
    DWORD* pOut = gids.data();
    DWORD* const pOutEnd = pOut + gids.size();
    const char* p = text.data();
    const char* const pEnd = p + text.size();
    const auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (p < pEnd && isSpace(*p))
        ++p;
    while (p < pEnd) {
        quint64 nValue = 0;
        const char* const pStart = p;
        // Eleven digits cannot overflow 64 bits. A twelfth stays unread, is no comma, and so leads
        // to DecodeCsv.
        while (p < pEnd && unsigned(*p - '0') < 10 && p - pStart < 11)
            nValue = nValue * 10 + quint64(*p++ - '0');
        if (p == pStart || nValue > 0xFFFFFFFFu || pOut == pOutEnd)
            return DecodeCsv(text, nCount); // for the message
        *pOut++ = DWORD(nValue);
        while (p < pEnd && isSpace(*p))
            ++p;
        if (p == pEnd)
            break;
        if (*p != ',')
            return DecodeCsv(text, nCount);
        ++p;
        while (p < pEnd && isSpace(*p))
            ++p;
        if (p == pEnd)
            return DecodeCsv(text, nCount);
    }
    const qint64 nFound = pOut - gids.data();
    // The buffer never holds more than nCount ids, so when the counts agree it is exactly full and
    // needs no trimming.
    if (nFound != nCount)
        Fail(CountMismatch(nFound, nCount));
    return gids;
}

std::vector<DWORD> DecodeBase64Gids(QByteArray base64, const QString& strCompression,
                                    qint64 nCount) {
    // The strict decoding below would refuse the line breaks and indentation around the text.
    base64.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        Fail(QStringLiteral("its data is not base64"));
    const QByteArray& bytes = *decoded;
    if (strCompression.isEmpty())
        return WordsFromBytes(reinterpret_cast<const unsigned char*>(bytes.constData()),
                              bytes.size(), nCount);
    if (strCompression == QLatin1String("zstd")) {
        const std::vector<unsigned char> inflated = Unzstd(bytes, 4 * nCount, TooLarge(4 * nCount));
        return WordsFromBytes(inflated.data(), qint64(inflated.size()), nCount);
    }
    if (strCompression != QLatin1String("zlib") && strCompression != QLatin1String("gzip"))
        Fail(QStringLiteral("its compression \"%1\" is not one of zlib, gzip and zstd")
                 .arg(strCompression));
    const std::vector<unsigned char> inflated =
        Inflate(bytes, strCompression == QLatin1String("gzip"), 4 * nCount, TooLarge(4 * nCount));
    return WordsFromBytes(inflated.data(), qint64(inflated.size()), nCount);
}

QByteArray Gunzip(const QByteArray& compressed, qint64 nLimit) {
    try {
        const std::vector<unsigned char> inflated =
            Inflate(compressed, true, nLimit,
                    QStringLiteral("it inflates to more than %1 MiB").arg(nLimit >> 20));
        return QByteArray(reinterpret_cast<const char*>(inflated.data()),
                          qsizetype(inflated.size()));
    } catch (const CInterchangeException& e) {
        // Puts the cause from Inflate into a sentence about the file. Fail does not return, so no
        // value is needed after it.
        Fail(QStringLiteral("it is gzipped, but %1.").arg(e.GetErrorMessage()));
    }
}
