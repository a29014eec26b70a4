/*
 * Exercises AfxMessageBox, the message shown when an exception escapes a handler, timers during a
 * modal loop, and the current folder and filter strings of CFileDialog. The message box tests
 * share a fixture whose CWinApp takes its title from a small resource table; the file dialog tests
 * create no application object. Where a dialog opens, a ModalAnswers is set up first, because the
 * opening call returns only after an answer has closed the dialog.
 */
#include "messagebox.h"
#include "currentfolder.h"
#include "filedialog.h"
#include "fileexception.h"
#include "frameworkids.h"
#include "memoryexception.h"
#include "modalanswers.h"
#include "tempfolder.h"
#include "winapp.h"
#include "wnd.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Built once by the lambda on first use and kept until the program ends, so the reference stays
// valid for each fixture's m_app.
const CResourceTables& TitledResources() {
    static const CResourceTables resources = [] {
        CResourceTables res;
        res.strings[AFX_IDS_APP_TITLE] = QStringLiteral("Tarvel");
        return res;
    }();
    return resources;
}

class MessageBoxTest : public testing::Test {
protected:
    CWinApp m_app{TitledResources()};
};

} // namespace

TEST_F(MessageBoxTest, CarriesTheApplicationTitleAndAnIconFittingItsButtons) {
    // Without an icon flag the icon follows from the buttons: MB_OK gives a warning and
    // MB_YESNOCANCEL a question. A flag such as MB_ICONSTOP overrides that.
    struct Case {
        UINT nType;
        QMessageBox::Icon nIcon;
        QMessageBox::StandardButtons buttons;
    } cases[] = {
        {MB_OK, QMessageBox::Warning, QMessageBox::Ok},
        {MB_OK | MB_ICONSTOP, QMessageBox::Critical, QMessageBox::Ok},
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Information, QMessageBox::Ok},
        {MB_YESNOCANCEL, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
    };
    for (const Case& c : cases) {
        ShownMessage shown;
        // The mask drops the icon bits, so MB_OK | MB_ICONSTOP still compares equal to MB_OK. The
        // button chosen has to exist in the box, or ClickButton reports a failure.
        const QMessageBox::StandardButton first =
            (c.nType & MB_TYPEMASK) == MB_OK ? QMessageBox::Ok : QMessageBox::Yes;
        ModalAnswers specific({ClickButton(first, &shown)});
        AfxMessageBox(QStringLiteral("hello"), c.nType);
        EXPECT_EQ(shown.strCaption, QStringLiteral("Tarvel"));
        EXPECT_EQ(shown.strText, QStringLiteral("hello"));
        EXPECT_EQ(shown.nIcon, c.nIcon) << c.nType;
        EXPECT_EQ(shown.buttons, c.buttons) << c.nType;
    }
}

