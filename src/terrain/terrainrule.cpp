#include "terrainrule.h"

unsigned CTerrainRule::BlobCase(unsigned nNeighbours) {
    const struct {
        unsigned nCorner, nEdges;
    } corners[] = {{BLOB_NE, BLOB_N | BLOB_E},
                   {BLOB_SE, BLOB_S | BLOB_E},
                   {BLOB_SW, BLOB_S | BLOB_W},
                   {BLOB_NW, BLOB_N | BLOB_W}};
    for (const auto& corner : corners)
        if ((nNeighbours & corner.nEdges) != corner.nEdges)
            nNeighbours &= ~corner.nCorner;
    return nNeighbours;
}
