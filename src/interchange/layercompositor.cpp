/*
 * Reduces the drawn layers to numbers per cell, so that cells can be compared without painting
 * them. The constructor gives each cell of each layer a number, 0 where nothing is drawn: the tile
 * itself in an aligned layer, otherwise an entry in the layer's lists of drawings. Group and
 * Extend then stack a run of layers over a part of the map, giving each cell a node that links to
 * the node beneath it. Nodes are kept in m_nodes and found again through m_nodeIndex across runs
 * and parts. Render follows the links to paint a node's picture.
 */
#include "layercompositor.h"

#include "interchangeexception.h"
#include "tiledmapping.h"
#include "tilesource.h"

#include <QPainter>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// The most drawings of tiles into cells a map may need: tiles far larger than the cells
// reach into many.
constexpr qint64 nMaxDrawings = qint64(1) << 26;

} // namespace

CLayerCompositor::CLayerCompositor(const CTiledMap& map, std::vector<CDrawnLayer> layers,
                                   CTileSource& tiles)
    : m_map(map), m_tiles(tiles) {
    for (const CDrawnLayer& drawn : layers) {
        m_layers.emplace_back();
        m_layers.back().drawn = drawn;
        ReadLayer(m_layers.back());
    }
    // Node n is the empty start of a run whose first layer is n. These roots must come before all
    // other nodes: Group uses nFirst itself as a node number, and Render stops at numbers below
    // LayerCount().
    for (int n = 0; n < LayerCount(); ++n)
        m_nodes.push_back({0, 0, n - 1, true});
}

// Expects a gid other than 0 and returns nullptr when the tile has no picture. ReadLayer goes over
// the gids twice, so bCount is set on the second pass only, and a missing picture is counted once
// per cell.
const CTileSource::CPicture* CLayerCompositor::PictureAt(const CTiledLayer& tiled, std::size_t i,
                                                         bool bCount) {
    try {
        const CTileSource::CPicture& p = m_tiles.Picture(tiled.gids[i]);
        if (p.image.isNull()) {
            if (bCount)
                m_tiles.CountMissing(m_tiles.TilesetOf(tiled.gids[i]));
            return nullptr;
        }
        return &p;
    } catch (const CInterchangeException& e) {
        // Turns the index back into a cell for the message: index 25 in a map 10 wide is cell (5,
        // 2), before the origin is added. The minimum of 1 avoids a division by zero.
        const qint64 nWidth = std::max(m_map.nWidth, 1);
        Refuse(QStringLiteral("%1, cell (%2, %3)")
                   .arg(tiled.strWhere)
                   .arg(qint64(i) % nWidth + m_map.origin.x())
                   .arg(qint64(i) / nWidth + m_map.origin.y()),
               e.GetErrorMessage());
    }
}

// One tile of another size, or one shifted off its cell, sends the whole layer the longer way
// through lists of drawings. Tiles without a picture have no say, so a layer with nothing to draw
// is aligned.
bool CLayerCompositor::IsAligned(const CLayerCells& layer) {
    const CTiledLayer& tiled = *layer.drawn.pLayer;
    const QSize cell(m_map.nTileWidth, m_map.nTileHeight);
    for (std::size_t i = 0; i < tiled.gids.size(); ++i) {
        if (tiled.gids[i] == 0)
            continue;
        const CTileSource::CPicture* p = PictureAt(tiled, i, false);
        if (p && (p->image.size() != cell || !p->offset.isNull() || !layer.drawn.offset.isNull() ||
                  (p->bDiagonal && p->sizeTile.width() != p->sizeTile.height())))
            return false;
    }
    return true;
}

void CLayerCompositor::ReadLayer(CLayerCells& layer) {
    const CTiledLayer& tiled = *layer.drawn.pLayer;
    layer.lids.assign(tiled.gids.size(), 0);
    layer.bAligned = IsAligned(layer);
    if (layer.bAligned) {
        // The masked bit is dropped so that gids differing only in it count as one tile. Cells
        // whose picture is missing keep 0, like empty ones.
        for (std::size_t i = 0; i < tiled.gids.size(); ++i)
            if (tiled.gids[i] != 0 && PictureAt(tiled, i, true))
                layer.lids[i] = tiled.gids[i] & ~TiledMapping::GID_ROTATED_HEXAGONAL_120;
        return;
    }
    ListDrawings(layer, ReachedCells(layer));
}

