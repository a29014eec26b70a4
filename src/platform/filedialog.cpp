#include "filedialog.h"

#include "currentfolder.h"
#include "frameworkids.h"
#include "winapp.h"
#include "wnd.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const CString& strDefExt, const CString& strFileName,
                         DWORD dwFlags, const CString& strFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_strDefExt(strDefExt), m_strFileName(strFileName),
      m_dwFlags(dwFlags), m_strFilter(strFilter), m_pParentWnd(pParentWnd) {}

QStringList CFileDialog::NameFilters(const CString& strFilter) {
    const QStringList parts = strFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const CString strText = parts[i].trimmed();
        if (strText.isEmpty())
            break;
        const QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QStringList cleaned;
        for (const CString& strPattern : patterns) {
            if (!strPattern.trimmed().isEmpty())
                cleaned << strPattern.trimmed();
        }
        filters << QStringLiteral("%1 (%2)").arg(strText, cleaned.join(QLatin1Char(' ')));
    }
    return filters;
}

int CFileDialog::DoModal() {
    QWidget* pParent = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (pParent == nullptr && AfxGetMainWnd() != nullptr)
        pParent = AfxGetMainWnd()->GetSafeHwnd();

    QFileDialog dialog(pParent, {}, CCurrentFolder::Get());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (m_bOpenFileDialog) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode((m_dwFlags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(m_dwFlags & OFN_OVERWRITEPROMPT));
    }
    dialog.setDefaultSuffix(m_strDefExt);
    const QStringList filters = NameFilters(m_strFilter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!m_strFileName.isEmpty() && !m_strFileName.contains(QLatin1Char('*')) &&
        !m_strFileName.contains(QLatin1Char('?')))
        dialog.selectFile(m_strFileName);
    dialog.setWindowModality(Qt::ApplicationModal);

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    m_strPathName = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    CCurrentFolder::Set(QFileInfo(m_strPathName).absolutePath());
    return IDOK;
}

CString CFileDialog::GetFileName() const {
    return QFileInfo(m_strPathName).fileName();
}

CString CFileDialog::GetFileTitle() const {
    return QFileInfo(m_strPathName).completeBaseName();
}
