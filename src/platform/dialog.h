#pragma once

#include "resources.h"
#include "wnd.h"

#include <map>

class CDataExchange;

// A modal dialog built from a dialog resource: controls placed in dialog units of its
// font, the window as its style asks (caption bar, sizing border). Button IDOK runs OnOK,
// IDCANCEL (and Escape, and the close box) OnCancel; other buttons are commands of the
// dialog's own command map. Timers keep firing while it is open.
class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // A dialog whose template comes with its class instead of the application's resources.
    explicit CDialog(const CDialogTemplate& dialog, CWnd* pParentWnd = nullptr);

    // IDOK, IDCANCEL or the value given to EndDialog.
    virtual int DoModal();
    void EndDialog(int nResult);

    // Moves data between the controls and the members; FALSE when a value was refused
    // (the message was shown and the control has the focus).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // The Qt widget of control nID, or null.
    QWidget* GetControl(int nID) const;
    // The text of a text, edit, button or group box control; empty for no such control.
    CString GetDlgItemText(int nID) const;
    void SetDlgItemText(int nID, const CString& strText);
    void EnableDlgItem(int nID, BOOL bEnable);
    // A rectangle in dialog units of the dialog's font, in pixels: where child windows of
    // one's own go beside the template's controls.
    CRect MapDialogRect(const CRect& rect) const;

protected:
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    // The close box cancels, as Escape does.
    void OnClose() override;

    QWidget* CreateWidget(QWidget* pParent) override;

private:
    friend class CDialogWidget;
    void BuildControls(const CDialogTemplate& dialog);

    UINT m_nIDTemplate;
    const CDialogTemplate* m_pTemplate = nullptr;
    CWnd* m_pParentWnd;
    std::map<int, QWidget*> m_controls;
    // Pixels of four dialog units across and of eight down.
    int m_nBaseX = 0;
    int m_nBaseY = 0;
};

// One UpdateData pass: which way the data goes and where it stopped.
class CDataExchange {
public:
    CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    // Gives the last exchanged control the focus and ends the exchange.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
    int m_idLastControl = 0;
};

// A signed decimal integer in edit control nIDC.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// Whether check box nIDC is checked.
void DDX_Check(CDataExchange* pDX, int nIDC, BOOL& value);
// Refuses a value outside nMin..nMax when saving.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int nMin, int nMax);
