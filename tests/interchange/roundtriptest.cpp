// Export then import gives back the work file byte for byte, with its images beside it.

#include "interchangeexception.h"
#include "mapfixture.h"
#include "rawmapwriter.h"
#include "tempfolder.h"
#include "tiledexporter.h"
#include "tiledimporter.h"
#include "toolrun.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using MapFixture::FilesIn;
using MapFixture::ReadFile;

// The tests share one folder, removed paths aside, and one generator: maps, exports and imports go
// into separate subfolders of it, so the file lists compared at the end of a test hold just what
// one step wrote.
class RoundTripTest : public testing::Test {
protected:
    QString MakeMap(int nMap, const QString& strSubfolder) {
        return MapFixture::MakeMapFiles(nMap, folder.file(strSubfolder), rng);
    }

    // The caller's list decides which files count; extra files in strTo go unnoticed here, which
    // is why the first test compares the whole listing as well. An empty original stops the check,
    // since two empty results would compare equal. ASSERT leaves this helper but not the calling
    // test.
    void ExpectSameFiles(const QString& strFrom, const QString& strTo, const QStringList& names) {
        for (const QString& strName : names) {
            const QByteArray expected = ReadFile(QDir(strFrom).filePath(strName));
            ASSERT_FALSE(expected.isEmpty()) << strName.toStdString();
            EXPECT_EQ(ReadFile(QDir(strTo).filePath(strName)), expected) << strName.toStdString();
        }
    }

    TempFolder folder;
    // The seed is fixed, so a run draws the same maps as the one before and a failing map number
    // can be looked at again.
    std::mt19937 rng{51};
};

TEST_F(RoundTripTest, ExportThenImportGivesBackTheTrioAndItsImages) {
    for (int nMap = 0; nMap < 24; ++nMap) {
        const QString strWok = MakeMap(nMap, QStringLiteral("maps/%1").arg(nMap));
        const QString strFolder = QFileInfo(strWok).absolutePath();
        // These are the names expected back. The wallpaper is added below when the map was made
        // with one, so the list follows the map instead of assuming an image.
        QStringList names = {"level.wok", "level.map", "level.tile", "tiles.png"};
        if (QFileInfo::exists(QDir(strFolder).filePath("wall.png")))
            names << "wall.png";
        for (const char* pszFormat : {"tmx", "tmj"}) {
            SCOPED_TRACE(QStringLiteral("map %1 as %2").arg(nMap).arg(pszFormat).toStdString());
            const QString strOut =
                folder.file(QStringLiteral("tiled/%1/level.%2").arg(nMap).arg(pszFormat));
            QDir().mkpath(QFileInfo(strOut).absolutePath());
            EXPECT_EQ(CTiledExporter::Export(strWok, strOut), QStringList());

            // Each format comes back into a folder of its own; in a shared one the files of the
            // TMX import could stand in for those the TMJ import failed to write.
            const QString strBack =
                folder.file(QStringLiteral("back/%1/%2").arg(nMap).arg(pszFormat));
            QDir().mkpath(strBack);
            EXPECT_EQ(CTiledImporter::Import(strOut, QDir(strBack).filePath("level.wok")),
                      QStringList());
            ExpectSameFiles(strFolder, strBack, names);
            // FilesIn is compared with a sorted copy, as names is kept in the order of the trio.
            // This is the check that finds a file too many.
            QStringList expected = names;
            expected.sort();
            EXPECT_EQ(FilesIn(strBack), expected);
        }
    }
}

// An alpha export is no longer in the work file's layout (its keyed layers draw from an
// image of their own), so it comes back drawn: other tiles, the same picture.
TEST_F(RoundTripTest, AnAlphaExportComesBackDrawnAsThePictureItWas) {
    for (int nMap = 0; nMap < 4; ++nMap) {
        SCOPED_TRACE(nMap);
        const QString strWok = MakeMap(nMap, QStringLiteral("maps/%1").arg(nMap));
        const QString strOut = folder.file(QStringLiteral("tiled/%1/level.tmj").arg(nMap));
        QDir().mkpath(QFileInfo(strOut).absolutePath());
        // The returned warnings are not looked at here: the test is about the picture, which the
        // two renderings below compare.
        CTiledExporter::Export(strWok, strOut, CTiledExporter::Keying::alphaTiles);
        const QString strBack = folder.file(QStringLiteral("back/%1/level.wok").arg(nMap));
        QDir().mkpath(QFileInfo(strBack).absolutePath());
        CTiledImporter::Import(strOut, strBack);
        // A drawn import makes its own tileset, named after the work file, where a plain round
        // trip would bring back tiles.png.
        EXPECT_TRUE(
            QFileInfo::exists(folder.file(QStringLiteral("back/%1/level-tiles.png").arg(nMap))));
        // Both work files go through the tool's own renderer, each picture landing beside its
        // file, as level.wok.png. Comparing tile numbers would fail, since the tiles differ.
        for (const QString& strMap : {strWok, strBack})
            ASSERT_EQ(Tool({"render", strMap, strMap + ".png"}, folder.path()).nExit, 0);
        const QImage before(strWok + ".png"), after(strBack + ".png");
        // Two images that failed to load would be equal, so the first has to be a real one.
        ASSERT_FALSE(before.isNull());
        // QImage counts pictures of different formats as unequal, so both are brought to RGB32 and
        // just size and colours decide.
        EXPECT_EQ(after.convertToFormat(QImage::Format_RGB32),
                  before.convertToFormat(QImage::Format_RGB32));
    }
}

