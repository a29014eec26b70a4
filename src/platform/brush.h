#pragma once

#include "wintypes.h"

inline constexpr int HS_HORIZONTAL = 0;
inline constexpr int HS_VERTICAL = 1;
inline constexpr int HS_FDIAGONAL = 2;
inline constexpr int HS_BDIAGONAL = 3;
inline constexpr int HS_CROSS = 4;
inline constexpr int HS_DIAGCROSS = 5;

// A brush that fills the insides of a CDC's shapes: solid, hatched or hollow.
class CBrush {
public:
    enum Kind { solid, hatch, hollow };

    CBrush() = default;
    explicit CBrush(COLORREF clr) : m_nKind(solid), m_clr(clr) {}
    CBrush(int nHatchStyle, COLORREF clr) : m_nKind(hatch), m_nHatch(nHatchStyle), m_clr(clr) {}

    Kind m_nKind = hollow;
    int m_nHatch = HS_HORIZONTAL;
    COLORREF m_clr = RGB(255, 255, 255);
};
