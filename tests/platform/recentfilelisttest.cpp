/*
 * Checks the order and limit of CRecentFileList, its storage through QSettings and its shortened
 * display names. Each test starts from the same empty list of MakeList, adds paths and reads them
 * back by index, where 0 is the newest.
 */
#include "recentfilelist.h"

#include "tempfolder.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Section name, key pattern with %1 standing for a number counted from 1, at most 4 files, and 30
// characters for a display name.
CRecentFileList MakeList() {
    return CRecentFileList(QStringLiteral("Recent File List"), QStringLiteral("File%1"), 4, 30);
}

} // namespace

TEST(RecentFileList, KeepsFourNewestFirstAndMovesAReopenedFileToTheTop) {
    CRecentFileList list = MakeList();
    for (const char* psz : {"/m/a.wok", "/m/b.wok", "/m/c.wok", "/m/d.wok", "/m/e.wok"})
        list.Add(QString::fromLatin1(psz));
    // The five adds leave e, d, c, b, with a pushed out. This path cleans up to /m/c.wok, which is
    // already listed, so it moves to the top instead of pushing out b: c, e, d, b.
    list.Add(QStringLiteral("/m/../m/c.wok"));
    ASSERT_EQ(list.GetSize(), 4);
    EXPECT_EQ(list[0], QStringLiteral("/m/c.wok"));
    EXPECT_EQ(list[1], QStringLiteral("/m/e.wok"));
    EXPECT_EQ(list[2], QStringLiteral("/m/d.wok"));
    EXPECT_EQ(list[3], QStringLiteral("/m/b.wok"));
}

TEST(RecentFileList, SurvivesAWriteAndReadUnderFileOneToFour) {
    TempFolder folder;
    const QString strIni = folder.file(QStringLiteral("settings.ini"));
    {
        // The destructor of QSettings writes pending changes, so the block must end before the
        // file is opened again below.
        QSettings settings(strIni, QSettings::IniFormat);
        CRecentFileList list = MakeList();
        list.Add(QStringLiteral("/m/old.wok"));
        list.Add(QStringLiteral("/m/new.wok"));
        list.WriteList(settings);
    }
    QSettings settings(strIni, QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("Recent File List/File1")).toString(),
              QStringLiteral("/m/new.wok"));
    EXPECT_EQ(settings.value(QStringLiteral("Recent File List/File2")).toString(),
              QStringLiteral("/m/old.wok"));
    // Two files were added, so no key is written for the unused places.
    EXPECT_FALSE(settings.contains(QStringLiteral("Recent File List/File3")));
    CRecentFileList list = MakeList();
    list.ReadList(settings);
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list[0], QStringLiteral("/m/new.wok"));
}

TEST(RecentFileList, DisplayNamesDropTheCurrentFolderAndFitThirtyCharacters) {
    CRecentFileList list = MakeList();
    list.Add(QStringLiteral("/home/designer/maps/towns/north/harbour.wok"));
    list.Add(QStringLiteral("/maps/a.wok"));
    list.Add(QStringLiteral("/x/a_file_name_longer_than_thirty.wok"));
    // The name alone has 34 characters, over the limit of 30, and is still given whole: folders
    // are dropped, the file name is not cut.
    EXPECT_EQ(list.GetDisplayName(0, QStringLiteral("/elsewhere")),
              QStringLiteral("a_file_name_longer_than_thirty.wok"));
    EXPECT_EQ(list.GetDisplayName(1, QStringLiteral("/elsewhere")), QStringLiteral("/maps/a.wok"));
    EXPECT_EQ(list.GetDisplayName(1, QStringLiteral("/maps")), QStringLiteral("a.wok"));
    // The full path has 43 characters. Keeping the first folder and the last one gives 27; keeping
    // "towns" as well would give 33, over the limit.
    const QString strShort = list.GetDisplayName(2, QStringLiteral("/elsewhere"));
    EXPECT_EQ(strShort, QStringLiteral("/home/.../north/harbour.wok"));
    EXPECT_LE(strShort.size(), 30);
}
