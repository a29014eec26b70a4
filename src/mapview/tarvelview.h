#pragma once

#include "edittool.h"
#include "mapdrawing.h"
#include "mapzoom.h"
#include "savedmap.h"
#include "scrollview.h"

#include <QImage>

#include <memory>
#include <optional>

class CProgress;
class CToolBox;

class CTarvelDoc;

inline constexpr UINT ID_VIEW_SHOW_CHANGES = 32802;

// The map view, the right-hand pane: a scroll view over the document's map, zoomed from
// 12.5 % to 800 %. Its mouse goes to its tools (CToolBox): the left button paints the brush
// into the cells under the mouse, one tile or a block of tiles replayed from the palette;
// Shift+click fills, Ctrl+click or a middle click picks the cell's tile, a right-button
// drag selects cells; while pasting, the block to place, its tiles and outline, follows the
// mouse. The status bar shows the cell under the mouse. The frame's overlay and grid commands
// set what it shows, from any pane.
class CTarvelView : public CScrollView, public CToolHost {
public:
    using enum OverlayMode;

    static CView* CreateObject() { return new CTarvelView; }

    CTarvelView();
    ~CTarvelView() override;

    CTarvelDoc* m_pDoc = nullptr;
    bool m_bShowGrid = true;
    int m_nOverlayMode = OVERLAY_NONE;
    // How large the map shows; not saved, and 100 % again for a new or opened map.
    CMapZoom m_zoom;

    // A stroke is under way: started by a press in the view, ended by any release of the
    // left button; moves paint while it lasts, and all it paints is one undo step.
    bool IsPainting() const;

    // What the tools ask of the view.
    void SetMessageText(const CString& strText) override;
    // The column and row of the cell under a client point, also beyond the map; none
    // while the cells have no size.
    std::optional<CPoint> CellAt(CPoint point) const override;
    // The cells' rectangle in the client area, with what their overlay numbers may cover.
    void InvalidateCells(const CRect& rectCells) override;

    // One zoom level in or out, or back to 100 %, around the middle of the view.
    void ZoomIn();
    void ZoomOut();
    void ZoomActualSize();
    // The largest level at which the whole map fits the view without scroll bars, or
    // the smallest when none does.
    void ZoomToFit();
    // "100 %", "12.5 %": the level as the status bar shows it.
    CString ZoomText() const;
    // The zoom level nLevel (held within the levels), keeping the map pixel under the
    // client point anchor where it is; the scroll bars fit the zoomed map.
    void SetZoomLevel(int nLevel, CPoint anchor);
    // The whole map as the view draws it, its layers, overlay and grid as shown, on white: at
    // 100 % or, for a map larger than nMaxSide pixels a side, at the largest zoom out that
    // fits (at most 12.5 %). Drawn in bands of rows, each reported to pProgress; null for a
    // map without pixels, when memory runs short or when pProgress asks to stop.
    QImage Picture(int nMaxSide, CProgress* pProgress = nullptr) const;

    // One overlay at a time; choosing the shown one again turns overlays off.
    void ToggleOverlay(int nMode);
    void ToggleGrid();
    // Outlines the cells that differ from the map's work file on disk (read when turned
    // on and again after every save, Open and New), or stops.
    void ShowChanges(bool bShow);
    bool IsShowingChanges() const { return m_bShowChanges; }
    // A map without a work file has nothing to compare with.
    bool CanShowChanges() const;

    // The scroll bars start with a page of a tenth of the map and a line of a tenth of that.
    void OnInitialUpdate() override;
    // An edit repaints the cells it changed; a new or opened map fits the scroll bars at
    // once.
    void OnUpdate(CView* pSender, LPARAM lHint) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnDraw(CDC* pDC) override;
    // Pages by a cell, lines by half a cell, as zoomed.
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMButtonDown(UINT nFlags, CPoint point) override;
    // With Ctrl the wheel zooms around the mouse; without, it scrolls.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

private:
    CToolInput Input(CPoint point, UINT nFlags) const;
    // The press of nButton goes to the tool the button and the keys choose; it holds the
    // button until its release.
    void PressTool(UINT nButton, UINT nFlags, CPoint point);
    // The button went up: the tool holding it ends, where the mouse is or (without a
    // point) wherever it was.
    void ReleaseTool(UINT nButton, std::optional<CToolInput> input);
    void SetScrollSizesToCells();
    CPoint ClientCentre() const;
    // The status-bar panes 0 to 3 for the cell under point.
    void ShowCellReadout(CPoint point);

    // The pixels an overlay number may touch, relative to its cell's corner, measured when
    // drawing.
    CRect m_rectNumberBounds;
    // What Ctrl and a smooth wheel turned short of a notch.
    int m_nZoomWheelRest = 0;
    std::unique_ptr<CToolBox> m_pTools;
    // The tools that hold the left and the right button from their press to their release.
    CEditTool* m_pLeftTool = nullptr;
    CEditTool* m_pRightTool = nullptr;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    bool m_bShowChanges = false;
    CSavedMap m_savedMap;
};
