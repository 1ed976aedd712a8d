// Route following and making way: the search budget, the decision limit, the diagonal rule, and vehicles that
// step aside (and come back, or stay), push a chain along a corridor, or hold their cell.
#include "fixtures/active_fixture.h"
#include "fixtures/par_fixture.h"
#include "fixtures/path_map_fixture.h"
#include "fixtures/rover_type.h"
#include "objects/map_cells.h"
#include "objects/par_database.h"
#include "shell/session_services.h"
#include "vehicles/path_budget.h"
#include "vehicles/step_tables.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace route_following_test {

int32_t Occupancy(int32_t x, int32_t y)
{
    return CellOccupancy(CellGrid.Get(x, y), 0);
}

class RouteFollowing : public ActiveTest
{
protected:
    std::string ExtraTypes() const override { return RoverTypeSource("8"); }
    void SetUp() override
    {
        ActiveTest::SetUp();
        ResetPathBudgets();
        GetSessionTables().tickCounter = 100 << 6; // daytime
    }
    void TearDown() override
    {
        for (CVehicle* v : vehicles) {
            if (v->flags & kGameObjectOnMap)
                v->RemoveFromMap(1);
            v->Release();
        }
        vehicles.clear();
        ClearAllRegions();
        ActiveTest::TearDown();
    }

    // Draws the rows at the map's corner (everything else open ground) and builds the path regions.
    void Map(const std::vector<std::string>& rows)
    {
        OpenAllEdges(0, 0, 64, 64, 0);
        if (!rows.empty())
            DrawPathMap(0, 0, rows);
        UpdateRegions(0, 0, 64, 64, 0);
    }

    CVehicle* Vehicle(int32_t x, int32_t y, uint8_t direction = 0x40)
    {
        auto* v = new CVehicle();
        EXPECT_TRUE(v->InitFromType(ParDatabase().FindId("Rover")));
        v->SetPlayer(firstPart);
        EXPECT_EQ(v->MoveToCell(x, y, 0, direction, 1), 1);
        vehicles.push_back(v);
        return v;
    }

    void Tick()
    {
        ++GetSessionTables().tickCounter;
        AdvancePathBudgets();
        for (CVehicle* v : vehicles)
            v->Update();
    }

    // Ticks until every vehicle stands idle (or the bound runs out); the ticks taken.
    int32_t RunUntilIdle(int32_t bound)
    {
        for (int32_t t = 1; t <= bound; ++t) {
            Tick();
            bool idle = true;
            for (CVehicle* v : vehicles)
                if (v->commandState != kCommandStateIdle || (v->flags & kVehicleMoving) || v->stepTicksLeft != 0)
                    idle = false;
            if (idle)
                return t;
        }
        return bound + 1;
    }

    static int32_t CellX(const CVehicle* v) { return v->position.x >> 8; }
    static int32_t CellY(const CVehicle* v) { return v->position.y >> 8; }

    std::vector<CVehicle*> vehicles;
};

TEST_F(RouteFollowing, PathBudgetsLimitSearchesPerTickAndPerWindow)
{
    EXPECT_EQ(GetPathBudget(kGroundPathBudget).perTick, 5);
    EXPECT_EQ(GetPathBudget(kGroundPathBudget).perWindow, 50);
    EXPECT_EQ(GetPathBudget(kAirPathBudget).perTick, 1);
    EXPECT_EQ(GetPathBudget(kAirPathBudget).perWindow, 4);
    // Ten ticks of five searches fill the 50-in-20 window; the eleventh tick has none left.
    for (int tick = 0; tick < 10; ++tick) {
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(TryStartPathSearch(kGroundPathBudget)) << tick;
        EXPECT_FALSE(TryStartPathSearch(kGroundPathBudget)) << "a sixth search in tick " << tick;
        AdvancePathBudgets();
    }
    for (int tick = 10; tick < 20; ++tick) {
        EXPECT_FALSE(TryStartPathSearch(kGroundPathBudget)) << tick;
        AdvancePathBudgets();
    }
    // The first tick's five have left the window.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(TryStartPathSearch(kGroundPathBudget));
    EXPECT_FALSE(TryStartPathSearch(kGroundPathBudget));
    // The air budget: one a tick, four in the window.
    for (int tick = 0; tick < 4; ++tick) {
        EXPECT_TRUE(TryStartPathSearch(kAirPathBudget));
        EXPECT_FALSE(TryStartPathSearch(kAirPathBudget));
        AdvancePathBudgets();
    }
    EXPECT_FALSE(TryStartPathSearch(kAirPathBudget));
    ResetPathBudgets();
    EXPECT_TRUE(TryStartPathSearch(kAirPathBudget));
}

