/*
 * Keeps a row or column of panes in a QSplitter at sizes the program or the user has chosen.
 * CreateStatic makes the slots, and views or nested splitters fill them through AttachPane. The
 * ideal sizes in m_panes are the lasting record: RecalcLayout turns them into splitter sizes after
 * each resize, and OnBarMoved writes the sizes back to them after a drag or a keyboard move.
 * Layout waits until each slot has its pane, because from then on a pane's index equals its
 * position in the QSplitter.
 */
#include "splitterwnd.h"

#include "framewnd.h"
#include "view.h"
#include "wndwidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSplitter>

#include <algorithm>

// Passes bar drags and resizes on to the CSplitterWnd. It does so only while Window() still gives
// a window, since m_pSplitter is a plain pointer.
class CSplitterWidget : public CWndWidget<QSplitter> {
public:
    CSplitterWidget(CSplitterWnd* pSplitter, QWidget* pParent)
        : CWndWidget(pSplitter, pParent), m_pSplitter(pSplitter) {
        setChildrenCollapsible(true);
        setOpaqueResize(true);
        setHandleWidth(6);
        // Qt emits splitterMoved when a handle is moved but not for setSizes, so the setSizes
        // calls in OnBarMoved and RecalcLayout do not come back here.
        connect(this, &QSplitter::splitterMoved, this, [this] {
            if (Window() != nullptr)
                m_pSplitter->OnBarMoved();
        });
    }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    // QSplitter first shares out the new space in its own way; RecalcLayout then puts the ideal
    // sizes in its place, so it has to run second.
    void resizeEvent(QResizeEvent* pEvent) override {
        QSplitter::resizeEvent(pEvent);
        if (Window() != nullptr)
            m_pSplitter->RecalcLayout();
    }

private:
    CSplitterWnd* m_pSplitter;
};

namespace {

QSplitter* SplitterOf(const CSplitterWnd* pWnd) {
    return static_cast<QSplitter*>(pWnd->GetSafeHwnd());
}

// Moves one bar of a splitter with the keyboard while it is installed.
class CKeyboardSplit : public QObject {
public:
    // Takes the sizes to go back to on Escape and starts filtering the events of the whole
    // application, whichever widget has the focus. The splitter is the parent, so the object goes
    // with it if the splitter is destroyed before the move ends.
    CKeyboardSplit(QSplitter* pSplitter, int nBar, std::function<void()> onKeep)
        : QObject(pSplitter), m_pSplitter(pSplitter), m_nBar(nBar),
          m_savedSizes(pSplitter->sizes()), m_onKeep(std::move(onKeep)) {
        qApp->installEventFilter(this);
    }

protected:
    // A mouse press keeps the new sizes and still reaches its target. Key presses are all
    // swallowed while the mode lasts, including arrows across the splitter's direction and keys
    // without a meaning here.
    bool eventFilter(QObject*, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::MouseButtonPress) {
            Finish(true);
            return false;
        }
        if (pEvent->type() != QEvent::KeyPress)
            return false;
        const bool bHorizontal = m_pSplitter->orientation() == Qt::Horizontal;
        constexpr int nStep = 8;
        switch (static_cast<QKeyEvent*>(pEvent)->key()) {
        case Qt::Key_Left:
            if (bHorizontal)
                Move(-nStep);
            return true;
        case Qt::Key_Right:
            if (bHorizontal)
                Move(nStep);
            return true;
        case Qt::Key_Up:
            if (!bHorizontal)
                Move(-nStep);
            return true;
        case Qt::Key_Down:
            if (!bHorizontal)
                Move(nStep);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Finish(true);
            return true;
        case Qt::Key_Escape:
            Finish(false);
            return true;
        default:
            return true;
        }
    }

private:
    // Shifts space between the two panes beside the bar, so their sum stays the same. The clamp
    // keeps both from going negative: with 5 pixels left in the first pane, a step of -8 becomes
    // -5. The ideal sizes are not touched until Finish.
    void Move(int nDelta) {
        QList<int> sizes = m_pSplitter->sizes();
        nDelta = std::clamp(nDelta, -sizes[m_nBar], sizes[m_nBar + 1]);
        sizes[m_nBar] += nDelta;
        sizes[m_nBar + 1] -= nDelta;
        m_pSplitter->setSizes(sizes);
    }
    // Keeping runs OnBarMoved, which records the sizes and collapses panes that are too small;
    // setSizes alone would not trigger it. Otherwise the saved sizes return.
    void Finish(bool bKeep) {
        qApp->removeEventFilter(this);
        if (bKeep)
            m_onKeep();
        else
            m_pSplitter->setSizes(m_savedSizes);
        // This runs inside the object's own eventFilter, so it must not be deleted at once.
        deleteLater();
    }

