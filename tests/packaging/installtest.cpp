// cmake --install as a user runs it, into a prefix of the test's own, and the installed
// files as a desktop and a file manager read them.

#include "resource.h"
#include "resourceimage.h"
#include "tarvelresources.h"
#include "tempfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace {

// The default of -1 stands for a program that did not end normally, so a check for exit code 0
// fails on it.
struct Finished {
    int nExit = -1;
    QString strOut;
};

Finished Execute(const QString& strProgram, const QStringList& args) {
    QProcess process;
    // Error output is merged into strOut, so a failed check can print what the program complained
    // about.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(strProgram, args);
    // A program that cannot be started, runs longer than 30 seconds or crashes gives the default
    // result, with no output.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput())};
}

// The keys of a desktop entry's [Desktop Entry] group.
std::map<QString, QString> DesktopEntry(const QString& strPath) {
    QFile file(strPath);
    std::map<QString, QString> entry;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    // Keys count only while the last group header seen was [Desktop Entry]; those of other groups,
    // such as extra actions, are passed over.
    bool bInGroup = false;
    for (const QString& strLine : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (strLine.startsWith(QLatin1Char('[')))
            bInGroup = strLine == QStringLiteral("[Desktop Entry]");
        else if (const qsizetype n = strLine.indexOf(QLatin1Char('=')); bInGroup && n > 0)
            entry[strLine.left(n)] = strLine.mid(n + 1);
    }
    return entry;
}

// The MIME types and their glob patterns in a shared-mime-info package.
std::map<QString, QStringList> MimeGlobs(const QString& strPath) {
    QFile file(strPath);
    std::map<QString, QStringList> globs;
    if (!file.open(QIODevice::ReadOnly))
        return globs;
    QXmlStreamReader xml(&file);
    // Holds the type of the latest mime-type element, so the glob elements that follow inside it
    // are filed under it. A type without globs gets no entry.
    QString strType;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QStringLiteral("mime-type"))
            strType = xml.attributes().value(QStringLiteral("type")).toString();
        else if (xml.name() == QStringLiteral("glob"))
            globs[strType] << xml.attributes().value(QStringLiteral("pattern")).toString();
    }
    // Malformed XML also ends the loop, so the error has to be asked for afterwards or a half-read
    // file would pass as complete.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return globs;
}

class InstallTest : public testing::Test {
protected:
    // Runs before each test, so each one gets an installation of its own. A failed assertion here
    // keeps the test body from running. The build tree must already be built, since cmake
    // --install does not build it.
    void SetUp() override {
        const Finished install =
            Execute(QStringLiteral(CMAKE_COMMAND),
                    {"--install", TARVEL_BUILD_DIR, "--prefix", m_prefix.path()});
        ASSERT_EQ(install.nExit, 0) << install.strOut.toStdString();
    }
    QString Installed(const QString& strName) const { return m_prefix.file(strName); }

    TempFolder m_prefix;
};

TEST_F(InstallTest, PutsBothProgramsUnderThePrefixAndTheToolRunsFromThere) {
    for (const char* pszProgram : {"bin/tarvel", "bin/tarvel-tool"}) {
        SCOPED_TRACE(pszProgram);
        const QFileInfo program(Installed(QString::fromLatin1(pszProgram)));
        EXPECT_TRUE(program.isFile());
        EXPECT_TRUE(program.isExecutable());
    }
    // Starting the installed copy shows that it runs from the prefix. The merged output must begin
    // with the usage text, so a warning printed before it would fail the test too.
    const Finished help = Execute(Installed(QStringLiteral("bin/tarvel-tool")), {"--help"});
    EXPECT_EQ(help.nExit, 0);
    EXPECT_TRUE(help.strOut.startsWith(QStringLiteral("Usage:"))) << help.strOut.toStdString();
}

