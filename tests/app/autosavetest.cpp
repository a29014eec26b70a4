// The autosave in the running editor: every three minutes a changed map goes into the
// recovery folder, never among the user's files, and a map autosaved by an editor that was
// killed is offered at the next start.

#include "autosave.h"
#include "commitjournal.h"
#include "fixturewriter.h"
#include "messagebox.h"
#include "modalanswers.h"
#include "shellfixture.h"
#include "tarveldoc.h"
#include "translation.h"
#include "workfilereader.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimerEvent>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr DWORD dwPainted = 0x2A000000;

class AutosaveTest : public ShellTest {
protected:
    // The prompts are checked in English.
    LocaleScope m_english{QLocale::English};

    void SetUp() override {
        ShellTest::SetUp();
        QDir(CAutosave::RecoveryFolder()).removeRecursively();
        m_strWok = WriteWorkFile(QStringLiteral("level"));
    }
    void TearDown() override {
        ShellTest::TearDown();
        QDir(CAutosave::RecoveryFolder()).removeRecursively();
    }

    // The Qt timer that carries the frame's timer of the given period, or 0.
    int QtTimerOfPeriod(int nPeriod) const {
        for (const QAbstractEventDispatcher::TimerInfo& timer :
             QAbstractEventDispatcher::instance()->registeredTimers(Frame()->GetSafeHwnd())) {
            if (timer.interval == nPeriod)
                return timer.timerId;
        }
        return 0;
    }
    void Tick(int nQtTimer) const {
        QTimerEvent tick(nQtTimer);
        QApplication::sendEvent(Frame()->GetSafeHwnd(), &tick);
    }
    void TickAutosave() const { Tick(QtTimerOfPeriod(int(CMainFrame::nAutosaveElapse))); }

    // Paints cell (4, 3) with tile 42, as a press in the map view does.
    void Paint() const {
        Doc()->m_nSelCol = Doc()->m_nSelRow = 0;
        FixtureWriter(*Doc()).TileCells()[0] = dwPainted;
        Doc()->Stamp(4, 3);
    }

    // The files of the test folder and their bytes.
    std::map<QString, QByteArray> UserFiles() const {
        std::map<QString, QByteArray> files;
        for (const QString& strName : QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden))
            files[strName] = m_folder.read(strName);
        return files;
    }

    // An editor that opens level.wok, paints, autosaves and is killed before it can end.
    void AutosaveAndBeKilled() {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            if (Start({m_strWok})) {
                Paint();
                TickAutosave();
            }
            ::write(fds[1], "!", 1);
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        char c = 0;
        EXPECT_EQ(::read(fds[0], &c, 1), 1);
        ::close(fds[0]);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ASSERT_EQ(Autosaved().size(), 1);
        m_savedAt = QFileInfo(Autosaved().front()).lastModified();
    }
    // The restore prompt for the autosave of the last AutosaveAndBeKilled, a moment ago.
    QString Prompt() const {
        return QStringLiteral("The map level.wok was not saved when Tarvel last stopped. Its "
                              "autosaved copy was saved %1, less than a minute ago. Restore it?")
            .arg(m_savedAt.toString(QStringLiteral("HH:mm")));
    }

    // Starts the editor, answering the one restore prompt it shows; what it showed.
    ShownMessage StartAnsweringThePrompt(QMessageBox::StandardButton button) {
        ShownMessage shown;
        ModalAnswers answers({ClickButton(button, &shown)});
        EXPECT_TRUE(Start());
        EXPECT_EQ(answers.Answered(), 1);
        EXPECT_EQ(answers.Unexpected(), 0);
        return shown;
    }

    QString m_strWok;
    QDateTime m_savedAt;
};