// Finds the cells each tile touches. Tiles stand on the bottom left of their cell, so tall ones
// reach upwards: with 16 x 16 cells, a 16 x 32 tile in cell (2, 3) has its top at 64 - 32 = 32 and
// touches rows 2 and 3.
std::vector<std::pair<std::size_t, CLayerCompositor::CDrawing>>
CLayerCompositor::ReachedCells(const CLayerCells& layer) {
    const CTiledLayer& tiled = *layer.drawn.pLayer;
    const int nWidth = m_map.nWidth, nHeight = m_map.nHeight;
    const int tw = m_map.nTileWidth, th = m_map.nTileHeight;
    // The visiting order decides which of two overlapping tiles lies on top, as later ones are
    // painted over earlier ones. Any other order than left or up runs to the right and down.
    const bool bLeft = m_map.strRenderOrder.startsWith(QLatin1String("left"));
    const bool bUp = m_map.strRenderOrder.endsWith(QLatin1String("up"));
    std::vector<std::pair<std::size_t, CDrawing>> reached;
    for (int yy = 0; yy < nHeight; ++yy) {
        const int y = bUp ? nHeight - 1 - yy : yy;
        for (int xx = 0; xx < nWidth; ++xx) {
            const int x = bLeft ? nWidth - 1 - xx : xx;
            const std::size_t i = std::size_t(y) * std::size_t(nWidth) + std::size_t(x);
            if (tiled.gids[i] == 0)
                continue;
            const CTileSource::CPicture* p = PictureAt(tiled, i, true);
            if (!p)
                continue;
            const QSize size = p->image.size();
            const qint64 nLeft =
                qint64(x) * tw + layer.drawn.offset.x() + p->offset.x() +
                (p->bDiagonal ? (p->sizeTile.width() - p->sizeTile.height()) / 2 : 0);
            const qint64 nTop =
                (qint64(y) + 1) * th + layer.drawn.offset.y() + p->offset.y() - size.height();
            // Rounding down matters left of and above the map: a tile whose last pixel column is
            // -1 must end in column -1 and be dropped, where plain division would put it in column
            // 0.
            const qint64 nCol0 = std::max<qint64>(0, FloorDiv(nLeft, tw));
            const qint64 nCol1 =
                std::min<qint64>(nWidth - 1, FloorDiv(nLeft + size.width() - 1, tw));
            const qint64 nRow0 = std::max<qint64>(0, FloorDiv(nTop, th));
            const qint64 nRow1 =
                std::min<qint64>(nHeight - 1, FloorDiv(nTop + size.height() - 1, th));
            if (nCol0 > nCol1 || nRow0 > nRow1)
                continue;
            // Tested before the entries are added, so the list cannot grow past the limit first.
            // The limit holds for each layer by itself.
            if (qint64(reached.size()) + (nCol1 - nCol0 + 1) * (nRow1 - nRow0 + 1) > nMaxDrawings)
                Refuse(tiled.strWhere,
                       QStringLiteral("its tiles reach into more than %1 cells all told.")
                           .arg(nMaxDrawings));
            const DWORD dwGid = tiled.gids[i] & ~TiledMapping::GID_ROTATED_HEXAGONAL_120;
            // Each entry holds the picture's position relative to the cell touched. The 16 x 32
            // tile above gets dy 0 in row 2 and 32 - 48 = -16 in row 3. The stable sort below
            // keeps the visiting order within a cell.
            for (qint64 r = nRow0; r <= nRow1; ++r)
                for (qint64 c = nCol0; c <= nCol1; ++c)
                    reached.push_back({std::size_t(r) * std::size_t(nWidth) + std::size_t(c),
                                       {dwGid, int(nLeft - c * tw), int(nTop - r * th)}});
        }
    }
    // Each cell's drawings in the render order.
    std::stable_sort(reached.begin(), reached.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return reached;
}

// Needs reached sorted by cell, since it gathers neighbouring entries. Cells with the same
// drawings in the same order share one list; another order makes another list, because overlaps
// would look different.
void CLayerCompositor::ListDrawings(CLayerCells& layer,
                                    const std::vector<std::pair<std::size_t, CDrawing>>& reached) {
    std::map<std::vector<std::tuple<DWORD, int, int>>, quint32> lists;
    for (std::size_t k = 0; k < reached.size();) {
        const std::size_t nCell = reached[k].first;
        std::vector<std::tuple<DWORD, int, int>> key;
        std::vector<CDrawing> list;
        for (; k < reached.size() && reached[k].first == nCell; ++k) {
            const CDrawing& d = reached[k].second;
            key.emplace_back(d.dwGid, d.dx, d.dy);
            list.push_back(d);
        }
        // Numbers start at 1 because 0 means an empty cell; list k is stored at index k - 1.
        const auto [it, bNew] = lists.emplace(std::move(key), quint32(layer.lists.size() + 1));
        if (bNew)
            layer.lists.push_back(std::move(list));
        layer.lids[nCell] = it->second;
    }
}

// Starts every cell at the root of nFirst and adds the layers from the bottom up. If nLast is
// below nFirst, the cells stay at the empty root.
void CLayerCompositor::Group(int nFirst, int nLast, const QRect& part,
                             std::vector<quint32>& cells) {
    cells.assign(std::size_t(part.width()) * std::size_t(part.height()), quint32(nFirst));
    for (int n = nFirst; n <= nLast; ++n)
        Extend(nFirst, n, part, cells);
}

void CLayerCompositor::Extend(int nFirst, int n, const QRect& part, std::vector<quint32>& cells) {
    const CLayerCells& layer = m_layers[std::size_t(n)];
    const std::vector<quint32>& lids = layer.lids;
    // An opaque tile that fills its cell hides whatever lies beneath: cells showing it
    // share one node of the run, whatever their layers below.
    // (A tinted layer's tiles draw other pictures than the same tiles elsewhere.)
    const bool bMayCover = layer.bAligned && layer.drawn.fOpacity >= 1 && !layer.drawn.tint;
    // Ordinary keys hold the parent's node number, counted up from 0, in the high half. Covering
    // tiles use the inverse of nFirst there, 0xFFFFFFFF for 0 and 0xFFFFFFFE for 1, which keeps
    // the two kinds apart.
    const quint64 nCoverKey = quint64(~quint32(nFirst)) << 32;
    // Runs of equal cells are common: look each up once.
    quint64 nLastKey = ~quint64(0);
    quint32 nLastNode = 0;
    quint32 nLastLid = 0;
    bool bLastCovers = false;
    std::size_t i = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        // The lids cover the whole map but cells only the part, so the two are indexed separately.
        // The part must lie within the map.
        const quint32* pLids =
            lids.data() + std::size_t(y) * std::size_t(m_map.nWidth) + std::size_t(part.left());
        for (int x = 0; x < part.width(); ++x, ++i) {
            const quint32 nLid = pLids[x];
            if (nLid != nLastLid) {
                nLastLid = nLid;
                // bMayCover has to be tested first: only in an aligned layer is the number a gid
                // that Picture can look up.
                bLastCovers = bMayCover && nLid != 0 && m_tiles.Picture(nLid).bOpaque;
            }
            const bool bCovers = nLid != 0 && bLastCovers;
            // A covering tile hangs directly from the run's root, so Render does not paint what it
            // hides.
            const quint32 nParent = bCovers ? quint32(nFirst) : cells[i];
            const quint64 nKey = bCovers ? (nCoverKey | nLid) : (quint64(nParent) << 32 | nLid);
            if (nKey != nLastKey) {
                const auto [it, bNew] = m_nodeIndex.emplace(nKey, quint32(m_nodes.size()));
                // The index has just promised the current size as this node's number, so the node
                // must be added at once. It is empty only if nothing is drawn here or in any layer
                // of the run below.
                if (bNew)
                    m_nodes.push_back({nParent, nLid, n, m_nodes[nParent].bEmpty && nLid == 0});
                nLastKey = nKey;
                nLastNode = it->second;
            }
            cells[i] = nLastNode;
        }
    }
}

