// Save and Save As in the running editor: a map with a work file is saved there without a
// dialog; a map without one, and Save As, ask.

#include "fixturewriter.h"
#include "modalanswers.h"
#include "shellfixture.h"
#include "tarveldoc.h"
#include "workfilereader.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

namespace {

// Records the name box of a file dialog as it opens, then chooses strPath there (or
// cancels the dialog for an empty one).
ModalAnswers::Answer ReadNameBox(QString* pName, const QString& strPath = {}) {
    return [=](QWidget* pDialog) {
        *pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        if (strPath.isEmpty())
            QTest::keyClick(pDialog, Qt::Key_Escape);
        else
            ChooseFile(strPath)(pDialog);
    };
}

// The first cell word of the work file on disk.
DWORD FirstCellOnDisk(const QString& strWokPath) {
    return CWorkFileReader::ReadHeaderAndMap(strWokPath).pMapCells[0];
}

class SaveTest : public ShellTest {
protected:
    // A change to the map, as painting makes one.
    void Change(DWORD dwWord) {
        FixtureWriter(*Doc()).MapCells()[0] = dwWord;
        Doc()->SetModifiedFlag();
    }
    // Ctrl+S in the tile palette, the pane active at start.
    void PressCtrlS() {
        QTest::keyClick(Frame()->m_wndSplitterLeft.GetPane(0, 0)->GetClientWidget(), Qt::Key_S,
                        Qt::ControlModifier);
    }
};

TEST_F(SaveTest, AMapWithAWorkFileIsSavedThereWithoutADialog) {
    const QString strPath = WriteWorkFile(QStringLiteral("level"));
    const struct {
        const char* pszHow;
        std::vector<CString> arguments;
        bool bOpenWithDialog;
    } cases[] = {{"from the command line", {strPath}, false}, {"with Open", {}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszHow);
        ASSERT_TRUE(Start(c.arguments));
        if (c.bOpenWithDialog) {
            ModalAnswers answers({ChooseFile(strPath)});
            MenuItem(ID_FILE_OPEN)->trigger();
            ASSERT_EQ(answers.Answered(), 1);
        }
        Change(0x11223344);
        {
            ModalAnswers none;
            PressCtrlS();
            EXPECT_EQ(none.Unexpected(), 0);
        }
        EXPECT_EQ(FirstCellOnDisk(strPath), 0x11223344u);
        EXPECT_FALSE(Doc()->IsModified());
        Change(0x55667788);
        {
            ModalAnswers none;
            Button(ID_FILE_SAVE)->trigger();
            EXPECT_EQ(none.Unexpected(), 0);
        }
        EXPECT_EQ(FirstCellOnDisk(strPath), 0x55667788u);
    }
    // Save As asks, with the work file's name in the name box; cancelled, it saves nothing.
    QString strShown;
    Change(0x01010101);
    {
        ModalAnswers answers({ReadNameBox(&strShown)});
        MenuItem(ID_FILE_SAVE_AS)->trigger();
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_EQ(strShown, QStringLiteral("level.wok"));
    EXPECT_EQ(FirstCellOnDisk(strPath), 0x55667788u);
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(SaveTest, ANewMapAsksOnceAndIsThenSavedWhereItWasSaved) {
    ASSERT_TRUE(Start());
    Change(0x0A0B0C0D);
    QString strShown;
    const QString strPath = m_folder.file(QStringLiteral("fresh.wok"));
    {
        ModalAnswers answers({ReadNameBox(&strShown, strPath)});
        PressCtrlS();
        EXPECT_EQ(answers.Answered(), 1);
    }
    EXPECT_EQ(strShown, QStringLiteral("*.wok"));
    EXPECT_EQ(FirstCellOnDisk(strPath), 0x0A0B0C0Du);
    EXPECT_FALSE(Doc()->IsModified());

    Change(0x0E0E0E0E);
    {
        ModalAnswers none;
        PressCtrlS();
        EXPECT_EQ(none.Unexpected(), 0);
    }
    EXPECT_EQ(FirstCellOnDisk(strPath), 0x0E0E0E0Eu);

    // Closing with a change saves it there too, when asked to.
    Change(0x0F0F0F0F);
    {
        ModalAnswers answers({ClickButton(QMessageBox::Yes)});
        Frame()->SendClose();
        EXPECT_EQ(answers.Answered(), 1);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
    EXPECT_EQ(FirstCellOnDisk(strPath), 0x0F0F0F0Fu);
}

} // namespace
