/*
 * Checks how a click on the tile palette becomes a selection, a brush and a change to the tile
 * table. The tests build a document, put known words into its table through FixtureWriter, call
 * PickTile with a point in pixels, and read back the document's fields and cells. A cell word
 * holds four bytes, from the top: first tile, second tile, attribute, object. The expected values
 * are easiest to read that way.
 */
#include "fixturewriter.h"
#include "tarveldoc.h"

#include "cellarray.h"
#include "view.h"

#include <gtest/gtest.h>

namespace {

// Stands for the palette: a view without a window, which the pick records.
class CPaletteStub : public CView {
protected:
    void OnDraw(CDC*) override {}
};
// Static, so the pointer that a document records stays valid for as long as the document lives.
CPaletteStub palette;
CView* const pPalette = &palette;

// Column 2, row 1 of the default 10 x 10 grid of 16 x 16 tiles: index 21, tile number 0x16.
constexpr CPoint ptTile21(40, 20);
constexpr int nEntry21 = 21;

} // namespace

// The tile and object modes keep the entry's attribute, 0x03, put number 0x16 into their own byte
// and clear the rest: MODE_TILE2_TO_MAP turns 0x00AB0305 into 0x00160300. MODE_ATTR_TO_TILE takes
// the current attribute, 0x3F, instead. The other modes clear the brush and leave the entry and
// the modified flag alone.
TEST(PickTile, RewritesTheBrushAndTheEntryAsTheWorkModeSays) {
    struct Case {
        BYTE nWorkMode;
        DWORD dwBrush; // and the entry, where it is written
        bool bWritesEntry;
    } cases[] = {
        {CTarvelDoc::MODE_ATTR_TO_TILE, 0x00003F00, true},
        {CTarvelDoc::MODE_ATTR_TO_MAP, 0, false},
        {CTarvelDoc::MODE_TILE1_TO_MAP, 0x16000300, true},
        {CTarvelDoc::MODE_TILE2_TO_MAP, 0x00160300, true},
        {CTarvelDoc::MODE_OBJECT_TO_MAP, 0x00000316, true},
        {0, 0, false},
        {6, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "work mode " << int(c.nWorkMode));
        CTarvelDoc doc;
        doc.m_nWorkMode = c.nWorkMode;
        doc.m_nCurAttr = 0x3F;
        // All bits are set, so a byte that the pick fails to replace shows in the comparison.
        doc.m_dwBrush = 0xFFFFFFFF;
        FixtureWriter(doc).TileCells()[nEntry21] = 0x00AB0305;
        // The neighbours carry marks that would reveal a write one index off.
        FixtureWriter(doc).TileCells()[nEntry21 - 1] = 0x11111111;
        FixtureWriter(doc).TileCells()[nEntry21 + 1] = 0x22222222;

        EXPECT_TRUE(doc.PickTile(pPalette, ptTile21));
        EXPECT_EQ(doc.m_dwBrush, c.dwBrush);
        EXPECT_EQ(doc.TileCells()[nEntry21], c.bWritesEntry ? c.dwBrush : 0x00AB0305u);
        EXPECT_EQ(doc.IsModified(), c.bWritesEntry);
        EXPECT_EQ(doc.TileCells()[nEntry21 - 1], 0x11111111u);
        EXPECT_EQ(doc.TileCells()[nEntry21 + 1], 0x22222222u);
        EXPECT_EQ(std::pair(doc.m_nSelCol, doc.m_nSelRow), std::pair(2, 1));
        EXPECT_EQ(doc.m_pTileView, pPalette);
        EXPECT_EQ(CPoint(doc.m_nTileClickX, doc.m_nTileClickY), ptTile21);
    }
}

