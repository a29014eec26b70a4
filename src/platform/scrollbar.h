#pragma once

#include "wnd.h"

// Scroll-bar styles.
inline constexpr DWORD SBS_HORZ = 0x0000;
inline constexpr DWORD SBS_VERT = 0x0001;
// With SBS_VERT: the system's scroll-bar width at the right edge of the rectangle.
inline constexpr DWORD SBS_RIGHTALIGN = 0x0004;

// Scroll codes.
inline constexpr UINT SB_LINEUP = 0;
inline constexpr UINT SB_LINELEFT = 0;
inline constexpr UINT SB_LINEDOWN = 1;
inline constexpr UINT SB_LINERIGHT = 1;
inline constexpr UINT SB_PAGEUP = 2;
inline constexpr UINT SB_PAGELEFT = 2;
inline constexpr UINT SB_PAGEDOWN = 3;
inline constexpr UINT SB_PAGERIGHT = 3;
inline constexpr UINT SB_THUMBPOSITION = 4;
inline constexpr UINT SB_THUMBTRACK = 5;
inline constexpr UINT SB_TOP = 6;
inline constexpr UINT SB_BOTTOM = 7;
inline constexpr UINT SB_ENDSCROLL = 8;

// A scroll-bar control. It does not move by itself: each use reaches the parent's
// OnVScroll (or OnHScroll) with its scroll code, and the position changes only when the
// parent sets it. While the thumb is dragged it follows the mouse and the parent hears
// SB_THUMBTRACK with the thumb's position, then SB_THUMBPOSITION when it is let go; every
// use ends with SB_ENDSCROLL.
class CScrollBar : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const CRect& rect, CWnd* pParentWnd, UINT nID);

    int GetScrollPos() const;
    // Kept within the range; returns the position before.
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int* lpMinPos, int* lpMaxPos) const;
    // A position outside the new range moves to its nearest end. A maximum below the
    // minimum leaves the minimum the only position.
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);

protected:
    QWidget* CreateWidget(QWidget* pParent) override;

private:
    friend class CScrollBarWidget;
    // Tells the parent.
    void Scrolled(UINT nSBCode, int nPos);

    DWORD m_dwStyle = 0;
};
