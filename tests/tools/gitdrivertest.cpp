// The diff and merge drivers under real git, set up by the README's own lines.

#include "tempfolder.h"
#include "toolrun.h"
#include "triofiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace WorkFileBytes;

namespace {

// Gives a test its own repository whose main branch holds one commit: the attributes taken from
// the README and the trio "level" with its default header and words. Tests change files in repo,
// then check what git and the drivers print or write back.
class GitDriverTest : public testing::Test {
protected:
    void SetUp() override {
        // HOME in a temporary folder and GIT_CONFIG_NOSYSTEM keep ~/.gitconfig and the system-wide
        // file out, so the drivers come from the README's commands.
        env.insert("HOME", home.path());
        env.insert("GIT_CONFIG_NOSYSTEM", "1");
        // git commit needs a name and an e-mail for author and committer, and no config supplies
        // them here.
        for (const char* pszWho : {"AUTHOR", "COMMITTER"}) {
            env.insert(QStringLiteral("GIT_%1_NAME").arg(pszWho), "Designer");
            env.insert(QStringLiteral("GIT_%1_EMAIL").arg(pszWho), "designer@example.org");
        }
        // The README's tarvel-tool is this build's.
        env.insert("PATH", QFileInfo(TARVEL_TOOL).absolutePath() + ":" + env.value("PATH"));
        // The branch name is fixed because EditOnBranch starts from "main", whatever git's default
        // is.
        ASSERT_EQ(Git({"init", "-q", "-b", "main"}).nExit, 0);
        SetUpAsTheReadmeSays();
        WriteTrio(repo, "level", Header(), TrioWords());
        Commit("the map");
    }

    // The .gitattributes lines and the git config commands of the README, as written there.
    void SetUpAsTheReadmeSays() {
        QFile readme(TARVEL_README);
        ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
        const QString strText = QString::fromUtf8(readme.readAll());
        const qsizetype nStart = strText.indexOf("\n## Maps in git\n");
        ASSERT_GE(nStart, 0);
        // The search for the next heading starts one past nStart, or it would find this heading's
        // own newline again. A "### " subheading does not end the section.
        const QString strSection =
            strText.mid(nStart, strText.indexOf("\n## ", nStart + 1) - nStart);
        QByteArray attributes;
        int nConfigs = 0;
        for (const QString& strLine : strSection.split('\n')) {
            if (!strLine.startsWith("    "))
                continue;
            const QString strCode = strLine.mid(4);
            if (strCode.startsWith("*."))
                attributes += strCode.toUtf8() + "\n";
            if (strCode.startsWith("git config")) {
                // Going through sh lets the quoting in the README line act as it would when typed
                // into a shell.
                const ToolRun run = RunProgram("sh", {"-c", strCode}, repo.path(), env);
                ASSERT_EQ(run.nExit, 0) << strCode.toStdString() << run.err.toStdString();
                ++nConfigs;
            }
        }
        // Indented lines with neither prefix are skipped silently, so this exact text and the
        // count of three below catch a README line that was reworded or lost.
        EXPECT_EQ(attributes, "*.wok diff=tarvel merge=tarvel\n*.map diff=tarvel merge=tarvel\n"
                              "*.tile diff=tarvel merge=tarvel\n");
        EXPECT_EQ(nConfigs, 3);
        repo.write(".gitattributes", attributes);
    }

    ToolRun Git(const QStringList& args) { return RunProgram("git", args, repo.path(), env); }
    // Stages the whole work tree. git commit fails when nothing has changed, so the caller must
    // have altered a file first.
    void Commit(const char* pszMessage) {
        ASSERT_EQ(Git({"add", "-A"}).nExit, 0);
        const ToolRun run = Git({"commit", "-q", "-m", pszMessage});
        ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    }
    // Edits the cells of level.map on a new branch from main and commits them.
    void EditOnBranch(const char* pszBranch, const std::function<void(TrioWords&)>& edit) {
        // Starting at main keeps the edits of two branches apart. The new branch stays checked
        // out, so after two calls the second is "ours" in a merge and the first is "theirs".
        ASSERT_EQ(Git({"checkout", "-q", "-b", pszBranch, "main"}).nExit, 0);
        TrioWords words;
        words.cells = ReadWords(repo, "level.map");
        edit(words);
        repo.write("level.map", Words(words.cells));
        Commit(pszBranch);
    }

