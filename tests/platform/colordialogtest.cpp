/*
 * Runs the modal colour dialog with a scripted answer and checks the result code and the colour
 * read back. DoModal does not return until the dialog closes, so the ModalAnswers object is set up
 * before it. The answer writes the colour the dialog opened with into shown, while GetColor is
 * read after closing.
 */
#include "colordialog.h"

#include "frameworkids.h"
#include "modalanswers.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(ColorDialog, OpensWithTheInitialColourAndKeepsItUnlessOneIsChosen) {
    struct Case {
        const char* pszName;
        QDialogButtonBox::StandardButton button;
        QColor clrChosen;
        int nResult;
        COLORREF clrResult;
    } cases[] = {
        {"cancelled untouched", QDialogButtonBox::Cancel, {}, IDCANCEL, RGB(0, 255, 0)},
        {"cancelled after choosing", QDialogButtonBox::Cancel, QColor(255, 0, 0), IDCANCEL,
         RGB(0, 255, 0)},
        {"confirmed untouched", QDialogButtonBox::Ok, {}, IDOK, RGB(0, 255, 0)},
        // Red in the low byte.
        {"confirmed red", QDialogButtonBox::Ok, QColor(255, 0, 0), IDOK, 0x000000FF},
        {"confirmed", QDialogButtonBox::Ok, QColor(0x12, 0x34, 0x56), IDOK, 0x00563412},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CColorDialog dialog(RGB(0, 255, 0), CC_FULLOPEN);
        QColor shown;
        ModalAnswers answers({AnswerPicker(c.button, &shown, c.clrChosen)});
        EXPECT_EQ(dialog.DoModal(), c.nResult);
        EXPECT_EQ(answers.Answered(), 1);
        EXPECT_EQ(answers.Unexpected(), 0);
        EXPECT_EQ(shown, QColor(0, 255, 0));
        EXPECT_EQ(dialog.GetColor(), c.clrResult);
    }
}

TEST(ColorDialog, EscapeCancelsAndAnInitialColourIsShownAsItIs) {
    // A COLORREF holds red in its low byte, so 0x00563412 is red 0x12, green 0x34 and blue 0x56.
    // Swapped channels would make the QColor comparison below fail.
    CColorDialog dialog(0x00563412);
    QColor shown;
    ModalAnswers answers({[&](QWidget* pDialog) {
        shown = static_cast<QColorDialog*>(pDialog)->currentColor();
        QTest::keyClick(pDialog, Qt::Key_Escape);
    }});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(answers.Unexpected(), 0);
    EXPECT_EQ(shown, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(dialog.GetColor(), 0x00563412u);
}
