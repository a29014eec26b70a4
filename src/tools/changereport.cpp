/*
 * Turns changed fields and regions into text lines or JSON objects, without printing anything
 * itself. The side count chosen at construction decides between the "old -> new" form and the
 * three named sides, and the grid decides how a region's place is worded and numbered. RegionLine
 * and RegionJson walk the same tallies in the same layer order, so a change to one usually needs
 * its match in the other.
 */
#include "changereport.h"

#include <QJsonArray>

namespace {

QString ValueText(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("(none)");
    if (value.isString())
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    // toInteger yields 0 for a value that is no whole number.
    return QString::number(value.toInteger());
}

// The order is that of the values arrays, whose index picks the name here, for text and JSON
// alike.
const char* const sideNames[] = {"base", "ours", "theirs"};

} // namespace

QString CChangeReport::FieldLine(const CFieldChange& change) const {
    const QString strName = QString::fromLatin1(change.pField->pszName);
    if (m_nSides == 2)
        return QStringLiteral("%1: %2 -> %3")
            .arg(strName, ValueText(change.values[0]), ValueText(change.values[1]));
    QStringList parts;
    for (int i = 0; i < 3; ++i)
        parts << QLatin1String(sideNames[i]) + QLatin1Char(' ') +
                     ValueText(change.values[std::size_t(i)]);
    return strName + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

// Two sides are joined by an arrow without names, three by commas with a name before each. A
// negative value marks a side that lacks the place.
void CChangeReport::AppendValues(QByteArray& out, const std::array<int, 3>& values) const {
    for (int i = 0; i < m_nSides; ++i) {
        if (m_nSides == 2 && i == 1)
            out += " -> ";
        if (m_nSides == 3)
            out.append(i > 0 ? ", " : "").append(sideNames[i]).append(' ');
        const int n = values[std::size_t(i)];
        if (n < 0)
            out += "(none)";
        else
            out += QByteArray::number(n);
    }
}

const char* CChangeReport::CountedName(qint64 n) const {
    // The rows are indexed by the Grid enum, so they must stay in its order: cells, tiles, words.
    const char* const names[][2] = {
        {"cell", "cells"}, {"tile-table entry", "tile-table entries"}, {"word", "words"}};
    return names[m_nGrid][n == 1 ? 0 : 1];
}

QString CChangeReport::Count(qint64 n) const {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(CountedName(n)));
}

QString CChangeReport::CountInAreas(qint64 nCells, std::size_t nAreas) const {
    return Count(nCells) +
           QStringLiteral(" in %1 %2").arg(nAreas).arg(nAreas == 1 ? "area" : "areas");
}

QByteArray CChangeReport::RegionLine(const CChangedRegion& region) const {
    const CRect& r = region.rectCells;
    // Lines of thousands of values are common in a large diff: built as bytes, without the
    // formatting of QString::arg.
    QByteArray out;
    out.reserve(64);
    const auto number = [&out](int n) { out += QByteArray::number(n); };
    if (m_nGrid == cells) {
        const bool bOne = region.nCells == 1 && r.Width() == 1 && r.Height() == 1;
        out += bOne ? "cell (" : "cells (";
        number(r.left);
        out += ',';
        number(r.top);
        out += ')';
        // right and bottom are exclusive, hence the 1 taken off: left 12, top 4, right 16, bottom
        // 7 print as (12,4)-(15,6).
        if (!bOne) {
            out += "-(";
            number(r.right - 1);
            out += ',';
            number(r.bottom - 1);
            out += ')';
        }
    } else {
        // Entries and words lie in one column; a tile's number is its index + 1.
        const int nBase = m_nGrid == tiles ? 1 : 0;
        // Rows 0 to 2 (top 0, bottom 3) print as "tiles 1-3" but as "words 0-2", since only tile
        // numbers start at 1.
        out += m_nGrid == tiles ? "tile" : "word";
        if (r.Height() > 1)
            out += 's';
        out += ' ';
        number(r.top + nBase);
        if (r.Height() > 1) {
            out += '-';
            number(r.bottom - 1 + nBase);
        }
    }
    out += ": ";
    // region.layers is read with the same index k as this list of layers, so the two must agree in
    // length and order.
    const auto layers = CChangedRegions::Layers();
    bool bFirst = true;
    for (std::size_t k = 0; k < layers.size(); ++k)
        for (const CChangedRegion::CTally& tally : region.layers[k]) {
            out.append(bFirst ? "" : "; ").append(layers[k].pszName).append(' ');
            bFirst = false;
            AppendValues(out, tally.values);
            // A region of one place would repeat "(1 cell)" after each tally, so the count is left
            // out there.
            if (region.nCells > 1) {
                out += " (";
                number(tally.nCells);
                out.append(' ').append(CountedName(tally.nCells)).append(')');
            }
        }
    return out;
}

QJsonObject CChangeReport::RegionJson(const CChangedRegion& region) const {
    QJsonArray layers;
    const auto names = CChangedRegions::Layers();
    const char* const keys2[] = {"old", "new"};
    for (std::size_t k = 0; k < names.size(); ++k)
        for (const CChangedRegion::CTally& tally : region.layers[k]) {
            QJsonObject entry{{"layer", names[k].pszName}, {"count", tally.nCells}};
            for (int i = 0; i < m_nSides; ++i) {
                const int n = tally.values[std::size_t(i)];
                // A side without the place gets a JSON null rather than no key, so each entry has
                // the same keys. Two sides are called old and new, three take the side names.
                entry[QLatin1String(m_nSides == 2 ? keys2[i] : sideNames[i])] =
                    n < 0 ? QJsonValue() : QJsonValue(n);
            }
            layers.append(entry);
        }
    const CRect& r = region.rectCells;
    QJsonObject json{{"count", region.nCells}, {"layers", layers}};
    // The ends are inclusive, as in RegionLine: cells give a rectangle, while entries and words,
    // which lie in one column, give first and last with tiles counted from 1.
    if (m_nGrid == cells) {
        json["left"] = r.left;
        json["top"] = r.top;
        json["right"] = r.right - 1;
        json["bottom"] = r.bottom - 1;
    } else {
        const int nBase = m_nGrid == tiles ? 1 : 0;
        json["first"] = r.top + nBase;
        json["last"] = r.bottom - 1 + nBase;
    }
    return json;
}
