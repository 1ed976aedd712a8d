// Landing, hovering room and making way upwards: a flier sinks level by level to the landing level of its cell
// and reserves the ground cell; at a crowded goal it looks for a neighbour with room to hover; and a flier asked
// to make way climbs out of the way, pushing the fliers above it up first.
#include "vehicles/vehicle.h"

#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "vehicles/step_tables.h"
#include "world/world_grids.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Stands above every real cost, so any cost found replaces it. SearchHover adds its step only to a
// value below it, which keeps the sum from overflowing.
constexpr int32_t kNoRoom = 0x7FFFFFFF;
// Depth counts down through zero to this value, so the memo tables need 1 - kDeepest = 6 layers,
// indexed by the negated depth.
constexpr int32_t kDeepest = -5;
// Results of the searches below depth 1 depend only on the depth and the cell (the queue is not read there), so
// one search keeps them for the cells within its reach.
constexpr int32_t kReach = 7;
// Covers offsets from -7 to 7 around the origin, which itself sits at index 7.
constexpr int32_t kSpan = 2 * kReach + 1;

// Costs by negated depth, then row, then column. A separate known flag is needed because 0 is a
// valid cost. The entries hold for one level and one strict value only, as both steer the search.
struct HoverMemo
{
    int32_t originX = 0;
    int32_t originY = 0;
    bool known[1 - kDeepest][kSpan][kSpan] = {};
    int32_t cost[1 - kDeepest][kSpan][kSpan] = {};
};

CVehicle* VehicleOf(CMapObject* object)
{
    return object && IsKindOf(object->GetClassId(), kKindVehicle) ? object->AsVehicle() : nullptr;
}

// The low nibble holds the level plus one, so 0 means on the ground and 1 the lowest level.
int32_t StoredLevel(const CVehicle& v)
{
    return int32_t(v.altitudeQueue & 15);
}

// The marked air levels and the cell's tall nibble share a budget of nine. A nibble of 4 with 5
// marks still passes, but a strict search refuses it because it allows at most two marks.
bool CellHasRoom(int32_t x, int32_t y, int32_t strict)
{
    const int32_t bits = std::popcount(uint32_t(AirMarkGrid.Get(x, y)));
    return (strict == 0 || bits < 3) && GetTallNibble(x, y) + bits < 10;
}

// Fliers in the air standing exactly over the cell's centre.
int32_t FliersOverCentre(int32_t x, int32_t y)
{
    int32_t n = 0;
    ForEachInSector(x / kSectorSize, y / kSectorSize, [&](CGameObject* entry) {
        auto* v = dynamic_cast<CVehicle*>(entry);
        // A cell is 256 units wide, so the centre of cell 5 is 5 * 256 + 128 = 1408. Fliers
        // between cells do not match and are not counted.
        if (v && v->altitudeQueue != 0 && v->position.x == ((x << 8) | 0x80) && v->position.y == ((y << 8) | 0x80) &&
            (v->position.z >> 13) == 0)
            ++n;
        return true;
    });
    return n;
}

// A cell with room costs 0; otherwise the cost is one more than that of the cheapest neighbour,
// found by recursion. On return x and y name the first step toward that neighbour, not the end of
// the route.
int32_t SearchHover(int32_t level, int32_t depth, uint64_t queue, int32_t& x, int32_t& y, int32_t strict,
                    HoverMemo& memo)
{
    if (depth < kDeepest)
        return kNoRoom;
    const int32_t mx = x - memo.originX + kReach;
    const int32_t my = y - memo.originY + kReach;
    // Depth 1 is left out because its result also depends on the queued direction and on the
    // fliers over the centre. Cells outside the table are simply searched again.
    const bool memoised = depth <= 0 && mx >= 0 && mx < kSpan && my >= 0 && my < kSpan;
    if (memoised && memo.known[-depth][my][mx])
        return memo.cost[-depth][my][mx];
    int32_t result = 0;
    bool room = CellHasRoom(x, y, strict);
    if (!room && depth == 1) {
        // At depth 1 a full cell gets a second test, by the fliers exactly over its centre less
        // one. A tall nibble of 4 gives a limit of 4 - 2 = 2, so one further flier is accepted, or
        // none when strict.
        const int32_t n = FliersOverCentre(x, y) - 1;
        room = (strict == 0 || n == 0) && n < 4 - (GetTallNibble(x, y) + 2) / 3;
    }
    if (!room) {
        const int32_t queued = PathDirection(queue);
        int32_t best = kNoRoom;
        int32_t bestX = x;
        int32_t bestY = y;
        for (int32_t k = 0; k < 9; ++k) {
            // The order of directions starts at the flier's level, and the first of equal costs
            // wins, so fliers at different levels tend to pick different neighbours. Slot 8 stands
            // for the queued direction, whose ordinary slot is skipped: level 3 with 5 queued
            // tries 3, 4, 6, 7, 5, 0, 1, 2.
            const int32_t index = (level + k) % 9;
            int32_t direction = index;
            if (index == 8) {
                if (depth <= 0)
                    continue;
                direction = queued;
            } else if (depth >= 1 && index == queued) {
                continue;
            }
            int32_t cx = x + DirectionTable[direction].dx;
            int32_t cy = y + DirectionTable[direction].dy;
            if ((AirGrid.Get(cx, cy) & 0xF000) == 0xF000)
                continue;
            // The recursive call overwrites cx and cy with its own next step, so the neighbour is
            // remembered here first.
            const int32_t nx = cx;
            const int32_t ny = cy;
            const int32_t cost = SearchHover(level, depth - 1, queue >> 3, cx, cy, strict, memo);
            if (cost < best) {
                best = cost;
                bestX = nx;
                bestY = ny;
            }
        }
        if (best < kNoRoom) {
            result = best + 1;
            x = bestX;
            y = bestY;
        }
    }
    if (memoised) {
        memo.known[-depth][my][mx] = true;
        memo.cost[-depth][my][mx] = result;
    }
    return result;
}

} // namespace

