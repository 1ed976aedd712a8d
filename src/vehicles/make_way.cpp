// Making way: a vehicle blocked by a standing one asks it to step aside. The blocker (and the vehicles behind
// it, as deep as the asker's remaining route allows) weighs its ways out by their estimated ticks, steps aside,
// and wakes the asker once it has left the cell. Costs are remembered per vehicle under the search stamp of
// the request, so a chain never weighs one vehicle twice and never moves the asker itself.
#include "vehicles/vehicle.h"

#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "vehicles/step_tables.h"
#include "world/path_regions.h"
#include "world/world_grids.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int32_t kNoCost = 0x7FFFFFFF;

bool StillMoving(const CVehicle& v)
{
    return v.stepDelta[0] != 0 || v.stepDelta[1] != 0 || v.stepDelta[2] != 0 ||
           (v.stepTurn != 0 && v.GetAnimationKind() != 3) || (v.stepFrameDelta != 0 && v.GetAnimationKind() != 2) ||
           v.curveSpan != 0;
}

bool InTheAir(const CVehicle& v)
{
    return v.IsFlyer() && !v.IsLandedFlyer() && !(v.flags & kVehicleHopping);
}

} // namespace

int32_t CVehicle::AskToMakeWay(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t depth, uint64_t queue)
{
    CMapObject* found = nullptr;
    if (direction == 8 || (direction < 8 && !InTheAir(*this)))
        NextObjectOnLayer(x, y, layer, found);
    else
        NextMarkedObjectInCell(x, y, layer, found);
    CVehicle* blocker = found ? found->AsVehicle() : nullptr;
    ReleaseRef(found);
    if (!blocker || blocker == this)
        return -20;
    if (blocker->IsFlyer()) {
        if (StillMoving(*this))
            return -20;
    } else if ((blocker->flags & kVehicleCrossing) || blocker->stepDelta[0] != 0 || blocker->stepDelta[1] != 0 ||
               blocker->stepDelta[2] != 0) {
        return -1 - blocker->EstimateStepTicks(0, 0);
    }
    makeWayStamp = NextVehicleStamp();
    makeWayCost = -1;
    int32_t cost;
    {
        // Weighing moves nothing: the cells of the crowd are looked up once a sector.
        CVehicleCellMemo cells;
        cost = blocker->ComputeMakeWayCost(depth, queue, InTheAir(*this) ? 0 : 2);
    }
    if (cost < 0)
        return cost;
    flags = (flags & ~(kVehicleMakingWay | kVehicleMakeWayDone)) | kVehicleMakeWayWait;
    makeWayDirs = uint8_t(direction | 0xF0);
    const int32_t ticks = blocker->MakeWay(cost, direction);
    blocker->RememberMakeWayAsker(this);
    return -ticks;
}

int32_t CVehicle::ComputeMakeWayCost(int32_t depth, uint64_t queue, int32_t levelMargin)
{
    const uint16_t stamp = GetVehicleStampValue();
    if (makeWayStamp == stamp)
        return makeWayCost;
    makeWayStamp = stamp;
    makeWayCost = -1;
    if (IsFlyer()) {
        const int32_t cost = ComputeAirMakeWayCost(depth, queue, levelMargin);
        makeWayCost = int16_t(std::clamp(cost, -1, 0x7FFF));
        return makeWayCost;
    }
    if (flags & (kObjectHolding | kVehicleHeldByOrder | kVehicleInBuilding | kVehicleMakingWay | kVehicleMakeWayDone |
                 kVehicleMakeWayWait))
        return -1;
    if (flags & kVehicleMoving)
        return -EstimateStepTicks(0, 0);
    const int32_t x = position.x >> 8;
    const int32_t y = position.y >> 8;
    const int32_t layer = (position.z >> 13) & 7;
    const int32_t askerNext = PathDirection(queue);
    int32_t best = kNoCost;
    int32_t chosen = -1;
    for (int32_t c = 0; c <= 8; ++c) {
        if (c < 8 && depth >= 1 && c == askerNext)
            continue;
        if (c == 8 && depth < 1)
            continue;
        const int32_t d = c == 8 ? askerNext : c;
        if (!IsEdgeOpen(x, y, d, layer))
            continue;
        const int32_t tx = x + DirectionTable[d].dx;
        const int32_t ty = y + DirectionTable[d].dy;
        const int32_t terrainClass = TerrainClassOfKind(CellKindAt(tx, ty, layer));
        if (terrainClass == 255 || GetTypeTerrainTime(terrainClass) == 0)
            continue;
        const int32_t o = RouteOccupancy(tx, ty, layer);
        int32_t cost = 0;
        if (o == 0) {
            cost = EstimateStepTicks(1, uint64_t(d));
        } else if (o >= 1 && o <= 3) {
            // The remembered costs keep the chain from weighing any vehicle twice.
            CVehicle* next = VehicleInCell(tx, ty, layer);
            const int32_t nextCost = next ? next->ComputeMakeWayCost(depth - 1, PopPath(queue), levelMargin) : -1;
            if (nextCost < 0)
                continue;
            cost = nextCost + EstimateStepTicks(1, uint64_t(d));
        } else {
            continue;
        }
        // Moving on along the asker's way only wins by a wide margin: it keeps the vehicle in the way.
        const int64_t weighed = c == 8 ? int64_t(cost) * 3 : int64_t(cost);
        if (weighed < best) {
            best = cost;
            chosen = d;
        }
    }
    if (chosen < 0)
        return -1;
    makeWayDirs = uint8_t((makeWayDirs & 0xF0) | chosen);
    makeWayCost = int16_t(std::min(best, 0x7FFF));
    return makeWayCost;
}

