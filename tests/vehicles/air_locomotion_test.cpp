// Air locomotion: taking off, flying a route and landing, the level plan's answers, fliers keeping apart,
// making way upwards, looking for room to hover, and the free interpolation of movement kind 5.
#include "fixtures/air_fixture.h"
#include "objects/map_cells.h"
#include "vehicles/step_tables.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace air_locomotion_test {

// Sets up fliers in known states, advances them tick by tick or calls a single planning method,
// and checks the result against worked values. Two grids are watched beside the vehicle: CellGrid
// for who holds the ground cell, and AirMarkGrid with one bit for each reserved level. The low
// four bits of altitudeQueue hold the present level plus one, so 0 means no level; later bytes
// hold the levels planned for the cells ahead. A flier hovering at level n reserves n and its
// neighbours, and its height is kLevelZero + 64 x n.
int32_t Occupancy(int32_t x, int32_t y)
{
    return CellOccupancy(CellGrid.Get(x, y), 0);
}

// Positions count 256 units to a cell, so the centre of cell 15 is 15 x 256 + 128 = 3968 and
// shifts back to 15.
int32_t CellX(const CVehicle& v)
{
    return v.position.x >> 8;
}

int32_t CellY(const CVehicle& v)
{
    return v.position.y >> 8;
}

// One bit left in one cell is enough to fail, so this finds levels that a flier reserved on its
// way and did not give back.
bool WorldMaskEmpty()
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (AirMarkGrid.Get(x, y) != 0)
                return false;
    return true;
}

// Packs a straight path: three bits a step with the first step lowest, the count from
// kPathCountShift up, and extra flags through bits. Directions(3, 1) puts 1 + 8 + 64 = 73 in the
// step bits. Direction 0 is north and 1 is east, as the expected moves below show. The direction
// must fit in three bits, or it would spill into the next step.
uint64_t Directions(int count, int direction, uint64_t bits = 0)
{
    uint64_t queue = 0;
    for (int i = 0; i < count; ++i)
        queue |= uint64_t(direction) << (3 * i);
    return queue | bits | (uint64_t(count) << kPathCountShift);
}

using AirSteps = AirTest;

TEST_F(AirSteps, ARotorSpinsUpForTwelveTicksThenClimbsOneLevelInSix)
{
    CVehicle* v = Vehicle("Copter", 10, 10);
    // Speed and target speed start equal, so the rotor is steady at 60 and the spin-up has 66 to
    // gain.
    v->rotorSpeed = v->stepEndFrame = 60;
    SendTo(*v, 10, 10, 2); // take off where it stands
    EXPECT_EQ(v->stepTicksLeft, 1);

    Tick(*v);
    EXPECT_EQ(v->stepTicks, 12) << "(126 - 60) / 6 + 1";
    EXPECT_EQ(v->stepEndFrame, 126);
    EXPECT_NE(v->flags & kVehicleMoving, 0u);
    EXPECT_EQ(Occupancy(10, 10), 1) << "a landed flier that starts leaves its cell";
    // The tick above set up the twelve-tick step; eleven more bring it to its last tick, with the
    // rotor still turning up.
    for (int i = 0; i < 11; ++i)
        Tick(*v);
    EXPECT_GT(v->rotorSpeed, 60);

    Tick(*v); // the spin-up ends: level 1 is reserved and the climb starts
    EXPECT_EQ(v->rotorSpeed, 126);
    // The divisions drop remainders: 1016 / 64 gives 15, plus 1 is 16, and 24 x 16 / 64 is 6.
    EXPECT_EQ(v->stepTicks, 6) << "24 x ((8 x 64 + 504) / 64 + 1) / 64";
    EXPECT_EQ(v->stepEnd.z, kLevelZero);
    // A low nibble of 1 means level 0. Its only neighbour is level 1, hence the two mark bits 0x3.
    EXPECT_EQ(v->altitudeQueue, 0x11u);
    EXPECT_EQ(AirMarkGrid.Get(10, 10), 0x3);
    EXPECT_NE(v->flags & kVehicleTakingOff, 0u);
    for (int i = 0; i < 3; ++i)
        Tick(*v);
    EXPECT_EQ(v->position.z, kGround + 32) << "half way up after three of six ticks";
    for (int i = 0; i < 3; ++i)
        Tick(*v);
    // The climb has ended: the ground cell is free and the flier hovers over its goal.
    EXPECT_EQ(v->position.z, kLevelZero);
    EXPECT_EQ(Occupancy(10, 10), 0);
    EXPECT_EQ(v->flags & (kVehicleLanded | kVehicleTakingOff | kVehicleMoving), 0u);
    EXPECT_EQ(v->altitudeQueue, 0x11u);
    EXPECT_EQ(AirMarkGrid.Get(10, 10), 0x3);
    EXPECT_EQ(v->IsAirborne(), 1);
    EXPECT_EQ(v->IsAirborneAndIdle(), 0);
}