    QSplitter* m_pSplitter;
    int m_nBar;
    QList<int> m_savedSizes;
    std::function<void()> m_onKeep;
};

} // namespace

QWidget* CSplitterWnd::CreateWidget(QWidget* pParent) {
    return new CSplitterWidget(this, pParent);
}

// Fails for a grid with several rows and several columns, since a QSplitter has a single
// direction. A nested splitter enters its parent's slot by itself, so its nID must be the parent's
// IdFromRowCol of that slot.
BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
    if (nRows < 1 || nCols < 1 || (nRows > 1 && nCols > 1))
        return FALSE;
    m_nRows = nRows;
    m_nCols = nCols;
    // The slots must exist before a pane is attached, since AttachPane ignores an id beyond them.
    m_panes.assign(std::size_t(nRows * nCols), PaneInfo{});
    if (!Create(pParentWnd, nID, CRect(), dwStyle))
        return FALSE;
    SplitterOf(this)->setOrientation(nRows == 1 ? Qt::Horizontal : Qt::Vertical);
    if (auto* pParentSplitter = dynamic_cast<CSplitterWnd*>(pParentWnd))
        pParentSplitter->AttachPane(this, nID);
    return TRUE;
}

// Needs a successful CreateStatic first. sizeInit only shapes the view's first rectangle and is
// not recorded as its ideal size; that comes from SetColumnInfo, SetRowInfo or a drag.
BOOL CSplitterWnd::CreateView(int row, int col, CView* (*pfnCreateView)(), CSize sizeInit,
                              CCreateContext* pContext) {
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || GetSafeHwnd() == nullptr)
        return FALSE;
    CView* pView = pfnCreateView();
    const UINT nID = UINT(IdFromRowCol(row, col));
    if (!pView->Create(this, nID, CRect(CPoint(0, 0), sizeInit), WS_CHILD | WS_VISIBLE, pContext)) {
        // The view was not attached, so it is still this function's to delete.
        delete pView;
        return FALSE;
    }
    AttachPane(pView, nID);
    return TRUE;
}

// Turns the id from IdFromRowCol back into an index. In a single column, row 2 has offset 32 and
// gives 32 / 16 * 1 + 0 = 2; in a single row of three, column 2 has offset 2 and gives 0 * 3 + 2 =
// 2.
void CSplitterWnd::AttachPane(CWnd* pPane, UINT nID) {
    const int nOffset = int(nID) - int(AFX_IDW_PANE_FIRST);
    const int nIndex = (nOffset / 16) * m_nCols + nOffset % 16;
    if (nIndex < 0 || nIndex >= int(m_panes.size()))
        return;
    m_panes[std::size_t(nIndex)].pWnd = pPane;
    // Panes may be attached in any order, so the position counts only the earlier slots already
    // filled. If pane 2 comes first it goes to position 0, and pane 0 then moves it to position 1.
    int nPosition = 0;
    for (int i = 0; i < nIndex; ++i)
        nPosition += m_panes[std::size_t(i)].pWnd != nullptr ? 1 : 0;
    QSplitter* pSplitter = SplitterOf(this);
    pSplitter->insertWidget(nPosition, pPane->GetSafeHwnd());
    for (int i = 0; i < pSplitter->count(); ++i)
        pSplitter->setCollapsible(i, true);
    // Stretch factors are set by position, and the insertion may have shifted the panes, so they
    // are set again for all.
    SetStretchFactors();
    RecalcLayout();
}

int CSplitterWnd::GrowingIndex() const {
    return m_nGrowing >= 0 ? m_nGrowing : int(m_panes.size()) - 1;
}

void CSplitterWnd::SetStretchFactors() {
    QSplitter* pSplitter = SplitterOf(this);
    for (int i = 0; i < pSplitter->count(); ++i)
        pSplitter->setStretchFactor(i, i == GrowingIndex() ? 1 : 0);
}

void CSplitterWnd::SetGrowingPane(int row, int col) {
    const int nIndex = row * m_nCols + col;
    if (nIndex < 0 || nIndex >= int(m_panes.size()))
        return;
    m_nGrowing = nIndex;
    SetStretchFactors();
    RecalcLayout();
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
    const int nIndex = row * m_nCols + col;
    return nIndex >= 0 && nIndex < int(m_panes.size()) ? m_panes[std::size_t(nIndex)].pWnd
                                                       : nullptr;
}

int CSplitterWnd::IndexOf(const CWnd* pPane) const {
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].pWnd == pPane)
            return int(i);
    }
    return -1;
}

// May be called before the panes are attached: the values are stored and used once the layout is
// complete.
void CSplitterWnd::SetInfo(int nIndex, int nIdeal, int nMin) {
    if (nIndex < 0 || nIndex >= int(m_panes.size()))
        return;
    m_panes[std::size_t(nIndex)].nIdeal = nIdeal;
    m_panes[std::size_t(nIndex)].nMin = nMin;
    RecalcLayout();
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
    if (m_nRows == 1)
        SetInfo(col, cxIdeal, cxMin);
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
    if (m_nCols == 1)
        SetInfo(row, cyIdeal, cyMin);
}

