// The GUI monkey: the real main window, driven with a fixed seed through thousands of
// random clicks, drags, wheel turns, keys, menu commands and dropped files on whatever
// widgets the window holds, with every modal dialog it meets closed or answered. Afterwards
// the document must still be whole, and undoing every step must bring back the map as it
// was opened. TARVEL_MONKEY_SEED replays a run, TARVEL_MONKEY_STEPS sets its length.

#include "fixturewriter.h"
#include "frameworkids.h"
#include "modalanswers.h"
#include "shellfixture.h"
#include "tarveldoc.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <malloc.h>
#include <mutex>
#include <numeric>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr unsigned nDefaultSeed = 20080709;
constexpr int nDefaultSteps = 4000;

int EnvInt(const char* pszName, int nDefault) {
    const char* pszValue = std::getenv(pszName);
    return pszValue != nullptr && *pszValue != '\0' ? int(std::strtol(pszValue, nullptr, 10))
                                                    : nDefault;
}

// What must hold of the document whatever was done to it; empty when it holds.
QString DocumentProblem(const CTarvelDoc& doc) {
    const auto arrayProblem = [](const char* pszName, const DWORD* cells, int nCols,
                                 int nRows) -> QString {
        if (nCols < 0 || nRows < 0)
            return QStringLiteral("%1 has negative dimensions %2 x %3")
                .arg(QLatin1String(pszName))
                .arg(nCols)
                .arg(nRows);
        const std::size_t nWords = std::size_t(nCols) * std::size_t(nRows);
        if (cells == nullptr)
            return QStringLiteral("%1 has no array").arg(QLatin1String(pszName));
        if (malloc_usable_size(const_cast<DWORD*>(cells)) < nWords * sizeof(DWORD))
            return QStringLiteral("%1 holds fewer than its %2 x %3 words")
                .arg(QLatin1String(pszName))
                .arg(nCols)
                .arg(nRows);
        // Under ASan a short array shows here as well.
        volatile DWORD dwLast = nWords > 0 ? cells[nWords - 1] : 0;
        (void)dwLast;
        return {};
    };
    if (QString strProblem =
            arrayProblem("the map", doc.MapCells(), doc.Shape().nMapCols, doc.Shape().nMapRows);
        !strProblem.isEmpty())
        return strProblem;
    if (QString strProblem = arrayProblem("the tile table", doc.TileCells(), doc.Shape().nTileCols,
                                          doc.Shape().nTileRows);
        !strProblem.isEmpty())
        return strProblem;
    const bool bEraser = doc.m_nSelCol == -1 && doc.m_nSelRow == -1;
    if (!bEraser && (doc.m_nSelCol < 0 || doc.m_nSelRow < 0))
        return QStringLiteral("the selection is (%1, %2)").arg(doc.m_nSelCol).arg(doc.m_nSelRow);
    if (doc.m_nWorkMode < 1 || doc.m_nWorkMode > 5)
        return QStringLiteral("the work mode is %1").arg(doc.m_nWorkMode);
    if (doc.Shape().nCellWidth < 1 || doc.Shape().nCellHeight < 1)
        return QStringLiteral("the cells are %1 x %2 pixels")
            .arg(doc.Shape().nCellWidth)
            .arg(doc.Shape().nCellHeight);
    if (std::int64_t(doc.Shape().nTileCols) * doc.Shape().nTileRows > 255)
        return QStringLiteral("the tileset has %1 x %2 tiles")
            .arg(doc.Shape().nTileCols)
            .arg(doc.Shape().nTileRows);
    return {};
}

// Closes every popup and modal dialog that opens while it lives, from a timer of its own
// (timers run inside modal loops): file dialogs get a file of the test folder or are
// cancelled, message boxes a random button, other dialogs a few random edits and clicks
// before they are confirmed or escaped. A dialog that stays open is rejected, then hidden,
// so the monkey can never wait on one for ever.
class ModalCloser {
public:
    ModalCloser(std::mt19937& random, const QString& strFolder)
        : m_random(random), m_strFolder(strFolder) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(2);
    }

    int Closed() const { return m_nClosed; }
    int Forced() const { return m_nForced; }