TEST_F(RouteFollowing, TheSixthBlockedVehicleOfATickWaitsFortyTicks)
{
    Map({});
    std::vector<CVehicle*> six;
    for (int i = 0; i < 6; ++i) {
        CVehicle* v = Vehicle(10, 10 + 3 * i);
        v->SetMoveGoal(20, 10 + 3 * i, 0, 255, 0, -1);
        // The first decision searches for the missing route; that search does not count.
        ASSERT_EQ(v->NextGroundDirection(10, 10 + 3 * i, 0, 0), 1) << i;
        six.push_back(v);
    }
    EXPECT_EQ(GetPathBudget(kGroundPathBudget).counts[0], 0);
    std::vector<int32_t> answers;
    for (int i = 0; i < 6; ++i) {
        CVehicle* v = six[size_t(i)];
        // Back at the centre, the reserved cell now holds a standing vehicle.
        v->flags &= ~kVehicleCrossing;
        SetCellOccupancy(2, 11, 10 + 3 * i, 0, 0);
        answers.push_back(v->NextGroundDirection(10, 10 + 3 * i, 0, 0));
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_GE(answers[size_t(i)], 0) << "vehicle " << i << " searched a way around";
    EXPECT_EQ(answers[5], -40);
    EXPECT_EQ(six[5]->savedPathQueue, six[5]->pathQueue);
    EXPECT_EQ(GetPathBudget(kGroundPathBudget).counts[0], 5);
    // Next tick the budget has room again.
    AdvancePathBudgets();
    EXPECT_GE(six[5]->NextGroundDirection(10, 25, 0, 0), 0);
}

TEST_F(RouteFollowing, ADecisionLimitOfOneStopsInTheCellOfTheSecondDecision)
{
    Map({});
    CVehicle* v = Vehicle(10, 10);
    v->SetMoveGoal(20, 10, 0, 255, 0, 1);
    v->SetState(kVehicleStateMoving);
    RunUntilIdle(3000);
    // The second decision came at the border of cell (11, 10): that cell became the goal.
    EXPECT_EQ(v->goalCellX, 11);
    EXPECT_EQ(v->goalCellY, 10);
    EXPECT_TRUE(v->goalFlags & 0x800);
    EXPECT_EQ(CellX(v), 11);
    EXPECT_EQ(CellY(v), 10);
    EXPECT_EQ(Occupancy(11, 10), 3) << "arrived and holding";
}

TEST_F(RouteFollowing, ADiagonalBetweenTwoCrossedCellsIsRefusedOnlyWhenItsPathIsCrossed)
{
    Map({});
    for (bool crossing : {false, true}) {
        SCOPED_TRACE(crossing ? "side vehicle crosses the diagonal" : "side vehicle goes elsewhere");
        CVehicle* a = Vehicle(10, 10, 0x20);
        CVehicle* north = Vehicle(10, 9);
        CVehicle* east = Vehicle(11, 10);
        // Both side cells are being crossed by moving vehicles; the northern one heads south-east into the
        // eastern side cell (across the diagonal) or south-west (away from it).
        for (CVehicle* side : {north, east}) {
            side->flags |= kVehicleMoving | kVehicleCrossing;
            SetCellOccupancy(1, CellX(side), CellY(side), 0, 0);
        }
        north->pathQueue = MakePath({crossing ? 6 : 7});
        east->pathQueue = MakePath({1});
        a->SetMoveGoal(11, 9, 0, 255, 0, -1);
        const int32_t answer = a->NextGroundDirection(10, 10, 0, 0);
        if (crossing) {
            EXPECT_NE(answer, 5);
            EXPECT_EQ(Occupancy(11, 9), 0);
        } else {
            EXPECT_EQ(answer, 5);
            EXPECT_EQ(Occupancy(11, 9), 1);
        }
        for (CVehicle* v : vehicles) {
            v->flags &= ~(kVehicleMoving | kVehicleCrossing);
            v->RemoveFromMap(1);
            v->Release();
        }
        vehicles.clear();
        CellGrid.At(11, 9) = WithCellOccupancy(CellGrid.Get(11, 9), 0, 0);
    }
}

// A corridor along row 10 from x = 1 to 40, with a pocket north of cell 12.
const std::vector<std::string> kCorridor = {
    "##########################################", "##########################################",
    "##########################################", "##########################################",
    "##########################################", "##########################################",
    "##########################################", "##########################################",
    "##########################################", "############.#############################",
    "#........................................#", "##########################################",
};

TEST_F(RouteFollowing, AnIdleBlockerStepsAsideAndComesBackOrStays)
{
    for (bool stay : {false, true}) {
        SCOPED_TRACE(stay ? "bit 3 set: it stays" : "bit 3 clear: it comes back");
        Map(kCorridor);
        CVehicle* blocker = Vehicle(12, 10);
        blocker->SetMoveGoal(12, 10, 0, 255, stay ? 0x8 : 0, -1);
        blocker->stepTicksLeft = 0;
        CVehicle* asker = Vehicle(9, 10);
        asker->MoveTo(16, 10, 0);
        bool stoodAside = false;
        for (int t = 0; t < 4000 && !(CellX(asker) == 16 && asker->commandState == kCommandStateIdle &&
                                      blocker->commandState == kCommandStateIdle);
             ++t) {
            Tick();
            stoodAside = stoodAside || (CellX(blocker) == 12 && CellY(blocker) == 9);
        }
        EXPECT_TRUE(stoodAside);
        EXPECT_EQ(CellX(asker), 16);
        EXPECT_EQ(asker->commandState, kCommandStateIdle);
        if (stay) {
            EXPECT_EQ(CellY(blocker), 9);
            EXPECT_EQ(blocker->goalCellY, 9);
            EXPECT_EQ(Occupancy(12, 9), 2);
        } else {
            EXPECT_EQ(CellX(blocker), 12);
            EXPECT_EQ(CellY(blocker), 10);
            EXPECT_EQ(Occupancy(12, 10), 3) << "back at its goal, holding it";
            EXPECT_EQ(Occupancy(12, 9), 0);
        }
        for (CVehicle* v : vehicles) {
            v->RemoveFromMap(1);
            v->Release();
        }
        vehicles.clear();
        ClearAllRegions();
    }
}

TEST_F(RouteFollowing, AChainOfThreeInACorridorMovesOn)
{
    std::vector<std::string> rows = kCorridor;
    rows[9] = std::string(42, '#'); // no pocket: the only way out is on along the corridor
    Map(rows);
    std::vector<CVehicle*> chain;
    for (int x : {12, 13, 14}) {
        CVehicle* v = Vehicle(x, 10);
        v->SetMoveGoal(x, 10, 0, 255, 0x8, -1);
        v->stepTicksLeft = 0;
        chain.push_back(v);
    }
    CVehicle* asker = Vehicle(9, 10);
    asker->SetMoveGoal(13, 10, 0, 255, 0, -1);
    asker->SetState(kVehicleStateMoving);
    const int32_t ticks = RunUntilIdle(6000);
    EXPECT_LE(ticks, 6000);
    EXPECT_EQ(CellX(asker), 13);
    EXPECT_EQ(CellX(chain[0]), 14);
    EXPECT_EQ(CellX(chain[1]), 15);
    EXPECT_EQ(CellX(chain[2]), 16);
    for (int x = 13; x <= 16; ++x)
        EXPECT_GE(Occupancy(x, 10), 2) << x;
    EXPECT_EQ(Occupancy(12, 10), 0);
}

TEST_F(RouteFollowing, AHoldingBlockerIsNeverAskedToMove)
{
    Map(kCorridor);
    CVehicle* blocker = Vehicle(12, 10);
    blocker->SetHold(0);
    ASSERT_EQ(Occupancy(12, 10), 3);
    CVehicle* asker = Vehicle(11, 10);
    asker->SetMoveGoal(16, 10, 0, 255, 0, -1);
    const uint64_t queue = MakePath({1, 1, 1, 1});
    EXPECT_EQ(asker->AskToMakeWay(12, 10, 0, 1, 4, queue), -1);
    EXPECT_FALSE(blocker->flags & (kVehicleMakingWay | kVehicleCrossing));
    EXPECT_FALSE(asker->flags & kVehicleMakeWayWait);
    EXPECT_EQ(Occupancy(12, 10), 3);
    // The same through the route follower: it waits a tick and asks again.
    EXPECT_EQ(asker->NextGroundDirection(11, 10, 0, 0), -1);
    EXPECT_EQ(CellX(blocker), 12);
}

TEST_F(RouteFollowing, MakeWayCostsAreRememberedUnderTheRequestStamp)
{
    Map(kCorridor);
    CVehicle* blocker = Vehicle(12, 10);
    CVehicle* asker = Vehicle(11, 10);
    asker->makeWayStamp = NextVehicleStamp();
    asker->makeWayCost = -1;
    const uint64_t queue = MakePath({1, 1, 1});
    const int32_t cost = blocker->ComputeMakeWayCost(3, queue, 2);
    ASSERT_GT(cost, 0);
    EXPECT_EQ((blocker->makeWayDirs & 0xF), 0) << "north into the pocket";
    // Asked again under the same stamp, the remembered answer comes back even when the way has closed.
    SetCellOccupancy(4, 12, 9, 0, 0);
    EXPECT_EQ(blocker->ComputeMakeWayCost(3, queue, 2), cost);
    // The asker is never moved by its own request.
    EXPECT_EQ(asker->ComputeMakeWayCost(3, queue, 2), -1);
    // A new stamp weighs again: only on along the corridor is left, at three times the weight.
    asker->makeWayStamp = NextVehicleStamp();
    const int32_t onward = blocker->ComputeMakeWayCost(3, queue, 2);
    EXPECT_GT(onward, 0);
    EXPECT_EQ((blocker->makeWayDirs & 0xF), 1);
    // Depth 0 does not take the asker's direction for moving on, but as a plain direction.
    asker->makeWayStamp = NextVehicleStamp();
    EXPECT_EQ(blocker->ComputeMakeWayCost(0, queue, 2), onward);
}

TEST_F(RouteFollowing, AnAskerThatIsGoneIsNotWaitedFor)
{
    Map(kCorridor);
    CVehicle* blocker = Vehicle(12, 10);
    blocker->SetMoveGoal(12, 10, 0, 255, 0x8, -1);
    blocker->stepTicksLeft = 0;
    CVehicle* asker = Vehicle(11, 10);
    asker->SetMoveGoal(16, 10, 0, 255, 0, -1);
    const uint64_t queue = MakePath({1, 1, 1, 1});
    ASSERT_LT(asker->AskToMakeWay(12, 10, 0, 1, 4, queue), 0);
    ASSERT_TRUE(blocker->flags & kVehicleMakingWay);
    // The asker leaves the map before the blocker has stepped aside.
    asker->RemoveFromMap(1);
    for (int t = 0; t < 400 && blocker->commandState != kCommandStateIdle; ++t) {
        ++GetSessionTables().tickCounter;
        blocker->Update();
    }
    EXPECT_EQ(CellY(blocker), 9);
    EXPECT_EQ(blocker->makeWayAsker, nullptr);
    EXPECT_EQ(Occupancy(12, 10), 0) << "no cell is kept for a vehicle that is gone";
}

// While a make-way chain is weighed, the vehicle of a cell comes from a table of the sector's first vehicles: it
// must answer exactly as the walk of the sector list, first in list order where two share a cell, none where a
// vehicle stands on the other layer, and a sector with a dead entry is walked as before.
TEST_F(RouteFollowing, TheCellMemoOfAWeighingAnswersAsTheSectorWalk)
{
    Map({});
    // A block across four sectors (cells 6 to 9 and 2 to 5 of each axis), with gaps.
    for (int32_t y = 2; y <= 9; ++y)
        for (int32_t x = 2; x <= 9; ++x)
            if ((x + 2 * y) % 5 != 0)
                Vehicle(x, y);
    // Two in one cell: the one first in its sector's list is the answer. One on the upper layer of another.
    CVehicle* second = Vehicle(6, 0); // the same sector as vehicles[3], after it in the list
    CVehicle* first = vehicles[3];
    const CPoint3 shared = first->position;
    second->position.x = shared.x;
    second->position.y = shared.y;
    CVehicle* upper = vehicles[10];
    upper->position.z = uint16_t(upper->position.z | (1 << 13));
    const auto answer = [](int32_t x, int32_t y, int32_t layer) {
        CMapObject* found = nullptr;
        NextObjectOnLayer(x, y, layer, found);
        ReleaseRef(found);
        return found;
    };
    // Occupancy gates the walk: every cell of the block is marked on both layers so that both are asked.
    for (int32_t y = 0; y <= 12; ++y)
        for (int32_t x = 0; x <= 12; ++x)
            for (int32_t layer : {0, 1})
                if (CellOccupancy(CellGrid.Get(x, y), layer) == 0)
                    CellGrid.Set(x, y, WithCellOccupancy(CellGrid.Get(x, y), layer, 1));
    std::map<int32_t, CMapObject*> walked;
    for (int32_t y = 0; y <= 12; ++y)
        for (int32_t x = 0; x <= 12; ++x)
            for (int32_t layer : {0, 1})
                walked[(y * 16 + x) * 2 + layer] = answer(x, y, layer);
    EXPECT_EQ(walked[((shared.y >> 8) * 16 + (shared.x >> 8)) * 2], first);
    EXPECT_EQ(walked[((upper->position.y >> 8) * 16 + (upper->position.x >> 8)) * 2 + 1], upper);
    {
        CVehicleCellMemo memo;
        for (int32_t y = 0; y <= 12; ++y)
            for (int32_t x = 0; x <= 12; ++x)
                for (int32_t layer : {0, 1})
                    EXPECT_EQ(answer(x, y, layer), walked[(y * 16 + x) * 2 + layer]) << x << "," << y << " " << layer;
    }
    // A dead entry in the sector of cells 4 to 7: that sector is walked per cell, which takes the entry out.
    CVehicle* dead = nullptr;
    for (CVehicle* v : vehicles)
        if (CellX(v) == 6 && CellY(v) == 5)
            dead = v;
    ASSERT_NE(dead, nullptr);
    dead->AddRef();
    CVehicle* beside = CVehicle::VehicleInCell(7, 5, 0);
    ASSERT_NE(beside, nullptr);
    dead->flags &= ~kObjectInitialized;
    {
        CVehicleCellMemo memo;
        EXPECT_EQ(answer(6, 5, 0), nullptr);
        EXPECT_EQ(answer(7, 5, 0), beside);
        EXPECT_EQ(answer(2, 2, 0), walked[(2 * 16 + 2) * 2]);
    }
    const CObjectArray* list = SectorGrid.Get(1, 1);
    ASSERT_NE(list, nullptr);
    for (int32_t i = 0; i < list->GetSize(); ++i)
        EXPECT_NE((*list)[i], dead) << "the walk takes the dead entry out";
    dead->flags |= kObjectInitialized;
    dead->flags &= ~kGameObjectOnMap;
    vehicles.erase(std::find(vehicles.begin(), vehicles.end(), dead));
    dead->Release();
    dead->Release();
}

// Through the game's own steps: a vehicle whose way runs into a crowd filling a passage three cells wide has the
// crowd make way (the chains are weighed through the cell memo) and gets into it; no two end in one cell.
TEST_F(RouteFollowing, AVehicleGetsThroughACrowdThatMakesWay)
{
    std::vector<std::string> rows(13, std::string(42, '#'));
    for (int32_t y = 9; y <= 11; ++y)
        rows[size_t(y)].replace(1, 40, std::string(40, '.'));
    for (int32_t x : {13, 15, 17})
        rows[8][size_t(x)] = '.';
    Map(rows);
    std::map<CVehicle*, int32_t> startX;
    for (int32_t y = 9; y <= 11; ++y)
        for (int32_t x = 12; x <= 16; ++x) {
            CVehicle* v = Vehicle(x, y);
            v->SetMoveGoal(x, y, 0, 255, 0, -1);
            v->stepTicksLeft = 0;
            startX[v] = x;
        }
    CVehicle* asker = Vehicle(8, 10);
    asker->MoveTo(24, 10, 0);
    for (int t = 0; t < 3000; ++t)
        Tick();
    EXPECT_GE(CellX(asker), 13) << "past the crowd's first column";
    int32_t moved = 0;
    for (const auto& [v, x] : startX)
        moved += CellX(v) != x || CellY(v) < 9;
    EXPECT_GT(moved, 0);
    std::map<int32_t, int32_t> standing;
    for (CVehicle* v : vehicles)
        EXPECT_EQ(++standing[CellY(v) * 64 + CellX(v)], 1) << CellX(v) << "," << CellY(v);
}

TEST_F(RouteFollowing, EstimatesRepeatTheStepRules)
{
    Map({});
    CVehicle* v = Vehicle(10, 10, 0x00);
    // Terrain time 8, animation kind 0: a turn of an eighth (8 x 3 x 8) / 64 = 3 ticks, a straight half step
    // (8 x 8 x 8) / 64 = 8, diagonal 11.
    EXPECT_EQ(v->EstimateStepTicks(0, 0), 1);
    EXPECT_EQ(v->EstimateStepTicks(1, 0), 8 + 1);
    EXPECT_EQ(v->EstimateStepTicks(1, 1), 3 + 3 + 8 + 1);
    EXPECT_EQ(v->EstimateStepTicks(1, 5), 3 + 11 + 1);
    // Two cells east: the second need comes at the border and runs straight on through the cell.
    v->orientation[kDirection] = 0x40;
    EXPECT_EQ(v->EstimateStepTicks(2, 1 | (1 << 3)), 8 + 8 + 1);
}

} // namespace