TEST_F(MessageBoxTest, ReturnsTheButtonClicked) {
    const std::pair<QMessageBox::StandardButton, int> cases[] = {
        {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    for (const auto& [button, nResult] : cases) {
        ModalAnswers answers({ClickButton(button)});
        EXPECT_EQ(AfxMessageBox(QStringLiteral("save?"), MB_YESNOCANCEL), nResult);
    }
    // Escape gives the same result as Cancel without a click on that button.
    ModalAnswers escape({PressEscape()});
    EXPECT_EQ(AfxMessageBox(QStringLiteral("save?"), MB_YESNOCANCEL), IDCANCEL);
}

TEST_F(MessageBoxTest, AnExceptionEscapingAHandlerIsShownAndTheProgramGoesOn) {
    // Each throw is wrapped in a function so that one loop can raise different exception types.
    struct Case {
        std::function<void()> fnThrow;
        QString strText;
        QMessageBox::Icon nIcon;
    } cases[] = {
        {[] { throw CFileException(CFileException::diskFull, QStringLiteral("/x/a.wok")); },
         QStringLiteral("Disk full while accessing /x/a.wok."), QMessageBox::Critical},
        {[] {
             // Made through OnOpen, a CFileException is shown as a warning; the two constructed
             // directly are shown as critical.
             throw CFileException::OnOpen(CFileException::fileNotFound, QStringLiteral("a.map"));
         },
         QStringLiteral("a.map was not found."), QMessageBox::Warning},
        {[] { throw CFileException(CFileException::endOfFile, {}); },
         QStringLiteral("An attempt was made to access an unnamed file past its end."),
         QMessageBox::Critical},
        {[] { throw CMemoryException(); }, QStringLiteral("Out of memory."), QMessageBox::Warning},
        {[] { throw std::bad_alloc(); }, QStringLiteral("Out of memory."), QMessageBox::Warning},
    };
    for (const Case& c : cases) {
        ShownMessage shown;
        ModalAnswers answers({ClickButton(QMessageBox::Ok, &shown)});
        bool bAfter = false;
        // The call has to absorb the exception, or the test itself would end here. bAfter stays
        // false because the rest of the handler is skipped.
        AfxCallWndProc([&] {
            c.fnThrow();
            bAfter = true;
        });
        EXPECT_FALSE(bAfter);
        EXPECT_EQ(shown.strText, c.strText);
        EXPECT_EQ(shown.strCaption, QStringLiteral("Tarvel"));
        EXPECT_EQ(shown.nIcon, c.nIcon);
    }
}

namespace {

class CountingWnd : public CWnd {
public:
    int m_nTicks = 0;

protected:
    // Counts timer 7 alone, the one the test starts; other timers are ignored.
    void OnTimer(UINT_PTR nIDEvent) override {
        if (nIDEvent == 7)
            ++m_nTicks;
    }
};

} // namespace

TEST_F(MessageBoxTest, TimersFireWhileAMessageBoxIsOpen) {
    CountingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, CRect(0, 0, 10, 10), 0));
    ASSERT_EQ(wnd.SetTimer(7, 5), 7u);
    int nTicksWhileOpen = 0;
    ModalAnswers answers({[&](QWidget* pBox) {
        // The timer already runs before the box opens, so ticks are counted from here on.
        const int nBefore = wnd.m_nTicks;
        // Wait inside the box's own loop for the timer to come round twice more.
        EXPECT_TRUE(QTest::qWaitFor([&] { return wnd.m_nTicks >= nBefore + 2; }, 5000));
        nTicksWhileOpen = wnd.m_nTicks - nBefore;
        // The wait above is checked with EXPECT, not ASSERT, so this click is reached even when it
        // times out. Without the click AfxMessageBox would not return.
        static_cast<QMessageBox*>(pBox)->button(QMessageBox::Ok)->click();
    }});
    AfxMessageBox(QStringLiteral("wait"));
    EXPECT_GE(nTicksWhileOpen, 2);
    EXPECT_TRUE(wnd.KillTimer(7));
    const int nAfterKill = wnd.m_nTicks;
    // 30 ms is six periods of the 5 ms timer, enough for one that still ran to show itself.
    QTest::qWait(30);
    EXPECT_EQ(wnd.m_nTicks, nAfterKill);
}

TEST(FileDialog, ConfirmingMakesTheChosenFilesFolderCurrentAndSaveTakesANewName) {
    TempFolder folder;
    const CString strBefore = CCurrentFolder::Get();
    {
        // The block ends this ModalAnswers before the next is made; two alive together would both
        // poll the second dialog. Cancelling must leave the current folder alone.
        CFileDialog dialog(TRUE, QStringLiteral("wok"), QStringLiteral("*.wok"),
                           OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
        ModalAnswers answers({PressEscape()});
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(CCurrentFolder::Get(), strBefore);
    }
    CFileDialog dialog(FALSE, QStringLiteral("wok"), QStringLiteral("*.wok"),
                       OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       QStringLiteral("작업 파일 (*.wok) | *.wok||"));
    // The full path has no extension and names no existing file. The dialog adds .wok,
    // GetFileTitle drops it again, and the path's folder becomes current.
    ModalAnswers answers({ChooseFile(folder.file(QStringLiteral("fresh")))});
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFileName(), QStringLiteral("fresh.wok"));
    EXPECT_EQ(dialog.GetFileTitle(), QStringLiteral("fresh"));
    EXPECT_EQ(CCurrentFolder::Get(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_EQ(CCurrentFolder::Resolve(QStringLiteral("fresh.wok")),
              QFileInfo(folder.file(QStringLiteral("fresh.wok"))).absoluteFilePath());
    // Put back by hand, since this test has no fixture to do it.
    CCurrentFolder::Set(strBefore);
}

// A filter string is a run of label and pattern pairs parted by bars. The patterns are appended to
// the trimmed label in brackets, even when the label already names them, which gives "(*.wok)
// (*.wok)". Semicolons become blanks and an empty last pattern is dropped: "*.BMP;*.GIF; " ends as
// "(*.BMP *.GIF)".
TEST(FileDialog, FilterStringsBecomeNameFilters) {
    EXPECT_EQ(CFileDialog::NameFilters(QStringLiteral("작업 파일 (*.wok) | *.wok||")),
              QStringList{QStringLiteral("작업 파일 (*.wok) (*.wok)")});
    EXPECT_EQ(CFileDialog::NameFilters(QStringLiteral(
                  "Image Files(*.BMP, *.GIF) | *.BMP;*.GIF; | All Files(*.*)|*.*||")),
              (QStringList{QStringLiteral("Image Files(*.BMP, *.GIF) (*.BMP *.GIF)"),
                           QStringLiteral("All Files(*.*) (*.*)")}));
}
