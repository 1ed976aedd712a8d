/*
 * Checks an object that looks at its own cell from time to time and reacts to a unit standing
 * there. A recording subclass notes who touched it, while the tests mark the cell by hand and
 * count ticks until an answer other than 1. A second test saves the countdown and runs the default
 * reaction.
 */
#include "fixtures/memory_archive.h"
#include "objectclasses/passive_fixture.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <vector>

namespace touch_object_test {

class CTouchRecorder : public CPassive20201
{
public:
    int32_t OnTouched(CGameObject* object) override
    {
        touchedBy.push_back(object);
        // The answer differs from 1, which is how TicksToTouch tells a touching tick from an
        // ordinary one.
        return 7;
    }
    std::vector<CGameObject*> touchedBy;
};

class TouchObjectTest : public PassiveTest
{
protected:
    CTouchRecorder* Mine(int32_t x, int32_t y)
    {
        auto* mine = new CTouchRecorder;
        mine->flags |= kGameObjectInitialized | kGameObjectInPlay;
        EXPECT_TRUE(mine->InitFromType(Id("Mine")));
        mine->MoveToCell(x, y, 0, 0, 1);
        pieces.push_back(mine);
        return mine;
    }
    // Ticks until the first answer other than 1, at most `limit` ticks; the number of ticks.
    static int32_t TicksToTouch(CPassive20201& mine, int32_t limit)
    {
        for (int32_t tick = 1; tick <= limit; ++tick)
            if (mine.Tick(0) != 1)
                return tick;
        return -1;
    }
};

TEST_F(TouchObjectTest, ItLooksEveryEleventhTickAndSixTicksAfterFindingNobody)
{
    CTouchRecorder* mine = Mine(12, 12);
    // It writes nothing into the grid of its own.
    EXPECT_EQ(CellOccupancy(CellGrid.Get(12, 12), 0), 0);
    EXPECT_EQ(mine->IsSolid(), 0);

    // An empty cell: looks happen but nothing is sought.
    EXPECT_EQ(TicksToTouch(*mine, 30), -1);

    // Occupied, but by nothing that qualifies: the next look comes after 6 ticks.
    mine->touchCountdown = 10;
    CellGrid.At(12, 12) = WithCellOccupancy(CellGrid.Get(12, 12), 0, 2);
    // A countdown of n means a look on tick n + 1. From 10, the eleventh tick looks, finds nobody
    // and leaves 5, so the next look is 6 ticks later.
    EXPECT_EQ(TicksToTouch(*mine, 11), -1);
    EXPECT_EQ(mine->touchCountdown, 5);

    CTestActive* unit = Place("Scout", firstPart, 12, 12);
    // The mark is written again so that the cell reads 2 whatever placing the unit left there.
    CellGrid.At(12, 12) = WithCellOccupancy(CellGrid.Get(12, 12), 0, 2);
    EXPECT_EQ(TicksToTouch(*mine, 20), 6);
    ASSERT_EQ(mine->touchedBy.size(), 1u);
    EXPECT_EQ(mine->touchedBy[0], unit);
    EXPECT_EQ(mine->touchCountdown, CPassive20201::kLookPeriod);
    EXPECT_EQ(TicksToTouch(*mine, 20), 11);
}

TEST_F(TouchObjectTest, TheCountdownIsSavedAndTheDefaultTouchRemovesTheObject)
{
    auto* plain = dynamic_cast<CPassive20201*>(CreateObjectOfType(Id("Mine"), nullptr, true));
    ASSERT_NE(plain, nullptr);
    pieces.push_back(plain);
    plain->MoveToCell(20, 20, 0, 0, 1);
    plain->touchCountdown = 3;
    MemoryArchive archive;
    archive.Writer().WriteObject(plain);
    CArchive& reader = archive.Reader();
    CPassive20201* loaded = nullptr;
    reader.ReadObjectAs(loaded);
    ASSERT_TRUE(reader.IsUsable());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->touchCountdown, 3);
    EXPECT_EQ(ReleaseRef(loaded), 0) << "the test's reference alone: the saved count is not taken";
    // The plain class is used here, so the default reaction runs: it answers 0 and takes the
    // object off the map.
    EXPECT_EQ(plain->OnTouched(plain), 0);
    EXPECT_EQ(plain->flags & kGameObjectOnMap, 0u);
}

} // namespace
