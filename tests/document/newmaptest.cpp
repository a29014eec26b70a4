/*
 * Runs the document's New command from end to end, with its modal dialogs answered by a prepared
 * list, and checks what it replaces and what it keeps. The fixture builds an old map with
 * recognisable values, takes a Snapshot of it and passes lists of answers to New(), which runs
 * OnFileNew and checks that the answers were used up. Tests then compare the document with a
 * snapshot or with expected values. The current folder and the failing allocation size are shared
 * by the whole process, so the fixture puts both back after a test.
 */
#include "fixturewriter.h"
#include "tarveldoc.h"

#include "createcontext.h"
#include "currentfolder.h"
#include "dc.h"
#include "frameworkids.h"
#include "mapdrawing.h"
#include "newmapfixture.h"
#include "tempfolder.h"
#include "view.h"
#include "winapp.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

namespace {

// While set, the nothrow array allocation of exactly this many bytes fails: the cell
// arrays are allocated that way, so a test can make the map or the tile table fail alone.
std::size_t g_nFailingAllocation = 0;

} // namespace

// Replaces the nothrow array form for the whole test program, which is why it stands at global
// scope, between two halves of the unnamed namespace. Memory comes from the ordinary array form,
// so a plain delete[] releases it.
void* operator new[](std::size_t nBytes, const std::nothrow_t&) noexcept {
    // Zero means that nothing is to fail; without the first test a request for zero bytes would
    // fail while no failure is set.
    if (g_nFailingAllocation != 0 && nBytes == g_nFailingAllocation)
        return nullptr;
    // The function is noexcept, so a bad_alloc leaving it would end the program. It becomes the
    // null pointer that callers of the nothrow form expect.
    try {
        return ::operator new[](nBytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

using S = CMapSetting;

// A picture whose pixels differ from tile to tile.
QImage Picture(int nWidth, int nHeight, int nSeed) {
    // The pixels depend on nothing but position and seed, so a test can call this again with the
    // same arguments to learn what a saved file holds. PNG keeps the values exactly.
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x)
            image.setPixel(x, y,
                           qRgb((x * 7 + nSeed) & 0xFF, (y * 5 + nSeed) & 0xFF, (x ^ y) & 0xFF));
    }
    return image;
}

// The editing state that New keeps, and what it replaces.
struct Snapshot {
    // The order of the fields matters: Of() fills them by position, and two ints that change
    // places would still compile.
    int nSelCol, nSelRow, nTileClickX, nTileClickY;
    DWORD dwBrush;
    BYTE nCurAttr, nWorkMode, bMultiStamp;
    int nStampCols, nStampRows;
    CView* pTileView;
    BOOL bModified;
    int nMapCols, nMapRows, nTileCols, nTileRows, nCellWidth, nCellHeight, nWallpaperAlpha;
    COLORREF clrTileKey;
    CString strTilesetPath, strWallpaperPath;
    QSize sizeTileset, sizeWallpaper;
    std::vector<DWORD> mapCells, tileCells;

    // Copies the cells into vectors, so the snapshot stays valid after New replaces the document's
    // arrays. A new field needs its value at the same position in the list below.
    static Snapshot Of(const CTarvelDoc& doc) {
        const auto size = [](const CImage& image) {
            // An image that is not loaded gives the default QSize, which is -1 by -1 and so
            // differs from the size of a loaded picture.
            return image.IsNull() ? QSize() : QSize(image.GetWidth(), image.GetHeight());
        };
        return {doc.m_nSelCol,
                doc.m_nSelRow,
                doc.m_nTileClickX,
                doc.m_nTileClickY,
                doc.m_dwBrush,
                doc.m_nCurAttr,
                doc.m_nWorkMode,
                doc.m_bMultiStamp,
                doc.m_nStampCols,
                doc.m_nStampRows,
                doc.m_pTileView,
                doc.IsModified(),
                doc.Shape().nMapCols,
                doc.Shape().nMapRows,
                doc.Shape().nTileCols,
                doc.Shape().nTileRows,
                doc.Shape().nCellWidth,
                doc.Shape().nCellHeight,
                doc.m_nWallpaperAlpha,
                doc.m_clrTileKey,
                doc.m_strTilesetPath,
                doc.m_strWallpaperPath,
                size(doc.m_imgTileset),
                size(doc.m_imgWallpaper),
                std::vector<DWORD>(doc.MapCells(), doc.MapCells() + doc.MapCellCount()),
                std::vector<DWORD>(doc.TileCells(), doc.TileCells() + doc.TileCellCount())};
    }

    // Compares the document with the stored values. The modified flag is among them, so a test
    // that sets the flag must do so before it takes its snapshot.
    void ExpectEditingStateOf(const CTarvelDoc& doc) const {
        EXPECT_EQ(doc.m_nSelCol, nSelCol);
        EXPECT_EQ(doc.m_nSelRow, nSelRow);
        EXPECT_EQ(doc.m_nTileClickX, nTileClickX);
        EXPECT_EQ(doc.m_nTileClickY, nTileClickY);
        EXPECT_EQ(doc.m_dwBrush, dwBrush);
        EXPECT_EQ(doc.m_nCurAttr, nCurAttr);
        EXPECT_EQ(doc.m_nWorkMode, nWorkMode);
        EXPECT_EQ(doc.m_bMultiStamp, bMultiStamp);
        EXPECT_EQ(doc.m_nStampCols, nStampCols);
        EXPECT_EQ(doc.m_nStampRows, nStampRows);
        EXPECT_EQ(doc.m_pTileView, pTileView);
        EXPECT_EQ(doc.IsModified(), bModified);
    }

    // Everything but the tileset.
    void ExpectMapOf(const CTarvelDoc& doc) const {
        EXPECT_EQ(doc.Shape().nMapCols, nMapCols);
        EXPECT_EQ(doc.Shape().nMapRows, nMapRows);
        EXPECT_EQ(doc.Shape().nTileCols, nTileCols);
        EXPECT_EQ(doc.Shape().nTileRows, nTileRows);
        EXPECT_EQ(doc.Shape().nCellWidth, nCellWidth);
        EXPECT_EQ(doc.Shape().nCellHeight, nCellHeight);
        EXPECT_EQ(doc.m_nWallpaperAlpha, nWallpaperAlpha);
        EXPECT_EQ(doc.m_clrTileKey, clrTileKey);
        EXPECT_EQ(doc.m_strWallpaperPath, strWallpaperPath);
        // A second snapshot lets the cells be compared by value. The two documents may hold them
        // in different arrays, as a saved and a reopened map do.
        const Snapshot now = Of(doc);
        EXPECT_EQ(now.sizeWallpaper, sizeWallpaper);
        EXPECT_EQ(now.mapCells, mapCells);
        EXPECT_EQ(now.tileCells, tileCells);
    }
};

// Gives a test a document with old work in it and a temporary folder with separate places for
// tilesets and wallpapers, so that choosing a wallpaper visibly moves the current folder.
class NewMapTest : public testing::Test {
protected:
    void SetUp() override {
        // Remembered before the first change, as TearDown has to return to it.
        m_strFolderBefore = CCurrentFolder::Get();
        CCurrentFolder::Set(m_folder.path());
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("tiles")));
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("walls")));
        // The two tilesets differ in size, 96 x 64 and 48 x 32, so the size of the loaded image
        // tells which one the document has.
        ASSERT_TRUE(Picture(96, 64, 10).save(Tiles(QStringLiteral("tileset.png"))));
        ASSERT_TRUE(Picture(48, 32, 90).save(Tiles(QStringLiteral("old.png"))));
        ASSERT_TRUE(Picture(40, 30, 50).save(Walls(QStringLiteral("wall.png"))));
        // Files that exist but cannot be read as pictures, for the cases where the user chooses
        // something else than an image.
        m_folder.write(QStringLiteral("tiles/notes.txt"), "not an image");
        m_folder.write(QStringLiteral("walls/notes.txt"), "not an image");

        // An old map with work in it, and editing state that New must keep.
        m_doc.m_imgTileset.Load(Tiles(QStringLiteral("old.png")));
        m_doc.m_strTilesetPath = QStringLiteral("old.png");
        m_doc.m_imgWallpaper.Load(Walls(QStringLiteral("wall.png")));
        m_doc.m_strWallpaperPath = QStringLiteral("wall.png");
        // This alpha and the key colour below differ from the 128 and white that a new map gets,
        // so a value left over from the old map, or replaced too early, shows up.
        m_doc.m_nWallpaperAlpha = 77;
        m_doc.m_clrTileKey = RGB(1, 2, 3);
        // Cells that are not zero, so that the old map cannot be mistaken for an empty new one.
        FixtureWriter(m_doc).MapCell(4, 5) = 0x01020304;
        FixtureWriter(m_doc).TileCells()[7] = 0x00000900;
        // Column 40 and row 41 lie beyond the 18 x 14 tile grid of a new map, so a New that
        // clamped or reset the selection would be noticed.
        m_doc.m_nSelCol = 40;
        m_doc.m_nSelRow = 41;
        m_doc.m_nTileClickX = 123;
        m_doc.m_nTileClickY = 45;
        m_doc.m_dwBrush = 0x11223344;
        m_doc.m_nCurAttr = 7;
        m_doc.m_nWorkMode = CTarvelDoc::MODE_OBJECT_TO_MAP;
        m_doc.m_bMultiStamp = 1;
        m_doc.m_nStampCols = 3;
        m_doc.m_nStampRows = 2;
        // Taken last, when the values above are in place. Later changes to the document are
        // measured against it.
        m_old = Snapshot::Of(m_doc);
    }
    void TearDown() override {
        // Also reached when a test stops at a failed assertion, so an armed failure does not carry
        // over into the next test.
        g_nFailingAllocation = 0;
        // Runs before the members are destroyed, so the process has left the temporary folder by
        // the time m_folder goes.
        CCurrentFolder::Set(m_strFolderBefore);
    }

    QString Tiles(const QString& strName) const {
        return m_folder.file(QStringLiteral("tiles/") + strName);
    }
    QString Walls(const QString& strName) const {
        return m_folder.file(QStringLiteral("walls/") + strName);
    }

    // New as the menu runs it: what escapes it is shown and the program goes on.
    void New(std::vector<ModalAnswers::Answer> steps, int nExpectedAnswers = -1) {
        // Counted before the move, after which the size of steps can no longer be relied on.
        const int nSteps = int(steps.size());
        // Has to exist before OnFileNew starts: that call does not return until its dialogs are
        // closed. The answers are taken in the order of the list, also when one dialog opens from
        // within another.
        ModalAnswers answers(std::move(steps));
        AfxCallWndProc([&] { m_doc.OnFileNew(); });
        // A test may set the failure inside the settings dialog, so it can still be set here.
        // Clearing it keeps it away from what the test does next.
        g_nFailingAllocation = 0;
        // A negative count stands for the whole list: with three steps, three answers must have
        // been given. A dialog that does not appear therefore fails the test, as does an extra one
        // in the check below.
        EXPECT_EQ(answers.Answered(), nExpectedAnswers < 0 ? nSteps : nExpectedAnswers);
        EXPECT_EQ(answers.Unexpected(), 0);
    }

    // Declared before the document, so it is constructed first and destroyed last.
    CWinApp m_app{NewMapResources()};
    TempFolder m_folder;
    CString m_strFolderBefore;
    CTarvelDoc m_doc;
    // The document as SetUp left it; tests that change it on purpose take a snapshot of their own.
    Snapshot m_old{};
};

} // namespace

