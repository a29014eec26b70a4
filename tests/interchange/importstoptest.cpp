// The import's progress: every step is reported, done out of a total it reaches, and a stop
// asked for at any report writes nothing.

#include "progress.h"
#include "tempfolder.h"
#include "tiledforest.h"
#include "tiledimporter.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Records every report; asks to stop at report nStopAt (from 1), never when 0.
class Recorded : public CProgress {
public:
    // The count starts from 1, so the default of 0 matches no report and the import runs to its
    // end.
    explicit Recorded(int nStopAt = 0) : m_nStopAt(nStopAt) {}
    bool Continue(std::int64_t nDone, std::int64_t nTotal) override {
        // The report is recorded before the answer is worked out, so the one that asks to stop is
        // counted as well.
        reports.emplace_back(nDone, nTotal);
        return int(reports.size()) != m_nStopAt;
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;

private:
    int m_nStopAt;
};

// Hidden files are listed too, so a leftover with a dotted name would also show up as something
// written.
QStringList Files(const QString& strFolder) {
    return QDir(strFolder).entryList(QDir::Files | QDir::Hidden);
}

QByteArray Bytes(const QString& strPath) {
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Imports one map without a progress object, then with one that records, then once more for each
// recorded report with a stop asked for there. The first run is the yardstick: watching may change
// neither the warnings nor the files.
void ExpectStopsCleanlyAtEveryReport(const CImportOptions& options) {
    TempFolder folder;
    WriteForest(folder, QStringLiteral("map.tmx"), 8, 6);
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("alone")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("reported")));
    const QStringList warnings =
        CTiledImporter::Import(folder.file(QStringLiteral("map.tmx")),
                               folder.file(QStringLiteral("alone/level.wok")), options);
    Recorded all;
    EXPECT_EQ(CTiledImporter::Import(folder.file(QStringLiteral("map.tmx")),
                                     folder.file(QStringLiteral("reported/level.wok")), options,
                                     &all),
              warnings);
    // Done counts up to the total, which the last report reaches.
    ASSERT_GE(all.reports.size(), std::size_t(3));
    // Done is the index plus one, so no step may be skipped or reported twice, and it may not pass
    // the total given with it.
    for (std::size_t i = 0; i < all.reports.size(); ++i) {
        EXPECT_EQ(all.reports[i].first, std::int64_t(i + 1));
        EXPECT_LE(all.reports[i].first, all.reports[i].second);
    }
    EXPECT_EQ(all.reports.back().first, all.reports.back().second);
    const QStringList written = Files(folder.file(QStringLiteral("alone")));
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(Files(folder.file(QStringLiteral("reported"))), written);
    for (const QString& strFile : written)
        EXPECT_EQ(Bytes(folder.file(QStringLiteral("reported/") + strFile)),
                  Bytes(folder.file(QStringLiteral("alone/") + strFile)))
            << strFile.toStdString();

    // The last report is included: even when done equals the total, a stop must still leave the
    // folder empty.
    for (int nStop = 1; nStop <= int(all.reports.size()); ++nStop) {
        SCOPED_TRACE(nStop);
        const QString strFolder = folder.file(QStringLiteral("stopped%1").arg(nStop));
        ASSERT_TRUE(QDir().mkpath(strFolder));
        Recorded stop(nStop);
        // A stopped import returns an empty list instead of throwing. An import without warnings
        // returns the same, so the folder check below is what shows that it stopped.
        EXPECT_EQ(CTiledImporter::Import(folder.file(QStringLiteral("map.tmx")),
                                         strFolder + QStringLiteral("/level.wok"), options, &stop),
                  QStringList());
        // A refusal must end the reporting: asked to stop at report 3, the import may not make a
        // fourth.
        EXPECT_EQ(int(stop.reports.size()), nStop);
        EXPECT_EQ(Files(strFolder), QStringList());
    }
}

TEST(ImportStopTest, AWholeImportReportsEachStepAndStopsAtAnyWithNothingWritten) {
    ExpectStopsCleanlyAtEveryReport({});
}

TEST(ImportStopTest, AnImportInPartsReportsEachStepAndStopsAtAnyWithNothingWritten) {
    CImportOptions options;
    // The map is 8 x 6 cells. The split is the one option changed from its defaults, so both tests
    // run the same checks.
    options.split = QSize(2, 1);
    ExpectStopsCleanlyAtEveryReport(options);
}

} // namespace
