/*
 * Decides how the imported cells are divided among work files. The constructor does all the work
 * in a fixed order: first the area, then the number of baked layers, then the grid, because each
 * step counts tiles with the results of the one before. The counts come from the converter's
 * TilesNeeded, so no tileset is drawn while grids are tried. What remains afterwards is the list
 * of parts, row by row, and the warnings.
 */
#include "importparts.h"

#include "tiledmap.h"

#include <algorithm>

namespace {

constexpr std::size_t nMaxTiles = 255;
// The most parts an automatic split tries.
constexpr int nMaxParts = 64;

QString CellsText(const QRect& rect) {
    return QStringLiteral("%1 x %2 cells from cell (%3, %4)")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.left())
        .arg(rect.top());
}

} // namespace

CImportParts::CImportParts(CDrawnConverter& converter, const CImportOptions& options,
                           const QPoint& origin, const QString& strSaveName)
    : m_converter(converter), m_strSaveName(strSaveName) {
    const QRect area = Area(options, origin);
    if (options.region)
        m_warnings
            << QStringLiteral("Only the region of %1 is imported.").arg(CellsText(*options.region));
    // Automatic baking is measured on the undivided area, so an automatic split that follows finds
    // that one part is enough.
    const int nBaked = BakedLayers(options, area);
    if (options.bSplitAuto) {
        const std::optional<QSize> grid = FewestParts(converter, area, nBaked);
        if (!grid)
            Refuse(QStringLiteral("the map"),
                   QStringLiteral("split into %1 parts, a part still needs more than %2 "
                                  "different tiles.")
                       .arg(nMaxParts)
                       .arg(nMaxTiles));
        m_parts = Grid(area, *grid, nBaked, strSaveName);
    } else if (options.split.isValid()) {
        // A grid with more columns or rows than cells would leave some parts without cells. A
        // split of 0 x 0 counts as valid for QSize and is refused here too.
        if (options.split.width() < 1 || options.split.height() < 1 ||
            options.split.width() > area.width() || options.split.height() > area.height())
            Refuse(QStringLiteral("the split"),
                   QStringLiteral("%1 x %2 parts do not fit the %3 x %4 cells imported.")
                       .arg(options.split.width())
                       .arg(options.split.height())
                       .arg(area.width())
                       .arg(area.height()));
        m_parts = Grid(area, options.split, nBaked, strSaveName);
        std::size_t nTiles = 0;
        if (const CPart* pPart = FirstTooLarge(converter, m_parts, &nTiles))
            Refuse(QStringLiteral("part r%1c%2 (%3)")
                       .arg(pPart->nRow)
                       .arg(pPart->nCol)
                       .arg(CellsText(pPart->cells)),
                   QStringLiteral("it needs %1 different tiles; a work file holds at most %2.")
                       .arg(nTiles)
                       .arg(nMaxTiles));
    } else {
        // No tiles are counted on this path; the area becomes one part whatever it needs.
        m_parts = Grid(area, QSize(1, 1), nBaked, strSaveName);
    }
    // A split of 1 x 1 that was asked for still counts as split and keeps its -r1c1 name. An
    // automatic split that ends with one part does not, and gets the plain name back below.
    m_bSplit = m_parts.size() > 1 || options.split.isValid();
    if (!m_bSplit) {
        m_parts.front().strSaveName = strSaveName;
        if (options.bSplitAuto)
            m_warnings << QStringLiteral("The map fits in one work file; it is not split.");
    }
}

QRect CImportParts::Area(const CImportOptions& options, const QPoint& origin) const {
    const QRect cells = m_converter.Cells();
    if (!options.region)
        return cells;
    // The region is given in the map's own coordinates, while Cells() counts from the top-left
    // cell. With the origin at (-16, 0), a region starting at (-10, 4) becomes an area starting at
    // (6, 4).
    const QRect area = options.region->translated(-origin);
    if (area.isEmpty() || !cells.contains(area))
        Refuse(QStringLiteral("the region"),
               QStringLiteral("its %1 are not all within the map's %2.")
                   .arg(CellsText(*options.region), CellsText(cells.translated(origin))));
    return area;
}