TEST_F(NewMapTest, TheSettingsAsTheyOpenGiveAnEmptyMapAndTheEditingStateStays) {
    // Two answers are enough: nothing has marked the document as modified, so no question about
    // saving comes first.
    New({ChooseFile(Tiles(QStringLiteral("tileset.png"))), InSettings()});
    EXPECT_FALSE(m_doc.m_imgTileset.IsNull());
    EXPECT_EQ(m_doc.m_imgTileset.GetWidth(), 96);
    // The name is kept without its folder, although a full path was chosen.
    EXPECT_EQ(m_doc.m_strTilesetPath, QStringLiteral("tileset.png"));
    EXPECT_EQ(m_doc.Shape().nTileCols, 18);
    EXPECT_EQ(m_doc.Shape().nTileRows, 14);
    EXPECT_EQ(m_doc.Shape().nMapCols, 25);
    EXPECT_EQ(m_doc.Shape().nMapRows, 30);
    EXPECT_EQ(m_doc.Shape().nCellWidth, 32);
    EXPECT_EQ(m_doc.Shape().nCellHeight, 32);
    EXPECT_EQ(m_doc.m_clrTileKey, RGB(255, 255, 255));
    EXPECT_TRUE(m_doc.m_imgWallpaper.IsNull());
    EXPECT_TRUE(m_doc.m_strWallpaperPath.isEmpty());
    EXPECT_EQ(m_doc.m_nWallpaperAlpha, 128);
    const Snapshot now = Snapshot::Of(m_doc);
    // Comparing whole vectors checks the number of cells, 25 * 30 = 750, as well as their being
    // zero.
    EXPECT_EQ(now.mapCells, std::vector<DWORD>(25 * 30, 0));
    EXPECT_EQ(now.tileCells, std::vector<DWORD>(18 * 14, 0));
    // The selection stays, though it lies outside the new tile grid.
    m_old.ExpectEditingStateOf(m_doc);
}

