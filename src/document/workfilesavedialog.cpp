#include "workfilesavedialog.h"

#include "workfilewriter.h"

#include <QFileInfo>

CWorkFileSaveDialog::CWorkFileSaveDialog(const CString& strDefExt, const CString& strFileName,
                                         DWORD dwFlags, const CString& strFilter)
    : CFileDialog(FALSE, strDefExt, strFileName, dwFlags | OFN_OVERWRITEPROMPT, strFilter) {}

BOOL CWorkFileSaveDialog::OnFileNameOK() {
    // Replacing the work file was asked about already; its map and tile table go with it.
    const QStringList trio = CWorkFileWriter::TrioPaths(GetPathName());
    if (QFileInfo::exists(trio[0]))
        return FALSE;
    for (const QString& strPath : {trio[1], trio[2]})
        if (QFileInfo::exists(strPath))
            return !ConfirmReplace(QFileInfo(strPath).fileName());
    return FALSE;
}