// The caller's x and y are replaced by the neighbour to step to, or stay as they are when the cell
// itself has room. The memo is fresh for each call because the grids may change in between.
int32_t CVehicle::FindHoverCell(int32_t depth, uint64_t queue, int32_t& x, int32_t& y, int32_t strict)
{
    HoverMemo memo;
    memo.originX = x;
    memo.originY = y;
    return SearchHover(StoredLevel(*this), depth, queue, x, y, strict, memo);
}

// Sinks at most one level per call. It returns 0 after a drop, -20 when the level below is not
// free, and 8 when there is nothing left to sink; at the landing level over an occupied cell it
// returns kRouteHalt or the answer of AskToMakeWay. The height is set on every path.
int32_t CVehicle::DescendToLand(int32_t x, int32_t y, int32_t& height)
{
    const int32_t floor = GetTallNibble(x, y);
    // Over a tall nibble of 0 the landing level is 0; any other value adds one, so 3 lands at
    // level 4.
    const int32_t landingLevel = floor + (floor != 0 ? 1 : 0); // 0-based
    const int32_t current = StoredLevel(*this) - 1;
    const int32_t stored = int32_t((altitudeQueue >> 4) & 15);
    // The second nibble is the level being changed to, also stored plus one; zero means none is
    // set, and the current level stands in.
    const int32_t next = stored != 0 ? stored - 1 : current;
    if (current < 0) {
        // On the ground already: there is nothing to sink through.
        height = position.z & 0x1FFF;
        return 8;
    }
    if (current == landingLevel && next == current) {
        height = AltitudeLevelHeight(x, y, current);
        // A flier that was making way ends its manoeuvre here and returns before the ground cell
        // is tested or reserved. The upper nibble of makeWayDirs is the asker's direction written
        // by AirMakeWay.
        if (flags & kVehicleMakingWay) {
            if ((makeWayDirs >> 4) <= 8)
                flags |= kVehicleMakeWayDone;
            flags &= ~(kVehicleMakingWay | kVehicleCrossing);
            return 8;
        }
        const int32_t occupancy = CellOccupancy(CellGrid.Get(x, y), 0);
        if (occupancy == kOccupancyStructure)
            return kRouteHalt;
        if (occupancy != 0)
            return AskToMakeWay(x, y, 0, 8, 1, pathQueue);
        SetCellOccupancy(1, x, y, 0, 1);
        return 8;
    }
    // The flier gives up its own level before the blocked levels are read, or its own mark would
    // count against it. The hold further down takes back the level it ends on, whether it sank or
    // not, so the two calls must stay paired.
    HoldAltitudeLevels(0, x, y, current, current, 1);
    int32_t changed = 0;
    const uint16_t band = WidenLevelBand(LevelSpan(current, current), BlockedLevels(x, y), changed, 1);
    int32_t result = -20;
    int32_t level = current;
    if (current >= 1 && ((band >> (current - 1)) & 1)) {
        level = current - 1;
        const int32_t newNext = std::max(next - 1, 0);
        // Only the byte for the own cell is rewritten; the levels planned for cells ahead stay.
        // Level 3 with next level 3 is 0x44 and becomes 0x33.
        altitudeQueue = (altitudeQueue & ~uint64_t(0xFF)) | uint64_t(((newNext + 1) << 4) | (level + 1));
        result = 0;
    }
    HoldAltitudeLevels(1, x, y, level, level, 1);
    height = AltitudeLevelHeight(x, y, level);
    return result;
}

