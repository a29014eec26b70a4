#pragma once

#include "wintypes.h"

#include <Qt>

#include <optional>

class CDC;
class CMapZoom;

// Where the mouse is, for a tool: the client point, the cell under it (also beyond the map;
// none while the cells have no size) and the buttons and keys held (MK_...).
struct CToolInput {
    CPoint point;
    std::optional<CPoint> cell;
    UINT nFlags = 0;
};

// What a tool needs of the view it works in.
class CToolHost {
public:
    virtual ~CToolHost() = default;
    virtual void SetMessageText(const CString& strText) = 0;
    // The cell under a client point as the view shows the map now.
    virtual std::optional<CPoint> CellAt(CPoint point) const = 0;
    // The cells repaint, with what their overlay numbers may cover.
    virtual void InvalidateCells(const CRect& rectCells) = 0;
};

// One of the map view's tools. A press of the button it is bound to starts it, the moves
// while it is held go to it, and the release ends it; Cancel ends it when the button went
// up where the view did not see it. Every tool changes the map through the document's
// commands alone, which record the change.
class CEditTool {
public:
    virtual ~CEditTool() = default;

    virtual void Press(const CToolInput& input) = 0;
    // Also while no button is held, for a tool whose preview follows the mouse.
    virtual void Move(const CToolInput& input) { (void)input; }
    virtual void Release(const CToolInput& input) { (void)input; }
    virtual void Cancel() {}
    // The cells its preview covers, drawn by DrawPreview over the map (at the zoom, whose
    // sampled tiles it may keep); empty for none.
    virtual CRect PreviewCells() const { return {}; }
    virtual void DrawPreview(CDC& dc, const CRect& rectExposed, CMapZoom& zoom) const {
        (void)dc;
        (void)rectExposed;
        (void)zoom;
    }
    virtual Qt::CursorShape Cursor() const { return Qt::ArrowCursor; }
};
