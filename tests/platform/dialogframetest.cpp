/*
 * Opens small dialogs built from templates and checks their frame, cursor, stacking, focus and
 * position. Inspect returns an answer that ModalAnswers runs while DoModal is blocking; it looks
 * at the live window, copies what it finds into a ShownDialog and ends with Escape. That is why
 * the tests expect IDCANCEL, and why they judge the copied values only after DoModal has returned.
 * The resources are built once and shared by the tests, each of which makes its own application
 * object before its dialogs.
 */
#include "dialog.h"

#include "frameworkids.h"
#include "modalanswers.h"
#include "winapp.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr UINT IDD_CAPTIONED = 310;
constexpr int IDC_FIRST = 1000;
constexpr int IDC_SECOND = 1001;

// Two edits on a group box that comes after them in the template, as dialog editors
// leave it.
CDialogTemplate FramedTemplate(DWORD dwStyle) {
    CDialogTemplate dialog{
        QStringLiteral("Framed"),
        QStringLiteral("Sans"),
        9,
        {100, 60},
        {{CDialogControl::edit, IDC_FIRST, {}, {10, 12, 50, 24}},
         {CDialogControl::edit, IDC_SECOND, {}, {10, 28, 50, 40}},
         {CDialogControl::defaultButton, IDOK, QStringLiteral("OK"), {60, 40, 95, 54}},
         {CDialogControl::groupBox, -1, QStringLiteral("Both"), {4, 2, 56, 46}}}};
    dialog.dwStyle = dwStyle;
    return dialog;
}

const CResourceTables& FramedResources() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every application object made from it.
    static const CResourceTables resources = [] {
        CResourceTables res;
        res.strings[AFX_IDS_APP_TITLE] = QStringLiteral("Tarvel");
        // Passes the style of a default-made template, so this dialog shows what a template gets
        // when it names no style.
        res.dialogs[IDD_CAPTIONED] = FramedTemplate(CDialogTemplate().dwStyle);
        return res;
    }();
    return resources;
}

struct ShownDialog {
    Qt::WindowFlags flags;
    QRect rectFrame;
    // The cursor over the middle of the right edge, the bottom-right corner and the middle.
    Qt::CursorShape nCursorAtEdge = Qt::ArrowCursor;
    Qt::CursorShape nCursorAtCorner = Qt::ArrowCursor;
    Qt::CursorShape nCursorInside = Qt::ArrowCursor;
    // Pixels of the left and the right edge, and of the window's background.
    QColor clrLeftEdge, clrRightEdge, clrBackground;
    QSize size;
    QSize sizeAfterResize;
    QString strGroupTitle;
    // This flag and the next start with the values the group box test rejects, so the test cannot
    // pass if the answer never ran.
    bool bGroupUnderEdits = false;
    bool bGroupTakesMouse = true;
    QWidget* pFocusAfterClick = nullptr;
    QWidget* pFirstEdit = nullptr;
    QWidget* pSecondEdit = nullptr;
    QWidget* pFocusAfterTab = nullptr;
};

