// The editor started as a program on a virtual X screen, with and without a window manager:
// the whole window, frame and caption included, stands at (0, 0) and measures 980 x 750.

#include "tempfolder.h"
#include "xserver.h"

#include <QFile>
#include <QRect>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

namespace {

const QString strCaption = QStringLiteral("untitled - Tarvel version 1.01 in 2008.07.09");

// Where the window system shows the main window.
struct Placement {
    QRect frame;  // the frame around the window, the window itself without a manager
    QRect client; // the window without its frame
    friend bool operator==(const Placement&, const Placement&) = default;
};

std::string Describe(const QRect& r) {
    return QStringLiteral("(%1, %2) %3 x %4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

void PrintTo(const Placement& p, std::ostream* os) {
    *os << "frame " << Describe(p.frame) << ", client " << Describe(p.client);
}

// The X server with the editor, a window manager and queries of its windows.
class VirtualScreen : public XServer {
public:
    // Runs an X client to its end; its output, or nothing when it failed.
    std::optional<QString> Query(const QString& strProgram, const QStringList& args) const {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(strProgram, args);
        if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    // The main window as the X server has it, once it is shown.
    std::optional<Placement> MainWindow() const {
        const auto info = Query(QStringLiteral("xwininfo"), {"-name", strCaption});
        if (!info || !info->contains(QStringLiteral("IsViewable")))
            return std::nullopt;
        const auto field = [&](const QString& strName) {
            const QRegularExpression re(QRegularExpression::escape(strName) +
                                        QStringLiteral(":\\s*(-?\\d+)"));
            return re.match(*info).captured(1).toInt();
        };
        Placement p;
        p.client = QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                         field("Width"), field("Height"));
        p.frame = p.client;
        const QString strId =
            QRegularExpression(QStringLiteral("Window id: (0x[0-9a-f]+)")).match(*info).captured(1);
        // The manager's frame: left, right, top and bottom around the window.
        const auto extents = Query(QStringLiteral("xprop"), {"-id", strId, "_NET_FRAME_EXTENTS"});
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
                .match(extents.value_or(QString()));
        if (m.hasMatch())
            p.frame = p.client.adjusted(-m.captured(1).toInt(), -m.captured(3).toInt(),
                                        m.captured(2).toInt(), m.captured(4).toInt());
        return p;
    }

    // Starts openbox and waits until it has finished starting. Its supporting-window
    // property appears earlier, while a window mapped then is taken as already placed.
    bool StartWindowManager(const TempFolder& folder) {
        const QString strReady = folder.file(QStringLiteral("openbox-ready"));
        m_manager->setProcessEnvironment(Environment());
        m_manager->start(QStringLiteral("openbox"),
                         {"--sm-disable", "--startup", QStringLiteral("touch '%1'").arg(strReady)});
        if (!m_manager->waitForStarted(5000))
            return false;
        return WaitFor([&] { return QFile::exists(strReady); }, std::chrono::seconds(10));
    }

    // Starts the editor in folder, with its settings there too.
    bool StartEditor(const TempFolder& folder) {
        QProcessEnvironment env = Environment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
        m_editor->setProcessEnvironment(env);
        m_editor->setWorkingDirectory(folder.path());
        m_editor->start(QStringLiteral(TARVEL_APP), {});
        return m_editor->waitForStarted(5000);
    }

    // The main window once it has stayed where it is for a moment.
    std::optional<Placement> SettledMainWindow() const {
        std::optional<Placement> last;
        int nSame = 0;
        WaitFor(
            [&] {
                const std::optional<Placement> now = MainWindow();
                nSame = now && now == last ? nSame + 1 : 0;
                last = now;
                return nSame >= 6;
            },
            std::chrono::seconds(15));
        return last;
    }

private:
    Child m_manager, m_editor;
};

TEST(PlacementTest, WithoutAWindowManagerTheWindowItselfStandsAtTheCorner) {
    VirtualScreen screen;
    if (!screen.Start())
        GTEST_SKIP() << "no X server can be started here";
    TempFolder folder;
    ASSERT_TRUE(screen.StartEditor(folder));
    const std::optional<Placement> placed = screen.SettledMainWindow();
    ASSERT_TRUE(placed.has_value()) << "the main window was not shown";
    EXPECT_EQ(*placed, (Placement{QRect(0, 0, 980, 750), QRect(0, 0, 980, 750)}));
}

TEST(PlacementTest, UnderAWindowManagerTheFrameAndCaptionStandAtTheCorner) {
    VirtualScreen screen;
    if (!screen.Start())
        GTEST_SKIP() << "no X server can be started here";
    TempFolder folder;
    ASSERT_TRUE(screen.StartWindowManager(folder)) << "openbox did not start";
    ASSERT_TRUE(screen.StartEditor(folder));
    const std::optional<Placement> placed = screen.SettledMainWindow();
    ASSERT_TRUE(placed.has_value()) << "the main window was not shown";
    // The manager framed the window, and the frame, not the window, is at (0, 0).
    EXPECT_NE(*placed, (Placement{placed->client, placed->client})) << "no frame";
    EXPECT_EQ(Describe(placed->frame), "(0, 0) 980 x 750");
    EXPECT_TRUE(placed->frame.contains(placed->client));
    EXPECT_GT(placed->client.top(), 0) << "the caption is above the window";
}

} // namespace
