/*
 * Turns blocks of cell words into clipboard bytes or text and back. Words lie column by column in
 * memory and in the bytes, while the text runs row by row, so ToText and FromText change the
 * order. Both readers pass their sizes through IsBlockSize before a block is built, and return
 * nothing for input that breaks the format rather than a partial block.
 */
#include "cellblock.h"

#include "cellword.h"

#include <QStringView>
#include <QtEndian>

namespace {

// Far more than any map the editor opens holds, small enough that a count never wraps.
constexpr qint64 nMaxWords = qint64(1) << 28;

// Divided, not multiplied: the two sizes of a header can each be as large as 2^32 - 1.
bool IsBlockSize(qint64 nCols, qint64 nRows) {
    // The test for zero comes first, as it guards the division. With 3 rows, up to 89478485
    // columns pass, which makes 268435455 words, just within the limit.
    return nCols > 0 && nRows > 0 && nCols <= nMaxWords / nRows;
}

// Spaces around the number are accepted; an empty field, a sign of minus or a value such as 256
// gives none.
std::optional<BYTE> ByteOf(QStringView number) {
    bool bOk = false;
    const uint n = number.trimmed().toUInt(&bOk, 10);
    if (!bOk || n > 255)
        return std::nullopt;
    return BYTE(n);
}

// "Tile1,Tile2,attribute,object".
std::optional<DWORD> CellOf(QStringView cell) {
    BYTE n[4] = {};
    int k = 0;
    for (const QStringView number : cell.tokenize(u',')) {
        // A fifth number is turned into none before it could be stored past the end of n.
        const std::optional<BYTE> nByte = k < 4 ? ByteOf(number) : std::nullopt;
        if (!nByte)
            return std::nullopt;
        n[k++] = *nByte;
    }
    // Too few numbers end the loop normally, so they are caught here.
    if (k != 4)
        return std::nullopt;
    return MakeCellWord(n[0], n[1], n[2], n[3]);
}

} // namespace

// rectCells must lie within the map, as its edges become offsets into pMapCells unchecked. The
// buffer starts uninitialised; the two header numbers and the columns together fill it exactly.
QByteArray CCellBlock::BytesOf(const DWORD* pMapCells, int nMapRows, const CRect& rectCells) {
    const qsizetype nRows = rectCells.Height();
    QByteArray bytes(8 + qsizetype(rectCells.Width()) * nRows * 4, Qt::Uninitialized);
    char* p = bytes.data();
    qToLittleEndian<quint32>(quint32(rectCells.Width()), p);
    qToLittleEndian<quint32>(quint32(nRows), p + 4);
    // Both column by column: each column's part is one run of words.
    for (int i = rectCells.left; i < rectCells.right; ++i)
        qToLittleEndian<quint32>(pMapCells + qsizetype(i) * nMapRows + rectCells.top, nRows,
                                 p + 8 + qsizetype(i - rectCells.left) * nRows * 4);
    return bytes;
}

// Appending whole column slices from left to right gives the order that At expects.
CCellBlock CCellBlock::Of(const DWORD* pMapCells, int nMapRows, const CRect& rectCells) {
    CCellBlock block{rectCells.Width(), rectCells.Height(), {}};
    block.m_words.reserve(std::size_t(rectCells.Width()) * std::size_t(rectCells.Height()));
    for (int i = rectCells.left; i < rectCells.right; ++i) {
        const DWORD* pColumn = pMapCells + qsizetype(i) * nMapRows;
        block.m_words.insert(block.m_words.end(), pColumn + rectCells.top,
                             pColumn + rectCells.bottom);
    }
    return block;
}

bool CCellBlock::IsBlockBytes(const QByteArray& bytes) {
    if (bytes.size() < 8)
        return false;
    const qint64 nCols = qFromLittleEndian<quint32>(bytes.constData());
    const qint64 nRows = qFromLittleEndian<quint32>(bytes.constData() + 4);
    // The size check must stand first: it keeps the product small enough not to overflow. A block
    // of 2 by 3 needs exactly 8 + 24 = 32 bytes; shorter or longer data is refused.
    return IsBlockSize(nCols, nRows) && bytes.size() == 8 + nCols * nRows * 4;
}

std::optional<CCellBlock> CCellBlock::FromBytes(const QByteArray& bytes) {
    if (!IsBlockBytes(bytes))
        return std::nullopt;
    const qint64 nCols = qFromLittleEndian<quint32>(bytes.constData());
    const qint64 nRows = qFromLittleEndian<quint32>(bytes.constData() + 4);
    CCellBlock block{int(nCols), int(nRows), std::vector<DWORD>(std::size_t(nCols * nRows))};
    for (std::size_t i = 0; i < block.m_words.size(); ++i)
        block.m_words[i] = qFromLittleEndian<quint32>(bytes.constData() + 8 + 4 * i);
    return block;
}

CString CCellBlock::ToText() const {
    QString strText;
    for (int j = 0; j < m_nRows; ++j) {
        for (int i = 0; i < m_nCols; ++i) {
            const DWORD dw = At(i, j);
            if (i > 0)
                strText += QLatin1Char('\t');
            strText += QStringLiteral("%1,%2,%3,%4")
                           .arg(Tile1Of(dw))
                           .arg(Tile2Of(dw))
                           .arg(AttrOf(dw))
                           .arg(ObjectOf(dw));
        }
        strText += QLatin1Char('\n');
    }
    return strText;
}

std::optional<CCellBlock> CCellBlock::FromText(const CString& strText) {
    // Read in place, cell by cell, and refused at the first cell that is none: a text as
    // large as the clipboard may hold costs no more than the words it names.
    QStringView text(strText);
    // One line break may end the last row.
    if (text.endsWith(u'\n'))
        text.chop(1);
    // Only one line break was taken off, so a second one leaves an empty last line, whose empty
    // cell is refused below.
    if (text.isEmpty())
        return std::nullopt;
    std::vector<DWORD> rowWords;
    qint64 nCols = 0, nRows = 0;
    for (QStringView line : text.tokenize(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        qint64 nLineCols = 0;
        for (const QStringView cell : line.tokenize(u'\t')) {
            const std::optional<DWORD> dw = CellOf(cell);
            if (!dw)
                return std::nullopt;
            rowWords.push_back(*dw);
            ++nLineCols;
        }
        if (nRows == 0)
            nCols = nLineCols;
        // The first line sets the width that the others must match. Checking the size after each
        // row stops an oversized text early and keeps both counts within int.
        if (nLineCols != nCols || !IsBlockSize(nCols, ++nRows))
            return std::nullopt;
    }
    CCellBlock block{int(nCols), int(nRows), std::vector<DWORD>(rowWords.size())};
    // From rows to columns: in a block of 3 columns and 2 rows, column 1 of row 0 moves from index
    // 1 to index 2.
    for (qint64 j = 0; j < nRows; ++j) {
        for (qint64 i = 0; i < nCols; ++i)
            block.m_words[std::size_t(i * nRows + j)] = rowWords[std::size_t(j * nCols + i)];
    }
    return block;
}
