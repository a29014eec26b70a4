// File > Import Tiled Map and Export as Tiled Map in the running editor.

#include "shellfixture.h"

#include "currentfolder.h"
#include "modalanswers.h"
#include "tarveldoc.h"
#include "tiledforest.h"
#include "tiledimporter.h"
#include "widgetprobes.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A Tiled map of 6 x 4 cells of 16 pixels, drawn from two tiles of a.png in two layers,
// with an object layer that does not come along.
void WriteTiledMap(const TempFolder& folder) {
    // The map names a.png by a relative path, so the image has to be written into the same folder.
    WriteForestTiles(folder);
    QFile file(folder.file(QStringLiteral("forest.tmx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
               "width=\"6\" height=\"4\" tilewidth=\"16\" tileheight=\"16\">\n"
               " <tileset firstgid=\"1\" name=\"a\" tilewidth=\"16\" tileheight=\"16\">"
               "<image source=\"a.png\" trans=\"ff00ff\"/></tileset>\n"
               " <layer name=\"Ground\" width=\"6\" height=\"4\"><data encoding=\"csv\">"
               "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1</data></layer>\n"
               " <layer name=\"Trees\" width=\"6\" height=\"4\"><data encoding=\"csv\">"
               "2,0,0,0,0,2,0,0,2,2,0,0,0,0,0,0,0,0,2,0,0,0,0,2147483650</data></layer>\n"
               " <objectgroup name=\"Spawns\"><object id=\"1\" x=\"3\" y=\"4\"/></objectgroup>\n"
               "</map>\n");
}

// A Tiled map of 40 x 16 cells that needs 640 different tiles: a ground of 160 tiles in
// four flips (each asymmetric), under a layer of one keyed stone.
void WriteBigTiledMap(const TempFolder& folder) {
    // Sixteen columns by ten rows of 16-pixel tiles make the 160 ground tiles.
    QImage tiles(16 * 16, 10 * 16, QImage::Format_RGB32);
    for (int y = 0; y < tiles.height(); ++y)
        for (int x = 0; x < tiles.width(); ++x) {
            // The number of the tile that the pixel lies in, counted by rows: pixel (20, 35) gives
            // 2 * 16 + 1 = 33.
            const int k = y / 16 * 16 + x / 16;
            // Red changes with the column and green with the row inside a tile, with no value
            // repeated across its 16 steps, so a mirrored tile never equals its source. The terms
            // in k set the tiles apart from one another.
            tiles.setPixel(x, y,
                           qRgb((k * 37 + x % 16 * 9) % 256, (k * 11 + y % 16 * 13) % 256,
                                (x % 16) * (y % 16) % 256));
        }
    tiles.save(folder.file(QStringLiteral("ground.png")));
    QImage stone(16, 16, QImage::Format_RGB32);
    // The fill is the colour named by trans="ff00ff" below, so just the grey 8 x 8 square in the
    // middle is opaque.
    stone.fill(qRgb(255, 0, 255));
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            stone.setPixel(x, y, qRgb(90, 90, 90));
    stone.save(folder.file(QStringLiteral("stone.png")));
    QStringList ground, stones;
    for (quint32 i = 0; i < 640; ++i) {
        // The low part runs from 1 to 160, and i / 160 goes from 0 to 3 into the top two bits,
        // Tiled's horizontal and vertical flips. For i = 161 that is tile 2 flipped vertically, 2
        // + 2^30 = 1073741826. The unsigned type leaves room for 3 << 30.
        ground << QString::number((1 + i % 160) | (i / 160) << 30);
        // 161 is the firstgid of the second tileset, so it means the stone; it falls on cells 4,
        // 13, 22 and so on, and the other cells are empty.
        stones << QString::number(i % 9 == 4 ? 161 : 0);
    }
    QFile file(folder.file(QStringLiteral("big.tmx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral("<?xml version=\"1.0\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
                       "width=\"40\" height=\"16\" tilewidth=\"16\" tileheight=\"16\">\n"
                       " <tileset firstgid=\"1\" name=\"g\" tilewidth=\"16\" tileheight=\"16\">"
                       "<image source=\"ground.png\"/></tileset>\n"
                       " <tileset firstgid=\"161\" name=\"s\" tilewidth=\"16\" tileheight=\"16\">"
                       "<image source=\"stone.png\" trans=\"ff00ff\"/></tileset>\n"
                       " <layer name=\"Ground\" width=\"40\" height=\"16\"><data encoding=\"csv\">"
                       "%1</data></layer>\n"
                       " <layer name=\"Stones\" width=\"40\" height=\"16\"><data encoding=\"csv\">"
                       "%2</data></layer>\n</map>\n")
            .arg(ground.join(','), stones.join(','))
            .toUtf8());
}

// Clicks the push button captioned strCaption in the dialog, recording the dialog's texts.
ModalAnswers::Answer ClickChoice(const QString& strCaption, QStringList* pTexts) {
    // Captured by value because the answer runs after this function has returned. The list behind
    // pTexts is not copied, so it has to outlive the ModalAnswers that holds the answer.
    return [=](QWidget* pDialog) {
        // The texts are read before the click, since the click may close the dialog.
        for (const QLabel* pLabel : pDialog->findChildren<QLabel*>())
            *pTexts << pLabel->text();
        // The caption is compared exactly, with its mnemonic mark, so callers pass "&Split" and
        // not "Split".
        for (QPushButton* pButton : pDialog->findChildren<QPushButton*>())
            if (pButton->text() == strCaption) {
                QTest::mouseClick(pButton, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << strCaption.toStdString();
        // Closes the dialog when the button is not there; otherwise the menu command would go on
        // waiting for a choice.
        static_cast<QDialog*>(pDialog)->reject();
    };
}

// small.wok, the Tiled map imported.
void ImportSmallMap(const TempFolder& folder) {
    // Calls the importer directly, without menu or dialogs, so that the export tests can start the
    // editor on a finished work file.
    WriteTiledMap(folder);
    CTiledImporter::Import(folder.file(QStringLiteral("forest.tmx")),
                           folder.file(QStringLiteral("small.wok")));
}

} // namespace

TEST_F(ShellTest, ImportOfAMapOfTooManyTilesOffersPartsOrABakedWallpaperOrNothing) {
    // The messages are compared word for word in English, so the language must not depend on the
    // machine's settings.
    const LocaleScope english(QLocale::English);
    WriteBigTiledMap(m_folder);
    ASSERT_TRUE(Start());
    Idle();
    // The two file dialogs, then the choice and what follows it.
    const auto import = [&](std::vector<ModalAnswers::Answer> then) {
        std::vector<ModalAnswers::Answer> all{
            ChooseFile(m_folder.file(QStringLiteral("big.tmx"))),
            ChooseFile(m_folder.file(QStringLiteral("level.wok")))};
        // Counted before the list is moved into ModalAnswers, after which its size can no longer
        // be relied on.
        const int nAnswers = int(all.size() + then.size());
        all.insert(all.end(), then.begin(), then.end());
        ModalAnswers answers(std::move(all));
        MenuItem(ID_FILE_IMPORT_TILED)->trigger();
        EXPECT_EQ(answers.Answered(), nAnswers);
        EXPECT_EQ(answers.Unexpected(), 0);
    };
    // Hidden files are listed too, so a temporary file left by a cancelled import would show up in
    // the comparison.
    const QStringList before = QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden);

    // Cancelled at each dialog: nothing written.
    for (std::vector<ModalAnswers::Answer> answered :
         {std::vector<ModalAnswers::Answer>{PressEscape()},
          std::vector<ModalAnswers::Answer>{ChooseFile(m_folder.file(QStringLiteral("big.tmx"))),
                                            PressEscape()}}) {
        const int nAnswers = int(answered.size());
        ModalAnswers answers(std::move(answered));
        MenuItem(ID_FILE_IMPORT_TILED)->trigger();
        EXPECT_EQ(answers.Answered(), nAnswers);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    QStringList texts;
    import({PressEscape()});
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), before);

    // Split: three parts and their index; the first opens.
    import({ClickChoice(QStringLiteral("&Split"), &texts)});
    // 641 is the 640 flipped and unflipped ground tiles plus the stone.
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "The map needs 641 different tiles; a work file holds at most 255.\nChoose how it comes "
        "in:")))
        << texts.join('|').toStdString();
    // Two parts would not do: 20 columns by 16 rows already hold 320 different ground tiles. With
    // three, even a part of 14 columns has 224 and the stone, which is within 255.
    EXPECT_TRUE(texts.contains(
        QStringLiteral("Into 3 work files, 3 x 1 parts (level-r1c1.wok to level-r1c3.wok),\n"
                       "each with its own tileset, listed in level.parts. The first opens.")))
        << texts.join('|').toStdString();
    for (const char* pszFile : {"level.parts", "level-r1c1.wok", "level-r1c3.wok"})
        EXPECT_TRUE(m_folder.exists(QLatin1String(pszFile))) << pszFile;
    EXPECT_EQ(Doc()->GetPathName(), m_folder.file(QStringLiteral("level-r1c1.wok")));
    // Forty columns do not divide evenly by three; the first part has 40 / 3 = 13.
    EXPECT_EQ(Doc()->Shape().nMapCols, 13);

    // Bake: the ground is the wallpaper, the stones stay tiles.
    texts.clear();
    ShownMessage shown;
    import({ClickChoice(QStringLiteral("&Bake"), &texts), ClickButton(QMessageBox::Ok, &shown)});
    EXPECT_EQ(shown.strText, QStringLiteral("The layer 'Ground' is baked into the wallpaper "
                                            "level-wallpaper.png; it is no longer tiles to edit."));
    EXPECT_TRUE(texts.contains(
        QStringLiteral("The bottom layers 'Ground' go into the wallpaper level-wallpaper.png\n"
                       "and can no longer be edited as tiles.")))
        << texts.join('|').toStdString();
    EXPECT_EQ(Doc()->GetPathName(), m_folder.file(QStringLiteral("level.wok")));
    EXPECT_EQ(Doc()->m_strWallpaperPath, QStringLiteral("level-wallpaper.png"));
    // The map stays whole here: with the 640 ground tiles in the wallpaper, the stone is the one
    // tile still needed.
    EXPECT_EQ(Doc()->Shape().nMapCols, 40);
}

