/*
 * Turns the JSON text of a rules file into a list of terrain rules and an index from a cell's
 * value to the rules that admit it. The helpers check the parsed values and throw a CFault at the
 * first breach, so one rule yields at most one message. Read catches the faults at two levels: one
 * in the head of the file ends the load without rules, one inside a rule drops that rule alone.
 * The reach and the index are built last, because the index holds positions in m_rules, which are
 * settled only when the faulty rules have dropped out.
 */
#include "terrainrules.h"

#include "cellword.h"
#include "fileexception.h"
#include "locatedjson.h"

#include <algorithm>
#include <cmath>

namespace {

using Json = CLocatedJson;
using Type = CLocatedJson::Type;

// A fault in one part of the file, at its line.
struct CFault {
    int nLine;
    QString strText;
};

// Never returns, so callers may use a pointer straight after testing it for null. The message gets
// the line of the value passed: a wrong member is reported at its own line, a missing one at the
// object that lacks it.
[[noreturn]] void Fault(const Json& at, const QString& strText) {
    throw CFault{at.m_nLine, strText};
}

const Json& Required(const Json& object, const char* pszName, Type type, const char* pszWhat) {
    const Json* pValue = object.Member(QLatin1String(pszName));
    if (!pValue)
        Fault(object, QStringLiteral("\"%1\" is missing").arg(QLatin1String(pszName)));
    if (pValue->m_type != type)
        Fault(*pValue, QStringLiteral("\"%1\" must be %2")
                           .arg(QLatin1String(pszName), QLatin1String(pszWhat)));
    return *pValue;
}

// The range test comes before the cast, so int() is given only a value that has passed as a whole
// number within the bounds.
int Integer(const Json& object, const char* pszName, int nLow, int nHigh) {
    const Json* pValue = object.Member(QLatin1String(pszName));
    if (!pValue)
        Fault(object, QStringLiteral("\"%1\" is missing").arg(QLatin1String(pszName)));
    if (!pValue->IsIntegerIn(nLow, nHigh))
        Fault(*pValue, QStringLiteral("\"%1\" must be a whole number from %2 to %3")
                           .arg(QLatin1String(pszName))
                           .arg(nLow)
                           .arg(nHigh));
    return int(pValue->m_dValue);
}

// An optional member that is misspelt would otherwise go unnoticed and leave its default in force;
// here it costs the rule and gets a message.
void RefuseUnknownMembers(const Json& object, std::initializer_list<const char*> known,
                          const char* pszWhat) {
    // Names and values are parallel lists: name i belongs to item i, which supplies the line for
    // the message.
    for (std::size_t i = 0; i < object.m_memberNames.size(); ++i) {
        const QString& strName = object.m_memberNames[i];
        const bool bKnown = std::any_of(known.begin(), known.end(), [&](const char* psz) {
            return strName == QLatin1String(psz);
        });
        if (!bKnown)
            Fault(object.m_items[i],
                  QStringLiteral("\"%1\" is no member of %2").arg(strName, QLatin1String(pszWhat)));
    }
}

// The tiles of a case or pattern: numbers, or objects with "tile" and "weight".
CTerrainRule::CTileChoices ReadTiles(const Json& tiles, int nTileCount) {
    if (tiles.m_type != Type::Array || tiles.m_items.empty())
        Fault(tiles, QStringLiteral("tiles must be a list of at least one tile"));
    CTerrainRule::CTileChoices choices;
    DWORD dwSum = 0;
    for (const Json& item : tiles.m_items) {
        int nTile = 0;
        // A plain number counts as weight 1. The object form has no such default: Integer faults
        // when "weight" is missing.
        int nWeight = 1;
        if (item.m_type == Type::Object) {
            RefuseUnknownMembers(item, {"tile", "weight"}, "a weighted tile");
            nTile = Integer(item, "tile", 0, 255);
            nWeight = Integer(item, "weight", 1, 1000000);
        } else if (item.IsIntegerIn(0, 255)) {
            nTile = int(item.m_dValue);
        } else {
            Fault(item, QStringLiteral("a tile is a number from 0 to 255 or {\"tile\": N, "
                                       "\"weight\": W}"));
        }
        // The bound itself passes: with nTileCount 20 the numbers 0 to 20 are accepted and 21 is
        // refused.
        if (nTile > nTileCount)
            Fault(item, QStringLiteral("tile %1 is past the tileset's %2 tiles")
                            .arg(nTile)
                            .arg(nTileCount));
        // Together with the largest weight this bounds the sum: 1000 tiles of weight 1000000 make
        // 1000000000, which a 32-bit DWORD holds. Raising either limit means checking that product
        // again.
        if (choices.size() >= 1000)
            Fault(item, QStringLiteral("a case holds at most 1000 tiles"));
        // Each choice stores the running sum, not its own weight: weights 1, 3, 2 become 1, 4, 6.
        // As a weight is at least 1, the sums rise strictly and the last one is the total.
        dwSum += DWORD(nWeight);
        choices.push_back({BYTE(nTile), dwSum});
    }
    return choices;
}

// The case bits a key such as "N E" or "none" names, each direction at most once.
unsigned ReadCaseKey(const Json& at, const QString& strKey, CTerrainRule::Kind kind) {
    const bool bBlob = kind == CTerrainRule::Kind::Blob;
    // The place in the list is the bit number, so the order must not change. For a blob "N E"
    // gives bits 1 and 4, case 5; for an edge it gives 1 and 2, case 3. The order of the words in
    // the key makes no difference.
    const QStringList directions = bBlob ? QStringList{"N", "NE", "E", "SE", "S", "SW", "W", "NW"}
                                         : QStringList{"N", "E", "S", "W"};
    // Stands for the whole key only; "none N" goes on to the loop and faults there, as "none" is
    // no direction.
    if (strKey == QLatin1String("none"))
        return 0;
    unsigned nBits = 0;
    for (const QString& strWord : strKey.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype nAt = directions.indexOf(strWord);
        if (nAt < 0)
            Fault(at, QStringLiteral("\"%1\" is no case: name the neighbours of the same "
                                     "terrain, from %2, or \"none\"")
                          .arg(strKey, directions.join(QLatin1Char(' '))));
        if (nBits & (1u << nAt))
            Fault(at, QStringLiteral("\"%1\" names %2 twice").arg(strKey, strWord));
        nBits |= 1u << nAt;
    }
    // Reached with no bits only if the key was empty or all spaces, since an unknown word has
    // already faulted.
    if (nBits == 0)
        Fault(at, QStringLiteral("an empty case name: the case without neighbours is \"none\""));
    // A mask that BlobCase would change is refused, not corrected. "N NE", bits 3, lacks the E
    // beside its corner; "N NE E", bits 7, has both edges.
    if (bBlob && CTerrainRule::BlobCase(nBits) != nBits)
        Fault(at, QStringLiteral("\"%1\" is no blob case: a corner counts only with both "
                                 "edges beside it")
                      .arg(strKey));
    return nBits;
}

void ReadCases(const Json& rule, CTerrainRule& result, int nTileCount) {
    const Json& cases = Required(rule, "cases", Type::Object, "an object of cases");
    // One slot for each possible mask, 2 to the 8th for a blob and 2 to the 4th for an edge, so a
    // mask indexes the list directly. m_kind must be set before this. A case the file does not
    // name keeps an empty list.
    result.m_cases.assign(result.m_kind == CTerrainRule::Kind::Blob ? 256 : 16, {});
    std::vector<bool> named(result.m_cases.size());
    for (std::size_t i = 0; i < cases.m_memberNames.size(); ++i) {
        const QString& strKey = cases.m_memberNames[i];
        const Json& tiles = cases.m_items[i];
        const unsigned nBits = ReadCaseKey(tiles, strKey, result.m_kind);
        // Compares masks, not spellings: "N E" and "E N" are different member names but the same
        // case, and the second would silently replace the first.
        if (named[nBits])
            Fault(tiles, QStringLiteral("the case \"%1\" is named twice").arg(strKey));
        named[nBits] = true;
        result.m_cases[nBits] = ReadTiles(tiles, nTileCount);
    }
}

// A pattern's condition token: "*" any, "N" the value N, "!N" any value but N.
void ReadPattern(const Json& rule, CTerrainRule& result) {
    const Json& rows = Required(rule, "pattern", Type::Array, "a list of rows");
    const int nRows = int(rows.m_items.size());
    // An odd count gives the pattern a middle row, the one of the cell being matched. An empty
    // list has 0 rows and fails the same test.
    if (nRows % 2 == 0 || nRows > 7)
        Fault(rows, QStringLiteral("a pattern has 1, 3, 5 or 7 rows"));
    int nCols = -1;
    for (int y = 0; y < nRows; ++y) {
        const Json& row = rows.m_items[std::size_t(y)];
        if (row.m_type != Type::String)
            Fault(row, QStringLiteral("a pattern row is a string of conditions"));
        const QStringList tokens = row.m_strValue.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The first row sets the width for the others. A blank row yields 0 tokens, which the test
        // for an odd count then refuses.
        if (nCols < 0)
            nCols = int(tokens.size());
        if (int(tokens.size()) != nCols || nCols % 2 == 0 || nCols > 7)
            Fault(row, QStringLiteral("every pattern row has the same 1, 3, 5 or 7 conditions"));
        for (int x = 0; x < nCols; ++x) {
            const QString& strToken = tokens[x];
            // Offsets run from the centre: in 5 columns x 0 to 4 becomes -2 to 2.
            const int nDx = x - nCols / 2;
            const int nDy = y - nRows / 2;
            bool bIs = true;
            // Stays -1 for "*", which below means that there is nothing to test.
            int nValue = -1;
            if (strToken != QLatin1String("*")) {
                bIs = !strToken.startsWith(QLatin1Char('!'));
                bool bNumber = false;
                nValue = strToken.mid(bIs ? 0 : 1).toInt(&bNumber);
                // The plus sign is looked for separately because toInt accepts "+5" as 5. A lone
                // "!" leaves an empty text, which is no number.
                if (!bNumber || nValue < 0 || nValue > 255 || strToken.contains(QLatin1Char('+')))
                    Fault(row, QStringLiteral("\"%1\" is no condition: \"*\", a value from 0 to "
                                              "255, or \"!\" and a value")
                                   .arg(strToken));
            }
            if (nDx == 0 && nDy == 0) {
                // The centre becomes a table of answers for all 256 values instead of a condition.
                // "5" admits 5 alone, "!5" the other 255 values, "*" every value.
                for (int v = 0; v < 256; ++v)
                    result.m_centreAdmits[std::size_t(v)] = nValue < 0 || (v == nValue) == bIs;
            } else if (nValue >= 0) {
                result.m_conditions.push_back({nDx, nDy, BYTE(nValue), bIs});
                // Distance is the larger of the two offsets, so a condition at -2, 1 needs a reach
                // of at least 2. A "*" adds nothing, so outer rows made only of "*" do not widen
                // the reach.
                result.m_nReach = std::max({result.m_nReach, std::abs(nDx), std::abs(nDy)});
            }
        }
    }
    // The size has to be kept, as it cannot be worked out from the conditions: "*" cells leave
    // none behind, and the writer needs the full grid.
    result.m_nPatternCols = nCols;
    result.m_nPatternRows = nRows;
}

// Fills a local rule and returns it only when complete, so a fault halfway leaves nothing of it in
// the list.
CTerrainRule ReadRule(const Json& rule, int nOrder, int nTileCount) {
    if (rule.m_type != Type::Object)
        Fault(rule, QStringLiteral("a rule is an object"));
    CTerrainRule result;
    result.m_nLine = rule.m_nLine;
    result.m_nOrder = nOrder;
    if (const Json* pName = rule.Member(QStringLiteral("name"))) {
        if (pName->m_type != Type::String)
            Fault(*pName, QStringLiteral("\"name\" must be a string"));
        result.m_strName = pName->m_strValue;
    }
    const QString strKind = Required(rule, "kind", Type::String, "a string").m_strValue;
    if (strKind == QLatin1String("edge"))
        result.m_kind = CTerrainRule::Kind::Edge;
    else if (strKind == QLatin1String("blob"))
        result.m_kind = CTerrainRule::Kind::Blob;
    else if (strKind == QLatin1String("pattern"))
        result.m_kind = CTerrainRule::Kind::Pattern;
    else
        Fault(*rule.Member(QStringLiteral("kind")),
              QStringLiteral("\"kind\" is \"edge\", \"blob\" or \"pattern\""));
    // Edge and blob rules share one form, an attribute with a table of cases. The kind must be
    // known before the member check, since "cases" is unknown in a pattern and "tiles" in a set.
    const bool bSet = result.m_kind != CTerrainRule::Kind::Pattern;
    if (bSet)
        RefuseUnknownMembers(
            rule, {"name", "kind", "attribute", "layer", "outside", "chance", "stop", "cases"},
            "a terrain set");
    else
        RefuseUnknownMembers(
            rule, {"name", "kind", "layer", "outside", "pattern", "tiles", "chance", "stop"},
            "a pattern rule");

    const Json& layer = Required(rule, "layer", Type::String, "a string");
    if (layer.m_strValue == QLatin1String("tile1"))
        result.m_nLayerShift = TILE1_SHIFT;
    else if (layer.m_strValue == QLatin1String("tile2"))
        result.m_nLayerShift = TILE2_SHIFT;
    else
        Fault(layer, QStringLiteral("\"layer\" is \"tile1\" or \"tile2\""));

    // The word "same" leaves m_nOutside at its default, just as leaving the member out does.
    if (const Json* pOutside = rule.Member(QStringLiteral("outside"))) {
        if (pOutside->IsIntegerIn(0, 255))
            result.m_nOutside = int(pOutside->m_dValue);
        else if (pOutside->m_type != Type::String || pOutside->m_strValue != QLatin1String("same"))
            Fault(*pOutside, QStringLiteral("\"outside\" is \"same\" or a value from 0 to 255"));
    }
    if (const Json* pChance = rule.Member(QStringLiteral("chance"))) {
        // The lower bound is written as a negation so that NaN, which fails every comparison,
        // would be refused too. Both 0 and 1 are allowed.
        if (pChance->m_type != Type::Number || !(pChance->m_dValue >= 0) || pChance->m_dValue > 1)
            Fault(*pChance, QStringLiteral("\"chance\" is a number from 0 to 1"));
        result.m_dChance = pChance->m_dValue;
    }
    if (const Json* pStop = rule.Member(QStringLiteral("stop"))) {
        if (pStop->m_type != Type::Bool)
            Fault(*pStop, QStringLiteral("\"stop\" is true or false"));
        result.m_bStop = pStop->m_bValue;
    }

    if (bSet) {
        result.m_nAttribute = BYTE(Integer(rule, "attribute", 0, 255));
        result.m_centreAdmits[result.m_nAttribute] = true;
        // The cases look no further than the eight cells around the centre, so 1 is enough for
        // both kinds of set.
        result.m_nReach = 1;
        ReadCases(rule, result, nTileCount);
    } else {
        ReadPattern(rule, result);
        // A cell fails most rules on their first condition that names one value, so those
        // come first.
        std::stable_sort(result.m_conditions.begin(), result.m_conditions.end(),
                         [](const CTerrainRule::CCondition& a, const CTerrainRule::CCondition& b) {
                             // Being a stable sort, it keeps the reading order within both groups:
                             // !3, 5, !7, 2 becomes 5, 2, !3, !7.
                             return a.bIs && !b.bIs;
                         });
        const Json* pTiles = rule.Member(QStringLiteral("tiles"));
        if (!pTiles)
            Fault(rule, QStringLiteral("\"tiles\" is missing"));
        // A pattern has a single case, number 0, where the writer also looks for its tiles.
        result.m_cases = {ReadTiles(*pTiles, nTileCount)};
    }
    return result;
}

} // namespace

