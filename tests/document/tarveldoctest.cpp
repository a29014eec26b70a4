/*
 * Checks the document's defaults, its brush, the limits of cell arrays, and fills together with
 * their undo history. The fill tests reshape a document through the fixture helpers, prepare map
 * and tile table directly, and then go through FillAt, EndEdit and OnEditUndo as an edit would.
 * What the map holds beforehand decides how much history a fill takes: runs of equal old words are
 * cheap, alternating words are not.
 */
#include "tarveldoc.h"

#include "fixturewriter.h"
#include "memoryexception.h"
#include "modalanswers.h"

#include <gtest/gtest.h>

TEST(TarvelDoc, StartsAsAnEmptyThirtyByThirtyMap) {
    CTarvelDoc doc;
    EXPECT_EQ(doc.MapCellCount(), 900);
    EXPECT_EQ(doc.TileCellCount(), 100);
    for (int i = 0; i < 900; ++i)
        ASSERT_EQ(doc.MapCells()[i], 0u) << i;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(doc.TileCells()[i], 0u) << i;
    EXPECT_EQ(doc.m_nWorkMode, CTarvelDoc::MODE_TILE1_TO_MAP);
    EXPECT_EQ(doc.Shape().nCellWidth, 16);
    EXPECT_EQ(doc.Shape().nCellHeight, 16);
    EXPECT_EQ(doc.m_nWallpaperAlpha, 128);
    EXPECT_EQ(doc.m_nSelCol, 0);
    EXPECT_EQ(doc.m_nSelRow, 0);
    EXPECT_EQ(doc.m_dwBrush, 0u);
    EXPECT_EQ(doc.m_bMultiStamp, 0);
    EXPECT_EQ(doc.m_nStampCols, 1);
    EXPECT_EQ(doc.m_nStampRows, 1);
    EXPECT_EQ(doc.m_pTileView, nullptr);
    EXPECT_TRUE(doc.m_imgTileset.IsNull());
    EXPECT_TRUE(doc.m_imgWallpaper.IsNull());
    EXPECT_TRUE(doc.m_strTilesetPath.isEmpty());
    EXPECT_TRUE(doc.m_strWallpaperPath.isEmpty());
}

// The four bytes of the brush differ from each other and from 0xAA, so a setter that hits the
// wrong byte, or more than one, gives a word that does not match.
TEST(TarvelDoc, EachBrushSetterReplacesExactlyItsByte) {
    struct Case {
        void (CTarvelDoc::*setter)(BYTE);
        DWORD dwExpected;
    } cases[] = {{&CTarvelDoc::SetBrushTile1, 0xAA223344},
                 {&CTarvelDoc::SetBrushTile2, 0x11AA3344},
                 {&CTarvelDoc::SetBrushAttr, 0x1122AA44},
                 {&CTarvelDoc::SetBrushObject, 0x112233AA}};
    for (const Case& c : cases) {
        CTarvelDoc doc;
        doc.m_dwBrush = 0x11223344;
        (doc.*c.setter)(0xAA);
        EXPECT_EQ(doc.m_dwBrush, c.dwExpected);
    }
}

// A selection of -1, -1 stands for no tile, as 0, 0 is the first tile of the grid.
TEST(TarvelDoc, EraserClearsTheBrushAndTheSelection) {
    CTarvelDoc doc;
    doc.m_dwBrush = 0x01020304;
    doc.m_nSelCol = 3;
    doc.m_nSelRow = 4;
    doc.OnEraser();
    EXPECT_EQ(doc.m_dwBrush, 0u);
    EXPECT_EQ(doc.m_nSelCol, -1);
    EXPECT_EQ(doc.m_nSelRow, -1);
}

// The product has to be judged in more than 32 bits: 70000 * 70000 wraps to 605,032,704, which
// lies below the limit of 2^30. Signs have to be judged one by one, since -2 * -3 is a
// harmless-looking 6. The largest accepted case, 32768 * 32767, is 32,768 cells short of the
// limit.
TEST(CellArrayAllocation, RefusesCountsThatWouldWrapAndAcceptsEmpty) {
    struct Case {
        int nCols, nRows;
        bool bOk;
    } cases[] = {
        {0, 0, true},          {0, 5, true},          {512, 512, true},
        {32768, 32767, true},  {32768, 32768, false}, // exactly 2^30
        {70000, 70000, false},                        // wraps to a small 32-bit product
        {-1, 5, false},        {5, -1, false},        {-2, -3, false},
        {65536, 65536, false}, // wraps to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nCols << " x " << c.nRows);
        EXPECT_EQ(IsAllocatableCellCount(c.nCols, c.nRows), c.bOk);
        if (!c.bOk) {
            EXPECT_THROW(AllocateCellArray(c.nCols, c.nRows), CMemoryException);
        }
    }
    // An empty array still has an address, so null does not stand for a map without cells.
    EXPECT_NE(AllocateCellArray(0, 0), nullptr);
}

