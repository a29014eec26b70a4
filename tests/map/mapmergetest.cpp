#include "mapmerge.h"
#include "cellcolumns.h"
#include "cellword.h"
#include "changedregions.h"
#include "file.h"
#include "mapdiff.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A grid of nCols x nRows words, column by column, with the words given at (col, row).
struct Grid {
    int nCols, nRows;
    std::vector<DWORD> words;
    Grid(int cols, int rows) : nCols(cols), nRows(rows), words(std::size_t(cols * rows), 0) {}
    Grid& Set(int nCol, int nRow, DWORD dw) {
        words[std::size_t(ColumnMajorIndex(nCol, nRow, nRows))] = dw;
        return *this;
    }
    DWORD At(int nCol, int nRow) const {
        return words[std::size_t(ColumnMajorIndex(nCol, nRow, nRows))];
    }
};

struct Merged {
    Grid out;
    std::vector<CCellChange> conflicts;
};

Merged Merge(const Grid* pBase, const Grid& ours, const Grid& theirs, int nOutCols, int nOutRows) {
    std::optional<CCellColumns> base;
    if (pBase)
        base.emplace(pBase->words.data(), pBase->nCols, pBase->nRows);
    CCellColumns o(ours.words.data(), ours.nCols, ours.nRows);
    CCellColumns t(theirs.words.data(), theirs.nCols, theirs.nRows);
    Merged merged{Grid(nOutCols, nOutRows), {}};
    merged.conflicts = CMapMerge::MergeCells(base ? &*base : nullptr, o, t, nOutCols, nOutRows,
                                             merged.out.words.data());
    return merged;
}

TEST(MapMergeTest, EachByteTakesTheSideThatChangedItAndBothChangedDifferentlyIsAConflict) {
    struct Case {
        DWORD b, o, t, merged;
        BYTE nConflicts; // layers: bit 0 Tile1, 1 Tile2, 2 attribute, 3 object
    } cases[] = {
        {0x01020304, 0x01020304, 0x01020304, 0x01020304, 0},
        {0x01020304, 0x09020304, 0x01020304, 0x09020304, 0},   // ours alone
        {0x01020304, 0x01020304, 0x0102FF04, 0x0102FF04, 0},   // theirs alone
        {0x01020304, 0x09020304, 0x010203FF, 0x090203FF, 0},   // different bytes of one cell
        {0x01020304, 0x09020304, 0x09020304, 0x09020304, 0},   // the same change
        {0x01020304, 0x09020304, 0x08020304, 0x09020304, 1},   // Tile1 both ways: ours
        {0x01020304, 0x01AA03BB, 0x01CC03DD, 0x01AA03BB, 0xA}, // Tile2 and object
        {0x01020304, 0x01020504, 0x01020604, 0x01020504, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.o << " " << c.t);
        BYTE nConflicts = 0xFF;
        EXPECT_EQ(CMapMerge::MergeWord(c.b, c.o, c.t, nConflicts), c.merged);
        EXPECT_EQ(nConflicts, c.nConflicts);
        // The grid merge agrees, and reports the cell where the word has conflicts.
        Grid base(1, 1);
        base.Set(0, 0, c.b);
        const Merged grid =
            Merge(&base, Grid(1, 1).Set(0, 0, c.o), Grid(1, 1).Set(0, 0, c.t), 1, 1);
        EXPECT_EQ(grid.out.At(0, 0), c.merged);
        ASSERT_EQ(grid.conflicts.size(), c.nConflicts ? 1u : 0u);
        if (c.nConflicts) {
            EXPECT_EQ(grid.conflicts[0].nLayers, c.nConflicts);
            EXPECT_EQ(grid.conflicts[0].words, (std::array<DWORD, 3>{c.b, c.o, c.t}));
        }
    }
}

