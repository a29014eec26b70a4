/*
 * Keeps a bounded list of file paths, newest first, and mirrors it in the settings and in a menu.
 * ReadList and WriteList carry the list between m_files and the settings. UpdateMenu turns the
 * paths into menu texts through EntryText and GetDisplayName, so a change made by Add or Remove
 * shows only at the next UpdateMenu.
 */
#include "recentfilelist.h"

#include "cmdui.h"
#include "currentfolder.h"
#include "frameworkids.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QStringList>

#include <algorithm>

CRecentFileList::CRecentFileList(const CString& strSection, const CString& strEntryFormat,
                                 int nSize, int nMaxDisplayLength)
    : m_strSection(strSection), m_strEntryFormat(strEntryFormat), m_nSize(nSize),
      m_nMaxDisplayLength(nMaxDisplayLength) {}

void CRecentFileList::Add(const CString& strPathName) {
    // Made absolute and cleaned so that one file compares equal however it was named:
    // "/a/../b.txt" and "/b.txt" both become "/b.txt", and the erase below finds the old entry.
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
    // Empty or absent values are skipped, so the entries after them move up and the list has no
    // gaps.
    for (int i = 1; i <= m_nSize; ++i) {
        const CString strPath = settings.value(m_strEntryFormat.arg(i)).toString();
        if (!strPath.isEmpty())
            m_files.push_back(strPath);
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const {
    // Without this, a list that has become shorter would leave its old higher-numbered values
    // behind, and ReadList would bring them back.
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
    // The 5 is the length of "/.../"; a name that leaves no room for it stands alone, even if it
    // is itself too long.
    if (info.fileName().size() > m_nMaxDisplayLength - 5)
        return info.fileName();
    // "/first/.../last/name": drop folders after the first until it fits.
    QStringList parts = strPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const CString strHead = QLatin1Char('/') + parts.takeFirst() + QStringLiteral("/...");
    CString strTail = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    // With a limit of 22, "/data/one/two/three/a.txt" (25 characters) loses "one" and "two" and
    // becomes "/data/.../three/a.txt" (21). The name itself is never dropped, so a long first
    // folder can still exceed the limit.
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
    // Saved before the first rename below overwrites it.
    if (m_strOriginalText.isEmpty())
        m_strOriginalText = pFirst->text();
    pCmdUI->Enable(!m_files.empty());
    pFirst->setText(m_files.empty() ? m_strOriginalText : EntryText(0));

    // The items after the first are made once and from then on only renamed, shown and
    // hidden: menus are walked and shown while the list changes, so no item may go.
    QAction* pPrevious = pFirst;
    // Entry i is recognised by its id, ID_FILE_MRU_FILE1 + i, kept in the action's data.
    for (int i = 1; i < m_nSize; ++i) {
        const UINT nID = ID_FILE_MRU_FILE1 + UINT(i);
        QAction* pEntry = nullptr;
        for (QAction* pAction : pMenu->actions()) {
            if (pAction->data().toUInt() == nID)
                pEntry = pAction;
        }
        if (pEntry == nullptr) {
            pEntry = new QAction(pMenu);
            pEntry->setData(nID);
            pEntry->setStatusTip(pFirst->statusTip());
            const QList<QAction*> actions = pMenu->actions();
            const qsizetype nNext = actions.indexOf(pPrevious) + 1;
            // Placing each new item right behind the previous one keeps the entries together and
            // in order, ahead of whatever follows them in the menu; a null position appends at the
            // end.
            pMenu->insertAction(nNext < actions.size() ? actions[nNext] : nullptr, pEntry);
        }
        pEntry->setVisible(i < GetSize());
        if (i < GetSize())
            pEntry->setText(EntryText(i));
        pPrevious = pEntry;
    }
}

// Only the name's ampersands are doubled, so the number keeps its access key: "a&b.txt" at index 0
// gives "&1 a&&b.txt".
CString CRecentFileList::EntryText(int nIndex) const {
    // An ampersand of the name is shown, not taken as the entry's access key.
    return QStringLiteral("&%1 %2")
        .arg(nIndex + 1)
        .arg(GetDisplayName(nIndex, CCurrentFolder::Get())
                 .replace(QLatin1Char('&'), QStringLiteral("&&")));
}
