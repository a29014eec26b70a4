#include "recentfilelist.h"

#include "cmdui.h"
#include "currentfolder.h"
#include "frameworkids.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

#include <algorithm>

CRecentFileList::CRecentFileList(const CString& strSection, const CString& strEntryFormat,
                                 int nSize, int nMaxDisplayLength)
    : m_strSection(strSection), m_strEntryFormat(strEntryFormat), m_nSize(nSize),
      m_nMaxDisplayLength(nMaxDisplayLength) {}

void CRecentFileList::Add(const CString& strPathName) {
    const CString strPath = QDir::cleanPath(QFileInfo(strPathName).absoluteFilePath());
    std::erase(m_files, strPath);
    m_files.insert(m_files.begin(), strPath);
    if (int(m_files.size()) > m_nSize)
        m_files.resize(std::size_t(m_nSize));
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex >= 0 && nIndex < GetSize())
        m_files.erase(m_files.begin() + nIndex);
}

void CRecentFileList::ReadList(QSettings& settings) {
    m_files.clear();
    settings.beginGroup(m_strSection);
    for (int i = 1; i <= m_nSize; ++i) {
        const CString strPath = settings.value(m_strEntryFormat.arg(i)).toString();
        if (!strPath.isEmpty())
            m_files.push_back(strPath);
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const {
    settings.remove(m_strSection);
    settings.beginGroup(m_strSection);
    for (int i = 0; i < GetSize(); ++i)
        settings.setValue(m_strEntryFormat.arg(i + 1), m_files[std::size_t(i)]);
    settings.endGroup();
}

CString CRecentFileList::GetDisplayName(int nIndex, const CString& strCurrentFolder) const {
    const QFileInfo info((*this)[nIndex]);
    if (QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(strCurrentFolder))
        return info.fileName();
    const CString strPath = (*this)[nIndex];
    if (strPath.size() <= m_nMaxDisplayLength)
        return strPath;
    if (info.fileName().size() > m_nMaxDisplayLength - 5)
        return info.fileName();
    // "/first/.../last/name": drop folders after the first until it fits.
    QStringList parts = strPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const CString strHead = QLatin1Char('/') + parts.takeFirst() + QStringLiteral("/...");
    CString strTail = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    while (strHead.size() + strTail.size() > m_nMaxDisplayLength && parts.size() > 1) {
        parts.removeFirst();
        strTail = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    }
    return strHead + strTail;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
    QMenu* pMenu = pCmdUI->m_pMenu;
    QAction* pFirst = pCmdUI->m_pAction;
    if (pMenu == nullptr || pFirst == nullptr)
        return;
    if (m_strOriginalText.isEmpty())
        m_strOriginalText = pFirst->text();
    pCmdUI->Enable(!m_files.empty());

    QStringList texts;
    for (int i = 0; i < GetSize(); ++i)
        texts << QStringLiteral("&%1 %2").arg(i + 1).arg(GetDisplayName(i, CCurrentFolder::Get()));
    if (texts == m_shownTexts)
        return;
    m_shownTexts = texts;

    const QList<QAction*> actions = pMenu->actions();
    for (QAction* pAction : actions) {
        const UINT nID = pAction->data().toUInt();
        if (nID > ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_LAST)
            delete pAction;
    }
    if (texts.isEmpty()) {
        pFirst->setText(m_strOriginalText);
        return;
    }
    pFirst->setText(texts[0]);
    const QList<QAction*> remaining = pMenu->actions();
    const qsizetype nNext = remaining.indexOf(pFirst) + 1;
    QAction* pBefore = nNext < remaining.size() ? remaining[nNext] : nullptr;
    for (int i = 1; i < texts.size(); ++i) {
        auto* pAction = new QAction(texts[i], pMenu);
        pAction->setData(ID_FILE_MRU_FILE1 + UINT(i));
        pAction->setStatusTip(pFirst->statusTip());
        pMenu->insertAction(pBefore, pAction);
    }
}