TEST_F(AirSteps, ClimbCruiseFiveCellsAndLand)
{
    CVehicle* v = Vehicle("Copter", 10, 10, 0x40);
    // The rotor starts at the 126 that the spin-up in the test above ends with, so this flight is
    // about the route and the levels.
    v->rotorSpeed = v->stepEndFrame = 126;
    SendTo(*v, 15, 10, 1);
    std::vector<int32_t> cells = {10};
    int32_t highest = 0;
    int ticks = 0;
    for (; ticks < 3000; ++ticks) {
        // A cell is noted when it differs from the last one, so a skipped cell or a step back
        // would show in the list.
        Tick(*v);
        if (CellX(*v) != cells.back())
            cells.push_back(CellX(*v));
        highest = std::max<int32_t>(highest, v->position.z);
        EXPECT_EQ(CellY(*v), 10);
        // Both conditions are needed: a flier waiting between steps can have the moving flag clear
        // while ticks are still left.
        if (!(v->flags & kVehicleMoving) && v->stepTicksLeft == 0)
            break;
    }
    ASSERT_LT(ticks, 3000);
    EXPECT_EQ(cells, (std::vector<int32_t>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(highest, kLevelZero) << "the plan keeps to the lowest level on a flight to land";
    EXPECT_NE(v->flags & kVehicleLanded, 0u);
    EXPECT_EQ(v->altitudeQueue, 0u);
    EXPECT_EQ(v->position.z, kGround);
    EXPECT_EQ(v->position.x, (15 << 8) | 0x80);
    // The take-off test found 1 in the cell of a flier about to leave; one that has landed to stay
    // shows 2.
    EXPECT_EQ(Occupancy(15, 10), 2) << "landed, not holding";
    EXPECT_EQ(Occupancy(10, 10), 0);
    EXPECT_TRUE(WorldMaskEmpty()) << "every level reserved on the way is given back";
    EXPECT_EQ(v->stepEndFrame, 0) << "the rotor runs down on the ground";
}

TEST_F(AirSteps, LevelsArePlannedOnlyForALongPathOrOneReachingTheGoal)
{
    // The two counts lie on either side of the limit. Neither path carries kPathReachesGoal, so
    // the length alone decides.
    for (int count : {9, 10}) {
        CVehicle* v = Hovering("Glider", 10, 40, 2);
        v->goalCellX = v->routeGoalX = 50;
        v->goalCellY = v->routeGoalY = 40;
        v->pathQueue = Directions(count, 0);
        int32_t height = 0, next = 0;
        const int32_t result = v->NextAirDirection(10, 40, height, next, 0);
        // The return value is the next direction. Ten steps keep the queued 0, north; nine are
        // replaced by a new path that starts with 1, east, toward x = 50.
        if (count == 9) {
            EXPECT_EQ(result, 1) << "nine directions not reaching the goal: traced anew toward it";
            EXPECT_EQ(PathCount(v->pathQueue), 18);
        } else {
            EXPECT_EQ(result, 0) << "ten directions: levels are planned along them";
            EXPECT_EQ(PathCount(v->pathQueue), 10);
        }
        // However long the path, no byte past byte 6 is written.
        for (int i = 1; i <= 6; ++i)
            EXPECT_NE((v->altitudeQueue >> (8 * i)) & 0xFF, 0u) << "byte " << i;
        EXPECT_EQ(v->altitudeQueue >> 56, 0u);
        EXPECT_NE(v->flags & kVehicleCrossing, 0u);
        // Flier and marks are cleared so that the next round starts in the same cell under the
        // same conditions.
        v->RemoveFromMap(1);
        AirMarkGrid.Fill(0);
    }
}

TEST_F(AirSteps, AShortPathReachingTheGoalIsPlannedAndEndsAtTheGoalLevel)
{
    for (int goalLevel : {1, 3}) {
        CVehicle* v = Hovering("Glider", 10, 20, 4);
        v->goalCellX = v->routeGoalX = 13;
        v->goalCellY = v->routeGoalY = 20;
        // The low two bits of goalFlags choose the level aimed at near the goal: here 1 draws the
        // plan down toward 0 and 3 up toward 14.
        v->goalFlags = uint16_t((v->goalFlags & ~3) | goalLevel);
        v->pathQueue = Directions(3, 1, kPathReachesGoal);
        int32_t height = 0, next = 0;
        EXPECT_EQ(v->NextAirDirection(10, 20, height, next, 0), 1);
        // Byte 0 belongs to the present cell, so byte 3 is the level after the third step: 4 + 3 =
        // 7 or 4 - 3 = 1. The - 1 undoes the offset that keeps 0 free for no level.
        const int32_t lastEntry = int32_t((v->altitudeQueue >> 24) & 15) - 1;
        EXPECT_EQ(lastEntry, goalLevel == 3 ? 7 : 1) << "toward 14 or 0, one level a cell from level 4";
        EXPECT_EQ(v->altitudeQueue >> 32, 0u);
        v->RemoveFromMap(1);
        AirMarkGrid.Fill(0);
    }
}

TEST_F(AirSteps, TwoCrossingFliersNeverShareALevel)
{
    CVehicle* a = Vehicle("Glider", 5, 20, 0x40);
    CVehicle* b = Vehicle("Glider", 20, 5, 0x80);
    // One flies east along row 20, the other south along column 20, each starting fifteen cells
    // short of (20, 20), so that they arrive there close together.
    SendTo(*a, 35, 20, 2);
    SendTo(*b, 20, 35, 2);
    int shared = 0;
    int ticks = 0;
    for (; ticks < 4000; ++ticks) {
        Tick(*a);
        Tick(*b);
        // An empty queue means no level is held, and the - 1 below would then give level -1; such
        // ticks are left out.
        const bool airborne = a->altitudeQueue != 0 && b->altitudeQueue != 0;
        if (airborne && CellX(*a) == CellX(*b) && CellY(*a) == CellY(*b)) {
            ++shared;
            // 64 is the height of one level. The range checks below go both ways, since each flier
            // has a range of its own.
            EXPECT_GE(std::abs(int32_t(a->position.z) - int32_t(b->position.z)), 64) << "tick " << ticks;
            const int32_t la = int32_t(a->altitudeQueue & 15) - 1;
            const int32_t lb = int32_t(b->altitudeQueue & 15) - 1;
            EXPECT_FALSE(b->IsInAltitudeRange(la)) << "tick " << ticks;
            EXPECT_FALSE(a->IsInAltitudeRange(lb)) << "tick " << ticks;
        }
        const bool done = [](CVehicle* v) { return !(v->flags & kVehicleMoving) && v->stepTicksLeft == 0; }(a) &&
                          !(b->flags & kVehicleMoving) && b->stepTicksLeft == 0;
        // Both may still be standing at the start, so the first ticks are not taken for an
        // arrival.
        if (done && ticks > 10)
            break;
    }
    ASSERT_LT(ticks, 4000);
    // Without a shared cell the separation checks in the loop would not have run at all.
    EXPECT_GT(shared, 0) << "the routes cross in cell (20, 20)";
    EXPECT_EQ(CellX(*a), 35);
    EXPECT_EQ(CellY(*b), 35);
}

TEST_F(AirSteps, ALandedFlierAsksTheFlierAboveToMakeWayUpwards)
{
    CVehicle* above = Hovering("Glider", 10, 10, 0);
    above->goalFlags = uint16_t(above->goalFlags & ~0x4); // may hover in a shared cell
    CVehicle* v = Vehicle("Glider", 10, 10);
    v->SetMoveGoal(10, 10, 2, 255, 0x2, -1); // take off; may hover in a shared cell
    // The first tick finds level 0 taken by the flier above, so the lower one asks it to climb and
    // starts waiting.
    Tick(*v);
    EXPECT_NE(v->flags & kVehicleMakeWayWait, 0u) << "it waits for the flier above";
    EXPECT_EQ(v->makeWayDirs, 0xF9);
    EXPECT_NE(above->flags & kVehicleMakingWay, 0u);
    EXPECT_EQ(above->makeWayDirs, 0x9B) << "asked from below, it climbs three levels";
    EXPECT_EQ(above->commandState, kVehicleStateMoving);
    for (int i = 0; i < 400; ++i) {
        Tick(*above);
        Tick(*v);
    }
    EXPECT_EQ(v->flags & (kVehicleLanded | kVehicleMakeWayWait | kVehicleMakingWay), 0u);
    EXPECT_EQ(v->altitudeQueue, 0x11u);
    EXPECT_EQ(v->position.z, kLevelZero);
    // Nibble 4 is level 3, which reserves levels 2 to 4. Level 2 would still reserve level 1,
    // which the lower flier needs, so three levels is the least climb that clears it.
    EXPECT_EQ(above->altitudeQueue, 0x44u);
    EXPECT_EQ(above->position.z, kLevelZero + 3 * 64);
    EXPECT_EQ(AirMarkGrid.Get(10, 10), 0x1F) << "levels 0-1 below, 2-4 above";
    EXPECT_EQ(Occupancy(10, 10), 0);
}

TEST_F(AirSteps, AFlierThatMadeWayGoesOnAloneWhenItsAskerIsGone)
{
    CVehicle* above = Hovering("Glider", 12, 12, 0);
    above->goalFlags = uint16_t(above->goalFlags & ~0x4);
    CVehicle* v = Vehicle("Glider", 12, 12);
    v->SetMoveGoal(12, 12, 2, 255, 0x2, -1);
    Tick(*v);
    ASSERT_NE(above->flags & kVehicleMakingWay, 0u);
    // The asker leaves before the climb is flown, so the flier above has nobody to wake when it is
    // done.
    v->RemoveFromMap(1);
    for (int i = 0; i < 200; ++i)
        Tick(*above);
    EXPECT_EQ(above->flags & (kVehicleMakingWay | kVehicleMoving), 0u) << "it made way, found nobody and stopped";
    EXPECT_EQ(above->altitudeQueue, 0x44u);
    // Bits 2 to 4 are its own reservation around level 3; the 0x3 of a flier below is missing.
    EXPECT_EQ(AirMarkGrid.Get(12, 12), 0x1C);
}

// A ground vehicle asks a landed flier to make way while another flier hovers over it: the flier above climbs
// first and the landed one waits for it. Once the flier above has climbed, the landed one takes off and wakes the
// ground vehicle; it used to wait its whole 32,767-tick wait, and the ground vehicle with it.
TEST_F(AirSteps, ALandedFlierThatWaitsForTheFlierAboveTakesOffOnceItHasClimbed)
{
    CVehicle* above = Hovering("Glider", 10, 10, 0);
    CVehicle* landed = Vehicle("Glider", 10, 10);
    landed->SetMoveGoal(10, 10, 1, 255, 255, -1);
    landed->stepFrameDelta = -60; // the rotor was still running down
    CVehicle* rover = Vehicle("Rover", 9, 10, 0x40);
    // A negative answer tells the rover to wait. The request passes upwards: the rover asks the
    // landed flier, which in turn needs the one above to climb.
    ASSERT_LT(rover->AskToMakeWay(10, 10, 0, 1, 1, Directions(2, 1)), 0);
    ASSERT_NE(landed->flags & kVehicleMakeWayWait, 0u) << "it waits for the flier above";
    ASSERT_NE(above->flags & kVehicleMakingWay, 0u);
    // The leftover stepFrameDelta of -60 must not make the wait look like a step in motion.
    EXPECT_FALSE(landed->HasStepMotion()) << "its wait stands";
    int ticks = 0;
    // The rover itself is not ticked here, so its wait flag can be cleared only from the fliers'
    // side.
    for (; ticks < 400 && (rover->flags & kVehicleMakeWayWait); ++ticks) {
        Tick(*above);
        Tick(*landed);
    }
    EXPECT_LT(ticks, 400) << "the ground vehicle is woken";
    // One tick left means that the rover acts on its next tick.
    EXPECT_EQ(rover->stepTicksLeft, 1);
    EXPECT_NE(rover->flags & kVehicleCrossing, 0u);
    EXPECT_EQ(landed->flags & (kVehicleLanded | kVehicleMakeWayWait), 0u) << "the landed flier took off";
    EXPECT_EQ(above->flags & kVehicleMakingWay, 0u);
}

// A flier that waits for the flier above and is asked again once that one has gone climbs at once.
TEST_F(AirSteps, AFlierAskedAgainAfterItsWaitForTheFlierAboveClimbsAtOnce)
{
    CVehicle* above = Hovering("Glider", 14, 10, 0);
    CVehicle* landed = Vehicle("Glider", 14, 10);
    landed->rotorSpeed = 60;
    landed->stepEndFrame = 0;
    landed->stepFrameDelta = -60;
    CVehicle* first = Vehicle("Rover", 13, 10, 0x40);
    ASSERT_LT(first->AskToMakeWay(14, 10, 0, 1, 1, Directions(2, 1)), 0);
    ASSERT_NE(landed->flags & kVehicleMakeWayWait, 0u);
    // 32767 is the largest signed 16-bit value, so this wait is meant to be ended by another
    // vehicle and not by running out.
    ASSERT_EQ(landed->stepTicksLeft, 32767);
    // Removing the upper flier frees its levels, but the landed one still has its long wait; the
    // second request below has to end it.
    above->RemoveFromMap(1);
    ASSERT_EQ(AirMarkGrid.Get(14, 10) & 2, 0) << "the level over the landed flier is free";
    CVehicle* second = Vehicle("Rover", 14, 11, 0x00);
    // This rover stands south of the flier and asks to go north. It too is told to wait, while the
    // flier gets ready to climb.
    ASSERT_LT(second->AskToMakeWay(14, 10, 0, 0, 1, Directions(2, 0)), 0);
    EXPECT_NE(landed->flags & kVehicleMakingWay, 0u);
    EXPECT_EQ(landed->flags & kVehicleMakeWayWait, 0u);
    EXPECT_EQ(landed->stepTicksLeft, 1) << "its long wait ends";
}

TEST_F(AirSteps, StrongWindKeepsLandedFliersDown)
{
    CVehicle* v = Vehicle("Glider", 10, 10);
    world->wind[5] = 12;
    SendTo(*v, 20, 10, 2);
    Tick(*v);
    // In wind 12 the flier puts off its start by 200 ticks and holds no level meanwhile.
    EXPECT_EQ(v->stepTicks, 200);
    EXPECT_NE(v->flags & kVehicleLanded, 0u);
    EXPECT_EQ(v->altitudeQueue, 0u);
    // The calmer wind is noticed when the wait runs out, so the loop below runs the full 200
    // ticks.
    world->wind[5] = 11;
    for (int i = 0; i < 200; ++i)
        Tick(*v);
    EXPECT_NE(v->altitudeQueue, 0u) << "in wind 11 it takes off";
}

TEST_F(AirSteps, FindHoverCellMovesToTheNearestRoomyNeighbour)
{
    CVehicle* v = Hovering("Glider", 20, 20, 0);
    int32_t x = 20, y = 20;
    EXPECT_EQ(v->FindHoverCell(-6, 0, x, y, 0), 0x7FFFFFFF);
    EXPECT_EQ(v->FindHoverCell(1, 0, x, y, 1), 0) << "two levels taken: room";
    // Sets bits 0 to 14, marking all fifteen levels as taken.
    AirMarkGrid.At(20, 20) = 0x7FFF;
    EXPECT_EQ(v->FindHoverCell(1, 0, x, y, 1), 0) << "strict, but the flier hovers there alone";
    Hovering("Glider", 20, 20, 5);
    // Filled again after the second flier is placed, so the mask is full whatever placing it wrote
    // there. The first flier is now no longer alone in the cell.
    AirMarkGrid.At(20, 20) = 0x7FFF;
    EXPECT_EQ(v->FindHoverCell(1, 0, x, y, 0), 0) << "not strict: room while fewer than four hover there";
    EXPECT_EQ(v->FindHoverCell(1, 0, x, y, 1), 1);
    EXPECT_EQ(x, 21) << "after the queued direction (north), east comes first from level 1";
    EXPECT_EQ(y, 20);
    // A crowded neighbourhood: the cheapest of the further cells.
    for (int cy = 17; cy <= 23; ++cy)
        for (int cx = 17; cx <= 23; ++cx)
            AirMarkGrid.At(cx, cy) = 0x7FFF;
    // x and y are inputs as well as results, and the call before moved x to 21; the search has to
    // start from the flier's cell again.
    x = 20;
    y = 20;
    // The filled square reaches three cells out from (20, 20), so the nearest room is four away.
    // The cell handed back is still a direct neighbour, the first step on the way there.
    EXPECT_EQ(v->FindHoverCell(1, 0, x, y, 1), 4) << "room lies four cells away";
    EXPECT_EQ(std::max(std::abs(x - 20), std::abs(y - 20)), 1);
}

TEST_F(AirSteps, DescendingSinksALevelAtATimeAndReservesTheGroundCell)
{
    CVehicle* v = Hovering("Glider", 30, 30, 2);
    int32_t height = 0;
    // One call goes down one level: from level 2 to 1, then to 0, and the third call takes the
    // ground cell and answers 8.
    EXPECT_EQ(v->DescendToLand(30, 30, height), 0);
    EXPECT_EQ(v->altitudeQueue, 0x22u);
    EXPECT_EQ(height, kLevelZero + 64);
    EXPECT_EQ(v->DescendToLand(30, 30, height), 0);
    EXPECT_EQ(v->altitudeQueue, 0x11u);
    EXPECT_EQ(AirMarkGrid.Get(30, 30), 0x3);
    EXPECT_EQ(v->DescendToLand(30, 30, height), 8);
    EXPECT_EQ(Occupancy(30, 30), 1);

    // Over a floor of two levels the landing level is level 3 (0-based); the level below cannot be taken.
    CVehicle* w = Hovering("Glider", 32, 30, 3);
    SetTallNibble(32, 30, 2);
    EXPECT_EQ(w->DescendToLand(32, 30, height), 8);
    // With the floor one level higher the same flier is refused, and the check below shows that it
    // keeps level 3 and its reservation.
    SetTallNibble(32, 30, 3);
    EXPECT_EQ(w->DescendToLand(32, 30, height), -20) << "level 2 is next to the floor";
    EXPECT_EQ(w->altitudeQueue, 0x44u);

    // A building under the landing level halts the flier.
    CVehicle* u = Hovering("Glider", 34, 30, 0);
    // A reference into the grid, so the assignment below changes the cell itself.
    uint32_t& word = CellGrid.At(34, 30);
    word = WithCellOccupancy(word, 0, kOccupancyStructure);
    EXPECT_EQ(u->DescendToLand(34, 30, height), kRouteHalt);
}

TEST_F(AirSteps, MovementKindFiveOnlyInterpolatesWithHeight)
{
    CVehicle* v = Vehicle("Drifter", 10, 10);
    // The fields describe a step as if it had been planned already: one cell east, 100 up and a
    // quarter turn, in five ticks.
    v->stepEnd = CPoint3{uint16_t((11 << 8) | 0x80), uint16_t((10 << 8) | 0x80), 2048 + 100};
    v->stepDelta[0] = 256;
    v->stepDelta[1] = 0;
    v->stepDelta[2] = 100;
    v->stepEndDir = 0x40;
    v->stepTurn = 0x40;
    v->stepCurve = kCurveToCentre;
    v->stepTicks = v->stepTicksLeft = 5;
    v->commandState = kVehicleStateMoving;
    EXPECT_EQ(v->InterpolateOrPlanStep(), 1);
    // The position is worked back from the step's end by the share still to go. After one tick 256
    // x 4 / 5 = 204 remain, so x is 2944 - 204 = 2740, and z is 2148 - 80 = 2068. Rounding
    // therefore cannot build up, and the last tick lands exactly on the end.
    EXPECT_EQ(v->position.x, ((11 << 8) | 0x80) - 256 * 4 / 5);
    EXPECT_EQ(v->position.z, 2048 + 100 - 100 * 4 / 5);
    EXPECT_EQ(v->lean, 1) << "the lean follows the turn and never decays";
    for (int i = 0; i < 3; ++i)
        v->InterpolateOrPlanStep();
    // The fifth tick ends the step and returns 0; one more call returns 0 again and leaves the
    // flier where it is.
    EXPECT_EQ(v->InterpolateOrPlanStep(), 0);
    EXPECT_EQ(v->position.z, 2048 + 100);
    EXPECT_EQ(v->orientation[kDirection], 0x40);
    EXPECT_EQ(v->InterpolateOrPlanStep(), 0) << "it never plans a step itself";
    EXPECT_EQ(v->position.x, (11 << 8) | 0x80);
}

} // namespace air_locomotion_test
