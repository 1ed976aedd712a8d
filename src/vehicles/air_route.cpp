// A flier's route: the next direction and the target heights that the air step planner asks for. Fliers keep no
// region route: they trace a straight line toward the goal (a flood fill of the air grid on the third try of a
// call), plan altitude levels along it, and wake the vehicle they climbed away from.
#include "vehicles/vehicle.h"

#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "players/world_player.h"
#include "vehicles/path_budget.h"
#include "vehicles/step_tables.h"
#include "world/path_search.h"
#include "world/world.h"
#include "world/world_grids.h"

namespace {

// At 3 bits each, 18 directions fill 54 bits and leave the top ten for the count and the flags.
constexpr int kMaxPathDirections = 18;

int32_t GroundHeightAt(CVehicle& v, int32_t x, int32_t y)
{
    // Measures at the cell's centre on layer 0 with the vehicle's present heading. Position and
    // angles are copies, so the vehicle stays put.
    CPoint3 centre{uint16_t((x << 8) | 0x80), uint16_t((y << 8) | 0x80), 0};
    uint8_t angles[3] = {v.orientation[kDirection], 0, 0};
    return v.AlignToGround(centre, angles, true, true);
}

// Byte 0 belongs to the cell the flier is in, byte i to the cell i steps along pathQueue; a byte
// of 0 is not planned yet. The index must stay within 0 to 7.
int32_t AirRouteByteOf(uint64_t altitudeQueue, int32_t i)
{
    return int32_t((altitudeQueue >> (8 * i)) & 0xFF);
}

// The 0-based exit level of a byte (its entry level when it has none).
int32_t ExitOf(int32_t byte)
{
    // For example 0x32 gives 2, 0x02 gives 1, and an empty byte gives -1, which callers must not
    // use as a level.
    return (byte >> 4) != 0 ? (byte >> 4) - 1 : (byte & 15) - 1;
}

// The path finder's steps as a path queue of at most 18 directions; bit 57 only when the last cell is the goal.
uint64_t ToPathQueue(StepSequence steps, int32_t x, int32_t y, int32_t goalX, int32_t goalY)
{
    // A longer route is cut. As its last cell then is not the goal, the flag stays off, and
    // FollowAirRoute traces anew before the cut end is reached.
    const int32_t count = std::min(StepCount(steps), kMaxPathDirections);
    uint64_t queue = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t direction = StepAt(steps, i);
        // The first step sits in the lowest bits: directions 2 and then 5 make 2 + 5 * 8 = 42.
        queue |= uint64_t(direction) << (3 * i);
        x += DirectionDx[direction];
        y += DirectionDy[direction];
    }
    queue |= uint64_t(count) << kPathCountShift;
    if (x == goalX && y == goalY)
        queue |= kPathReachesGoal;
    return queue;
}

bool IsVehicle(CMapObject* object)
{
    return object && IsKindOf(object->GetClassId(), kKindVehicle) && dynamic_cast<CVehicle*>(object);
}

// The flier of the cell that waits to climb away from a vehicle below: the nearest one in the air below the 0-based
// level `below`, else the landed one; none when another flier stands in between. Fliers asked in a chain each
// wait for the one above them, which wakes them when it has climbed; the chain's first asker is a ground vehicle,
// so nothing in MakeWayDirs leads the top one back down.
CMapObject* FlierWaitingToClimb(const CVehicle& self, int32_t x, int32_t y, int32_t below)
{
    // Accepts only a flier that is waiting for way and was itself asked to climb, a low nibble of
    // 9 to 11.
    auto waits = [&](CMapObject* object) {
        auto* v = IsVehicle(object) ? static_cast<CVehicle*>(object) : nullptr;
        const int32_t d = v ? v->makeWayDirs & 15 : 0;
        return v && v->IsFlyer() && (v->flags & kVehicleMakeWayWait) && d >= 9 && d <= 11;
    };
    // An object that is returned still carries its reference, which the caller must release; the
    // other paths release it here.
    CMapObject* found = nullptr;
    for (int32_t level = below - 1; level >= 0; --level) {
        NextMarkedObjectInCell(x, y, level, found);
        if (!found || found == &self) {
            ReleaseRef(found);
            continue;
        }
        if (waits(found))
            return found;
        ReleaseRef(found);
        return nullptr;
    }
    NextObjectOnLayer(x, y, 0, found);
    if (found != &self && waits(found))
        return found;
    ReleaseRef(found);
    return nullptr;
}

} // namespace

