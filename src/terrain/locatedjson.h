#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A JSON value with the line of the text it starts on, so that a message about any part of
// a hand-edited file can say where that part is. Objects keep their members in the text's
// order.
class CLocatedJson {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    // Parses UTF-8 JSON text (RFC 8259; no comments, no trailing commas). A member name that
    // appears twice in one object is refused, as is nesting deeper than 64 levels. On failure
    // returns false with the line (from 1) and what is wrong there.
    static bool Parse(const QByteArray& text, CLocatedJson& value, int& nErrorLine,
                      QString& strError);

    Type m_type = Type::Null;
    int m_nLine = 1;
    bool m_bValue = false;
    double m_dValue = 0;
    QString m_strValue;
    // An array's items, or an object's member values with their names beside them.
    std::vector<CLocatedJson> m_items;
    std::vector<QString> m_memberNames;

    // The member of that name, or nullptr (also for a value that is no object).
    const CLocatedJson* Member(const QString& strName) const;
    // Whether the value is a number with no fraction within [nLow, nHigh].
    bool IsIntegerIn(double nLow, double nHigh) const;
};