    TempFolder home, repo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

TEST_F(GitDriverTest, GitDiffLogAndShowPrintTheCellsThatChanged) {
    TrioWords words;
    // The bytes of a word are, from the top, Tile1, Tile2, attribute and object: 0x01050100 is 1,
    // 5, 1, 0 and differs from the committed cell in Tile2 alone.
    words.Cell(2, 3) = 0x01050100;
    repo.write("level.map", Words(words.cells));
    const QByteArray expected = "diff --tarvel a/level.map b/level.map\n"
                                "cell (2,3): Tile2 0 -> 5\n"
                                "Changed: 1 cell in 1 area.\n";
    const ToolRun diff = Git({"diff"});
    EXPECT_EQ(diff.nExit, 0) << diff.err.toStdString();
    EXPECT_EQ(diff.out.toStdString(), expected.toStdString());

    Header header;
    header.nAlpha = 77;
    // The expected log has the alpha as the one header change, so the map name must equal the
    // committed one.
    header.mapFile = MarkedString("level.map");
    repo.write("level.wok", header.Bytes());
    Commit("an edit");
    const ToolRun log = Git({"log", "-p", "--ext-diff", "-1", "--format=%s"});
    EXPECT_EQ(log.nExit, 0) << log.err.toStdString();
    EXPECT_EQ(log.out.toStdString(), ("an edit\n\n" + expected +
                                      "diff --tarvel a/level.wok b/level.wok\n"
                                      "wallpaper_alpha: 128 -> 77\n"
                                      "Changed: 1 header field.\n")
                                         .toStdString());
    // Without --ext-diff, git compares the text listings line by line.
    const ToolRun show = Git({"show", "--format=%s"});
    EXPECT_EQ(show.nExit, 0) << show.err.toStdString();
    // Cells are stored column by column, 30 to a column, so cell (2,3) is word 2 * 30 + 3 = 63.
    for (const char* pszLine : {"-word 63: Tile1 1, Tile2 0, attribute 1, object 0\n",
                                "+word 63: Tile1 1, Tile2 5, attribute 1, object 0\n",
                                "-wallpaper_alpha: 128\n", "+wallpaper_alpha: 77\n"})
        EXPECT_TRUE(show.out.contains(pszLine)) << pszLine << show.out.toStdString();
}

TEST_F(GitDriverTest, BranchesEditingDifferentCornersMergeWithBothEdits) {
    EditOnBranch("left", [](TrioWords& w) { w.Cell(0, 0) = 0x0A000000; });
    EditOnBranch("right", [](TrioWords& w) { w.Cell(29, 29) = 0x0B000200; });
    const ToolRun merge = Git({"merge", "-q", "-m", "both", "left"});
    EXPECT_EQ(merge.nExit, 0) << merge.out.toStdString() << merge.err.toStdString();
    TrioWords expected;
    expected.Cell(0, 0) = 0x0A000000;
    expected.Cell(29, 29) = 0x0B000200;
    EXPECT_EQ(repo.read("level.map"), Words(expected.cells));
    // Empty output shows that the merge is committed and that no untracked file is left in the
    // work tree.
    EXPECT_EQ(Git({"status", "--porcelain"}).out, "");
}

TEST_F(GitDriverTest, ACellEditedOnBothBranchesIsAConflictAtThatCell) {
    EditOnBranch("left", [](TrioWords& w) { w.Cell(10, 12) = 0x01000700; });
    // This branch is checked out last, so its 8 is ours. Its edit at (0,1) has no counterpart on
    // "left" and must survive beside the conflict.
    EditOnBranch("right", [](TrioWords& w) {
        w.Cell(10, 12) = 0x01000800;
        w.Cell(0, 1) = 0x02000000;
    });
    const ToolRun merge = Git({"merge", "-m", "both", "left"});
    EXPECT_NE(merge.nExit, 0);
    EXPECT_TRUE(merge.out.contains("conflict: cell (10,12): attribute base 1, ours 8, theirs 7\n"))
        << merge.out.toStdString();
    EXPECT_TRUE(Git({"status", "--porcelain"}).out.contains("UU level.map"));
    // The work tree holds the merge with ours in the conflict.
    TrioWords expected;
    expected.Cell(10, 12) = 0x01000800;
    expected.Cell(0, 1) = 0x02000000;
    EXPECT_EQ(repo.read("level.map"), Words(expected.cells));
}

} // namespace
