#pragma once

#include "previewstamptool.h"

// The terrain brush: it stamps the current attribute as the brush does in work mode 2, and
// the document re-tiles around each stamp. Its preview, on the cell under the mouse, shows
// the tiles that the stamp would give that cell and its neighbours.
class CTerrainTool : public CPreviewStampTool {
public:
    using CPreviewStampTool::CPreviewStampTool;

    CRect PreviewCells() const override;
    void DrawPreview(CDC& dc, const CRect& rectExposed, CMapZoom& zoom) const override;

protected:
    // The mouse's cell in the map; while the terrain brush is off there is no preview.
    std::optional<CPoint> PreviewCell(const CToolInput& input) const override;
};
