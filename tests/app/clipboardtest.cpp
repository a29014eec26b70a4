// A block of cells copied in one editor pastes, every byte of every cell, into another editor
// through the window system's clipboard. Both editors run as processes on a virtual X screen:
// this test binary started again in the role of a copying or a pasting editor.

#include "cellblock.h"
#include "editfixture.h"
#include "fixturewriter.h"
#include "tarveldoc.h"
#include "xserver.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// The role of a started editor, and the folder it shares with the test.
const char* const pszRole = "TARVEL_CLIPBOARD_ROLE";
const char* const pszSharedFolder = "TARVEL_CLIPBOARD_FOLDER";

// A 3 x 4 block from (2, 3) on, placed with its corner on (3, 1) of a 7 x 5 map.
const CPoint cellFrom(2, 3);
const CPoint cellTo(4, 6);
const CPoint cellAt(3, 1);

// Marks that one editor leaves in the shared folder for the other side.
const QString strCopied = QStringLiteral("copied");
const QString strPasted = QStringLiteral("pasted");

QString SharedFile(const QString& strName) {
    return QDir(qEnvironmentVariable(pszSharedFolder)).filePath(strName);
}

void Mark(const QString& strName) {
    QFile mark(SharedFile(strName));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
}

// Copies the block, then serves it as the clipboard's owner until it has been pasted.
class CopyingEditor : public EditTest {
    void TestBody() override {
        SelectDrag(cellFrom, cellTo);
        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_COPY));
        ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
        Mark(strCopied);
        EXPECT_TRUE(WaitFor(
            [] {
                QCoreApplication::processEvents();
                return QFile::exists(SharedFile(strPasted));
            },
            std::chrono::seconds(60)))
            << "the block was never pasted";
    }
};

// Opens another map, saves it as it opened, pastes the block onto it and saves it again.
class PastingEditor : public EditTest {
    void TestBody() override {
        CTarvelDoc& doc = *Doc();
        ASSERT_TRUE(doc.OnOpenDocument(WriteWorkFile(QStringLiteral("other"))));
        doc.SaveWorkFileAs(SharedFile(QStringLiteral("before.wok")));
        const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(pData, nullptr);
        EXPECT_TRUE(pData->hasFormat(CCellBlock::strMimeType))
            << pData->formats().join(u' ').toStdString();
        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_PASTE));
        ASSERT_TRUE(doc.m_pasteBlock);
        Click(cellAt);
        doc.SaveWorkFileAs(SharedFile(QStringLiteral("after.wok")));
    }
};

// The roles exist only in the editors the test starts.
[[maybe_unused]] const bool bRoleRegistered = [] {
    const QByteArray role = qgetenv(pszRole);
    if (role == "copy")
        testing::RegisterTest("ClipboardRole", "Copy", nullptr, nullptr, __FILE__, __LINE__,
                              []() -> EditTest* { return new CopyingEditor; });
    if (role == "paste")
        testing::RegisterTest("ClipboardRole", "Paste", nullptr, nullptr, __FILE__, __LINE__,
                              []() -> EditTest* { return new PastingEditor; });
    return !role.isEmpty();
}();

// Starts this binary as an editor in role on the screen.
void StartEditor(Child& editor, const XServer& screen, const QString& strRole,
                 const QString& strFolder) {
    QProcessEnvironment env = screen.Environment();
    env.insert(QString::fromLatin1(pszRole), strRole);
    env.insert(QString::fromLatin1(pszSharedFolder), strFolder);
    editor->setProcessEnvironment(env);
    editor->setProcessChannelMode(QProcess::MergedChannels);
    // The test main asks for the offscreen platform, which a platform argument overrides.
    editor->start(QCoreApplication::applicationFilePath(),
                  {"-platform", "xcb", "--gtest_filter=ClipboardRole.*"});
}

// The editor's end; FALSE, with its output, when it failed.
testing::AssertionResult Finished(Child& editor) {
    if (editor->state() != QProcess::NotRunning && !editor->waitForFinished(20000))
        return testing::AssertionFailure() << "the editor did not end";
    const QString strOutput = QString::fromLocal8Bit(editor->readAll());
    if (editor->exitStatus() != QProcess::NormalExit || editor->exitCode() != 0)
        return testing::AssertionFailure() << strOutput.toStdString();
    return testing::AssertionSuccess();
}

class ClipboardTest : public EditTest {};

} // namespace

TEST_F(ClipboardTest, ABlockCopiedInOneEditorPastesExactlyIntoAnotherThroughTheClipboard) {
    XServer screen;
    if (!screen.Start())
        GTEST_SKIP() << "no X server can be started here";
    const QString strFolder = m_folder.path();
    Child copier;
    StartEditor(copier, screen, QStringLiteral("copy"), strFolder);
    // The copier's state follows its process only in a wait.
    ASSERT_TRUE(WaitFor(
        [&] {
            return m_folder.exists(strCopied) || copier->waitForFinished(50) ||
                   copier->state() == QProcess::NotRunning;
        },
        std::chrono::seconds(20)));
    ASSERT_TRUE(m_folder.exists(strCopied)) << Finished(copier).message();
    Child paster;
    StartEditor(paster, screen, QStringLiteral("paste"), strFolder);
    ASSERT_TRUE(Finished(paster));
    m_folder.write(strPasted, {});
    ASSERT_TRUE(Finished(copier));

    // The map as it opened there, with this editor's cells of the block written in.
    CTarvelDoc& doc = *Doc();
    std::vector<DWORD> block;
    for (int i = cellFrom.x; i <= cellTo.x; ++i)
        for (int j = cellFrom.y; j <= cellTo.y; ++j)
            block.push_back(doc.MapCell(i, j));
    ASSERT_TRUE(doc.OnOpenDocument(m_folder.file(QStringLiteral("before.wok"))));
    const QByteArray before = m_folder.read(QStringLiteral("before.map"));
    auto word = block.begin();
    for (int i = cellAt.x; i <= cellAt.x + cellTo.x - cellFrom.x; ++i)
        for (int j = cellAt.y; j <= cellAt.y + cellTo.y - cellFrom.y; ++j)
            FixtureWriter(doc).MapCell(i, j) = *word++;
    const QByteArray expected = Words(QStringLiteral("expected"));
    EXPECT_NE(expected.left(before.size()), before);
    EXPECT_EQ(m_folder.read(QStringLiteral("after.map")) +
                  m_folder.read(QStringLiteral("after.tile")),
              expected);
}