// The cases share one document and run in order. The last one leaves the new tileset behind, so it
// must stay last: the two before it expect old.png.
TEST_F(NewMapTest, EachDialogCancelledStopsNewWhereItStands) {
    struct Case {
        const char* pszName;
        std::vector<ModalAnswers::Answer> steps;
        bool bNewTileset;
    } cases[] = {
        {"the question about unsaved work", {ClickButton(QMessageBox::Cancel)}, false},
        {"the tileset", {ClickButton(QMessageBox::No), PressEscape()}, false},
        {"the settings",
         {ClickButton(QMessageBox::No), ChooseFile(Tiles(QStringLiteral("tileset.png"))),
          InSettings(
              [](const SettingsDialog& dialog) {
                  // Values unlike those in the document, so that anything a cancelled dialog still
                  // wrote to the map would be seen by ExpectMapOf.
                  dialog.Type(S::IDC_MAP_COLS, QStringLiteral("3"));
                  dialog.Type(S::IDC_TILE_COLS, QStringLiteral("2"));
              },
              false)},
         true},
    };
    // Not a const reference, because the steps are moved out of the case below.
    for (Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Makes the save question appear in each case. The snapshot comes after it and so expects
        // the flag to be still set when New has stopped.
        m_doc.SetModifiedFlag(TRUE);
        const Snapshot before = Snapshot::Of(m_doc);
        New(std::move(c.steps));
        before.ExpectEditingStateOf(m_doc);
        before.ExpectMapOf(m_doc);
        // A cancelled settings dialog keeps the tileset that was chosen before it.
        const Snapshot now = Snapshot::Of(m_doc);
        EXPECT_EQ(now.strTilesetPath,
                  c.bNewTileset ? QStringLiteral("tileset.png") : QStringLiteral("old.png"));
        EXPECT_EQ(now.sizeTileset, c.bNewTileset ? QSize(96, 64) : QSize(48, 32));
    }
}

