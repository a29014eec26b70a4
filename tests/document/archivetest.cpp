/*
 * Checks the byte format in which CArchive stores strings and integers, and how 8-bit text is
 * decoded. The archive's string tests go through two helpers: Stored writes a string to a file in
 * a temporary folder and hands back its raw bytes, and Loaded reads one string from a file made of
 * given bytes. LoadError wraps Loaded and turns the exception of a failed read into its message.
 * The locale test changes LC_CTYPE for the whole process and puts the former one back at its end.
 */
#include "archive.h"
#include "exception.h"
#include "file.h"
#include "localtext.h"
#include "tempfolder.h"
#include "workfilefixture.h"

#include <clocale>
#include <gtest/gtest.h>
#include <string>

namespace {

QByteArray Stored(const CString& str) {
    TempFolder folder;
    CFile file;
    file.Open("s.bin", CFile::modeWrite, folder.path());
    CArchive ar(&file, CArchive::store);
    ar << str;
    // Closing the archive hands what it still buffers to the file, so it comes before closing the
    // file, and both come before the bytes are read back.
    ar.Close();
    file.Close();
    return folder.read("s.bin");
}

CString Loaded(const QByteArray& bytes) {
    TempFolder folder;
    folder.write("s.bin", bytes);
    CFile file;
    file.Open("s.bin", CFile::modeRead, folder.path());
    CArchive ar(&file, CArchive::load);
    CString str;
    ar >> str;
    return str;
}

QString LoadError(const QByteArray& bytes) {
    try {
        Loaded(bytes);
    } catch (const CException& e) {
        return e.GetErrorMessage();
    }
    // A load that succeeds gives an empty message, which equals none of the expected texts, so an
    // unexpected success fails the comparison.
    return {};
}

TEST(ArchiveStrings, LengthPrefixTakesTheShortestFormAndReadsBack) {
    struct Case {
        qsizetype nLength;
        QByteArray prefix;
    } cases[] = {
        {0, QByteArray::fromHex("FFFEFF00")},
        {9, QByteArray::fromHex("FFFEFF09")},
        {254, QByteArray::fromHex("FFFEFFFE")},
        {255, QByteArray::fromHex("FFFEFFFFFF00")},
        {0xFFFD, QByteArray::fromHex("FFFEFFFFFDFF")},
        {0xFFFE, QByteArray::fromHex("FFFEFFFFFFFFFEFF0000")},
        {0x10000, QByteArray::fromHex("FFFEFFFFFFFF00000100")},
    };
    // Lengths up to 254 fit the one byte after the marker FF FE FF. From 255 on that byte is FF
    // and a 16-bit length follows; from 0xFFFE on those 16 bits are FFFF and a 32-bit length
    // follows. 0xFFFE itself needs the longer form, since the byte FF followed by that word is the
    // marker.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLength);
        CString str(c.nLength, QChar(0xAC00)); // a Hangul syllable, two bytes in UTF-16
        const QByteArray bytes = Stored(str);
        EXPECT_EQ(bytes.left(c.prefix.size()).toHex(), c.prefix.toHex());
        EXPECT_EQ(bytes.size(), c.prefix.size() + 2 * c.nLength);
        EXPECT_EQ(Loaded(bytes), str);
    }
}

TEST(ArchiveStrings, ReadsEveryLengthFormWithAndWithoutTheMarker) {
    struct Case {
        const char* pszWhat;
        QByteArray bytes;
        CString strExpected;
    } cases[] = {
        {"single byte", QByteArray::fromHex("03") + "abc", "abc"},
        {"single byte, 16-bit length", QByteArray::fromHex("FF0300") + "abc", "abc"},
        {"single byte, 32-bit length",
         QByteArray::fromHex("FF"
                             "FFFF"
                             "03000000") +
             "abc",
         "abc"},
        {"single byte, 64-bit length",
         QByteArray::fromHex("FF"
                             "FFFF"
                             "FFFFFFFF"
                             "0300000000000000") +
             "abc",
         "abc"},
        {"UTF-16, 16-bit length", QByteArray::fromHex("FFFEFFFF02006100E000"), "a\u00E0"},
        {"UTF-16, 64-bit length",
         QByteArray::fromHex("FFFEFF"
                             "FF"
                             "FFFF"
                             "FFFFFFFF"
                             "0100000000000000"
                             "4100"),
         "A"},
    };
    // Each wider form is announced by the one before: a length byte FF calls for 16 bits, FFFF
    // there for 32, FFFFFFFF there for 64. Without the marker the length counts bytes of text,
    // with it UTF-16 units, so 02 00 covers the four bytes 61 00 E0 00.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(Loaded(c.bytes), c.strExpected);
    }
}

