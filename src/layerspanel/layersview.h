#pragma once

#include "layerset.h"
#include "view.h"

#include <optional>

class CTarvelDoc;

// The layers of the map, a row each, the top layer first: Object, Tile2, Tile1 and
// Attribute. Each row shows whether its layer is drawn (an eye; the attribute has none, as
// it shows only as numbers) and whether it is locked (a padlock), with its name; the row
// of the layer the work mode edits is highlighted. A click on the eye or the lock switches
// it; the place under the mouse says what a click would do in its tooltip.
class CLayersView : public CView {
public:
    static CView* CreateObject() { return new CLayersView; }

    static constexpr int nRowHeight = 20;
    static constexpr int nRows = 4;
    // The columns of a row: the eye, the lock, then the name.
    static constexpr int nEyeRight = 20;
    static constexpr int nLockRight = 40;

    // The layer of each row, from the top.
    static MapLayer LayerOfRow(int nRow);
    // The client rectangles of a row's eye and lock.
    static CRect EyeRect(int nRow);
    static CRect LockRect(int nRow);

    void OnUpdate(CView* pSender, LPARAM lHint) override;
    void OnDraw(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;

private:
    enum class Part { Eye, Lock };
    struct Hit {
        MapLayer layer;
        Part part;
    };
    // The eye or lock under a client point, if any; the attribute's row has no eye.
    static std::optional<Hit> HitTest(CPoint point);
    void DrawRow(CDC* pDC, int nRow) const;

    CTarvelDoc* m_pDoc = nullptr;
};
