// File > Import Tiled Map shows its progress once it has run for half a second, and Cancel
// leaves the files on disk and the open map as they were.

#include "shellfixture.h"

#include "modalanswers.h"
#include "progressdlg.h"
#include "tarveldoc.h"
#include "tiledforest.h"
#include "tiledimporter.h"
#include "translation.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Holds up the first report of a progress dialog's work past the half second after which the
// dialog shows, as a slow machine would, whatever this one's speed.
class SlowFirstReport {
public:
    SlowFirstReport() {
        // The lambda runs from the event loop, so the delay falls where the running work lets
        // events through. The connection ends with m_timer, so it cannot outlive the object it
        // captured.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The file dialogs ahead of the work run event loops too; ticks that arrive then are
            // passed over.
            if (!CProgressDlg::IsAnyRunning())
                return;
            // Stopped before the sleep, so that no later tick holds up the work again.
            m_timer.stop();
            QThread::msleep(CProgressDlg::nShowAfterMs + 100);
        });
        m_timer.start(1);
    }

private:
    QTimer m_timer;
};

QByteArray Bytes(const QString& strPath) {
    QFile file(strPath);
    // A file that cannot be opened reads as empty, so a caller comparing two files must also check
    // that they are not empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(ShellTest, ACancelledImportOfATiledMapWritesNothingAndKeepsTheOpenMap) {
    WriteForest(m_folder, QStringLiteral("big.tmx"), 512, 512);
    ASSERT_TRUE(Start());
    Idle();
    const CString strOpenBefore = Doc()->GetPathName();
    const CMapShape shapeBefore = Doc()->Shape();
    // Listed after the start, so files the editor writes on starting count as present. Hidden
    // files are included to catch a leftover of the import under a dotted name.
    const QStringList before = QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden);
    QString strLabel;
    {
        ModalAnswers answers(
            {ChooseFile(m_folder.file(QStringLiteral("big.tmx"))),
             ChooseFile(m_folder.file(QStringLiteral("level.wok"))), [&](QWidget* pDialog) {
                 // A failed ASSERT leaves only this lambda; the label then stays empty and the
                 // comparison below fails too.
                 auto* pProgress = qobject_cast<QProgressDialog*>(pDialog);
                 ASSERT_NE(pProgress, nullptr);
                 strLabel = pProgress->labelText();
                 QTest::mouseClick(pProgress->findChild<QPushButton*>(), Qt::LeftButton);
             }});
        // Has to exist before the trigger, which returns only after the dialogs are answered and
        // the import has ended.
        const SlowFirstReport slow;
        MenuItem(ID_FILE_IMPORT_TILED)->trigger();
        EXPECT_EQ(answers.Answered(), 3);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_EQ(strLabel, CTranslation::Text(QStringLiteral("Importing the Tiled map...")));
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(Doc()->GetPathName(), strOpenBefore);
    EXPECT_EQ(Doc()->Shape().nMapCols, shapeBefore.nMapCols);
    EXPECT_EQ(Doc()->Shape().nMapRows, shapeBefore.nMapRows);
    EXPECT_FALSE(CProgressDlg::IsAnyRunning());
}

TEST_F(ShellTest, AnImportThatRunsToItsEndWritesTheTrioTheImporterWritesAlone) {
    WriteForest(m_folder, QStringLiteral("forest.tmx"), 8, 6);
    ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("menu")));
    ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("alone")));
    // The importer called without the editor gives the files to compare with. Both targets are
    // named level.wok, so names derived from the target agree.
    CTiledImporter::Import(m_folder.file(QStringLiteral("forest.tmx")),
                           m_folder.file(QStringLiteral("alone/level.wok")));
    ASSERT_TRUE(Start());
    Idle();
    {
        ModalAnswers answers({ChooseFile(m_folder.file(QStringLiteral("forest.tmx"))),
                              ChooseFile(m_folder.file(QStringLiteral("menu/level.wok")))});
        MenuItem(ID_FILE_IMPORT_TILED)->trigger();
        // Just the two file dialogs: a message box or a progress dialog would count as unexpected.
        EXPECT_EQ(answers.Answered(), 2);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_EQ(Doc()->GetPathName(), m_folder.file(QStringLiteral("menu/level.wok")));
    EXPECT_EQ(QDir(m_folder.file(QStringLiteral("menu"))).entryList(QDir::Files),
              QDir(m_folder.file(QStringLiteral("alone"))).entryList(QDir::Files));
    for (const char* pszFile : {"level.wok", "level.map", "level.tile", "level-tiles.png"}) {
        const QByteArray alone = Bytes(m_folder.file(QStringLiteral("alone/") + pszFile));
        // Without this, a file missing from both folders would compare as equal.
        EXPECT_FALSE(alone.isEmpty()) << pszFile;
        EXPECT_EQ(Bytes(m_folder.file(QStringLiteral("menu/") + pszFile)), alone) << pszFile;
    }
}
