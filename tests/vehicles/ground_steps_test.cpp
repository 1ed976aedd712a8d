// Ground locomotion: the steps of a move, their ticks and positions, the occupancy they leave, terrain times,
// goals and holding, the emitters and prints a moving vehicle leaves, and placing vehicles on the grid.
#include "fixtures/active_fixture.h"
#include "fixtures/object_fixture.h"
#include "fixtures/par_fixture.h"
#include "fixtures/path_map_fixture.h"
#include "objectclasses/effect.h"
#include "objects/map_cells.h"
#include "objects/par_database.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "vehicles/path_budget.h"
#include "vehicles/step_tables.h"
#include "vehicles/trail_emitter_services.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ground_steps_test {

// "Truck": terrain time 40 on every ground class, animation kind 0, an engine, dust, wake, splash and print
// type; "Walker": the same with animation kind 1; "Plain": no effect types; "Flier": flying class 24, time 40 in
// the air.
std::string GroundTypes()
{
    // Builds the word list shared by the types. Words 31 to 36 are the times of ground classes 0
    // to 5. The quoted effect names refer to records that come further down in the same text.
    auto words = [](int movement, bool effects) {
        std::map<int, std::string> w = {{14, "200"}, {38, std::to_string(movement)}};
        for (int i = 31; i <= 36; ++i)
            w[i] = "40";
        if (effects) {
            w[39] = "\"Exhaust\"";
            w[41] = "\"Dust\"";
            w[43] = "\"Wake\"";
            w[45] = "\"Splash\"";
            w[47] = "\"Print0\"";
        }
        return w;
    };
    std::string s = "class 1 5\n";
    s += "record \"Truck\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\GroundTruck", words(0, true));
    s += "record \"Walker\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Walker", words(1, false));
    s += "record \"Plain\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Plain", words(0, false));
    auto flier = words(24, false);
    // Word 37 is the time of class 6, the air. The other types lack it, which makes
    // GetTerrainTime(6, ...) return 0 for them.
    flier[37] = "40";
    s += "record \"Flier\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Flier", flier);
    s += "class 1 8\n";
    s += "record \"Deck\"\n" + ParTypeWords(0x201, 24, "Meshes\\Deck", {{21, "256"}});
    s += "class 1 6\n";
    for (const char* name : {"Exhaust", "Dust", "Wake", "Splash"})
        s += std::string("record \"") + name + "\"\n" + ParTypeWords(0x80401, 33, "Meshes\\Puff", {});
    s += "class 1 7\n";
    for (const char* name : {"Print0", "Print1"})
        s += std::string("record \"") + name + "\"\n" +
             ParTypeWords(0x20401, 23, "Meshes\\Print", {{21, "50"}, {22, "32"}});
    return s;
}

// Emitters as plain map objects whose flag bits, target and stop are recorded.
struct EmitterLog
{
    // Keyed by emitter. The bits of successive setFlags calls are ORed together, so an entry shows
    // every bit set so far and not the last call alone.
    std::map<CGameObject*, int> flags;
    std::map<CGameObject*, CGameObject*> targets;
    int made = 0;
    int stopped = 0;
    // Makes create return null, as a pool with nothing left would.
    bool poolEmpty = false;
};
// The fake calls capture nothing and reach the current test's log through this pointer. SetUp
// points it at the fixture's log and TearDown clears it.
EmitterLog* emitterLog = nullptr;

void InstallFakeEmitters()
{
    TrailEmitterOps ops;
    ops.create = [](int32_t type) -> CGameObject* {
        if (emitterLog->poolEmpty)
            return nullptr;
        auto* emitter = new CFakeObject(0x80401);
        emitter->InitFromType(type);
        emitter->singleCell = 1;
        ++emitterLog->made;
        return emitter;
    };
    ops.setFlags = [](CGameObject& e, uint8_t bits) { emitterLog->flags[&e] |= bits; };
    ops.setTarget = [](CGameObject& e, CGameObject* target) { emitterLog->targets[&e] = target; };
    // Stopping counts the call and takes the emitter off the map if it is there, but gives up no
    // reference.
    ops.stop = [](CGameObject& e) {
        ++emitterLog->stopped;
        if (e.flags & kGameObjectOnMap)
            e.RemoveFromMap(0);
    };
    SetTrailEmitterOps(ops);
}

// Gives each test an open 64 x 64 map with its regions built, full path budgets, daytime and fake
// emitters. Vehicles made through Vehicle() belong to the fixture, so a test may take one off the
// map but must not release it.
class GroundSteps : public ActiveTest
{
protected:
    std::string ExtraTypes() const override { return GroundTypes(); }
    void SetUp() override
    {
        ActiveTest::SetUp();
        // The regions are worked out from the edges, so a test that closes an edge or changes
        // cells has to call UpdateRegions again before a vehicle plans.
        OpenAllEdges(0, 0, 64, 64, 0);
        UpdateRegions(0, 0, 64, 64, 0);
        ResetPathBudgets();
        emitterLog = &log;
        // Saved before the fakes go in, so that TearDown can put the real calls back.
        realEmitters = GetTrailEmitterOps();
        InstallFakeEmitters();
        GetSessionTables().tickCounter = 100 << 6; // daytime
    }
    void TearDown() override
    {
        // The vehicles go first, while the fakes and the log are still in place, so that an
        // emitter stopped on the way out still meets the calls that made it. Vehicles that were
        // never placed, or were already taken off, skip the removal.
        for (CVehicle* v : vehicles) {
            if (v->flags & kGameObjectOnMap)
                v->RemoveFromMap(1);
            v->Release();
        }
        vehicles.clear();
        SetTrailEmitterOps(realEmitters);
        emitterLog = nullptr;
        ClearAllRegions();
        ActiveTest::TearDown();
    }