private:
    int Roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    void Poll() {
        if (QWidget* pPopup = QApplication::activePopupWidget()) {
            pPopup->close();
            return;
        }
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr || !pModal->isVisible())
            return;
        if (pModal != m_pCurrent) {
            m_pCurrent = pModal;
            m_nPolls = 0;
            m_nActions = 0;
            ++m_nClosed;
        }
        // One action at a time, a few polls apart, each from its own timer so that a
        // dialog it opens in turn is still polled for.
        if (++m_nPolls % 4 != 1)
            return;
        const int nAction = m_nActions++;
        QPointer<QWidget> pDialog = pModal;
        QTimer::singleShot(0, pModal, [this, pDialog, nAction] {
            if (pDialog != nullptr && pDialog->isVisible())
                Act(pDialog, nAction);
        });
    }

    void Act(QWidget* pModal, int nAction) {
        auto* pDialog = qobject_cast<QDialog*>(pModal);
        if (nAction >= 6 || pDialog == nullptr) {
            ++m_nForced;
            pModal->hide();
            return;
        }
        if (nAction >= 4) {
            ++m_nForced;
            pDialog->reject();
            return;
        }
        if (auto* pFiles = qobject_cast<QFileDialog*>(pDialog)) {
            if (nAction == 0 && Roll(4) != 0)
                ChooseFile(FileFor(pFiles->acceptMode()))(pFiles);
            else
                PressEscape()(pFiles);
            return;
        }
        if (auto* pBox = qobject_cast<QMessageBox*>(pDialog)) {
            const QList<QAbstractButton*> buttons = pBox->buttons();
            if (nAction == 0 && !buttons.isEmpty())
                QTest::mouseClick(buttons[Roll(int(buttons.size()))], Qt::LeftButton);
            else
                PressEscape()(pBox);
            return;
        }
        if (nAction < 3 && Roll(3) != 0) {
            Fiddle(pDialog);
            return;
        }
        QTest::keyClick(pDialog, Roll(2) == 0 ? Qt::Key_Return : Qt::Key_Escape);
    }

    // A random edit or click inside a dialog.
    void Fiddle(QDialog* pDialog) {
        QList<QWidget*> widgets;
        for (QWidget* pWidget : pDialog->findChildren<QWidget*>()) {
            if (pWidget->isVisible() && pWidget->isEnabled() &&
                (qobject_cast<QLineEdit*>(pWidget) || qobject_cast<QAbstractButton*>(pWidget)))
                widgets << pWidget;
        }
        if (widgets.isEmpty())
            return;
        QWidget* pWidget = widgets[Roll(int(widgets.size()))];
        if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget)) {
            static const char* const texts[] = {"0",   "1",   "7",  "8",   "16",    "32",
                                                "128", "129", "-1", "512", "513",   "255",
                                                "64",  "",    "x",  " 3",  "99999", "-9999"};
            pEdit->selectAll();
            QTest::keyClicks(pEdit, QString::fromLatin1(texts[Roll(int(std::size(texts)))]));
        } else {
            QTest::mouseClick(static_cast<QAbstractButton*>(pWidget), Qt::LeftButton);
        }
    }

    // A file of the test folder for an open dialog, a name in it for a save dialog.
    QString FileFor(QFileDialog::AcceptMode nMode) {
        if (nMode == QFileDialog::AcceptSave) {
            static const char* const names[] = {"monkey1.wok", "monkey2.wok", "good.wok",
                                                "temp.wok"};
            return QDir(m_strFolder).filePath(QString::fromLatin1(names[Roll(4)]));
        }
        const QStringList files = QDir(m_strFolder).entryList(QDir::Files | QDir::System);
        return files.isEmpty() ? m_strFolder
                               : QDir(m_strFolder).filePath(files[Roll(int(files.size()))]);
    }

    std::mt19937& m_random;
    QString m_strFolder;
    QTimer m_timer;
    QPointer<QWidget> m_pCurrent;
    int m_nPolls = 0;
    int m_nActions = 0;
    int m_nClosed = 0;
    int m_nForced = 0;
};

class MonkeyTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Whatever the editor writes by a bare name (the autosave's "temp") lands here.
        m_strCwdBefore = QDir::currentPath();
        m_cwdEntriesBefore = QDir(m_strCwdBefore).entryList(QDir::AllEntries | QDir::Hidden);
        QDir::setCurrent(m_folder.path());
    }
    void TearDown() override {
        ShellTest::TearDown();
        QDir::setCurrent(m_strCwdBefore);
    }

    // Images, good and damaged work files, and files that are no files at all.
    void PrepareFolder() const {
        QImage tiles(5 * 16, 4 * 16, QImage::Format_RGB32);
        for (int y = 0; y < tiles.height(); ++y)
            for (int x = 0; x < tiles.width(); ++x)
                tiles.setPixel(x, y, qRgb(x * 3, y * 4, (x ^ y) & 0xFF));
        tiles.save(m_folder.file(QStringLiteral("tiles.png")));
        tiles.scaled(200, 150).save(m_folder.file(QStringLiteral("wall.bmp")));
        CTarvelDoc map;
        map.m_strTilesetPath = QStringLiteral("tiles.png");
        map.m_strWallpaperPath = QStringLiteral("wall.bmp");
        {
            CMapShape shape = map.Shape();
            shape.nTileCols = 5;
            shape.nTileRows = 4;
            ReshapeFixture(map, shape, FixtureArrays::zeroTiles);
        }
        for (int i = 0; i < map.MapCellCount(); ++i)
            FixtureWriter(map).MapCells()[i] =
                MakeCellWord(BYTE(i % 21), BYTE(i % 7), BYTE(i % 29), BYTE(i % 5));
        map.SaveWorkFileAs(m_folder.file(QStringLiteral("good.wok")));
        m_folder.write(QStringLiteral("broken.wok"),
                       m_folder.read(QStringLiteral("good.wok")).left(30));
        // A header claiming a map far larger than its .map file.
        {
            CMapShape shape = map.Shape();
            shape.nMapCols = shape.nMapRows = 2000;
            ReshapeFixture(map, shape, FixtureArrays::zeroMap);
        }
        map.SaveWorkFileAs(m_folder.file(QStringLiteral("huge.wok")));
        m_folder.write(QStringLiteral("huge.map"), QByteArray(64, '\x11'));
        mkfifo(QFile::encodeName(m_folder.file(QStringLiteral("fifo.wok"))).constData(), 0644);
        mkfifo(QFile::encodeName(m_folder.file(QStringLiteral("fifo.png"))).constData(), 0644);
    }

    CString m_strCwdBefore;
    QStringList m_cwdEntriesBefore;
};

// One random input to the main window.
class Monkey {
public:
    // announce hears of each input before it is made.
    Monkey(std::mt19937& random, QWidget* pWindow, const QString& strFolder,
           std::function<void(const QString&)> announce)
        : m_random(random), m_pWindow(pWindow), m_strFolder(strFolder),
          m_announce(std::move(announce)) {}

