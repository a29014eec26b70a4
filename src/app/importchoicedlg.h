#pragma once

#include "dialog.h"
#include "tiledimporter.h"

// The choice an import of a map of too many tiles offers: split it into the fewest parts
// that each fit, or bake its fewest bottom layers into the wallpaper, each with what it
// means (the parts and their files, the layers no longer editable as tiles); Cancel
// (Escape, the close box) writes nothing. A choice the map does not have is not offered.
// DoModal gives IDC_IMPORT_SPLIT, IDC_IMPORT_BAKE or IDCANCEL.
class CImportChoiceDlg : public CDialog {
public:
    static constexpr int IDC_IMPORT_SPLIT = 1201;
    static constexpr int IDC_IMPORT_BAKE = 1202;

    // strSaveName: the work file's title, after which the parts are named.
    CImportChoiceDlg(const CImportChoices& choices, const QString& strSaveName,
                     CWnd* pParent = nullptr);

    // The import's options for the choice DoModal gave.
    static CImportOptions OptionsFor(int nChoice);

protected:
    const CCommandMap* GetCommandMap() const override;

private:
    void OnSplit() { EndDialog(IDC_IMPORT_SPLIT); }
    void OnBake() { EndDialog(IDC_IMPORT_BAKE); }

    // Built before the dialog that shows it.
    CDialogTemplate m_template;
};
