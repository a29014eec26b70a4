/*
 * Runs the tool with stderr on a pseudo-terminal to see when a progress bar shows and what it
 * leaves behind. The fixture builds a large and a small map afresh for each test; ToolOnTerminal
 * then forks, sets up the child and collects what the terminal receives until the child's side is
 * closed. The same large render through Tool shows that the bar depends on the terminal and not on
 * the length of the work alone.
 */
#include "mapdata.h"
#include "rawmapwriter.h"
#include "tempfolder.h"
#include "toolrun.h"

#include <QImage>

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The tool's run with stderr on a pseudo-terminal and stdout on /dev/null, on one core so
// that a large picture takes its time: what the terminal showed, and the exit status.
ToolRun ToolOnTerminal(const QStringList& args, const QString& strWorkDir) {
    int nMaster = -1;
    const pid_t pid = forkpty(&nMaster, nullptr, nullptr, nullptr);
    if (pid == 0) {
        // The pseudo-terminal is the child's stdin, stdout and stderr; only stderr stays.
        const int nNull = ::open("/dev/null", O_RDWR);
        dup2(nNull, STDIN_FILENO);
        dup2(nNull, STDOUT_FILENO);
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        sched_getaffinity(0, sizeof(cpus), &cpus);
        // The first core the process is allowed to use is taken, since core 0 may be outside its
        // set.
        for (int nCpu = 0; nCpu < CPU_SETSIZE; ++nCpu)
            if (CPU_ISSET(nCpu, &cpus)) {
                CPU_ZERO(&cpus);
                CPU_SET(nCpu, &cpus);
                break;
            }
        sched_setaffinity(0, sizeof(cpus), &cpus);
        if (chdir(strWorkDir.toLocal8Bit().constData()) != 0)
            _exit(127);
        std::vector<QByteArray> bytes{TARVEL_TOOL};
        for (const QString& arg : args)
            bytes.push_back(arg.toLocal8Bit());
        // argv holds pointers into the arrays in bytes, which must therefore live until execv.
        std::vector<char*> argv;
        for (QByteArray& arg : bytes)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // execv returns only when it fails; 127 then reaches the parent as the exit status.
        _exit(127);
    }
    ToolRun run{-1, {}, {}};
    if (pid < 0)
        return run;
    char buffer[4096];
    // The output is drained before waitpid: a child blocked on a full terminal buffer would never
    // exit.
    for (;;) {
        const ssize_t n = ::read(nMaster, buffer, sizeof(buffer));
        if (n > 0)
            run.err.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break; // EIO once the tool has closed its side
    }
    ::close(nMaster);
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    // A tool ended by a signal has no exit status and counts as -1, so that it cannot pass for a
    // success.
    run.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return run;
}

class ProgressTest : public ::testing::Test {
protected:
    // big.wok, whose 12288 x 12288 picture takes over a second on one core, and small.wok.
    void SetUp() override {
        // 16 x 15 tiles of 8 x 8 pixels, which the shape below must match.
        QImage tiles(16 * 8, 15 * 8, QImage::Format_RGB32);
        for (int y = 0; y < tiles.height(); ++y)
            for (int x = 0; x < tiles.width(); ++x)
                tiles.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, (x ^ y) * 13 % 256));
        ASSERT_TRUE(tiles.save(m_folder.file("tiles.png")));
        for (const auto& [pszName, nSide] : {std::pair{"big.wok", 1536}, {"small.wok", 4}}) {
            CMapData map;
            CMapShape shape;
            shape.nMapCols = shape.nMapRows = nSide;
            shape.nCellWidth = shape.nCellHeight = 8;
            shape.nTileCols = 16;
            shape.nTileRows = 15;
            CRawMapWriter writer(map);
            writer.Reset(shape);
            // The first two values stay within 1 to 240, the number of tiles in the image: i = 40
            // gives 41 and 201. Reset has to set the shape first, as the loop fills nSide * nSide
            // cells.
            for (int i = 0; i < nSide * nSide; ++i)
                writer.MapCells()[i] = MakeCellWord(BYTE(1 + i * 7 % 240), BYTE(1 + i * 11 % 240),
                                                    BYTE(i), BYTE(1 + i % 13));
            map.m_strTilesetPath = "tiles.png";
            map.SaveWorkFileAs(m_folder.file(pszName));
        }
    }

    TempFolder m_folder;
};

TEST_F(ProgressTest, ALongRenderShowsABarOnATerminalAndClearsIt) {
    const ToolRun run = ToolOnTerminal({"render", "big.wok", "big.png"}, m_folder.path());
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith("\rrender [#")) << run.err.left(200).toStdString();
    EXPECT_TRUE(run.err.contains("%")) << run.err.left(200).toStdString();
    // Each redraw goes over the last, and the last leaves the line empty.
    EXPECT_TRUE(run.err.endsWith("\r\x1b[K")) << run.err.right(200).toStdString();
    // A line feed would leave an old bar standing on the line above.
    EXPECT_FALSE(run.err.contains('\n'));
}

TEST_F(ProgressTest, NothingShowsOffATerminalOrForShortWork) {
    EXPECT_EQ(Tool({"render", "big.wok", "big.png"}, m_folder.path()).err, QByteArray());
    // The order matters: import reads the small.tmx that export has just written.
    for (const QStringList& args : {QStringList{"render", "small.wok", "small.png"},
                                    {"copy", "small.wok", "copy.wok"},
                                    {"export", "small.wok", "small.tmx"},
                                    {"import", "small.tmx", "back.wok"}}) {
        const ToolRun run = ToolOnTerminal(args, m_folder.path());
        EXPECT_EQ(run.nExit, 0) << args.join(' ').toStdString();
        EXPECT_EQ(run.err, QByteArray()) << args.join(' ').toStdString();
    }
}

} // namespace