    QString Step() {
        // The actions by weight: clicks and drags most, then keys, commands, the wheel.
        static const int weights[] = {30, 20, 4, 6, 12, 15, 12, 1, 1};
        int nRoll = Roll(int(std::accumulate(std::begin(weights), std::end(weights), 0)));
        int nKind = 0;
        while (nRoll >= weights[nKind])
            nRoll -= weights[nKind++];
        switch (nKind) {
        case 0:
            return Click(Qt::LeftButton);
        case 1:
            return Drag();
        case 2:
            return DoubleClick();
        case 3:
            return Click(Roll(3) == 0 ? Qt::MiddleButton : Qt::RightButton);
        case 4:
            return Wheel();
        case 5:
            return Key();
        case 6:
            return Command();
        case 7:
            return Resize();
        default:
            return Drop();
        }
    }

private:
    int Roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    Qt::KeyboardModifiers Modifiers() {
        static const Qt::KeyboardModifiers choices[] = {
            Qt::NoModifier,    Qt::NoModifier,      Qt::NoModifier, Qt::NoModifier,
            Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier};
        return choices[Roll(int(std::size(choices)))];
    }

    // A point of the window and the deepest widget of the window under it.
    std::pair<QWidget*, QPoint> Target() {
        const QPoint point(Roll(m_pWindow->width()), Roll(m_pWindow->height()));
        QWidget* pWidget = m_pWindow->childAt(point);
        if (pWidget == nullptr)
            return {m_pWindow, point};
        return {pWidget, pWidget->mapFrom(m_pWindow, point)};
    }

    static QString Describe(const char* pszWhat, QWidget* pWidget, QPoint point) {
        return QStringLiteral("%1 on %2 \"%3\" at (%4, %5)")
            .arg(QLatin1String(pszWhat), QLatin1String(pWidget->metaObject()->className()),
                 pWidget->objectName())
            .arg(point.x())
            .arg(point.y());
    }

    QString Click(Qt::MouseButton button) {
        auto [pWidget, point] = Target();
        const QString strWhat = Describe(button == Qt::LeftButton    ? "click"
                                         : button == Qt::RightButton ? "right click"
                                                                     : "middle click",
                                         pWidget, point);
        m_announce(strWhat);
        QTest::mouseClick(pWidget, button, Modifiers(), point);
        return strWhat;
    }

    QString DoubleClick() {
        auto [pWidget, point] = Target();
        const QString strWhat = Describe("double click", pWidget, point);
        m_announce(strWhat);
        QTest::mouseDClick(pWidget, Qt::LeftButton, Modifiers(), point);
        return strWhat;
    }

    QString Drag() {
        auto [pWidget, point] = Target();
        // The right button selects in the map view.
        const Qt::MouseButton button = Roll(4) == 0 ? Qt::RightButton : Qt::LeftButton;
        const QString strWhat =
            Describe(button == Qt::LeftButton ? "drag" : "right drag", pWidget, point);
        m_announce(strWhat);
        QPointer<QWidget> pTarget = pWidget;
        const Qt::KeyboardModifiers modifiers = Modifiers();
        QTest::mousePress(pWidget, button, modifiers, point);
        for (int i = Roll(8) + 1; i > 0 && pTarget != nullptr; --i) {
            point += QPoint(Roll(81) - 40, Roll(81) - 40);
            QTest::mouseMove(pTarget, point);
        }
        if (pTarget != nullptr)
            QTest::mouseRelease(pTarget, button, modifiers, point);
        return strWhat;
    }

    QString Wheel() {
        auto [pWidget, point] = Target();
        const QString strWhat = Describe("wheel", pWidget, point);
        m_announce(strWhat);
        const int nDelta = (Roll(2) == 0 ? 1 : -1) * 120 * (Roll(3) + 1);
        const bool bHorizontal = Roll(4) == 0;
        const QPoint angle = bHorizontal ? QPoint(nDelta, 0) : QPoint(0, nDelta);
        QWheelEvent event(QPointF(point), QPointF(pWidget->mapToGlobal(point)), QPoint(), angle,
                          Qt::NoButton, Modifiers(), Qt::NoScrollPhase, false);
        QApplication::sendEvent(pWidget, &event);
        return strWhat;
    }

