#pragma once

#include "wintypes.h"

// A brush that fills the insides of a CDC's shapes: solid or hollow.
class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF clr) : m_bHollow(false), m_clr(clr) {}

    bool m_bHollow = true;
    COLORREF m_clr = RGB(255, 255, 255);
};
