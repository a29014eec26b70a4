// The clipboard's two forms of a block of cells read back exactly what was written, and
// refuse what is no block without trusting the sizes they declare.

#include "cellblock.h"

#include "cellword.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Builds a block's binary form: two little-endian 32-bit sizes, then nWordBytes bytes of 01. The
// length is given apart from the sizes so that a test can make them disagree.
QByteArray Header(quint32 nCols, quint32 nRows, qsizetype nWordBytes) {
    QByteArray bytes(8 + nWordBytes, '\x01');
    qToLittleEndian<quint32>(nCols, bytes.data());
    qToLittleEndian<quint32>(nRows, bytes.data() + 4);
    return bytes;
}

// The most memory this process has held since the last ResetPeakMemory, in bytes.
qint64 PeakMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    EXPECT_TRUE(status.open(QIODevice::ReadOnly));
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The line reads like "VmHWM: 1234 kB": what follows the tag is cut at the space and its
        // number turned from KiB into bytes.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    ADD_FAILURE() << "no VmHWM in /proc/self/status";
    return 0;
}

void ResetPeakMemory() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    ASSERT_TRUE(clearRefs.open(QIODevice::WriteOnly));
    // Writing 5 makes the kernel set the peak back to the memory resident now, so a later
    // PeakMemory shows what was reached in between.
    ASSERT_EQ(clearRefs.write("5"), 1);
}

TEST(CellBlock, BothFormsReadBackTheBlockTheyWrite) {
    const CCellBlock block{
        3, 2, {MakeCellWord(1, 2, 3, 4), 0, MakeCellWord(255, 0, 0, 255), 7, 8, 0xFFFFFFFF}};
    for (const std::optional<CCellBlock>& read :
         {CCellBlock::FromBytes(block.ToBytes()), CCellBlock::FromText(block.ToText())}) {
        ASSERT_TRUE(read);
        EXPECT_EQ(read->m_nCols, 3);
        EXPECT_EQ(read->m_nRows, 2);
        EXPECT_EQ(read->m_words, block.m_words);
    }
    // The words lie column by column while the text goes row by row: with two rows, words 0, 2 and
    // 4 make the first line. A plain 7 shows as 0,0,0,7, so the lowest byte comes last.
    EXPECT_EQ(block.ToText(), QStringLiteral("1,2,3,4\t255,0,0,255\t0,0,0,8\n"
                                             "0,0,0,0\t0,0,0,7\t255,255,255,255\n"));
}

TEST(CellBlock, OurTypeRefusesSizesThatDoNotMatchItsWordsWhateverTheyClaim) {
    struct Case {
        const char* pszWhat;
        QByteArray bytes;
        bool bBlock;
    } const cases[] = {
        {"whole", Header(2, 3, 24), true},
        {"a word short", Header(2, 3, 20), false},
        {"a word too many", Header(2, 3, 28), false},
        {"no columns", Header(0, 3, 0), false},
        {"no rows", Header(3, 0, 0), false},
        {"no header", QByteArray(7, '\0'), false},
        // Sizes whose product, times four, wraps around to the words that follow.
        {"wrapping to 13,752 bytes", Header(4294929459u, 3221253850u, 13752), false},
        {"wrapping to nothing", Header(0x80000000u, 0x80000000u, 0), false},
        {"largest sizes", Header(0xFFFFFFFFu, 0xFFFFFFFFu, 4), false},
    };
    // The sizes have to be compared without overflow. 4294929459 x 3221253850 x 4 leaves 13,752 in
    // 64 bits, and 2^31 x 2^31 x 4 is 2^64, which leaves 0, so a wrapped product would equal the
    // bytes that follow. 0xFFFFFFFF squared, times four, leaves 4 in 32 bits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(CCellBlock::IsBlockBytes(c.bytes), c.bBlock);
        const std::optional<CCellBlock> block = CCellBlock::FromBytes(c.bytes);
        ASSERT_EQ(block.has_value(), c.bBlock);
        if (block) {
            EXPECT_EQ(block->ToBytes(), c.bytes);
        }
    }
}

TEST(CellBlock, TheTextIsReadInMemoryOfItsOwnSizeAtMost) {
    // As much text as the clipboard may hand over.
    constexpr qsizetype nChars = qsizetype(64) << 20;
    // 1024 cells of 8 characters with their separator make a row of 8192, so the cells case has
    // 16,777,216 / 8192 = 2048 rows.
    const QString strRow = QStringLiteral("1,2,3,4\t").repeated(1023) + QStringLiteral("5,6,7,8\n");
    struct Case {
        const char* pszWhat;
        QString strText;
        int nRows; // 0: no block
    } const cases[] = {
        {"tabs", QString(nChars, u'\t'), 0},
        {"line breaks", QString(nChars, u'\n'), 0},
        {"cells", strRow.repeated(nChars / 4 / strRow.size()), int(nChars / 4 / strRow.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ResetPeakMemory();
        const qint64 nBefore = PeakMemory();
        const std::optional<CCellBlock> block = CCellBlock::FromText(c.strText);
        const qint64 nGrowth = PeakMemory() - nBefore;
        // The text was built before the first reading, so the growth is what FromText added. For
        // 64 Mi tabs the limit is 128 MiB; for the cells it is 32 MiB, while their words take 8
        // MiB.
        EXPECT_LE(nGrowth, c.strText.size() * qint64(sizeof(QChar)))
            << "a text of " << c.strText.size() << " characters";
        ASSERT_EQ(block.has_value(), c.nRows > 0);
        if (!block)
            continue;
        EXPECT_EQ(block->m_nCols, 1024);
        EXPECT_EQ(block->m_nRows, c.nRows);
        EXPECT_EQ(block->At(0, c.nRows - 1), MakeCellWord(1, 2, 3, 4));
        EXPECT_EQ(block->At(1023, c.nRows - 1), MakeCellWord(5, 6, 7, 8));
    }
}

} // namespace