// A fill over a uniform region keeps its old words as runs: five fills of a 4096 x 4096 map
// take a small part of the history together, and all five undo back to the start.
TEST(TarvelDoc, FillsOfAWholeLargeMapTakeLittleHistoryAndAllUndo) {
    CTarvelDoc doc;
    CMapShape shape = doc.Shape();
    shape.nMapCols = shape.nMapRows = 4096;
    ReshapeFixture(doc, shape, FixtureArrays::zeroMap);
    // Three columns of another tile, which each fill goes around.
    for (const int nCol : {100, 2000, 4000})
        for (int nRow = 0; nRow < 4095; ++nRow)
            FixtureWriter(doc).MapCell(nCol, nRow) = MakeCellWord(200, 0, 0, 0);
    // Entry i holds tile i + 1, so selecting row nFill of column 0 makes the fill write tile nFill
    // + 1.
    for (int i = 0; i < doc.TileCellCount(); ++i)
        FixtureWriter(doc).TileEntry(i) = MakeCellWord(BYTE(i + 1), 0, 0, 0);
    doc.m_nWorkMode = CTarvelDoc::MODE_TILE1_TO_MAP;
    std::vector<std::size_t> bytes;
    for (int nFill = 0; nFill < 5; ++nFill) {
        doc.m_nSelCol = 0;
        doc.m_nSelRow = nFill;
        // The three columns stop at row 4094, so row 4095 stays open and the fill gets past them
        // to column 4095.
        doc.FillAt(0, 4095);
        doc.EndEdit();
        ASSERT_EQ(Tile1Of(doc.MapCell(4095, 0)), nFill + 1);
        ASSERT_EQ(Tile1Of(doc.MapCell(2000, 0)), 200) << "a cell of another tile stays";
        bytes.push_back(doc.History().Bytes());
    }
    // The map alone is 4096 * 4096 * 4 bytes, 64 MiB, so five plain copies of it would take 320
    // MiB.
    EXPECT_LT(bytes.back(), CEditHistory::nDefaultLimit / 64);
    for (int nFill = 4; nFill >= 0; --nFill) {
        ASSERT_TRUE(doc.History().CanUndo());
        // Fill nFill wrote nFill + 1 over nFill, so undoing it brings nFill back; the last undo
        // leaves tile 0.
        doc.OnEditUndo();
        EXPECT_EQ(Tile1Of(doc.MapCell(4095, 0)), nFill) << "after undoing fill " << nFill;
    }
    EXPECT_FALSE(doc.History().CanUndo());
    EXPECT_EQ(Tile1Of(doc.MapCell(0, 4095)), 0);
}

// A fill whose step would exceed the history's limit asks first: declined, the map, the
// history and the changed flag stay as they were; accepted, it is the one step to undo.
TEST(TarvelDoc, AFillBeyondTheHistorysLimitAsksFirst) {
    CTarvelDoc doc;
    CMapShape shape = doc.Shape();
    shape.nMapCols = shape.nMapRows = 2100;
    ReshapeFixture(doc, shape, FixtureArrays::zeroMap);
    // Every other cell holds another attribute, so that no two neighbours' old words are
    // one run: 16 bytes a cell, about 70 MB.
    for (int i = 0; i < doc.MapCellCount(); ++i)
        FixtureWriter(doc).MapCells()[i] = MakeCellWord(0, 0, BYTE(i % 2), 0);
    for (int i = 0; i < doc.TileCellCount(); ++i)
        FixtureWriter(doc).TileEntry(i) = MakeCellWord(BYTE(i + 1), 0, 0, 0);
    doc.m_nWorkMode = CTarvelDoc::MODE_TILE1_TO_MAP;
    // The stamp is an earlier step whose fate tells the two answers apart: it must survive a
    // declined fill and be pushed out by an accepted one.
    doc.Stamp(5, 5);
    doc.EndEdit();
    ASSERT_TRUE(doc.History().CanUndo());
    const DWORD dwStamped = doc.MapCell(5, 5);
    // Cleared after the stamp, so the flag shows whether the declined fill set it.
    doc.SetModifiedFlag(FALSE);
    // No has to come first, because an accepted fill removes the stamp from the history that the
    // other branch looks at.
    for (const auto button : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(button == QMessageBox::Yes ? "yes" : "no");
        ShownMessage shown;
        ModalAnswers answers({ClickButton(button, &shown)});
        doc.FillAt(0, 0);
        doc.EndEdit();
        EXPECT_EQ(answers.Answered(), 1);
        EXPECT_TRUE(shown.strText.contains("only step left to undo"))
            << shown.strText.toStdString();
        if (button == QMessageBox::No) {
            EXPECT_EQ(doc.MapCell(0, 0), MakeCellWord(0, 0, 0, 0));
            EXPECT_EQ(doc.MapCell(2099, 2099), MakeCellWord(0, 0, 1, 0));
            EXPECT_FALSE(doc.IsModified());
            doc.OnEditUndo();
            EXPECT_NE(doc.MapCell(5, 5), dwStamped) << "the stamp is still the step to undo";
            // Puts the stamp back, so the second pass starts from the same map as the first.
            doc.OnEditRedo();
        } else {
            EXPECT_EQ(Tile1Of(doc.MapCell(2099, 2099)), 1);
            EXPECT_TRUE(doc.IsModified());
            doc.OnEditUndo();
            EXPECT_EQ(doc.MapCell(2099, 2099), MakeCellWord(0, 0, 1, 0));
            // Undoing the fill leaves the stamped cell as it was: its own step is gone from the
            // history, but its effect stays on the map.
            EXPECT_EQ(doc.MapCell(5, 5), dwStamped);
            EXPECT_FALSE(doc.History().CanUndo()) << "the fill was the only step left";
        }
    }
}