TEST_F(NewMapTest, UnsavedWorkIsAskedForFirstAndTheNewMapStartsWithNothingUnsaved) {
    m_doc.SetModifiedFlag(TRUE);
    ShownMessage shown;
    // Answering No goes on without saving; the text of the question is stored in shown for the
    // check below.
    New({ClickButton(QMessageBox::No, &shown), ChooseFile(Tiles(QStringLiteral("tileset.png"))),
         InSettings()});
    EXPECT_EQ(shown.strText, QStringLiteral("작업 내용이 저장되지 않았습니다. 저장하시겠습니까?"));
    EXPECT_EQ(m_doc.Shape().nMapCols, 25);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(NewMapTest, TheImageDialogOffersImagesAndAllFilesAndAnyFileIsTaken) {
    QStringList offered;
    QStringList listed;
    // An answer is a function that gets the open dialog. This one first examines the dialog and
    // then hands it to ChooseFile, which completes it.
    const auto chooseUnderAllFiles = [&](QWidget* pWidget) {
        auto* pDialog = qobject_cast<QFileDialog*>(pWidget);
        ASSERT_NE(pDialog, nullptr);
        offered = pDialog->nameFilters();
        // What the image filter lists of the folder: lower-case names included.
        pDialog->setDirectory(Tiles({}));
        auto* pList = pDialog->findChild<QListView*>(QStringLiteral("listView"));
        // Asks the model anew at each call, as the number of rows grows while the folder is being
        // read.
        const auto rows = [pList] { return pList->model()->rowCount(pList->rootIndex()); };
        // The folder is read in the background.
        EXPECT_TRUE(QTest::qWaitFor([&] { return rows() >= 2; }));
        // Two rows are there as soon as both pictures are listed. The extra wait gives notes.txt
        // time to turn up as well, if the filter wrongly let it through.
        QTest::qWait(50);
        for (int i = 0; i < rows(); ++i)
            listed << pList->model()->index(i, 0, pList->rootIndex()).data().toString();
        // Switches from the image filter to the second one, under which notes.txt may be chosen.
        pDialog->selectNameFilter(offered.value(1));
        ChooseFile(Tiles(QStringLiteral("notes.txt")))(pWidget);
    };
    New({chooseUnderAllFiles, InSettings()});
    EXPECT_EQ(offered, QStringList({QStringLiteral("Image Files(*.BMP, *.GIF, *.JPG, *.PNG) "
                                                   "(*.BMP *.GIF *.JPG *.PNG)"),
                                    QStringLiteral("All Files(*.*) (*.*)")}));
    // Sorted so that the order in which the dialog lists the files does not matter.
    listed.sort();
    EXPECT_EQ(listed, QStringList({QStringLiteral("old.png"), QStringLiteral("tileset.png")}));
    // No image: the palette is empty, the name is kept and the map was made all the same.
    EXPECT_TRUE(m_doc.m_imgTileset.IsNull());
    EXPECT_EQ(m_doc.m_strTilesetPath, QStringLiteral("notes.txt"));
    EXPECT_EQ(m_doc.Shape().nMapCols, 25);
}

// Goes through a wallpaper that loads, one that is not a picture and one deleted before the
// settings are confirmed. The name and the alpha are taken over in all three; the image is loaded
// in the first alone.
TEST_F(NewMapTest, TheWallpaperIsFoundByItsBareNameInTheFolderItWasChosenFrom) {
    struct Case {
        const char* pszName;
        QString strChosen;
        bool bRemovedBeforeConfirming;
        QSize sizeLoaded; // empty: no wallpaper
    } cases[] = {
        {"an image", QStringLiteral("wall.png"), false, QSize(40, 30)},
        {"no image", QStringLiteral("notes.txt"), false, QSize()},
        {"gone by then", QStringLiteral("gone.png"), true, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The file must exist while it is being chosen, so it is made here and deleted by the
        // settings action below.
        if (c.bRemovedBeforeConfirming) {
            ASSERT_TRUE(Picture(8, 8, 1).save(Walls(c.strChosen)));
        }
        New({ChooseFile(Tiles(QStringLiteral("tileset.png"))),
             InSettings([&](const SettingsDialog& dialog) {
                 dialog.Type(S::IDC_WALLPAPER_ALPHA, QStringLiteral("200"));
                 // Opens the file dialog from within the settings dialog. That is why its answer,
                 // ChooseFile, follows InSettings in the list although it is used before the
                 // settings are confirmed.
                 dialog.Click(S::IDC_LOAD_WALLPAPER);
                 // Click has returned, so the choice is made, but InSettings confirms the dialog
                 // after this action ends. The file is thus gone by the time the map is made.
                 if (c.bRemovedBeforeConfirming)
                     QFile::remove(Walls(c.strChosen));
             }),
             ChooseFile(Walls(c.strChosen))});
        EXPECT_EQ(m_doc.m_strWallpaperPath, c.strChosen);
        EXPECT_EQ(m_doc.m_nWallpaperAlpha, 200);
        EXPECT_EQ(Snapshot::Of(m_doc).sizeWallpaper, c.sizeLoaded);
        // Found in the folder it was chosen from, which is now the current folder.
        EXPECT_EQ(QFileInfo(CCurrentFolder::Get()).canonicalFilePath(),
                  QFileInfo(Walls({})).canonicalFilePath());
        // Choosing the wallpaper has moved the current folder to walls; the next case starts from
        // the same place as this one.
        CCurrentFolder::Set(m_folder.path());
    }
}

// One zero side is enough to leave no cells: 3 x 0 tiles and 0 x 5 map cells both give a count of
// 0, while the other side keeps the number typed.
TEST_F(NewMapTest, EmptyGridsAndMapsAreAcceptedAndNothingDividesByThem) {
    const struct {
        const char *pszTileCols, *pszTileRows, *pszMapCols, *pszMapRows;
    } cases[] = {{"0", "0", "0", "0"}, {"3", "0", "0", "5"}, {"0", "4", "6", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pszTileCols << " x " << c.pszTileRows << ", "
                                        << c.pszMapCols << " x " << c.pszMapRows);
        New({ChooseFile(Tiles(QStringLiteral("tileset.png"))),
             InSettings([&](const SettingsDialog& dialog) {
                 dialog.Type(S::IDC_TILE_COLS, QString::fromLatin1(c.pszTileCols));
                 dialog.Type(S::IDC_TILE_ROWS, QString::fromLatin1(c.pszTileRows));
                 dialog.Type(S::IDC_MAP_COLS, QString::fromLatin1(c.pszMapCols));
                 dialog.Type(S::IDC_MAP_ROWS, QString::fromLatin1(c.pszMapRows));
             })});
        EXPECT_EQ(m_doc.MapCellCount(), 0);
        EXPECT_EQ(m_doc.TileCellCount(), 0);
        // Without cells there are still arrays, so code that takes their addresses, like
        // Snapshot::Of, gets a real pointer and an empty range.
        EXPECT_NE(m_doc.MapCells(), nullptr);
        EXPECT_NE(m_doc.TileCells(), nullptr);
        // No tile to pick, show or paint.
        EXPECT_FALSE(m_doc.PickTile(nullptr, CPoint(5, 5)));
        EXPECT_TRUE(m_doc.TileRect(1).IsRectEmpty());
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::black);
        {
            // The block ends the device context before the picture is compared.
            CDC dc(&picture);
            CMapDrawing::Draw(dc, m_doc, OVERLAY_ATTR, true, CRect(0, 0, 64, 64));
        }
        QImage black(64, 64, QImage::Format_RGB32);
        black.fill(Qt::black);
        // Drawing an empty map must leave each pixel as it was filled.
        EXPECT_EQ(picture, black);
        // Saved and read back as it is.
        const QString strWok = Tiles(QStringLiteral("empty.wok"));
        m_doc.SaveWorkFileAs(strWok);
        CTarvelDoc reopened;
        reopened.OpenWorkFile(strWok);
        // The sides are compared one by one, as the count alone could not tell 3 x 0 from 0 x 0.
        EXPECT_EQ(reopened.Shape().nTileCols, m_doc.Shape().nTileCols);
        EXPECT_EQ(reopened.Shape().nTileRows, m_doc.Shape().nTileRows);
        EXPECT_EQ(reopened.Shape().nMapCols, m_doc.Shape().nMapCols);
        EXPECT_EQ(reopened.Shape().nMapRows, m_doc.Shape().nMapRows);
    }
}

TEST_F(NewMapTest, AFailedAllocationLeavesTheOldMapWhole) {
    // Under valgrind its own allocator takes the place of the one above.
    g_nFailingAllocation = 12345 * sizeof(DWORD);
    // Tries the replaced operator with a size of its own. A pointer that is not null shows that
    // the replacement is not in use here, and the cases below would then fail for no fault of New.
    std::unique_ptr<DWORD[]> pProbe(new (std::nothrow) DWORD[12345]);
    g_nFailingAllocation = 0;
    if (pProbe != nullptr)
        GTEST_SKIP() << "allocation failures cannot be made here";
    // The sizes must match the settings used below: the map keeps its 25 x 30 = 750 cells, and the
    // tile grid is typed as 7 x 9 = 63. As the two differ, one array can fail while the other is
    // allocated.
    struct Case {
        const char* pszName;
        std::size_t nFailingBytes;
    } cases[] = {
        {"the map", 25 * 30 * sizeof(DWORD)},
        {"the tile table", 7 * 9 * sizeof(DWORD)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ShownMessage shown;
        New({ChooseFile(Tiles(QStringLiteral("tileset.png"))),
             InSettings([&](const SettingsDialog& dialog) {
                 dialog.Type(S::IDC_TILE_COLS, QStringLiteral("7"));
                 dialog.Type(S::IDC_TILE_ROWS, QStringLiteral("9"));
                 dialog.Click(S::IDC_LOAD_WALLPAPER);
                 // Set as the last step before the settings are confirmed, so that opening and
                 // filling in the dialogs is not affected.
                 g_nFailingAllocation = c.nFailingBytes;
             }),
             ChooseFile(Walls(QStringLiteral("wall.png"))), ClickButton(QMessageBox::Ok, &shown)});
        EXPECT_EQ(shown.strText, QStringLiteral("Out of memory."));
        // The cells, the grid and the alpha of 77 must still be the old ones, although the dialog
        // had been confirmed with others.
        m_old.ExpectMapOf(m_doc);
        m_old.ExpectEditingStateOf(m_doc);
        // The tileset is not rolled back: it was replaced before the settings dialog opened, just
        // as when that dialog is cancelled.
        EXPECT_EQ(m_doc.m_strTilesetPath, QStringLiteral("tileset.png"));
        CCurrentFolder::Set(m_folder.path());
    }
    // The editor goes on: the next New works.
    New({ChooseFile(Tiles(QStringLiteral("tileset.png"))), InSettings()});
    EXPECT_EQ(Snapshot::Of(m_doc).mapCells, std::vector<DWORD>(25 * 30, 0));
}

TEST_F(NewMapTest, AMapMadeWithNewPaintedAndSavedReopensAsItWas) {
    // Placed beside the tileset, where the work file goes too, so that the bare names stored in
    // the map belong to files in one folder.
    ASSERT_TRUE(Picture(20, 24, 70).save(Tiles(QStringLiteral("backdrop.png"))));
    QColor shownInPicker;
    // The answers for the wallpaper and the colour follow the order of the two clicks in the
    // settings action; swapping the clicks means swapping the answers.
    New({ChooseFile(Tiles(QStringLiteral("tileset.png"))),
         InSettings([](const SettingsDialog& dialog) {
             dialog.Type(S::IDC_TILE_COLS, QStringLiteral("6"));
             dialog.Type(S::IDC_TILE_ROWS, QStringLiteral("4"));
             dialog.Type(S::IDC_CELL_WIDTH, QStringLiteral("16"));
             dialog.Type(S::IDC_CELL_HEIGHT, QStringLiteral("16"));
             dialog.Type(S::IDC_MAP_COLS, QStringLiteral("5"));
             dialog.Type(S::IDC_MAP_ROWS, QStringLiteral("3"));
             dialog.Type(S::IDC_WALLPAPER_ALPHA, QStringLiteral("180"));
             dialog.Click(S::IDC_LOAD_WALLPAPER);
             dialog.Click(S::IDC_PICK_KEY_COLOR);
         }),
         ChooseFile(Tiles(QStringLiteral("backdrop.png"))),
         // The key: the colour of one pixel of the tileset.
         AnswerPicker(QDialogButtonBox::Ok, &shownInPicker,
                      QColor(Picture(96, 64, 10).pixel(3, 2)))});
    // The picker comes up with pure green, whereas a map made without picking a colour gets a
    // white key, as the first test shows.
    EXPECT_EQ(shownInPicker, QColor(0, 255, 0));
    // For x = 3, y = 2 and seed 10 this is red 3 * 7 + 10 = 31, green 2 * 5 + 10 = 20 and blue 3 ^
    // 2 = 1. The parts are passed on one by one because QRgb and COLORREF store them in a
    // different order.
    const QRgb rgbKey = Picture(96, 64, 10).pixel(3, 2);
    EXPECT_EQ(m_doc.m_clrTileKey, RGB(qRed(rgbKey), qGreen(rgbKey), qBlue(rgbKey)));
    // An assertion rather than an expectation, since the writes below reach the last cells, map
    // cell (4, 2) and tile cell 23, and would run past smaller arrays.
    ASSERT_EQ(m_doc.MapCellCount(), 15);
    ASSERT_EQ(m_doc.TileCellCount(), 24);
    // Painted: every layer, on cells of every column and row.
    FixtureWriter(m_doc).MapCell(0, 0) = MakeCellWord(1, 0, 4, 0);
    FixtureWriter(m_doc).MapCell(4, 2) = MakeCellWord(24, 7, 28, 3);
    FixtureWriter(m_doc).MapCell(2, 1) = MakeCellWord(9, 10, 0, 11);
    FixtureWriter(m_doc).MapCell(3, 0) = MakeCellWord(0, 5, 255, 0);
    FixtureWriter(m_doc).TileCells()[0] = MakeCellWord(1, 0, 4, 0);
    FixtureWriter(m_doc).TileCells()[23] = MakeCellWord(0, 0, 17, 0);

    const QString strWok = Tiles(QStringLiteral("made.wok"));
    m_doc.SaveWorkFileAs(strWok);
    CTarvelDoc reopened;
    reopened.OpenWorkFile(strWok);

    const Snapshot made = Snapshot::Of(m_doc);
    // Compares the map but not the editing state. The tileset is not covered by ExpectMapOf
    // either, hence the separate checks that follow.
    made.ExpectMapOf(reopened);
    EXPECT_EQ(reopened.m_strTilesetPath, QStringLiteral("tileset.png"));
    EXPECT_EQ(reopened.m_strWallpaperPath, QStringLiteral("backdrop.png"));
    EXPECT_EQ(Snapshot::Of(reopened).sizeTileset, QSize(96, 64));
    // And it looks the same, in every overlay.
    for (const int nOverlay : {OVERLAY_NONE, OVERLAY_TILE1, OVERLAY_ATTR}) {
        // Draws the whole map, 5 * 16 by 3 * 16 = 80 x 48 pixels, on white, so both documents
        // start from the same background and are compared pixel by pixel.
        const auto draw = [&](const CTarvelDoc& doc) {
            QImage picture(5 * 16, 3 * 16, QImage::Format_RGB32);
            picture.fill(Qt::white);
            CDC dc(&picture);
            CMapDrawing::Draw(dc, doc, nOverlay, true, CRect(0, 0, 5 * 16, 3 * 16));
            return picture;
        };
        EXPECT_EQ(draw(reopened), draw(m_doc)) << nOverlay;
    }
}

namespace {

// A pane that counts what reaches it and repaints only when its window is repainted.
class CCountingView : public CView {
public:
    int m_nUpdates = 0;
    int m_nDraws = 0;
    // Does not call the base class, so hearing of a change causes no drawing by itself and the two
    // counts can be judged separately.
    void OnUpdate(CView*, LPARAM) override { ++m_nUpdates; }

protected:
    void OnDraw(CDC*) override { ++m_nDraws; }
};

} // namespace

TEST_F(NewMapTest, ThePanesHearOfTheNewMapAndTheWholeWindowRepaints) {
    // The document is a member of the fixture and not made with new, so it must not delete itself
    // when its last view closes.
    m_doc.m_bAutoDelete = FALSE;
    CWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, 0, CRect(0, 0, 300, 200), 0));
    auto* pView = new CCountingView;
    // Ties the view to the document, which is how the document's notices reach it.
    CCreateContext context{&m_doc, nullptr};
    ASSERT_TRUE(pView->Create(&frame, AFX_IDW_PANE_FIRST, CRect(10, 10, 110, 110),
                              WS_CHILD | WS_VISIBLE, &context));
    frame.ShowWindow(SW_SHOWNORMAL);
    // Lets New find the window it has to repaint. The frame is local to this test while m_app
    // lives on, so the pointer is cleared again at the end.
    m_app.m_pMainWnd = &frame;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.GetSafeHwnd()));
    // Lets the paint events from showing the window pass, so they are not taken for a repaint
    // caused by New.
    QTest::qWait(20);
    // Set before the snapshot, so that the later check also proves New keeps this pointer.
    m_doc.m_pTileView = pView;
    const Snapshot before = Snapshot::Of(m_doc);

    // Cancelled: nothing to hear, as the map stays; but the tileset is the new one, and the
    // panes must not go on showing the old one.
    pView->m_nDraws = 0;
    // Without this the first New would ask about saving, and the modified flag checked afterwards
    // would prove nothing.
    ASSERT_FALSE(m_doc.IsModified());
    New({ChooseFile(Tiles(QStringLiteral("tileset.png"))), CancelSettings()});
    EXPECT_TRUE(QTest::qWaitFor([&] { return pView->m_nDraws > 0; }));
    EXPECT_EQ(pView->m_nUpdates, 0);
    // The map with its new tileset is a change that the next New (or closing) asks about.
    EXPECT_TRUE(m_doc.IsModified());

    ShownMessage shown;
    // Three answers this time: the cancelled New left the document modified, so the question about
    // saving comes first.
    New({ClickButton(QMessageBox::No, &shown), ChooseFile(Tiles(QStringLiteral("tileset.png"))),
         InSettings()});
    EXPECT_EQ(shown.strText, QStringLiteral("작업 내용이 저장되지 않았습니다. 저장하시겠습니까?"));
    EXPECT_EQ(pView->m_nUpdates, 1);
    // Cleared after New has returned, so a draw made while its dialogs were open does not count.
    // The one waited for must come once events are processed again.
    pView->m_nDraws = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return pView->m_nDraws > 0; }));
    // The snapshot was taken while the document was unmodified, so this also checks that the
    // finished New has cleared the flag set by the cancelled one.
    before.ExpectEditingStateOf(m_doc);
    m_app.m_pMainWnd = nullptr;
    frame.DestroyWindow();
}