    // A negative x leaves the vehicle off the map, for tests that place it themselves or only ask
    // it questions.
    CVehicle* Vehicle(const char* type, int32_t x, int32_t y, uint8_t direction = 0)
    {
        auto* v = new CVehicle();
        EXPECT_TRUE(v->InitFromType(ParDatabase().FindId(type)));
        v->SetPlayer(firstPart);
        vehicles.push_back(v);
        if (x >= 0) {
            EXPECT_EQ(v->MoveToCell(x, y, 0, direction, 1), 1);
        }
        return v;
    }

    // One movement tick as the vehicle's update runs it in the moving state.
    static void Step(CVehicle& v)
    {
        // The tick on which a step runs out also plans the next one, so there is no idle tick in
        // between: a turn of 15 ticks planned at tick 1 is followed by a plan at tick 16.
        if (!v.InterpolateGroundStep())
            v.PlanGroundStep();
    }

    // The values the tests rely on are 0 for a free cell, 1 for one taken or reserved by a moving
    // vehicle, 2 for a standing vehicle and 3 for one that holds its cell.
    static int32_t Occupancy(int32_t x, int32_t y, int32_t layer = 0)
    {
        return CellOccupancy(CellGrid.Get(x, y), layer);
    }

    std::vector<CVehicle*> vehicles;
    EmitterLog log;
    TrailEmitterOps realEmitters;
};

// A copy of a step's values at the moment it was planned, needed because the next plan overwrites
// them in the vehicle.
struct PlannedStep
{
    int tick;
    int ticks;
    int curve;
    int endDir;
    int endX;
    int endY;
};

// Ticks the vehicle until a plan comes out with no ticks, which means it has halted, and returns
// the steps planned on the way. Ticks count from this call, not from the start of the move. A
// vehicle still going after limit ticks ends the run with the steps so far.
std::vector<PlannedStep> RunUntilStopped(CVehicle& v, int limit = 1000)
{
    std::vector<PlannedStep> steps;
    for (int tick = 1; tick <= limit; ++tick) {
        const bool wasRunning = v.stepTicksLeft > 1;
        if (!v.InterpolateGroundStep()) {
            v.PlanGroundStep();
            if (v.stepTicks == 0)
                return steps;
            steps.push_back({tick, v.stepTicks, v.stepCurve, v.stepEndDir, v.stepEnd.x, v.stepEnd.y});
        }
        (void)wasRunning;
    }
    return steps;
}

// Follows one move from start to stop. A quarter turn takes two steps of 0x20, then the vehicle
// drives straight to the border of the next cell and from there to its centre.
TEST_F(GroundSteps, OneCellEastFromFacingNorth)
{
    CVehicle* v = Vehicle("Plain", 10, 10, 0x00);
    // The queue says which way to go and the goal says where to end and how to stand there.
    // Direction 1 is east, facing 0x40, in a circle of 256 with north at 0.
    v->pathQueue = MakePath({1}, kPathReachesGoal);
    v->SetMoveGoal(11, 10, 0, 0x40, 0, -1); // facing east, hold on arrival
    EXPECT_EQ(v->stepTicksLeft, 1) << "a standing vehicle plans at the next tick";

    // Tick 1: the first turn; the own cell is taken by a moving vehicle, the next one reserved.
    Step(*v);
    EXPECT_EQ(v->stepTicks, 15);
    EXPECT_EQ(v->stepEndDir, 0x20);
    EXPECT_NE(v->flags & kVehicleMoving, 0u);
    EXPECT_NE(v->flags & kVehicleCrossing, 0u);
    EXPECT_EQ(Occupancy(10, 10), 1);
    EXPECT_EQ(Occupancy(11, 10), 1);
    // The vehicle counts as being on the next cell as soon as it has reserved it, while it still
    // turns on the old one.
    EXPECT_EQ(v->IsOnCell(10, 10, 0), 0);
    EXPECT_EQ(v->IsOnCell(11, 10, 0), 1);

    const std::vector<PlannedStep> steps = RunUntilStopped(*v);
    // Tick counts from the move's first tick: turn 15 (planned at 1), turn 15, straight 40, to centre 40.
    ASSERT_EQ(steps.size(), 3u);
    // One tick was run before RunUntilStopped began counting, hence the + 1. The plans fall at 1,
    // 1 + 15 = 16, 16 + 15 = 31 and 31 + 40 = 71.
    EXPECT_EQ(steps[0].tick + 1, 16);
    EXPECT_EQ(steps[0].ticks, 15);
    EXPECT_EQ(steps[0].endDir, 0x40);
    EXPECT_EQ(steps[1].tick + 1, 31);
    EXPECT_EQ(steps[1].ticks, 40);
    EXPECT_EQ(steps[1].curve, 255);
    // The straight step ends on the border between the cells: x is the first unit of cell 11 and y
    // stays at the middle of the row.
    EXPECT_EQ(steps[1].endX, 11 * 256);
    EXPECT_EQ(steps[1].endY, 10 * 256 + 0x80);
    EXPECT_EQ(steps[2].tick + 1, 71);
    EXPECT_EQ(steps[2].ticks, 40);
    // Bit 0x80 means that the curve is walked from its last point to its first, here from the
    // border to the centre: 0x38 | 0x80 = 0xB8.
    EXPECT_EQ(steps[2].curve, 0xB8) << "the half curve 0x38 reversed";
    EXPECT_EQ(steps[2].endX, 11 * 256 + 0x80);

    EXPECT_EQ(v->position.x, 11 * 256 + 0x80);
    EXPECT_EQ(v->position.y, 10 * 256 + 0x80);
    EXPECT_EQ(v->orientation[0], 0x40);
    EXPECT_EQ(v->flags & kVehicleMoving, 0u);
    EXPECT_EQ(Occupancy(10, 10), 0);
    EXPECT_EQ(Occupancy(11, 10), 3) << "a vehicle that holds its goal cell";
    EXPECT_EQ(v->goalCellX, 11);
}

