/*
 * Lets long work report progress and be cancelled through repeated calls of Continue. Early calls
 * only keep the window painted; the first call after the delay builds the dialog, and that call
 * and later ones move the bar and take in Cancel. The work runs on between calls, so the dialog
 * responds only as often as Continue is called.
 */
#include "progressdlg.h"

#include "translation.h"
#include "winapp.h"
#include "wnd.h"

#include <QApplication>
#include <QProgressDialog>

#include <algorithm>

// A count, not a flag: with nested progress objects IsAnyRunning stays true until the last one is
// destroyed.
int CProgressDlg::m_nRunning = 0;

CProgressDlg::CProgressDlg(const CString& strText) : m_strText(strText) {
    m_started.start();
    ++m_nRunning;
}

CProgressDlg::~CProgressDlg() {
    --m_nRunning;
}

bool CProgressDlg::Continue(std::int64_t nDone, std::int64_t nTotal) {
    if (m_bCancelled)
        return false;
    if (m_pDialog == nullptr) {
        if (m_started.elapsed() < nShowAfterMs) {
            // The window repaints, but a click or a key would start other work inside this.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        }
        QWidget* pParent = QApplication::activeModalWidget();
        if (pParent == nullptr && AfxGetMainWnd() != nullptr)
            pParent = AfxGetMainWnd()->GetSafeHwnd();
        m_pDialog = std::make_unique<QProgressDialog>(CTranslation::Text(m_strText),
                                                      CTranslation::Text(QStringLiteral("Cancel")),
                                                      0, nBarSteps, pParent);
        if (CWinApp* pApp = AfxGetApp())
            m_pDialog->setWindowTitle(pApp->m_pszAppName);
        m_pDialog->setWindowModality(Qt::ApplicationModal);
        // Shown and closed here alone, never on Qt's own estimate.
        m_pDialog->setAutoClose(false);
        m_pDialog->setAutoReset(false);
        m_pDialog->setMinimumDuration(0);
        m_pDialog->setValue(0);
        m_pDialog->show();
    }
    // Without a positive total the bar stays where it is. Multiplying before dividing keeps the
    // fraction: 250 of 2000 gives 250 * 1000 / 2000 = 125 steps.
    if (nTotal > 0)
        m_pDialog->setValue(
            int(std::clamp<std::int64_t>(nDone * nBarSteps / nTotal, 0, nBarSteps)));
    // Cancel's click and the dialog's painting.
    QCoreApplication::processEvents();
    // Read after the events are processed, so a click handled just now already stops the work in
    // this call.
    m_bCancelled = m_pDialog->wasCanceled() ? TRUE : FALSE;
    return !m_bCancelled;
}