TEST_F(ShellTest, ImportTiledMapMakesAWorkFileOpensItAndNamesWhatItLeftOut) {
    WriteTiledMap(m_folder);
    ASSERT_TRUE(Start());
    Idle();
    ASSERT_TRUE(MenuItem(ID_FILE_IMPORT_TILED)->isEnabled());
    ShownMessage shown;
    {
        // The answers are used in the order the dialogs appear: the map to read, the work file to
        // write, then the message about what was left out.
        ModalAnswers answers({ChooseFile(m_folder.file(QStringLiteral("forest.tmx"))),
                              ChooseFile(m_folder.file(QStringLiteral("forest.wok"))),
                              ClickButton(QMessageBox::Ok, &shown)});
        MenuItem(ID_FILE_IMPORT_TILED)->trigger();
        EXPECT_EQ(answers.Answered(), 3);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_EQ(shown.strText,
              QStringLiteral("layer 'Spawns' (line 6): its 1 objects are not kept."));
    for (const char* pszFile : {"forest.wok", "forest.map", "forest.tile", "forest-tiles.png"})
        EXPECT_TRUE(m_folder.exists(QLatin1String(pszFile))) << pszFile;
    CTarvelDoc* pDoc = Doc();
    EXPECT_EQ(pDoc->Shape().nMapCols, 6);
    EXPECT_EQ(pDoc->Shape().nMapRows, 4);
    EXPECT_EQ(pDoc->m_strTilesetPath, QStringLiteral("forest-tiles.png"));
    EXPECT_FALSE(pDoc->m_imgTileset.IsNull());
    // The ground in Tile1, the trees (one flipped) in Tile2: three tiles.
    EXPECT_EQ(Tile2Of(pDoc->MapCell(0, 0)), Tile2Of(pDoc->MapCell(5, 0)));
    EXPECT_NE(Tile2Of(pDoc->MapCell(5, 3)), 0);
    EXPECT_NE(Tile2Of(pDoc->MapCell(5, 3)), Tile2Of(pDoc->MapCell(0, 0)));
    EXPECT_EQ(Tile2Of(pDoc->MapCell(1, 0)), 0);

    // The map view shows the ground's colour.
    const QImage pixels = ShownPixels(Frame()->GetSafeHwnd());
    int nGround = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            nGround += pixels.pixel(x, y) == qRgb(30, 120, 200);
    // Six tiles' worth, 1536 pixels. The map has 24 cells of 256 pixels and trees lie on six of
    // them, so the bound leaves ample room for ground that is covered or out of view.
    EXPECT_GE(nGround, 16 * 16 * 6);
}

TEST_F(ShellTest, ExportAsTiledMapWritesTheOpenMapAsATiledMap) {
    ImportSmallMap(m_folder);
    ASSERT_TRUE(Start({m_folder.file(QStringLiteral("small.wok"))}));
    Idle();
    ASSERT_TRUE(MenuItem(ID_FILE_EXPORT_TILED)->isEnabled());
    {
        ModalAnswers answers({ChooseFile(m_folder.file(QStringLiteral("small.tmj")))});
        MenuItem(ID_FILE_EXPORT_TILED)->trigger();
        EXPECT_EQ(answers.Answered(), 1);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    ASSERT_TRUE(m_folder.exists(QStringLiteral("small.tmj")));
    // The attributes go into an image of their own beside the map, named after the export file.
    EXPECT_TRUE(m_folder.exists(QStringLiteral("small-attributes.png")));
    EXPECT_TRUE(m_folder.read(QStringLiteral("small.tmj")).contains("\"name\":\"Tile1\""));
}

// The export dialog's check button for alpha tiles, clicked or not, and what it showed.
ModalAnswers::Answer ExportWithAlphaTiles(const QString& strPath, bool bClick,
                                          bool* pShownChecked) {
    // The path is copied into the answer, but the flag is reached through the pointer, so the
    // caller's variable must live until the dialog has been answered.
    return [=](QWidget* pDialog) {
        auto* pBox = pDialog->findChild<QCheckBox*>(QStringLiteral("checkButton1"));
        // Without the check button the dialog is rejected, so that the test fails instead of
        // waiting on an open dialog.
        if (pBox == nullptr) {
            ADD_FAILURE() << "no check button for alpha tiles";
            static_cast<QDialog*>(pDialog)->reject();
            return;
        }
        *pShownChecked = pBox->isChecked();
        // By now the state has been recorded, so the caller sees how the dialog opened and not the
        // result of this click. The click goes near the left edge, where the box is drawn, since
        // the middle of a wide check button may lie outside the part that responds.
        if (bClick)
            QTest::mouseClick(pBox, Qt::LeftButton, {}, QPoint(4, pBox->height() / 2));
        ChooseFile(strPath)(pDialog);
    };
}

TEST_F(ShellTest, ExportAsTiledMapOffersAlphaTilesAndKeepsTheChoice) {
    ImportSmallMap(m_folder);
    ASSERT_TRUE(Start({m_folder.file(QStringLiteral("small.wok"))}));
    Idle();
    // The rows depend on their order: bShownChecked is the bAlpha of the row before. The click in
    // "alpha" turns the choice on, "again" finds it on and leaves it, and "back" finds it on and
    // turns it off.
    const struct {
        const char* pszOut;
        bool bClick;
        bool bShownChecked;
        bool bAlpha;
    } exports[] = {
        {"plain.tmj", false, false, false},
        {"alpha.tmj", true, false, true},
        {"again.tmj", false, true, true},
        {"back.tmj", true, true, false},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.pszOut);
        bool bShownChecked = false;
        {
            ModalAnswers answers({ExportWithAlphaTiles(m_folder.file(QLatin1String(e.pszOut)),
                                                       e.bClick, &bShownChecked)});
            MenuItem(ID_FILE_EXPORT_TILED)->trigger();
            EXPECT_EQ(answers.Answered(), 1);
            EXPECT_EQ(answers.Unexpected(), 0);
        }
        EXPECT_EQ(bShownChecked, e.bShownChecked);
        // Drops the four characters of ".tmj", so "alpha.tmj" is looked up as "alpha-keyed.png".
        const QString strBase = QString(QLatin1String(e.pszOut)).chopped(4);
        EXPECT_EQ(m_folder.exists(strBase + "-keyed.png"), e.bAlpha);
        // The two forms exclude each other: an export has either the keyed image with alpha or a
        // transparent colour named in the map.
        EXPECT_EQ(m_folder.read(QLatin1String(e.pszOut)).contains("transparentcolor"), !e.bAlpha);
    }
}

TEST_F(ShellTest, ExportAsTiledMapAsksForAWorkFileFirst) {
    const LocaleScope english(QLocale::English);
    // Started without a file, so the open map has no work file yet.
    ASSERT_TRUE(Start());
    Idle();
    ShownMessage shown;
    {
        ModalAnswers answers({ClickButton(QMessageBox::Ok, &shown)});
        MenuItem(ID_FILE_EXPORT_TILED)->trigger();
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_EQ(shown.strText, QStringLiteral("Save the map as a work file before exporting it."));
}

namespace {

// What a file dialog showed as it opened: its caption, folder and name box.
struct ShownFileDialog {
    QString strCaption;
    QString strFolder;
    QString strName;
};

// Records the file dialog, then chooses strPath there (or cancels for an empty one).
ModalAnswers::Answer ReadFileDialog(ShownFileDialog* pShown, const QString& strPath = {}) {
    return [=](QWidget* pDialog) {
        // The checks rely on Qt's own file dialog. A native one would not be a QFileDialog widget
        // with a child called "fileNameEdit" to read.
        auto* pFileDialog = qobject_cast<QFileDialog*>(pDialog);
        ASSERT_NE(pFileDialog, nullptr);
        *pShown = {pDialog->windowTitle(), pFileDialog->directory().absolutePath(),
                   pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text()};
        // The dialog's state has been recorded by this point, before a chosen path can change the
        // folder or the name.
        if (strPath.isEmpty())
            QTest::keyClick(pDialog, Qt::Key_Escape);
        else
            ChooseFile(strPath)(pDialog);
    };
}

} // namespace

TEST_F(ShellTest, TheImportAndExportDialogsAreNamedForWhatTheyDoAndStartAtTheMapsName) {
    const LocaleScope english(QLocale::English);
    // The Tiled map in a folder of its own, the current folder elsewhere.
    TempFolder maps;
    WriteTiledMap(maps);
    // The new name is used nowhere else, so "route1" in a suggestion can come only from the chosen
    // map. The image stays in the same folder, where the map's relative path still finds it.
    ASSERT_TRUE(QFile::rename(maps.file(QStringLiteral("forest.tmx")),
                              maps.file(QStringLiteral("route1.tmx"))));
    ASSERT_TRUE(Start());
    Idle();
    ShownFileDialog open, save;
    {
        // The third answer closes the message about the object layer, which is left out here as
        // well.
        ModalAnswers answers({ReadFileDialog(&open, maps.file(QStringLiteral("route1.tmx"))),
                              ReadFileDialog(&save, maps.file(QStringLiteral("route1.wok"))),
                              ClickButton(QMessageBox::Ok)});
        MenuItem(ID_FILE_IMPORT_TILED)->trigger();
        EXPECT_EQ(answers.Answered(), 3);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_EQ(open.strCaption, QStringLiteral("Import Tiled Map"));
    EXPECT_EQ(save.strCaption, QStringLiteral("Save Imported Map As"));
    // The work file is offered in the map's folder, although the editor was not started there.
    EXPECT_EQ(save.strFolder, QFileInfo(maps.path()).absoluteFilePath());
    EXPECT_EQ(save.strName, QStringLiteral("route1.wok"));
    ASSERT_TRUE(maps.exists(QStringLiteral("route1.wok")));

    // The export starts beside the work file, with its name.
    CCurrentFolder::Set(m_folder.path());
    ShownFileDialog exported;
    {
        // No path is given, so the dialog is read and then cancelled, and nothing is exported.
        ModalAnswers answers({ReadFileDialog(&exported)});
        MenuItem(ID_FILE_EXPORT_TILED)->trigger();
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_EQ(exported.strCaption, QStringLiteral("Export as Tiled Map"));
    EXPECT_EQ(exported.strFolder, QFileInfo(maps.path()).absoluteFilePath());
    EXPECT_EQ(exported.strName, QStringLiteral("route1.tmx"));
}