TEST_F(GroundSteps, PositionsAlongTheStraightStepAndTheHalfCurve)
{
    CVehicle* v = Vehicle("Plain", 10, 10, 0x40);
    v->pathQueue = MakePath({1}, kPathReachesGoal);
    v->SetMoveGoal(11, 10, 0, 255, 255, -1);
    Step(*v);
    ASSERT_EQ(v->stepTicks, 40) << "already facing east: straight at once";
    // Centre to border is 128 units in 40 ticks, so 20 ticks cover 64.
    for (int i = 0; i < 20; ++i)
        Step(*v);
    EXPECT_EQ(v->position.x, 10 * 256 + 0x80 + 64) << "half way: 20 of 40 ticks";
    EXPECT_EQ(v->position.y, 10 * 256 + 0x80);
    // The last of these ticks finishes the straight step and plans the half curve, so the new
    // curve is already set afterwards.
    for (int i = 0; i < 20; ++i)
        Step(*v);
    EXPECT_EQ(v->stepCurve, 0xB8);
    int lastX = v->position.x;
    for (int i = 0; i < 39; ++i) {
        Step(*v);
        // Comparing with lastX - 1 lets x stay the same for a tick, since whole units can't
        // advance on every one, but not go back.
        EXPECT_GT(v->position.x, lastX - 1) << "towards the centre";
        EXPECT_EQ(v->position.x >> 8, 11);
        EXPECT_EQ(v->orientation[0], 0x40);
        lastX = v->position.x;
    }
    Step(*v);
    EXPECT_EQ(v->position.x, 11 * 256 + 0x80);
    EXPECT_EQ(Occupancy(11, 10), 2) << "options 255 ask not to hold on arrival";
}

// The vehicle already faces south-east, 0x60, so it sets off without turning. The way to the
// border and the way to the centre are followed by a turn on the spot, because the goal asks for
// south, 0x80.
TEST_F(GroundSteps, DiagonalStepAndFinalFacing)
{
    CVehicle* v = Vehicle("Plain", 10, 10, 0x60);
    v->pathQueue = MakePath({6}, kPathReachesGoal);
    v->SetMoveGoal(11, 11, 0, 0x80, 0, -1);
    Step(*v);
    // The formula gives 3520 / 64 = 55, with 11 where a straight step of 40 ticks has 8, for the
    // longer way to the corner.
    EXPECT_EQ(v->stepTicks, 55) << "(40 x 8 x 11) / 64";
    const std::vector<PlannedStep> steps = RunUntilStopped(*v);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].curve, 0xB9) << "the half curve toward north-west, reversed";
    EXPECT_EQ(steps[1].ticks, 15) << "then a turn to the goal's facing";
    EXPECT_EQ(v->orientation[0], 0x80);
}

TEST_F(GroundSteps, CurvesThroughCellsOnTheWay)
{
    // East, then south: at the west border of the second cell the next direction is south: curve 0xA3. The
    // diagonal is closed, so the search goes round the corner.
    SetEdge(10, 10, 6, 0, false);
    // Rebuilds the regions with the closed diagonal; those from SetUp still count it as open.
    UpdateRegions(0, 0, 64, 64, 0);
    CVehicle* v = Vehicle("Plain", 10, 10, 0x40);
    v->pathQueue = MakePath({1, 2}, kPathReachesGoal);
    v->SetMoveGoal(11, 11, 0, 255, 255, -1);
    const std::vector<PlannedStep> steps = RunUntilStopped(*v);
    ASSERT_EQ(steps.size(), 3u) << "straight, curve, to centre";
    EXPECT_EQ(steps[1].curve, 0xA3);
    // Works out to 4800 / 64 = 75 ticks. The curve runs from the west border of cell (11, 10) to
    // its south border, so it ends at mid-cell in x and on the first unit of row 11 in y.
    EXPECT_EQ(steps[1].ticks, (40 * 8 * 15) / 64);
    EXPECT_EQ(steps[1].endX, 11 * 256 + 0x80);
    EXPECT_EQ(steps[1].endY, 11 * 256);
    EXPECT_EQ(v->position.x >> 8, 11);
    EXPECT_EQ(v->position.y >> 8, 11);
    EXPECT_EQ(Occupancy(10, 10), 0);
    EXPECT_EQ(Occupancy(11, 10), 0);
    EXPECT_EQ(Occupancy(11, 11), 2);
}

// The row is the border point where the vehicle enters and the column the direction in which it
// leaves. From the north border, 1 bends east, 2 goes straight on south, and 0 would lead back
// out, so the vehicle goes to the centre instead.
TEST_F(GroundSteps, CurveChoiceFromBorderPointZero)
{
    EXPECT_EQ(CurveChoice[0][1], 0x03);
    EXPECT_EQ(CurveChoice[0][2], kCurveStraightOn);
    EXPECT_EQ(CurveChoice[0][0], kCurveToCentre);
}

