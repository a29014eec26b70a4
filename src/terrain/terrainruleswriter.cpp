/*
 * Builds a tree of JSON values from the rules and then lays it out as text. Scalars are turned
 * into their final spelling as soon as they are made, so the layout step handles nothing but
 * strings and nesting. Members come out in the order in which they were added, which makes the
 * sequence of Add calls the layout of the file. What is written has to match what
 * CTerrainRules::Read accepts, so a change to names, defaults or limits concerns both sides.
 */
#include "terrainruleswriter.h"

#include "cellword.h"
#include "terrainrules.h"

#include <QLocale>

#include <algorithm>
#include <utility>

namespace {

// A JSON value on its way to text: a scalar already written, or a list or object of values.
struct CJsonText {
    enum class Type { Scalar, List, Object };
    Type type = Type::Scalar;
    QString strScalar;
    // A list's items, or an object's members with their names beside them.
    std::vector<CJsonText> items;
    // As long as items in a list too, where Add receives empty names, so one index serves both.
    std::vector<QString> names;

    void Add(const QString& strName, CJsonText value) {
        items.push_back(std::move(value));
        names.push_back(strName);
    }
};

CJsonText Scalar(const QString& strText) {
    return {CJsonText::Type::Scalar, strText, {}, {}};
}

// The shortest digits that read back as the same double, so 0.1 stays 0.1. The 'g' format may
// choose an exponent, which JSON allows as well.
CJsonText Number(double dValue) {
    return Scalar(QString::number(dValue, 'g', QLocale::FloatingPointShortest));
}

CJsonText String(const QString& strValue) {
    QString strText = QStringLiteral("\"");
    // Goes by UTF-16 units. The two halves of a surrogate pair fall to the default branch one
    // after the other and so stay together.
    for (const QChar c : strValue) {
        switch (c.unicode()) {
        case '"':
            strText += QStringLiteral("\\\"");
            break;
        case '\\':
            strText += QStringLiteral("\\\\");
            break;
        case '\n':
            strText += QStringLiteral("\\n");
            break;
        case '\r':
            strText += QStringLiteral("\\r");
            break;
        case '\t':
            strText += QStringLiteral("\\t");
            break;
        case '\b':
            strText += QStringLiteral("\\b");
            break;
        case '\f':
            strText += QStringLiteral("\\f");
            break;
        default:
            if (c.unicode() < 0x20)
                strText += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                strText += c;
        }
    }
    return Scalar(strText + QLatin1Char('"'));
}

CJsonText Container(CJsonText::Type type) {
    return {type, {}, {}, {}};
}

// What comes before item i: an object member's quoted name and a colon.
QString MemberName(const CJsonText& value, std::size_t i) {
    return value.type == CJsonText::Type::Object ? String(value.names[i]).strScalar + ": "
                                                 : QString();
}

// The value on one line.
QString Flat(const CJsonText& value) {
    if (value.type == CJsonText::Type::Scalar)
        return value.strScalar;
    QStringList items;
    for (std::size_t i = 0; i < value.items.size(); ++i)
        items << MemberName(value, i) + Flat(value.items[i]);
    const bool bList = value.type == CJsonText::Type::List;
    return (bList ? "[" : "{") + items.join(QStringLiteral(", ")) + (bList ? "]" : "}");
}

// What fits in the line's 92 characters stays on one, the rest takes a member a line; the
// top level always does.
QString Text(const CJsonText& value, int nIndent) {
    // The flat form is made first in order to measure it. toUcs4 counts code points, so a
    // character of two UTF-16 units counts once. At indent 4 a text of 88 characters still stays
    // on one line, and one of 89 is split.
    const QString strFlat = Flat(value);
    if (value.type == CJsonText::Type::Scalar ||
        (nIndent > 0 && strFlat.toUcs4().size() + nIndent <= 92))
        return strFlat;
    const QString strInner(nIndent + 2, QLatin1Char(' '));
    QStringList items;
    // Every item is measured again at its deeper indent, so a rule that is split can still hold
    // its short members on single lines.
    for (std::size_t i = 0; i < value.items.size(); ++i)
        items << strInner + MemberName(value, i) + Text(value.items[i], nIndent + 2);
    const bool bList = value.type == CJsonText::Type::List;
    return (bList ? "[\n" : "{\n") + items.join(QStringLiteral(",\n")) + QLatin1Char('\n') +
           QString(nIndent, QLatin1Char(' ')) + (bList ? "]" : "}");
}

// Plain numbers for tiles all of weight 1; else each tile with its weight, so that the
// weights read alike.
CJsonText Tiles(const CTerrainRule& rule, unsigned nCase) {
    const auto weighted = rule.WeightedTiles(nCase);
    // One weight other than 1 is enough to give all tiles of the case the object form. There the
    // weight must be written even when it is 1, because the reader demands it.
    const bool bWeighted = std::any_of(weighted.begin(), weighted.end(),
                                       [](const auto& tile) { return tile.second != 1; });
    CJsonText tiles = Container(CJsonText::Type::List);
    for (const auto& [nTile, dwWeight] : weighted) {
        if (!bWeighted) {
            tiles.Add({}, Number(nTile));
            continue;
        }
        CJsonText entry = Container(CJsonText::Type::Object);
        entry.Add(QStringLiteral("tile"), Number(nTile));
        entry.Add(QStringLiteral("weight"), Number(dwWeight));
        tiles.Add({}, std::move(entry));
    }
    return tiles;
}

CJsonText Pattern(const CTerrainRule& rule) {
    CJsonText rows = Container(CJsonText::Type::List);
    for (int y = 0; y < rule.m_nPatternRows; ++y) {
        QStringList conditions;
        // Walks the whole grid with the same centre offsets as the reader, -1 to 1 for three
        // columns, so that a cell without a condition still takes its place in the row.
        for (int x = 0; x < rule.m_nPatternCols; ++x)
            conditions << rule.ConditionText(x - rule.m_nPatternCols / 2,
                                             y - rule.m_nPatternRows / 2);
        rows.Add({}, String(conditions.join(QLatin1Char(' '))));
    }
    return rows;
}

// A set always says what lies outside the map, as that shapes its edge; a pattern only when
// it is not the default.
CJsonText Rule(const CTerrainRule& rule) {
    const bool bPattern = rule.m_kind == CTerrainRule::Kind::Pattern;
    CJsonText text = Container(CJsonText::Type::Object);
    if (!rule.m_strName.isEmpty())
        text.Add(QStringLiteral("name"), String(rule.m_strName));
    text.Add(QStringLiteral("kind"),
             String(bPattern                                  ? QStringLiteral("pattern")
                    : rule.m_kind == CTerrainRule::Kind::Blob ? QStringLiteral("blob")
                                                              : QStringLiteral("edge")));
    if (!bPattern)
        text.Add(QStringLiteral("attribute"), Number(rule.m_nAttribute));
    text.Add(QStringLiteral("layer"),
             String(rule.m_nLayerShift == TILE2_SHIFT ? QStringLiteral("tile2")
                                                      : QStringLiteral("tile1")));
    // A negative value stands for "same". 0 is a real cell value and is written as a number.
    if (rule.m_nOutside >= 0)
        text.Add(QStringLiteral("outside"), Number(rule.m_nOutside));
    else if (!bPattern)
        text.Add(QStringLiteral("outside"), String(QStringLiteral("same")));
    if (bPattern) {
        text.Add(QStringLiteral("pattern"), Pattern(rule));
        text.Add(QStringLiteral("tiles"), Tiles(rule, 0));
    }
    // Chance and stop are left out at 1 and false. The reader then leaves the fields untouched, so
    // this holds only while a new CTerrainRule starts with those values.
    if (rule.m_dChance != 1)
        text.Add(QStringLiteral("chance"), Number(rule.m_dChance));
    if (rule.m_bStop)
        text.Add(QStringLiteral("stop"), Scalar(QStringLiteral("true")));
    if (!bPattern) {
        CJsonText cases = Container(CJsonText::Type::Object);
        // Goes by rising mask, so the order of the cases does not depend on how a file listed
        // them. Empty slots are skipped, as the reader refuses an empty tile list.
        for (unsigned nCase = 0; nCase < rule.m_cases.size(); ++nCase)
            if (!rule.m_cases[nCase].empty())
                cases.Add(CTerrainRule::CaseName(rule.m_kind, nCase), Tiles(rule, nCase));
        text.Add(QStringLiteral("cases"), std::move(cases));
    }
    return text;
}

} // namespace

// Checks nothing itself. For the text to load again, both sides must lie from 1 to 255 and equal
// those of the map's tileset.
QByteArray CTerrainRulesWriter::Write(const std::vector<CTerrainRule>& rules, int nTileCols,
                                      int nTileRows) {
    CJsonText file = Container(CJsonText::Type::Object);
    // Read compares this text exactly and rejects the whole file if it differs.
    file.Add(QStringLiteral("format"), String(QStringLiteral("tarvel terrain rules")));
    file.Add(QStringLiteral("version"), Number(CTerrainRules::VERSION));
    CJsonText tileset = Container(CJsonText::Type::Object);
    tileset.Add(QStringLiteral("cols"), Number(nTileCols));
    tileset.Add(QStringLiteral("rows"), Number(nTileRows));
    file.Add(QStringLiteral("tileset"), std::move(tileset));
    CJsonText list = Container(CJsonText::Type::List);
    for (const CTerrainRule& rule : rules)
        list.Add({}, Rule(rule));
    file.Add(QStringLiteral("rules"), std::move(list));
    // Indent 0 makes the outermost object take a member a line even when it would fit on one.
    return (Text(file, 0) + QLatin1Char('\n')).toUtf8();
}