// Looks at the layer over the whole map, not at one part.
bool CLayerCompositor::IsTranslucent(int n) const {
    const CLayerCells& layer = m_layers[std::size_t(n)];
    if (layer.drawn.fOpacity < 1 || (layer.drawn.tint && qAlpha(*layer.drawn.tint) < 255))
        return true;
    if (layer.bAligned)
        return std::any_of(layer.lids.begin(), layer.lids.end(), [&](quint32 nLid) {
            return nLid != 0 && m_tiles.Picture(nLid).bTranslucent;
        });
    for (const std::vector<CDrawing>& list : layer.lists)
        for (const CDrawing& d : list)
            if (m_tiles.Picture(d.dwGid).bTranslucent)
                return true;
    return false;
}

// nLid must not be 0, as the list lookup subtracts 1; Render skips such nodes.
void CLayerCompositor::Draw(QPainter& painter, const CLayerCells& layer, quint32 nLid) const {
    painter.setOpacity(layer.drawn.fOpacity);
    if (layer.bAligned) {
        painter.drawImage(0, 0, m_tiles.Tinted(nLid, layer.drawn.tint));
        return;
    }
    // The image is one cell large and clips the rest: a dy of -16 shows the lower half of a tile
    // 32 high.
    for (const CDrawing& d : layer.lists[nLid - 1])
        painter.drawImage(d.dx, d.dy, m_tiles.Tinted(d.dwGid, layer.drawn.tint));
}

QImage CLayerCompositor::Render(quint32 nNode) const {
    std::vector<const CNode*> chain;
    // The chain is gathered from the top layer down and painted in reverse, so that upper layers
    // cover lower ones. A root gives an empty chain and a transparent picture.
    for (quint32 n = nNode; n >= quint32(LayerCount()); n = m_nodes[n].nParent)
        chain.push_back(&m_nodes[n]);
    QImage image(m_map.nTileWidth, m_map.nTileHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before tiles are blended onto it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->nLid != 0)
            Draw(painter, m_layers[std::size_t((*it)->nLayer)], (*it)->nLid);
    return image;
}