TEST(MapMergeTest, EditsOnTwoCornersMergeAndOneCellEditedTwiceConflictsThere) {
    Grid base(40, 30);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 30; ++y)
            base.Set(x, y, MakeCellWord(1, 0, 1, 0));
    Grid ours = base, theirs = base;
    ours.Set(0, 0, 0x05000100).Set(1, 1, 0x05000100);
    theirs.Set(39, 29, 0x07000100).Set(20, 15, 0x01000300);
    ours.Set(20, 15, 0x01000200);
    const Merged merged = Merge(&base, ours, theirs, 40, 30);
    Grid expected = base;
    expected.Set(0, 0, 0x05000100).Set(1, 1, 0x05000100).Set(39, 29, 0x07000100);
    expected.Set(20, 15, 0x01000200); // ours in the conflict
    EXPECT_EQ(merged.out.words, expected.words);
    ASSERT_EQ(merged.conflicts.size(), 1u);
    EXPECT_EQ(merged.conflicts[0].nCol, 20);
    EXPECT_EQ(merged.conflicts[0].nRow, 15);
    EXPECT_EQ(merged.conflicts[0].nLayers, 4); // the attribute
}

TEST(MapMergeTest, ASizeChangeOnOneSideKeepsTheOthersEditsInTheCommonPartOnly) {
    Grid base(4, 3);
    base.Set(3, 2, 0x01000000);
    Grid ours(5, 3); // one column more, with a cell in it
    ours.Set(3, 2, 0x01000000).Set(4, 1, 0x02000000);
    Grid theirs = base;
    theirs.Set(0, 0, 0x03000000);
    Merged grown = Merge(&base, ours, theirs, 5, 3);
    EXPECT_TRUE(grown.conflicts.empty());
    EXPECT_EQ(grown.out.At(0, 0), 0x03000000u);
    EXPECT_EQ(grown.out.At(4, 1), 0x02000000u);
    EXPECT_EQ(grown.out.At(3, 2), 0x01000000u);

    // Theirs shrinks the map by a column; ours edited a cell in it, which is lost but for
    // the conflict that names it.
    Grid shrunk(3, 3);
    Grid edited = base;
    edited.Set(3, 0, 0x04000000).Set(1, 1, 0x05000000);
    const Merged lost = Merge(&base, edited, shrunk, 3, 3);
    EXPECT_EQ(lost.out.At(1, 1), 0x05000000u);
    ASSERT_EQ(lost.conflicts.size(), 1u);
    EXPECT_EQ(lost.conflicts[0].nCol, 3);
    EXPECT_EQ(lost.conflicts[0].nRow, 0);
    EXPECT_EQ(lost.conflicts[0].nPresent, 0x3); // base and ours hold it, theirs not
    // A dropped column that ours left as it was goes without a conflict.
    EXPECT_TRUE(Merge(&base, base, shrunk, 3, 3).conflicts.empty());

    // Both grow: ours by columns, theirs by rows; the corner neither has stays empty.
    Grid wide(5, 3), tall(4, 4);
    wide.Set(4, 0, 0x06000000);
    tall.Set(0, 3, 0x07000000);
    const Grid small(4, 3);
    const Merged both = Merge(&small, wide, tall, 5, 4);
    EXPECT_TRUE(both.conflicts.empty());
    EXPECT_EQ(both.out.At(4, 0), 0x06000000u);
    EXPECT_EQ(both.out.At(0, 3), 0x07000000u);
    EXPECT_EQ(both.out.At(4, 3), 0u);
}

TEST(MapMergeTest, WithoutABaseEqualCellsAgreeAndDifferentOnesConflictUnlessOneIsEmpty) {
    Grid ours(2, 2), theirs(2, 2);
    ours.Set(0, 0, 0x01000000).Set(1, 1, 0x02000000);
    theirs.Set(0, 0, 0x01000000).Set(0, 1, 0x03000000).Set(1, 1, 0x04000000);
    const Merged merged = Merge(nullptr, ours, theirs, 2, 2);
    EXPECT_EQ(merged.out.At(0, 0), 0x01000000u);
    EXPECT_EQ(merged.out.At(0, 1), 0x03000000u);
    EXPECT_EQ(merged.out.At(1, 1), 0x02000000u);
    ASSERT_EQ(merged.conflicts.size(), 1u);
    EXPECT_EQ(merged.conflicts[0].nCol, 1);
}

