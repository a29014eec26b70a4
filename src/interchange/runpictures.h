#pragma once

#include "layercompositor.h"
#include "tileatlas.h"

#include <limits>
#include <vector>

// The pictures of runs of drawn layers, cell by cell, as tile ids of one atlas: the run
// from layer 0 is the base layer, drawn over the background; any other is keyed.
class CRunPictures {
public:
    // bBackground: whether a base cell where nothing is drawn shows the background (else it
    // stays empty).
    // The pictures of the cells of part (in the map's cells), row by row.
    CRunPictures(CLayerCompositor& compositor, CTileAtlas& atlas, QRgb rgbBackground,
                 bool bBackground, const QRect& part)
        : m_compositor(compositor), m_atlas(atlas), m_rgbBackground(rgbBackground),
          m_bBackground(bBackground), m_part(part) {}

    // The tile id of every cell for the layers nFirst to nLast (none when nFirst > nLast).
    void Cells(int nFirst, int nLast, std::vector<quint32>& ids);

    // What a run needs: its different tile ids (but 0), ascending, and how many of its
    // cells lose translucent pixels to the key (none in the base run).
    struct CTally {
        std::vector<quint32> distinct;
        qint64 nTranslucentCells = 0;
    };
    // The tallies of the runs from layer nFirst to each of ends, the layers after them,
    // ascending: the run grows one layer at a time.
    std::vector<CTally> Tally(int nFirst, const std::vector<int>& ends);

private:
    quint32 Id(quint32 nNode, bool bBase);

    static constexpr quint32 nUnknown = std::numeric_limits<quint32>::max();
    CLayerCompositor& m_compositor;
    CTileAtlas& m_atlas;
    QRgb m_rgbBackground;
    bool m_bBackground;
    QRect m_part;
    std::vector<quint32> m_cells;
    std::vector<quint32> m_ids;      // by node
    std::vector<bool> m_translucent; // by node: a keyed picture with translucent pixels
};
