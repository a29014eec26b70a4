#pragma once

#include "drawnconverter.h"

#include <QSize>

#include <vector>

// What an import is asked to do beyond drawing the whole map into one work file.
struct CImportOptions {
    std::optional<QRect> region; // the cells to import, in the map's own cell coordinates
    QSize split;                 // columns x rows of parts; invalid: none
    bool bSplitAuto = false;     // the fewest parts that each fit
    int nBakeBottom = 0;         // bottom layers baked into the wallpaper
    bool bBakeAuto = false;      // the fewest that let the rest fit
    bool bAsPicture = false;     // isometric, staggered and hexagonal maps as a picture

    // Whether only the whole map is asked for (as a picture, when it is no orthogonal map).
    bool IsWhole() const {
        return !region && !split.isValid() && !bSplitAuto && nBakeBottom == 0 && !bBakeAuto;
    }
};

// The parts a map is imported as: the area asked for (the region, else the whole map), its
// bottom layers baked as asked, cut into a grid of parts named NAME-r1c2 (rows and columns
// counted from 1), or one part named NAME when not split. Refuses a region outside the map,
// more layers to bake than the map draws, and a split whose parts do not each fit in a
// work file (with the first such part's count of tiles).
class CImportParts {
public:
    struct CPart : CDrawnConverter::CPart {
        int nRow = 1; // from 1
        int nCol = 1;
    };

    CImportParts(CDrawnConverter& converter, const CImportOptions& options, const QPoint& origin,
                 const QString& strSaveName);

    // The grid of the fewest parts of area that each fit (up to 64), or nullopt for none.
    static std::optional<QSize> FewestParts(CDrawnConverter& converter, const QRect& area,
                                            int nBaked);
    // The fewest bottom layers that, baked, let the rest of area fit.
    static int FewestBaked(CDrawnConverter& converter, const QRect& area);

    const std::vector<CPart>& Parts() const { return m_parts; }
    bool IsSplit() const { return m_bSplit; }
    QStringList& Warnings() { return m_warnings; }

private:
    QRect Area(const CImportOptions& options, const QPoint& origin) const;
    int BakedLayers(const CImportOptions& options, const QRect& area);
    // The parts of a cols x rows grid over area, named after strSaveName.
    static std::vector<CPart> Grid(const QRect& area, QSize grid, int nBaked,
                                   const QString& strSaveName);
    // The first part of parts that needs more tiles than a work file holds, or nullptr.
    static const CPart* FirstTooLarge(CDrawnConverter& converter, const std::vector<CPart>& parts,
                                      std::size_t* pnTiles);

    CDrawnConverter& m_converter;
    QString m_strSaveName;
    std::vector<CPart> m_parts;
    bool m_bSplit = false;
    QStringList m_warnings;
};
