#pragma once

#include "image.h"
#include "wintypes.h"

#include <QStringList>

// One image (the tileset or the wallpaper) as two work files name it: whether each one's
// loads, and whether the two are different pictures.
class CImageSides {
public:
    CImageSides(const CString& strOldWok, const CString& strOldName, const CString& strNewWok,
                const CString& strNewName);

    // "the tileset tiles.png of b.wok is missing or no image.", for each side that names
    // one it cannot load.
    QStringList MissingNotes(const char* pszWhat) const;
    // Both load and their files' bytes differ.
    bool Differ() const;

private:
    struct Side {
        CString strWok;
        CString strName;
        CImage image;
        bool bLoaded = false;
    };
    Side m_sides[2];
};