// Prices a climb of margin + 1 levels without reserving anything, or answers -1 if it cannot be
// done. The margin is left in makeWayDirs, so AirMakeWay has to be called after this has
// succeeded.
int32_t CVehicle::ComputeAirMakeWayCost(int32_t depth, uint64_t queue, int32_t margin)
{
    if (flags & kVehicleMoving)
        return -1;
    const bool landed = altitudeQueue == 0;
    const int32_t level = landed ? 0 : StoredLevel(*this);
    const int32_t m = std::max(margin, 0);
    if (level + m >= kAltitudeLevels)
        return -1;
    const int32_t x = position.x >> 8;
    const int32_t y = position.y >> 8;
    // A flier at stored level 4 with margin 1 tests bit 4 + 1 + 1 = 6, the highest one it would
    // need. A landed one tests bit 1 whatever the margin.
    const int32_t bit = level + (landed ? 0 : m) + 1;
    if (bit >= kAltitudeLevels)
        return -1;
    int32_t cost = -1;
    if (!((AirMarkGrid.Get(x, y) >> bit) & 1)) {
        cost = 10 * (m + 1);
    } else {
        CMapObject* found = nullptr;
        NextMarkedObjectInCell(x, y, bit, found);
        CVehicle* above = VehicleOf(found);
        if (above && above != this) {
            // The margin asked of the flier above grows as the gap shrinks: stored level 4 below
            // stored level 6 with margin 0 asks for 4 - 6 + 3 = 1. Its cost is added to the own
            // climb, so taller stacks cost more.
            const int32_t theirs = level - StoredLevel(*above) + 3 + m - (landed ? 2 : 0);
            const int32_t sub = above->ComputeMakeWayCost(depth - 1, PopPath(queue), theirs);
            if (sub >= 0)
                cost = sub + 10 * (m + 1);
        }
        ReleaseRef(found);
    }
    if (cost >= 0)
        makeWayDirs = uint8_t(9 + m);
    return cost;
}

// Carries out the climb priced by ComputeAirMakeWayCost. It returns 1 if makeWayDirs holds no
// climb (9 to 11, for margins 0 to 2), 10 once the climb has begun, and 10 plus the answer from
// above when it has to wait.
int32_t CVehicle::AirMakeWay(int32_t cost, int32_t askerDirection)
{
    const int32_t d = makeWayDirs & 15;
    if (d < 9 || d > 11)
        return 1;
    makeWayDirs = uint8_t(((askerDirection & 15) << 4) | d);
    // A flier that waits for the one above it stands: its wait is there to be cut short.
    const bool waiting = (flags & kVehicleMakeWayWait) != 0;
    flags &= ~(kVehicleMakeWayWait | kVehicleMakeWayDone | kVehicleMakingWay);
    const bool landed = altitudeQueue == 0;
    const int32_t level = landed ? 0 : StoredLevel(*this);
    const int32_t c = landed ? 0 : d - 9;
    const int32_t x = position.x >> 8;
    const int32_t y = position.y >> 8;
    const int32_t bit = level + 1 + c;
    const bool moving = (flags & kVehicleMoving) != 0;
    if (bit < kAltitudeLevels && !((AirMarkGrid.Get(x, y) >> bit) & 1)) {
        if (landed) {
            flags |= kVehicleTakingOff;
            // Taking off marks the two lowest bits and sets both current and next level to the
            // lowest, each stored as 1.
            AirMarkGrid.At(x, y) |= 3;
            altitudeQueue = 0x11;
        } else {
            // The levels to be climbed through are held in addition to the present ones. Stored
            // level 3 with d = 10 holds 4 to 5 and turns the byte 0x33 into 0x53: the current
            // level stays until the climb is made.
            const int32_t top = std::min(level + d - 8, kAltitudeLevels - 1);
            HoldAltitudeLevels(1, x, y, level + 1, top, 0);
            const int32_t stored = int32_t((altitudeQueue >> 4) & 15);
            const int32_t next = std::min((stored != 0 ? stored : level) + d - 8, kAltitudeLevels);
            altitudeQueue = (altitudeQueue & ~uint64_t(0xF0)) | (uint64_t(next) << 4);
        }
        flags |= kVehicleMakingWay | kVehicleCrossing;
        // Leaves a single tick, since a waiting flier would otherwise sit out the 32767 ticks set
        // at the end of this method.
        if (waiting || !HasStepMotion())
            stepTicksLeft = 1;
        makeWayWait = uint16_t(cost <= 0 || cost > 4095 ? 1 : cost);
        if (!moving)
            SetStateAndRun(kVehicleStateMoving);
        return 10;
    }
    CMapObject* found = nullptr;
    if (bit < kAltitudeLevels)
        NextMarkedObjectInCell(x, y, bit, found);
    CVehicle* above = VehicleOf(found);
    // The flier above is asked before this one settles into its wait. The reference to it is
    // released only after the call, so the object stays valid during it. Without another vehicle
    // there, the cost itself is used as the answer.
    const int32_t first = above && above != this ? above->MakeWay(cost, askerDirection) : cost;
    ReleaseRef(found);
    flags |= kVehicleMakeWayWait;
    makeWayWait = 20;
    // The wait stands: what is left of an earlier step would move it on, and count as motion to the flier that
    // comes to wake it, which then never does.
    stepEnd = position;
    stepEnd.z = uint16_t(position.z & 0x1FFF);
    stepEndDir = orientation[kDirection];
    stepEndPitch = orientation[kPitch];
    stepEndFrame = rotorSpeed;
    stepDelta[0] = stepDelta[1] = stepDelta[2] = 0;
    stepTurn = stepPitchDelta = stepFrameDelta = 0;
    stepCurve = kCurveStraightOn;
    curveStart = curveSpan = 0;
    stepTicks = stepTicksLeft = 32767;
    if (!moving)
        SetStateAndRun(kVehicleStateMoving);
    return 10 + first;
}
