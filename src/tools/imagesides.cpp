/*
 * Loads both sides' images in the constructor and keeps them, so the later questions about missing
 * or differing pictures only consult the stored result.
 */
#include "imagesides.h"

#include "fileexception.h"
#include "workfilereader.h"

#include <QFileInfo>

CImageSides::CImageSides(const CString& strOldWok, const CString& strOldName,
                         const CString& strNewWok, const CString& strNewName) {
    m_sides[0].strWok = strOldWok;
    m_sides[0].strName = strOldName;
    m_sides[1].strWok = strNewWok;
    m_sides[1].strName = strNewName;
    for (Side& side : m_sides) {
        const CString strPath =
            CWorkFileReader::ResolveStoredName(QFileInfo(side.strWok).absolutePath(), side.strName);
        // An empty resolved path counts as not loaded, and Load is not tried for it.
        side.bLoaded = !strPath.isEmpty() && side.image.Load(strPath);
    }
}

QStringList CImageSides::MissingNotes(const char* pszWhat) const {
    QStringList notes;
    // A side that names no image gets no note, since nothing is missing there.
    for (const Side& side : m_sides)
        if (!side.strName.isEmpty() && !side.bLoaded)
            notes << QStringLiteral("the %1 %2 of %3 is missing or no image.")
                         .arg(QLatin1String(pszWhat), ReadableFileName(side.strName),
                              ReadableFileName(QFileInfo(side.strWok).fileName()));
    return notes;
}

// The comparison is of file bytes, so the same picture saved in two encodings counts as different.
bool CImageSides::Differ() const {
    return m_sides[0].bLoaded && m_sides[1].bLoaded &&
           m_sides[0].image.GetFileBytes() != m_sides[1].image.GetFileBytes();
}
