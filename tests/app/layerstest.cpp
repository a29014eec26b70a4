// Layers in the running editor, on the example meadow: hidden layers are absent from the
// view, Print, the clipboard's picture and the tool's render alike, and the layers panel
// and the menus show and switch what is shown and locked.

#include "attributeview.h"
#include "editfixture.h"
#include "layersview.h"
#include "mainframe.h"
#include "mappicture.h"
#include "modalanswers.h"
#include "pdfpage.h"
#include "toolrun.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <functional>

namespace {

// Each test works on its own copy of the meadow in m_folder, so saving never touches the examples.
// The saved .map is the common ground: the expected pictures and the tool read it, and edits are
// judged by the cell words a save writes. The locale member is constructed with the fixture and so
// is in force before SetUp starts the editor.
class LayersTest : public EditTest {
protected:
    // Its tooltips and messages are checked in English.
    LocaleScope m_english{QLocale::English};

    // QFile::copy does not overwrite, so the folder must not hold these names yet. A failed ASSERT
    // here keeps the test body from running.
    void SetUp() override {
        ShellTest::SetUp();
        for (const char* pszName : {"meadow.wok", "meadow.map", "meadow.tile", "meadow-tiles.png"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(TARVEL_EXAMPLES "/") + pszName,
                                    m_folder.file(QString::fromLatin1(pszName))));
        ASSERT_TRUE(Start({m_folder.file(QStringLiteral("meadow.wok"))}));
        // Tells the meadow from some other map early; the code below counts on 20 columns of 14
        // rows.
        ASSERT_EQ(Doc()->Shape().nMapCols, 20);
    }

