// The editor's shell against a bare Qt main window doing the same work (barewindow.h), each
// in a process of its own, in turns, on the display the benchmark runs on (xvfb-run):
//
// - start-up: from the start of the process to its last paint before 500 ms without one,
//   with the example map and with a 512 x 512 map of 64 pixel cells;
// - drag: 2000 moves with the left button held, each onto the next cell with another tile,
//   posted one per pass of the event loop: the CPU time per move and the moves per second.
//
//     xvfb-run -a build/bench/shell_bench [RUNS]
//
// Prints the median of each and the ratios, editor / bare window.

#include "barewindow.h"
#include "fixturewriter.h"
#include "mainframe.h"
#include "tarvelapp.h"
#include "tarveldoc.h"
#include "tarvelview.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int nDragMoves = 2000;
constexpr qint64 nQuietNs = 500'000'000;

qint64 MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Waits for the window to settle: the last paint before 500 ms without one; then calls
// settled with the time of that paint.
class CSettleWatch : public QObject {
public:
    explicit CSettleWatch(std::function<void(qint64)> settled) : m_settled(std::move(settled)) {
        qApp->installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_nLastPaint != 0 && MonotonicNs() - m_nLastPaint >= nQuietNs) {
                m_timer.stop();
                qApp->removeEventFilter(this);
                m_settled(m_nLastPaint);
            }
        });
        m_timer.start(20);
    }

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Paint)
            m_nLastPaint = MonotonicNs();
        return false;
    }

private:
    std::function<void(qint64)> m_settled;
    QTimer m_timer;
    qint64 m_nLastPaint = 0;
};

// Posts a press and then nDragMoves moves onto target, one per pass of the event loop,
// the cells of the map's top-left nCols x nRows in turn; before each, beforeMove(i).
// Prints the CPU microseconds per move and the moves per second, and ends the process.
void Drag(QWidget* pTarget, QSize cell, int nCols, int nRows, std::function<void(int)> beforeMove) {
    struct State {
        int i = 0;
        double fCpu = 0;
        qint64 nStart = 0;
    };
    auto pState = std::make_shared<State>();
    const auto at = [=](int i) {
        return QPointF((i % nCols) * cell.width() + cell.width() / 2,
                       (i / nCols % nRows) * cell.height() + cell.height() / 2);
    };
    const auto post = [=](QEvent::Type type, QPointF point) {
        QCoreApplication::postEvent(
            pTarget, new QMouseEvent(type, point, pTarget->mapToGlobal(point),
                                     type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                                     Qt::LeftButton, Qt::NoModifier));
    };
    auto step = std::make_shared<std::function<void()>>();
    *step = [=] {
        if (pState->i == nDragMoves) {
            const double fCpu = CpuSeconds() - pState->fCpu;
            const double fWall = double(MonotonicNs() - pState->nStart) / 1e9;
            std::printf("%.3f %.1f\n", fCpu / nDragMoves * 1e6, nDragMoves / fWall);
            std::fflush(stdout);
            std::_Exit(0);
        }
        beforeMove(pState->i);
        post(QEvent::MouseMove, at(pState->i));
        ++pState->i;
        QTimer::singleShot(0, *step);
    };
    pState->fCpu = CpuSeconds();
    pState->nStart = MonotonicNs();
    post(QEvent::MouseButtonPress, at(0));
    QTimer::singleShot(0, *step);
}

// The child: "start" prints the milliseconds from nStartNs to the settled window, "drag"
// the drag's figures.
int RunChild(int argc, char** argv, const QString& strMode, const QString& strWindow,
             const QString& strWokPath, qint64 nStartNs) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    std::function<void()> drag;
    CTarvelApp tarvel;
    std::unique_ptr<CBareWindow> pBare;
    if (strWindow == "editor") {
        tarvel.m_arguments = {strWokPath};
        if (!tarvel.InitInstance())
            return 1;
        drag = [&tarvel] {
            auto* pFrame = static_cast<CMainFrame*>(tarvel.m_pMainWnd);
            auto* pDoc = static_cast<CTarvelDoc*>(pFrame->GetActiveDocument());
            CTarvelView* pView = nullptr;
            for (QWidget* pWidget : QApplication::allWidgets())
                if (auto* p = dynamic_cast<CTarvelView*>(CWnd::FromHandle(pWidget)))
                    pView = p;
            auto* pArea = static_cast<QAbstractScrollArea*>(pView->GetSafeHwnd());
            Drag(pArea->viewport(), QSize(pDoc->Shape().nCellWidth, pDoc->Shape().nCellHeight),
                 std::min(pDoc->Shape().nMapCols, 40), std::min(pDoc->Shape().nMapRows, 30),
                 [pDoc](int i) { pDoc->m_nSelCol = i % 2; });
        };
    } else {
        pBare = std::make_unique<CBareWindow>(strWokPath);
        pBare->show();
        drag = [&pBare, strWokPath] {
            CMapData map;
            CRawMapWriter(map).OpenWorkFile(strWokPath);
            CBareWindow* pWindow = pBare.get();
            Drag(pWindow->MapWidget(), QSize(map.Shape().nCellWidth, map.Shape().nCellHeight),
                 std::min(map.Shape().nMapCols, 40), std::min(map.Shape().nMapRows, 30),
                 [pWindow](int i) { pWindow->SetStampTile(BYTE(1 + i % 2)); });
        };
    }
    CSettleWatch watch([&](qint64 nLastPaint) {
        if (strMode == "start") {
            std::printf("%.1f\n", double(nLastPaint - nStartNs) / 1e6);
            std::fflush(stdout);
            std::_Exit(0);
        }
        drag();
    });
    return QApplication::exec();
}

