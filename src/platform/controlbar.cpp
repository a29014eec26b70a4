/*
 * Replaces only the alignment bits of the bar's style and keeps the others.
 */
#include "controlbar.h"

void CControlBar::EnableDocking(DWORD dwDockStyle) {
    m_dwBarStyle = (m_dwBarStyle & ~CBRS_ALIGN_ANY) | (dwDockStyle & CBRS_ALIGN_ANY);
}