// Covers two ways of not moving: a cell that is taken for now, which is asked for again each tick,
// and a goal that can't be reached, which ends the move.
TEST_F(GroundSteps, BlockedCellMakesAWaitAndAHaltStops)
{
    CVehicle* v = Vehicle("Plain", 10, 10, 0x40);
    CVehicle* blocker = Vehicle("Plain", 11, 10);
    blocker->SetHold(0);
    // No queue is filled in here, so the planner has to find the route itself.
    v->SetMoveGoal(11, 10, 0, 255, 0, -1);
    Step(*v);
    EXPECT_EQ(v->stepCurve, kCurveStraightOn);
    EXPECT_EQ(v->stepTicks, 1) << "blocked by a holding vehicle: wait a tick and ask again";
    EXPECT_EQ(v->flags & kVehicleCrossing, 0u);
    // Taking the blocker off the map frees its cell, and the next tick can reserve it.
    blocker->RemoveFromMap(1);
    Step(*v);
    EXPECT_EQ(v->stepTicks, 40) << "the cell is free: straight";
    EXPECT_EQ(Occupancy(11, 10), 1);

    // No route to the goal halts the vehicle where it stands; its goal becomes its cell.
    for (int d = 0; d < 8; ++d)
        CellGrid.At(20 + DirectionDx[d], 20 + DirectionDy[d]) = 11;
    // With the eight neighbours of (20, 20) changed, this cuts the cell off from the rest of the
    // map, so the goal at (30, 30) has no route.
    UpdateRegions(0, 0, 64, 64, 0);
    CVehicle* w = Vehicle("Plain", 20, 20, 0x40);
    w->SetMoveGoal(30, 30, 0, 255, 255, -1);
    Step(*w);
    EXPECT_EQ(w->stepTicks, 0);
    EXPECT_EQ(w->goalCellX, 20);
    EXPECT_EQ(Occupancy(20, 20), 2);
}

// Day runs from phase 70 to 205, both included. Outside it a vehicle in light mode 2 takes twice
// the time, while mode 1 keeps the plain time at night. On layer 1, mode 2 is slow at midday too.
TEST_F(GroundSteps, TerrainTimeByDayPhaseLightsAndLayer)
{
    CVehicle* v = Vehicle("Plain", 10, 10);
    struct Case
    {
        int phase;
        int lights;
        int layer;
        int expected;
    } cases[] = {
        {69, 2, 0, 80}, {70, 2, 0, 40},  {205, 2, 0, 40}, {206, 2, 0, 80},
        {69, 1, 0, 40}, {100, 2, 1, 80}, {100, 0, 1, 40},
    };
    for (const Case& c : cases) {
        // The phase is the tick counter divided by 64, so this is the first tick of the phase.
        GetSessionTables().tickCounter = uint32_t(c.phase) << 6;
        v->SetLightMode(c.lights);
        EXPECT_EQ(v->GetTerrainTime(0, 10, 10, c.layer), c.expected)
            << "phase " << c.phase << " lights " << c.lights << " layer " << c.layer;
    }
    EXPECT_EQ(v->GetTerrainTime(6, 10, 10, 0), 0) << "a class without a time";
    // A straight half step at half speed lasts twice as long.
    GetSessionTables().tickCounter = 69 << 6;
    v->SetLightMode(2);
    v->pathQueue = MakePath({0}, kPathReachesGoal);
    v->SetMoveGoal(10, 9, 0, 255, 255, -1);
    Step(*v);
    EXPECT_EQ(v->stepTicks, 80);
}

// Rain, darkness and wind each add to the base time of 40; they don't multiply each other. Cell
// (10, 10) lies in sector (2, 2), as a sector is four cells wide.
TEST_F(GroundSteps, TerrainTimeInHeavyWeatherAndWind)
{
    CVehicle* v = Vehicle("Plain", 10, 10);
    // Never placed: only its type's times are asked for.
    CVehicle* heli = Vehicle("Flier", -1, -1);
    world->weather.rainCount = 1;
    // 204 is the lowest value that counts as heavy rain; the 203 set further down adds nothing.
    SectorByteGrid.Set(2, 2, 204);
    EXPECT_EQ(v->GetTerrainTime(0, 10, 10, 0), 80) << "heavy rain over the sector";
    EXPECT_EQ(v->GetTerrainTime(0, 10, 10, 1), 40) << "not underground";
    v->SetLightMode(2);
    GetSessionTables().tickCounter = 10 << 6;
    // 40 for the ground, 40 for the dark and 40 for the rain. Two doublings would have given 160.
    EXPECT_EQ(v->GetTerrainTime(0, 10, 10, 0), 120) << "dark and heavy rain";
    SectorByteGrid.Set(2, 2, 203);
    EXPECT_EQ(v->GetTerrainTime(0, 10, 10, 0), 80);
    GetSessionTables().tickCounter = 100 << 6;
    world->wind[5] = 12;
    // Wind of 12 adds 80 to a flier's 40, and there is no rain at 203. With rain at 220 it becomes
    // 40 + 80 + 40 = 160, and wind of 11 leaves 40 + 40 = 80.
    EXPECT_EQ(heli->GetTerrainTime(6, 10, 10, 0), 120) << "a flier in strong wind";
    SectorByteGrid.Set(2, 2, 220);
    EXPECT_EQ(heli->GetTerrainTime(6, 10, 10, 0), 160);
    world->wind[5] = 11;
    EXPECT_EQ(heli->GetTerrainTime(6, 10, 10, 0), 80);
    world->weather.rainCount = 0;
    SectorByteGrid.Set(2, 2, 0);
}