// Automatic baking takes precedence over a given number. Baking exactly as many layers as are
// drawn is allowed and leaves no tile layers.
int CImportParts::BakedLayers(const CImportOptions& options, const QRect& area) {
    if (options.bBakeAuto)
        return FewestBaked(m_converter, area);
    if (options.nBakeBottom > m_converter.LayerCount())
        Refuse(QStringLiteral("the map"), QStringLiteral("it draws %1 tile layers; %2 cannot be "
                                                         "baked.")
                                              .arg(m_converter.LayerCount())
                                              .arg(options.nBakeBottom));
    return options.nBakeBottom;
}

int CImportParts::FewestBaked(CDrawnConverter& converter, const QRect& area) {
    // Baking every layer always fits: no tiles are left.
    const int nLayers = converter.LayerCount();
    // Counting up from 0 makes the first number that fits the smallest, and bakes nothing when the
    // area fits already.
    for (int n = 0; n < nLayers; ++n)
        if (converter.TilesNeeded({area, {}, n}) <= nMaxTiles)
            return n;
    return nLayers;
}

std::vector<CImportParts::CPart> CImportParts::Grid(const QRect& area, QSize grid, int nBaked,
                                                    const QString& strSaveName) {
    const int nCols = grid.width(), nRows = grid.height();
    std::vector<CPart> parts;
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nCols; ++c) {
            // Both edges come from the same formula, so neighbours meet without gap or overlap and
            // sizes differ by at most one cell. Ten columns of cells in 3 parts are cut at 0, 3, 6
            // and 10, giving widths 3, 3 and 4. The product is taken in 64 bits so that it cannot
            // overflow.
            const int x0 = area.left() + int(qint64(c) * area.width() / nCols);
            const int x1 = area.left() + int(qint64(c + 1) * area.width() / nCols);
            const int y0 = area.top() + int(qint64(r) * area.height() / nRows);
            const int y1 = area.top() + int(qint64(r + 1) * area.height() / nRows);
            CPart part;
            part.cells = QRect(x0, y0, x1 - x0, y1 - y0);
            part.nBakedLayers = nBaked;
            part.nRow = r + 1;
            part.nCol = c + 1;
            part.strSaveName = QStringLiteral("%1-r%2c%3").arg(strSaveName).arg(r + 1).arg(c + 1);
            parts.push_back(std::move(part));
        }
    return parts;
}

// Stops at the first part over the limit and writes *pnTiles only then. The pointer returned leads
// into parts, so it may be used only while that vector lives.
const CImportParts::CPart* CImportParts::FirstTooLarge(CDrawnConverter& converter,
                                                       const std::vector<CPart>& parts,
                                                       std::size_t* pnTiles) {
    for (const CPart& part : parts) {
        const std::size_t nTiles = converter.TilesNeeded(part);
        if (nTiles > nMaxTiles) {
            *pnTiles = nTiles;
            return &part;
        }
    }
    return nullptr;
}

std::optional<QSize> CImportParts::FewestParts(CDrawnConverter& converter, const QRect& area,
                                               int nBaked) {
    std::size_t nTiles = 0;
    // The number of parts grows from 1, so the first grid whose parts all fit is one of the fewest
    // parts.
    for (int nParts = 1; nParts <= nMaxParts; ++nParts) {
        // Every grid of that many parts, those of the squarest parts first: a long map is
        // cut across its long side.
        std::vector<std::pair<double, QSize>> grids;
        for (int nCols = 1; nCols <= nParts; ++nCols) {
            const int nRows = nParts / nCols;
            // Skips column counts that do not divide nParts (4 columns of 6 parts) and grids finer
            // than the cells, which Grid would cut into empty parts.
            if (nCols * nRows != nParts || nCols > area.width() || nRows > area.height())
                continue;
            // The larger of the two ratios is 1 for a square part and grows as it gets longer
            // either way. An area of 100 x 20 cut into 5 columns has parts of 20 x 20, rated 1;
            // cut into 5 rows, parts of 100 x 4, rated 25.
            const double w = double(area.width()) / nCols, h = double(area.height()) / nRows;
            grids.push_back({std::max(w / h, h / w), QSize(nCols, nRows)});
        }
        // On a tie the grid with fewer columns stays first: a square area in two parts is tried as
        // two rows before two columns.
        std::stable_sort(grids.begin(), grids.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [fAspect, grid] : grids)
            if (!FirstTooLarge(converter, Grid(area, grid, nBaked, {}), &nTiles))
                return grid;
    }
    return std::nullopt;
}
