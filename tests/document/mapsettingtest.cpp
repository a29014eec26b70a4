/*
 * Drives the map settings dialog as a user would and checks what it shows, refuses and stores.
 * DoModal returns once the dialog is closed, so a test first queues its answers in a ModalAnswers:
 * callbacks that run while a window is open, to type, click or read, in the order the windows are
 * expected. InSettings confirms the dialog after its callback unless its last argument is false.
 * After DoModal the tests check its result, that no window came unexpected, and the members of the
 * CMapSetting. The fixture gives each test an application, and a temporary folder as the current
 * one.
 */
#include "mapsetting.h"

#include "currentfolder.h"
#include "frameworkids.h"
#include "newmapfixture.h"
#include "tempfolder.h"
#include "winapp.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using S = CMapSetting;

// The edits in exchange order, with what each shows on opening.
const struct {
    int nID;
    const char* pszDefault;
} exchangeOrder[] = {
    {S::IDC_TILE_COLS, "18"},        {S::IDC_TILE_ROWS, "14"},  {S::IDC_MAP_COLS, "25"},
    {S::IDC_MAP_ROWS, "30"},         {S::IDC_CELL_WIDTH, "32"}, {S::IDC_CELL_HEIGHT, "32"},
    {S::IDC_WALLPAPER_ALPHA, "128"},
};

// The members of the seven fields, by edit.
std::map<int, int> FieldValues(const CMapSetting& setting) {
    // Returned by value, so a snapshot taken before the dialog opens can be compared with the
    // members after it.
    return {{S::IDC_TILE_COLS, setting.m_shape.nTileCols},
            {S::IDC_TILE_ROWS, setting.m_shape.nTileRows},
            {S::IDC_MAP_COLS, setting.m_shape.nMapCols},
            {S::IDC_MAP_ROWS, setting.m_shape.nMapRows},
            {S::IDC_CELL_WIDTH, setting.m_shape.nCellWidth},
            {S::IDC_CELL_HEIGHT, setting.m_shape.nCellHeight},
            {S::IDC_WALLPAPER_ALPHA, setting.m_nWallpaperAlpha}};
}

class MapSettingTest : public testing::Test {
protected:
    // The wallpaper chooser moves the current folder, which belongs to the whole process, so the
    // old one is noted here and put back for the tests that follow.
    void SetUp() override {
        m_strFolderBefore = CCurrentFolder::Get();
        CCurrentFolder::Set(m_folder.path());
    }
    // Runs before m_folder is destroyed, so the process does not stay in a folder about to go
    // away.
    void TearDown() override { CCurrentFolder::Set(m_strFolderBefore); }

    CWinApp m_app{NewMapResources()};
    TempFolder m_folder;
    CString m_strFolderBefore;
};

} // namespace

TEST_F(MapSettingTest, OpensWithItsOwnValuesEveryTimeAndConfirmsThem) {
    // A fresh CMapSetting is used for each opening. The second must show 25 and 128 although the
    // first was confirmed with 3 and 200, so nothing may be kept between objects.
    for (int nOpening = 0; nOpening < 2; ++nOpening) {
        SCOPED_TRACE(nOpening);
        CMapSetting setting;
        std::vector<QString> shown;
        ModalAnswers answers({InSettings([&](const SettingsDialog& dialog) {
            for (const auto& field : exchangeOrder)
                shown.push_back(dialog.Edit(field.nID)->text());
            // Changed values that the next opening must not show.
            dialog.Type(S::IDC_MAP_COLS, QStringLiteral("3"));
            dialog.Type(S::IDC_WALLPAPER_ALPHA, QStringLiteral("200"));
        })});
        EXPECT_EQ(setting.DoModal(), IDOK);
        EXPECT_EQ(answers.Unexpected(), 0);
        // Checked with ASSERT because the loop below uses the indices of shown on exchangeOrder.
        ASSERT_EQ(shown.size(), std::size(exchangeOrder));
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], QString::fromLatin1(exchangeOrder[i].pszDefault)) << i;
        EXPECT_EQ(setting.m_shape.nTileCols, 18);
        EXPECT_EQ(setting.m_shape.nTileRows, 14);
        EXPECT_EQ(setting.m_shape.nMapCols, 3);
        EXPECT_EQ(setting.m_shape.nMapRows, 30);
        EXPECT_EQ(setting.m_shape.nCellWidth, 32);
        EXPECT_EQ(setting.m_shape.nCellHeight, 32);
        EXPECT_EQ(setting.m_nWallpaperAlpha, 200);
        // White is the key colour as long as no picker was opened; opening one makes it green or
        // the colour picked.
        EXPECT_EQ(setting.m_clrTileKey, RGB(255, 255, 255));
        EXPECT_TRUE(setting.m_strWallpaperPath.isEmpty());
    }
}