// The start facing 0x10 lies between two eighths. Full turns of 0x20 alone would pass through 0x30
// and 0x50 without meeting east, so the second turn has to be cut short to end on 0x40.
TEST_F(GroundSteps, TurnsOffTheEighthsEndOnTheWantedDirection)
{
    CVehicle* v = Vehicle("Plain", 10, 10, 0x10);
    v->pathQueue = MakePath({1}, kPathReachesGoal);
    v->SetMoveGoal(11, 10, 0, 255, 255, -1);
    Step(*v);
    EXPECT_EQ(v->stepEndDir, 0x30);
    RunUntilStopped(*v);
    EXPECT_EQ(v->position.x, 11 * 256 + 0x80) << "the vehicle got there instead of turning to and fro";
    EXPECT_EQ(v->orientation[0], 0x40);
}

TEST_F(GroundSteps, SetMoveGoalFlags)
{
    CVehicle* v = Vehicle("Plain", 10, 10);
    struct Case
    {
        // The facing goes to bits 4-7. Options 1, 2, 4 and 8 go to bits 9, 8, 2 and 3 in that
        // order.
        int facing;
        int options;
        int limit;
        uint16_t before;
        uint16_t expected;
    } cases[] = {
        {0x40, 0, -1, 0x0000, 0x0840},  // no limit: bit 11 set, bits 12-15 kept
        {0x40, 0, -1, 0x5000, 0x5840},  //
        {0x40, 0, 2, 0x0800, 0x2040},   // a limit of 2: bits 12-15 = 2, bit 11 clear
        {0xFF, 0x4, 2, 0x0000, 0x20F4}, // facing none: bits 4-7 all set; option 4 sets bit 2
        {0x00, 0x8, 0, 0x0000, 0x0008}, {0x00, 0x2, 0, 0x0000, 0x0100}, {0x00, 0x1, 0, 0x0000, 0x0200},
        {0x00, 0, 0, 0x030D, 0x0001}, // options absent clear their bits; bit 0 kept, bit 1 from the layer
    };
    for (const Case& c : cases) {
        // Set anew for each case, because the call keeps some of the old bits and the result
        // depends on them.
        v->goalFlags = c.before;
        v->SetMoveGoal(12, 13, 0, c.facing, c.options, c.limit);
        EXPECT_EQ(v->goalFlags, c.expected) << std::hex << c.facing << " " << c.options << " " << c.limit;
    }
    v->goalFlags = 0;
    v->SetMoveGoal(12, 13, 1, 0, 0, 0);
    EXPECT_EQ(v->goalFlags & 2, 2) << "a goal above ground";
    v->SetMoveGoal(-1, 0, 0, 0, 0, 0);
    EXPECT_EQ(v->goalCellX, 10) << "a negative x takes the own cell";
    EXPECT_EQ(v->goalCellY, 10);
}

// SetHold(0) makes a standing vehicle hold its cell and SetHold(1) lets go, unless the flag for a
// hold by order is set.
TEST_F(GroundSteps, HoldingAndStopping)
{
    CVehicle* v = Vehicle("Plain", 10, 10, 0x40);
    v->SetHold(0);
    EXPECT_EQ(Occupancy(10, 10), 3) << "a standing vehicle that holds";
    v->SetHold(1);
    EXPECT_EQ(Occupancy(10, 10), 2);
    v->flags |= kVehicleHeldByOrder;
    v->SetHold(0);
    v->SetHold(1);
    EXPECT_EQ(Occupancy(10, 10), 3) << "held by order stays 3";
    v->flags &= ~kVehicleHeldByOrder;
    // Clearing the flag doesn't touch the grid; the cell changes from 3 to 2 only when SetHold is
    // called again.
    v->SetHold(1);
    EXPECT_EQ(Occupancy(10, 10), 2);

    // Stopped while turning on the spot: the reservation is dropped and the goal is the own cell.
    v->pathQueue = MakePath({3}, kPathReachesGoal);
    v->SetMoveGoal(9, 10, 0, 255, 255, -1);
    Step(*v);
    ASSERT_NE(v->flags & kVehicleCrossing, 0u);
    // From east to west is a half turn, done in eighths; the first goes to the left, from 0x40 to
    // 0x20. Cell (9, 10) is already reserved while the vehicle turns.
    EXPECT_EQ(v->stepTurn, -0x20) << int(v->stepCurve) << " " << v->stepTicks;
    EXPECT_EQ(Occupancy(9, 10), 1);
    int32_t x = 0, y = 0, layer = 0;
    uint8_t facing = 0;
    v->StopAtNextCell(x, y, layer, facing);
    // The vehicle hasn't left its cell yet, so the place where it can stop is the cell it stands
    // on, not the reserved one.
    EXPECT_EQ(x, 10);
    EXPECT_EQ(Occupancy(9, 10), 0);
    EXPECT_EQ(v->flags & kVehicleCrossing, 0u);
    RunUntilStopped(*v);
    EXPECT_EQ(v->position.x >> 8, 10);
    EXPECT_EQ(Occupancy(10, 10), 2);
}

