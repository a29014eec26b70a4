/*
 * Checks an undo history of map edits: which steps survive its byte limit, when the saved state
 * can still be reached, and that an edit skips words a smaller map no longer has. Steps are
 * recorded with Add and applied through a map writer by calling Undo or Redo on what StepBack or
 * StepForward returns, so the tests can follow the history by reading the map's words.
 */
#include "edithistory.h"
#include "fixturewriter.h"

#include "mapdata.h"

#include <gtest/gtest.h>

namespace {

// A step that sets nCells cells of column 0, from row 0 on, from nOld to nNew.
CMapEdit Step(int nCells, DWORD dwOld, DWORD dwNew) {
    CMapEdit edit;
    for (int i = 0; i < nCells; ++i)
        edit.AddCell(0, i, i, dwOld, dwNew);
    return edit;
}

// Leaves the map in the oldest state the history still reaches and returns how many steps it held
// for undo.
int UndoAll(CEditHistory& history, CMapData& map) {
    CRawMapWriter writer = FixtureWriter(map);
    int nSteps = 0;
    for (; history.CanUndo(); ++nSteps)
        history.StepBack().Undo(writer);
    return nSteps;
}

} // namespace

TEST(EditHistory, KeepsTheNewestStepsWithinItsLimitAndAStepLargerThanItAlone) {
    const std::size_t nStepBytes = Step(1000, 0, 1).Bytes();
    // Room for three and a half steps, so the fourth one added pushes out the oldest.
    CEditHistory history(3 * nStepBytes + nStepBytes / 2);
    EXPECT_TRUE(history.ReachesItsStart());
    CMapData map;
    CRawMapWriter writer = FixtureWriter(map);
    {
        CMapShape shape = map.Shape();
        shape.nMapCols = 1;
        shape.nMapRows = 4000;
        ReshapeFixture(map, shape, FixtureArrays::zeroMap);
    }
    for (DWORD n = 0; n < 5; ++n) {
        history.Add(Step(1000, n, n + 1));
        EXPECT_LE(history.Bytes(), 3 * nStepBytes + nStepBytes / 2);
    }
    // Add records a step without writing the map, so the cell is set by hand to what the last step
    // left. Undoing 4 to 5, 3 to 4 and 2 to 3 then ends at 2.
    FixtureWriter(map).MapCells()[0] = 5;
    // The oldest two went.
    EXPECT_FALSE(history.ReachesItsStart());
    EXPECT_EQ(UndoAll(history, map), 3);
    EXPECT_EQ(map.MapCells()[0], 2u);
    EXPECT_TRUE(history.CanRedo());

    // A step beyond the limit ends the redo and takes the place of all others.
    history.Add(Step(4000, 2, 9));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(UndoAll(history, map), 1);
    // The earlier steps ended at row 999, so a 2 here was written by this undo.
    EXPECT_EQ(map.MapCells()[3999], 2u);
    ASSERT_TRUE(history.CanRedo());
    history.StepForward().Redo(writer);
    EXPECT_EQ(map.MapCells()[3999], 9u);
}

TEST(EditHistory, TheSavedPointIsOutOfReachOnceItsStepIsGone) {
    struct Case {
        const char* pszWhat;
        std::size_t nLimit;
        bool bSavedBeforeTheFirstStep;
        int nUndoBeforeTheNewStep;
        bool bReachable;
    } cases[] = {
        {"undone, then a new step", CEditHistory::nDefaultLimit, false, 1, false},
        {"the new step after it", CEditHistory::nDefaultLimit, false, 0, true},
        {"the step after it dropped as the oldest", 1, false, 0, true},
        {"the step before it dropped as the oldest", 1, true, 0, false},
    };
    // A limit of one byte keeps just the newest step. With the save between the two steps, undoing
    // the second still arrives there; with the save before the first, undoing stops one step short
    // of it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CMapData map;
        CRawMapWriter writer = FixtureWriter(map);
        CEditHistory history(c.nLimit);
        if (c.bSavedBeforeTheFirstStep)
            history.SetSavedPoint();
        history.Add(Step(1, 0, 1));
        if (!c.bSavedBeforeTheFirstStep)
            history.SetSavedPoint();
        EXPECT_EQ(history.IsAtSavedPoint(), !c.bSavedBeforeTheFirstStep);
        for (int i = 0; i < c.nUndoBeforeTheNewStep; ++i)
            history.StepBack().Undo(writer);
        history.Add(Step(1, 0, 2));
        EXPECT_FALSE(history.IsAtSavedPoint());
        bool bSeen = false;
        while (history.CanUndo()) {
            history.StepBack().Undo(writer);
            bSeen = bSeen || history.IsAtSavedPoint();
        }
        EXPECT_EQ(bSeen, c.bReachable);
    }
}

TEST(EditHistory, AStepSkipsWordsBeyondTheArraysOfAReplacedMap) {
    CMapData map;
    CRawMapWriter writer = FixtureWriter(map);
    CMapEdit edit;
    // Word 899 is column 29, row 29 in a map of 30 rows (29 x 30 + 29); the map then shrinks to
    // four cells and one tile entry.
    edit.AddCell(29, 29, 899, 0, 7);
    edit.AddTileEntry(99, 0, 8);
    {
        CMapShape shape = map.Shape();
        shape.nMapCols = shape.nMapRows = 2;
        shape.nTileCols = shape.nTileRows = 1;
        ReshapeFixture(map, shape, FixtureArrays::zeroBoth);
    }
    // A sanitizer build sees any write past the arrays.
    const CMapChange change = edit.Redo(writer);
    // The change reports the recorded cell though no word was written; its right and bottom edges
    // lie one past it.
    EXPECT_EQ(change.m_rectCells, CRect(29, 29, 30, 30));
    EXPECT_TRUE(change.m_bTileTable);
    EXPECT_EQ(map.MapCells()[3] | map.TileCells()[0], 0u);
}