// Looks at the open dialog, clicks into its second edit (which lies on the group box),
// presses Tab, tries to make it larger, and leaves it with Escape.
ModalAnswers::Answer Inspect(CDialog* pDialog, ShownDialog* pShown) {
    return [pDialog, pShown](QWidget* pWidget) {
        pShown->flags = pWidget->windowFlags();
        pShown->size = pWidget->size();
        pShown->rectFrame = pWidget->frameGeometry();
        const int w = pWidget->width();
        const int h = pWidget->height();
        // The mouse has to move to the point first, since a dialog that resizes from its own
        // border chooses its cursor by position.
        const auto cursorAt = [pWidget](QPoint point) {
            QTest::mouseMove(pWidget, point);
            return pWidget->cursor().shape();
        };
        pShown->nCursorAtEdge = cursorAt(QPoint(w - 2, h / 2));
        pShown->nCursorAtCorner = cursorAt(QPoint(w - 1, h - 1));
        pShown->nCursorInside = cursorAt(QPoint(w / 2 + 1, 3 * h / 4));
        // grab() renders the widget itself without the window manager's frame, so a border found
        // in the outermost columns was drawn by the dialog.
        const QImage picture = pWidget->grab().toImage();
        pShown->clrLeftEdge = picture.pixelColor(0, h / 2);
        pShown->clrRightEdge = picture.pixelColor(w - 1, h / 2);
        pShown->clrBackground = pWidget->palette().color(QPalette::Window);
        auto* pGroup = pWidget->findChild<QGroupBox*>();
        pShown->strGroupTitle = pGroup->title();
        pShown->pFirstEdit = pDialog->GetControl(IDC_FIRST);
        pShown->pSecondEdit = pDialog->GetControl(IDC_SECOND);
        // Qt keeps child widgets in stacking order with the topmost last, so a lower index means
        // lying further below. Children that are not widgets are left out.
        const QWidgetList children = [&] {
            QWidgetList list;
            for (QObject* pChild : pWidget->children()) {
                if (pChild->isWidgetType())
                    list << static_cast<QWidget*>(pChild);
            }
            return list;
        }();
        pShown->bGroupUnderEdits =
            children.indexOf(pGroup) < children.indexOf(pShown->pFirstEdit) &&
            children.indexOf(pGroup) < children.indexOf(pShown->pSecondEdit);
        pShown->bGroupTakesMouse = !pGroup->testAttribute(Qt::WA_TransparentForMouseEvents);
        const QPoint ptInSecond = pShown->pSecondEdit->geometry().center();
        // Looks up the widget a real mouse would hit. childAt() passes over widgets that are
        // transparent for the mouse, so a group box that took clicks would be found here in place
        // of the edit. Clicking the edit directly would hide that, because QTest delivers the
        // event to whichever widget it is given.
        QWidget* pUnder = pWidget->childAt(ptInSecond);
        QTest::mouseClick(pUnder != nullptr ? pUnder : pWidget, Qt::LeftButton, {},
                          pUnder != nullptr ? pUnder->mapFrom(pWidget, ptInSecond) : ptInSecond);
        pShown->pFocusAfterClick = pWidget->focusWidget();
        QTest::keyClick(pShown->pSecondEdit, Qt::Key_Tab);
        pShown->pFocusAfterTab = pWidget->focusWidget();
        // Asks for 40 x 30 more pixels. Whether the size read back has changed tells a sizable
        // dialog from a fixed one.
        pWidget->resize(pShown->size + QSize(40, 30));
        pShown->sizeAfterResize = pWidget->size();
        // Must come last, as it ends the modal loop and everything above needs the open window.
        QTest::keyClick(pWidget, Qt::Key_Escape);
    };
}

} // namespace

TEST(DialogFrame, AGroupBoxFramesItsControlsWithoutTakingTheMouseOrTheFocus) {
    CWinApp app(FramedResources());
    CDialog dialog(IDD_CAPTIONED);
    ShownDialog shown;
    ModalAnswers answers({Inspect(&dialog, &shown)});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(answers.Unexpected(), 0);
    EXPECT_EQ(shown.strGroupTitle, QStringLiteral("Both"));
    EXPECT_TRUE(shown.bGroupUnderEdits);
    EXPECT_FALSE(shown.bGroupTakesMouse);
    // The click reached the edit on the group box, and Tab goes past the group box.
    EXPECT_EQ(shown.pFocusAfterClick, shown.pSecondEdit);
    // The button follows the second edit in the template apart from the group box, so focus on a
    // push button shows that the group box is no tab stop.
    EXPECT_TRUE(qobject_cast<QPushButton*>(shown.pFocusAfterTab) != nullptr);
}