TEST_F(NewMapTest, TheNewMapTakesTheTerrainRulesOfItsTilesetAndNotTheOldMaps) {
    m_doc.m_terrainRulesBytes = "the old map's rules";
    // The line breaks inside the raw string matter: the rule stands on its third line, which is
    // the line number the message must give. Its tile 253 is one more than the 18 * 14 = 252 tiles
    // of the grid.
    const QByteArray rules = R"({"format": "tarvel terrain rules", "version": 1,
        "tileset": {"cols": 18, "rows": 14},
        "rules": [{"kind": "pattern", "layer": "tile1", "pattern": ["1"], "tiles": [253]}]})";
    m_folder.write(QStringLiteral("tiles/tileset.terrain.json"), rules);
    ShownMessage shown;
    // The message comes after the settings, for the size of the tile grid is not settled until
    // they are confirmed.
    New({ChooseFile(Tiles(QStringLiteral("tileset.png"))), InSettings(),
         ClickButton(QMessageBox::Ok, &shown)});
    // The bytes are kept just as they were read, even though their one rule is left out and the
    // list of usable rules ends up empty.
    EXPECT_EQ(m_doc.m_terrainRulesBytes, rules);
    // Read for the new map's tile grid, whose 252 tiles the rule's tile lies past.
    EXPECT_EQ(shown.strText.toStdString(),
              "tileset.terrain.json, line 3: tile 253 is past the tileset's 252 "
              "tiles; the rule is left out.");
    EXPECT_TRUE(m_doc.m_terrainRules.IsEmpty());

    // There is no rules file beside old.png, so the bytes of the map before must go, and no
    // message is expected.
    New({ChooseFile(Tiles(QStringLiteral("old.png"))), InSettings()});
    EXPECT_EQ(m_doc.m_terrainRulesBytes, "");
}
