#include "tarveldoc.h"

#include "memoryexception.h"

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
    EXPECT_NE(AllocateCellArray(0, 0), nullptr);
}
