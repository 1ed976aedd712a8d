/*
 * Exercises a mine that watches one map cell and goes off under a hostile unit. Laying one sets a
 * bit in EffectGrid for its layer, and lookups test that bit before they search for the object.
 * The tests drive the world by ticks and watch three results: the mine leaving play, the damage to
 * the unit and the grid bit. Others cover who may see a mine, how a missile hurts it and whether
 * its saved form is stable.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/missile_fixture.h"
#include "objectclasses/cell_watcher.h"
#include "objectclasses/missile.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/player_counters.h"
#include "players/world_player.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cell_watcher_test {

class CellWatcher : public MissileTest
{
protected:
    // Puts a unit on a cell as if it had driven there. The occupancy of layer 0 is written by
    // hand, because placing the unit alone would not tell the mine that the cell is taken.
    CTestActive* Drive(const char* type, CWorldPlayer* owner, int32_t x, int32_t y)
    {
        CTestActive* unit = Place(type, owner, x, y);
        unit->singleCell = 1;
        CellGrid.At(x, y) = WithCellOccupancy(CellGrid.Get(x, y), 0, 2);
        return unit;
    }
    // Returns the tick, counted from 1, in which the mine left play, or -1 if it outlasted the
    // limit. The extra reference keeps its flags readable after the map has let it go, and both
    // exits give it back.
    int32_t TicksUntilGone(CCellWatcher* mine, int32_t limit)
    {
        mine->AddRef();
        for (int32_t tick = 1; tick <= limit; ++tick) {
            Tick(1);
            if (!(mine->flags & kGameObjectInPlay)) {
                mine->Release();
                return tick;
            }
        }
        mine->Release();
        return -1;
    }
};

TEST_F(CellWatcher, AHostileUnitOnTheCellSetsItOffWithinSevenTicks)
{
    CCellWatcher* mine = LayMine(firstPart, 20, 20);
    EXPECT_EQ(EffectGrid.Get(20, 20) & 8, 8);
    EXPECT_EQ(mine->position.z, 2048);
    CTestActive* walker = Drive("Walker", secondPart, 20, 20);
    // The mine looks at its cell at intervals, so the exact tick depends on its countdown; any
    // from 1 to 7 is right.
    const int32_t ticks = TicksUntilGone(mine, 10);
    EXPECT_GE(ticks, 1);
    EXPECT_LE(ticks, 7);
    EXPECT_EQ(walker->hitPoints, 400 - 150);
    EXPECT_EQ(EffectGrid.Get(20, 20) & 8, 0) << "the grid bit goes with it";
}

TEST_F(CellWatcher, FriendsNeutralsAircraftAndGroundHuggersPassUnharmed)
{
    struct Case
    {
        const char* what;
        const char* type;
        bool hostile;
        bool owned;
    };
    // An unowned case gets a null owner whatever its hostile flag says. Each case waits 14 ticks,
    // two full periods of seven, so the mine has surely looked, and then clears the cell for the
    // next.
    for (const Case& c : {Case{"friendly", "Walker", false, true}, Case{"neutral", "Walker", true, false},
                          Case{"word 20 of 0", "Scout", true, true}}) {
        CCellWatcher* mine = LayMine(firstPart, 30, 30);
        CTestActive* unit = Drive(c.type, c.owned ? (c.hostile ? secondPart : firstPart) : nullptr, 30, 30);
        EXPECT_EQ(TicksUntilGone(mine, 14), -1) << c.what;
        EXPECT_EQ(unit->hitPoints, unit->maxHitPoints) << c.what;
        unit->RemoveFromMap(0);
        mine->RemoveFromMap(0);
    }
    // A vehicle whose word 20 is 0 stops the look even with a hostile walker after it in the list.
    CCellWatcher* mine = LayMine(firstPart, 32, 32);
    CTestActive* scout = Drive("Scout", secondPart, 32, 32);
    CTestActive* walker = Drive("Walker", secondPart, 32, 32);
    EXPECT_EQ(TicksUntilGone(mine, 14), -1);
    EXPECT_EQ(walker->hitPoints, 400);
    (void)scout;
}

TEST_F(CellWatcher, AKillIsCountedForTheOwner)
{
    CCellWatcher* mine = LayMine(firstPart, 22, 22);
    CTestActive* walker = Drive("Walker", secondPart, 22, 22);
    // The blast takes 150, so 100 hit points make it a kill. The counter is one of a row indexed
    // by the victim's side.
    walker->SetHitPoints(100);
    ASSERT_GT(TicksUntilGone(mine, 10), 0);
    EXPECT_EQ(firstPart->counters.Word(CPlayerCounters::kUnitsDestroyed + secondPart->index), 1);
}

TEST_F(CellWatcher, FoundByItsLayerBitOnly)
{
    // Two mines share a cell on different layers and belong to different sides, so a lookup that
    // mixed up either would return the wrong one.
    CCellWatcher* surface = LayMine(firstPart, 25, 25, 0);
    CCellWatcher* tunnel = LayMine(secondPart, 25, 25, 1);
    CGameObject* found = nullptr;
    EXPECT_EQ(FindCellWatcher(25, 25, 0, found), 1);
    EXPECT_EQ(found, surface);
    ReleaseRef(found);
    EXPECT_EQ(FindCellWatcher(25, 25, 1, found), 1);
    EXPECT_EQ(found, tunnel);
    ReleaseRef(found);
    // Layer 1 lies 8192 above layer 0 in z; the mine's own 2048 is added on top.
    EXPECT_EQ(tunnel->position.z, 8192 + 2048);
    EXPECT_EQ(FindCellWatcherOfSides(25, 25, 1, first->sideMask, found), 0);
    EXPECT_EQ(FindCellWatcherOfSides(25, 25, 1, second->sideMask, found), 1);
    ReleaseRef(found);
    // Clears just the surface bit. The mine is still there, yet the lookup fails and sets `found`
    // to null.
    EffectGrid.At(25, 25) &= uint8_t(~8);
    EXPECT_EQ(FindCellWatcher(25, 25, 0, found), 0) << "no bit: not looked for";
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(FindCellWatcher(26, 25, 1, found), 0);
}

TEST_F(CellWatcher, AnUncoveredWatcherIsSeenForTwoPeriodsAtMost)
{
    CCellWatcher* mine = LayMine(firstPart, 27, 27);
    // Two updates push out whatever was seen when the mine was laid, leaving only the owner. A
    // sighting then lives in the current mask, moves to the previous one at the next update and is
    // dropped at the one after.
    mine->UpdateVisibility(0);
    mine->UpdateVisibility(0);
    EXPECT_TRUE(mine->IsVisibleTo(first->sideMask));
    EXPECT_FALSE(mine->IsVisibleTo(second->sideMask));
    mine->AddSeenBy(second->sideMask);
    EXPECT_TRUE(mine->IsVisibleTo(second->sideMask));
    mine->UpdateVisibility(0);
    EXPECT_TRUE(mine->IsVisibleTo(second->sideMask)) << "the previous period still shows it";
    mine->UpdateVisibility(0);
    EXPECT_FALSE(mine->IsVisibleTo(second->sideMask));
}

TEST_F(CellWatcher, AMissileExplodingOnTheCellStrikesIt)
{
    CCellWatcher* mine = LayMine(secondPart, 35, 35);
    CMissile* bullet = Make("Bullet", Centre(30, 35), nullptr, 300);
    bullet->LaunchAtPoint(Centre(35, 35));
    EXPECT_EQ(mine->hitPoints, 700);
    EXPECT_EQ(mine->IsDestructible(), 0) << "contact tests and waves' plain rule pass it by";
}

TEST_F(CellWatcher, ASavedWatcherRoundTrips)
{
    CCellWatcher* mine = LayMine(nullptr, 40, 40);
    // Non-default values, so that a field missing from the saved form is noticed.
    mine->countdown = 3;
    mine->previousMask = 0x0006;
    MemoryArchive archive;
    archive.Writer().WriteObject(mine);
    CStreamable* loaded = nullptr;
    archive.Reader().ReadObject(loaded);
    auto* copy = dynamic_cast<CCellWatcher*>(loaded);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->countdown, 3);
    EXPECT_EQ(copy->previousMask, 0x0006);
    EXPECT_EQ(copy->position, mine->position);
    MemoryArchive again;
    // Saving the copy again must give the same bytes, which also covers fields that are not
    // compared one by one.
    again.Writer().WriteObject(copy);
    again.Reader(); // closes the writer
    ASSERT_EQ(again.Size(), archive.Size());
    EXPECT_EQ(0, std::memcmp(again.Bytes(), archive.Bytes(), size_t(archive.Size())));
    EXPECT_EQ(copy->refCount, 1) << "the test's reference; the saved count (ours and the grid's) is not taken";
    copy->Release();
}

} // namespace
