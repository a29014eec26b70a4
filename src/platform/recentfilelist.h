#pragma once

#include "wintypes.h"

#include <vector>

class CCmdUI;
class QSettings;

// The most recently used files, newest first, kept in the settings under one section with
// values named by a pattern such as "File%d" (numbered from 1).
class CRecentFileList {
public:
    CRecentFileList(const CString& strSection, const CString& strEntryFormat, int nSize,
                    int nMaxDisplayLength);

    // Puts the file at the top; a file already listed moves there.
    void Add(const CString& strPathName);
    void Remove(int nIndex);
    int GetSize() const { return int(m_files.size()); }
    const CString& operator[](int nIndex) const { return m_files[std::size_t(nIndex)]; }

    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;

    // The menu text of entry nIndex: the path without the folder strCurrentFolder when it
    // lies there, shortened to the display length by leaving out leading folders.
    CString GetDisplayName(int nIndex, const CString& strCurrentFolder) const;

    // Shows the entries in place of the menu item of pCmdUI ("&1 name", ...), or that
    // item disabled while the list is empty.
    void UpdateMenu(CCmdUI* pCmdUI);

private:
    // "&1 name": the entry's number and display name.
    CString EntryText(int nIndex) const;

    CString m_strSection;
    CString m_strEntryFormat;
    int m_nSize;
    int m_nMaxDisplayLength;
    std::vector<CString> m_files;
    CString m_strOriginalText; // the menu item's own text, shown while the list is empty
};
