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
#include "workfilereader.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QDirIterator>
#include <QTest>
#include <QTimerEvent>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr DWORD dwPainted = 0x2A000000;
const QString strPrompt =
    QStringLiteral("The map level.wok was not saved when Tarvel last stopped. Restore it?");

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
    // The autosaved work files in the recovery folder.
    static QStringList Autosaved() {
        QStringList woks;
        QDirIterator it(CAutosave::RecoveryFolder(), {QStringLiteral("*.wok")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            woks << it.next();
        return woks;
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
    EXPECT_EQ(shown.strText, strPrompt);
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

    EXPECT_EQ(StartAnsweringThePrompt(QMessageBox::No).strText, strPrompt);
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

        EXPECT_EQ(StartAnsweringThePrompt(QMessageBox::Yes).strText, strPrompt);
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
    EXPECT_EQ(prompt.strText, strPrompt);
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