TEST(ArchiveStrings, ImpossibleOrUnbackedLengthsFail) {
    // The archive names its file as it was opened.
    const QString unknown = "An unknown error occurred while accessing s.bin.";
    const QString pastEnd = "An attempt was made to access s.bin past its end.";
    // Little-endian, the two 64-bit lengths are 2^31, one more than an int can hold, and 2^56.
    // They are refused as lengths, so the message is not the one for the file's end.
    EXPECT_EQ(LoadError(QByteArray::fromHex("FF"
                                            "FFFF"
                                            "FFFFFFFF"
                                            "0000008000000000")),
              unknown);
    EXPECT_EQ(LoadError(QByteArray::fromHex("FF"
                                            "FFFF"
                                            "FFFFFFFF"
                                            "0000000000000001")),
              unknown);
    // A length the file cannot back ends at the file's end, not in a huge allocation.
    EXPECT_EQ(LoadError(QByteArray::fromHex("FF"
                                            "FFFF"
                                            "FFFFFF7F") +
                        "ab"),
              pastEnd);
    EXPECT_EQ(LoadError(QByteArray::fromHex("FFFEFF"
                                            "FF"
                                            "FFFF"
                                            "FEFFFFFF") +
                        "ab"),
              pastEnd);
    // FF asks for a 16-bit word, but one byte is left.
    EXPECT_EQ(LoadError(QByteArray::fromHex("FFFE")), pastEnd);
}

TEST(ArchiveStrings, IntegersAreLittleEndianAcrossBufferBoundaries) {
    TempFolder folder;
    CFile file;
    file.Open("n.bin", CFile::modeWrite, folder.path());
    CArchive ar(&file, CArchive::store);
    for (std::int32_t i = 0; i < 3000; ++i)
        ar << i * -7919;
    ar.Close();
    file.Close();
    const QByteArray bytes = folder.read("n.bin");
    ASSERT_EQ(bytes.size(), 12000);
    // Value 1025 starts at byte 4100, just past the first 4096, and must still lie in its place.
    EXPECT_EQ(bytes.mid(4 * 1025, 4), WorkFileBytes::Int32(1025 * -7919));

    CFile in;
    in.Open("n.bin", CFile::modeRead, folder.path());
    CArchive load(&in, CArchive::load);
    for (std::int32_t i = 0; i < 3000; ++i) {
        std::int32_t n = 0;
        load >> n;
        ASSERT_EQ(n, i * -7919);
    }
}

} // namespace

namespace {

// Valid UTF-8 reads as UTF-8 under every locale; other bytes in the locale's encoding,
// which in the C locale (ASCII) decodes none of them.
TEST(ArchiveStrings, SingleByteTextIsUtf8WhenValidElseInTheLocalesEncoding) {
    const struct {
        // The first byte is the text's length in bytes. The literals are split after \x04 because
        // the c, a and f would otherwise be read as more hex digits. ED A0 80 encodes a surrogate,
        // which UTF-8 does not allow, so its three bytes become three replacement characters.
        QByteArray stored;
        QString strExpected;
    } cases[] = {
        {"\x06\xED\x83\x80\xEB\xB2\xA8", QStringLiteral("타벨")},
        {"\x04\xEF\xBB\xBF"
         "x",
         QStringLiteral("\uFEFFx")},
        {"\x04"
         "caf\xE9",
         QStringLiteral("caf\uFFFD")},
        {"\x03\xED\xA0\x80", QString(3, QChar::ReplacementCharacter)},
    };
    // Copied because later calls of setlocale may overwrite the string it returned.
    const std::string saved = setlocale(LC_CTYPE, nullptr);
    for (const char* pszLocale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(pszLocale);
        ASSERT_NE(setlocale(LC_CTYPE, pszLocale), nullptr);
        for (const auto& c : cases)
            EXPECT_EQ(Loaded(c.stored), c.strExpected) << c.stored.toHex().toStdString();
    }
    setlocale(LC_CTYPE, saved.c_str());
}

TEST(LocalText, DecodesTheNamedEncodingAndReplacesWhatItCannot) {
    struct Case {
        const char* pszCodeset;
        QByteArray bytes;
        QString strExpected;
    } cases[] = {
        {"UTF-8", "\xED\x83\x80\xEB\xB2\xA8", QStringLiteral("타벨")},
        {"EUC-KR", "\xC5\xB8\xBA\xA7 map", QStringLiteral("타벨 map")},
        {"ISO-8859-1", "caf\xE9", QStringLiteral("café")},
        {"ANSI_X3.4-1968", "a\xE9z", QStringLiteral("a\uFFFDz")},
        {"EUC-KR", "ab\xC5", QStringLiteral("ab\uFFFD")},
    };
    // In EUC-KR a syllable takes two bytes, so the C5 that ends the last case lacks its second
    // half and becomes one replacement character.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszCodeset);
        EXPECT_EQ(DecodeText(c.bytes, c.pszCodeset), c.strExpected);
    }
}

} // namespace