    // The cast is unchecked: the layers panel must stay in row 2 of the left splitter.
    CLayersView* Panel() const {
        return static_cast<CLayersView*>(Frame()->m_wndSplitterLeft.GetPane(2, 0));
    }
    // The inverse of LayerOfRow, found by trying each row. It gives -1 for a layer without a row,
    // and the callers pass the result straight on, so they may ask only for layers the panel
    // lists.
    static int RowOf(MapLayer layer) {
        for (int nRow = 0; nRow < CLayersView::nRows; ++nRow)
            if (CLayersView::LayerOfRow(nRow) == layer)
                return nRow;
        return -1;
    }
    // Clicks the middle of the rectangle, in the client widget's coordinates.
    void ClickInPanel(const CRect& rect) const {
        QTest::mouseClick(Panel()->GetClientWidget(), Qt::LeftButton, {},
                          QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    }
    void ClickEye(MapLayer layer) const { ClickInPanel(CLayersView::EyeRect(RowOf(layer))); }
    void ClickLock(MapLayer layer) const { ClickInPanel(CLayersView::LockRect(RowOf(layer))); }

    // The cell words of the saved .map file.
    std::vector<std::uint32_t> SavedCells() const {
        // The file is taken as bare 32-bit words in the machine's byte order, with no header.
        // Cells run down each column, so cell (8, 3) of the 14-row meadow is word 8 * 14 + 3 =
        // 115.
        const QByteArray bytes = m_folder.read(QStringLiteral("meadow.map"));
        std::vector<std::uint32_t> words(std::size_t(bytes.size()) / 4);
        std::memcpy(words.data(), bytes.constData(), words.size() * 4);
        return words;
    }
    // The meadow as the expected-picture code takes it, with the layers shown.
    MapScene Scene(CLayerSet shown, bool bGrid) const {
        // The cells come from the file and not from the document, so an edit shows up in the
        // expected picture only after a save. The attribute has no flag to pass on here.
        MapScene scene;
        scene.tileset = QImage(m_folder.file(QStringLiteral("meadow-tiles.png")))
                            .convertToFormat(QImage::Format_RGB32);
        scene.nTileCols = scene.nTileRows = 4;
        scene.nMapCols = 20;
        scene.nMapRows = 14;
        scene.cells = SavedCells();
        scene.bShowGrid = bGrid;
        scene.bShowTile1 = shown.Contains(MapLayer::Tile1);
        scene.bShowTile2 = shown.Contains(MapLayer::Tile2);
        scene.bShowObject = shown.Contains(MapLayer::Object);
        return scene;
    }

    // The map's pixels in the view (the whole meadow fits), drawn afresh.
    QImage ShownMap() const {
        // 320 x 224 pixels are the 20 x 14 cells at 16 pixels each. All picture helpers convert to
        // RGB32, so that pictures from different sources can be compared pixel by pixel.
        return Viewport()
            ->grab(QRect(0, 0, 320, 224))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage Printed() const {
        // Without this, a print that wrote nothing would be compared by the picture the case
        // before it left behind.
        QFile::remove(m_folder.file(QStringLiteral("map.pdf")));
        // Set up before the command, because the dialog is answered while OnCommand is still
        // running.
        ModalAnswers answers({[](QWidget* pDialog) { static_cast<QDialog*>(pDialog)->accept(); }});
        EXPECT_TRUE(Frame()->OnCommand(ID_FILE_PRINT));
        return ReadPdfPage(m_folder.read(QStringLiteral("map.pdf")))
            .image.convertToFormat(QImage::Format_RGB32);
    }
    QImage CopiedPicture() const {
        // Everything is selected so that the picture covers the whole map. The cancel at the end
        // keeps the selection out of the view that the next case grabs.
        EXPECT_TRUE(Frame()->OnCommand(ID_EDIT_SELECT_ALL));
        EXPECT_TRUE(Frame()->OnCommand(ID_EDIT_COPY));
        EXPECT_TRUE(Frame()->OnCommand(ID_EDIT_CANCEL));
        const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
        // With no clipboard data the result is a null image, which cannot equal an expected
        // picture of the map's size.
        return pData == nullptr ? QImage()
                                : qvariant_cast<QImage>(pData->imageData())
                                      .convertToFormat(QImage::Format_RGB32);
    }
    // The work mode, as its button in the attribute panel sets it.
    void SetMode(BYTE nMode) const {
        // The array follows the mode numbers, which start at 1: mode 3 presses buttons[2], Tile1
        // to Map. Only 1 to 5 may be passed.
        auto* pPanel = static_cast<CAttributeView*>(Frame()->m_wndSplitterLeft.GetPane(1, 0));
        CButton* buttons[] = {&pPanel->m_btnAttrToTile, &pPanel->m_btnAttrToMap,
                              &pPanel->m_btnTile1ToMap, &pPanel->m_btnTile2ToMap,
                              &pPanel->m_btnObjectToMap};
        QTest::mouseClick(buttons[nMode - 1]->GetSafeHwnd(), Qt::LeftButton, {}, QPoint(5, 5));
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_EQ(Doc()->m_nWorkMode, nMode);
    }
    // The cells as a save writes them now.
    std::vector<std::uint32_t> SavedNow() const {
        // The save also writes to the status bar, so a test that wants an edit's message must read
        // it before calling this. The undo steps survive the save, and the tests undo right after
        // it.
        Doc()->OnFileSave();
        return SavedCells();
    }
    QString Message() const { return Frame()->m_wndStatusBar.GetPaneText(4); }

    QImage Rendered(const QStringList& options) const {
        // The tool runs on the files in the folder, so it draws what was last saved and knows
        // nothing of the open document.
        const ToolRun run =
            Tool(QStringList{"render", "meadow.wok", "render.png"} + options, m_folder.path());
        EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
        return QImage(m_folder.file(QStringLiteral("render.png")))
            .convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

TEST_F(LayersTest, HiddenLayersAreAbsentFromTheViewPrintTheClipboardAndTheRenderAlike) {
    const QSize size(320, 224);
    const std::vector<std::uint32_t> opened = SavedCells();
    const struct {
        std::vector<MapLayer> hidden;
        const char* pszLayers;
    } cases[] = {
        {{}, "tile1,tile2,object"},
        {{MapLayer::Tile1}, "tile2,object"},
        {{MapLayer::Tile2, MapLayer::Object}, "tile1"},
        // Only the background is left.
        {{MapLayer::Tile1, MapLayer::Tile2, MapLayer::Object}, ""},
    };
    // Each case starts with all layers shown, because the one before it showed its hidden layers
    // again. In the third case Tile2 and Object are clicked away, which must match the tool's
    // --layers=tile1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszLayers);
        CLayerSet shown = CLayerSet::All();
        // The expected set is built alongside the clicks, so the document's set is checked against
        // one the editor had no part in.
        for (const MapLayer layer : c.hidden) {
            ClickEye(layer);
            shown = shown.With(layer, false);
        }
        EXPECT_EQ(Doc()->m_layersShown, shown);
        // The view and the print carry the grid, so they are matched with --grid. The copied
        // picture has none and gets its own expected picture and its own render below.
        const QImage expected = ExpectedPicture(Scene(shown, true), size);
        EXPECT_TRUE(SamePixels(ShownMap(), expected));
        EXPECT_TRUE(SamePixels(Printed(), expected));
        EXPECT_TRUE(SamePixels(Rendered({"--grid", "--layers=" + QString(c.pszLayers)}), expected));
        const QImage copied = CopiedPicture();
        EXPECT_TRUE(SamePixels(copied, ExpectedPicture(Scene(shown, false), size)));
        EXPECT_TRUE(SamePixels(copied, Rendered({"--layers=" + QString(c.pszLayers)})));
        // Showing them again through the menu.
        for (const MapLayer layer : c.hidden) {
            // Whatever is not Tile1 or Tile2 falls through to Object, so the attribute, which has
            // no such menu item, must not be listed as hidden in a case.
            const UINT nID = layer == MapLayer::Tile1   ? ID_VIEW_LAYER_TILE1
                             : layer == MapLayer::Tile2 ? ID_VIEW_LAYER_TILE2
                                                        : ID_VIEW_LAYER_OBJECT;
            EXPECT_FALSE(MenuItem(nID)->isChecked());
            MenuItem(nID)->trigger();
            EXPECT_TRUE(MenuItem(nID)->isChecked());
        }
        EXPECT_EQ(Doc()->m_layersShown, CLayerSet::All());
    }
    // Hiding changes nothing in the map and is no step to undo.
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    // Saved in spite of being unmodified, so that the comparison reads freshly written cells and
    // not the file as it was copied.
    Doc()->OnFileSave();
    EXPECT_EQ(SavedCells(), opened);
}

TEST_F(LayersTest, ThePanelShowsAndSwitchesEachLayersEyeAndLockAndMarksTheEditedLayer) {
    CLayersView* pPanel = Panel();
    // Grabs the panel anew at each call. The checks go by its pixels, so they cover what is drawn
    // and not just the document's state.
    const auto shown = [&] {
        return pPanel->GetClientWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Counts the pixels whose grey value, from 0 to 255, is under 80. The right and bottom edges
    // are not part of the rectangle. An icon that is not drawn gives 0; for a drawn one the tests
    // ask only for a lower bound.
    const auto dark = [](const QImage& image, const CRect& rect) {
        int nDark = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                nDark += qGray(image.pixel(x, y)) < 80;
        return nDark;
    };
    // Also the picture that the panel must match exactly once everything has been switched back.
    const QImage start = shown();
    // The attribute's row has no eye; every row starts unlocked.
    EXPECT_EQ(dark(start, CLayersView::EyeRect(RowOf(MapLayer::Attribute))), 0);
    for (const MapLayer layer : {MapLayer::Tile1, MapLayer::Tile2, MapLayer::Object}) {
        SCOPED_TRACE(LayerName(layer).toStdString());
        const CRect eye = CLayersView::EyeRect(RowOf(layer));
        const CRect lock = CLayersView::LockRect(RowOf(layer));
        EXPECT_GT(dark(start, eye), 10);
        EXPECT_EQ(dark(start, lock), 0);
        // The tooltip says what a click does, and the click does it.
        QTest::mouseMove(pPanel->GetClientWidget(), QPoint(eye.left + 10, eye.top + 10));
        EXPECT_EQ(pPanel->GetClientWidget()->toolTip(),
                  QStringLiteral("Hide %1: the map is drawn without it").arg(LayerName(layer)));
        // No mouse move follows the click, so the tooltip has to turn from Hide to Show by the
        // click alone.
        ClickEye(layer);
        EXPECT_FALSE(Doc()->m_layersShown.Contains(layer));
        EXPECT_EQ(pPanel->GetClientWidget()->toolTip(),
                  QStringLiteral("Show %1").arg(LayerName(layer)));
        EXPECT_EQ(dark(shown(), eye), 0);
        // The mouse was last moved over the eye; the click on the lock has to bring up the lock's
        // own tooltip.
        ClickLock(layer);
        EXPECT_TRUE(Doc()->m_layersLocked.Contains(layer));
        EXPECT_EQ(pPanel->GetClientWidget()->toolTip(),
                  QStringLiteral("Unlock %1").arg(LayerName(layer)));
        EXPECT_GT(dark(shown(), lock), 40);
    }
    // The loop above has locked the other three layers, so this click completes the set.
    ClickLock(MapLayer::Attribute);
    EXPECT_EQ(Doc()->m_layersLocked, CLayerSet::All());
    // The menus show the same, and switch back.
    for (const UINT nID :
         {ID_LOCK_LAYER_TILE1, ID_LOCK_LAYER_TILE2, ID_LOCK_LAYER_ATTR, ID_LOCK_LAYER_OBJECT}) {
        EXPECT_TRUE(MenuItem(nID)->isChecked()) << nID;
        MenuItem(nID)->trigger();
    }
    EXPECT_EQ(Doc()->m_layersLocked, CLayerSet::None());
    // The eyes were switched off by clicks in the panel; after Idle the toolbar's buttons must
    // show that too.
    Idle();
    for (const UINT nID : {ID_VIEW_LAYER_TILE1, ID_VIEW_LAYER_TILE2, ID_VIEW_LAYER_OBJECT}) {
        EXPECT_FALSE(Button(nID)->isChecked()) << nID;
        Button(nID)->trigger();
    }
    EXPECT_EQ(Doc()->m_layersShown, CLayerSet::All());
    EXPECT_EQ(shown(), start);

    // The row of the layer the work mode edits is marked; mode 1 edits the tile table.
    const auto marked = [&](MapLayer layer) {
        const CRect eye = CLayersView::EyeRect(RowOf(layer));
        return shown().pixel(CLayersView::nLockRight + 1, eye.top + 1) != qRgb(255, 255, 255);
    };
    const struct {
        BYTE nMode;
        std::optional<MapLayer> layer;
    } modes[] = {{CTarvelDoc::MODE_TILE1_TO_MAP, MapLayer::Tile1},
                 {CTarvelDoc::MODE_TILE2_TO_MAP, MapLayer::Tile2},
                 {CTarvelDoc::MODE_OBJECT_TO_MAP, MapLayer::Object},
                 {CTarvelDoc::MODE_ATTR_TO_MAP, MapLayer::Attribute},
                 {CTarvelDoc::MODE_ATTR_TO_TILE, std::nullopt}};
    for (const auto& m : modes) {
        SCOPED_TRACE(int(m.nMode));
        // For mode 1 the expected layer is empty. An empty optional equals no layer, so the
        // comparison below then demands that no row be marked.
        Doc()->SetWorkMode(m.nMode);
        for (int nRow = 0; nRow < CLayersView::nRows; ++nRow)
            EXPECT_EQ(marked(CLayersView::LayerOfRow(nRow)),
                      m.layer == CLayersView::LayerOfRow(nRow))
                << nRow;
    }
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(LayersTest, KeepOtherLayersIsOffAtFirstAndRememberedForTheNextStart) {
    EXPECT_FALSE(Doc()->m_bKeepOtherLayers);
    EXPECT_FALSE(MenuItem(ID_KEEP_OTHER_LAYERS)->isChecked());
    Button(ID_KEEP_OTHER_LAYERS)->trigger();
    EXPECT_TRUE(Doc()->m_bKeepOtherLayers);
    EXPECT_TRUE(MenuItem(ID_KEEP_OTHER_LAYERS)->isChecked());
    // Hidden and locked layers are not kept.
    Frame()->OnCommand(ID_VIEW_LAYER_TILE2);
    // Switched just before the restart, so that the checks after it would notice if either set
    // were stored.
    Frame()->OnCommand(ID_LOCK_LAYER_OBJECT);
    ASSERT_TRUE(Start({m_folder.file(QStringLiteral("meadow.wok"))}));
    EXPECT_TRUE(Doc()->m_bKeepOtherLayers);
    Idle();
    EXPECT_TRUE(Button(ID_KEEP_OTHER_LAYERS)->isChecked());
    EXPECT_EQ(Doc()->m_layersShown, CLayerSet::All());
    EXPECT_EQ(Doc()->m_layersLocked, CLayerSet::None());
    // Off is the first default, but on is what is stored by now. The last start therefore shows
    // that switching off is remembered as well.
    MenuItem(ID_KEEP_OTHER_LAYERS)->trigger();
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Doc()->m_bKeepOtherLayers);
}

TEST_F(LayersTest, ThePanelAndTheAttributePanelKeepTheirHeightsAsThePaletteGrowsWithTheWindow) {
    // Rows 0 to 2 are the palette, the attribute panel and the layers panel. GetRowInfo also hands
    // back a minimum height, which is not used.
    const auto heights = [&] {
        std::array<int, 3> rows{};
        int nMin = 0;
        for (int nRow = 0; nRow < 3; ++nRow)
            Frame()->m_wndSplitterLeft.GetRowInfo(nRow, rows[std::size_t(nRow)], nMin);
        return rows;
    };
    const std::array<int, 3> before = heights();
    EXPECT_EQ(before[0], 220);
    EXPECT_EQ(before[2], CLayersView::nRows * CLayersView::nRowHeight);
    Frame()->MoveWindow(0, 0, 980, 900);
    // Lets the resize reach the splitter before the heights are read again. The palette alone then
    // goes from 220 to 370.
    QApplication::processEvents();
    const std::array<int, 3> taller = heights();
    EXPECT_EQ(taller[0], before[0] + 150);
    EXPECT_EQ(taller[1], before[1]);
    EXPECT_EQ(taller[2], before[2]);
}

namespace {

// The meadow's tiles, numbered down each column of its 4 x 4 tileset.
constexpr BYTE nGrass = 1, nDarkGrass = 2;

// The bits a layer takes up in a cell word; Tile2's are 0x00FF0000, for example. A locked layer's
// part of the old word and the rest of the new one can be put together with it.
DWORD ByteMask(MapLayer layer) {
    return CLayerSet::None().With(layer, true).WordMask();
}

} // namespace

TEST_F(LayersTest, TheMeadowFillWithKeepOtherLayersChangesOnlyTile1OfTheRegion) {
    const std::vector<std::uint32_t> opened = SavedCells();
    const int nRows = 14;
    // The region: the plain grass 4-connected to a cell, worked out here on its own.
    const auto region = [&](CPoint seed) {
        std::vector<char> in(opened.size(), 0);
        std::deque<CPoint> queue{seed};
        in[std::size_t(seed.x * nRows + seed.y)] = 1;
        while (!queue.empty()) {
            const CPoint cell = queue.front();
            queue.pop_front();
            for (const CPoint next : {CPoint(cell.x - 1, cell.y), CPoint(cell.x + 1, cell.y),
                                      CPoint(cell.x, cell.y - 1), CPoint(cell.x, cell.y + 1)}) {
                // Worked out before the bounds are checked, and used only after they hold. The row
                // check matters even where the index is inside the vector: (0, 14) gives 14, which
                // is really cell (1, 0).
                const std::size_t nIndex = std::size_t(next.x * nRows + next.y);
                if (next.x >= 0 && next.x < 20 && next.y >= 0 && next.y < nRows && !in[nIndex] &&
                    Tile1Of(opened[nIndex]) == nGrass) {
                    in[nIndex] = 1;
                    queue.push_back(next);
                }
            }
        }
        return in;
    };
    // The largest meadow to fill, and a cell of dark grass to pick.
    CPoint seed(-1, -1), dark(-1, -1);
    std::vector<char> inRegion;
    std::ptrdiff_t nLargest = 0;
    // Tries every grass cell as a seed. Only a strictly larger region replaces the best one, so
    // the seed is the first cell of the largest region, while dark ends up as the last dark grass
    // cell found.
    for (int k = 0; k < int(opened.size()); ++k) {
        const CPoint cell(k / nRows, k % nRows);
        if (Tile1Of(opened[std::size_t(k)]) == nDarkGrass)
            dark = cell;
        if (Tile1Of(opened[std::size_t(k)]) != nGrass)
            continue;
        std::vector<char> in = region(cell);
        if (const std::ptrdiff_t nSize = std::count(in.begin(), in.end(), 1); nSize > nLargest) {
            nLargest = nSize;
            seed = cell;
            inRegion = std::move(in);
        }
    }
    // Still -1 if the map has no dark grass. Both checks guard the clicks below against a meadow
    // file that no longer suits the test.
    ASSERT_GE(dark.x, 0);
    ASSERT_GT(nLargest, 30);

    for (const bool bKeep : {true, false}) {
        SCOPED_TRACE(bKeep ? "Keep Other Layers" : "the whole word");
        // The command toggles, so it is sent only when the setting differs from the one wanted.
        if (Doc()->m_bKeepOtherLayers != bKeep)
            Frame()->OnCommand(ID_KEEP_OTHER_LAYERS);
        // Ctrl+click picks the dark grass, Shift+click fills the meadow with it.
        Click(dark, Qt::LeftButton, Qt::ControlModifier);
        Click(seed, Qt::LeftButton, Qt::ShiftModifier);
        // The edit is read back through the file, so every word can be compared with opened by its
        // index.
        const std::vector<std::uint32_t> filled = SavedNow();
        int nRegion = 0, nKept = 0;
        for (std::size_t k = 0; k < opened.size(); ++k) {
            const DWORD dwOld = opened[k];
            if (!inRegion[k]) {
                EXPECT_EQ(filled[k], dwOld) << k;
                continue;
            }
            ++nRegion;
            // Counts the cells that have something besides plain grass in their lower three bytes.
            // Plain grass is 0x00000100; keeping other layers turns it into 0x00000200, while the
            // whole-word fill also sets the attribute from the tile table.
            nKept += (dwOld & 0x00FFFFFF) != 0x00000100;
            // The tile table gives dark grass the attribute 1 and nothing else.
            EXPECT_EQ(filled[k], bKeep ? WithCellByte(dwOld, TILE1_SHIFT, nDarkGrass)
                                       : MakeCellWord(nDarkGrass, 0, 1, 0))
                << k;
        }
        // Flowers, tall grass and other layers stand in the region.
        EXPECT_EQ(nRegion, nLargest);
        // Makes sure the region has cells where the two settings give different words; on bare
        // grass alone the test would say little about what is kept.
        EXPECT_GE(nKept, 5);
        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
        EXPECT_EQ(SavedNow(), opened);
        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_REDO));
        EXPECT_EQ(SavedNow(), filled);
        // The next setting has to start from the opened map again.
        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
    }
}

TEST_F(LayersTest, EveryEditKindLeavesALockedLayerAsItWasAndNothingWhenItIsTheModesOwn) {
    const std::vector<std::uint32_t> opened = SavedCells();
    // A palette tile for each mode's layer: sand, flowers and a rock.
    const auto pickForMode = [&](BYTE nMode) {
        if (nMode == CTarvelDoc::MODE_TILE1_TO_MAP)
            PickInPalette(1, 0);
        else if (nMode == CTarvelDoc::MODE_TILE2_TO_MAP)
            PickInPalette(2, 0);
        else if (nMode == CTarvelDoc::MODE_OBJECT_TO_MAP)
            PickInPalette(3, 2);
        else
            Doc()->m_nCurAttr = 63;
    };
    // Each edit must leave exactly one step to undo, since a single Undo below has to restore the
    // map. Edits that do not depend on a picked tile ignore the mode.
    const struct {
        const char* pszKind;
        std::function<void(BYTE)> edit;
    } kinds[] = {
        {"paint",
         [&](BYTE nMode) {
             pickForMode(nMode);
             Stroke({CPoint(1, 1), CPoint(2, 1), CPoint(3, 1), CPoint(3, 2)});
         }},
        {"erase",
         [&](BYTE) {
             Frame()->OnCommand(ID_ERASER);
             // Over flowers, tall grass, a bush, a rock and mushrooms.
             Stroke({CPoint(12, 0), CPoint(2, 2), CPoint(2, 3), CPoint(4, 3), CPoint(8, 4),
                     CPoint(9, 4), CPoint(17, 4)});
         }},
        {"fill",
         [&](BYTE nMode) {
             pickForMode(nMode);
             Click(CPoint(8, 3), Qt::LeftButton, Qt::ShiftModifier);
         }},
        {"cut",
         [&](BYTE) {
             // The cut covers columns 1 to 4 and rows 2 to 4. The cancel drops the selection so
             // that it does not reach into the next edit.
             SelectDrag(CPoint(1, 2), CPoint(4, 4));
             Frame()->OnCommand(ID_EDIT_CUT);
             Frame()->OnCommand(ID_EDIT_CANCEL);
         }},
        {"delete",
         [&](BYTE) {
             SelectDrag(CPoint(16, 4), CPoint(19, 6));
             Frame()->OnCommand(ID_EDIT_CLEAR);
             Frame()->OnCommand(ID_EDIT_CANCEL);
         }},
        // The block reaches past the map's corner.
        {"paste",
         [&](BYTE) {
             SelectDrag(CPoint(7, 3), CPoint(9, 5));
             Frame()->OnCommand(ID_EDIT_COPY);
             Frame()->OnCommand(ID_EDIT_PASTE);
             // The click places the block's top left cell. The 3 x 3 block would cover columns 18
             // to 20 and rows 12 to 14, but the map ends at column 19 and row 13, so only 2 x 2
             // cells can land.
             Click(CPoint(18, 12));
             Frame()->OnCommand(ID_EDIT_CANCEL);
         }},
        // Each tile of the block is a palette pick replayed before its cell is stamped.
        {"multi-tile stamp",
         [&](BYTE nMode) {
             // The palette whose picks are replayed, in mode 2 too.
             PickInPalette(1, 1);
             pickForMode(nMode);
             // Set in the document directly and taken back after the click, so that the edits that
             // follow are single stamps again.
             Doc()->m_bMultiStamp = 1;
             Doc()->m_nStampCols = Doc()->m_nStampRows = 2;
             Click(CPoint(18, 6));
             Doc()->m_bMultiStamp = 0;
         }},
    };
    // The layer each mode writes. The mode that edits the tile table is left out, as it changes no
    // cell of the map.
    const struct {
        BYTE nMode;
        std::optional<MapLayer> own;
    } modes[] = {{CTarvelDoc::MODE_ATTR_TO_MAP, MapLayer::Attribute},
                 {CTarvelDoc::MODE_TILE1_TO_MAP, MapLayer::Tile1},
                 {CTarvelDoc::MODE_TILE2_TO_MAP, MapLayer::Tile2},
                 {CTarvelDoc::MODE_OBJECT_TO_MAP, MapLayer::Object}};
    const MapLayer layers[] = {MapLayer::Tile1, MapLayer::Tile2, MapLayer::Attribute,
                               MapLayer::Object};
    // For each layer, in the order of layers above, the number of cells where its lock made a
    // difference. Without this count the test could pass with edits that never touch the locked
    // layer.
    std::array<int, 4> nProtected{};
    // These commands toggle, so the same one is sent to lock a layer before the edit and to unlock
    // it afterwards.
    const auto lockCommand = [](MapLayer layer) {
        return layer == MapLayer::Tile1       ? ID_LOCK_LAYER_TILE1
               : layer == MapLayer::Tile2     ? ID_LOCK_LAYER_TILE2
               : layer == MapLayer::Attribute ? ID_LOCK_LAYER_ATTR
                                              : ID_LOCK_LAYER_OBJECT;
    };
    for (const bool bKeep : {false, true}) {
        if (Doc()->m_bKeepOtherLayers != bKeep)
            Frame()->OnCommand(ID_KEEP_OTHER_LAYERS);
        for (const auto& mode : modes) {
            SetMode(mode.nMode);
            for (const auto& kind : kinds) {
                SCOPED_TRACE(testing::Message() << kind.pszKind << " in mode " << int(mode.nMode)
                                                << (bKeep ? ", keeping other layers" : ""));
                // What the edit writes with nothing locked; undone, the map is as opened.
                kind.edit(mode.nMode);
                // The yardstick for the locked runs. The edit has to change something, and after
                // the undo each locked run starts from the same map as this one did.
                const std::vector<std::uint32_t> free = SavedNow();
                ASSERT_NE(free, opened);
                ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
                ASSERT_EQ(SavedNow(), opened);
                for (std::size_t nLayer = 0; nLayer < 4; ++nLayer) {
                    const MapLayer layer = layers[nLayer];
                    SCOPED_TRACE(LayerName(layer).toStdString() + " locked");
                    Frame()->OnCommand(lockCommand(layer));
                    kind.edit(mode.nMode);
                    // Read before the save, which says so in the same pane.
                    const QString strMessage = Message();
                    const std::vector<std::uint32_t> locked = SavedNow();
                    // Unlocked before the checks, so the undo and redo below run with no lock, and
                    // the continue for the mode's own layer cannot leave one behind.
                    Frame()->OnCommand(lockCommand(layer));
                    // With its own layer locked the mode writes nothing at all, not even the other
                    // layers of the word. There is then no step to undo, so the rest is skipped.
                    if (layer == mode.own) {
                        EXPECT_EQ(locked, opened);
                        EXPECT_EQ(strMessage, LayerName(layer) + QStringLiteral(" is locked."));
                        continue;
                    }
                    const DWORD dwMask = ByteMask(layer);
                    for (std::size_t k = 0; k < opened.size(); ++k) {
                        // The locked layer's bits come from the opened map, all others from the
                        // unlocked edit. With Tile2 locked, an old word 0x00070100 and an unlocked
                        // result 0x00000500 must give 0x00070500.
                        EXPECT_EQ(locked[k], (free[k] & ~dwMask) | (opened[k] & dwMask)) << k;
                        nProtected[nLayer] += ((free[k] ^ opened[k]) & dwMask) != 0;
                    }
                    // Undo takes back exactly what was written, Redo puts it back.
                    if (locked != opened) {
                        // Done only when the edit wrote something; otherwise there is no step of
                        // its own to take back. The last Undo leaves the opened map for the next
                        // lock.
                        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
                        ASSERT_EQ(SavedNow(), opened);
                        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_REDO));
                        ASSERT_EQ(SavedNow(), locked);
                        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
                    }
                }
            }
        }
    }
    // Each lock kept bytes that the same edit changes when nothing is locked.
    for (const int n : nProtected)
        EXPECT_GT(n, 10);
}

TEST_F(LayersTest, ALockDuringAStrokeAppliesFromTheNextCellAndAFillSeesHiddenLayers) {
    const std::vector<std::uint32_t> opened = SavedCells();
    const auto word = [](const std::vector<std::uint32_t>& cells, CPoint cell) {
        return cells[std::size_t(cell.x * 14 + cell.y)];
    };
    // Sand over flowers, tall grass and a bush, in Tile1 mode: the whole word.
    PickInPalette(1, 0);
    // The palette tile in column 1, row 0 is number 1 * 4 + 0 + 1 = 5, counted down the columns of
    // four. Its word has no other layer and no attribute.
    const DWORD dwSand = MakeCellWord(5, 0, 0, 0);
    const CPoint first(4, 2), second(2, 2), third(2, 3), fourth(7, 3);
    // The press already paints the first cell, with nothing locked. From here to the release the
    // button stays down while the locks change, so each further cell meets a different set of
    // them.
    Mouse(QEvent::MouseButtonPress, first, Qt::LeftButton);
    Frame()->OnCommand(ID_LOCK_LAYER_TILE2);
    Mouse(QEvent::MouseMove, second, Qt::LeftButton);
    // Tile1 is this mode's own layer, so the third cell must stay wholly as it was, and the status
    // bar says why.
    Frame()->OnCommand(ID_LOCK_LAYER_TILE1);
    Mouse(QEvent::MouseMove, third, Qt::LeftButton);
    EXPECT_EQ(Message(), QStringLiteral("Tile1 is locked."));
    // With both locks gone, the same stroke goes on to write whole words.
    Frame()->OnCommand(ID_LOCK_LAYER_TILE1);
    Frame()->OnCommand(ID_LOCK_LAYER_TILE2);
    Mouse(QEvent::MouseMove, fourth, Qt::LeftButton);
    // Ends the stroke before the save; all that was painted since the press is then a single step
    // to undo.
    Mouse(QEvent::MouseButtonRelease, fourth, Qt::NoButton);
    const std::vector<std::uint32_t> painted = SavedNow();
    EXPECT_EQ(word(painted, first), dwSand);
    // The sand's word with its Tile2 byte cut out and the cell's old Tile2 put in its place. Keep
    // Other Layers is off, so all the other bytes are the sand's.
    EXPECT_EQ(word(painted, second), (dwSand & 0xFF00FFFF) | (word(opened, second) & 0x00FF0000));
    EXPECT_EQ(word(painted, third), word(opened, third));
    EXPECT_EQ(word(painted, fourth), dwSand);
    // One stroke, one step.
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
    EXPECT_EQ(SavedNow(), opened);

    // A fill compares the cells' data, not what is shown: hidden, Tile1 still bounds the
    // meadow as it does when shown.
    Click(CPoint(0, 5), Qt::LeftButton, Qt::ShiftModifier);
    const std::vector<std::uint32_t> filledShown = SavedNow();
    // Makes sure the fill did something; two fills without effect would compare as equal too.
    ASSERT_NE(filledShown, opened);
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_UNDO));
    Frame()->OnCommand(ID_VIEW_LAYER_TILE1);
    Click(CPoint(0, 5), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(SavedNow(), filledShown);
}