int32_t CVehicle::MakeWay(int32_t cost, int32_t askerDirection)
{
    if (IsFlyer())
        return AirMakeWay(cost, askerDirection);
    makeWayDirs = uint8_t((makeWayDirs & 0x0F) | ((askerDirection & 0x0F) << 4));
    flags &= ~(kVehicleMakeWayWait | kVehicleMakeWayDone | kVehicleMakingWay);
    const int32_t d = makeWayDirs & 7;
    const int32_t x = position.x >> 8;
    const int32_t y = position.y >> 8;
    const int32_t layer = (position.z >> 13) & 7;
    const int32_t tx = x + DirectionTable[d].dx;
    const int32_t ty = y + DirectionTable[d].dy;
    const bool idleAtGoal =
        !(flags & kVehicleMoving) && x == goalCellX && y == goalCellY && (layer != 0) == ((goalFlags & 2) != 0);
    if (idleAtGoal) {
        if (!(goalFlags & 8)) {
            pathQueue = MakePath({d, OppositeGridDirection(d)}, kPathOwn);
        } else {
            goalCellX = uint8_t(tx);
            goalCellY = uint8_t(ty);
            goalFlags = uint16_t(goalFlags | 0xFFFC);
            pathQueue = MakePath({d}, kPathOwn);
        }
        SetHold(1);
        if (!(flags & kVehicleMoving))
            SetStateAndRun(2);
    } else {
        pathQueue = MakePath({d}, kPathOwn);
    }
    savedPathQueue = pathQueue;
    routeRegions.RemoveAll();
    const int32_t plane = (GetMovementClass() >> 3) & 1;
    CPathRegion* own = GetCellRegion(x, y, layer, plane);
    CPathRegion* target = GetCellRegion(tx, ty, layer, plane);
    if (own)
        routeRegions.Add(own);
    if (target && target != own)
        routeRegions.Add(target);
    ReleaseRef(std::exchange(makeWayAsker, nullptr));
    if (RouteOccupancy(tx, ty, layer) != 0) {
        // The vehicle in the target cell goes first; this one waits to be woken.
        if (CVehicle* next = VehicleInCell(tx, ty, layer)) {
            next->MakeWay(cost, d);
            next->RememberMakeWayAsker(this);
        }
        flags |= kVehicleMakeWayWait;
        makeWayWait = 20;
        stepTicks = stepTicksLeft = 32767;
    } else {
        flags |= kVehicleMakingWay;
        if (!(flags & kVehicleMoving))
            stepTicksLeft = 1;
        flags |= kVehicleCrossing;
        SetRouteOccupancy(tx, ty, layer, 1);
        makeWayWait = uint16_t(cost <= 0 || cost > 4095 ? 1 : cost);
    }
    return EstimateStepTicks(1, uint64_t(d)) + 1;
}

void CVehicle::RememberMakeWayAsker(CGameObject* asker)
{
    if (asker)
        asker->AddRef();
    ReleaseRef(std::exchange(makeWayAsker, asker));
}

int32_t CVehicle::WakeMakeWayAsker(int32_t x, int32_t y, int32_t layer, int32_t atBorder)
{
    const int32_t from = makeWayDirs >> 4;
    if (from <= 8) {
        const int32_t d = makeWayDirs & 7; // the step aside that brought this vehicle here
        const int32_t bx = x - DirectionTable[d].dx;
        const int32_t by = y - DirectionTable[d].dy;
        CVehicle* asker = nullptr;
        if (from < 8) {
            // The asker stands one step back from the cell this vehicle left, against its own direction. It
            // must be the very vehicle that asked, still live: one that has gone is not waited for.
            const int32_t ax = bx - DirectionTable[from].dx;
            const int32_t ay = by - DirectionTable[from].dy;
            asker = VehicleInCell(ax, ay, layer);
            if (asker && makeWayAsker && asker != makeWayAsker)
                asker = nullptr;
        } else {
            CMapObject* found = nullptr;
            NextMarkedObjectInCell(bx, by, layer, found);
            asker = found ? found->AsVehicle() : nullptr;
            ReleaseRef(found);
        }
        if (atBorder) {
            pathQueue = PopPath(pathQueue);
            if (flags & kVehicleInPlatoon)
                savedPathQueue = pathQueue;
        }
        if (asker && (asker->flags & kVehicleMakeWayWait)) {
            if (RouteOccupancy(bx, by, layer) != kOccupancyStructure) {
                if (from < 8)
                    SetRouteOccupancy(bx, by, layer, 1);
                else
                    asker->SetCellOccupancy(1, bx, by, layer, 1);
            }
            if (StillMoving(*asker))
                return -20;
            asker->stepTicksLeft = 1;
            asker->flags = (asker->flags | kVehicleCrossing | kVehicleMakingWay) & ~kVehicleMakeWayWait;
        }
        flags |= kVehicleMakeWayDone;
    }
    flags &= ~kVehicleMakingWay;
    ReleaseRef(std::exchange(makeWayAsker, nullptr));
    return 0;
}