TEST_F(MapSettingTest, ShowsItsControlsWhereTheTemplatePutsThem) {
    enum Kind { label, edit, button, group };
    const struct {
        Kind nKind;
        int nID; // 0: none
        const char* pszText;
        // In dialog units, as are the 124 by 137 of the whole dialog; the widgets themselves are
        // measured in pixels.
        int x, y, cx, cy;
    } expected[] = {
        {label, 0, "Tile total rect", 14, 27, 42, 8},
        {edit, S::IDC_TILE_COLS, "18", 68, 25, 16, 12},
        {edit, S::IDC_TILE_ROWS, "14", 95, 25, 16, 12},
        {label, 0, "x", 88, 28, 8, 8},
        {label, 0, "Cell pixel size", 14, 43, 48, 8},
        {edit, S::IDC_CELL_WIDTH, "32", 68, 41, 16, 12},
        {edit, S::IDC_CELL_HEIGHT, "32", 95, 41, 16, 12},
        {label, 0, "x", 88, 44, 8, 8},
        {label, 0, "Map total rect", 14, 59, 47, 8},
        {edit, S::IDC_MAP_COLS, "25", 68, 57, 16, 12},
        {edit, S::IDC_MAP_ROWS, "30", 95, 57, 16, 12},
        {label, 0, "x", 88, 60, 8, 8},
        {button, IDOK, "완료", 84, 96, 32, 33},
        {label, 0, "χ", 69, 14, 10, 8},
        {label, 0, "ｙ", 96, 14, 10, 8},
        {button, S::IDC_LOAD_WALLPAPER, "맵 벽지 불러오기", 9, 102, 72, 11},
        {label, 0, "벽지 투명도", 10, 116, 42, 8},
        {group, 0, "필수 입력 사항", 8, 6, 109, 81},
        {group, 0, "도움 배경 벽지", 7, 92, 76, 37},
        {edit, S::IDC_WALLPAPER_ALPHA, "128", 56, 115, 25, 12},
        {button, S::IDC_PICK_KEY_COLOR, "타일 투명색 지정", 12, 73, 101, 10},
    };
    CMapSetting setting;
    struct Seen {
        Kind nKind;
        QString strText;
        QRectF rectDu;
    };
    // Filled while the dialog is open, since its widgets can be read only then. After DoModal the
    // kept pointers are compared but not followed.
    std::vector<Seen> seen;
    QSize size;
    Qt::WindowFlags flags;
    QFont font;
    std::vector<QWidget*> tabChain;
    QWidget* pFirstEdit = nullptr;
    std::vector<QWidget*> tabExpected;
    ModalAnswers answers({InSettings(
        [&](const SettingsDialog& dialog) {
            QWidget* pWidget = dialog.Widget();
            size = pWidget->size();
            flags = pWidget->windowFlags();
            font = pWidget->font();
            // Back into dialog units through the dialog's own size in them.
            const double dX = pWidget->width() / 124.0;
            const double dY = pWidget->height() / 137.0;
            for (QObject* pChild : pWidget->children()) {
                auto* pControl = qobject_cast<QWidget*>(pChild);
                if (pControl == nullptr)
                    continue;
                const QRect r = pControl->geometry();
                // With a dialog 248 pixels wide dX is 2, so an edit at pixel 136 counts as unit
                // 68.
                const QRectF rectDu(r.x() / dX, r.y() / dY, r.width() / dX, r.height() / dY);
                if (auto* pLabel = qobject_cast<QLabel*>(pControl))
                    seen.push_back({label, pLabel->text(), rectDu});
                else if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
                    seen.push_back({edit, pEdit->text(), rectDu});
                else if (auto* pButton = qobject_cast<QPushButton*>(pControl))
                    seen.push_back({button, pButton->text(), rectDu});
                else if (auto* pGroup = qobject_cast<QGroupBox*>(pControl))
                    seen.push_back({group, pGroup->title(), rectDu});
            }
            // This order differs from exchangeOrder: the cell size comes before the map size, and
            // the OK and wallpaper buttons come before the alpha edit.
            for (const int nID :
                 {int(S::IDC_TILE_COLS), int(S::IDC_TILE_ROWS), int(S::IDC_CELL_WIDTH),
                  int(S::IDC_CELL_HEIGHT), int(S::IDC_MAP_COLS), int(S::IDC_MAP_ROWS), IDOK,
                  int(S::IDC_LOAD_WALLPAPER), int(S::IDC_WALLPAPER_ALPHA),
                  int(S::IDC_PICK_KEY_COLOR)})
                tabExpected.push_back(dialog.Dialog()->GetControl(nID));
            pFirstEdit = dialog.Edit(S::IDC_TILE_COLS);
            QWidget* p = pFirstEdit;
            // The focus chain is a ring that also holds widgets Tab does not stop at. The walk
            // ends when it is back at the first edit, and the cap of 30 ends it should it not get
            // there.
            do {
                if (p->focusPolicy() & Qt::TabFocus)
                    tabChain.push_back(p);
                p = p->nextInFocusChain();
            } while (p != pFirstEdit && tabChain.size() < 30);
        },
        false)});
    // The callback was queued with false, so the dialog is left without confirming.
    EXPECT_EQ(setting.DoModal(), IDCANCEL);
    EXPECT_EQ(answers.Unexpected(), 0);

    // Equal counts plus a match for each expected entry rule out an extra control. Text alone
    // cannot tell controls apart, as three labels read x, so kind, place and size must fit too.
    EXPECT_EQ(seen.size(), std::size(expected));
    for (const auto& e : expected) {
        SCOPED_TRACE(e.pszText);
        const QString strText = QString::fromUtf8(e.pszText);
        const auto it = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) {
            // A position is rounded to whole pixels, which can shift it by a fraction of a unit,
            // hence the tolerance of one.
            const auto near = [](double a, int b) { return std::abs(a - b) <= 1.0; };
            return s.nKind == e.nKind && s.strText == strText && near(s.rectDu.x(), e.x) &&
                   near(s.rectDu.y(), e.y) && near(s.rectDu.width(), e.cx) &&
                   near(s.rectDu.height(), e.cy);
        });
        EXPECT_NE(it, seen.end());
    }
    // No caption bar, a sizing border, the template's font.
    EXPECT_FALSE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::FramelessWindowHint);
    EXPECT_EQ(font.family(), QStringLiteral("System"));
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_GT(size.width(), 124);
    // Tab walks the template order; labels and group boxes take no focus.
    EXPECT_EQ(tabChain, tabExpected);
}

