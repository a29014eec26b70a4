// The progress of long work: no dialog for the first half second, then a modal one whose
// Cancel stops the work.

#include "progressdlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QProgressDialog* ShownProgress() {
    return qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
}

TEST(ProgressDlgTest, TheDialogShowsAfterHalfASecondAndCancelStopsTheWork) {
    EXPECT_FALSE(CProgressDlg::IsAnyRunning());
    {
        CProgressDlg progress(QStringLiteral("Counting..."));
        QElapsedTimer started;
        started.start();
        EXPECT_TRUE(CProgressDlg::IsAnyRunning());
        // Work that reports often: nothing shows while it is short.
        while (started.elapsed() < CProgressDlg::nShowAfterMs - 100) {
            ASSERT_TRUE(progress.Continue(1, 10));
            ASSERT_EQ(ShownProgress(), nullptr);
        }
        while (started.elapsed() <= CProgressDlg::nShowAfterMs)
            QTest::qSleep(10);
        EXPECT_TRUE(progress.Continue(4, 10));
        QProgressDialog* pDialog = ShownProgress();
        ASSERT_NE(pDialog, nullptr);
        EXPECT_TRUE(pDialog->isVisible());
        EXPECT_EQ(pDialog->labelText(), QStringLiteral("Counting..."));
        EXPECT_EQ(pDialog->value() * 10, pDialog->maximum() * 4);
        EXPECT_FALSE(progress.WasCancelled());

        QPushButton* pCancel = pDialog->findChild<QPushButton*>();
        ASSERT_NE(pCancel, nullptr);
        EXPECT_EQ(pCancel->text(), QStringLiteral("Cancel"));
        QTest::mouseClick(pCancel, Qt::LeftButton);
        EXPECT_FALSE(progress.Continue(5, 10));
        EXPECT_TRUE(progress.WasCancelled());
        // Once stopped, it stays so.
        EXPECT_FALSE(progress.Continue(6, 10));
    }
    EXPECT_FALSE(CProgressDlg::IsAnyRunning());
    EXPECT_EQ(ShownProgress(), nullptr);
}

} // namespace
