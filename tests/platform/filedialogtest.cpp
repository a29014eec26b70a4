#include "filedialog.h"
#include "currentfolder.h"
#include "frameworkids.h"
#include "modalanswers.h"
#include "tempfolder.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const CString strFilter = QStringLiteral("작업 파일 (*.wok) | *.wok||");

// Keeps the current folder of the test program as it was.
class FileDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // Must be read before Set replaces it. TearDown runs even after a failed ASSERT, and
        // before m_folder is destroyed, so the program has left the temporary folder by then.
        m_strBefore = CCurrentFolder::Get();
        CCurrentFolder::Set(m_folder.path());
        m_folder.write(QStringLiteral("level1.wok"), "old");
    }
    void TearDown() override { CCurrentFolder::Set(m_strBefore); }

    TempFolder m_folder;
    CString m_strBefore;
};

// Finds the field by the object name Qt's own widget dialog gives it, so the dialog must not be a
// native one.
QString NameField(QWidget* pDialog) {
    return pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
}

TEST_F(FileDialogTest, AWildcardNameStandsInTheNameFieldAndFiltersTheListWhenConfirmed) {
    for (const BOOL bOpen : {TRUE, FALSE}) {
        SCOPED_TRACE(bOpen ? "open" : "save");
        CFileDialog dialog(bOpen, QStringLiteral("wok"), QStringLiteral("*.wok"),
                           OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_OVERWRITEPROMPT, strFilter);
        QString strShown;
        QStringList listFilters;
        bool bStayedOpen = false;
        // All three confirmations sit in one answer, because ModalAnswers does not answer the same
        // dialog twice in a row when no other one came between. The second answer is meant for the
        // message box.
        ModalAnswers answers({[&](QWidget* pDialog) {
                                  auto* pFileDialog = static_cast<QFileDialog*>(pDialog);
                                  // Read first, since ChooseFile overwrites the field.
                                  strShown = NameField(pDialog);
                                  ChooseFile(QStringLiteral("*.wok"))(pDialog);
                                  // The list's own filter, and the entry shown for it.
                                  const auto* pList = pFileDialog->findChild<QFileSystemModel*>();
                                  // After *.wok the list filters by that pattern while the entry
                                  // of strFilter stays selected. *.txt fits no entry, so it then
                                  // stands as pattern, selected filter and name alike: five
                                  // strings in all.
                                  listFilters << pList->nameFilters()
                                              << pFileDialog->selectedNameFilter();
                                  ChooseFile(QStringLiteral("*.txt"))(pDialog);
                                  listFilters << pList->nameFilters()
                                              << pFileDialog->selectedNameFilter()
                                              << NameField(pDialog);
                                  bStayedOpen = pDialog->isVisible();
                                  // A real file name ends the dialog. In the save form the
                                  // question about replacing opens inside this call and is
                                  // answered while this answer is still running.
                                  ChooseFile(m_folder.file(QStringLiteral("level1.wok")))(pDialog);
                              },
                              ClickButton(QMessageBox::Yes)});
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(strShown, QStringLiteral("*.wok"));
        EXPECT_TRUE(bStayedOpen);
        EXPECT_EQ(listFilters, (QStringList{"*.wok", QStringLiteral("작업 파일 (*.wok)"), "*.txt",
                                            "*.txt", "*.txt"}));
        EXPECT_EQ(dialog.GetFileName(), QStringLiteral("level1.wok"));
        // The open form asks nothing, so the Yes stays unused and the count is 1; the save form
        // uses both answers.
        EXPECT_EQ(answers.Answered(), bOpen ? 1 : 2);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
}

TEST_F(FileDialogTest, TheSaveFormAsksBeforeReplacingAFileOnlyWhenTold) {
    struct Case {
        const char* pszTyped;
        DWORD dwFlags;
        std::vector<ModalAnswers::Answer> more; // after the name
        int nResult;
        bool bAsked;
    };
    // Declared before the table because the answers in it keep its address.
    ShownMessage shown;
    const Case cases[] = {
        {"level1.wok", OFN_OVERWRITEPROMPT, {ClickButton(QMessageBox::Yes, &shown)}, IDOK, true},
        // No goes back to the dialog, where Escape cancels.
        {"level1.wok",
         OFN_OVERWRITEPROMPT,
         {ClickButton(QMessageBox::No, &shown), PressEscape()},
         IDCANCEL,
         true},
        // The default extension makes the name that of the existing file.
        {"level1", OFN_OVERWRITEPROMPT, {ClickButton(QMessageBox::Yes, &shown)}, IDOK, true},
        {"level2.wok", OFN_OVERWRITEPROMPT, {}, IDOK, false},
        {"level1.wok", 0, {}, IDOK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszTyped) + (c.dwFlags ? " asking" : " not asking"));
        // Cleared for each case, or a question from an earlier one would look as if it had been
        // asked again.
        shown = {};
        // OFN_FILEMUSTEXIST is set in each case, yet the save form takes level2.wok, which is not
        // in the folder.
        CFileDialog dialog(FALSE, QStringLiteral("wok"), QStringLiteral("*.wok"),
                           OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | c.dwFlags, strFilter);
        // For the No case this gives three steps: the name, No on the message box, then Escape on
        // the dialog, which is answered a second time because the box came between.
        std::vector<ModalAnswers::Answer> steps{ChooseFile(QString::fromUtf8(c.pszTyped))};
        steps.insert(steps.end(), c.more.begin(), c.more.end());
        // Counted before the vector is moved away.
        const int nSteps = int(steps.size());
        ModalAnswers answers(std::move(steps));
        EXPECT_EQ(dialog.DoModal(), c.nResult);
        EXPECT_EQ(answers.Answered(), nSteps);
        EXPECT_EQ(answers.Unexpected(), 0);
        if (c.bAsked) {
            EXPECT_EQ(shown.strText,
                      QStringLiteral("level1.wok already exists. Do you want to replace it?"));
            EXPECT_EQ(shown.buttons, QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(shown.nIcon, QMessageBox::Warning);
        } else {
            EXPECT_TRUE(shown.strText.isEmpty());
        }
        if (c.nResult == IDOK) {
            // Typed "level1" is expected back as "level1.wok", while "level2.wok" gets no second
            // extension.
            const QString strExpected = QString::fromUtf8(c.pszTyped).endsWith(".wok")
                                            ? QString::fromUtf8(c.pszTyped)
                                            : QString::fromUtf8(c.pszTyped) + ".wok";
            EXPECT_EQ(dialog.GetFileName(), strExpected);
        }
    }
    // The dialog only chooses; the file is as it was.
    EXPECT_EQ(m_folder.read(QStringLiteral("level1.wok")), "old");
}

} // namespace

