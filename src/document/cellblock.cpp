#include "cellblock.h"

#include "cellword.h"

#include <QStringList>
#include <QtEndian>

namespace {

// Far more than any map the editor opens holds, small enough that a count never wraps.
constexpr qint64 nMaxWords = qint64(1) << 28;

bool IsBlockSize(qint64 nCols, qint64 nRows) {
    return nCols > 0 && nRows > 0 && nCols * nRows <= nMaxWords;
}

std::optional<BYTE> ByteOf(const QString& strNumber) {
    bool bOk = false;
    const uint n = strNumber.trimmed().toUInt(&bOk, 10);
    if (!bOk || n > 255)
        return std::nullopt;
    return BYTE(n);
}

} // namespace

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
    QStringList lines =
        QString(strText).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    // One line break may end the last row.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return std::nullopt;
    const qsizetype nCols = lines.front().count(u'\t') + 1;
    if (!IsBlockSize(nCols, lines.size()))
        return std::nullopt;
    CCellBlock block{int(nCols), int(lines.size()),
                     std::vector<DWORD>(std::size_t(nCols * lines.size()))};
    for (int j = 0; j < block.m_nRows; ++j) {
        const QStringList cells = lines[j].split(u'\t');
        if (cells.size() != nCols)
            return std::nullopt;
        for (int i = 0; i < block.m_nCols; ++i) {
            const QStringList bytes = cells[i].split(u',');
            if (bytes.size() != 4)
                return std::nullopt;
            BYTE n[4] = {};
            for (int k = 0; k < 4; ++k) {
                const std::optional<BYTE> nByte = ByteOf(bytes[k]);
                if (!nByte)
                    return std::nullopt;
                n[k] = *nByte;
            }
            block.m_words[std::size_t(i) * std::size_t(block.m_nRows) + std::size_t(j)] =
                MakeCellWord(n[0], n[1], n[2], n[3]);
        }
    }
    return block;
}
