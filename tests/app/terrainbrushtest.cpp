// The terrain brush and Re-tile Map in the running editor, on the lake example.

#include "attributeview.h"
#include "editfixture.h"
#include "modalanswers.h"
#include "terrainretiler.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray ExampleFile(const QString& strName) {
    QFile file(QStringLiteral(TARVEL_EXAMPLES "/") + strName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The editor started on a copy of the lake example, whose tiles are what its rules give.
class TerrainBrushTest : public EditTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        for (const char* pszName :
             {"lake.wok", "lake.map", "lake.tile", "lake-tiles.png", "lake-tiles.terrain.json"})
            m_folder.write(QString::fromLatin1(pszName), ExampleFile(pszName));
    }
    void StartOn(const char* pszWok) {
        ASSERT_TRUE(Start({m_folder.file(QString::fromLatin1(pszWok))}));
        ASSERT_EQ(Doc()->m_terrainRules.Rules().size(), 6u);
        // Work > Terrain Brush and Work > Re-tile Map.
        ASSERT_NE(MenuItem(ID_TERRAIN_BRUSH), nullptr);
        ASSERT_NE(MenuItem(ID_RETILE_MAP), nullptr);
    }
    // The terrain brush on, in work mode 2 ("타일 속성 -> Map"), painting nAttr.
    void TerrainBrush(BYTE nAttr) const {
        ASSERT_TRUE(Enabled(ID_TERRAIN_BRUSH));
        if (!Doc()->m_bTerrainBrush)
            MenuItem(ID_TERRAIN_BRUSH)->trigger();
        ASSERT_TRUE(Doc()->m_bTerrainBrush);
        auto* pPanel = static_cast<CAttributeView*>(Frame()->m_wndSplitterLeft.GetPane(1, 0));
        QTest::mouseClick(pPanel->m_btnAttrToMap.GetSafeHwnd(), Qt::LeftButton);
        ASSERT_TRUE(Doc()->IsTerrainBrushOn());
        Doc()->m_nCurAttr = nAttr;
    }
    // The first tile the example's rule of that name gives the case.
    static int CaseTile(const char* pszRule, const char* pszCase) {
        const QJsonObject file =
            QJsonDocument::fromJson(ExampleFile("lake-tiles.terrain.json")).object();
        for (const QJsonValue rule : file["rules"].toArray())
            if (rule["name"] == QLatin1String(pszRule))
                return rule["cases"][QLatin1String(pszCase)][0].toInt();
        return -1;
    }
    // Whether every cell has the tiles the rules give its attributes, as a whole re-tile does.
    bool IsRetiled() const {
        return CTerrainRetiler::RetileMap(Doc()->m_terrainRules, *Doc()).empty();
    }
};

TEST_F(TerrainBrushTest, AWaterBlobPaintedOnGrassGetsItsShoreTilesAndItsNeighboursFollow) {
    StartOn("lake.wok");
    TerrainBrush(51);
    Stroke({{18, 12}, {19, 12}, {20, 12}, {20, 13}, {19, 13}, {18, 13}});
    const struct {
        CPoint cell;
        const char* pszCase;
    } cases[] = {{{18, 12}, "E SE S"}, {{19, 12}, "E SE S SW W"}, {{20, 12}, "S SW W"},
                 {{18, 13}, "N NE E"}, {{19, 13}, "N NE E W NW"}, {{20, 13}, "N W NW"}};
    for (const auto& c : cases) {
        const DWORD dwCell = Doc()->MapCell(c.cell.x, c.cell.y);
        EXPECT_EQ(AttrOf(dwCell), 51) << c.pszCase;
        EXPECT_EQ(Tile1Of(dwCell), CaseTile("water", c.pszCase)) << c.pszCase;
        EXPECT_EQ(Tile2Of(dwCell), 0) << c.pszCase;
    }
    // The grass around it: reeds and flowers as the rules choose them, nothing else changed.
    EXPECT_TRUE(IsRetiled());
    // One step, which undoes to the example's bytes.
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
    EXPECT_EQ(Words("undone"), ExampleFile("lake.map") + ExampleFile("lake.tile"));

    // A wall painted with the same brush takes the wall set's tiles.
    TerrainBrush(255);
    Stroke({{2, 14}, {3, 14}, {3, 15}});
    EXPECT_EQ(Tile1Of(Doc()->MapCell(2, 14)), CaseTile("wall", "E"));
    EXPECT_EQ(Tile1Of(Doc()->MapCell(3, 14)), CaseTile("wall", "S W"));
    EXPECT_EQ(Tile1Of(Doc()->MapCell(3, 15)), CaseTile("wall", "N"));
}