TEST_F(MapSettingTest, RefusesEntriesOutOfRangeOrNotIntegersAndKeepsWhatCameBefore) {
    const QString strNoInteger = QStringLiteral("Please enter an integer.");
    const auto between = [](int nMin, int nMax) {
        return QStringLiteral("Please enter an integer between %1 and %2.").arg(nMin).arg(nMax);
    };
    struct Case {
        int nID;
        const char* pszTyped;
        QString strMessage; // empty: accepted
    } cases[] = {
        {S::IDC_TILE_COLS, "129", between(0, 128)},
        {S::IDC_TILE_COLS, "-1", between(0, 128)},
        {S::IDC_TILE_ROWS, "129", between(0, 128)},
        {S::IDC_TILE_ROWS, "0", {}},
        {S::IDC_MAP_COLS, "513", between(0, 512)},
        {S::IDC_MAP_COLS, "512", {}},
        {S::IDC_MAP_ROWS, "-5", between(0, 512)},
        {S::IDC_MAP_ROWS, "0", {}},
        {S::IDC_CELL_WIDTH, "7", between(8, 128)},
        {S::IDC_CELL_WIDTH, "129", between(8, 128)},
        {S::IDC_CELL_WIDTH, "8", {}},
        {S::IDC_CELL_HEIGHT, "7", between(8, 128)},
        {S::IDC_CELL_HEIGHT, "128", {}},
        {S::IDC_WALLPAPER_ALPHA, "63", between(64, 255)},
        {S::IDC_WALLPAPER_ALPHA, "256", between(64, 255)},
        {S::IDC_WALLPAPER_ALPHA, "64", {}},
        {S::IDC_WALLPAPER_ALPHA, "255", {}},
        {S::IDC_MAP_ROWS, "abc", strNoInteger},
        {S::IDC_CELL_WIDTH, "", strNoInteger},
        {S::IDC_WALLPAPER_ALPHA, "1 2", strNoInteger},
        {S::IDC_TILE_COLS, "99999999999", between(0, 128)},
    };
    // Every field gets a new valid value; the one under test gets its text. Fields before it
    // in the exchange must hold their new values, the ones after it their old ones.
    const std::map<int, std::pair<const char*, int>> newValues = {
        {S::IDC_TILE_COLS, {"5", 5}},         {S::IDC_TILE_ROWS, {"6", 6}},
        {S::IDC_MAP_COLS, {"7", 7}},          {S::IDC_MAP_ROWS, {"9", 9}},
        {S::IDC_CELL_WIDTH, {"10", 10}},      {S::IDC_CELL_HEIGHT, {"11", 11}},
        {S::IDC_WALLPAPER_ALPHA, {"99", 99}},
    };
    // The bounds belong to the range: 0 and 512, 8 and 128, 64 and 255 go through, while values
    // just outside, such as 513, 7 and 256, do not. 99999999999 is an integer, so it gets the
    // range message although it does not fit in an int.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nID << " <- \"" << c.pszTyped << '"');
        CMapSetting setting;
        const std::map<int, int> oldValues = FieldValues(setting);
        ShownMessage shown;
        QWidget* pFocus = nullptr;
        QWidget* pFaulty = nullptr;
        // An accepted entry needs one answer; a refused one also brings up a message and then the
        // dialog again, so the list is built step by step.
        std::vector<ModalAnswers::Answer> steps{InSettings([&](const SettingsDialog& dialog) {
            for (const auto& [nID, value] : newValues)
                dialog.Type(nID, QString::fromLatin1(nID == c.nID ? c.pszTyped : value.first));
            pFaulty = dialog.Edit(c.nID);
        })};
        if (!c.strMessage.isEmpty()) {
            steps.push_back(ClickButton(QMessageBox::Ok, &shown));
            // Still open, with the faulty field in focus: leave it.
            steps.push_back(InSettings(
                [&](const SettingsDialog& dialog) { pFocus = dialog.Widget()->focusWidget(); },
                false));
        }
        ModalAnswers answers(std::move(steps));
        const int nResult = setting.DoModal();
        EXPECT_EQ(answers.Unexpected(), 0);
        EXPECT_EQ(nResult, c.strMessage.isEmpty() ? IDOK : IDCANCEL);
        // Stays empty when no message was shown, so an accepted case compares empty with empty.
        EXPECT_EQ(shown.strText, c.strMessage);
        if (!c.strMessage.isEmpty()) {
            EXPECT_EQ(shown.strCaption, QStringLiteral("Tarvel"));
            EXPECT_EQ(pFocus, pFaulty);
        }
        const std::map<int, int> now = FieldValues(setting);
        bool bBefore = true;
        // Walks the fields as the dialog stores them. With 513 for the map columns, the tile grid
        // has become 5 and 6, the columns hold 513, and rows, cell size and alpha keep 30, 32, 32
        // and 128. The fields stored so far keep their values even though the dialog ended with
        // IDCANCEL.
        for (const auto& field : exchangeOrder) {
            const int nID = field.nID;
            if (nID == c.nID) {
                bBefore = false;
                // A value out of range is already in the member, a text that is no
                // integer is not.
                if (c.strMessage.isEmpty() || c.strMessage != strNoInteger) {
                    // (held as the nearest int when it does not fit in one)
                    const qlonglong nTyped = QString::fromLatin1(c.pszTyped).toLongLong();
                    // 99999999999 is parsed in 64 bits and clamped to INT_MAX, 2147483647, while
                    // an ordinary value such as 513 passes through unchanged.
                    EXPECT_EQ(now.at(nID), std::clamp<qlonglong>(nTyped, INT_MIN, INT_MAX)) << nID;
                } else {
                    EXPECT_EQ(now.at(nID), oldValues.at(nID)) << nID;
                }
                continue;
            }
            // When no message came, the fields after the tested one were stored as well.
            const bool bExchanged = bBefore || c.strMessage.isEmpty();
            EXPECT_EQ(now.at(nID), bExchanged ? newValues.at(nID).second : oldValues.at(nID))
                << nID;
        }
    }
}

