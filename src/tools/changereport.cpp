#include "changereport.h"

#include <QJsonArray>

namespace {

QString ValueText(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("(none)");
    if (value.isString())
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    return QString::number(value.toInteger());
}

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

QString CChangeReport::Values(const std::array<int, 3>& values) const {
    const auto text = [](int n) { return n < 0 ? QStringLiteral("(none)") : QString::number(n); };
    if (m_nSides == 2)
        return text(values[0]) + QStringLiteral(" -> ") + text(values[1]);
    QStringList parts;
    for (int i = 0; i < 3; ++i)
        parts << QLatin1String(sideNames[i]) + QLatin1Char(' ') + text(values[std::size_t(i)]);
    return parts.join(QStringLiteral(", "));
}

QString CChangeReport::Count(qint64 n) const {
    const char* const names[][2] = {
        {"cell", "cells"}, {"tile-table entry", "tile-table entries"}, {"word", "words"}};
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(names[m_nGrid][n == 1 ? 0 : 1]));
}

QString CChangeReport::CountInAreas(qint64 nCells, std::size_t nAreas) const {
    return Count(nCells) +
           QStringLiteral(" in %1 %2").arg(nAreas).arg(nAreas == 1 ? "area" : "areas");
}

QString CChangeReport::RegionLine(const CChangedRegion& region) const {
    const CRect& r = region.rectCells;
    QString strPlace;
    if (m_nGrid == cells) {
        strPlace = region.nCells == 1 && r.Width() == 1 && r.Height() == 1
                       ? QStringLiteral("cell (%1,%2)").arg(r.left).arg(r.top)
                       : QStringLiteral("cells (%1,%2)-(%3,%4)")
                             .arg(r.left)
                             .arg(r.top)
                             .arg(r.right - 1)
                             .arg(r.bottom - 1);
    } else {
        // Entries and words lie in one column; a tile's number is its index + 1.
        const int nFirst = r.top + (m_nGrid == tiles ? 1 : 0);
        const int nLast = r.bottom - 1 + (m_nGrid == tiles ? 1 : 0);
        const char* pszWhat = m_nGrid == tiles ? "tile" : "word";
        strPlace =
            nFirst == nLast
                ? QStringLiteral("%1 %2").arg(QLatin1String(pszWhat)).arg(nFirst)
                : QStringLiteral("%1s %2-%3").arg(QLatin1String(pszWhat)).arg(nFirst).arg(nLast);
    }
    QStringList parts;
    const auto layers = CChangedRegions::Layers();
    for (std::size_t k = 0; k < layers.size(); ++k)
        for (const CChangedRegion::CTally& tally : region.layers[k]) {
            QString strPart =
                QLatin1String(layers[k].pszName) + QLatin1Char(' ') + Values(tally.values);
            if (region.nCells > 1)
                strPart += QStringLiteral(" (%1)").arg(Count(tally.nCells));
            parts << strPart;
        }
    return strPlace + QStringLiteral(": ") + parts.join(QStringLiteral("; "));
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
                entry[QLatin1String(m_nSides == 2 ? keys2[i] : sideNames[i])] =
                    n < 0 ? QJsonValue() : QJsonValue(n);
            }
            layers.append(entry);
        }
    const CRect& r = region.rectCells;
    QJsonObject json{{"count", region.nCells}, {"layers", layers}};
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
