/*
 * Moves the autosave choices between the stored settings, the dialog's two public members and its
 * controls; loading and saving are separate calls, left to the code that shows the dialog.
 */
#include "preferencesdlg.h"

#include "resource.h"
#include "winapp.h"

#include <QSettings>

namespace {

const CString strAutosaveKey = QStringLiteral("Settings/Autosave");
const CString strMinutesKey = QStringLiteral("Settings/AutosaveMinutes");

} // namespace

CPreferencesDlg::CPreferencesDlg() : CDialog(IDD_PREFERENCES) {}

void CPreferencesDlg::LoadSettings() {
    const CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return;
    const auto pSettings = pApp->OpenSettings();
    m_bAutosave = pSettings->value(strAutosaveKey, true).toBool() ? TRUE : FALSE;
    bool bOk = false;
    // bOk stays false for a missing or non-numeric value, so that too ends in the default.
    const int nMinutes = pSettings->value(strMinutesKey).toInt(&bOk);
    // A value edited by hand outside the range is the default again.
    m_nAutosaveMinutes =
        bOk && nMinutes >= 1 && nMinutes <= nMaxMinutes ? nMinutes : nDefaultMinutes;
}

void CPreferencesDlg::SaveSettings() const {
    if (const CWinApp* pApp = AfxGetApp()) {
        const auto pSettings = pApp->OpenSettings();
        pSettings->setValue(strAutosaveKey, m_bAutosave != FALSE);
        pSettings->setValue(strMinutesKey, m_nAutosaveMinutes);
    }
}

void CPreferencesDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_AUTOSAVE, m_bAutosave);
    DDX_Text(pDX, IDC_AUTOSAVE_MINUTES, m_nAutosaveMinutes);
    // Has to follow the DDX_Text for the minutes, because a failed check returns the focus to the
    // control exchanged last.
    DDV_MinMaxInt(pDX, m_nAutosaveMinutes, 1, nMaxMinutes);
}
