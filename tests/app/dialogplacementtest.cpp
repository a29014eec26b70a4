#include "shellfixture.h"

#include "messagebox.h"
#include "modalanswers.h"
#include "resource.h"
#include "tarveldoc.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

namespace {

// Closes a dialog, recording where it stood and what its name field showed.
struct Shown {
    QRect frame;
    QString strName;
};
ModalAnswers::Answer Record(Shown* pShown) {
    return [pShown](QWidget* pDialog) {
        pShown->frame = pDialog->frameGeometry();
        if (auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            pShown->strName = pName->text();
        static_cast<QDialog*>(pDialog)->reject();
    };
}

// Saves as strPath through pSave, answering the question about replacing a file; No goes
// back to the save dialog, where Escape cancels. Returns what the question showed.
ShownMessage SaveAnswering(QAction* pSave, const QString& strPath,
                           QMessageBox::StandardButton answer) {
    ShownMessage shown;
    std::vector<ModalAnswers::Answer> steps{ChooseFile(strPath), ClickButton(answer, &shown)};
    if (answer == QMessageBox::No)
        steps.push_back(PressEscape());
    const int nSteps = int(steps.size());
    ModalAnswers answers(std::move(steps));
    pSave->trigger();
    EXPECT_EQ(answers.Answered(), nSteps);
    EXPECT_EQ(answers.Unexpected(), 0);
    EXPECT_EQ(shown.buttons, QMessageBox::Yes | QMessageBox::No);
    return shown;
}

} // namespace

TEST_F(ShellTest, EveryDialogOpensCentredOverTheMainWindow) {
    ASSERT_TRUE(Start());
    const QPoint centre = Frame()->GetSafeHwnd()->frameGeometry().center();
    struct Case {
        const char* pszName;
        std::function<void()> open;
        QString strName; // in the name field
    } cases[] = {
        {"About", [&] { Button(ID_APP_ABOUT)->trigger(); }, {}},
        {"Open", [&] { MenuItem(ID_FILE_OPEN)->trigger(); }, QStringLiteral("*.wok")},
        {"Save", [&] { MenuItem(ID_FILE_SAVE)->trigger(); }, QStringLiteral("*.wok")},
        {"Save As", [&] { MenuItem(ID_FILE_SAVE_AS)->trigger(); }, QStringLiteral("*.wok")},
        {"message box", [] { AfxMessageBox(QStringLiteral("A message.")); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Shown shown;
        ModalAnswers answers({Record(&shown)});
        c.open();
        ASSERT_EQ(answers.Answered(), 1);
        EXPECT_FALSE(shown.frame.isEmpty());
        // Centred to the pixel but for rounding.
        EXPECT_LE((shown.frame.center() - centre).manhattanLength(), 4)
            << shown.frame.x() << ", " << shown.frame.y() << " " << shown.frame.width() << " x "
            << shown.frame.height();
        EXPECT_EQ(shown.strName, c.strName);
    }
}

TEST_F(ShellTest, SavingOverAnExistingWorkFileAsksFirst) {
    WriteWorkFile(QStringLiteral("level1"));
    const QByteArray before = m_folder.read(QStringLiteral("level1.map"));
    ASSERT_TRUE(Start());
    struct Case {
        QMessageBox::StandardButton answer;
        bool bReplaced;
    } cases[] = {{QMessageBox::No, false}, {QMessageBox::Yes, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Save As: once a save succeeded, Save writes the work file without a question.
        const ShownMessage shown = SaveAnswering(MenuItem(ID_FILE_SAVE_AS),
                                                 m_folder.file(QStringLiteral("level1")), c.answer);
        EXPECT_EQ(shown.strCaption, QStringLiteral("Tarvel"));
        EXPECT_EQ(shown.strText,
                  QStringLiteral("level1.wok already exists. Do you want to replace it?"));
        EXPECT_EQ(m_folder.read(QStringLiteral("level1.map")) != before, c.bReplaced);
    }
    // A new name is not asked about.
    {
        ModalAnswers answers({ChooseFile(m_folder.file(QStringLiteral("level2.wok")))});
        MenuItem(ID_FILE_SAVE_AS)->trigger();
        EXPECT_EQ(answers.Unexpected(), 0);
        EXPECT_TRUE(m_folder.exists(QStringLiteral("level2.map")));
    }
}

TEST_F(ShellTest, SavingANewWorkFileOverAnotherOnesMapOrTileTableAsksFirst) {
    // "level.v2" names its map level.map and its table level.tile: level.wok's own.
    WriteWorkFile(QStringLiteral("level"));
    ASSERT_TRUE(Start());
    struct Case {
        const char* pszRemoved; // before the save, so that only the other one is there
        QMessageBox::StandardButton answer;
        const char* pszAsked;
    } cases[] = {
        {nullptr, QMessageBox::No, "level.map"},
        {"level.map", QMessageBox::No, "level.tile"},
        {nullptr, QMessageBox::Yes, "level.map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszAsked);
        m_folder.write(QStringLiteral("level.map"), "old");
        m_folder.write(QStringLiteral("level.tile"), "old");
        if (c.pszRemoved != nullptr) {
            ASSERT_TRUE(QFile::remove(m_folder.file(QString::fromLatin1(c.pszRemoved))));
        }
        const ShownMessage shown = SaveAnswering(
            MenuItem(ID_FILE_SAVE_AS), m_folder.file(QStringLiteral("level.v2")), c.answer);
        EXPECT_EQ(shown.strText, QString::fromLatin1(c.pszAsked) +
                                     QStringLiteral(" already exists. Do you want to replace it?"));
        const bool bSaved = c.answer == QMessageBox::Yes;
        EXPECT_EQ(m_folder.exists(QStringLiteral("level.v2")), bSaved);
        if (c.pszRemoved == nullptr) {
            EXPECT_EQ(m_folder.read(QStringLiteral("level.map")) != "old", bSaved);
        }
        EXPECT_EQ(m_folder.read(QStringLiteral("level.tile")) != "old", bSaved);
    }
    // Once level.v2 exists, replacing it is the one question: its map and table go with it.
    EXPECT_EQ(SaveAnswering(MenuItem(ID_FILE_SAVE_AS), m_folder.file(QStringLiteral("level.v2")),
                            QMessageBox::Yes)
                  .strText,
              QStringLiteral("level.v2 already exists. Do you want to replace it?"));
}