    QString Key() {
        static const Qt::Key keys[] = {
            Qt::Key_Left,     Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down,   Qt::Key_PageUp,
            Qt::Key_PageDown, Qt::Key_Home,  Qt::Key_End,    Qt::Key_Tab,    Qt::Key_Backtab,
            Qt::Key_Return,   Qt::Key_Space, Qt::Key_Escape, Qt::Key_Delete, Qt::Key_Backspace,
            Qt::Key_Insert,   Qt::Key_F6,    Qt::Key_F1,     Qt::Key_F10,    Qt::Key_A,
            Qt::Key_C,        Qt::Key_N,     Qt::Key_O,      Qt::Key_S,      Qt::Key_V,
            Qt::Key_X,        Qt::Key_Z,     Qt::Key_0,      Qt::Key_1,      Qt::Key_5,
            Qt::Key_9,        Qt::Key_Plus,  Qt::Key_Minus,  Qt::Key_Equal,  Qt::Key_P};
        const Qt::Key key = keys[Roll(int(std::size(keys)))];
        const Qt::KeyboardModifiers modifiers = Modifiers();
        // The window's focus child, not the application's focus: whether the window is
        // active depends on when the platform says so.
        QWidget* pWidget = Roll(4) != 0 ? m_pWindow->focusWidget() : nullptr;
        if (pWidget == nullptr)
            pWidget = Target().first;
        const QString strWhat = QStringLiteral("key %1 (modifiers %2) on %3")
                                    .arg(QKeySequence(key).toString())
                                    .arg(int(modifiers))
                                    .arg(QLatin1String(pWidget->metaObject()->className()));
        m_announce(strWhat);
        QTest::keyClick(pWidget, key, modifiers);
        return strWhat;
    }

    // Up to three entries of the test folder (files, FIFOs, folders) dropped on the window.
    QString Drop() {
        const QDir folder(m_strFolder);
        const QStringList entries = folder.entryList(QDir::AllEntries | QDir::System);
        QMimeData data;
        QList<QUrl> urls;
        for (int i = Roll(4); i > 0 && !entries.isEmpty(); --i)
            urls << QUrl::fromLocalFile(folder.filePath(entries[Roll(int(entries.size()))]));
        data.setUrls(urls);
        const QPoint point(Roll(m_pWindow->width()), Roll(m_pWindow->height()));
        QStringList names;
        for (const QUrl& url : urls)
            names << url.fileName();
        const QString strWhat = QStringLiteral("drop of \"%1\" at (%2, %3)")
                                    .arg(names.join(QStringLiteral("\", \"")))
                                    .arg(point.x())
                                    .arg(point.y());
        m_announce(strWhat);
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_pWindow->windowHandle(), &enter);
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_pWindow->windowHandle(), &drop);
        return strWhat;
    }

    // Any command of the menus and the toolbar but Exit.
    QString Command() {
        QList<QAction*> actions;
        for (QAction* pAction : m_pWindow->findChildren<QAction*>()) {
            if (!pAction->isSeparator() && pAction->menu() == nullptr &&
                pAction->data().toUInt() != ID_APP_EXIT)
                actions << pAction;
        }
        if (actions.isEmpty())
            return QStringLiteral("no command");
        QAction* pAction = actions[Roll(int(actions.size()))];
        const QString strWhat =
            QStringLiteral("command %1 \"%2\"").arg(pAction->data().toUInt()).arg(pAction->text());
        m_announce(strWhat);
        pAction->trigger();
        return strWhat;
    }

    QString Resize() {
        const QSize size(300 + Roll(1100), 200 + Roll(800));
        const QString strWhat =
            QStringLiteral("resize to %1 x %2").arg(size.width()).arg(size.height());
        m_announce(strWhat);
        m_pWindow->resize(size);
        return strWhat;
    }

    std::mt19937& m_random;
    QWidget* m_pWindow;
    QString m_strFolder;
    std::function<void(const QString&)> m_announce;
};