TEST_F(MapSettingTest, ATilesetOfMoreThan255TilesIsRefusedWithItsNumbers) {
    struct Case {
        const char* pszCols;
        const char* pszRows;
        const char* pszNumbers; // empty: accepted
    } cases[] = {
        {"16", "16", "16 x 16 = 256"},
        {"128", "128", "128 x 128 = 16384"},
        {"2", "128", "2 x 128 = 256"},
        {"15", "17", ""},
        {"1", "128", ""},
        {"0", "128", ""},
    };
    // Each side lies within 0 to 128, so it is the product that decides: 15 x 17 = 255 is the most
    // that passes, 256 is refused, and 0 x 128 gives no tiles and passes.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pszCols << " x " << c.pszRows);
        CMapSetting setting;
        const bool bRefused = *c.pszNumbers != '\0';
        ShownMessage shown;
        bool bStillOpen = false;
        std::vector<ModalAnswers::Answer> steps{InSettings([&](const SettingsDialog& dialog) {
            dialog.Type(S::IDC_TILE_COLS, QString::fromLatin1(c.pszCols));
            dialog.Type(S::IDC_TILE_ROWS, QString::fromLatin1(c.pszRows));
        })};
        if (bRefused) {
            steps.push_back(ClickButton(QMessageBox::Ok, &shown));
            // Still open: a grid of 255 tiles then goes through.
            steps.push_back(InSettings([&](const SettingsDialog& dialog) {
                bStillOpen = dialog.Widget()->isVisible();
                dialog.Type(S::IDC_TILE_COLS, QStringLiteral("15"));
                dialog.Type(S::IDC_TILE_ROWS, QStringLiteral("17"));
            }));
        }
        ModalAnswers answers(std::move(steps));
        EXPECT_EQ(setting.DoModal(), IDOK);
        EXPECT_EQ(answers.Unexpected(), 0);
        // Three answers are the first confirmation, the message box and the second confirmation.
        EXPECT_EQ(answers.Answered(), bRefused ? 3 : 1);
        if (bRefused) {
            EXPECT_TRUE(bStillOpen);
            // The whole product, such as 16 x 16 = 256, takes the place of %1, not just the count.
            EXPECT_EQ(shown.strText,
                      QStringLiteral("타일갯수가 너무 많습니다.\n"
                                     "한픽셀에 저장될수 있는 최대 타일갯수는 255개 입니다.\n"
                                     "현재 설정된 타일 갯수는 %1개로 설정되어있습니다.")
                          .arg(QString::fromLatin1(c.pszNumbers)));
            EXPECT_EQ(shown.strCaption, QStringLiteral("Tarvel"));
            EXPECT_EQ(shown.nIcon, QMessageBox::Warning);
            EXPECT_EQ(shown.buttons, QMessageBox::Ok);
            EXPECT_EQ(setting.m_shape.nTileCols * setting.m_shape.nTileRows, 255);
        } else {
            EXPECT_EQ(setting.m_shape.nTileCols, QString::fromLatin1(c.pszCols).toInt());
            EXPECT_EQ(setting.m_shape.nTileRows, QString::fromLatin1(c.pszRows).toInt());
        }
    }
}

