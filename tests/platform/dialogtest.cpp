#include "dialog.h"

#include "frameworkids.h"
#include "modalanswers.h"
#include "winapp.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

constexpr UINT IDD_TEST = 300;
constexpr int IDC_VALUE = 1000;

const CResourceTables& DialogResources() {
    static const CResourceTables resources = [] {
        CResourceTables res;
        res.strings[AFX_IDS_APP_TITLE] = QStringLiteral("Tarvel");
        res.dialogs[IDD_TEST] = {
            QStringLiteral("Value"),
            QStringLiteral("Sans"),
            9,
            {100, 40},
            {{CDialogControl::edit, IDC_VALUE, {}, {5, 5, 50, 17}},
             {CDialogControl::defaultButton, IDOK, QStringLiteral("OK"), {55, 5, 95, 19}}}};
        return res;
    }();
    return resources;
}

class CValueDialog : public CDialog {
public:
    CValueDialog() : CDialog(IDD_TEST) {}
    // A start value that no case types, so finding 7 afterwards means that nothing was stored.
    int m_nValue = 7;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        // Serves both directions: it fills the edit when the dialog opens and reads it on OK. The
        // range check has to come second, since it tests the value just stored.
        DDX_Text(pDX, IDC_VALUE, m_nValue);
        DDV_MinMaxInt(pDX, m_nValue, 0, 255);
    }
};

// Counts the cancels that reach it.
class CCountingDialog : public CValueDialog {
public:
    int m_nCancels = 0;

protected:
    void OnCancel() override {
        ++m_nCancels;
        // The base call is what ends the dialog; counting alone would leave it open.
        CValueDialog::OnCancel();
    }
};

// Types strText over the edit's content and presses the default button.
ModalAnswers::Answer TypeAndConfirm(const QString& strText, QString* pShownText = nullptr) {
    // The text is captured by value because the answer runs later, inside DoModal. The object
    // behind pShownText has to live until then.
    return [strText, pShownText](QWidget* pDialog) {
        auto* pEdit = pDialog->findChild<QLineEdit*>();
        if (pShownText != nullptr)
            *pShownText = pEdit->text();
        pEdit->selectAll();
        // Deletes explicitly instead of relying on typing to replace the selection: with an empty
        // strText nothing is typed and the old 7 would remain.
        QTest::keyClick(pEdit, Qt::Key_Delete);
        QTest::keyClicks(pEdit, strText);
        QTest::mouseClick(pDialog->findChild<QPushButton*>(), Qt::LeftButton);
    };
}

} // namespace

TEST(Dialog, ExchangesSignedIntegersAndKeepsTheDialogOpenOnABadOne) {
    CWinApp app(DialogResources());
    struct Case {
        QString strTyped;
        QString strMessage; // empty: accepted
        int nValue;
    } cases[] = {
        {QStringLiteral("12"), {}, 12},
        {QStringLiteral(" 200 "), {}, 200},
        {QStringLiteral("0"), {}, 0},
        {QStringLiteral("+0"), {}, 0},
        {QStringLiteral("-0"), {}, 0},
        {QStringLiteral(" +42"), {}, 42},
        {QStringLiteral("+"), QStringLiteral("Please enter an integer."), 7},
        {QStringLiteral("- 1"), QStringLiteral("Please enter an integer."), 7},
        {QStringLiteral("abc"), QStringLiteral("Please enter an integer."), 7},
        {QStringLiteral("12x"), QStringLiteral("Please enter an integer."), 7},
        {QStringLiteral(""), QStringLiteral("Please enter an integer."), 7},
        {QStringLiteral("256"), QStringLiteral("Please enter an integer between 0 and 255."), 256},
        {QStringLiteral("-1"), QStringLiteral("Please enter an integer between 0 and 255."), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strTyped.toStdString());
        CValueDialog dialog;
        QString strShownAtStart;
        ShownMessage shown;
        std::vector<ModalAnswers::Answer> steps{TypeAndConfirm(c.strTyped, &strShownAtStart)};
        if (!c.strMessage.isEmpty()) {
            steps.push_back(ClickButton(QMessageBox::Ok, &shown));
            // Back in the dialog, which is still open: leave it.
            steps.push_back(PressEscape());
        }
        ModalAnswers answers(std::move(steps));
        const int nResult = dialog.DoModal();
        EXPECT_EQ(strShownAtStart, QStringLiteral("7"));
        EXPECT_EQ(nResult, c.strMessage.isEmpty() ? IDOK : IDCANCEL);
        // With no message box the answer that fills shown is not queued, so its text stays empty
        // and matches the empty strMessage.
        EXPECT_EQ(shown.strText, c.strMessage);
        // Text that is no integer leaves the member at 7, but a number out of range is stored
        // before it is rejected: typing 256 leaves 256 there, even though the dialog is then
        // cancelled.
        EXPECT_EQ(dialog.m_nValue, c.nValue);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
}

TEST(Dialog, TheCloseBoxAndACloseEventCancelTheDialog) {
    CWinApp app(DialogResources());
    const ModalAnswers::Answer ways[] = {
        // The close box: the window system asks the window to close.
        [](QWidget* pDialog) { pDialog->windowHandle()->close(); },
        [](QWidget* pDialog) { pDialog->close(); },
    };
    for (const ModalAnswers::Answer& way : ways) {
        CCountingDialog dialog;
        ModalAnswers answers({way});
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // Exactly one: closing must go through OnCancel, and must not reach it a second time while
        // the window goes away.
        EXPECT_EQ(dialog.m_nCancels, 1);
        EXPECT_EQ(answers.Answered(), 1);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
}

TEST(Dialog, ControlTextsAndChildWindowsInDialogUnits) {
    CWinApp app(DialogResources());
    CValueDialog dialog;
    ModalAnswers answers({[&](QWidget* pDialog) {
        // A rectangle in dialog units lands where the template's control of it does.
        const QRect edit = dialog.GetControl(IDC_VALUE)->geometry();
        const CRect mapped = dialog.MapDialogRect(CRect(5, 5, 50, 17));
        EXPECT_EQ(QRect(mapped.left, mapped.top, mapped.Width(), mapped.Height()), edit);
        EXPECT_GT(mapped.Width(), 45);

        dialog.SetDlgItemText(IDC_VALUE, QStringLiteral("물 51"));
        EXPECT_EQ(dialog.GetDlgItemText(IDC_VALUE), QStringLiteral("물 51"));
        EXPECT_EQ(pDialog->findChild<QLineEdit*>()->text(), QStringLiteral("물 51"));
        dialog.SetDlgItemText(IDOK, QStringLiteral("&Save"));
        EXPECT_EQ(pDialog->findChild<QPushButton*>()->text(), QStringLiteral("&Save"));
        EXPECT_EQ(dialog.GetDlgItemText(999), QString());
        dialog.EnableDlgItem(IDC_VALUE, FALSE);
        EXPECT_FALSE(dialog.GetControl(IDC_VALUE)->isEnabled());
        static_cast<QDialog*>(pDialog)->reject();
    }});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(answers.Answered(), 1);
}