// The map's words and its tile table, as the .map and .tile files hold them.
struct MapWords {
    std::vector<DWORD> cells;
    std::vector<DWORD> entries;
    bool operator==(const MapWords&) const = default;
};

MapWords WordsOf(const CTarvelDoc& doc) {
    return {{doc.MapCells(), doc.MapCells() + doc.MapCellCount()},
            {doc.TileCells(), doc.TileCells() + doc.TileCellCount()}};
}

// Undoing every step must bring back the words of the map as New or Open left it, and
// redoing them all the words before; empty when both hold.
QString HistoryProblem(CMainFrame& frame, const CTarvelDoc& doc, const MapWords& opened) {
    const MapWords before = WordsOf(doc);
    int nSteps = 0;
    while (frame.OnCommand(ID_EDIT_UNDO))
        ++nSteps;
    if (doc.UndoReachesTheOpenedMap() && WordsOf(doc) != opened)
        return QStringLiteral("undoing all %1 steps did not bring back the opened map").arg(nSteps);
    for (int i = 0; i < nSteps; ++i) {
        if (!frame.OnCommand(ID_EDIT_REDO))
            return QStringLiteral("only %1 of %2 undone steps could be redone").arg(i).arg(nSteps);
    }
    if (WordsOf(doc) != before)
        return QStringLiteral("redoing all %1 steps did not bring back the map").arg(nSteps);
    return {};
}

// Tells two runs' maps apart, to see that a seed replays its run.
unsigned Fingerprint(const CTarvelDoc& doc) {
    unsigned nHash = 2166136261u;
    const auto mix = [&](DWORD dw) { nHash = (nHash ^ dw) * 16777619u; };
    for (int i = 0; i < doc.MapCellCount(); ++i)
        mix(doc.MapCells()[i]);
    for (int i = 0; i < doc.TileCellCount(); ++i)
        mix(doc.TileCells()[i]);
    return nHash;
}

// Lets the event loop go idle for a moment, as between a user's inputs: repaints happen
// and the menus and buttons follow the command route.
void LetIdle() {
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
}

