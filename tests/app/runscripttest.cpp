// run.sh as a user starts it, around stand-ins for the installing, the building and the
// editor, so that only what the script itself does is under test.

#include "tempfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class RunScriptTest : public testing::Test {
protected:
    void SetUp() override {
        QDir(m_folder.path()).mkpath(QStringLiteral("tarvel/scripts"));
        QDir(m_folder.path()).mkpath(QStringLiteral("tarvel/build/src/app"));
        QDir(m_folder.path()).mkpath(QStringLiteral("maps/forest"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVEL_SOURCE_DIR "/run.sh"),
                                m_folder.file(QStringLiteral("tarvel/run.sh"))));
        Script(QStringLiteral("tarvel/scripts/install-deps.sh"), "exit 0\n");
        Script(QStringLiteral("tarvel/scripts/build.sh"), "exit 0\n");
        // The editor records where it was started and with what.
        Script(QStringLiteral("tarvel/build/src/app/tarvel"),
               "pwd > \"$0.folder\"\nprintf '%s\\n' \"$@\" > \"$0.arguments\"\n");
    }

    void Script(const QString& strName, const QByteArray& body) const {
        m_folder.write(strName, "#!/bin/sh\n" + body);
        // Set after the write, since the file must exist by then; without the execute bit it could
        // not be started as a program.
        QFile(m_folder.file(strName))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
    }

    // Runs tarvel/run.sh from the folder maps/ with these arguments; its exit code.
    int Run(const QStringList& args, const QString& strDisplay) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), strDisplay);
        // Removed so that a Wayland session on the host cannot count as a display; strDisplay
        // alone decides.
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_folder.file(QStringLiteral("maps")));
        process.start(QStringLiteral("../tarvel/run.sh"), args);
        process.waitForFinished(20000);
        return process.exitCode();
    }

    // The framework makes a new fixture for each test, so no recorded arguments carry over from
    // one to the next.
    TempFolder m_folder;
};

TEST_F(RunScriptTest, AWorkFileNamedOnTheCommandLineReachesTheEditorMeaningTheSameFile) {
    ASSERT_EQ(Run({QStringLiteral("forest/level1.wok")}, QStringLiteral(":5")), 0);
    const QString strEditor = QStringLiteral("tarvel/build/src/app/tarvel");
    EXPECT_EQ(m_folder.read(strEditor + QStringLiteral(".arguments")), "forest/level1.wok\n");
    // Canonical paths are compared because pwd may spell the folder differently, for example
    // through a symbolic link.
    EXPECT_EQ(
        QDir(QString::fromLocal8Bit(m_folder.read(strEditor + QStringLiteral(".folder")).trimmed()))
            .canonicalPath(),
        QDir(m_folder.file(QStringLiteral("maps"))).canonicalPath());
}

TEST_F(RunScriptTest, WithoutADisplayTheEditorIsNotStarted) {
    EXPECT_EQ(Run({QStringLiteral("forest/level1.wok")}, QString()), 1);
    EXPECT_FALSE(m_folder.exists(QStringLiteral("tarvel/build/src/app/tarvel.arguments")));
}

} // namespace