// Follows a truck from bare ground over cells that give dust and prints, then runs a second one
// that gets no emitters at all.
TEST_F(GroundSteps, EmittersAndTrackPrints)
{
    CVehicle* v = Vehicle("Truck", 10, 10, 0x40);
    v->mesh->points.assign(44, CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint});
    // The points get x values from -22 to -17; point 40 gets -20. The coordinate is unsigned, so
    // the negative value wraps and comes right again when added to a position.
    for (int p = 38; p <= 43; ++p)
        v->mesh->points[size_t(p)] = CPoint3{uint16_t(p - 60), 0, 10};
    SetCellKinds(11, 10, {"13"}); // (11, 10) kind 1, (12, 10) kind 3: dust and prints
    v->pathQueue = MakePath({1, 1}, kPathReachesGoal);
    v->SetMoveGoal(12, 10, 0, 255, 255, -1);
    Step(*v);
    EXPECT_NE(v->engineEffects[0], nullptr);
    EXPECT_NE(v->engineEffects[1], nullptr);
    EXPECT_EQ(v->trailEffects[0], nullptr) << "no dust on kind 0";
    EXPECT_EQ(log.flags[v->engineEffects[0]], 0x39) << "bits 3-5 and 0";
    EXPECT_EQ(log.targets[v->engineEffects[0]], v);
    EXPECT_EQ(v->engineEffects[0]->position.x, v->position.x - 20) << "mesh point 40 turned east";
    RunUntilStopped(*v);
    EXPECT_EQ(v->engineEffects[0], nullptr) << "the engine stops with the vehicle";
    // Two are the engine's, so at least two more were made on the way over the dusty cells.
    EXPECT_GE(log.made, 4);
    // Bit 4 in the effect grid marks a cell with a print.
    EXPECT_NE(EffectGrid.Get(11, 10) & 4, 0) << "a print on a kind-1 cell";
    EXPECT_NE(EffectGrid.Get(12, 10) & 4, 0);

    // A pool that gives none: the vehicle moves on without emitters.
    log.poolEmpty = true;
    CVehicle* w = Vehicle("Truck", 20, 20, 0x40);
    w->pathQueue = MakePath({1}, kPathReachesGoal);
    w->SetMoveGoal(21, 20, 0, 255, 255, -1);
    // Each create returns null here, and the move must still run to its end.
    RunUntilStopped(*w);
    EXPECT_EQ(w->position.x >> 8, 21);
    EXPECT_EQ(w->engineEffects[0], nullptr);
}

// Columns 8 to 11 belong to sector 2 and columns 12 to 15 to sector 3, so this single step changes
// the sector. The counts, the player's mask bit and the object list have to follow together.
TEST_F(GroundSteps, SectorsAndPresenceFollowTheVehicle)
{
    CVehicle* v = Vehicle("Plain", 11, 10, 0x40);
    const int slot = firstPart->index;
    EXPECT_EQ(SectorPlayerGrid.Get(2, 2).counts[slot], 1);
    v->pathQueue = MakePath({1}, kPathReachesGoal);
    v->SetMoveGoal(12, 10, 0, 255, 255, -1);
    RunUntilStopped(*v);
    EXPECT_EQ(SectorPlayerGrid.Get(2, 2).counts[slot], 0);
    EXPECT_EQ(SectorPlayerGrid.Get(3, 2).counts[slot], 1);
    // The bit is cleared because the player's count in this sector has fallen to 0.
    EXPECT_EQ(SectorMaskGrid.Get(2, 2) & (1u << slot), 0u);
    CObjectArray* list = SectorGrid.Get(3, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSize(), 1);
}

// A walker has animations to begin and end its move. The start takes frames 0 to 6, and once it
// has reached the centre of the cell a further step plays the stop without moving it.
TEST_F(GroundSteps, WalkingChassisPlaysWalkStartAndStop)
{
    CVehicle* v = Vehicle("Walker", 10, 10, 0x40);
    v->pathQueue = MakePath({1}, kPathReachesGoal);
    v->SetMoveGoal(11, 10, 0, 255, 255, -1);
    Step(*v);
    EXPECT_EQ(v->animation[0], 0);
    EXPECT_EQ(v->stepEndFrame, 6) << "walk start";
    // Comes to 1280 / 64 = 20 ticks, half of what the wheeled type needs for its first straight
    // step.
    EXPECT_EQ(v->stepTicks, (40 * 4 * 8) / 64);
    const std::vector<PlannedStep> steps = RunUntilStopped(*v);
    ASSERT_EQ(steps.size(), 3u) << "straight, to centre, walk stop";
    EXPECT_EQ(v->animation[0], 108);
    EXPECT_EQ(v->position.x, 11 * 256 + 0x80);
}

// Placement and grid hooks.

TEST_F(GroundSteps, ClearingABridgeCellRestoresTheBridgeHeight)
{
    // Stays off the map; it is only there to call SetCellOccupancy on.
    CVehicle* v = Vehicle("Plain", -1, -1);
    auto* bridge = new CFakeObject(0x201);
    ASSERT_TRUE(bridge->InitFromType(ParDatabase().FindId("Deck")));
    bridge->singleCell = 1;
    bridge->MoveToCell(15, 15, 0, 0, 1);
    // Set after the placement, and to a value unlike the terrain's 2100, so that the check below
    // can tell which of the two the floor was restored from.
    bridge->position.z = 2300;
    SetCellKinds(15, 15, {"5"});
    HeightGrid.Set(15, 15, 2100);
    v->SetCellOccupancy(2, 15, 15, 0, 1);
    EXPECT_EQ(Occupancy(15, 15), 2);
    v->SetCellOccupancy(0, 15, 15, 0, 1);
    EXPECT_EQ(FloorGrid.Get(0, 15, 15), 2300) << "the bridge's z, not the terrain's";
    // No bridge here, so the floor goes back to the terrain height. On layer 1 it goes to
    // kGroundLevel instead.
    v->SetCellOccupancy(0, 16, 15, 0, 1);
    EXPECT_EQ(FloorGrid.Get(0, 16, 15), HeightGrid.Get(16, 15));
    v->SetCellOccupancy(0, 16, 15, 1, 1);
    EXPECT_EQ(FloorGrid.Get(1, 16, 15), kGroundLevel);
    v->SetCellOccupancy(3, 17, 15, 0, 0);
    EXPECT_EQ(Occupancy(17, 15), 3);
    // The bridge isn't in the fixture's list, so the test takes it off the map and releases it
    // itself.
    bridge->RemoveFromMap(1);
    bridge->Release();
}

