/*
 * Translates a rule between the form used for matching and the form a person reads or edits.
 * Matching wants running weight sums, a table of admitted centre values and a ready reach;
 * SetCondition and SetWeightedTiles keep these in step, and ConditionText and WeightedTiles turn
 * them back. BlobCase and CaseName deal with the case bits that index the tiles.
 */
#include "terrainrule.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

unsigned CTerrainRule::BlobCase(unsigned nNeighbours) {
    const struct {
        unsigned nCorner, nEdges;
    } corners[] = {{BLOB_NE, BLOB_N | BLOB_E},
                   {BLOB_SE, BLOB_S | BLOB_E},
                   {BLOB_SW, BLOB_S | BLOB_W},
                   {BLOB_NW, BLOB_N | BLOB_W}};
    // N, NE and SE are 1 + 2 + 8 = 11. Without E neither corner has both its edges, so both are
    // cleared and case 1 remains.
    for (const auto& corner : corners)
        if ((nNeighbours & corner.nEdges) != corner.nEdges)
            nNeighbours &= ~corner.nCorner;
    return nNeighbours;
}

CString CTerrainRule::CaseName(Kind kind, unsigned nCase) {
    // The word at index i names bit 1 << i, so the order must follow the case constants: edge case
    // 6 is "E S".
    const QStringList directions = kind == Kind::Blob
                                       ? QStringList{"N", "NE", "E", "SE", "S", "SW", "W", "NW"}
                                       : QStringList{"N", "E", "S", "W"};
    QStringList words;
    for (int i = 0; i < int(directions.size()); ++i)
        if (nCase & (1u << i))
            words << directions[i];
    return words.isEmpty() ? QStringLiteral("none") : words.join(QLatin1Char(' '));
}

CString CTerrainRule::ConditionText(int nDx, int nDy) const {
    if (nDx == 0 && nDy == 0) {
        const auto nAdmitted = std::count(m_centreAdmits.begin(), m_centreAdmits.end(), true);
        // One admitted value reads as "N"; 255 admitted means a single one refused, "!N". The
        // search then looks for that odd one out.
        if (nAdmitted == 1 || nAdmitted == 255) {
            const bool bIs = nAdmitted == 1;
            const auto it = std::find(m_centreAdmits.begin(), m_centreAdmits.end(), bIs);
            const int nValue = int(it - m_centreAdmits.begin());
            return bIs ? QString::number(nValue) : QStringLiteral("!%1").arg(nValue);
        }
        return QStringLiteral("*");
    }
    for (const CCondition& condition : m_conditions)
        if (condition.nDx == nDx && condition.nDy == nDy)
            return condition.bIs ? QString::number(condition.nValue)
                                 : QStringLiteral("!%1").arg(condition.nValue);
    return QStringLiteral("*");
}

void CTerrainRule::SetCondition(int nDx, int nDy, int nValue, bool bIs) {
    if (nDx == 0 && nDy == 0) {
        // A negative nValue admits everything. The centre adds no distance, so the reach is left
        // alone.
        for (int v = 0; v < 256; ++v)
            m_centreAdmits[std::size_t(v)] = nValue < 0 || (v == nValue) == bIs;
        return;
    }
    std::erase_if(m_conditions, [&](const CCondition& c) { return c.nDx == nDx && c.nDy == nDy; });
    if (nValue >= 0)
        m_conditions.push_back({nDx, nDy, BYTE(nValue), bIs});
    // Worked out afresh, as the condition just removed may have been the farthest.
    m_nReach = 0;
    for (const CCondition& condition : m_conditions)
        m_nReach = std::max({m_nReach, std::abs(condition.nDx), std::abs(condition.nDy)});
}

std::vector<std::pair<BYTE, DWORD>> CTerrainRule::WeightedTiles(unsigned nCase) const {
    std::vector<std::pair<BYTE, DWORD>> tiles;
    if (nCase >= m_cases.size())
        return tiles;
    DWORD dwBefore = 0;
    for (const CTileChoice& choice : m_cases[nCase]) {
        // Undoes the running sums: 3 and 4 give back weights 3 and 1.
        tiles.emplace_back(choice.nTile, choice.dwWeightUpTo - dwBefore);
        dwBefore = choice.dwWeightUpTo;
    }
    return tiles;
}

void CTerrainRule::SetWeightedTiles(unsigned nCase,
                                    const std::vector<std::pair<BYTE, DWORD>>& tiles) {
    // A case outside m_cases is ignored, so the cases must be sized beforehand.
    if (nCase >= m_cases.size())
        return;
    CTileChoices& choices = m_cases[nCase];
    choices.clear();
    DWORD dwSum = 0;
    for (const auto& [nTile, dwWeight] : tiles) {
        dwSum += dwWeight;
        choices.push_back({nTile, dwSum});
    }
}