TEST_F(AutosaveTest, AChangedMapGoesToTheRecoveryFolderEveryThreeMinutesAndStaysUnsaved) {
    ASSERT_TRUE(Start({m_strWok}));
    EXPECT_EQ(CMainFrame::nAutosaveTimer, 1u);
    EXPECT_EQ(CMainFrame::nAutosaveElapse, 180000u);
    ASSERT_NE(QtTimerOfPeriod(180000), 0);
    const auto userFiles = UserFiles();

    // Unchanged, nothing is saved; a timer of another id saves nothing either.
    TickAutosave();
    EXPECT_TRUE(Autosaved().isEmpty());
    Paint();
    Frame()->SetTimer(2, 987000);
    Tick(QtTimerOfPeriod(987000));
    EXPECT_TRUE(Autosaved().isEmpty());

    TickAutosave();
    const QStringList woks = Autosaved();
    ASSERT_EQ(woks.size(), 1);
    EXPECT_EQ(QFileInfo(woks[0]).fileName(), QStringLiteral("level.wok"));
    EXPECT_EQ(CWorkFileReader::ReadHeaderAndMap(woks[0]).pMapCells[4 * 5 + 3], dwPainted);
    // Nothing of the user's was written, and the map is as unsaved as before: the change
    // can be undone back to the saved map.
    EXPECT_EQ(UserFiles(), userFiles);
    EXPECT_TRUE(Doc()->IsModified());
    ASSERT_TRUE(Doc()->CanUndo());

    // Without a change since, the autosave is not written again.
    const QString strMap = QFileInfo(woks[0]).dir().filePath(QStringLiteral("level.map"));
    QFile(strMap).open(QIODevice::WriteOnly);
    TickAutosave();
    EXPECT_EQ(QFileInfo(strMap).size(), 0);

    // A save removes it.
    MenuItem(ID_FILE_SAVE)->trigger();
    EXPECT_TRUE(Autosaved().isEmpty());
    EXPECT_TRUE(
        QDir(CAutosave::RecoveryFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(AutosaveTest, OpenACleanExitAndUndoingBackToTheSavedMapRemoveTheAutosave) {
    for (const char* pszEnd : {"Open", "Exit", "Undo"}) {
        SCOPED_TRACE(pszEnd);
        ASSERT_TRUE(Start({m_strWok}));
        Paint();
        TickAutosave();
        ASSERT_EQ(Autosaved().size(), 1);
        const QString strEnd = QString::fromLatin1(pszEnd);
        if (strEnd == "Open") {
            ModalAnswers answers({ClickButton(QMessageBox::No), ChooseFile(m_strWok)});
            MenuItem(ID_FILE_OPEN)->trigger();
            EXPECT_EQ(answers.Answered(), 2);
        } else if (strEnd == "Exit") {
            ModalAnswers answers({ClickButton(QMessageBox::No)});
            MenuItem(ID_APP_EXIT)->trigger();
            EXPECT_EQ(answers.Answered(), 1);
        } else {
            Frame()->OnCommand(ID_EDIT_UNDO);
            TickAutosave();
        }
        EXPECT_TRUE(Autosaved().isEmpty());
    }
}

TEST_F(AutosaveTest, TheAutosaveRunsInsideAMessageBox) {
    ASSERT_TRUE(Start());
    Paint();
    Frame()->SetTimer(CMainFrame::nAutosaveTimer, 10);
    bool bSavedInside = false;
    ModalAnswers answers({[&](QWidget* pBox) {
        auto* pPoll = new QTimer(pBox);
        QObject::connect(pPoll, &QTimer::timeout, pBox, [&, pBox] {
            if (Autosaved().isEmpty())
                return;
            bSavedInside = true;
            static_cast<QMessageBox*>(pBox)->accept();
        });
        pPoll->start(5);
    }});
    AfxMessageBox(QStringLiteral("Waiting"));
    EXPECT_TRUE(bSavedInside);
    EXPECT_EQ(QFileInfo(Autosaved().value(0)).fileName(), QStringLiteral("untitled.wok"));
    EXPECT_EQ(answers.Unexpected(), 0);
}

TEST_F(AutosaveTest, AFailedAutosaveIsReportedOnceWhileItsReportIsOpen) {
    ASSERT_TRUE(Start());
    Paint();
    // A file where the recovery folder should be fails for root as for anyone.
    const QString strRecovery = CAutosave::RecoveryFolder();
    QDir().mkpath(QFileInfo(strRecovery).absolutePath());
    QFile(strRecovery).open(QIODevice::WriteOnly);
    Frame()->SetTimer(CMainFrame::nAutosaveTimer, 10);
    const int nQtTimer = QtTimerOfPeriod(10);
    ShownMessage shown;
    ModalAnswers answers({[&](QWidget* pBox) {
        auto* pBoxShown = static_cast<QMessageBox*>(pBox);
        shown = {pBoxShown->windowTitle(), pBoxShown->text(), pBoxShown->icon(), {}};
        // Qt holds back the ticks of a timer while its handler runs, as this one does; a
        // tick that reaches the frame all the same saves nothing.
        Tick(nQtTimer);
        // Some twenty ticks are due while the report is open.
        QTimer::singleShot(200, pBox, [strRecovery, pBoxShown] {
            QFile::remove(strRecovery);
            pBoxShown->accept();
        });
    }});
    // The timer goes on after the report and saves once the folder can be made.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Autosaved().isEmpty(); }));
    EXPECT_EQ(answers.Answered(), 1);
    EXPECT_EQ(answers.Unexpected(), 0);
    EXPECT_EQ(shown.strCaption, QStringLiteral("Tarvel"));
    EXPECT_TRUE(shown.strText.contains(strRecovery)) << shown.strText.toStdString();
}

TEST_F(AutosaveTest, TheTimerEndsWithTheFrame) {
    ASSERT_TRUE(Start());
    QWidget* pWidget = Frame()->GetSafeHwnd();
    ASSERT_NE(QtTimerOfPeriod(int(CMainFrame::nAutosaveElapse)), 0);
    const QPointer<QWidget> pAlive = pWidget;
    Frame()->DestroyWindow();
    ASSERT_NE(pAlive, nullptr) << "the widgets go after the event";
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(pWidget).isEmpty());
}

TEST_F(AutosaveTest, AMapAutosavedByAKilledEditorIsOfferedAtTheNextStart) {
    const auto userFiles = UserFiles();
    AutosaveAndBeKilled();
    const ShownMessage shown = StartAnsweringThePrompt(QMessageBox::Yes);
    EXPECT_EQ(shown.strText, Prompt());
    EXPECT_EQ(shown.buttons, QMessageBox::Yes | QMessageBox::No);
    // The map as it was autosaved, unsaved, still belonging to its work file, which the
    // restore left alone.
    EXPECT_EQ(Doc()->MapCell(4, 3), dwPainted);
    EXPECT_EQ(Doc()->Shape().nMapCols, 7);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(UserFiles(), userFiles);
    {
        ModalAnswers none;
        MenuItem(ID_FILE_SAVE)->trigger();
        EXPECT_EQ(none.Unexpected(), 0);
    }
    EXPECT_EQ(CWorkFileReader::ReadHeaderAndMap(m_strWok).pMapCells[4 * 5 + 3], dwPainted);
    EXPECT_TRUE(Autosaved().isEmpty());

    // No deletes it, and the next start asks nothing.
    Stop();
    m_folder.write(QStringLiteral("level.map"), userFiles.at(QStringLiteral("level.map")));
    AutosaveAndBeKilled();
    {
        ModalAnswers answers({ClickButton(QMessageBox::No)});
        ASSERT_TRUE(Start());
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_TRUE(Autosaved().isEmpty());
    Stop();
    ModalAnswers none;
    ASSERT_TRUE(Start());
    EXPECT_EQ(none.Unexpected(), 0);
}

TEST(AutosaveAgeTest, SaysWhenTheCopyWasSavedAndHowLongAgo) {
    CTranslation::SetLanguage(QStringLiteral("en"));
    const QDateTime now(QDate(2027, 1, 3), QTime(14, 37, 20));
    const struct {
        QDateTime saved;
        const char* pszText;
    } cases[] = {
        {now, "saved 14:37, less than a minute ago"},
        {now.addSecs(-59), "saved 14:36, less than a minute ago"},
        {now.addSecs(-60), "saved 14:36, 1 minute ago"},
        {now.addSecs(-35 * 60), "saved 14:02, 35 minutes ago"},
        {now.addSecs(-119 * 60), "saved 12:38, 1 hour ago"},
        {now.addSecs(-5 * 3600), "saved 09:37, 5 hours ago"},
        // Yesterday's and older copies name their day.
        {now.addSecs(-15 * 3600), "saved 2027-01-02 23:37, 15 hours ago"},
        {now.addDays(-3), "saved 2026-12-31 14:37, 3 days ago"},
        // A clock set back since.
        {now.addSecs(600), "saved 14:47, less than a minute ago"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAutosave::SavedWhen(c.saved, now), QString::fromUtf8(c.pszText))
            << c.saved.toString().toStdString();
    // In Korean.
    CTranslation::SetLanguage(QStringLiteral("ko"));
    EXPECT_EQ(CAutosave::SavedWhen(now.addSecs(-35 * 60), now),
              QStringLiteral("14:02에 저장됨, 35분 전"));
}

// Answers the Preferences dialog: records what it showed, then sets the check box and the
// minutes and presses OK (or Escape when strMinutes is empty).
ModalAnswers::Answer AnswerPreferences(bool* pShownOn, QString* pShownMinutes, bool bOn,
                                       const QString& strMinutes) {
    return [=](QWidget* pDialog) {
        auto* pBox = pDialog->findChild<QCheckBox*>();
        auto* pEdit = pDialog->findChild<QLineEdit*>();
        ASSERT_TRUE(pBox != nullptr && pEdit != nullptr);
        *pShownOn = pBox->isChecked();
        *pShownMinutes = pEdit->text();
        if (strMinutes.isEmpty()) {
            QTest::keyClick(pDialog, Qt::Key_Escape);
            return;
        }
        pBox->setChecked(bOn);
        pEdit->setText(strMinutes);
        QTest::keyClick(pEdit, Qt::Key_Return);
    };
}

TEST_F(AutosaveTest, PreferencesSetTheIntervalAndTurnTheAutosaveOffRememberedAcrossARestart) {
    ASSERT_TRUE(Start());
    Idle();
    ASSERT_TRUE(MenuItem(ID_EDIT_PREFERENCES)->isEnabled());
    bool bShownOn = false;
    QString strShownMinutes;
    {
        // 61 minutes is refused with the range, and the dialog stays for 10.
        ShownMessage refused;
        ModalAnswers answers({AnswerPreferences(&bShownOn, &strShownMinutes, true, "61"),
                              ClickButton(QMessageBox::Ok, &refused), [](QWidget* pDialog) {
                                  auto* pEdit = pDialog->findChild<QLineEdit*>();
                                  pEdit->setText(QStringLiteral("10"));
                                  QTest::keyClick(pEdit, Qt::Key_Return);
                              }});
        MenuItem(ID_EDIT_PREFERENCES)->trigger();
        EXPECT_EQ(answers.Answered(), 3);
        EXPECT_EQ(answers.Unexpected(), 0);
        EXPECT_EQ(refused.strText, QStringLiteral("Please enter an integer between 1 and 60."));
    }
    EXPECT_TRUE(bShownOn);
    EXPECT_EQ(strShownMinutes, QStringLiteral("3"));
    EXPECT_EQ(QtTimerOfPeriod(180000), 0);
    ASSERT_NE(QtTimerOfPeriod(600000), 0);
    // The new period saves as the old did.
    Paint();
    Tick(QtTimerOfPeriod(600000));
    EXPECT_EQ(Autosaved().size(), 1);

    Stop();
    ASSERT_TRUE(Start());
    EXPECT_NE(QtTimerOfPeriod(600000), 0);
    {
        ModalAnswers answers({AnswerPreferences(&bShownOn, &strShownMinutes, false, "10")});
        MenuItem(ID_EDIT_PREFERENCES)->trigger();
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_EQ(strShownMinutes, QStringLiteral("10"));
    EXPECT_EQ(QtTimerOfPeriod(600000), 0);
    Stop();
    ASSERT_TRUE(Start());
    EXPECT_EQ(QtTimerOfPeriod(600000), 0);
    EXPECT_EQ(QtTimerOfPeriod(180000), 0);
    {
        // Cancelled, nothing changes.
        ModalAnswers answers({AnswerPreferences(&bShownOn, &strShownMinutes, true, "")});
        MenuItem(ID_EDIT_PREFERENCES)->trigger();
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_FALSE(bShownOn);
    EXPECT_EQ(QtTimerOfPeriod(600000), 0);
}

} // namespace

namespace {

mode_t ModeOf(const QString& strPath) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(strPath).constData(), &st), 0) << strPath.toStdString();
    return st.st_mode & 07777;
}

TEST_F(AutosaveTest, TheAutosaveIsReadableByTheUserAlone) {
    // As an older editor left it.
    ASSERT_TRUE(QDir().mkpath(CAutosave::RecoveryFolder()));
    ASSERT_EQ(::chmod(QFile::encodeName(CAutosave::RecoveryFolder()).constData(), 0755), 0);
    ASSERT_TRUE(Start({m_strWok}));
    // The first autosave and one over it.
    for (int nCol = 4; nCol < 6; ++nCol) {
        Paint();
        Doc()->Stamp(nCol, 1);
        TickAutosave();
        ASSERT_EQ(Autosaved().size(), 1);
        EXPECT_EQ(CWorkFileReader::ReadHeaderAndMap(Autosaved()[0]).pMapCells[nCol * 5 + 1],
                  dwPainted);
        const QDir folder = QFileInfo(Autosaved()[0]).dir();
        EXPECT_EQ(ModeOf(CAutosave::RecoveryFolder()), 0700u);
        EXPECT_EQ(ModeOf(folder.path()), 0700u);
        const QStringList files = folder.entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(files.contains(QStringLiteral("level.map"))) << files.join(' ').toStdString();
        for (const QString& strFile : files) {
            SCOPED_TRACE(strFile.toStdString());
            EXPECT_EQ(ModeOf(folder.filePath(strFile)), 0600u);
        }
    }
}

TEST_F(AutosaveTest, NoRemovesOnlyTheFilesTheEditorWroteAndFollowsNoLink) {
    AutosaveAndBeKilled();
    const QDir left = QFileInfo(Autosaved()[0]).dir();
    // A folder elsewhere that looks like an autosave, linked into the recovery folder, and
    // links and a folder inside the autosave that lead out of it.
    const TempFolder elsewhere;
    for (const QString& strFile : left.entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(left.filePath(strFile), elsewhere.file(strFile)));
    elsewhere.write(QStringLiteral("mine.txt"), "the user's");
    ASSERT_TRUE(
        QFile::link(elsewhere.path(), QDir(CAutosave::RecoveryFolder()).filePath("1-link")));
    ASSERT_TRUE(QFile::link(elsewhere.file("mine.txt"), left.filePath("mine.txt")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), left.filePath("away")));
    ASSERT_TRUE(left.mkdir(QStringLiteral("inner")));
    const QStringList elsewhereFiles = QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden);

    EXPECT_EQ(StartAnsweringThePrompt(QMessageBox::No).strText, Prompt());
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), elsewhereFiles);
    EXPECT_EQ(elsewhere.read(QStringLiteral("mine.txt")), "the user's");
    EXPECT_EQ(left.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"away", "inner", "mine.txt"}));
    EXPECT_TRUE(Autosaved().isEmpty());
}