TEST(MapMergeTest, FieldsMergeOneByOneAndTheTriosOwnMapNameStaysOurs) {
    CWorkFileHeader base;
    base.nMapCols = 30;
    base.nWallpaperAlpha = 128;
    base.strMapFile = "base.map";
    CWorkFileHeader ours = base, theirs = base;
    ours.nMapCols = 40;
    ours.strMapFile = "ours.map";
    theirs.nWallpaperAlpha = 200;
    theirs.strMapFile = "theirs.map";
    theirs.clrTileKey = 0x00FF0000;
    ours.clrTileKey = 0x0000FF00;
    std::vector<CFieldChange> conflicts;
    const CWorkFileHeader merged = CMapMerge::MergeFields(&base, ours, theirs, true, conflicts);
    EXPECT_EQ(merged.nMapCols, 40);
    EXPECT_EQ(merged.nWallpaperAlpha, 200);
    EXPECT_EQ(merged.strMapFile, "ours.map");
    EXPECT_EQ(merged.clrTileKey, 0x0000FF00u);
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_STREQ(conflicts[0].pField->pszName, "key_color");
    EXPECT_EQ(conflicts[0].values[0], QJsonValue("#000000"));
    EXPECT_EQ(conflicts[0].values[1], QJsonValue("#00ff00"));
    EXPECT_EQ(conflicts[0].values[2], QJsonValue("#0000ff"));

    // One file on its own: the .map name is a field like the others.
    conflicts.clear();
    CMapMerge::MergeFields(&base, ours, theirs, false, conflicts);
    EXPECT_EQ(conflicts.size(), 2u);
}

TEST(MapDiffTest, CellsCompareOverTheCommonPartAndGroupIntoTouchingRegions) {
    Grid a(6, 5), b(7, 4);
    // A diagonal run touches; (5,0) stands alone; row 4 and column 6 lie outside one map.
    b.Set(1, 1, 0x00000201).Set(2, 2, 0x00000201).Set(3, 3, 0x00010000).Set(5, 0, 0x09000000);
    b.Set(6, 0, 0x01000000);
    a.Set(0, 4, 0x01000000);
    CCellColumns ca(a.words.data(), a.nCols, a.nRows), cb(b.words.data(), b.nCols, b.nRows);
    const std::vector<CCellChange> cells = CMapDiff::CompareCells(ca, cb);
    ASSERT_EQ(cells.size(), 4u);
    const std::vector<CChangedRegion> regions = CChangedRegions::Group(cells, 2);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].rectCells, CRect(5, 0, 6, 1));
    EXPECT_EQ(regions[1].rectCells, CRect(1, 1, 4, 4));
    EXPECT_EQ(regions[1].nCells, 3);
    // Layer by layer: the object 0 -> 1 twice, the attribute 0 -> 2 twice, Tile2 0 -> 1 once.
    const auto& layers = regions[1].layers;
    EXPECT_TRUE(layers[0].empty());
    ASSERT_EQ(layers[1].size(), 1u);
    EXPECT_EQ(layers[1][0].nCells, 1);
    ASSERT_EQ(layers[2].size(), 1u);
    EXPECT_EQ(layers[2][0].values[1], 2);
    EXPECT_EQ(layers[2][0].nCells, 2);
    EXPECT_EQ(layers[3][0].nCells, 2);
}

TEST(MapDiffTest, ColumnsFromAFileReadInChunksWithZerosPastItsEnd) {
    // More than one chunk of columns, and a file ending in the middle of a word.
    const int nCols = 300, nRows = 1000;
    std::vector<DWORD> words(std::size_t(nCols * nRows));
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = DWORD(i * 2654435761u);
    const std::size_t nBytes = (words.size() - 1000) * 4 + 3;
    TempFolder folder;
    folder.write("cells.map",
                 QByteArray(reinterpret_cast<const char*>(words.data()), qsizetype(nBytes)));
    CFile file;
    file.Open(folder.file("cells.map"), CFile::modeRead);
    CCellColumns columns(file, nCols, nRows);
    for (int nCol = 0; nCol < nCols; nCol += 7) {
        const DWORD* pColumn = columns.Column(nCol);
        for (int nRow = 0; nRow < nRows; ++nRow) {
            const std::size_t i = std::size_t(nCol * nRows + nRow);
            const DWORD dwExpected = i * 4 + 4 <= nBytes ? words[i]
                                     : i * 4 < nBytes    ? words[i] & 0x00FFFFFF
                                                         : 0;
            ASSERT_EQ(pColumn[nRow], dwExpected) << nCol << "," << nRow;
        }
    }
    EXPECT_EQ(columns.Column(nCols), nullptr);
}

} // namespace
