/*
 * Runs Qt's colour picker modally, starting from the stored colour and writing the choice back
 * only on acceptance, so a cancelled picker leaves it unchanged.
 */
#include "colordialog.h"

#include "frameworkids.h"
#include "winapp.h"
#include "wnd.h"

#include <QApplication>
#include <QColorDialog>

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : m_dwFlags(dwFlags), m_clrResult(clrInit), m_pParentWnd(pParentWnd) {}

int CColorDialog::DoModal() {
    // The parent falls back from the given window to the active modal dialog, then to the main
    // window; with none of them the picker has no parent.
    QWidget* pParent = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (pParent == nullptr)
        pParent = QApplication::activeModalWidget();
    if (pParent == nullptr && AfxGetMainWnd() != nullptr)
        pParent = AfxGetMainWnd()->GetSafeHwnd();

    QColorDialog dialog(pParent);
    // Qt's own picker on every desktop, so it looks and answers the same everywhere.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setCurrentColor(
        QColor(GetRValue(m_clrResult), GetGValue(m_clrResult), GetBValue(m_clrResult)));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    const QColor color = dialog.selectedColor();
    m_clrResult = RGB(color.red(), color.green(), color.blue());
    return IDOK;
}
