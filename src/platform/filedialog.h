#pragma once

#include "wintypes.h"

#include <QStringList>

#include <vector>

class CWnd;

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// The open and save file dialogs. They start in the current folder, or in the folder of an
// initial name with a folder, captioned m_strTitle if set; confirming one makes
// the chosen file's folder the current folder. The filter is written "text|patterns|...||"
// with patterns separated by ';'. An open dialog with OFN_FILEMUSTEXIST takes existing
// files only; a save dialog takes any name, and asks before replacing a file only with
// OFN_OVERWRITEPROMPT ("%1 already exists. Do you want to replace it?", Yes or No; No
// returns to the dialog), then lets OnFileNameOK refuse the name. A name with wildcards, the
// initial one too, stands in the name field and, confirmed, filters the list. Check buttons
// added before DoModal stand below the file list; their state is read after it.
class CFileDialog {
public:
    CFileDialog(BOOL bOpenFileDialog, const CString& strDefExt = {},
                const CString& strFileName = {},
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                const CString& strFilter = {}, CWnd* pParentWnd = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK or IDCANCEL.
    int DoModal();

    // A check button of id dwIDCtl with the text strLabel, checked or not to begin with.
    void AddCheckButton(DWORD dwIDCtl, const CString& strLabel, BOOL bChecked);
    // The check button's state as the dialog was left; FALSE for an id never added.
    BOOL GetCheckButtonState(DWORD dwIDCtl) const;

    CString GetPathName() const { return m_strPathName; }
    // Name with extension, without folder.
    CString GetFileName() const;
    // Name without folder and extension.
    CString GetFileTitle() const;

    // The Qt name filters of a filter string.
    static QStringList NameFilters(const CString& strFilter);
    // Asks whether the file of that name may be replaced; TRUE for Yes.
    static BOOL ConfirmReplace(const CString& strFileName);

    BOOL m_bOpenFileDialog;
    CString m_strDefExt;
    CString m_strFileName;
    DWORD m_dwFlags;
    CString m_strFilter;
    CString m_strTitle;

protected:
    // Called for a confirmed name, with GetPathName() the chosen file; TRUE keeps the
    // dialog open.
    virtual BOOL OnFileNameOK() { return FALSE; }

private:
    struct CCheckButton {
        DWORD dwIDCtl;
        CString strLabel;
        BOOL bChecked;
    };

    CWnd* m_pParentWnd;
    CString m_strPathName;
    std::vector<CCheckButton> m_checkButtons;
};
