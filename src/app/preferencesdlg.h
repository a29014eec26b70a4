#pragma once

#include "dialog.h"

// Edit > Preferences: whether the editor keeps autosaved copies of unsaved maps, and how
// often, 1 to 60 minutes. Kept in the settings.
class CPreferencesDlg : public CDialog {
public:
    enum {
        IDC_AUTOSAVE = 1000,
        IDC_AUTOSAVE_MINUTES = 1001,
    };
    static constexpr int nDefaultMinutes = 3;
    static constexpr int nMaxMinutes = 60;

    CPreferencesDlg();

    // The settings as kept, or their defaults: on, every three minutes.
    void LoadSettings();
    void SaveSettings() const;

    BOOL m_bAutosave = TRUE;
    int m_nAutosaveMinutes = nDefaultMinutes;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
