#pragma once

#include "wintypes.h"

inline constexpr int PS_SOLID = 0;
// Dashes and gaps of 4 pixels each.
inline constexpr int PS_DASH = 1;
inline constexpr int PS_NULL = 5;

// A pen for the lines and outlines of a CDC.
class CPen {
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF clr)
        : m_nStyle(nPenStyle), m_nWidth(nWidth), m_clr(clr) {}

    int m_nStyle = PS_SOLID;
    int m_nWidth = 1;
    COLORREF m_clr = RGB(0, 0, 0);
};
