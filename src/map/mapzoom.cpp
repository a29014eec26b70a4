/*
 * Converts between map and device pixels in exact integer arithmetic and keeps images sampled for
 * the current level. Changing the level touches no image: Phases notices a different level or
 * image key at the next request and samples again.
 */
#include "mapzoom.h"

#include <algorithm>
#include <climits>

namespace {

// Integer division truncates toward zero, so a negative remainder takes one more off: -3 / 2 is
// -1, but gives -2 here. The divisor must be positive.
long long FloorDiv(long long n, long long nDivisor) {
    return n / nDivisor - (n % nDivisor < 0 ? 1 : 0);
}

} // namespace

void CMapZoom::SetLevel(int nLevel) {
    m_nLevel = std::clamp(nLevel, 0, nLevels - 1);
}

long long CMapZoom::ToDevice(long long nMap) const {
    // A ceiling made from a floor: at Out() 8, map pixel 9 gives -FloorDiv(-9, 8) = 2.
    return -FloorDiv(-nMap * In(), Out());
}

long long CMapZoom::ToMap(long long nDevice) const {
    return FloorDiv(nDevice * Out(), In());
}

CSize CMapZoom::ToDevice(CSize sizeMap) const {
    const auto held = [this](int n) {
        return int(std::clamp(ToDevice(n), 0LL, (long long)INT_MAX));
    };
    return CSize(held(sizeMap.cx), held(sizeMap.cy));
}

const std::vector<std::unique_ptr<CImage>>& CMapZoom::Phases(Prepared& prepared,
                                                             const CImage& image, int nPhases) {
    if (prepared.nLevel != m_nLevel || prepared.nImageKey != image.CacheKey()) {
        prepared.phases.clear();
        for (int nPhaseY = 0; nPhaseY < nPhases; ++nPhaseY)
            for (int nPhaseX = 0; nPhaseX < nPhases; ++nPhaseX)
                prepared.phases.push_back(image.Sampled(Out(), nPhaseX, nPhaseY));
        prepared.nLevel = m_nLevel;
        prepared.nImageKey = image.CacheKey();
    }
    return prepared.phases;
}

const CImage& CMapZoom::SampledTileset(const CImage& tileset, int nPhaseX, int nPhaseY) {
    // Phases are stored row by row: at Out() 4, phase (1, 2) is entry 9.
    return *Phases(m_tileset, tileset, Out())[std::size_t(nPhaseY * Out() + nPhaseX)];
}

const CImage& CMapZoom::SampledWallpaper(const CImage& wallpaper) {
    return *Phases(m_wallpaper, wallpaper, 1).front();
}
