#pragma once

#include "image.h"
#include "wintypes.h"

#include <memory>
#include <vector>

// A zoom level of the map's picture, 12.5 % to 800 % in steps of two, and what drawing at
// it prepares once. Device pixel X shows map pixel floor(X x Out / In): zoomed in, each map
// pixel becomes an In x In square; zoomed out, every Out-th map pixel shows.
class CMapZoom {
public:
    static constexpr int nLevels = 7;
    static constexpr int nActualSize = 3; // the level of 100 %

    int GetLevel() const { return m_nLevel; }
    // Held within the levels there are.
    void SetLevel(int nLevel);
    int In() const { return m_nLevel > nActualSize ? 1 << (m_nLevel - nActualSize) : 1; }
    int Out() const { return m_nLevel < nActualSize ? 1 << (nActualSize - m_nLevel) : 1; }

    // The first device pixel that shows map pixel nMap or one right of (below) it: where a
    // map coordinate lies on the device.
    long long ToDevice(long long nMap) const;
    // The map pixel that device pixel nDevice shows.
    long long ToMap(long long nDevice) const;
    // A map size on the device, held within what an int holds.
    CSize ToDevice(CSize sizeMap) const;

    // Zoomed out: the tileset sampled from the phase (nPhaseX, nPhaseY), 0 .. Out - 1 each,
    // and the wallpaper sampled from its corner. All phases are sampled at the first use at a
    // level, and again only when the level or the image changes.
    const CImage& SampledTileset(const CImage& tileset, int nPhaseX, int nPhaseY);
    const CImage& SampledWallpaper(const CImage& wallpaper);

private:
    struct Prepared {
        qint64 nImageKey = 0;
        int nLevel = -1;
        std::vector<std::unique_ptr<CImage>> phases;
    };
    // The phases of image at this level, sampled now unless they are at hand.
    const std::vector<std::unique_ptr<CImage>>& Phases(Prepared& prepared, const CImage& image,
                                                       int nPhases);

    int m_nLevel = nActualSize;
    Prepared m_tileset;
    Prepared m_wallpaper;
};