TEST_F(TerrainBrushTest, EveryKindOfEditWithTheTerrainBrushIsOneStepThatUndoesExactly) {
    StartOn("lake.wok");
    std::vector<QByteArray> states{Words("state")};
    const std::function<void()> edits[] = {
        [&] {
            TerrainBrush(51);
            Stroke({{17, 11}, {18, 11}, {18, 12}});
        },
        [&] {
            // A fill of the grass within a selection.
            SelectDrag(CPoint(16, 12), CPoint(20, 14));
            Click(CPoint(19, 13), Qt::LeftButton, Qt::ShiftModifier);
            Frame()->OnCommand(ID_EDIT_CANCEL);
        },
        [&] {
            // Grass painted back over the water.
            TerrainBrush(1);
            Stroke({{19, 14}, {20, 14}});
        },
        [&] {
            SelectDrag(CPoint(16, 11), CPoint(18, 12));
            ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_COPY));
            ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_PASTE));
            Click(CPoint(3, 13));
            Frame()->OnCommand(ID_EDIT_CANCEL);
        },
        [&] {
            SelectDrag(CPoint(5, 6), CPoint(6, 7));
            ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_CLEAR));
            Frame()->OnCommand(ID_EDIT_CANCEL);
        },
    };
    for (const auto& edit : edits) {
        ASSERT_NO_FATAL_FAILURE(edit());
        states.push_back(Words("state"));
        EXPECT_NE(states.back(), states[states.size() - 2]);
        EXPECT_TRUE(IsRetiled());
    }
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
        EXPECT_EQ(Words("state"), states[i - 1]) << "undo to state " << i - 1;
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_REDO));
        EXPECT_EQ(Words("state"), states[i]) << "redo to state " << i;
    }
}

TEST_F(TerrainBrushTest, ReTileMapGivesTheRulesTilesInOneStep) {
    const LocaleScope english(QLocale::English);
    // The lake with its attributes alone.
    QByteArray cells = ExampleFile("lake.map");
    for (qsizetype i = 0; i < cells.size(); i += 4)
        cells[i + 2] = cells[i + 3] = 0;
    m_folder.write("lake.map", cells);
    StartOn("lake.wok");
    ASSERT_TRUE(Enabled(ID_RETILE_MAP));
    MenuItem(ID_RETILE_MAP)->trigger();
    EXPECT_EQ(Words("tiled").left(cells.size()), ExampleFile("lake.map"));
    EXPECT_EQ(Doc()->UndoKind(), EditKind::Retile);
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
    EXPECT_EQ(Words("undone").left(cells.size()), cells);
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_REDO));
    EXPECT_EQ(Words("redone").left(cells.size()), ExampleFile("lake.map"));

    // Again, nothing is left to change.
    ShownMessage shown;
    ModalAnswers answers({ClickButton(QMessageBox::Ok, &shown)});
    MenuItem(ID_RETILE_MAP)->trigger();
    EXPECT_EQ(answers.Answered(), 1);
    EXPECT_EQ(shown.strText, "Every cell already has the tiles its terrain rules give it.");
    EXPECT_EQ(Doc()->UndoKind(), EditKind::Retile);
}

TEST_F(TerrainBrushTest, RulesChangedOnDiskAreReadAgainAndAMapWithoutRulesOffersNone) {
    StartOn("lake.wok");
    const QByteArray rules = R"({"format": "tarvel terrain rules", "version": 1,
        "tileset": {"cols": 8, "rows": 9},
        "rules": [{"kind": "pattern", "layer": "tile1", "pattern": ["*"], "tiles": [3]}]})";
    m_folder.write("lake-tiles.terrain.json", rules);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Doc()->m_terrainRules.Rules().size() == 1; }, 5000));
    EXPECT_EQ(Doc()->m_terrainRulesBytes, rules);

    // A fault is shown, and the rules that are sound stay in use.
    ShownMessage shown;
    ModalAnswers answers({ClickButton(QMessageBox::Ok, &shown)});
    m_folder.write("lake-tiles.terrain.json", QByteArray(rules).replace("[3]", "[3, 99]"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.Answered() == 1; }, 5000));
    EXPECT_EQ(shown.strText.toStdString(),
              "lake-tiles.terrain.json, line 3: tile 99 is past the tileset's 72 "
              "tiles; the rule is left out.");
    EXPECT_TRUE(Doc()->m_terrainRules.IsEmpty());
    EXPECT_FALSE(Enabled(ID_RETILE_MAP));
    EXPECT_FALSE(Enabled(ID_TERRAIN_BRUSH));
}

} // namespace