TEST_F(MapSettingTest, EnterConfirmsAsTheButtonDoesAndEscapeCancels) {
    {
        CMapSetting setting;
        ShownMessage shown;
        // Plain callbacks instead of InSettings, which would confirm the dialog by itself; here
        // the key press has to do it. 16 x 16 is refused, which shows that Enter goes through the
        // tile check, and 16 x 2 = 32 then passes.
        ModalAnswers answers({[](QWidget* pWidget) {
                                  const SettingsDialog dialog(pWidget);
                                  dialog.Type(S::IDC_TILE_COLS, QStringLiteral("16"));
                                  dialog.Type(S::IDC_TILE_ROWS, QStringLiteral("16"));
                                  QTest::keyClick(dialog.Edit(S::IDC_TILE_ROWS), Qt::Key_Return);
                              },
                              ClickButton(QMessageBox::Ok, &shown),
                              [](QWidget* pWidget) {
                                  const SettingsDialog dialog(pWidget);
                                  dialog.Type(S::IDC_TILE_ROWS, QStringLiteral("2"));
                                  // Key_Enter is the keypad's key and Key_Return the main one;
                                  // both are pressed in an edit, not on the button.
                                  QTest::keyClick(dialog.Edit(S::IDC_MAP_COLS), Qt::Key_Enter);
                              }});
        EXPECT_EQ(setting.DoModal(), IDOK);
        EXPECT_EQ(answers.Unexpected(), 0);
        EXPECT_TRUE(shown.strText.contains(QStringLiteral("16 x 16 = 256")));
        EXPECT_EQ(setting.m_shape.nTileRows, 2);
    }
    CMapSetting setting;
    ModalAnswers answers({InSettings(
        [](const SettingsDialog& dialog) { dialog.Type(S::IDC_MAP_COLS, QStringLiteral("9")); },
        false)});
    EXPECT_EQ(setting.DoModal(), IDCANCEL);
    EXPECT_EQ(answers.Unexpected(), 0);
}

