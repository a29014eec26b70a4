#pragma once

#include "view.h"

// A view over a drawing larger than the pane: scroll bars appear as needed, and the
// drawing context given to OnDraw has its origin moved by the scroll position, so the
// drawing works in whole-drawing coordinates.
class CScrollView : public CView {
public:
    // sizePage and sizeLine default to a tenth of the total and a tenth of a page.
    static constexpr CSize sizeDefault{0, 0};
    void SetScrollSizes(int nMapMode, CSize sizeTotal, const CSize& sizePage = sizeDefault,
                        const CSize& sizeLine = sizeDefault);

    CPoint GetScrollPosition() const;
    void ScrollToPosition(CPoint pt);
    CSize GetTotalSize() const { return m_totalLog; }
    CSize GetPageSize() const { return m_pageDev; }
    CSize GetLineSize() const { return m_lineDev; }

protected:
    QWidget* CreateWidget(QWidget* pParent) override;
    void OnPrepareDC(CDC* pDC) override;
    // Lays out the scroll bars for the new client size.
    void OnSize(UINT nType, int cx, int cy) override;

private:
    void UpdateBars();

    int m_nMapMode = MM_TEXT;
    CSize m_totalLog;
    CSize m_pageDev;
    CSize m_lineDev;
};