TEST_F(AutosaveTest, AFirstAutosaveKilledAmidItsRenamesIsCompletedAndOffered) {
    // The autosave renames its journal into place, then the .map, the .tile and the .wok;
    // a kill after the journal leaves the files not yet renamed under their hidden names.
    for (int nRenamed = 0; nRenamed < 3; ++nRenamed) {
        SCOPED_TRACE(std::to_string(nRenamed) + " of the trio renamed");
        Stop();
        QDir(CAutosave::RecoveryFolder()).removeRecursively();
        AutosaveAndBeKilled();
        const QDir left = QFileInfo(Autosaved()[0]).dir();
        std::vector<CCommitJournal::Entry> entries;
        int nFile = 0;
        for (const char* pszFile : {"level.map", "level.tile", "level.wok"}) {
            const QByteArray target = QFile::encodeName(left.filePath(pszFile));
            const QByteArray temp = QFile::encodeName(
                left.filePath(QStringLiteral(".%1.tarvel-AbC12%2").arg(pszFile).arg(nFile)));
            if (nFile++ >= nRenamed) {
                ASSERT_EQ(::rename(target.constData(), temp.constData()), 0);
            }
            entries.push_back({temp, target, {}, true});
        }
        CCommitJournal(left.filePath("level.wok")).Begin(entries);
        ASSERT_TRUE(Autosaved().isEmpty());

        EXPECT_EQ(StartAnsweringThePrompt(QMessageBox::Yes).strText, Prompt());
        EXPECT_EQ(Doc()->MapCell(4, 3), dwPainted);
        EXPECT_TRUE(Doc()->IsModified());
        EXPECT_EQ(Doc()->GetPathName(), QFileInfo(m_strWok).absoluteFilePath());
        EXPECT_FALSE(CCommitJournal(left.filePath("level.wok")).Exists());
    }
}

TEST_F(AutosaveTest, ARestoredAutosaveSaysWhatItLacksAsOpenDoes) {
    AutosaveAndBeKilled();
    const QDir left = QFileInfo(Autosaved()[0]).dir();
    QFile map(left.filePath("level.map"));
    ASSERT_TRUE(map.resize(12));
    const auto userFiles = UserFiles();

    ShownMessage prompt, warning;
    {
        ModalAnswers answers(
            {ClickButton(QMessageBox::Yes, &prompt), ClickButton(QMessageBox::Ok, &warning)});
        ASSERT_TRUE(Start());
        EXPECT_EQ(answers.Answered(), 2);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_EQ(prompt.strText, Prompt());
    EXPECT_EQ(warning.strText,
              QStringLiteral("level.map holds 12 bytes; level.wok says 140: the rest reads as "
                             "empty cells."));
    EXPECT_EQ(warning.nIcon, QMessageBox::Warning);
    // The map as far as the autosave holds it, unsaved; the work file as it was.
    EXPECT_EQ(Doc()->MapCell(4, 3), 0u);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(UserFiles(), userFiles);
}

} // namespace