TEST_F(GroundSteps, PlaceAtLeavesTheGoalWithoutSetGoal)
{
    CVehicle* v = Vehicle("Plain", -1, -1);
    // Values that the placement wouldn't produce, so that any write to the goal shows.
    v->goalCellX = 40;
    v->goalCellY = 41;
    v->goalFlags = 0x1234;
    v->PlaceAt(CPoint3{20 * 256 + 0x80, 20 * 256 + 0x80, 0}, 0x40, 0);
    EXPECT_EQ(v->goalCellX, 40);
    EXPECT_EQ(v->goalFlags, 0x1234);
    EXPECT_NE(v->flags & kVehicleInBuilding, 0u);
    EXPECT_NE(v->flags & kGameObjectOnMap, 0u);
    EXPECT_EQ(v->GetState(), kVehicleStateMoving);
    EXPECT_EQ(v->pathQueue, 1u) << "the direction's index, count 0";
    EXPECT_EQ(v->stepCurve, 255);
    // With 1 as the last argument the goal moves to the new cell. In the flags the facing 0x80
    // fills bits 4-7 and the option bits 2, 3, 8 and 9 are set.
    v->PlaceAt(CPoint3{21 * 256 + 0x80, 20 * 256 + 0x80, 0}, 0x80, 1);
    EXPECT_EQ(v->goalCellX, 21);
    EXPECT_EQ(v->goalFlags, 0xFF8C);
}

// Placing a vehicle in the world also gives it an owner, a standing occupancy of 2 and a goal on
// its own cell, so that it has nowhere to go.
TEST_F(GroundSteps, PlaceInWorldStandsTheVehicle)
{
    CVehicle* v = Vehicle("Plain", -1, -1);
    v->PlaceInWorld(CPoint3{30 * 256 + 0x80, 31 * 256 + 0x80, 0}, 0x20, secondPart);
    EXPECT_EQ(v->GetPlayer(), secondPart);
    EXPECT_EQ(Occupancy(30, 31), 2);
    EXPECT_EQ(v->goalCellX, 30);
    EXPECT_EQ(v->goalCellY, 31);
    EXPECT_EQ(v->goalFlags, 0xFFFD);
    // Facing 0x20, north-east, has direction index 5; the count above it is 0, so there is nothing
    // to walk.
    EXPECT_EQ(v->pathQueue, 5u);
    ASSERT_NE(secondPart->units, nullptr);
    EXPECT_EQ(secondPart->units->GetSize(), 1);
    CPoint3 top;
    v->heightOffset = 40;
    EXPECT_EQ(v->GetTopPosition(top).z, v->position.z + 40);
    CPoint3 stop;
    v->GetStopPoint(stop);
    EXPECT_EQ(stop.x, 30 * 256 + 0x80);
    // Only the cells are compared: the offsets 3 and 200 both fall inside (30, 31), while x = 31 *
    // 256 is already the first unit of the next column.
    EXPECT_EQ(v->IsAtCellOf(CPoint3{30 * 256 + 3, 31 * 256 + 200, 0}), 1);
    EXPECT_EQ(v->IsAtCellOf(CPoint3{31 * 256, 31 * 256, 0}), 0);
}

// A goal is redirected only if its cell and its layer both match the building's entrance at (5, 6)
// on the ground. Each of the first two goals misses in one of them.
TEST_F(GroundSteps, GoalAtABuildingsEntranceIsRedirected)
{
    CVehicle* v = Vehicle("Plain", 10, 10);
    auto* hall = new CFakeObject(0x10101);
    ASSERT_TRUE(hall->InitFromType(ParDatabase().FindId("Hall")));
    hall->position = CPoint3{5 * 256 + 0x80, 6 * 256 + 0x80, 0};
    const CPoint3 outside{8 * 256 + 0x80, 9 * 256 + 0x80, 0};
    v->SetMoveGoal(7, 7, 0, 255, 0, -1);
    v->RedirectGoalFromBuilding(*hall, outside);
    EXPECT_EQ(v->goalCellX, 7) << "a goal elsewhere stays";
    v->SetMoveGoal(5, 6, 1, 255, 0, -1);
    v->RedirectGoalFromBuilding(*hall, outside);
    EXPECT_EQ(v->goalCellX, 5) << "the entrance is on the ground, the goal above it";
    v->SetMoveGoal(5, 6, 0, 255, 0, -1);
    v->RedirectGoalFromBuilding(*hall, outside);
    EXPECT_EQ(v->goalCellX, 8);
    EXPECT_EQ(v->goalCellY, 9);
    EXPECT_EQ(v->goalFlags, 0xFFFD);
    hall->Release();
}

// Weapons are counted depth first: the one in slot 0, then the one it carries, then the next slot.
// Equipment of another kind takes no number.
TEST_F(GroundSteps, WeaponsAreNumberedSlotBySlot)
{
    CVehicle* v = Vehicle("Plain", -1, -1);
    auto* outer = new CFakeObject(0x102);
    auto* inner = new CFakeObject(0x102);
    auto* radar = new CFakeObject(0x2);
    ASSERT_TRUE(outer->SetEquipment(inner, 0, 1));
    // Mounted directly: the slots' type rules are not what this counts.
    v->equipment[0] = outer;
    v->equipment[1] = radar;
    // The slots were filled without SetEquipment, so the references they hold are added by hand.
    // Those that came from new are given back at the end of the test.
    outer->AddRef();
    radar->AddRef();
    EXPECT_EQ(v->GetWeapon(0), outer);
    EXPECT_EQ(v->GetWeapon(1), inner) << "the weapon held by the slot-0 weapon";
    EXPECT_EQ(v->GetWeapon(2), nullptr);
    EXPECT_EQ(v->GetWeaponIndex(inner), 1);
    // 0 is also the index of the first weapon, so the result alone doesn't say whether the object
    // is one.
    EXPECT_EQ(v->GetWeaponIndex(radar), 0) << "not a weapon: 0";
    inner->Release();
    outer->Release();
    radar->Release();
}

