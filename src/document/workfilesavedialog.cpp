#include "workfilesavedialog.h"

#include <QDir>
#include <QFileInfo>

CWorkFileSaveDialog::CWorkFileSaveDialog(const CString& strDefExt, const CString& strFileName,
                                         DWORD dwFlags, const CString& strFilter)
    : CFileDialog(FALSE, strDefExt, strFileName, dwFlags | OFN_OVERWRITEPROMPT, strFilter) {}

BOOL CWorkFileSaveDialog::OnFileNameOK() {
    const QFileInfo wok(GetPathName());
    // Replacing the work file was asked about already; its map and tile table go with it.
    if (wok.exists())
        return FALSE;
    for (const char* pszExtension : {".map", ".tile"}) {
        const CString strName = GetFileTitle() + QLatin1String(pszExtension);
        if (QFileInfo::exists(wok.absoluteDir().filePath(strName)))
            return !ConfirmReplace(strName);
    }
    return FALSE;
}
