#pragma once

#include "wintypes.h"

class CWnd;

inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;

// The colour picker. It opens with clrInit selected and the custom colours that every
// picker of the program shares; Qt's picker always shows its custom-colour part, so the
// full form (CC_FULLOPEN) is its only form. Timers keep firing while it is open.
class CColorDialog {
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();

    // The colour the picker holds: the one chosen with OK, else still the initial one.
    COLORREF GetColor() const { return m_clrResult; }

    DWORD m_dwFlags;

private:
    COLORREF m_clrResult;
    CWnd* m_pParentWnd;
};