// One child's output as numbers.
std::vector<double> RunOnce(const QStringList& args, const QString& strConfig) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", strConfig);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                args + QStringList{QString::number(MonotonicNs())});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(args.join(' ')));
        std::exit(1);
    }
    std::vector<double> values;
    for (const QByteArray& word : child.readAllStandardOutput().simplified().split(' '))
        values.push_back(word.toDouble());
    return values;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The medians of each figure of the editor's and the bare window's runs, in turns.
std::pair<std::vector<double>, std::vector<double>>
Compare(const QString& strMode, const QString& strWokPath, int nRuns, const QString& strConfig) {
    std::vector<std::vector<double>> editor, bare;
    for (int i = 0; i < nRuns; ++i) {
        for (const char* pszWindow : {"editor", "bare"}) {
            const std::vector<double> values =
                RunOnce({"--child", strMode, pszWindow, strWokPath}, strConfig);
            (std::strcmp(pszWindow, "editor") == 0 ? editor : bare).push_back(values);
        }
    }
    const auto medians = [](const std::vector<std::vector<double>>& runs) {
        std::vector<double> result;
        for (std::size_t k = 0; k < runs[0].size(); ++k) {
            std::vector<double> column;
            for (const auto& run : runs)
                column.push_back(run[k]);
            result.push_back(Median(column));
        }
        return result;
    };
    return {medians(editor), medians(bare)};
}

// A 512 x 512 map of 64 pixel cells, every cell with a tile, and its tileset.
QString WriteLargeMap(const QString& strFolder) {
    const QDir folder(strFolder);
    QImage tiles(4 * 64, 4 * 64, QImage::Format_RGB32);
    QPainter painter(&tiles);
    for (int i = 0; i < 16; ++i)
        painter.fillRect(i / 4 * 64, i % 4 * 64, 64, 64, QColor::fromHsv(i * 22, 200, 220));
    painter.end();
    tiles.save(folder.filePath("large-tiles.png"));
    CMapData map;
    map.m_strTilesetPath = "large-tiles.png";
    {
        CMapShape shape = map.Shape();
        shape.nTileCols = shape.nTileRows = 4;
        ReshapeFixture(map, shape, FixtureArrays::zeroTiles);
    }
    for (int i = 0; i < 16; ++i)
        FixtureWriter(map).TileCells()[std::size_t(i)] = MakeCellWord(BYTE(i + 1), 0, 0, 0);
    {
        CMapShape shape = map.Shape();
        shape.nCellWidth = shape.nCellHeight = 64;
        shape.nMapCols = shape.nMapRows = 512;
        ReshapeFixture(map, shape, FixtureArrays::zeroMap);
    }
    for (int k = 0; k < 512 * 512; ++k)
        FixtureWriter(map).MapCells()[std::size_t(k)] = MakeCellWord(BYTE(k % 16 + 1), 0, 0, 0);
    const QString strPath = folder.filePath("large.wok");
    map.SaveWorkFileAs(strPath);
    return strPath;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(1, argv, argv[2], argv[3], QString::fromLocal8Bit(argv[4]),
                        QByteArray(argv[5]).toLongLong());
    QGuiApplication app(argc, argv);
    const int nRuns = argc > 1 ? std::atoi(argv[1]) : 5;
    QTemporaryDir config, maps;
    const QString strExample = QStringLiteral(TARVEL_EXAMPLES "/meadow.wok");
    const QString strLarge = WriteLargeMap(maps.path());
    std::printf("platform %s, %d runs each, load average ", qPrintable(app.platformName()), nRuns);
    double loads[3] = {};
    getloadavg(loads, 3);
    std::printf("%.1f %.1f %.1f\n", loads[0], loads[1], loads[2]);
    const struct {
        const char* pszWhat;
        QString strPath;
    } starts[] = {{"start-up with the example map", strExample},
                  {"start-up with 512 x 512 cells of 64 px", strLarge}};
    for (const auto& start : starts) {
        const auto [editor, bare] = Compare("start", start.strPath, nRuns, config.path());
        std::printf("%-42s editor %7.1f ms, bare %7.1f ms, ratio %.2f\n", start.pszWhat, editor[0],
                    bare[0], editor[0] / bare[0]);
    }
    const auto [editor, bare] = Compare("drag", strExample, nRuns, config.path());
    std::printf("%-42s editor %7.1f us, bare %7.1f us, ratio %.2f\n", "CPU per drag move",
                editor[0], bare[0], editor[0] / bare[0]);
    std::printf("%-42s editor %7.0f, bare %7.0f, ratio %.2f\n", "drag moves handled per second",
                editor[1], bare[1], editor[1] / bare[1]);
    return 0;
}