TEST_F(InstallTest, TheMenuEntryStartsTheEditorOnAWorkFileWithItsIcon) {
    const QString strDesktop = Installed(QStringLiteral("share/applications/tarvel.desktop"));
    // If the validator is not installed, no path is found, Execute returns -1 and the test fails
    // rather than being skipped.
    const Finished validate = Execute(
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")), {strDesktop});
    EXPECT_EQ(validate.nExit, 0) << validate.strOut.toStdString();

    const std::map<QString, QString> entry = DesktopEntry(strDesktop);
    // Stops here if the file could not be read, because at() below throws for a missing key.
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(entry.at(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.at(QStringLiteral("Name")), QStringLiteral("Tarvel"));
    // The program under the prefix, given the one file to open.
    EXPECT_EQ(entry.at(QStringLiteral("Exec")), QStringLiteral("tarvel %f"));
    // Exec names the program without a folder, so the entry alone does not prove that the file is
    // there.
    EXPECT_TRUE(QFileInfo(Installed(QStringLiteral("bin/tarvel"))).isExecutable());

    // The icon is the one the editor's windows carry, in every size of the theme.
    EXPECT_EQ(entry.at(QStringLiteral("Icon")), QStringLiteral("tarvel"));
    const CIconTemplate& icon = TarvelResources().icons.at(IDR_MAINFRAME);
    for (const int nSize : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(nSize);
        // The one arg call replaces both places of %1, giving 16x16 for the first size.
        const QImage installed(
            Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/tarvel.png").arg(nSize)));
        const QImage drawn =
            DrawResourceImage(nSize, nSize, [&](CDC& dc) { icon.pfnDraw(dc, nSize); });
        // A missing file loads as a null image of size 0 x 0 and stops the test here, before the
        // pixels are compared.
        ASSERT_EQ(installed.size(), QSize(nSize, nSize));
        // The loaded PNG may come in another pixel format, and images of different formats do not
        // compare equal.
        EXPECT_EQ(installed.convertToFormat(QImage::Format_ARGB32), drawn);
    }
}

TEST_F(InstallTest, AFileManagerKnowsWorkFilesAndOpensThemInTheEditor) {
    const std::map<QString, QStringList> globs =
        MimeGlobs(Installed(QStringLiteral("share/mime/packages/tarvel.xml")));
    // With exactly one type in the package, begin() below is that type, and the desktop entry must
    // name the same one.
    ASSERT_EQ(globs.size(), 1u);
    const QString strType = globs.begin()->first;
    EXPECT_EQ(globs.begin()->second, QStringList{QStringLiteral("*.wok")});
    const std::map<QString, QString> entry =
        DesktopEntry(Installed(QStringLiteral("share/applications/tarvel.desktop")));
    EXPECT_EQ(entry.at(QStringLiteral("MimeType")), strType + QLatin1Char(';'));

    // The databases the desktop builds from them, as the package's triggers do.
    const struct {
        // Each program is run on a folder under the prefix and writes its database there, so the
        // desktop's own databases are not touched.
        const char* pszProgram;
        const char* pszFolder;
        const char* pszDatabase;
        QString strLine;
    } databases[] = {
        {"update-mime-database", "share/mime", "globs2", strType + QStringLiteral(":*.wok")},
        {"update-desktop-database", "share/applications", "mimeinfo.cache",
         strType + QStringLiteral("=tarvel.desktop;")},
    };
    for (const auto& db : databases) {
        SCOPED_TRACE(db.pszProgram);
        const QString strFolder = Installed(QString::fromLatin1(db.pszFolder));
        const Finished update = Execute(
            QStandardPaths::findExecutable(QString::fromLatin1(db.pszProgram)), {strFolder});
        ASSERT_EQ(update.nExit, 0) << update.strOut.toStdString();
        QFile database(strFolder + QLatin1Char('/') + QString::fromLatin1(db.pszDatabase));
        ASSERT_TRUE(database.open(QIODevice::ReadOnly));
        // A substring is enough: in globs2 a weight stands before the type on the same line.
        EXPECT_TRUE(database.readAll().contains(db.strLine.toUtf8()));
    }
}

} // namespace