// Walks the path beside bytes 1 to 7 and frees each planned cell's levels, keeping byte 0, the
// flier's own cell. pathQueue must still be the route these levels were planned for, so call this
// before replacing it.
void CVehicle::ReleasePlannedLevels(int32_t x, int32_t y)
{
    uint64_t queue = pathQueue;
    for (int32_t i = 1; i < 8; ++i) {
        const int32_t byte = AirRouteByteOf(altitudeQueue, i);
        if (byte == 0 || PathCount(queue) < 1)
            break;
        x += DirectionDx[PathDirection(queue)];
        y += DirectionDy[PathDirection(queue)];
        queue = PopPath(queue);
        HoldAltitudeLevels(0, x, y, (byte & 15) - 1, ExitOf(byte), 1);
    }
    altitudeQueue &= 0xFF;
}

void CVehicle::TraceAirRoute(int32_t x, int32_t y, int32_t trace)
{
    // Remembers which goal the route was traced for; NextAirDirection compares it with the current
    // goal to see whether the route is out of date.
    routeGoalX = goalCellX;
    routeGoalY = goalCellY;
    ReleasePlannedLevels(x, y);
    pathQueue = 0;
    StepSequence steps = 0;
    // Traces 0 and 1 follow the straight line and later ones search the air grid. If the search
    // fails the steps stay 0 and the path is empty, which FollowAirRoute answers with a halt.
    if (trace < 2) {
        steps = TraceAirLine(x, y, goalCellX, goalCellY);
    } else if (AirFloodFill(x, y, goalCellX, goalCellY) != 0) {
        steps = AirFloodSteps(x, y);
    }
    pathQueue = ToPathQueue(steps, x, y, goalCellX, goalCellY);
}

// The high nibble of makeWayDirs tells where the asker is (9 to 11 below, under 8 a neighbour by
// direction), the low nibble what this flier was asked to do. Returns 0 when the flier may go on,
// or -20 to try again later with kVehicleMakingWay still set.
int32_t CVehicle::WakeMakeWayAsker(int32_t x, int32_t y)
{
    const int32_t asker = makeWayDirs >> 4;
    const int32_t own = makeWayDirs & 15;
    const int32_t level = int32_t(altitudeQueue & 15);
    CMapObject* found = nullptr;
    bool fromBelow = false;
    if (asker >= 9 && asker <= 11) {
        fromBelow = true;
        if (level <= 4) {
            NextObjectOnLayer(x, y, 0, found);
            if (!found)
                NextMarkedObjectInCell(x, y, GetTallNibble(x, y), found);
        } else {
            // Higher up the asker's level comes from how far this flier was asked to climb: at
            // level 9 an asker value of 11 gives 9 - 11 + 3 = 1.
            NextMarkedObjectInCell(x, y, std::max(level - asker + 3, 0), found);
        }
    } else if (asker < 8 && own >= 9 && own <= 11 && altitudeQueue == 0x11) {
        // The flier has just reached the lowest level. The ground it left is marked occupied
        // before the vehicle one cell back is woken to cross into it.
        SetCellOccupancy(1, x, y, 0, 1);
        NextObjectOnLayer(x - DirectionDx[asker], y - DirectionDy[asker], 0, found);
    } else if (own >= 9 && own <= 11 && level >= 1 && (found = FlierWaitingToClimb(*this, x, y, level - 1))) {
        fromBelow = true;
    } else {
        flags &= ~kVehicleMakingWay;
        return 0;
    }
    // The asker may have gone (destroyed or moved away): only a live vehicle there that still waits for way to
    // be made is woken; else this flier goes on alone.
    auto* vehicle = IsVehicle(found) ? static_cast<CVehicle*>(found) : nullptr;
    if (!vehicle || !(vehicle->flags & kGameObjectInPlay) || vehicle == this ||
        !(vehicle->flags & kVehicleMakeWayWait)) {
        ReleaseRef(found);
        flags &= ~kVehicleMakingWay;
        return 0;
    }
    if (vehicle->HasStepMotion()) {
        ReleaseRef(found);
        return -20;
    }
    // Cuts the woken vehicle's long wait to one last tick. With kVehicleCrossing set, a flier then
    // takes the first direction of its path without planning again.
    vehicle->stepTicksLeft = 1;
    vehicle->flags = (vehicle->flags & ~kVehicleMakeWayWait) | kVehicleCrossing | kVehicleMakingWay;
    if (fromBelow) {
        // Since a crossing flier skips planning, its levels are claimed here on its behalf. One
        // still on the ground gets the lowest level and starts to take off.
        if (vehicle->altitudeQueue == 0) {
            AirMarkGrid.At(x, y) |= 3;
            vehicle->altitudeQueue = 0x11;
            vehicle->flags |= kVehicleTakingOff;
        } else if (vehicle->altitudeQueue > 15 && (vehicle->makeWayDirs & 15) >= 9) {
            const int32_t theirs = int32_t(vehicle->altitudeQueue & 15);
            // Runs once for 9 and up to three times for 11, raising the exit level by one each
            // time. A queue of 0x22 with a value of 10 sets bits 3 and 4 and becomes 0x42.
            for (int32_t k = 0; k <= (vehicle->makeWayDirs & 15) - 9; ++k) {
                if (theirs + k + 1 < kAltitudeLevels)
                    AirMarkGrid.At(x, y) |= uint16_t(1u << (theirs + k + 1));
                const uint64_t next = std::min<uint64_t>(((vehicle->altitudeQueue >> 4) & 15) + 1, 15);
                vehicle->altitudeQueue = (vehicle->altitudeQueue & ~uint64_t(0xF0)) | (next << 4);
            }
        }
    }
    ReleaseRef(found);
    flags &= ~kVehicleMakingWay;
    return 0;
}

