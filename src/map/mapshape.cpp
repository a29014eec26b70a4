/*
 * Tests a map's shape step by step and returns the reason for the first failure, or an empty
 * string when every test passes. The order matters, as later products rely on counts already known
 * not to be negative. Each text starts with "its" so that a caller can put its own words in front.
 */
#include "mapshape.h"

#include "cellarray.h"

#include <cstdint>
#include <limits>

CString CMapShape::Problem() const {
    if (nCellWidth < 1)
        return QStringLiteral("its cell width %1 is below 1.").arg(nCellWidth);
    if (nCellHeight < 1)
        return QStringLiteral("its cell height %1 is below 1.").arg(nCellHeight);
    const struct {
        int nValue;
        const char* pszName;
    } counts[] = {{nTileCols, "tileset column"},
                  {nTileRows, "tileset row"},
                  {nMapCols, "map column"},
                  {nMapRows, "map row"}};
    for (const auto& count : counts) {
        if (count.nValue < 0)
            return QStringLiteral("its %1 count %2 is negative.")
                .arg(QLatin1String(count.pszName))
                .arg(count.nValue);
    }
    // Widened before multiplying: 65536 x 65536 would overflow an int. A count of zero passes,
    // giving 0 tiles.
    const std::int64_t nTiles = std::int64_t(nTileCols) * nTileRows;
    if (nTiles > 255)
        return QStringLiteral("its tileset has %1 tiles (%2 x %3); at most 255 are allowed.")
            .arg(nTiles)
            .arg(nTileCols)
            .arg(nTileRows);
    constexpr std::int64_t nMaxPixels = std::numeric_limits<int>::max();
    // With 16-pixel cells, 134217727 columns make 2147483632 pixels and pass; one column more
    // makes 2147483648 and fails.
    if (std::int64_t(nMapCols) * nCellWidth > nMaxPixels ||
        std::int64_t(nMapRows) * nCellHeight > nMaxPixels)
        return QStringLiteral("its map of %1 x %2 cells of %3 x %4 pixels is too large to draw.")
            .arg(nMapCols)
            .arg(nMapRows)
            .arg(nCellWidth)
            .arg(nCellHeight);
    // The pixel test bounds each side alone, not the number of cells they make together.
    if (!IsAllocatableCellCount(nMapCols, nMapRows))
        return QStringLiteral("its map of %1 x %2 cells is too large to hold in memory.")
            .arg(nMapCols)
            .arg(nMapRows);
    return {};
}
