#pragma once

#include "wintypes.h"

inline constexpr int HS_DIAGCROSS = 5;

// A brush that fills the insides of a CDC's shapes: solid, hatched or hollow.
class CBrush {
public:
    // Hollow.
    CBrush() = default;
    // Solid.
    explicit CBrush(COLORREF clr) : m_bHollow(false), m_clr(clr) {}
    // Lines of clr in the pattern nHatchStyle; between them the context's background mode
    // decides (transparent or opaque).
    CBrush(int nHatchStyle, COLORREF clr)
        : m_bHollow(false), m_nHatchStyle(nHatchStyle), m_clr(clr) {}

    bool m_bHollow = true;
    int m_nHatchStyle = -1; // -1: solid
    COLORREF m_clr = RGB(255, 255, 255);
};
