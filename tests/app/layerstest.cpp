// Layers in the running editor, on the example meadow: hidden layers are absent from the
// view, Print, the clipboard's picture and the tool's render alike, and the layers panel
// and the menus show and switch what is shown and locked.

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

namespace {

class LayersTest : public EditTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        for (const char* pszName : {"meadow.wok", "meadow.map", "meadow.tile", "meadow-tiles.png"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(TARVEL_EXAMPLES "/") + pszName,
                                    m_folder.file(QString::fromLatin1(pszName))));
        ASSERT_TRUE(Start({m_folder.file(QStringLiteral("meadow.wok"))}));
        ASSERT_EQ(Doc()->Shape().nMapCols, 20);
    }

    CLayersView* Panel() const {
        return static_cast<CLayersView*>(Frame()->m_wndSplitterLeft.GetPane(2, 0));
    }
    static int RowOf(MapLayer layer) {
        for (int nRow = 0; nRow < CLayersView::nRows; ++nRow)
            if (CLayersView::LayerOfRow(nRow) == layer)
                return nRow;
        return -1;
    }
    void ClickInPanel(const CRect& rect) const {
        QTest::mouseClick(Panel()->GetClientWidget(), Qt::LeftButton, {},
                          QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    }
    void ClickEye(MapLayer layer) const { ClickInPanel(CLayersView::EyeRect(RowOf(layer))); }
    void ClickLock(MapLayer layer) const { ClickInPanel(CLayersView::LockRect(RowOf(layer))); }

    // The cell words of the saved .map file.
    std::vector<std::uint32_t> SavedCells() const {
        const QByteArray bytes = m_folder.read(QStringLiteral("meadow.map"));
        std::vector<std::uint32_t> words(std::size_t(bytes.size()) / 4);
        std::memcpy(words.data(), bytes.constData(), words.size() * 4);
        return words;
    }
    // The meadow as the expected-picture code takes it, with the layers shown.
    MapScene Scene(CLayerSet shown, bool bGrid) const {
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
        return Viewport()
            ->grab(QRect(0, 0, 320, 224))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage Printed() const {
        QFile::remove(m_folder.file(QStringLiteral("map.pdf")));
        ModalAnswers answers({[](QWidget* pDialog) { static_cast<QDialog*>(pDialog)->accept(); }});
        EXPECT_TRUE(Frame()->OnCommand(ID_FILE_PRINT));
        return ReadPdfPage(m_folder.read(QStringLiteral("map.pdf")))
            .image.convertToFormat(QImage::Format_RGB32);
    }
    QImage CopiedPicture() const {
        EXPECT_TRUE(Frame()->OnCommand(ID_EDIT_SELECT_ALL));
        EXPECT_TRUE(Frame()->OnCommand(ID_EDIT_COPY));
        EXPECT_TRUE(Frame()->OnCommand(ID_EDIT_CANCEL));
        const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
        return pData == nullptr ? QImage()
                                : qvariant_cast<QImage>(pData->imageData())
                                      .convertToFormat(QImage::Format_RGB32);
    }
    QImage Rendered(const QStringList& options) const {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszLayers);
        CLayerSet shown = CLayerSet::All();
        for (const MapLayer layer : c.hidden) {
            ClickEye(layer);
            shown = shown.With(layer, false);
        }
        EXPECT_EQ(Doc()->m_layersShown, shown);
        const QImage expected = ExpectedPicture(Scene(shown, true), size);
        EXPECT_TRUE(SamePixels(ShownMap(), expected));
        EXPECT_TRUE(SamePixels(Printed(), expected));
        EXPECT_TRUE(SamePixels(Rendered({"--grid", "--layers=" + QString(c.pszLayers)}), expected));
        const QImage copied = CopiedPicture();
        EXPECT_TRUE(SamePixels(copied, ExpectedPicture(Scene(shown, false), size)));
        EXPECT_TRUE(SamePixels(copied, Rendered({"--layers=" + QString(c.pszLayers)})));
        // Showing them again through the menu.
        for (const MapLayer layer : c.hidden) {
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
    Doc()->OnFileSave();
    EXPECT_EQ(SavedCells(), opened);
}

TEST_F(LayersTest, ThePanelShowsAndSwitchesEachLayersEyeAndLockAndMarksTheEditedLayer) {
    CLayersView* pPanel = Panel();
    const auto shown = [&] {
        return pPanel->GetClientWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto dark = [](const QImage& image, const CRect& rect) {
        int nDark = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                nDark += qGray(image.pixel(x, y)) < 80;
        return nDark;
    };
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
        ClickEye(layer);
        EXPECT_FALSE(Doc()->m_layersShown.Contains(layer));
        EXPECT_EQ(pPanel->GetClientWidget()->toolTip(),
                  QStringLiteral("Show %1").arg(LayerName(layer)));
        EXPECT_EQ(dark(shown(), eye), 0);
        ClickLock(layer);
        EXPECT_TRUE(Doc()->m_layersLocked.Contains(layer));
        EXPECT_EQ(pPanel->GetClientWidget()->toolTip(),
                  QStringLiteral("Unlock %1").arg(LayerName(layer)));
        EXPECT_GT(dark(shown(), lock), 40);
    }
    ClickLock(MapLayer::Attribute);
    EXPECT_EQ(Doc()->m_layersLocked, CLayerSet::All());
    // The menus show the same, and switch back.
    for (const UINT nID :
         {ID_LOCK_LAYER_TILE1, ID_LOCK_LAYER_TILE2, ID_LOCK_LAYER_ATTR, ID_LOCK_LAYER_OBJECT}) {
        EXPECT_TRUE(MenuItem(nID)->isChecked()) << nID;
        MenuItem(nID)->trigger();
    }
    EXPECT_EQ(Doc()->m_layersLocked, CLayerSet::None());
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
    Frame()->OnCommand(ID_LOCK_LAYER_OBJECT);
    ASSERT_TRUE(Start({m_folder.file(QStringLiteral("meadow.wok"))}));
    EXPECT_TRUE(Doc()->m_bKeepOtherLayers);
    Idle();
    EXPECT_TRUE(Button(ID_KEEP_OTHER_LAYERS)->isChecked());
    EXPECT_EQ(Doc()->m_layersShown, CLayerSet::All());
    EXPECT_EQ(Doc()->m_layersLocked, CLayerSet::None());
    MenuItem(ID_KEEP_OTHER_LAYERS)->trigger();
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Doc()->m_bKeepOtherLayers);
}

TEST_F(LayersTest, ThePanelKeepsItsHeightUnderTheAttributePanelWhichTakesTheRest) {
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
    QApplication::processEvents();
    const std::array<int, 3> taller = heights();
    EXPECT_EQ(taller[0], before[0]);
    EXPECT_EQ(taller[2], before[2]);
    EXPECT_EQ(taller[1], before[1] + 150);
}
