/*
 * Gives each cell of a run of layers a tile id from the atlas, drawing a compositor node once at
 * most. The compositor fills m_cells with node numbers, and Id turns a node into a tile id that it
 * keeps in m_ids for Cells and Tally alike. That table does not record bBase, so it relies on base
 * and keyed runs never sharing a node.
 */
#include "runpictures.h"

#include <algorithm>

namespace {

bool HasTranslucentPixels(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(p[x]) != 0 && qAlpha(p[x]) != 255)
                return true;
    }
    return false;
}

std::vector<quint32> Distinct(const std::vector<quint32>& ids) {
    std::vector<quint32> distinct = ids;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // After sorting, 0 can stand only at the front; it means an empty cell and needs no tile.
    if (!distinct.empty() && distinct.front() == 0)
        distinct.erase(distinct.begin());
    return distinct;
}

} // namespace

void CRunPictures::Cells(int nFirst, int nLast, std::vector<quint32>& ids) {
    if (nFirst > nLast) {
        ids.assign(std::size_t(m_part.width()) * std::size_t(m_part.height()), 0);
        return;
    }
    m_compositor.Group(nFirst, nLast, m_part, m_cells);
    ids.resize(m_cells.size());
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        ids[i] = Id(m_cells[i], nFirst == 0);
}

std::vector<CRunPictures::CTally> CRunPictures::Tally(int nFirst, const std::vector<int>& ends) {
    std::vector<CTally> tallies;
    m_cells.assign(std::size_t(m_part.width()) * std::size_t(m_part.height()), quint32(nFirst));
    std::vector<quint32> ids(m_cells.size());
    int n = nFirst;
    for (const int nEnd : ends) {
        for (; n < nEnd; ++n)
            m_compositor.Extend(nFirst, n, m_part, m_cells);
        CTally tally;
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            ids[i] = Id(m_cells[i], nFirst == 0);
            // Must follow Id, which sizes m_translucent and sets the node's flag.
            tally.nTranslucentCells += m_translucent[m_cells[i]];
        }
        tally.distinct = Distinct(ids);
        tallies.push_back(std::move(tally));
    }
    return tallies;
}

quint32 CRunPictures::Id(quint32 nNode, bool bBase) {
    if (nNode >= m_ids.size()) {
        // At least doubles, so growth stays rare: node 100 in a table of 64 gives max(101, 128) =
        // 128.
        const std::size_t nSize = std::max<std::size_t>(nNode + 1, m_ids.size() * 2);
        m_ids.resize(nSize, nUnknown);
        m_translucent.resize(nSize, false);
    }
    quint32& nId = m_ids[nNode];
    if (nId != nUnknown)
        return nId;
    if (m_compositor.IsEmpty(nNode) && (!bBase || !m_bBackground)) {
        nId = 0;
    } else if (bBase) {
        nId = m_atlas.AddOpaque(m_compositor.Render(nNode), m_rgbBackground);
    } else {
        const QImage picture = m_compositor.Render(nNode);
        m_translucent[nNode] = HasTranslucentPixels(picture);
        nId = m_atlas.AddKeyed(picture);
    }
    return nId;
}