// Answers a direction from 0 to 7, a route code, or a negative number of ticks to wait; the two
// heights are for this cell and the next. The tests run from the strongest commitment to the
// weakest: crossing, making way, landing, leaving the hover, building, and only then the route.
int32_t CVehicle::NextAirDirection(int32_t x, int32_t y, int32_t& height, int32_t& nextHeight, int32_t atBorder)
{
    const int32_t z = position.z & 0x1FFF;
    height = nextHeight = z;
    const int32_t current = int32_t(altitudeQueue & 15) - 1;
    const int32_t stored = int32_t((altitudeQueue >> 4) & 15);
    const int32_t next = stored != 0 ? stored - 1 : current;

    // A crossing, once begun, keeps its direction until EnterAirCell or the planner clears the
    // flag. An empty queue means the move runs along the ground.
    if (flags & kVehicleCrossing) {
        const int32_t direction = PathDirection(pathQueue);
        const int32_t nx = x + DirectionDx[direction];
        const int32_t ny = y + DirectionDy[direction];
        if (altitudeQueue == 0) {
            nextHeight = GroundHeightAt(*this, nx, ny);
        } else {
            height = AltitudeLevelHeight(x, y, ExitOf(AirRouteByteOf(altitudeQueue, 0)));
            const int32_t byte = AirRouteByteOf(altitudeQueue, 1);
            nextHeight = byte != 0 ? AltitudeLevelHeight(nx, ny, (byte & 15) - 1) : GroundHeightAt(*this, x, y);
        }
        return direction;
    }
    if (flags & kVehicleMakingWay) {
        if (altitudeQueue == 0) {
            flags &= ~kVehicleMakingWay;
        } else if (const int32_t code = WakeMakeWayAsker(x, y); code < 0) {
            return code;
        }
    }
    // In effect an endless wait; WakeMakeWayAsker ends it from the other vehicle's side.
    if (flags & kVehicleMakeWayWait)
        return -32767;
    if (flags & kVehicleLandingHeight) {
        if (altitudeQueue >= 1 && altitudeQueue <= 15) {
            height = nextHeight = landingHeight;
            return kRouteArrived;
        }
        const int32_t floor = GetTallNibble(x, y);
        // A tall nibble of 0 gives level 0, but 3 gives level 4, one further up.
        const int32_t landingLevel = floor + (floor != 0 ? 1 : 0); // 0-based
        if (altitudeQueue != 0 && (current != landingLevel || next != current)) {
            const int32_t code = DescendToLand(x, y, height);
            nextHeight = height;
            return code >= 0 ? kRouteArrived : code;
        }
        const uint8_t facing = uint8_t(goalFlags & 0xE0);
        // The facing is settled at the level's height first. Once it fits, the queue is cut to its
        // entry nibble, the hover state from which the flier sinks to landingHeight.
        if (altitudeQueue != 0 && !(goalFlags & 0x10) && facing != orientation[kDirection] && GetAnimationKind() != 3) {
            height = nextHeight = AltitudeLevelHeight(x, y, current);
        } else {
            height = nextHeight = landingHeight;
            altitudeQueue &= 15;
        }
        return kRouteArrived;
    }
    if (altitudeQueue >= 1 && altitudeQueue <= 15) {
        flags |= kVehicleMoving;
        // Times 17 copies the entry level into the exit nibble, 3 becoming 0x33, which ends the
        // hover. The halt lets the planner climb to the level before a route is followed.
        altitudeQueue = uint64_t((current + 1) * 17);
        height = nextHeight = AltitudeLevelHeight(x, y, current);
        return kRouteHalt;
    }
    if (flags & kVehicleInBuilding) {
        // Inside a building the building's entry rule leads as on the ground, at the heights of the ground.
        const int32_t answer = FollowBuildingRule(x, y, 0);
        if (answer != kRouteContinue) {
            if (answer >= 0 && answer <= 7)
                nextHeight = GroundHeightAt(*this, x + DirectionDx[answer], y + DirectionDy[answer]);
            return answer;
        }
    }
    CWorld* world = player ? player->GetWorld() : nullptr;
    // Holds back only a flier without levels; one already in the air flies on in any wind.
    if (altitudeQueue == 0 && world && world->wind[5] > 11)
        return -200;
    if (atBorder) {
        // Path and levels advance together, so that byte 1 stays the cell of the path's first
        // direction.
        pathQueue = PopPath(pathQueue);
        altitudeQueue >>= 8;
    }
    bool trace = routeGoalX != goalCellX || routeGoalY != goalCellY;
    if (x == goalCellX && y == goalCellY) {
        // Fliers keep no region route: in the goal cell the route is done whatever goal it was traced for.
        routeGoalX = goalCellX;
        routeGoalY = goalCellY;
        trace = false;
        ReleasePlannedLevels(x, y);
        // A flier arriving in the air may be given another cell to hover over. That cell becomes
        // its goal and a new route is traced to it.
        if (altitudeQueue != 0 && !atBorder && (flags & kVehicleMoving)) {
            int32_t hx = x;
            int32_t hy = y;
            FindHoverCell(1, pathQueue, hx, hy, (goalFlags >> 2) & 1);
            if (hx != x || hy != y) {
                goalCellX = uint8_t(hx);
                goalCellY = uint8_t(hy);
                // Keeps the goal level in the low two bits and sets the rest: 0x10 drops the wish
                // for a facing, and 0x100 makes the planner skip SetHold at the end.
                goalFlags = uint16_t(goalFlags | 0xFFFC);
                trace = true;
            }
        }
        if (!trace) {
            const int32_t level = ExitOf(AirRouteByteOf(altitudeQueue, 0));
            height = nextHeight = altitudeQueue != 0 ? AltitudeLevelHeight(x, y, level) : GroundHeightAt(*this, x, y);
            return kRouteArrived;
        }
    }
    return FollowAirRoute(x, y, height, nextHeight, trace);
}