TEST_F(MapSettingTest, TheKeyColourIsWhatThePickerHoldsAtItsEndStartingFromGreen) {
    struct Case {
        const char* pszName;
        QDialogButtonBox::StandardButton button;
        // Left as {}, the colour is invalid and the picker keeps the one it opened with.
        QColor clrChosen;
        COLORREF clrKey;
    } cases[] = {
        {"cancelled", QDialogButtonBox::Cancel, {}, RGB(0, 255, 0)},
        {"cancelled after choosing", QDialogButtonBox::Cancel, QColor(255, 0, 255), RGB(0, 255, 0)},
        {"green kept", QDialogButtonBox::Ok, {}, RGB(0, 255, 0)},
        {"magenta chosen", QDialogButtonBox::Ok, QColor(255, 0, 255), RGB(255, 0, 255)},
        {"dark red chosen", QDialogButtonBox::Ok, QColor(128, 0, 0), RGB(128, 0, 0)},
    };
    // The second picker decides. Cancelled, it leaves its starting green, not the blue the first
    // picker confirmed, and a colour chosen before cancelling is dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CMapSetting setting;
        // Sized at once because the answers are given pointers to its elements, which growing the
        // vector could invalidate.
        std::vector<QColor> shownAtStart(2);
        // Picked twice: the second picker starts from green again, not from the first's end.
        ModalAnswers answers(
            {InSettings([](const SettingsDialog& dialog) {
                 // Each click returns once its picker is closed, so the two picker answers are
                 // used up while this callback is still running, and the dialog is confirmed after
                 // them.
                 dialog.Click(S::IDC_PICK_KEY_COLOR);
                 dialog.Click(S::IDC_PICK_KEY_COLOR);
             }),
             AnswerPicker(QDialogButtonBox::Ok, &shownAtStart[0], QColor(0, 0, 255)),
             AnswerPicker(c.button, &shownAtStart[1], c.clrChosen)});
        EXPECT_EQ(setting.DoModal(), IDOK);
        EXPECT_EQ(answers.Unexpected(), 0);
        EXPECT_EQ(answers.Answered(), 3);
        EXPECT_EQ(shownAtStart[0], QColor(0, 255, 0));
        EXPECT_EQ(shownAtStart[1], QColor(0, 255, 0));
        EXPECT_EQ(setting.m_clrTileKey, c.clrKey);
    }
}

