#pragma once

#include "wnd.h"

#include <functional>

class CMapData;

// The Terrain dialog's copy of the tile palette: the whole tileset, scaled to fit, with the
// tiles of the case being filled framed. A click picks a tile; with Ctrl held it is one
// more variant instead of the only tile.
class CTerrainPaletteWnd : public CWnd {
public:
    using PickHandler = std::function<void(BYTE nTile, bool bAnother)>;

    CTerrainPaletteWnd(const CMapData& map, PickHandler onPick);

    // The tiles to frame.
    void SetMarked(std::vector<BYTE> tiles);
    // Where tile nTile (1 up) is drawn, in client coordinates; empty when it is not.
    CRect TileRect(BYTE nTile) const;

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;

private:
    // Client pixels per tileset pixel.
    double Scale() const;

    const CMapData& m_map;
    PickHandler m_onPick;
    std::vector<BYTE> m_marked;
};
