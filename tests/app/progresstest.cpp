// Long commands in the running editor: Print and Re-tile Map of a 4,096 x 4,096 map show their
// progress after half a second, Cancel leaves everything as it was, and the autosave waits.

#include "progress.h"
#include "autosave.h"
#include "dc.h"
#include "fixturewriter.h"
#include "mapdrawing.h"
#include "mapzoom.h"
#include "modalanswers.h"
#include "progressdlg.h"
#include "shellfixture.h"
#include "tarveldoc.h"
#include "tarvelview.h"
#include "translation.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimerEvent>

#include <vector>

#include <sched.h>

namespace {

// An example that can't be opened gives empty bytes, with no failure reported here.
QByteArray ExampleFile(const char* pszName) {
    QFile file(QStringLiteral(TARVEL_EXAMPLES "/") + QString::fromLatin1(pszName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a progress dialog showed, and Cancel pressed in it.
struct ShownProgress {
    QString strLabel;
    bool bAutosavedWhileShown = false;
};

// This thread and those it starts on one core while it lives, as on a small machine, where
// re-tiling 4,096 x 4,096 cells takes well over half a second.
class OneCore {
public:
    // Pid 0 means the calling thread. Threads it starts later inherit the mask, while those
    // already running keep theirs, so this must stand before the command under test.
    OneCore() {
        sched_getaffinity(0, sizeof m_before, &m_before);
        cpu_set_t one;
        CPU_ZERO(&one);
        // The first core of the present mask, not simply core 0, which the process may not be
        // allowed to use.
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &m_before)) {
                CPU_SET(i, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
    }
    // A copy would restore the old mask at its own end, while the first object still stands for
    // the limit.
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;
    ~OneCore() { sched_setaffinity(0, sizeof m_before, &m_before); }

private:
    // The mask found at the start, put back by the destructor.
    cpu_set_t m_before;
};

// The lake example grown to 4,096 x 4,096 cells of its attributes alone, with one step to undo.
class ProgressTest : public ShellTest {
protected:
    static constexpr int nSide = 4096;

    // The files have to be in the folder before Start opens lake.wok, and the map is enlarged only
    // afterwards, in memory. Each test thus begins with 36 rules, a 4,096 x 4,096 map and one undo
    // step.
    void SetUp() override {
        ShellTest::SetUp();
        // Recovery files left by an earlier run must not be mistaken for an autosave of this test.
        QDir(CAutosave::RecoveryFolder()).removeRecursively();
        for (const char* pszName : {"lake.wok", "lake.map", "lake.tile", "lake-tiles.png"})
            m_folder.write(QString::fromLatin1(pszName), ExampleFile(pszName));
        // The example's rules six times over: the same tiles, and more work for them.
        QJsonObject rules =
            QJsonDocument::fromJson(ExampleFile("lake-tiles.terrain.json")).object();
        QJsonArray repeated;
        for (int i = 0; i < 6; ++i)
            for (const QJsonValue rule : rules["rules"].toArray())
                repeated.append(rule);
        rules["rules"] = repeated;
        m_folder.write(QStringLiteral("lake-tiles.terrain.json"), QJsonDocument(rules).toJson());
        ASSERT_TRUE(Start({m_folder.file(QStringLiteral("lake.wok"))}));
        // Six rules in the example, six copies of each: this also shows that the rewritten file
        // was read.
        ASSERT_EQ(Doc()->m_terrainRules.Rules().size(), std::size_t(6 * 6));
        const CMapShape lake = Doc()->Shape();
        // A copy, since the reshaping below replaces the map these cells are read from.
        const std::vector<DWORD> lakeCells(Doc()->MapCells(),
                                           Doc()->MapCells() + Doc()->MapCellCount());
        CMapShape shape = lake;
        shape.nMapCols = shape.nMapRows = nSide;
        ReshapeFixture(*Doc(), shape, FixtureArrays::zeroMap);
        DWORD* const pCells = FixtureWriter(*Doc()).MapCells();
        // Cells lie column by column, so column 1, row 2 is word 4098. The modulo repeats the lake
        // over the larger map, and both tiles and the object are 0, which leaves re-tiling all the
        // tiles to find.
        for (int nCol = 0; nCol < nSide; ++nCol)
            for (int nRow = 0; nRow < nSide; ++nRow)
                pCells[std::size_t(nCol) * nSide + std::size_t(nRow)] = MakeCellWord(
                    0, 0,
                    AttrOf(
                        lakeCells[std::size_t(nCol % lake.nMapCols) * std::size_t(lake.nMapRows) +
                                  std::size_t(nRow % lake.nMapRows)]),
                    0);
        // One stamp: a step to undo and a changed map to autosave.
        Doc()->m_nSelCol = Doc()->m_nSelRow = 0;
        Doc()->Stamp(1, 1);
        ASSERT_TRUE(Doc()->IsModified());
    }
    void TearDown() override {
        ShellTest::TearDown();
        QDir(CAutosave::RecoveryFolder()).removeRecursively();
    }

    // A tick of the frame's three-minute autosave timer.
    void TickAutosave() const {
        // The timer is recognised by its interval, and its event is sent directly instead of
        // waiting three minutes. sendEvent returns only once the event is handled, so the caller
        // can look at the result at once.
        for (const QAbstractEventDispatcher::TimerInfo& timer :
             QAbstractEventDispatcher::instance()->registeredTimers(Frame()->GetSafeHwnd()))
            if (timer.interval == int(CMainFrame::nAutosaveElapse)) {
                QTimerEvent tick(timer.timerId);
                QApplication::sendEvent(Frame()->GetSafeHwnd(), &tick);
            }
    }
    // Records the progress dialog, ticks the autosave inside it and presses Cancel.
    ModalAnswers::Answer CancelProgress(ShownProgress* pShown) const {
        // Runs while the dialog is up, with the long work still unfinished. pShown is written
        // then, so it must outlive the ModalAnswers that holds this answer.
        return [this, pShown](QWidget* pDialog) {
            auto* pProgress = qobject_cast<QProgressDialog*>(pDialog);
            if (pProgress == nullptr) {
                ADD_FAILURE() << "expected the progress, got "
                              << pDialog->metaObject()->className();
                // Another dialog is closed all the same, or the test would hang in it.
                static_cast<QDialog*>(pDialog)->reject();
                return;
            }
            pShown->strLabel = pProgress->labelText();
            // Ticked before Cancel is pressed, as the autosave has to be refused while the work is
            // still going on.
            TickAutosave();
            pShown->bAutosavedWhileShown = !Autosaved().isEmpty();
            QTest::mouseClick(pProgress->findChild<QPushButton*>(), Qt::LeftButton);
        };
    }
};

// Two dialogs come in turn: the first is accepted, and the second is the progress, which is
// cancelled. The attribute overlay adds a number to the drawing of the cells, which makes the work
// longer.
TEST_F(ProgressTest, ACancelledPrintOfABigMapWithNumbersPrintsNothing) {
    auto* pView = static_cast<CTarvelView*>(Frame()->m_wndSplitterMain.GetPane(0, 1));
    pView->m_nOverlayMode = CTarvelView::OVERLAY_ATTR;
    ShownProgress shown;
    {
        ModalAnswers answers({[](QWidget* pDialog) { static_cast<QDialog*>(pDialog)->accept(); },
                              CancelProgress(&shown)});
        MenuItem(ID_FILE_PRINT)->trigger();
        EXPECT_EQ(answers.Answered(), 2);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_EQ(shown.strLabel,
              CTranslation::Text(QStringLiteral("Drawing the map for printing...")));
    // Cancelling must leave no file behind, not even an unfinished one, and no progress still
    // counted as running.
    EXPECT_FALSE(m_folder.exists(QStringLiteral("map.pdf")));
    EXPECT_FALSE(CProgressDlg::IsAnyRunning());
}

TEST_F(ProgressTest, ACancelledReTileLeavesTheWordsTheHistoryAndTheChangedFlag) {
    // The words themselves are copied, as a pointer into the map would compare it with itself.
    const std::vector<DWORD> before(Doc()->MapCells(), Doc()->MapCells() + Doc()->MapCellCount());
    const std::optional<EditKind> undoKind = Doc()->UndoKind();
    ASSERT_TRUE(undoKind.has_value());
    ShownProgress shown;
    {
        // Ends with the block, so the checks after it run on all cores again.
        const OneCore oneCore;
        ModalAnswers answers({CancelProgress(&shown)});
        MenuItem(ID_RETILE_MAP)->trigger();
        EXPECT_EQ(answers.Answered(), 1);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_EQ(shown.strLabel, CTranslation::Text(QStringLiteral("Re-tiling the map...")));
    // Compares all 16,777,216 words, so a re-tile that was partly written before Cancel would
    // show.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), Doc()->MapCells()));
    EXPECT_EQ(Doc()->UndoKind(), undoKind);
    EXPECT_FALSE(Doc()->CanRedo());
    EXPECT_TRUE(Doc()->IsModified());
    // The one step is still the stamp's.
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
    // Had the cancelled re-tile left a step of its own, undoing once would leave the stamp's step
    // still to undo.
    EXPECT_FALSE(Doc()->CanUndo());
}

// CancelProgress ticks the autosave timer while the dialog is shown. Nothing may be saved then or
// right after the command; the save has to come from the retry, for which five of its intervals
// are allowed.
TEST_F(ProgressTest, TheAutosaveWaitsWhileAProgressIsShownAndRunsSoonAfter) {
    ShownProgress shown;
    {
        const OneCore oneCore;
        ModalAnswers answers({CancelProgress(&shown)});
        MenuItem(ID_RETILE_MAP)->trigger();
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_FALSE(shown.bAutosavedWhileShown);
    EXPECT_TRUE(Autosaved().isEmpty());
    // The tick skipped is tried again.
    EXPECT_TRUE(QTest::qWaitFor([] { return !Autosaved().isEmpty(); },
                                int(CMainFrame::nAutosaveRetryElapse) * 5));
}

// The new file has one rule where the loaded set has 36, so the count alone tells which set is in
// force. It must still be 36 during the re-tile and become 1 once events are handled after it.
TEST_F(ProgressTest, RulesChangedOnDiskWhileAReTileRunsAreReadOnceItIsOver) {
    const QByteArray rules = R"({"format": "tarvel terrain rules", "version": 1,
        "tileset": {"cols": 8, "rows": 9},
        "rules": [{"kind": "pattern", "layer": "tile1", "pattern": ["*"], "tiles": [3]}]})";
    std::size_t nRulesWhileShown = 0;
    {
        const OneCore oneCore;
        ModalAnswers answers({[&](QWidget* pDialog) {
            m_folder.write(QStringLiteral("lake-tiles.terrain.json"), rules);
            // Time for the change to be seen, inside the work.
            QTest::qWait(300);
            // Read before Cancel is pressed, while the re-tile still depends on the old rules.
            nRulesWhileShown = Doc()->m_terrainRules.Rules().size();
            QTest::mouseClick(pDialog->findChild<QPushButton*>(), Qt::LeftButton);
        }});
        MenuItem(ID_RETILE_MAP)->trigger();
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_EQ(nRulesWhileShown, std::size_t(6 * 6));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Doc()->m_terrainRules.Rules().size() == 1; }, 5000));
    EXPECT_EQ(Doc()->m_terrainRulesBytes, rules);
}

// Stops the work at its first report.
class StopAtOnce : public CProgress {
public:
    // False asks the work to stop, and the count shows whether it reported again after being told
    // so.
    bool Continue(std::int64_t, std::int64_t) override {
        ++m_nReports;
        return false;
    }
    int m_nReports = 0;
};

// Draws the same map once in a single call and once through the view's Picture, and expects equal
// pixels. A seam between bands, or a number or grid line cut at one, would make the images differ.
TEST_F(ShellTest, ThePrintsPictureDrawnInBandsIsTheWholeDrawing) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Doc()->m_imgTileset.Load(QStringLiteral(TARVEL_EXAMPLES "/lake-tiles.png")));
    CMapShape shape = Doc()->Shape();
    shape.nMapCols = 23;
    shape.nMapRows = 41;
    ReshapeFixture(*Doc(), shape, FixtureArrays::zeroMap);
    // Tiles run from 1 to 72 and attributes from 0 to 255, so cells near each other differ and a
    // misplaced band shows. Cell 300 gets tile 13 and attribute 44.
    for (int k = 0; k < Doc()->MapCellCount(); ++k)
        FixtureWriter(*Doc()).MapCells()[std::size_t(k)] =
            MakeCellWord(BYTE(k % 72 + 1), 0, BYTE(k % 256), 0);
    auto* pView = static_cast<CTarvelView*>(Frame()->m_wndSplitterMain.GetPane(0, 1));
    pView->m_nOverlayMode = CTarvelView::OVERLAY_ATTR;
    // The whole drawing below is made with the grid on, so the view has to show it too.
    ASSERT_TRUE(pView->m_bShowGrid);

    // 16 pixels a cell: 368 x 656.
    QImage whole(23 * 16, 41 * 16, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so whatever the drawing leaves bare needs a known
    // colour.
    whole.fill(Qt::white);
    {
        CDC dc(&whole);
        CMapZoom zoom;
        CMapDrawing::Draw(dc, *Doc(), CTarvelView::OVERLAY_ATTR, true,
                          CRect(0, 0, whole.width(), whole.height()), zoom, Doc()->m_layersShown);
    }
    EXPECT_EQ(pView->Picture(4096), whole);
    // A stopped drawing gives a null image, not the bands done so far, and asks only once.
    StopAtOnce stop;
    EXPECT_TRUE(pView->Picture(4096, &stop).isNull());
    EXPECT_EQ(stop.m_nReports, 1);
}

} // namespace
