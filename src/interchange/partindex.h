#pragma once

#include "wintypes.h"

#include <QByteArray>
#include <QRect>

#include <vector>

// The index of a map imported in parts, NAME.parts beside the parts' work files: a text
// file of lines, the first "tarvel-parts 1", then "size COLS ROWS" (the whole map's cells)
// and one "part X Y COLS ROWS FILE.wok" for each part (its cells in the whole map, the
// work file beside the index); "#" starts a comment line. See docs/tiled-mapping.md.
class CPartIndex {
public:
    struct CEntry {
        QRect cells;
        QString strWokName;
    };

    QSize size;
    std::vector<CEntry> parts;

    QByteArray Text() const;
    // Reads the index strPath, resolved in strFolder (and named as given in messages);
    // throws CException for a file that is not one.
    static CPartIndex Read(const QString& strPath, const QString& strFolder = {});
    // The index of parts imported as strWokPath (NAME.wok): NAME.parts beside it.
    static QString PathFor(const QString& strWokPath);
};
