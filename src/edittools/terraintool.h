#pragma once

#include "stamptool.h"

// The terrain brush: it stamps the current attribute as the brush does in work mode 2, and
// the document re-tiles around each stamp. Its preview, on the cell under the mouse, shows
// the tiles that the stamp would give that cell and its neighbours.
class CTerrainTool : public CStampTool {
public:
    CTerrainTool(CTarvelDoc& doc, CToolHost& host) : CStampTool(doc), m_host(host) {}

    CRect PreviewCells() const override;
    void DrawPreview(CDC& dc, const CRect& rectExposed, CMapZoom& zoom) const override;

    // The preview follows the mouse to its cell, repainting where it was and where it is;
    // while the terrain brush is off there is none.
    void Follow(const CToolInput& input);

private:
    CToolHost& m_host;
    std::optional<CPoint> m_cell;
};
