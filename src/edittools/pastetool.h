#pragma once

#include "stamptool.h"

// Pasting: the clipboard's block is the stamp, and its preview (tiles and outline, its
// corner on the cell under the mouse) follows the mouse.
class CPasteTool : public CStampTool {
public:
    CPasteTool(CTarvelDoc& doc, CToolHost& host) : CStampTool(doc), m_host(host) {}

    CRect PreviewCells() const override;
    void DrawPreview(CDC& dc, const CRect& rectExposed, CMapZoom& zoom) const override;
    Qt::CursorShape Cursor() const override { return Qt::SizeAllCursor; }

    // The preview's corner follows the mouse to its cell, repainting where it was and where
    // it is; while nothing is being pasted there is no preview.
    void Follow(const CToolInput& input);

private:
    CToolHost& m_host;
    std::optional<CPoint> m_cell;
};
