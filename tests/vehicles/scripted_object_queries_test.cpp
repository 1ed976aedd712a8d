/*
 * Checks the queries that scripts ask about units: distance, ownership, cells and resources, and
 * the search for targets. The units here run no script; the tests call the query functions
 * directly. Several answers depend on state outside the unit, such as the resource grid, what the
 * player has uncovered, and which side sees an enemy, so the tests set that up first. The list of
 * found targets is filled, sorted, walked and cleared in that order.
 */
#include "fixtures/active_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_tables.h"
#include "vehicles/scripted_active.h"
#include "vehicles/scripted_object_queries.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <vector>

namespace scripted_object_queries_test {

// Halving is integer division. From 10,10 to 7,3 the differences are 3 and 7, so the result is 7 +
// 3 / 2 = 8; for 1,1 the half is lost and the result is 1.
TEST(ScriptQueries, DistanceIsTheLargerPlusHalfTheSmaller)
{
    struct Case
    {
        int32_t x1, y1, x2, y2, distance;
    } cases[] = {
        {0, 0, 3, 4, 5}, {0, 0, 1, 1, 1}, {0, 0, 4, 0, 4}, {4, 0, 0, 0, 4}, {10, 10, 7, 3, 8}, {5, 5, 5, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Distance(c.x1, c.y1, c.x2, c.y2), c.distance) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

class ScriptQueries2 : public ActiveTest
{
protected:
    void TearDown() override
    {
        // These references belong to the list, and they are given back before the base fixture
        // takes its players and world down.
        for (CScriptedActive* unit : units)
            unit->Release();
        ActiveTest::TearDown();
    }
    CScriptedActive* Unit(CWorldPlayer* owner, int32_t x, int32_t y)
    {
        auto* unit = new CScriptedActive();
        EXPECT_TRUE(unit->InitFromType(ParDatabase().FindId("Scout")));
        unit->SetPlayer(owner);
        // A cell is 256 units wide and the added 128 puts the unit in its middle: cell 10 becomes
        // 2688, and 2688 / 256 is 10 again. Cells up to 255 fit into 16 bits.
        unit->position = CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0};
        units.push_back(unit);
        return unit;
    }
    std::vector<CScriptedActive*> units;
};

TEST_F(ScriptQueries2, SidesAndPlayers)
{
    CScriptedActive* mine = Unit(firstPart, 3, 3);
    CScriptedActive* ours = Unit(firstPart, 4, 3);
    CScriptedActive* theirs = Unit(secondPart, 5, 3);
    EXPECT_EQ(mine->IsEnemy(theirs), 1);
    EXPECT_EQ(mine->IsEnemy(ours), 0);
    EXPECT_EQ(mine->IsEnemy(nullptr), 0);
    EXPECT_EQ(mine->IsFriendly(ours), 1);
    EXPECT_EQ(mine->IsFriendly(theirs), 0);
    EXPECT_EQ(mine->IsNeutral(theirs), 0);
    // A unit without an owner is nobody's enemy, and its player number is -1, not 0, which is a
    // real player's index.
    CScriptedActive* ownerless = Unit(nullptr, 6, 3);
    EXPECT_EQ(mine->IsEnemy(ownerless), 0);
    EXPECT_EQ(GetPlayerNumber(theirs), 1);
    EXPECT_EQ(GetPlayerNumber(ownerless), -1);
    EXPECT_EQ(GetPlayerBit(mine), first->sideMask);
    EXPECT_EQ(GetLastPlayerIndex(), 1);
    // With a last index of 1 the valid indexes are 0 and 1. The values 2, 16 and -1 test just past
    // the end, far past it, and below zero.
    EXPECT_EQ(IsPlayerIndexValid(1), 1);
    EXPECT_EQ(IsPlayerIndexValid(2), 0);
    EXPECT_EQ(IsPlayerIndexValid(16), 0);
    EXPECT_EQ(IsPlayerIndexValid(-1), 0);
    EXPECT_EQ(mine->GetPlayerColor(), firstPart->colourIndex);
}

TEST_F(ScriptQueries2, CellsLevelEdgesAndResources)
{
    CScriptedActive* unit = Unit(firstPart, 10, 12);
    EXPECT_EQ(GetCellX(unit), 10);
    EXPECT_EQ(GetCellY(unit), 12);
    EXPECT_EQ(GetLayer(unit), 0);
    EXPECT_EQ(GetCellX(nullptr), 0);
    // From cell 10,12 the differences are 3 and 4, so the distance is 4 + 3 / 2 = 5.
    EXPECT_EQ(unit->GetDistanceTo(13, 16), 5);
    EXPECT_EQ(unit->GetLevelLeft(), world->left + world->border + 1);
    EXPECT_EQ(unit->GetLevelRight(), world->right - world->border - 1);
    EXPECT_EQ(unit->GetLevelBottom(), world->bottom - world->border - 1);

    DetailGrid.At(20, 20) = 7;
    // Resources are reported as the unit's player sees them, so the world must be uncovered before
    // the grid value can come back.
    first->UncoverWorld(world, 0);
    EXPECT_EQ(unit->GetResourceAt(20, 20, 0), 7);
    EXPECT_EQ(unit->HasResourceAt(20, 20, 0), 1);
    EXPECT_EQ(unit->GetResourceAt(20, 20, 1), 0) << "only layer 0 holds resources";
    EXPECT_EQ(unit->GetResourceAt(200, 20, 0), 0) << "outside the level";
    EXPECT_EQ(unit->IsPointHidden(20, 20, 0), 0);
    first->CoverWorld(world);
    EXPECT_EQ(unit->IsPointHidden(20, 20, 0), 1);
    EXPECT_EQ(unit->GetResourceAt(20, 20, 0), 0) << "a hidden cell tells nothing";
    // The grid is global, so the value is taken out again before other tests read it.
    DetailGrid.At(20, 20) = 0;

    EXPECT_EQ(IsGroundVehicle(unit), 0) << "class 0x400101 is no vehicle";
    EXPECT_EQ(IsInGame(unit), 1);
    unit->flags &= ~kGameObjectInPlay;
    EXPECT_EQ(IsInGame(unit), 0);
    unit->flags |= kGameObjectInPlay;
    EXPECT_EQ(GetHitPoints(unit), 200);
}

// The target functions search within the object's own range and share one found-objects list.
TEST_F(ScriptQueries2, TargetSearchesUseTheObjectsRangeAndTheSharedList)
{
    CTestActive* scout = Place("Scout", firstPart, 20, 20);
    CTestActive* near = Place("Scout", secondPart, 22, 20);
    CTestActive* weak = Place("Scout", secondPart, 26, 20);
    CTestActive* far = Place("Scout", secondPart, 60, 60);
    // The enemies are made visible to the scout's side before it searches for them.
    for (CTestActive* enemy : {near, weak, far})
        enemy->AddVisibleToQuiet(first->sideMask);
    // The other scouts keep their 200 hit points, so the choice by fewest hit points has to pass
    // over the nearer enemy.
    weak->hitPoints = 30;

    EXPECT_EQ(FindNearestEnemy(scout), near);
    EXPECT_EQ(FindNearestEnemyOfKinds(scout, 15), near);
    EXPECT_EQ(FindTarget(scout, 15, 1, 2, 15), weak) << "choice 2: fewest hit points";
    EXPECT_EQ(FindTarget(scout, 15, 2, 1, 15), nullptr) << "allies asked";
    EXPECT_EQ(FindNearest(scout, 15), near);

    FindTargets(scout, 15, 1, 15);
    // By the distance rule the enemies are 2, 6 and 40 + 40 / 2 = 60 cells away; the scout's range
    // takes in the first two.
    EXPECT_EQ(GetTargetCount(scout), 2) << "the far one lies beyond the range";
    SortTargets(scout);
    // FirstTarget starts the walk and answers whether there is anything to visit; NextTarget then
    // hands out one target per call, the nearer first, and null at the end.
    ASSERT_EQ(FirstTarget(scout), 1);
    EXPECT_EQ(NextTarget(scout), near);
    EXPECT_EQ(NextTarget(scout), weak);
    EXPECT_EQ(NextTarget(scout), nullptr);
    ClearTargets(scout);
    EXPECT_EQ(GetTargetCount(scout), 0);
    EXPECT_EQ(FirstTarget(scout), 0);

    // None answers 0 or none everywhere.
    EXPECT_EQ(FindNearestEnemy(nullptr), nullptr);
    EXPECT_EQ(FindTarget(nullptr, 15, 1, 1, 15), nullptr);
    EXPECT_EQ(FindNearest(nullptr, 15), nullptr);
    EXPECT_EQ(NextTarget(nullptr), nullptr);
    EXPECT_EQ(GetTargetCount(nullptr), 0);
    // There is no result to compare: the call has to return without touching the missing object.
    FindTargets(nullptr, 15, 1, 15);
    EXPECT_EQ(GetAmmunition(nullptr), 0);
    EXPECT_EQ(GetAmmunition(scout), 0) << "no weapons";
}

} // namespace