namespace {

TEST_F(TerrainBrushTest, ThePreviewShowsTheTilesTheStampWouldGiveAndChangesNothing) {
    StartOn("lake.wok");
    TerrainBrush(51);
    const QByteArray before = Words("before");
    const QImage tileset(m_folder.file("lake-tiles.png"));
    // The inside of a tileset tile (its number counted down the columns), and of a cell as
    // the map view shows it.
    const auto tile = [&](int nTile) {
        return tileset.copy((nTile - 1) / 9 * nCell + 3, (nTile - 1) % 9 * nCell + 3, 10, 10);
    };
    const auto shown = [&](CPoint cell) {
        Viewport()->repaint();
        return Viewport()
            ->grab()
            .toImage()
            .convertToFormat(tileset.format())
            .copy(cell.x * nCell + 3, cell.y * nCell + 3, 10, 10);
    };
    const int nGrass = Tile1Of(Doc()->MapCell(19, 12));
    Mouse(QEvent::MouseMove, CPoint(19, 12), Qt::NoButton);
    EXPECT_EQ(shown(CPoint(19, 12)), tile(CaseTile("water", "none")));
    EXPECT_EQ(Words("before"), before);

    // The preview leaves with the mouse, and the map shows its own tiles again.
    Mouse(QEvent::MouseMove, CPoint(2, 14), Qt::NoButton);
    EXPECT_EQ(shown(CPoint(19, 12)), tile(nGrass));
}

} // namespace

namespace {

TEST_F(TerrainBrushTest, TheOptionPaintsOnlyInWorkModeTwo) {
    StartOn("lake.wok");
    TerrainBrush(51);
    auto* pPanel = static_cast<CAttributeView*>(Frame()->m_wndSplitterLeft.GetPane(1, 0));
    QTest::mouseClick(pPanel->m_btnTile1ToMap.GetSafeHwnd(), Qt::LeftButton);
    EXPECT_FALSE(Doc()->IsTerrainBrushOn());
    Idle();
    EXPECT_TRUE(MenuItem(ID_TERRAIN_BRUSH)->isChecked());
    // A Tile1 stroke now paints the tile alone (open water, with the attribute of its
    // tile-table entry), and no rule re-tiles it as the lone water cell it is.
    Doc()->m_nSelCol = 5;
    Doc()->m_nSelRow = 4;
    Stroke({{18, 12}});
    EXPECT_EQ(Doc()->MapCell(18, 12), MakeCellWord(50, 0, 51, 0));
    EXPECT_FALSE(IsRetiled());
}

} // namespace

namespace {

TEST_F(TerrainBrushTest, SaveAsAndTheAutosaveTakeTheRulesAlong) {
    StartOn("lake.wok");
    TerrainBrush(51);
    Stroke({{18, 12}});
    Doc()->Autosave();
    QDirIterator it(CAutosave::RecoveryFolder(), {QStringLiteral("*.terrain.json")}, QDir::Files,
                    QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    QFile autosaved(it.next());
    ASSERT_TRUE(autosaved.open(QIODevice::ReadOnly));
    EXPECT_EQ(autosaved.readAll(), ExampleFile("lake-tiles.terrain.json"));

    QDir(m_folder.path()).mkdir("elsewhere");
    ASSERT_TRUE(Doc()->DoSave(m_folder.file("elsewhere/moved.wok")));
    EXPECT_EQ(m_folder.read("elsewhere/lake-tiles.terrain.json"),
              ExampleFile("lake-tiles.terrain.json"));
    EXPECT_EQ(m_folder.read("elsewhere/lake-tiles.png"), ExampleFile("lake-tiles.png"));
}

} // namespace

namespace {

TEST_F(TerrainBrushTest, ALockedLayerKeepsItsBytesAndKeepOtherLayersKeepsNoneFromTheRules) {
    StartOn("lake.wok");
    const std::vector<DWORD> before(Doc()->MapCells(), Doc()->MapCells() + Doc()->MapCellCount());
    ASSERT_TRUE(Frame()->OnCommand(ID_LOCK_LAYER_TILE2));
    ASSERT_TRUE(Doc()->m_layersLocked.Contains(MapLayer::Tile2));
    // The brush writes the rules' layers whatever Keep Other Layers says.
    ASSERT_TRUE(Frame()->OnCommand(ID_KEEP_OTHER_LAYERS));
    ASSERT_TRUE(Doc()->m_bKeepOtherLayers);
    TerrainBrush(51);
    Stroke({{17, 11}, {18, 11}, {18, 12}});
    // The brush left nothing for the unlocked layers to change.
    ModalAnswers answers({ClickButton(QMessageBox::Ok)});
    MenuItem(ID_RETILE_MAP)->trigger();
    EXPECT_EQ(answers.Answered(), 1);
    int nChanged = 0;
    for (int i = 0; i < Doc()->MapCellCount(); ++i) {
        ASSERT_EQ(Tile2Of(Doc()->MapCells()[i]), Tile2Of(before[std::size_t(i)])) << i;
        nChanged += Doc()->MapCells()[i] != before[std::size_t(i)];
    }
    EXPECT_GE(nChanged, 3);
    EXPECT_EQ(Tile1Of(Doc()->MapCell(18, 12)), CaseTile("water", "N"));
}

} // namespace