// The authored curves: each curve that CurveChoice or HalfCurveOfDirection picks starts and ends at the points
// it implies, keeps inside the cell and turns one way only.
TEST(CurveTable, ChosenCurvesJoinTheirPointsInsideTheCellTurningOneWay)
{
    auto near = [](int a, int b) { return a - b <= 4 && b - a <= 4; };
    // Turns a border coordinate within the cell into an offset from the centre: 0 becomes -128,
    // 0x80 becomes 0 and the far side becomes 127.
    auto offset = [](int border) { return border == 0x80 ? 0 : border == 0 ? -128 : 127; };
    // Walks one curve in the direction of travel and compares both ends with the expected place
    // and facing. Places may be off by 4 units and facings by 3, since the points are authored and
    // not computed.
    auto check = [&](uint8_t id, int fromX, int fromY, uint8_t fromDir, int toX, int toY, uint8_t toDir) {
        const bool reversed = (id & 0x80) != 0;
        std::vector<CurvePoint> walk;
        for (int i = 0; i < kCurvePoints; ++i)
            walk.push_back(CurvePointOf(id, reversed ? kCurvePoints - 1 - i : i));
        SCOPED_TRACE(testing::Message() << "curve 0x" << std::hex << int(id));
        EXPECT_TRUE(near(walk.front().dx, fromX) && near(walk.front().dy, fromY));
        EXPECT_TRUE(near(walk.back().dx, toX) && near(walk.back().dy, toY));
        // The cast to int8_t takes the difference the short way round the circle: 0x02 against
        // 0xFF is 3, not -253.
        EXPECT_LE(std::abs(int8_t(walk.front().direction - fromDir)), 3);
        EXPECT_LE(std::abs(int8_t(walk.back().direction - toDir)), 3);
        int sign = 0;
        for (size_t i = 0; i < walk.size(); ++i) {
            EXPECT_GE(walk[i].dx, -127);
            EXPECT_GE(walk[i].dy, -127);
            if (i == 0)
                continue;
            const int turn = int8_t(walk[i].direction - walk[i - 1].direction);
            if (turn != 0) {
                // The first change of direction sets the sign and each later one must agree with
                // it. Points that keep the direction are allowed anywhere.
                EXPECT_TRUE(sign == 0 || (turn > 0) == (sign > 0)) << "point " << i;
                sign = turn;
            }
        }
    };
    for (int e = 0; e < 8; ++e)
        for (int g = 0; g < 8; ++g) {
            const uint8_t id = CurveChoice[e][g];
            // Ids from kCurveStraightOn up are left out of the check. Ids with bit 0x80 below
            // that, such as 0xA3, are checked backwards.
            if (id >= kCurveStraightOn)
                continue;
            const CellPoint from = BorderPoints[e];
            const CellPoint to = BorderPoints[g];
            // A vehicle that comes in at border e faces away from it, so the curve begins in the
            // opposite direction: entering from the north, 0, it faces south, 0x80.
            check(id, offset(from.x), offset(from.y), DirectionTable[OppositeGridDirection(e)].direction, offset(to.x),
                  offset(to.y), DirectionTable[g].direction);
        }
    for (int d = 0; d < 8; ++d) {
        const CellPoint to = BorderPoints[d];
        check(HalfCurveOfDirection[d], 0, 0, DirectionTable[d].direction, offset(to.x), offset(to.y),
              DirectionTable[d].direction);
        // The same half curve backwards leads from the border to the centre, so both facings are
        // turned by 0x80. Arriving from the west, facing east, therefore uses the half curve of
        // west.
        check(uint8_t(HalfCurveOfDirection[d] | 0x80), offset(to.x), offset(to.y),
              uint8_t(DirectionTable[d].direction + 0x80), 0, 0, uint8_t(DirectionTable[d].direction + 0x80));
    }
}

TEST(CurveTable, GoldenValues)
{
    // The given end points.
    EXPECT_EQ(CurveTable[3][0].dy, -124);
    EXPECT_EQ(CurveTable[3][0].direction, 0x80);
    EXPECT_EQ(CurveTable[3][46].dx, 124);
    EXPECT_EQ(CurveTable[0][0].direction, 0x7D);
    EXPECT_EQ(CurveTable[0][46].direction, 0x21);
    EXPECT_EQ(CurveTable[9][46].dx, 124);
    // A checksum of the authored points: the table is a constant of every game.
    uint32_t sum = 0;
    // The bytes are made unsigned before they are widened, so that a negative dx or dy doesn't
    // spread into the higher bits. The sum wraps at 32 bits and depends on the order of curves and
    // points, so swapping two unlike points shows as well.
    for (const auto& curve : CurveTable)
        for (const CurvePoint& p : curve)
            sum = sum * 31 + uint32_t(uint8_t(p.dx)) * 65536 + uint32_t(uint8_t(p.dy)) * 256 + p.direction;
    // Any change to the authored points, even one that passes the shape checks above, needs a new
    // value here.
    EXPECT_EQ(sum, 4060167403u) << "golden checksum";
}

} // namespace
