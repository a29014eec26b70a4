// The Terrain dialog in the running editor, on the lake example: cases filled by clicking
// tiles, a pattern edited in its grid, what Save writes and what Cancel does not.

#include "terraindlg.h"
#include "attributeview.h"
#include "editfixture.h"
#include "mainframe.h"
#include "modalanswers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>

namespace {

// The same name serves for the example under TARVEL_EXAMPLES and for its copy in the test's
// folder, so a saved file can be compared with the untouched original.
const char* const pszRules = "lake-tiles.terrain.json";

// A file that cannot be opened comes back as an empty array and is not reported here. For the
// rules file, the count of six in SetUp is what would then stop the test.
QByteArray ExampleFile(const QString& strName) {
    QFile file(QStringLiteral(TARVEL_EXAMPLES "/") + strName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TerrainDlgTest : public EditTest {
protected:
    void SetUp() override {
        // The call names ShellTest, so a SetUp defined in EditTest would not run for these tests;
        // the editor is started below, on lake.wok.
        ShellTest::SetUp();
        // The tests save over, delete and replace the rules file, so they work on copies. The
        // copies have to be in place before Start opens lake.wok from the folder.
        for (const char* pszName :
             {"lake.wok", "lake.map", "lake.tile", "lake-tiles.png", pszRules})
            m_folder.write(QString::fromLatin1(pszName), ExampleFile(pszName));
        ASSERT_TRUE(Start({m_folder.file(QStringLiteral("lake.wok"))}));
        // The tests go to rules 3, 4 and 5 by index and compare counts with six, so another number
        // here would make their later checks meaningless.
        ASSERT_EQ(Doc()->m_terrainRules.Rules().size(), 6u);
        ASSERT_TRUE(Enabled(ID_TERRAIN_RULES));
    }

    // Work > Terrain..., with the dialog handed to answer while it is open.
    void InTerrainDialog(const std::function<void(CTerrainDlg&)>& answer,
                         std::vector<ModalAnswers::Answer> more = {}) const {
        // The lambda holds answer by reference, which is enough because the ModalAnswers that runs
        // it does not outlive this call. It comes first in the list, ahead of the answers for
        // boxes that the dialog itself raises.
        std::vector<ModalAnswers::Answer> answers{[&](QWidget* pDialog) {
            auto* pDlg = dynamic_cast<CTerrainDlg*>(CWnd::FromHandle(pDialog));
            ASSERT_NE(pDlg, nullptr);
            answer(*pDlg);
        }};
        answers.insert(answers.end(), more.begin(), more.end());
        // The answers must be ready before the trigger, because the dialog is worked and closed
        // while trigger() is still running.
        ModalAnswers modal(std::move(answers));
        MenuItem(ID_TERRAIN_RULES)->trigger();
        EXPECT_EQ(modal.Unexpected(), 0);
    }
    static void ClickControl(CTerrainDlg& dlg, int nID) {
        QTest::mouseClick(dlg.GetControl(nID), Qt::LeftButton);
    }
    static void ClickIn(CWnd& wnd, const CRect& rect, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers modifiers = {}) {
        // CellRect gives an empty rectangle for a cell outside the grid, and the centre of one
        // would put the click somewhere unrelated.
        ASSERT_FALSE(rect.IsRectEmpty());
        const CPoint point = rect.CenterPoint();
        QTest::mouseClick(wnd.GetClientWidget(), button, modifiers, QPoint(point.x, point.y));
    }
    static void GoToRule(CTerrainDlg& dlg, int nRule) {
        // Moves forward only, and the rule must exist: the loop ends when m_nRule reaches nRule.
        // From -1 or 0 it clicks Next until then; if the dialog is already past nRule it clicks
        // nothing and the assertion fails.
        while (dlg.m_nRule < nRule)
            ClickControl(dlg, CTerrainDlg::IDC_NEXT_RULE);
        ASSERT_EQ(dlg.m_nRule, nRule);
    }
    static void TypeInto(CTerrainDlg& dlg, int nID, const QString& strText) {
        auto* pEdit = qobject_cast<QLineEdit*>(dlg.GetControl(nID));
        ASSERT_NE(pEdit, nullptr);
        // With the old text selected the first key replaces it; without this, typing 3 into a box
        // that holds 1 would leave both digits. Key clicks are used so that the box reacts as it
        // does to a user.
        pEdit->selectAll();
        QTest::keyClicks(pEdit, strText);
    }
    // Until the editor notices the rules file went.
    void WaitForNoRules() const {
        // Waits at most 250 x 20 ms, about five seconds, and stops as soon as the rules are gone.
        // qWait keeps the event loop running, without which the editor could not react to the
        // change on disk.
        for (int i = 0; i < 250 && !Doc()->m_terrainRules.IsEmpty(); ++i)
            QTest::qWait(20);
        ASSERT_TRUE(Doc()->m_terrainRules.IsEmpty());
    }
    QJsonArray SavedRules() const {
        // A missing or unreadable file parses to a null document and so to an empty array, which
        // makes the callers' comparisons fail without a crash.
        return QJsonDocument::fromJson(m_folder.read(QString::fromLatin1(pszRules)))
            .object()["rules"]
            .toArray();
    }
    void TerrainBrush(BYTE nAttr) const {
        // The flag is looked at first so that a brush that is already on is left as it is.
        if (!Doc()->m_bTerrainBrush)
            MenuItem(ID_TERRAIN_BRUSH)->trigger();
        // The cast is not checked at run time, so pane (1, 0) of the left splitter has to remain
        // the attribute view.
        auto* pPanel = static_cast<CAttributeView*>(Frame()->m_wndSplitterLeft.GetPane(1, 0));
        QTest::mouseClick(pPanel->m_btnAttrToMap.GetSafeHwnd(), Qt::LeftButton);
        ASSERT_TRUE(Doc()->IsTerrainBrushOn());
        Doc()->m_nCurAttr = nAttr;
    }
};

TEST_F(TerrainDlgTest, ACaseFilledByClickingATileIsSavedBesideTheTilesetAndPaintedWith) {
    InTerrainDialog([&](CTerrainDlg& dlg) {
        // The palette shows the tileset, the cases the set's; the pattern grid is hidden.
        EXPECT_TRUE(dlg.m_wndPalette.GetSafeHwnd()->isVisible());
        EXPECT_TRUE(dlg.m_btnTile1.GetSafeHwnd()->isVisible());
        const QImage palette = dlg.m_wndPalette.GetClientWidget()->grab().toImage();
        const QImage tileset(m_folder.file(QStringLiteral("lake-tiles.png")));
        for (const BYTE nTile : {1, 50, 72}) {
            const CRect shown = dlg.m_wndPalette.TileRect(nTile);
            const CRect source = Doc()->TileRect(nTile);
            // The sample point is a proportion of the rectangle, three quarters across and half
            // way down, so the palette may draw tiles at another size than the tileset. In a
            // rectangle 32 wide it is 24 from the left.
            EXPECT_EQ(
                palette.pixel(shown.left + 3 * shown.Width() / 4, shown.top + shown.Height() / 2),
                tileset.pixel(source.left + 3 * source.Width() / 4,
                              source.top + source.Height() / 2))
                << int(nTile);
        }
        // The wall, an edge set of 255: its lone pillar (case "none") gets the flowers.
        GoToRule(dlg, 5);
        EXPECT_TRUE(dlg.m_wndCases.GetSafeHwnd()->isVisible());
        EXPECT_FALSE(dlg.m_wndPattern.GetSafeHwnd()->isVisible());
        ASSERT_TRUE(dlg.m_btnEdge.GetCheck());
        // Another case is clicked first, so that finding m_nCase at 0 afterwards proves the second
        // click and not just the state the dialog opened in.
        ClickIn(dlg.m_wndCases, dlg.m_wndCases.CaseRect(CTerrainRule::EDGE_E));
        ClickIn(dlg.m_wndCases, dlg.m_wndCases.CaseRect(0));
        EXPECT_EQ(dlg.m_nCase, 0u);
        ClickIn(dlg.m_wndPalette, dlg.m_wndPalette.TileRect(67));
        // Keeps the text up to the first full stop; whatever the dialog says after that is not
        // tested.
        EXPECT_EQ(dlg.GetDlgItemText(CTerrainDlg::IDC_CASE_TEXT).section('.', 0, 0),
                  QStringLiteral("Case \"none\": tile 67"));
        ClickControl(dlg, IDOK);
    });
    // The file is the example's but for that case, in the same canonical form.
    QByteArray expected = ExampleFile(QString::fromLatin1(pszRules));
    // replace() changes every match and does nothing without one, so exactly one match is needed
    // for the expected text to differ in that single case.
    ASSERT_EQ(expected.count("\"none\": [51]"), 1);
    expected.replace("\"none\": [51]", "\"none\": [67]");
    EXPECT_EQ(m_folder.read(QString::fromLatin1(pszRules)).toStdString(), expected.toStdString());
    // The editor reads the rules again at once, and the brush paints with them.
    ASSERT_EQ(Doc()->m_terrainRules.Rules().size(), 6u);
    EXPECT_EQ(Doc()->m_terrainRules.Rules()[5].WeightedTiles(0),
              (std::vector<std::pair<BYTE, DWORD>>{{67, 1}}));
    // The example has tile 51 for this case, so finding 67 in the painted cell shows that the
    // brush took the rule just saved.
    TerrainBrush(255);
    Stroke({{19, 12}});
    EXPECT_EQ(AttrOf(Doc()->MapCell(19, 12)), 255);
    EXPECT_EQ(Tile1Of(Doc()->MapCell(19, 12)), 67);
}

TEST_F(TerrainDlgTest, APatternEditedInItsGridIsSavedAsItsConditionsAndTiles) {
    InTerrainDialog([&](CTerrainDlg& dlg) {
        // "reeds above the water": ["*", "1", "51"], one column of three.
        GoToRule(dlg, 3);
        EXPECT_EQ(dlg.GetDlgItemText(CTerrainDlg::IDC_PATTERN_COLS), QStringLiteral("1"));
        TypeInto(dlg, CTerrainDlg::IDC_PATTERN_COLS, QStringLiteral("3"));
        // The new column count has to be applied before the outer cells are clicked: columns -1
        // and 1 do not exist while the pattern is one column wide.
        ClickControl(dlg, CTerrainDlg::IDC_RESIZE);
        TypeInto(dlg, CTerrainDlg::IDC_VALUE, QStringLiteral("255"));
        CTerrainPatternWnd& grid = dlg.m_wndPattern;
        // Cells are addressed as column and row from the middle one. A click steps a cell from *
        // to the typed value, to its negation and back to *, while a cell that holds another
        // value, such as 51, is negated first.
        ClickIn(grid, grid.CellRect(0, -1)); // * -> 255
        ClickIn(grid, grid.CellRect(1, 0));  // * -> 255 -> !255 -> *
        ClickIn(grid, grid.CellRect(1, 0));
        ClickIn(grid, grid.CellRect(1, 0));
        ClickIn(grid, grid.CellRect(0, 1));  // 51 -> !51
        ClickIn(grid, grid.CellRect(-1, 1)); // * -> 255 -> !255
        ClickIn(grid, grid.CellRect(-1, 1));
        EXPECT_TRUE(grid.CellRect(2, 0).IsRectEmpty());
        // Ctrl adds to the rule's tiles instead of replacing them. The first click adds 67 with
        // weight 1 and the second raises it to 2, while 68 stays at weight 1.
        ClickIn(dlg.m_wndPalette, dlg.m_wndPalette.TileRect(67), Qt::LeftButton,
                Qt::ControlModifier);
        ClickIn(dlg.m_wndPalette, dlg.m_wndPalette.TileRect(67), Qt::LeftButton,
                Qt::ControlModifier);
        TypeInto(dlg, CTerrainDlg::IDC_CHANCE, QStringLiteral("0.25"));
        ClickIn(dlg.m_btnStop, CRect(0, 0, 8, 8));
        ClickControl(dlg, IDOK);
    });
    const QJsonObject reeds = SavedRules()[3].toObject();
    EXPECT_EQ(reeds["pattern"], QJsonArray({"* 255 *", "* 1 *", "!255 !51 *"}));
    EXPECT_EQ(reeds["tiles"],
              QJsonDocument::fromJson(R"([{"tile": 68, "weight": 1}, {"tile": 67, "weight": 2}])")
                  .array());
    EXPECT_EQ(reeds["chance"], 0.25);
    EXPECT_EQ(reeds["stop"], true);
    EXPECT_EQ(Doc()->m_terrainRules.Rules()[3].m_nReach, 1);
    // The three conditions are 255 above, !255 below left and !51 below. The middle cell's 1 is
    // not counted among them, nor are the * cells, and the farthest offset of 1 gives the reach.
    EXPECT_EQ(Doc()->m_terrainRules.Rules()[3].m_conditions.size(), 3u);
}

TEST_F(TerrainDlgTest, CancelWritesNothingAndAFailedSaveKeepsTheDialogAndTheRules) {
    const QByteArray before = m_folder.read(QString::fromLatin1(pszRules));
    InTerrainDialog([&](CTerrainDlg& dlg) {
        GoToRule(dlg, 4);
        // Two kinds of change, a tile and a deleted rule, are pending when Cancel comes, so both
        // the file and the rules in memory are tested against them.
        ClickIn(dlg.m_wndPalette, dlg.m_wndPalette.TileRect(1));
        ClickControl(dlg, CTerrainDlg::IDC_DELETE_RULE);
        ClickControl(dlg, IDCANCEL);
    });
    EXPECT_EQ(m_folder.read(QString::fromLatin1(pszRules)), before);
    EXPECT_EQ(Doc()->m_terrainRules.Rules().size(), 6u);

    // A folder in the rules file's place: the save fails, says so, and the dialog stays.
    ASSERT_TRUE(QFile::remove(m_folder.file(QString::fromLatin1(pszRules))));
    // A directory cannot be opened for writing as a file, which makes the save fail on any
    // platform without touching permissions.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QString::fromLatin1(pszRules)));
    WaitForNoRules();
    ShownMessage shown;
    bool bStillOpen = false;
    InTerrainDialog(
        [&](CTerrainDlg& dlg) {
            ClickControl(dlg, CTerrainDlg::IDC_NEW_SET);
            // The message about the failed save appears during this click and is closed by the
            // second answer, so the next line runs after the box has gone.
            ClickControl(dlg, IDOK);
            bStillOpen = dlg.GetSafeHwnd() != nullptr && dlg.GetSafeHwnd()->isVisible();
            ClickControl(dlg, IDCANCEL);
        },
        {ClickButton(QMessageBox::Ok, &shown)});
    EXPECT_TRUE(bStillOpen);
    EXPECT_TRUE(shown.strText.contains(QString::fromLatin1(pszRules)))
        << shown.strText.toStdString();
    EXPECT_TRUE(QFileInfo(m_folder.file(QString::fromLatin1(pszRules))).isDir());
    EXPECT_TRUE(Doc()->m_terrainRules.IsEmpty());
}

TEST_F(TerrainDlgTest, ANewBlobSetIsMadeWhereThereWereNoRules) {
    const QString strRules = m_folder.file(QString::fromLatin1(pszRules));
    ASSERT_TRUE(QFile::remove(strRules));
    WaitForNoRules();
    InTerrainDialog([&](CTerrainDlg& dlg) {
        EXPECT_EQ(dlg.m_nRule, -1);
        // Typed before the set is made: this 51 is the attribute that the new rule is saved with.
        TypeInto(dlg, CTerrainDlg::IDC_VALUE, QStringLiteral("51"));
        ClickControl(dlg, CTerrainDlg::IDC_NEW_SET);
        ClickIn(dlg.m_btnBlob, CRect(0, 0, 8, 8));
        TypeInto(dlg, CTerrainDlg::IDC_NAME, QStringLiteral("pond"));
        ClickIn(dlg.m_btnTile2, CRect(0, 0, 8, 8));
        // A blob case is a set of eight neighbour bits. 255 has them all and is saved as "N NE E
        // SE S SW W NW"; 0 has none.
        const unsigned nOpen = 255;
        ClickIn(dlg.m_wndCases, dlg.m_wndCases.CaseRect(nOpen));
        ClickIn(dlg.m_wndPalette, dlg.m_wndPalette.TileRect(50));
        ClickIn(dlg.m_wndCases, dlg.m_wndCases.CaseRect(CTerrainRule::BLOB_N));
        ClickIn(dlg.m_wndPalette, dlg.m_wndPalette.TileRect(5));
        // A right click empties a case again.
        ClickIn(dlg.m_wndCases, dlg.m_wndCases.CaseRect(0));
        ClickIn(dlg.m_wndPalette, dlg.m_wndPalette.TileRect(4));
        ClickIn(dlg.m_wndCases, dlg.m_wndCases.CaseRect(0), Qt::RightButton);
        ClickControl(dlg, IDOK);
    });
    const QJsonArray rules = SavedRules();
    ASSERT_EQ(rules.size(), 1);
    // The whole object is compared, so the emptied case 0 must be absent from "cases", and
    // "outside" must be written although the test never sets it.
    EXPECT_EQ(rules[0].toObject(),
              QJsonDocument::fromJson(R"({"name": "pond", "kind": "blob", "attribute": 51,
                  "layer": "tile2", "outside": "same",
                  "cases": {"N": [5], "N NE E SE S SW W NW": [50]}})")
                  .object());
    EXPECT_EQ(Doc()->m_terrainRules.Rules().size(), 1u);
}

TEST_F(TerrainDlgTest, ARulesFileWithFaultsIsListedAndEditedOnlyWhenTheDesignerSaysSo) {
    // A tile past the tileset's 72 leaves the grass rule out.
    QByteArray faulty = ExampleFile(QString::fromLatin1(pszRules));
    faulty.replace("{\"tile\": 3, \"weight\": 1}", "{\"tile\": 73, \"weight\": 1}");
    {
        // The editor reports the faults by itself once it notices the new file, during the wait
        // below, so the answer has to be in place before the write.
        ModalAnswers listed({ClickButton(QMessageBox::Ok)});
        m_folder.write(QString::fromLatin1(pszRules), faulty);
        for (int i = 0; i < 250 && Doc()->m_terrainRules.Rules().size() != 5; ++i)
            QTest::qWait(20);
        ASSERT_EQ(Doc()->m_terrainRules.Rules().size(), 5u);
    }
    ShownMessage shown;
    {
        ModalAnswers answers({ClickButton(QMessageBox::No, &shown)});
        MenuItem(ID_TERRAIN_RULES)->trigger();
        // One answer and nothing unexpected means that No ended the command without the Terrain
        // dialog opening.
        EXPECT_EQ(answers.Answered(), 1);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_TRUE(shown.strText.startsWith(
        QStringLiteral("lake-tiles.terrain.json, line 11: tile 73 is past the tileset's 72 tiles")))
        << shown.strText.toStdString();
    EXPECT_EQ(m_folder.read(QString::fromLatin1(pszRules)), faulty);

    // Yes: the rules that were kept, saved without the one left out.
    {
        ModalAnswers answers({ClickButton(QMessageBox::Yes), [](QWidget* pDialog) {
                                  auto* pDlg =
                                      dynamic_cast<CTerrainDlg*>(CWnd::FromHandle(pDialog));
                                  ASSERT_NE(pDlg, nullptr);
                                  EXPECT_EQ(pDlg->m_rules.size(), 5u);
                                  ClickControl(*pDlg, IDOK);
                              }});
        MenuItem(ID_TERRAIN_RULES)->trigger();
        EXPECT_EQ(answers.Answered(), 2);
    }
    // Saving drops the faulty rule from the file for good, so the rule that followed it is now the
    // first.
    EXPECT_EQ(SavedRules().size(), 5);
    EXPECT_EQ(SavedRules()[0].toObject()["name"], QStringLiteral("bare grass"));
}

} // namespace
