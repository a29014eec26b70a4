#pragma once

#include "progress.h"
#include "wintypes.h"

#include <QElapsedTimer>

#include <memory>

class QProgressDialog;

// The progress of a command that may take long: a modal dialog with the label strText, a
// bar and Cancel, shown only once the work has run for half a second. Until then the
// window's input waits (only painting goes on); once shown, Cancel makes Continue answer
// false from then on.
class CProgressDlg : public CProgress {
public:
    static constexpr int nShowAfterMs = 500;

    explicit CProgressDlg(const CString& strText);
    ~CProgressDlg() override;

    bool Continue(std::int64_t nDone, std::int64_t nTotal) override;
    // TRUE once Cancel was pressed.
    BOOL WasCancelled() const { return m_bCancelled; }
    // TRUE while any progress dialog's work runs, shown or not yet.
    static BOOL IsAnyRunning() { return m_nRunning > 0; }

private:
    static constexpr int nBarSteps = 1000;

    CString m_strText;
    QElapsedTimer m_started;
    std::unique_ptr<QProgressDialog> m_pDialog;
    BOOL m_bCancelled = FALSE;
    static int m_nRunning;
};
