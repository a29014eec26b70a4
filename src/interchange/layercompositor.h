#pragma once

#include "tiledmap.h"
#include "tilesource.h"

#include <QImage>

#include <unordered_map>
#include <vector>

// A tile layer as it is drawn: its opacity, offset and tint, with those of its groups
// applied.
struct CDrawnLayer {
    const CTiledLayer* pLayer = nullptr;
    double fOpacity = 1;
    QPoint offset; // in pixels
    std::optional<QRgb> tint;
};

// Draws runs of consecutive tile layers cell by cell, as Tiled draws them: each tile at
// its cell's bottom-left corner plus the tileset's and the layer's offsets, so that a tile
// larger than the cell or moved reaches into other cells, in the map's render order, with
// the layer's opacity and tint. Cells that the same tiles reach in the same way share a node, and
// each node is drawn once, so a map of a few tiles repeated is quick to draw whatever its
// size.
class CLayerCompositor {
public:
    CLayerCompositor(const CTiledMap& map, std::vector<CDrawnLayer> layers, CTileSource& tiles);

    int LayerCount() const { return int(m_layers.size()); }
    const CDrawnLayer& Layer(int n) const { return m_layers[std::size_t(n)].drawn; }
    // Whether layer n draws translucent pixels: its opacity, its tint or its tiles'.
    bool IsTranslucent(int n) const;
    // The node of every cell of part (row by row) for the layers nFirst to nLast.
    void Group(int nFirst, int nLast, const QRect& part, std::vector<quint32>& cells);
    // Lays layer n over cells, the nodes of part's cells for the run from layer nFirst to
    // layer n - 1 (all nFirst for an empty run).
    void Extend(int nFirst, int n, const QRect& part, std::vector<quint32>& cells);
    // Whether a node draws nothing at all, without drawing it.
    bool IsEmpty(quint32 nNode) const { return m_nodes[nNode].bEmpty; }
    // A node's picture: the cell, premultiplied, transparent where nothing is drawn.
    QImage Render(quint32 nNode) const;

private:
    struct CDrawing {
        DWORD dwGid;
        int dx; // from the cell's top-left corner
        int dy;
    };
    struct CLayerCells {
        CDrawnLayer drawn;
        // Per cell: 0 for nothing, else for an aligned layer the gid (every tile of the
        // layer exactly covers its own cell) or 1 + the index of its list of drawings.
        std::vector<quint32> lids;
        bool bAligned = true;
        std::vector<std::vector<CDrawing>> lists;
    };
    struct CNode {
        quint32 nParent;
        quint32 nLid;
        int nLayer;
        bool bEmpty;
    };

    void ReadLayer(CLayerCells& layer);
    // The picture cell i of a layer draws, or nullptr for none; bCount counts a tile its
    // tileset does not have.
    const CTileSource::CPicture* PictureAt(const CTiledLayer& tiled, std::size_t i, bool bCount);
    // Whether every tile of the layer exactly covers its own cell.
    bool IsAligned(const CLayerCells& layer);
    // Every drawing of the layer with the cell it reaches, by cell and in the render order.
    std::vector<std::pair<std::size_t, CDrawing>> ReachedCells(const CLayerCells& layer);
    // Gives the cells their lists of drawings, each different list kept once.
    void ListDrawings(CLayerCells& layer,
                      const std::vector<std::pair<std::size_t, CDrawing>>& reached);
    void Draw(QPainter& painter, const CLayerCells& layer, quint32 nLid) const;

    const CTiledMap& m_map;
    CTileSource& m_tiles;
    std::vector<CLayerCells> m_layers;
    std::vector<CNode> m_nodes; // the first LayerCount() are the roots, one per first layer
    std::unordered_map<quint64, quint32> m_nodeIndex;
};
