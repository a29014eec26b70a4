// The autosave in the running editor: every three minutes a changed map goes into the
// recovery folder, never among the user's files, and a map autosaved by an editor that was
// killed is offered at the next start.

#include "autosave.h"
#include "fixturewriter.h"
#include "messagebox.h"
#include "modalanswers.h"
#include "shellfixture.h"
#include "tarveldoc.h"
#include "workfilereader.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QTest>
#include <QTimerEvent>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr DWORD dwPainted = 0x2A000000;

class AutosaveTest : public ShellTest {
protected:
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

    QString m_strWok;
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
    // An editor that paints, autosaves and is killed before it can end.
    const auto crash = [&] {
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
    };

    crash();
    ShownMessage shown;
    {
        ModalAnswers answers({ClickButton(QMessageBox::Yes, &shown)});
        ASSERT_TRUE(Start());
        EXPECT_EQ(answers.Answered(), 1);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_EQ(
        shown.strText,
        QStringLiteral("The map level.wok was not saved when Tarvel last stopped. Restore it?"));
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
    crash();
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

} // namespace