TEST_F(RoundTripTest, AnImageAlreadyInTheWorkFilesFolderIsNamedWhereItIs) {
    // The tileset in a subfolder of the work file's folder: importing into that folder keeps
    // the name with its subfolder and copies nothing.
    const QString strWok = MakeMap(0, "game");
    // The work file is opened and saved again so that it names the tileset at its new place;
    // moving the image alone would leave the old name in it.
    CMapData map;
    CRawMapWriter(map).OpenWorkFile(strWok);
    QDir(folder.file("game")).mkdir("art");
    QFile::rename(folder.file("game/tiles.png"), folder.file("game/art/tiles.png"));
    map.m_strTilesetPath = "art/tiles.png";
    map.SaveWorkFileAs(strWok);
    // Read after the save, so the reference already holds the name with its subfolder.
    const QByteArray wok = ReadFile(strWok);

    QDir().mkpath(folder.file("tiled"));
    ASSERT_EQ(CTiledExporter::Export(strWok, folder.file("tiled/level.tmx")), QStringList());
    // With the trio moved aside the import has to write it anew; a leftover level.wok would pass
    // the comparison below even if nothing had been written.
    for (const char* pszName : {"level.wok", "level.map", "level.tile"})
        QFile::rename(folder.file(QStringLiteral("game/") + pszName),
                      folder.file(QStringLiteral("game/old-") + pszName));
    const QStringList before = FilesIn(folder.file("game"));

    CTiledImporter::Import(folder.file("tiled/level.tmx"), strWok);
    EXPECT_EQ(ReadFile(strWok), wok);
    // Three new names and no more: a needless copy of the tileset as game/tiles.png would show up
    // as a fourth.
    QStringList after = before;
    after << "level.map"
          << "level.tile"
          << "level.wok";
    after.sort();
    EXPECT_EQ(FilesIn(folder.file("game")), after);
}

TEST_F(RoundTripTest, AnotherImageOfTheSameNameBesideTheWorkFileIsNotReplaced) {
    const QString strWok = MakeMap(0, "game");
    QDir().mkpath(folder.file("tiled"));
    ASSERT_EQ(CTiledExporter::Export(strWok, folder.file("tiled/level.tmj")), QStringList());

    // The same bytes already there: nothing to copy.
    QDir().mkpath(folder.file("same"));
    // The image is the one file put here beforehand, and the import has to accept it as its own
    // tileset.
    QFile::copy(folder.file("game/tiles.png"), folder.file("same/tiles.png"));
    CTiledImporter::Import(folder.file("tiled/level.tmj"), folder.file("same/level.wok"));
    EXPECT_EQ(FilesIn(folder.file("same")),
              QStringList({"level.map", "level.tile", "level.wok", "tiles.png"}));

    // Other bytes under that name: refused, and nothing written.
    QDir().mkpath(folder.file("other"));
    folder.write("other/tiles.png", "not the tileset");
    // The whole message is compared, so it has to name the map, the tileset, the image in the way
    // and the image that was to be copied.
    EXPECT_EQ(MapFixture::ErrorOf([&] {
                  CTiledImporter::Import(folder.file("tiled/level.tmj"),
                                         folder.file("other/level.wok"));
              }),
              folder.file("tiled/level.tmj") +
                  " cannot be imported: tileset 'tiles': the work file's folder already "
                  "holds another tiles.png, which the copy of " +
                  folder.file("game/tiles.png") + " would replace.");
    // The refusal has to come before the trio is written, or level.wok and its companions would be
    // listed here too.
    EXPECT_EQ(FilesIn(folder.file("other")), QStringList({"tiles.png"}));
    EXPECT_EQ(folder.read("other/tiles.png"), "not the tileset");
}

} // namespace

TEST_F(RoundTripTest, AnImportWhoseTrioCannotBeWrittenLeavesNoImageBehind) {
    // The images go with the trio or not at all, as in every save: here the .tile file
    // cannot be written, since a folder holds its name.
    const QString strWok = MakeMap(1, "game");
    QDir().mkpath(folder.file("tiled"));
    ASSERT_EQ(CTiledExporter::Export(strWok, folder.file("tiled/level.tmx")), QStringList());
    QDir().mkpath(folder.file("out/level.tile"));
    // The file inside keeps the folder from being empty and makes it visible in the listing below,
    // as level.tile/keep.
    folder.write("out/level.tile/keep", "x");

    // That there is an error is enough here; its text is left open.
    EXPECT_NE(MapFixture::ErrorOf([&] {
                  CTiledImporter::Import(folder.file("tiled/level.tmx"),
                                         folder.file("out/level.wok"));
              }),
              "");
    // Neither the parts of the trio that could have been written nor the images may remain.
    EXPECT_EQ(FilesIn(folder.file("out")), QStringList({"level.tile/keep"}));
}
