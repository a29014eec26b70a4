#pragma once

#include "previewstamptool.h"

// Pasting: the clipboard's block is the stamp, and its preview (tiles and outline, its
// corner on the cell under the mouse) follows the mouse.
class CPasteTool : public CPreviewStampTool {
public:
    using CPreviewStampTool::CPreviewStampTool;

    CRect PreviewCells() const override;
    void DrawPreview(CDC& dc, const CRect& rectExposed, CMapZoom& zoom) const override;
    Qt::CursorShape Cursor() const override { return Qt::SizeAllCursor; }

protected:
    // The preview's corner is on the mouse's cell; while nothing is being pasted there is
    // no preview.
    std::optional<CPoint> PreviewCell(const CToolInput& input) const override;
};
