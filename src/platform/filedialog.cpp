#include "filedialog.h"

#include "currentfolder.h"
#include "frameworkids.h"
#include "messagebox.h"
#include "translation.h"
#include "winapp.h"
#include "wnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

bool IsPattern(const QString& strName) {
    return strName.contains(QLatin1Char('*')) || strName.contains(QLatin1Char('?'));
}

// Qt's file dialog confirming a name as the common dialogs do: a name with wildcards
// filters the list instead of being chosen, and the save form asks before it replaces a
// file when told to.
class CFileDialogWidget : public QFileDialog {
public:
    // refuse: whether the owner keeps the dialog open for a chosen path.
    CFileDialogWidget(QWidget* pParent, const QString& strFolder, bool bAskToReplace,
                      std::function<bool(const QString&)> refuse)
        : QFileDialog(pParent, {}, strFolder), m_bAskToReplace(bAskToReplace),
          m_refuse(std::move(refuse)) {}

    // Returning without the base accept keeps the dialog open. The wildcard test comes first, so a
    // pattern is neither offered for replacement nor passed to the owner.
    void accept() override {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QFileInfo chosen(files.constFirst());
            if (IsPattern(chosen.fileName())) {
                ShowOnly(chosen);
                return;
            }
            if (m_bAskToReplace && acceptMode() == AcceptSave && chosen.isFile() &&
                !CFileDialog::ConfirmReplace(chosen.fileName()))
                return;
            if (m_refuse(chosen.absoluteFilePath()))
                return;
        }
        QFileDialog::accept();
    }

private:
    // Lists the files that match the pattern, in the pattern's folder.
    void ShowOnly(const QFileInfo& pattern) {
        if (pattern.absolutePath() != directory().absolutePath())
            setDirectory(pattern.absolutePath());
        const QString strPattern = pattern.fileName();
        const QString strEntry = QStringLiteral("%1 (%1)").arg(strPattern);
        QStringList filters = nameFilters();
        // A filter already listed with exactly this pattern is selected again instead of being
        // added twice: *.txt picks "Text (*.txt)", while an unlisted *.log puts "*.log (*.log)" at
        // the front.
        const auto known = std::find_if(filters.begin(), filters.end(), [&](const QString& f) {
            return f.endsWith(QStringLiteral("(%1)").arg(strPattern));
        });
        if (known == filters.end()) {
            filters.prepend(strEntry);
            setNameFilters(filters);
            selectNameFilter(strEntry);
        } else {
            selectNameFilter(*known);
        }
        selectFile(strPattern);
    }

    bool m_bAskToReplace;
    std::function<bool(const QString&)> m_refuse;
};

} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const CString& strDefExt, const CString& strFileName,
                         DWORD dwFlags, const CString& strFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_strDefExt(strDefExt), m_strFileName(strFileName),
      m_dwFlags(dwFlags), m_strFilter(strFilter), m_pParentWnd(pParentWnd) {}

// Reads pairs of text and patterns and stops at the first empty text, which the closing ||
// produces. "Text|*.txt;*.log|All|*.*||" gives "Text (*.txt *.log)" and "All (*.*)". A last text
// without patterns after it is dropped.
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

    CFileDialogWidget dialog(pParent, CCurrentFolder::Get(),
                             !m_bOpenFileDialog && (m_dwFlags & OFN_OVERWRITEPROMPT),
                             [this](const QString& strPath) {
                                 m_strPathName = strPath;
                                 return OnFileNameOK() != FALSE;
                             });
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (m_bOpenFileDialog) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode((m_dwFlags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    dialog.setDefaultSuffix(m_strDefExt);
    const QStringList filters = NameFilters(CTranslation::Text(m_strFilter));
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!m_strFileName.isEmpty())
        dialog.selectFile(m_strFileName);
    if (!m_strTitle.isEmpty())
        dialog.setWindowTitle(CTranslation::Text(m_strTitle));
    dialog.setWindowModality(Qt::ApplicationModal);
    std::vector<QCheckBox*> checkBoxes;
    if (auto* pGrid = qobject_cast<QGridLayout*>(dialog.layout())) {
        for (const CCheckButton& button : m_checkButtons) {
            auto* pBox = new QCheckBox(CTranslation::Text(button.strLabel), &dialog);
            pBox->setObjectName(QStringLiteral("checkButton%1").arg(button.dwIDCtl));
            pBox->setChecked(button.bChecked != FALSE);
            pGrid->addWidget(pBox, pGrid->rowCount(), 0, 1, pGrid->columnCount());
            checkBoxes.push_back(pBox);
        }
    }

    const int nResult = dialog.exec();
    for (std::size_t i = 0; i < checkBoxes.size(); ++i)
        m_checkButtons[i].bChecked = checkBoxes[i]->isChecked();
    if (nResult != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        m_strPathName.clear();
        return IDCANCEL;
    }
    m_strPathName = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    CCurrentFolder::Set(QFileInfo(m_strPathName).absolutePath());
    return IDOK;
}

void CFileDialog::AddCheckButton(DWORD dwIDCtl, const CString& strLabel, BOOL bChecked) {
    m_checkButtons.push_back({dwIDCtl, strLabel, bChecked});
}

BOOL CFileDialog::GetCheckButtonState(DWORD dwIDCtl) const {
    for (const CCheckButton& button : m_checkButtons)
        if (button.dwIDCtl == dwIDCtl)
            return button.bChecked;
    return FALSE;
}

BOOL CFileDialog::ConfirmReplace(const CString& strFileName) {
    return AfxMessageBox(
               QStringLiteral("%1 already exists. Do you want to replace it?").arg(strFileName),
               MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

CString CFileDialog::GetFileName() const {
    return QFileInfo(m_strPathName).fileName();
}

// Only the last suffix is removed: notes.tar.gz gives notes.tar.
CString CFileDialog::GetFileTitle() const {
    return QFileInfo(m_strPathName).completeBaseName();
}