// Ends the run with its seed and step when one step hangs (a blocking read, a modal loop
// nobody answers), before the test's timeout would end it without a word.
class Watchdog {
public:
    Watchdog(unsigned nSeed, int nSteps)
        : m_thread([this, nSeed, nSteps] { Watch(nSeed, nSteps); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_bDone = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void Stepping(int nStep, const QString& strWhat) {
        std::lock_guard lock(m_mutex);
        m_nStep = nStep;
        m_strWhat = strWhat.toStdString();
    }

private:
    static constexpr auto hangAfter = std::chrono::seconds(30);

    void Watch(unsigned nSeed, int nSteps) {
        std::unique_lock lock(m_mutex);
        int nSeen = m_nStep;
        auto seen = std::chrono::steady_clock::now();
        while (!m_bDone) {
            m_wake.wait_for(lock, std::chrono::seconds(1));
            const auto now = std::chrono::steady_clock::now();
            if (m_nStep != nSeen) {
                nSeen = m_nStep;
                seen = now;
            } else if (!m_bDone && now - seen > hangAfter) {
                std::fprintf(stderr,
                             "monkey: step %d hangs (%s); replay with TARVEL_MONKEY_SEED=%u "
                             "TARVEL_MONKEY_STEPS=%d\n",
                             m_nStep, m_strWhat.c_str(), nSeed, nSteps);
                std::abort();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bDone = false;
    int m_nStep = 0;
    std::string m_strWhat;
    std::thread m_thread;
};

TEST_F(MonkeyTest, ThousandsOfRandomInputsLeaveTheDocumentWhole) {
    const auto nSeed = unsigned(EnvInt("TARVEL_MONKEY_SEED", int(nDefaultSeed)));
    const int nSteps = EnvInt("TARVEL_MONKEY_STEPS", nDefaultSteps);
    // Printed first, so that even a crash can be replayed.
    std::fprintf(stderr, "monkey: TARVEL_MONKEY_SEED=%u TARVEL_MONKEY_STEPS=%d\n", nSeed, nSteps);
    SCOPED_TRACE("replay with TARVEL_MONKEY_SEED=" + std::to_string(nSeed) +
                 " TARVEL_MONKEY_STEPS=" + std::to_string(nSteps));
    PrepareFolder();
    ASSERT_TRUE(Start());
    QPointer<QWidget> pWindow = Frame()->GetSafeHwnd();
    CTarvelDoc* pDoc = Doc();
    ASSERT_NE(pDoc, nullptr);

    // Two streams, so that the dialogs' answers do not depend on when the timer polls.
    std::mt19937 monkeyRandom(nSeed), closerRandom(nSeed ^ 0x9E3779B9u);
    ModalCloser closer(closerRandom, m_folder.path());
    std::deque<QString> recent;
    Watchdog watchdog(nSeed, nSteps);
    int nStep = 0;
    Monkey monkey(monkeyRandom, pWindow, m_folder.path(),
                  [&](const QString& strWhat) { watchdog.Stepping(nStep, strWhat); });
    QElapsedTimer longest;
    qint64 nLongestMs = 0;
    // New and Open give the map new arrays and the history a fresh start.
    const DWORD* pCellsOpened = pDoc->MapCells();
    const DWORD* pEntriesOpened = pDoc->TileCells();
    MapWords opened = WordsOf(*pDoc);
    const auto checkHistory = [&]() -> QString {
        if (pDoc->MapCells() != pCellsOpened || pDoc->TileCells() != pEntriesOpened) {
            if (pDoc->CanUndo() || pDoc->CanRedo())
                return QStringLiteral("a new map came with an old history");
            pCellsOpened = pDoc->MapCells();
            pEntriesOpened = pDoc->TileCells();
            opened = WordsOf(*pDoc);
        }
        return nStep % 250 == 249 || nStep == nSteps - 1 ? HistoryProblem(*Frame(), *pDoc, opened)
                                                         : QString();
    };
    for (; nStep < nSteps; ++nStep) {
        longest.start();
        // A menu left open by the last step takes the next input; whether the closer's timer
        // has come by yet must not decide that.
        while (QWidget* pPopup = QApplication::activePopupWidget())
            pPopup->close();
        recent.push_back(QString::number(nStep) + QStringLiteral(": ") + monkey.Step());
        if (recent.size() > 12)
            recent.pop_front();
        QCoreApplication::processEvents();
        if (nStep % 8 == 0)
            LetIdle();
        nLongestMs = std::max(nLongestMs, longest.elapsed());
        QString strProblem =
            pWindow == nullptr ? QStringLiteral("the main window is gone") : DocumentProblem(*pDoc);
        if (strProblem.isEmpty())
            strProblem = checkHistory();
        if (!strProblem.isEmpty()) {
            ADD_FAILURE() << "after step " << nStep << ": " << strProblem.toStdString()
                          << "\nthe last steps:\n"
                          << QStringList(recent.begin(), recent.end()).join('\n').toStdString();
            break;
        }
    }
    EXPECT_EQ(nStep, nSteps);
    std::printf("monkey: %d steps, %d modal dialogs closed (%d forced), longest step %lld ms, "
                "map %d x %d with fingerprint %08x\n",
                nStep, closer.Closed(), closer.Forced(), static_cast<long long>(nLongestMs),
                pDoc->Shape().nMapCols, pDoc->Shape().nMapRows, Fingerprint(*pDoc));
    EXPECT_EQ(QDir(m_strCwdBefore).entryList(QDir::AllEntries | QDir::Hidden), m_cwdEntriesBefore)
        << "the monkey wrote outside its folder";
}

} // namespace