// The pitch is 18: 35 / 18 is column 1, 36 / 18 is column 2, and 180 / 18 is column 10, outside
// the grid. Negative points need a check of their own, because integer division rounds toward
// zero: -1 / 18 and -17 / 18 both give 0 and would pass for the first tile.
TEST(PickTile, TilesStandCellSizePlusTwoApartAndOwnTheGapsRightOfAndBelowThem) {
    struct Case {
        CPoint point;
        bool bOnTile;
        int nCol;
        int nRow;
    } cases[] = {
        {{35, 0}, true, 1, 0},     {{36, 0}, true, 2, 0},   {{16, 5}, true, 0, 0},
        {{17, 17}, true, 0, 0},    {{18, 18}, true, 1, 1},  {{179, 179}, true, 9, 9},
        {{180, 0}, false, 0, 0},   {{0, 180}, false, 0, 0}, {{5000, 5000}, false, 0, 0},
        {{-1, 5}, false, 0, 0},    {{5, -1}, false, 0, 0},  {{-17, -17}, false, 0, 0},
        {{-400, 20}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.point.x << ", " << c.point.y);
        CTarvelDoc doc;
        doc.m_nSelCol = 4;
        doc.m_nSelRow = 5;
        doc.m_dwBrush = 0x12345678;
        EXPECT_EQ(doc.PickTile(pPalette, c.point), c.bOnTile ? TRUE : FALSE);
        // Every click is recorded, on the grid or not.
        EXPECT_EQ(doc.m_pTileView, pPalette);
        EXPECT_EQ(CPoint(doc.m_nTileClickX, doc.m_nTileClickY), c.point);
        if (c.bOnTile) {
            EXPECT_EQ(std::pair(doc.m_nSelCol, doc.m_nSelRow), std::pair(c.nCol, c.nRow));
            // Entries run down the columns and numbers start at 1: point 179, 179 is column 9, row
            // 9, so number 100 at index 99.
            const int nTile = c.nCol * 10 + c.nRow + 1;
            EXPECT_EQ(doc.m_dwBrush, DWORD(nTile) << 24);
            EXPECT_EQ(doc.TileCells()[std::size_t(nTile - 1)], DWORD(nTile) << 24);
        } else {
            EXPECT_EQ(std::pair(doc.m_nSelCol, doc.m_nSelRow), std::pair(4, 5));
            EXPECT_EQ(doc.m_dwBrush, 0x12345678u);
            for (int i = 0; i < doc.TileCellCount(); ++i)
                ASSERT_EQ(doc.TileCells()[std::size_t(i)], 0u) << i;
        }
    }
}

// The second pick reads the entry that the first one wrote, 0x16000300. The number moves to the
// second tile's byte and the old first tile is dropped, not merged.
TEST(PickTile, PickingATileInAnotherModeKeepsOnlyItsAttribute) {
    CTarvelDoc doc;
    FixtureWriter(doc).TileCells()[nEntry21] = 0x00AB0305;
    doc.PickTile(pPalette, ptTile21);
    doc.m_nWorkMode = CTarvelDoc::MODE_TILE2_TO_MAP;
    doc.PickTile(pPalette, ptTile21);
    EXPECT_EQ(doc.TileCells()[nEntry21], 0x00160300u);

    // After the eraser, a pick selects and loads the brush again.
    doc.OnEraser();
    doc.m_nWorkMode = CTarvelDoc::MODE_TILE1_TO_MAP;
    doc.PickTile(pPalette, CPoint(0, 0));
    EXPECT_EQ(std::pair(doc.m_nSelCol, doc.m_nSelRow), std::pair(0, 0));
    EXPECT_EQ(doc.m_dwBrush, 0x01000000u);
}

// A cell size of -2 plus the gap of 2 makes a pitch of 0, which must be refused before the point
// is divided by it.
TEST(PickTile, AGridWithoutTilesOrATileWithoutANumberIsNeverPicked) {
    // 0 x 0 tiles, and cells so small that the pitch is 0.
    for (const auto& [nCellSize, nCols, nRows] :
         {std::tuple{16, 0, 0}, std::tuple{16, 3, 0}, std::tuple{-2, 10, 10}}) {
        CTarvelDoc doc;
        {
            CMapShape shape = doc.Shape();
            shape.nCellWidth = shape.nCellHeight = nCellSize;
            shape.nTileCols = nCols;
            shape.nTileRows = nRows;
            ReshapeFixture(doc, shape, FixtureArrays::zeroTiles);
        }
        EXPECT_FALSE(doc.PickTile(pPalette, CPoint(0, 0)));
        EXPECT_EQ(std::pair(doc.m_nSelCol, doc.m_nSelRow), std::pair(0, 0));
    }

    // A grid of 256 tiles (which New and Open refuse): tile 255 is the last with a number.
    CTarvelDoc doc;
    {
        CMapShape shape = doc.Shape();
        shape.nTileCols = shape.nTileRows = 16;
        ReshapeFixture(doc, shape, FixtureArrays::zeroTiles);
    }
    // Column 15, row 15 would be number 15 * 16 + 15 + 1 = 256, which does not fit a byte. One row
    // higher is 255, at index 254.
    EXPECT_FALSE(doc.PickTile(pPalette, CPoint(15 * 18, 15 * 18)));
    EXPECT_EQ(std::pair(doc.m_nSelCol, doc.m_nSelRow), std::pair(0, 0));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(doc.TileCells()[std::size_t(i)], 0u) << i;
    EXPECT_TRUE(doc.PickTile(pPalette, CPoint(15 * 18, 14 * 18)));
    EXPECT_EQ(doc.m_dwBrush, 0xFF000000u);
    EXPECT_EQ(doc.TileCells()[254], 0xFF000000u);
}
