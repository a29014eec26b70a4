#pragma once

#include <QJsonValue>

#include <array>
#include <span>

struct CWorkFileHeader;

// One .wok field as diffs and merges name, compare and take it, under the names the
// tool's info command prints.
struct CWorkFileField {
    const char* pszName;
    // The .map file's name: a trio's own, following its work file's name, so comparing or
    // merging whole trios leaves it out.
    bool bNamesOwnMap;
    QJsonValue (*Value)(const CWorkFileHeader&);
    void (*Take)(CWorkFileHeader& to, const CWorkFileHeader& from);

    // Every field, in file order.
    static std::span<const CWorkFileField> All();
};

// A field that differs: its values on each side (old and new; or base, ours and theirs),
// null for a side without a work file.
struct CFieldChange {
    const CWorkFileField* pField;
    std::array<QJsonValue, 3> values;
};