// Each pass traces if needed, checks the path, plans levels and then either answers or asks for
// another trace. mayTraceAgain limits a call to three traces, which is what ends the loop.
int32_t CVehicle::FollowAirRoute(int32_t x, int32_t y, int32_t& height, int32_t& nextHeight, bool trace)
{
    const int32_t z = position.z & 0x1FFF;
    int32_t traces = 0;
    bool floodCounted = false;
    // 0 when another trace may run now; else the wait to answer.
    auto mayTraceAgain = [&]() -> int32_t {
        // The first two traces are free. The third, the flood fill, must be granted by the search
        // budget; after it the flier waits 40 ticks.
        if (traces < 2)
            return 0;
        if (traces == 2) {
            if (!TryStartPathSearch(kAirPathBudget))
                return -20;
            floodCounted = true;
            return 0;
        }
        return floodCounted ? -40 : -20;
    };
    auto giveUp = [&](int32_t code) {
        // Holds the flier where it is: the path shrinks to its first direction with a count of 0,
        // and the cell's claim goes back to the entry level, 0x31 becoming 0x11.
        height = nextHeight = z;
        pathQueue &= 7;
        if (altitudeQueue != 0) {
            const int32_t current = int32_t(altitudeQueue & 15) - 1;
            const int32_t byte = AirRouteByteOf(altitudeQueue, 0);
            HoldAltitudeLevels(0, x, y, current, ExitOf(byte), 1);
            HoldAltitudeLevels(1, x, y, current, current, 1);
            altitudeQueue = (altitudeQueue & ~uint64_t(0xFF)) | uint64_t((current + 1) * 17);
        }
        return code;
    };
    for (;;) {
        if (trace) {
            TraceAirRoute(x, y, traces++);
            trace = false;
            if (PathCount(pathQueue) == 0) {
                pathQueue = uint64_t(DirectionIndexOf(orientation[kDirection]) & 7);
                height = nextHeight = z;
                return kRouteHalt;
            }
        }
        const int32_t count = PathCount(pathQueue);
        // A cut route is renewed while up to nine steps remain; one that reaches the goal may run
        // down to nothing.
        if (count <= 9 && !(pathQueue & kPathReachesGoal)) {
            if (const int32_t code = mayTraceAgain(); code < 0)
                return giveUp(code);
            trace = true;
            continue;
        }
        int32_t last = count;
        bool ownCellFull = false;
        // Levels are planned only when the byte four cells ahead, or the path's last one if
        // nearer, is still empty.
        if (AirRouteByteOf(altitudeQueue, std::min(count, 4)) == 0)
            last = PlanAltitudeLevels(x, y, ownCellFull);
        if (count > 0 && last == 0) {
            // No step could be planned because the flier's own cell leaves no room, so another
            // trace would not help: the one in the way is asked to move instead. This draws on the
            // ground search budget, which spaces out the asking.
            if (ownCellFull) {
                if (!TryStartPathSearch(kGroundPathBudget))
                    return giveUp(-40);
                pathQueue &= 7;
                height = nextHeight = z;
                return AskToMakeWay(x, y, int32_t(altitudeQueue & 15), 9, 1, pathQueue);
            }
            if (const int32_t code = mayTraceAgain(); code < 0)
                return giveUp(code);
            trace = true;
            continue;
        }
        const int32_t direction = PathDirection(pathQueue);
        // The next cell has its level, so the move is committed: it leaves by this cell's exit
        // level and enters at the next one's entry level.
        if (count >= 1 && AirRouteByteOf(altitudeQueue, 1) != 0) {
            flags |= kVehicleCrossing;
            height = AltitudeLevelHeight(x, y, ExitOf(AirRouteByteOf(altitudeQueue, 0)));
            nextHeight = AltitudeLevelHeight(x + DirectionDx[direction], y + DirectionDy[direction],
                                             (AirRouteByteOf(altitudeQueue, 1) & 15) - 1);
            return direction;
        }
        // The path is used up: the flier holds at its exit level, or at ground height when it has
        // no levels.
        if (count == 0) {
            height = nextHeight = altitudeQueue != 0
                                      ? AltitudeLevelHeight(x, y, ExitOf(AirRouteByteOf(altitudeQueue, 0)))
                                      : GroundHeightAt(*this, x, y);
            return kRouteHalt;
        }
        // There are steps left but no level for the next cell, so another route is tried, within
        // the same limit.
        if (const int32_t code = mayTraceAgain(); code < 0)
            return giveUp(code);
        trace = true;
    }
}