// A hidden pane counts as 0 wide. isVisibleTo asks whether the pane would show if the splitter
// did, so the answer also holds while the whole window is hidden.
void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
    const CWnd* pPane = GetPane(0, col);
    cxCur = pPane != nullptr && pPane->GetSafeHwnd()->isVisibleTo(GetSafeHwnd())
                ? pPane->GetSafeHwnd()->width()
                : 0;
    cxMin = m_nRows == 1 ? m_panes[std::size_t(col)].nMin : 0;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
    const CWnd* pPane = GetPane(row, 0);
    cyCur = pPane != nullptr && pPane->GetSafeHwnd()->isVisibleTo(GetSafeHwnd())
                ? pPane->GetSafeHwnd()->height()
                : 0;
    cyMin = m_nCols == 1 ? m_panes[std::size_t(row)].nMin : 0;
}

int CSplitterWnd::GetIdealRowHeight(int row) const {
    return m_nCols == 1 && row >= 0 && row < m_nRows ? m_panes[std::size_t(row)].nIdeal : 0;
}

// Gives each pane but the growing one its ideal size in index order, as far as space lasts. At 800
// pixels with three panes and two 6-pixel bars, 788 are left; ideals of 200 and 100 leave 488 to
// the growing last pane. At 150 pixels the first pane gets all 138 and the others 0. The ideals
// themselves stay unchanged, so the panes regain their sizes when the window grows again.
void CSplitterWnd::RecalcLayout() {
    QSplitter* pSplitter = SplitterOf(this);
    if (pSplitter == nullptr || pSplitter->count() != int(m_panes.size()))
        return;
    const int nExtent =
        pSplitter->orientation() == Qt::Horizontal ? pSplitter->width() : pSplitter->height();
    int nRest = nExtent - pSplitter->handleWidth() * (pSplitter->count() - 1);
    const int nGrowing = GrowingIndex();
    QList<int> sizes(pSplitter->count());
    for (int i = 0; i < int(m_panes.size()); ++i) {
        if (i == nGrowing)
            continue;
        sizes[i] = std::clamp(m_panes[std::size_t(i)].nIdeal, 0, std::max(0, nRest));
        nRest -= sizes[i];
    }
    sizes[nGrowing] = std::max(0, nRest);
    if (sizes != pSplitter->sizes())
        pSplitter->setSizes(sizes);
}

// Takes the sizes after a move as the new ideals. With a minimum of 50, sizes of 30 and 470 become
// 0 and 500. A minimum of 0 never collapses a pane.
void CSplitterWnd::OnBarMoved() {
    QSplitter* pSplitter = SplitterOf(this);
    QList<int> sizes = pSplitter->sizes();
    const qsizetype nLast = sizes.size() - 1;
    for (qsizetype i = 0; i <= nLast; ++i) {
        const int nMin = m_panes[std::size_t(i)].nMin;
        if (sizes[i] > 0 && sizes[i] < nMin) {
            // Collapse: the neighbour (the next pane, or the previous for the last) takes it.
            const qsizetype nTaker = i < nLast ? i + 1 : i - 1;
            // A lone pane has no neighbour, and nTaker is then -1.
            if (nTaker >= 0)
                sizes[nTaker] += sizes[i];
            sizes[i] = 0;
        }
    }
    // Recorded after the collapse, so a collapsed pane stays at 0 in later layouts. The growing
    // pane's size is always computed, so storing it would have no use.
    for (qsizetype i = 0; i <= nLast; ++i)
        if (i != GrowingIndex())
            m_panes[std::size_t(i)].nIdeal = sizes[i];
    if (sizes != pSplitter->sizes())
        pSplitter->setSizes(sizes);
}

void CSplitterWnd::DoKeyboardSplit() {
    QSplitter* pSplitter = SplitterOf(this);
    if (pSplitter == nullptr || pSplitter->count() < 2)
        return;
    // If the active view is not a direct pane, for example because it lies in a nested splitter,
    // IndexOf gives -1 and the first bar is used.
    int nPane = 0;
    if (const CFrameWnd* pFrame = GetParentFrame())
        nPane = std::max(0, IndexOf(pFrame->GetActiveView()));
    // The last pane has no bar after it, so it uses the one before: with three panes, pane 2 gives
    // bar 1. This also keeps m_nBar + 1 a valid index in Move.
    const int nBar = std::min(nPane, pSplitter->count() - 2);
    new CKeyboardSplit(pSplitter, nBar, [this] { OnBarMoved(); });
}