namespace {

// A check button stands in the dialog with its text and first state; the state it is left in
// is read afterwards, whether the dialog was confirmed or cancelled.
TEST_F(FileDialogTest, ACheckButtonIsShownAndItsStateReadAfterwards) {
    for (const bool bConfirm : {true, false}) {
        SCOPED_TRACE(bConfirm ? "confirmed" : "cancelled");
        CFileDialog dialog(FALSE, QStringLiteral("wok"), {}, OFN_HIDEREADONLY, strFilter);
        dialog.AddCheckButton(7, QStringLiteral("As alpha"), TRUE);
        QString strShown;
        bool bShownChecked = false;
        ModalAnswers answers({[&](QWidget* pDialog) {
            auto* pBox = pDialog->findChild<QCheckBox*>(QStringLiteral("checkButton7"));
            ASSERT_NE(pBox, nullptr);
            strShown = pBox->text();
            bShownChecked = pBox->isChecked();
            QTest::mouseClick(pBox, Qt::LeftButton, {}, QPoint(4, pBox->height() / 2));
            if (bConfirm)
                ChooseFile(m_folder.file(QStringLiteral("new.wok")))(pDialog);
            else
                static_cast<QDialog*>(pDialog)->reject();
        }});
        EXPECT_EQ(dialog.DoModal(), bConfirm ? IDOK : IDCANCEL);
        EXPECT_EQ(strShown, QStringLiteral("As alpha"));
        EXPECT_TRUE(bShownChecked);
        EXPECT_EQ(dialog.GetCheckButtonState(7), FALSE);
        EXPECT_EQ(dialog.GetCheckButtonState(8), FALSE);
    }
}

} // namespace
