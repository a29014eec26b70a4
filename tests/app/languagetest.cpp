// The interface in English or in Korean: the locale's language at first, View > Language
// at once and at the next start.

#include "editfixture.h"
#include "modalanswers.h"
#include "resource.h"
#include "statusbar.h"
#include "translation.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

// The helpers ask the live widgets anew at each call and keep nothing, so the same call before and
// after a language switch gives the texts of that moment.
class LanguageTest : public EditTest {
protected:
    // The texts come in the order findChildren gives the buttons, and the tests compare whole
    // lists, so the modes in Expected must keep that order and count.
    QStringList ButtonTexts() const {
        QStringList texts;
        for (const QRadioButton* pButton :
             Frame()->m_wndSplitterLeft.GetPane(1, 0)->GetSafeHwnd()->findChildren<QRadioButton*>())
            texts << pButton->text();
        return texts;
    }
    // Reads panes 0 to 3 in order. Pane 0 doubles as the readout of the cell under the mouse, so
    // its text here depends on whether the mouse has moved over the map yet.
    QStringList PaneTexts() const {
        QStringList texts;
        for (int i = 0; i < 4; ++i)
            texts << Frame()->m_wndStatusBar.GetPaneText(i);
        return texts;
    }
    // The texts of the About box's buttons.
    QStringList AboutButtons() const {
        QStringList texts;
        // The handler must be in place before the menu item is triggered, because it runs while
        // the box is open. It fills texts by reference, and its Escape closes the box so that
        // trigger() can return.
        ModalAnswers answers({[&](QWidget* pDialog) {
            for (const QPushButton* pButton : pDialog->findChildren<QPushButton*>())
                texts << pButton->text();
            QTest::keyClick(pDialog, Qt::Key_Escape);
        }});
        MenuItem(ID_APP_ABOUT)->trigger();
        return texts;
    }
};

// One language's texts. Both constants below fill it by position, so a new field needs its text at
// the same place in each of them.
struct Expected {
    QLocale::Language locale;
    QStringList modes;
    QStringList panes;
    QString strEraserTip;
    QString strReadoutTile1;
    QString strUnknown;
    // Compared as the action's raw text: & marks the access key and the shortcut follows the tab,
    // so the Ctrl++ part is the same in both languages.
    QString strZoomIn;
    // A text another window's issue added.
    QString strKeepOtherLayers;
    QString strOk;
};

const Expected english{QLocale::English,
                       {"Attribute -> Tile", "Attribute -> Map", "Tile1 -> Map", "Tile2 -> Map",
                        "Object -> Map", "One tile", "Block"},
                       {"Tile1 number display", "Tile2 number display", "Tile attribute display",
                        "Object number display"},
                       "Eraser",
                       "Tile1 11",
                       "Unknown",
                       "Zoom &In\tCtrl++",
                       "&Keep Other Layers",
                       "OK"};
const Expected korean{
    QLocale::Korean,
    {"타일 속성 -> Tile", "타일 속성 -> Map", "Tile1 -> Map으로 찍기", "Tile2 -> Map으로 찍기",
     "오브젝트 -> Map", "1타일", "타일들"},
    {"Tile1 Number 출력창", "Tile2 Number 출력창", "Tile Attribute 출력창", "Object Number 출력창"},
    "지우개, 현재 선택한 픽셀 정보를 0으로 초기화",
    "타일1번호 11",
    "알 수 없음",
    "확대(&I)\tCtrl++",
    "다른 레이어 유지(&K)",
    "확인"};

TEST_F(LanguageTest, TheLocalesLanguageShowsEverywhere) {
    for (const Expected& expected : {english, korean}) {
        SCOPED_TRACE(QLocale::languageToString(expected.locale).toStdString());
        // Must stand before Start, which is where the language is chosen. No pass picks a language
        // in the menu, so the second pass follows its locale too.
        const LocaleScope locale(expected.locale);
        ASSERT_TRUE(Start({m_folder.file(QStringLiteral("start.wok"))}));
        Idle();
        EXPECT_EQ(ButtonTexts(), expected.modes);
        // Checked before any mouse move, since the readouts below replace the text of pane 0.
        EXPECT_EQ(PaneTexts(), expected.panes);
        EXPECT_EQ(Button(ID_ERASER)->toolTip(), expected.strEraserTip);
        EXPECT_EQ(MenuItem(ID_VIEW_ZOOM_IN)->text(), expected.strZoomIn);
        EXPECT_EQ(MenuItem(ID_KEEP_OTHER_LAYERS)->text(), expected.strKeepOtherLayers);
        EXPECT_EQ(AboutButtons(), QStringList{expected.strOk});
        // The readout of cell (1, 0), Tile1 11, and of a point off the map.
        Mouse(QEvent::MouseMove, CPoint(1, 0), Qt::NoButton);
        EXPECT_EQ(PaneTexts().front(), expected.strReadoutTile1);
        // Two columns past the right edge, in a row that does exist, so only the column puts the
        // point off the map.
        Mouse(QEvent::MouseMove, CPoint(nMapCols + 2, 1), Qt::NoButton);
        EXPECT_EQ(PaneTexts().front(), expected.strUnknown);
    }
}

TEST_F(LanguageTest, ViewLanguageChangesTheTextsAtOnceAndIsRememberedAtTheNextStart) {
    // Stays English through all the starts of this test, so Korean can only come from the menu
    // choice.
    const LocaleScope locale(QLocale::English);
    ASSERT_TRUE(Start({m_folder.file(QStringLiteral("start.wok"))}));
    Idle();
    EXPECT_EQ(ButtonTexts(), english.modes);
    EXPECT_TRUE(MenuItem(ID_VIEW_LANGUAGE_ENGLISH)->isChecked());
    MenuItem(ID_VIEW_LANGUAGE_KOREAN)->trigger();
    EXPECT_EQ(CTranslation::Language(), QStringLiteral("ko"));
    EXPECT_EQ(ButtonTexts(), korean.modes);
    EXPECT_EQ(Button(ID_ERASER)->toolTip(), korean.strEraserTip);
    EXPECT_EQ(MenuItem(ID_VIEW_ZOOM_IN)->text(), korean.strZoomIn);
    EXPECT_TRUE(MenuItem(ID_VIEW_LANGUAGE_KOREAN)->isChecked());
    EXPECT_FALSE(MenuItem(ID_VIEW_LANGUAGE_ENGLISH)->isChecked());

    // An English locale, but Korean as chosen.
    ASSERT_TRUE(Start());
    Idle();
    EXPECT_EQ(ButtonTexts(), korean.modes);
    MenuItem(ID_VIEW_LANGUAGE_ENGLISH)->trigger();
    EXPECT_EQ(ButtonTexts(), english.modes);
    EXPECT_EQ(Button(ID_ERASER)->toolTip(), english.strEraserTip);
    ASSERT_TRUE(Start());
    // The stored choice was Korean until the menu changed it, so this start shows that a later
    // choice replaces an earlier one.
    EXPECT_EQ(CTranslation::Language(), QStringLiteral("en"));
}

} // namespace
