#pragma once

#include "terrainrule.h"
#include "wintypes.h"

#include <QByteArray>
#include <QStringList>

#include <array>
#include <vector>

// The terrain rules of one tileset, read from its rules file (the format is in
// docs/terrain-rules.md), in file order and indexed by the value of the cell they are
// matched on, so that a cell tests only the rules that can apply to it.
class CTerrainRules {
public:
    // The version of the rules file this program reads and writes.
    static constexpr int VERSION = 1;

    // Replaces the rules with those of the file's bytes, for a tileset of nTileCols x
    // nTileRows tiles; strFileName names the file in the messages. A rule with a fault is
    // left out and the others kept; a file that is damaged as a whole, of a newer version or
    // for another tile grid leaves no rules. Returns one message per fault, each naming the
    // file and the line.
    QStringList Read(const QByteArray& bytes, const CString& strFileName, int nTileCols,
                     int nTileRows);

    bool IsEmpty() const { return m_rules.empty(); }
    const std::vector<CTerrainRule>& Rules() const { return m_rules; }
    // The indices in Rules() of those that can apply to a cell of attribute nValue, in order.
    const std::vector<int>& RulesFor(BYTE nValue) const { return m_byCentre[nValue]; }
    // How far from a cell whose attribute changed the rules can change tiles.
    int Reach() const { return m_nReach; }

private:
    std::vector<CTerrainRule> m_rules;
    std::array<std::vector<int>, 256> m_byCentre;
    int m_nReach = 0;
};
