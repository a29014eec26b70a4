/*
 * Puts Windows-style buttons on Qt widgets: the low bits of the style choose a radio button, check
 * box or push button in CreateWidget. A click on the widget first settles the check state, for
 * radio buttons through CheckInGroup, and then reaches Clicked, which sends the control's ID to
 * the parent as a command. Groups are worked out from the siblings' WS_GROUP styles at each click,
 * not kept.
 */
#include "button.h"

#include "translation.h"
#include "winapp.h"
#include "wndwidget.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <vector>

// An auto radio button stays checked when clicked again, and takes the check from the
// rest of its group.
class CButtonWidget : public CWndWidget<QRadioButton> {
public:
    CButtonWidget(CButton* pButton, QWidget* pParent)
        : CWndWidget(pButton, pParent), m_pButton(pButton) {}

protected:
    // Qt calls this before it emits clicked, so the parent's command handler already sees the new
    // check. The inherited version would uncheck a checked button here, as Qt's own exclusivity is
    // off.
    void nextCheckState() override {
        if (Window() != nullptr && m_pButton->IsAutoRadio())
            m_pButton->CheckInGroup();
    }

private:
    CButton* m_pButton;
};

BOOL CButton::Create(const CString& strCaption, DWORD dwStyle, const CRect& rect, CWnd* pParentWnd,
                     UINT nID) {
    // Set before CWnd::Create, because CreateWidget reads both.
    m_dwStyle = dwStyle;
    m_strCaption = strCaption;
    return CWnd::Create(pParentWnd, nID, rect, dwStyle);
}

QWidget* CButton::CreateWidget(QWidget* pParent) {
    QAbstractButton* pButton = nullptr;
    if (IsAutoRadio()) {
        auto* pRadio = new CButtonWidget(this, pParent);
        pRadio->setAutoExclusive(false);
        pButton = pRadio;
    } else if (IsAutoCheckBox()) {
        pButton = new CWndWidget<QCheckBox>(this, pParent);
    } else {
        pButton = new CWndWidget<QPushButton>(this, pParent);
    }
    CTranslation::Show(pButton, m_strCaption);
    // Controls paint their own background, over whatever the parent drew beneath.
    pButton->setAutoFillBackground(true);
    QObject::connect(pButton, &QAbstractButton::clicked, pButton, [pButton] {
        if (auto* pWnd = static_cast<CButton*>(CWnd::FromHandle(pButton)))
            pWnd->Clicked();
    });
    return pButton;
}

bool CButton::IsAutoRadio() const {
    // The button type is a number in the low four bits, not a set of flags: BS_AUTOCHECKBOX is 3
    // and BS_AUTORADIOBUTTON 9, which share a bit, so the whole value is compared.
    return (m_dwStyle & 0xF) == BS_AUTORADIOBUTTON;
}

bool CButton::IsAutoCheckBox() const {
    return (m_dwStyle & 0xF) == BS_AUTOCHECKBOX;
}

int CButton::GetCheck() const {
    const auto* pButton = qobject_cast<const QAbstractButton*>(GetSafeHwnd());
    return pButton != nullptr && pButton->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int nCheck) {
    // Push buttons have no check mark.
    if (auto* pButton = qobject_cast<QAbstractButton*>(GetSafeHwnd());
        pButton != nullptr && pButton->isCheckable())
        pButton->setChecked(nCheck == BST_CHECKED);
}

void CButton::CheckInGroup() {
    SetCheck(BST_CHECKED);
    QWidget* pParent = GetSafeHwnd()->parentWidget();
    if (pParent == nullptr)
        return;
    // The parent's children in the order they were created.
    std::vector<CButton*> siblings;
    for (QObject* pChild : pParent->children()) {
        auto* pWidget = qobject_cast<QWidget*>(pChild);
        if (auto* pButton = dynamic_cast<CButton*>(CWnd::FromHandle(pWidget)))
            siblings.push_back(pButton);
    }
    const auto self = std::find(siblings.begin(), siblings.end(), this);
    if (self == siblings.end())
        return;
    // Walks back to the nearest sibling with WS_GROUP, this button included, and forward to the
    // next one. For A (WS_GROUP), B, C, D (WS_GROUP) and a click on C, the range is A to C, and A
    // and B lose their check.
    auto first = self;
    while (first != siblings.begin() && ((*first)->m_dwStyle & WS_GROUP) == 0)
        --first;
    auto last = self + 1;
    while (last != siblings.end() && ((*last)->m_dwStyle & WS_GROUP) == 0)
        ++last;
    for (auto it = first; it != last; ++it) {
        // setChecked emits no clicked signal, so the unchecked siblings send no command.
        if (*it != this && (*it)->IsAutoRadio())
            (*it)->SetCheck(BST_UNCHECKED);
    }
}

void CButton::Clicked() {
    CWnd* pParent = GetParent();
    if (pParent == nullptr)
        return;
    const UINT nID = GetDlgCtrlID();
    AfxCallWndProc([&] { pParent->OnCmdMsg(nID, CommandCode::command, nullptr); });
}