TEST_F(MapSettingTest, TheWallpaperButtonTakesTheBareNameAndChangesNothingElse) {
    // A subfolder, so that a change of the current folder can be told from none.
    const QString strOther = m_folder.file(QStringLiteral("walls"));
    ASSERT_TRUE(QDir().mkpath(strOther));
    // Any file will do: nothing is loaded yet.
    m_folder.write(QStringLiteral("walls/stone wall.png"), "not even an image");
    struct Case {
        bool bChosen;
        QString strName;
        QString strFolder;
    } cases[] = {
        {true, QStringLiteral("stone wall.png"), strOther},
        {false, {}, m_folder.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bChosen);
        // The first case leaves the process in walls, so each case starts from the outer folder
        // again.
        CCurrentFolder::Set(m_folder.path());
        CMapSetting setting;
        std::vector<QString> before, after;
        const auto texts = [](const SettingsDialog& dialog, std::vector<QString>& into) {
            for (const auto& field : exchangeOrder)
                into.push_back(dialog.Edit(field.nID)->text());
        };
        ModalAnswers answers(
            {InSettings([&](const SettingsDialog& dialog) {
                 // The texts are read before and after the click within one callback, so the
                 // chooser has closed by the second reading; the seven edits must show the same.
                 texts(dialog, before);
                 dialog.Click(S::IDC_LOAD_WALLPAPER);
                 texts(dialog, after);
             }),
             c.bChosen ? ChooseFile(strOther + QStringLiteral("/stone wall.png")) : PressEscape()});
        EXPECT_EQ(setting.DoModal(), IDOK);
        EXPECT_EQ(answers.Unexpected(), 0);
        EXPECT_EQ(answers.Answered(), 2);
        // A chosen file stores its name without the folder, and the current folder moves to where
        // it lies; after Escape the name is empty and the folder has not moved.
        EXPECT_EQ(setting.m_strWallpaperPath, c.strName);
        // Canonical paths, because a temporary folder can be reached through a symbolic link and
        // then has two spellings.
        EXPECT_EQ(QFileInfo(CCurrentFolder::Get()).canonicalFilePath(),
                  QFileInfo(c.strFolder).canonicalFilePath());
        EXPECT_EQ(before, after);
    }
}
