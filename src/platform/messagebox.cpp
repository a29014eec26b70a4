/*
 * Shows modal message boxes and turns the button pressed into an ID code. The id form loads its
 * string and calls the string form, which translates the text and passes it to the application's
 * DoMessageBox, or straight to ShowMessageBox with an empty caption while there is no application
 * object. ShowMessageBox shows its text untranslated, so callers pass it ready for display.
 */
#include "messagebox.h"

#include "frameworkids.h"
#include "resources.h"
#include "translation.h"
#include "winapp.h"
#include "wnd.h"

#include <QApplication>
#include <QMessageBox>

int AfxMessageBox(const CString& strText, UINT nType) {
    if (CWinApp* pApp = AfxGetApp())
        return pApp->DoMessageBox(CTranslation::Text(strText), nType);
    return ShowMessageBox({}, CTranslation::Text(strText), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType) {
    return AfxMessageBox(AfxLoadString(nIDPrompt), nType);
}

int ShowMessageBox(const CString& strCaption, const CString& strText, UINT nType) {
    // A box raised from a modal dialog has to belong to that dialog; the main window is the parent
    // only when no modal widget is active.
    QWidget* pParent = QApplication::activeModalWidget();
    if (pParent == nullptr && AfxGetMainWnd() != nullptr)
        pParent = AfxGetMainWnd()->GetSafeHwnd();

    QMessageBox box(pParent);
    box.setWindowTitle(strCaption);
    box.setText(strText);
    // Icon and button set are separate bit fields of nType, so each is masked out before its
    // switch.
    switch (nType & MB_ICONMASK) {
    case MB_ICONSTOP:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNO:
        // No escape button is named here: Qt picks the single button with the No role, so Escape
        // answers IDNO.
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    box.setWindowModality(Qt::ApplicationModal);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Ok:
        return IDOK;
    default:
        return IDCANCEL;
    }
}