TEST_F(LayersTest, ThePastePreviewShowsOnlyTheLayersThePasteWillWrite) {
    const std::vector<std::uint32_t> opened = SavedCells();
    // The block's middle top cell is plain grass; where it is shown lies the river.
    const CPoint source(8, 3), target(14, 8);
    ASSERT_EQ(opened[std::size_t(source.x * 14 + source.y)] & 0x00FF00FF, 0u);
    // The ground must differ between the two cells, or a preview that draws the grass could not be
    // told from the bare map.
    ASSERT_NE(Tile1Of(opened[std::size_t(target.x * 14 + target.y)]),
              Tile1Of(opened[std::size_t(source.x * 14 + source.y)]));
    SelectDrag(CPoint(7, 3), CPoint(9, 5));
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_COPY));
    ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_CANCEL));
    // Two pixels in from each side of the cell, so that what is drawn along its edges does not
    // count. At 16 pixels a cell this is a 12 x 12 square.
    const QRect rectTarget(target.x * nCell + 2, target.y * nCell + 2, nCell - 4, nCell - 4);
    // Taken before any paste is under way, as the picture of the target with no preview over it.
    const QImage map = Viewport()->grab(rectTarget).toImage();
    SetMode(CTarvelDoc::MODE_TILE2_TO_MAP);
    for (const bool bKeep : {false, true}) {
        SCOPED_TRACE(bKeep ? "keeping other layers" : "whole words");
        if (Doc()->m_bKeepOtherLayers != bKeep)
            Frame()->OnCommand(ID_KEEP_OTHER_LAYERS);
        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_PASTE));
        // The block hangs from its top left cell, so the mouse goes one column left of the target
        // to put the middle top cell on it. Keeping other layers, the preview must leave the
        // target as it was; writing whole words, it must change it.
        Mouse(QEvent::MouseMove, CPoint(target.x - 1, target.y), Qt::NoButton);
        // The block's grass would not land on the river; only its Tile2 would.
        EXPECT_EQ(Viewport()->grab(rectTarget).toImage() == map, bKeep);
        // Drops the paste before it is placed, so the map stays as opened, which the last check
        // confirms.
        ASSERT_TRUE(Frame()->OnCommand(ID_EDIT_CANCEL));
    }
    EXPECT_EQ(SavedNow(), opened);
}