TEST(DialogFrame, TheStyleGivesTheCaptionBarAndTheSizingBorder) {
    CWinApp app(FramedResources());
    // The first case takes its dialog from the resources, so its style of 0 is not what gets
    // tested. The last case sets one of the two bits that make up WS_CAPTION, which must not count
    // as a caption.
    struct Case {
        const char* pszName;
        bool bFromResources;
        DWORD dwStyle;
        bool bCaption;
        bool bSizable;
    } cases[] = {
        {"the default: caption, modal frame", true, 0, true, false},
        {"pop-up with a sizing border, no caption", false, WS_POPUP | WS_SYSMENU | WS_THICKFRAME,
         false, true},
        {"half a caption is none", false, WS_POPUP | 0x00800000 | DS_MODALFRAME, false, false},
    };
    QSize sizeOpened;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const CDialogTemplate framed = FramedTemplate(c.dwStyle);
        CDialog fromResources(IDD_CAPTIONED);
        CDialog ownTemplate(framed);
        // Both dialogs are constructed in every pass, but only the chosen one is opened.
        CDialog& dialog = c.bFromResources ? fromResources : ownTemplate;
        ShownDialog shown;
        ModalAnswers answers({Inspect(&dialog, &shown)});
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(answers.Unexpected(), 0);
        EXPECT_EQ(bool(shown.flags & Qt::WindowTitleHint), c.bCaption);
        // The close button goes with the caption: the second case asks for WS_SYSMENU and still
        // gets none.
        EXPECT_EQ(bool(shown.flags & Qt::WindowCloseButtonHint), c.bCaption);
        // Without a caption the window keeps its border.
        EXPECT_FALSE(shown.flags & Qt::FramelessWindowHint);
        EXPECT_EQ(shown.sizeAfterResize != shown.size, c.bSizable);
        // Without a caption no window manager draws a border, so the dialog draws its own
        // raised one and resizes from it.
        const bool bOwnBorder = c.bSizable && !c.bCaption;
        EXPECT_EQ(shown.clrLeftEdge != shown.clrBackground, bOwnBorder);
        EXPECT_EQ(shown.clrRightEdge != shown.clrBackground, bOwnBorder);
        // A raised border is lit on one side and shaded on the other, so the two edges must differ
        // from each other. Without an own border both show the background and are equal.
        EXPECT_NE(shown.clrLeftEdge == shown.clrRightEdge, bOwnBorder);
        EXPECT_EQ(shown.nCursorAtEdge, bOwnBorder ? Qt::SizeHorCursor : Qt::ArrowCursor);
        EXPECT_EQ(shown.nCursorAtCorner, bOwnBorder ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        EXPECT_EQ(shown.nCursorInside, Qt::ArrowCursor);
        // Sizable or not, it opens at the template's size.
        if (sizeOpened.isEmpty())
            sizeOpened = shown.size;
        // The first case sets the size that the later ones have to match.
        EXPECT_EQ(shown.size, sizeOpened);
    }
}

TEST(DialogFrame, ADialogOpensCentredOverTheMainWindow) {
    CWinApp app(FramedResources());
    CWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, 0, CRect(CPoint(120, 90), CSize(500, 360)), 0));
    frame.ShowWindow(SW_SHOWNORMAL);
    // The frame's geometry is compared later, so the window has to be on screen before a dialog is
    // placed over it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.GetSafeHwnd()));
    app.m_pMainWnd = &frame;
    const CDialogTemplate framed = FramedTemplate(WS_POPUP | WS_SYSMENU | WS_THICKFRAME);
    // Covers a dialog with a caption and one without. The checks in the loop are all EXPECT, which
    // carry on after a failure, so each pass reaches the delete.
    for (CDialog* pDialog : {new CDialog(IDD_CAPTIONED), new CDialog(framed)}) {
        ShownDialog shown;
        ModalAnswers answers({Inspect(pDialog, &shown)});
        EXPECT_EQ(pDialog->DoModal(), IDCANCEL);
        EXPECT_EQ(answers.Unexpected(), 0);
        const QPoint ptOff =
            shown.rectFrame.center() - frame.GetSafeHwnd()->frameGeometry().center();
        // Compares the centres of the outer frames, borders included. Two pixels in total allow
        // for the rounding of odd sizes.
        EXPECT_LE(ptOff.manhattanLength(), 2) << ptOff.x() << ", " << ptOff.y();
        delete pDialog;
    }
    // The frame is declared after the application and so is destroyed before it. Clearing the
    // pointer first keeps the application from holding on to a window that is gone.
    app.m_pMainWnd = nullptr;
    frame.DestroyWindow();
}
