#pragma once

#include "view.h"

class QAbstractScrollArea;

// Mapping modes: MM_TEXT, one logical unit per pixel, is the only one.
inline constexpr int MM_TEXT = 1;

// A view inside a scroll area: its client area is the area's viewport. The view scrolls
// over a total size in logical units; OnPrepareDC moves the drawing origin by the scroll
// position, so OnDraw works in logical units, and a mouse point plus GetScrollPosition()
// is a logical point. Scroll bars show where the total exceeds the client area; a click
// beside the thumb scrolls by a page, an arrow by a line.
class CScrollView : public CView {
public:
    // A page or line size that asks for the default: a page is a tenth of the total, a
    // line a tenth of the page.
    static constexpr CSize sizeDefault{0, 0};

    void SetScrollSizes(int nMapMode, CSize sizeTotal, const CSize& sizePage = sizeDefault,
                        const CSize& sizeLine = sizeDefault);
    // The sizes in force, defaults resolved.
    void GetDeviceScrollSizes(int& nMapMode, CSize& sizeTotal, CSize& sizePage,
                              CSize& sizeLine) const;

    // The logical point shown at the client area's top-left corner.
    CPoint GetScrollPosition() const;
    // Scrolls so that pt is at the top-left corner, as far as the scroll range allows.
    void ScrollToPosition(CPoint pt);
    // The client area's size with no scroll bar showing.
    CSize GetMaximumClientSize() const;

    void OnPrepareDC(CDC* pDC) override;

protected:
    QWidget* CreateWidget(QWidget* pParent) override;
    // Fits the scroll ranges to the new client size.
    void OnSize(UINT nType, int cx, int cy) override;

private:
    friend class CScrollWidget;
    QAbstractScrollArea* ScrollArea() const;
    void UpdateBars();

    int m_nMapMode = 0;
    CSize m_totalDev;
    CSize m_pageDev;
    CSize m_lineDev;
};
