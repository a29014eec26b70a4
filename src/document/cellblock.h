#pragma once

#include "wintypes.h"

#include <QByteArray>

#include <optional>
#include <vector>

// A block of cell words cut out of a map, as the clipboard carries it: its own type, exact
// between two editors, and a text form of one line a row, the cells separated by tabs,
// each as "Tile1,Tile2,attribute,object" in decimal.
class CCellBlock {
public:
    static inline const CString strMimeType = QStringLiteral("application/x-tarvel-cells");

    int m_nCols = 0;
    int m_nRows = 0;
    // Column by column, as in a map.
    std::vector<DWORD> m_words;

    DWORD At(int nCol, int nRow) const {
        return m_words[std::size_t(nCol) * std::size_t(m_nRows) + std::size_t(nRow)];
    }

    // The block of rectCells of a map's words (column by column, nMapRows words each) as
    // our type's bytes: width and height as 32-bit little-endian numbers, then the words;
    // without the block's words held on their own.
    static QByteArray BytesOf(const DWORD* pMapCells, int nMapRows, const CRect& rectCells);
    // The block of rectCells of a map's words.
    static CCellBlock Of(const DWORD* pMapCells, int nMapRows, const CRect& rectCells);
    QByteArray ToBytes() const {
        return BytesOf(m_words.data(), m_nRows, CRect(0, 0, m_nCols, m_nRows));
    }
    CString ToText() const;
    // None for anything but a whole, non-empty block.
    static std::optional<CCellBlock> FromBytes(const QByteArray& bytes);
    // Whether FromBytes takes the bytes, without reading the words.
    static bool IsBlockBytes(const QByteArray& bytes);
    static std::optional<CCellBlock> FromText(const CString& strText);
};
