#pragma once

#include "wnd.h"

#include <vector>

class CView;
struct CCreateContext;

// A static splitter: a fixed grid of one row or one column of panes, each a view or a
// nested splitter, separated by bars the user can drag. Every pane but the growing one (the
// last, unless another is named) keeps its ideal size when the splitter is resized; the
// growing one takes the rest. A pane dragged below its minimum size collapses to nothing.
class CSplitterWnd : public CWnd {
public:
    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    // Creates a view of pfnCreateView's class as pane (row, col), attached to the
    // context's document.
    BOOL CreateView(int row, int col, CView* (*pfnCreateView)(), CSize sizeInit,
                    CCreateContext* pContext);

    int IdFromRowCol(int row, int col) const { return int(AFX_IDW_PANE_FIRST) + row * 16 + col; }
    CWnd* GetPane(int row, int col) const;
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }

    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    // The pane that takes what the others leave.
    void SetGrowingPane(int row, int col);
    // The pane's current and minimum size along the splitter.
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    // The size a row would have with room enough: as last set or dragged, 0 when collapsed.
    int GetIdealRowHeight(int row) const;
    // Lays the panes out again from their ideal sizes.
    void RecalcLayout();

    // Moves the bar after the active pane with the arrow keys until Enter (keep) or
    // Escape (put back).
    void DoKeyboardSplit();

protected:
    QWidget* CreateWidget(QWidget* pParent) override;

private:
    struct PaneInfo {
        int nIdeal = 0;
        int nMin = 0;
        CWnd* pWnd = nullptr;
    };
    friend class CSplitterWidget;
    void AttachPane(CWnd* pPane, UINT nID);
    void SetInfo(int nIndex, int nIdeal, int nMin);
    void OnBarMoved();
    int GrowingIndex() const;
    void SetStretchFactors();
    int IndexOf(const CWnd* pPane) const;

    int m_nRows = 0;
    int m_nCols = 0;
    std::vector<PaneInfo> m_panes;
    int m_nGrowing = -1; // the last
};
