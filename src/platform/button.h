#pragma once

#include "wnd.h"

// Button styles.
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;

// Check states.
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;

// A button control. A click runs the parent's command of the button's id. An auto check box
// turns its check on and off when clicked. An auto radio
// button checks itself when clicked and unchecks the other auto radio buttons of its group:
// the sibling buttons from the last one created with WS_GROUP up to the next such one.
class CButton : public CWnd {
public:
    BOOL Create(const CString& strCaption, DWORD dwStyle, const CRect& rect, CWnd* pParentWnd,
                UINT nID);

    // BST_CHECKED or BST_UNCHECKED; setting a check leaves the other buttons as they are.
    int GetCheck() const;
    void SetCheck(int nCheck);

protected:
    QWidget* CreateWidget(QWidget* pParent) override;

private:
    friend class CButtonWidget;
    bool IsAutoRadio() const;
    bool IsAutoCheckBox() const;
    // The user checked this auto radio button.
    void CheckInGroup();
    void Clicked();

    DWORD m_dwStyle = 0;
    CString m_strCaption;
};