QStringList CTerrainRules::Read(const QByteArray& bytes, const CString& strFileName, int nTileCols,
                                int nTileRows) {
    // The old rules go before anything is parsed, so every early return below leaves the object
    // empty and not with the rules of an earlier file.
    m_rules.clear();
    for (auto& rules : m_byCentre)
        rules.clear();
    m_nReach = 0;

    const CString strFile = ReadableFileName(strFileName);
    const auto message = [&](int nLine, const QString& strText) {
        return QStringLiteral("%1, line %2: %3").arg(strFile).arg(nLine).arg(strText);
    };
    // Declared outside the try block because pRules points into it and is still used after that
    // block.
    Json document;
    int nErrorLine = 0;
    QString strError;
    if (!Json::Parse(bytes, document, nErrorLine, strError))
        return {message(nErrorLine, strError + QStringLiteral("; no rule is used."))};

    QStringList problems;
    const Json* pRules = nullptr;
    try {
        if (document.m_type != Type::Object)
            Fault(document, QStringLiteral("a rules file is one object"));
        const Json& format = Required(document, "format", Type::String, "a string");
        if (format.m_strValue != QLatin1String("tarvel terrain rules"))
            Fault(format, QStringLiteral("\"format\" is not \"tarvel terrain rules\": this is "
                                         "no terrain rules file"));
        // Checked ahead of the tileset and the rules, so a newer file is reported as newer and not
        // by whatever its layout breaks first.
        const int nVersion = Integer(document, "version", 1, 1000000);
        if (nVersion > VERSION)
            Fault(*document.Member(QStringLiteral("version")),
                  QStringLiteral("the file is of version %1, newer than this program's %2")
                      .arg(nVersion)
                      .arg(VERSION));
        const Json& tileset = Required(document, "tileset", Type::Object, "an object");
        const int nCols = Integer(tileset, "cols", 1, 255);
        const int nRows = Integer(tileset, "rows", 1, 255);
        // Compares the sides and not the product: rules for 10 x 20 tiles do not load for 20 x 10,
        // though both have 200.
        if (nCols != nTileCols || nRows != nTileRows)
            Fault(tileset, QStringLiteral("the rules are for a tileset of %1 x %2 tiles, the map's "
                                          "is %3 x %4")
                               .arg(nCols)
                               .arg(nRows)
                               .arg(nTileCols)
                               .arg(nTileRows));
        pRules = &Required(document, "rules", Type::Array, "a list of rules");
        RefuseUnknownMembers(document, {"format", "version", "tileset", "rules"}, "a rules file");
    } catch (const CFault& fault) {
        // pRules also tells how far the checks got. Once it is set, only the search for unknown
        // members can have thrown, and that does no harm to the rules; so that search must stay
        // after the assignment.
        if (!pRules)
            return {message(fault.nLine, fault.strText + QStringLiteral("; no rule is used."))};
        problems << message(fault.nLine, fault.strText + QStringLiteral("; it is ignored."));
    }

    // Tile numbers are stored in a BYTE, hence the cap: a 20 x 20 tileset counts as 255, an 8 x 8
    // one as 64.
    const int nTileCount = std::min(255, nTileCols * nTileRows);
    for (const Json& rule : pRules->m_items) {
        try {
            // The order number is the position in the file, with faulty rules counted. If the
            // second of three rules is dropped, the third has order 2 but index 1 in m_rules.
            m_rules.push_back(ReadRule(rule, int(&rule - pRules->m_items.data()), nTileCount));
        } catch (const CFault& fault) {
            problems << message(fault.nLine,
                                fault.strText + QStringLiteral("; the rule is left out."));
        }
    }
    // Going up through i keeps every list of m_byCentre in file order. A pattern with "*" at its
    // centre enters all 256 lists, a set the one of its attribute.
    for (int i = 0; i < int(m_rules.size()); ++i) {
        m_nReach = std::max(m_nReach, m_rules[std::size_t(i)].m_nReach);
        for (int v = 0; v < 256; ++v)
            if (m_rules[std::size_t(i)].m_centreAdmits[std::size_t(v)])
                m_byCentre[std::size_t(v)].push_back(i);
    }
    return problems;
}
