// Route following: a ground vehicle's next direction. It walks the queue of directions that the world's path
// finder gave for its route, searches again when the route no longer fits or the way is blocked (within the
// game-wide search budget), reserves the next cell before it enters it, passes through buildings by their
// entry rule, and asks a standing vehicle in its way to make way.
#include "vehicles/vehicle.h"

#include "buildings/building_entry_rule.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/record_types.h"
#include "vehicles/path_budget.h"
#include "vehicles/platoon.h"
#include "vehicles/step_tables.h"
#include "world/path_regions.h"
#include "world/path_search.h"
#include "world/world_grids.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Pseudo occupancies of the next cell around a search.
constexpr int32_t kBlockedDiagonal = 6;
constexpr int32_t kRegionClosed = 0x8000;

bool RegionInList(const CRegionArray& list, const CPathRegion* region)
{
    for (const CPathRegion* entry : list)
        if (entry == region)
            return true;
    return false;
}

} // namespace

const uint16_t kOccupancyCosts[8] = {0, 64, 256, 4096, 0xFFFF, 0xFFFF, 0xFFFF, 0};

uint64_t QueueFromSearch(uint64_t steps)
{
    int32_t count = StepCount(steps);
    uint64_t bits = steps & kPathReachesGoal;
    if (count > 18) {
        count = 18;
        bits = 0; // the dropped last step was the one that reached the goal
    }
    const uint64_t directions = steps & ((uint64_t(1) << (3 * count)) - 1);
    return directions | bits | (uint64_t(count) << kPathCountShift);
}

int32_t CVehicle::RoutePlane() const
{
    return (GetMovementClass() >> 3) & 1;
}

int32_t CVehicle::NextGroundDirection(int32_t x, int32_t y, int32_t layer, int32_t atBorder)
{
    // 1. The direction is chosen already.
    if (flags & kVehicleCrossing)
        return PathDirection(pathQueue);
    // 2. This vehicle has stepped aside: it lets the vehicle that asked move on.
    if (flags & kVehicleMakingWay) {
        const int32_t woken = WakeMakeWayAsker(x, y, layer, atBorder);
        if (woken != 0)
            return woken;
    }
    // 3. It has just made way.
    if (flags & kVehicleMakeWayDone) {
        if (atBorder)
            return kRouteHalt;
        flags &= ~kVehicleMakeWayDone;
        if (PathCount(pathQueue) > 0) {
            const int32_t d = PathDirection(pathQueue);
            goalCellX = uint8_t(x + DirectionTable[d].dx);
            goalCellY = uint8_t(y + DirectionTable[d].dy);
            goalFlags = uint16_t((goalFlags & ~2u) | (layer != 0 ? 2u : 0u));
            pathQueue = uint64_t(d) | (pathQueue & kPathOwn);
        }
        return -int32_t(makeWayWait);
    }
    // 4. It waits for a vehicle that makes way for it.
    if (flags & kVehicleMakeWayWait)
        return -32767;
    // 5. Through a building.
    if (flags & kVehicleInBuilding) {
        const int32_t answer = FollowBuildingRule(x, y, layer);
        if (answer != kRouteContinue)
            return answer;
    }
    // 6, 7. The route.
    if ((flags & kVehicleInPlatoon) && atBorder)
        savedPathQueue = PopPath(savedPathQueue);
    bool valid = !routeRegions.IsEmpty();
    for (const CPathRegion* region : routeRegions)
        if (!region->IsValid())
            valid = false;
    if (atBorder) {
        pathQueue = PopPath(pathQueue);
        if (flags & kVehicleInPlatoon)
            pathQueue = savedPathQueue;
    }
    // 8. A goal that moved keeps the route only while it still leads there.
    const int32_t goalLayer = (goalFlags & 2) ? 1 : 0;
    if (valid && (routeGoalX != goalCellX || routeGoalY != goalCellY || (goalFlags & 1) != ((goalFlags >> 1) & 1))) {
        const int32_t plane = RoutePlane();
        CPathRegion* goalRegion = GetCellRegion(goalCellX, goalCellY, goalLayer, plane);
        CPathRegion* routeGoalRegion = GetCellRegion(routeGoalX, routeGoalY, goalFlags & 1, plane);
        if (!(routeRegions.GetSize() > 3 && !(pathQueue & kPathOwn) && goalRegion == routeGoalRegion)) {
            if (!RegionInList(routeRegions, goalRegion))
                routeRegions.RemoveAll();
            valid = routeRegions.GetSize() >= 4 &&
                    (!routeGoalRegion || (goalRegion && routeGoalRegion->FindLink(goalRegion) >= 0));
        }
    }
    // 9. The decision count.
    if (!(goalFlags & 0x800)) {
        if ((goalFlags >> 12) == 0) {
            goalCellX = uint8_t(x);
            goalCellY = uint8_t(y);
            goalFlags = uint16_t((goalFlags & ~2u) | (layer != 0 ? 2u : 0u) | 0x800u);
        } else {
            goalFlags = uint16_t(goalFlags - 0x1000);
        }
    }
    // 10. Arrived.
    if (x == goalCellX && y == goalCellY && (layer != 0 ? 1 : 0) == ((goalFlags >> 1) & 1) && PathCount(pathQueue) == 0)
        return kRouteArrived;
    return FollowRoute(x, y, layer, atBorder, valid);
}

int32_t CVehicle::FollowRoute(int32_t x, int32_t y, int32_t layer, int32_t atBorder, bool valid)
{
    for (int32_t pass = 0;; ++pass) {
        int32_t o = 0;
        int32_t d = PathDirection(pathQueue);
        const int32_t nx = x + DirectionTable[d].dx;
        const int32_t ny = y + DirectionTable[d].dy;
        bool search = !valid || PathCount(pathQueue) == 0;
        if (!search) {
            o = RouteOccupancy(nx, ny, layer);
            if (o == 0) {
                // The search starts from its target cell whatever that cell's ground, so a goal of a terrain this
                // vehicle cannot enter would take it to the cell's border and hold it there, moving, for good.
                if (!CanEnterTerrainAt(nx, ny, layer)) {
                    DropQueuedSteps();
                    return kRouteHalt;
                }
                if (d < 4 || !DiagonalCrossed(x, y, layer, d))
                    return ReserveStep(nx, ny, layer, d);
                o = kBlockedDiagonal;
            }
            // A platoon member waits for a mate in its way that has not arrived yet.
            if (o >= 1 && o <= 3 && (flags & kVehicleInPlatoon) && platoon) {
                CVehicle* other = VehicleInCell(nx, ny, layer);
                for (int32_t k = 0; !other && k < 8; ++k) {
                    CVehicle* side = VehicleInCell(nx + DirectionTable[k].dx, ny + DirectionTable[k].dy, layer);
                    if (side && side->IsOnCell(nx, ny, layer))
                        other = side;
                }
                if (other && other->GetPlatoon() == platoon && platoon->MayWaitFor(this, other)) {
                    pathQueue &= ~(uint64_t(31) << kPathCountShift);
                    return -20;
                }
            }
            if (pass == 0) {
                // A blocked cell: a fresh search, within the budget.
                if (!TryStartPathSearch(kGroundPathBudget)) {
                    savedPathQueue = pathQueue;
                    return -40;
                }
                search = true;
            } else {
                if (pass == 1) {
                    const int32_t plane = RoutePlane();
                    if (GetCellRegion(x, y, layer, plane) != GetCellRegion(nx, ny, layer, plane)) {
                        o = kRegionClosed;
                        search = true;
                    }
                }
                if (!search) {
                    if ((o == 2 || o == 3) && (pathQueue & kPathReachesGoal) && PathCount(pathQueue) <= 4 &&
                        (goalFlags & 4) && QueueEndsInCrowd(x, y, layer)) {
                        DropQueuedSteps();
                        return kRouteHalt;
                    }
                    return BlockedRule(x, y, layer, nx, ny, o, atBorder);
                }
            }
        }
        // The search.
        const int32_t answer = SearchRoute(x, y, layer, nx, ny, o, valid);
        if (answer != kRouteContinue)
            return answer;
        valid = true;
        if (pass >= 2)
            return -20;
    }
}

int32_t CVehicle::SearchRoute(int32_t x, int32_t y, int32_t layer, int32_t nx, int32_t ny, int32_t o, bool valid)
{
    const bool ownQueue = (pathQueue & kPathOwn) != 0;
    pathQueue &= ~(uint64_t(31) << kPathCountShift);
    if (!valid) {
        routeRegions.RemoveAll();
        routeGoalX = goalCellX;
        routeGoalY = goalCellY;
        goalFlags = uint16_t((goalFlags & ~1u) | ((goalFlags >> 1) & 1));
        pathQueue = 0;
    }
    uint16_t speeds[16];
    for (int32_t kind = 0; kind < 16; ++kind) {
        const int32_t terrainClass = TerrainClassOfKind(kind);
        speeds[kind] = uint16_t(terrainClass == 255 ? 0 : std::min(GetTypeTerrainTime(terrainClass), 0xFFFF));
    }
    // A refused diagonal counts as a wall, a crowded region as closed, for this one search.
    uint32_t savedWord = 0;
    std::vector<std::pair<CPathRegion*, int32_t>> closedLinks;
    const int32_t plane = RoutePlane();
    const bool wallAhead = o == kBlockedDiagonal && CCellWordGrid::Contains(nx, ny);
    if (wallAhead) {
        savedWord = CellGrid.Get(nx, ny);
        CellGrid.Set(nx, ny, WithCellOccupancy(savedWord, layer, kOccupancyStructure));
    } else if (o == kRegionClosed) {
        // Every link into the region is closed, and the coarse route is planned again around it.
        if (CPathRegion* closed = GetCellRegion(nx, ny, layer, plane)) {
            for (CPathRegion* neighbour : closed->links) {
                const int32_t index = neighbour->FindLink(closed);
                if (index >= 0 && !(neighbour->linkCosts[size_t(index)] & kLinkBlocked)) {
                    neighbour->SetLinkBlocked(index, true);
                    closedLinks.emplace_back(neighbour, index);
                }
            }
        }
        routeRegions.RemoveAll();
    }
    if (ownQueue)
        routeRegions.RemoveAll();
    // A member first asks its platoon for the shared path; searching alone, it sees its mates lifted out of
    // the grid, which the platoon puts back afterwards.
    CPlatoon* own = (flags & kVehicleInPlatoon) ? platoon : nullptr;
    uint64_t shared = own ? own->GetPathForUnit(this, routeRegions) : 0;
    if (shared == 0) {
        const StepSequence steps = FindPath(x, y, layer, routeGoalX, routeGoalY, goalFlags & 1,
                                            uint8_t(GetMovementClass() >> 3), speeds, kOccupancyCosts, routeRegions);
        if (own && own == platoon)
            own->RestoreOccupancy(this);
        shared = QueueFromSearch(steps);
    }
    if (wallAhead)
        CellGrid.Set(nx, ny, savedWord);
    for (const auto& [region, index] : closedLinks)
        region->SetLinkBlocked(index, false);
    pathQueue = shared;
    if (flags & kVehicleInPlatoon)
        savedPathQueue = pathQueue;
    if (PathCount(pathQueue) == 0) {
        const int32_t facing = DirectionIndexOf(uint8_t(orientation[kDirection] & 0xE0));
        pathQueue = uint64_t(facing & 7);
        return kRouteHalt;
    }
    return kRouteContinue;
}

int32_t CVehicle::ReserveStep(int32_t nx, int32_t ny, int32_t layer, int32_t d)
{
    SetRouteOccupancy(nx, ny, layer, 1);
    flags |= kVehicleCrossing;
    return d;
}

bool CVehicle::DiagonalCrossed(int32_t x, int32_t y, int32_t layer, int32_t d)
{
    const int32_t a = d & 3;
    const int32_t b = (d + 3) & 3;
    const int32_t ax = x + DirectionTable[a].dx, ay = y + DirectionTable[a].dy;
    const int32_t bx = x + DirectionTable[b].dx, by = y + DirectionTable[b].dy;
    if (RouteOccupancy(ax, ay, layer) != 1 || RouteOccupancy(bx, by, layer) != 1)
        return false;
    // Both side cells are being crossed: the diagonal is refused only when a vehicle in one side cell is
    // crossing diagonally into the other, across this vehicle's path.
    CVehicle* side = VehicleInCell(bx, by, layer);
    int32_t otherX = ax, otherY = ay;
    if (!side) {
        side = VehicleInCell(ax, ay, layer);
        otherX = bx;
        otherY = by;
    }
    if (!side || !(side->flags & kVehicleMoving) || !(side->flags & kVehicleCrossing))
        return false;
    const int32_t sd = PathDirection(side->pathQueue);
    const int32_t sx = side->position.x >> 8;
    const int32_t sy = side->position.y >> 8;
    return sd >= 4 && sx + DirectionTable[sd].dx == otherX && sy + DirectionTable[sd].dy == otherY;
}

bool CVehicle::QueueEndsInCrowd(int32_t x, int32_t y, int32_t layer)
{
    uint64_t queue = pathQueue;
    int32_t cx = x, cy = y;
    for (int32_t i = PathCount(queue); i > 0; --i) {
        const int32_t d = PathDirection(queue);
        cx += DirectionTable[d].dx;
        cy += DirectionTable[d].dy;
        const int32_t o = RouteOccupancy(cx, cy, layer);
        if (o != 2 && o != 3)
            return false;
        queue = PopPath(queue);
    }
    return true;
}

int32_t CVehicle::BlockedRule(int32_t x, int32_t y, int32_t layer, int32_t nx, int32_t ny, int32_t o, int32_t atBorder)
{
    (void)x;
    (void)y;
    const int32_t d = PathDirection(pathQueue);
    const int32_t left = PathCount(pathQueue);
    if (!(o == kOccupancyStructure && left == 1)) {
        const uint64_t queue = pathQueue;
        pathQueue &= ~(uint64_t(31) << kPathCountShift);
        if (!atBorder && orientation[kDirection] == DirectionTable[d].direction)
            return AskToMakeWay(nx, ny, layer, d, left, queue);
        return -20;
    }
    // The last cell holds an object: a building may take the vehicle in.
    CMapObject* found = nullptr;
    GetObjectAtCell(nx, ny, layer, found);
    const bool building = found && IsKindOf(found->GetClassId(), 0x10101);
    const int32_t answer = building ? CanVehicleEnter(*found, *this) : 0;
    ReleaseRef(found);
    if (!building)
        return -2000;
    if ((answer >= 0 && answer <= 7) || answer == kEntryStayTick) {
        flags |= kObjectHolding | kVehicleInBuilding;
        if (RouteOccupancy(x, y, layer) == 2)
            SetCellOccupancy(3, x, y, layer, 1);
        return answer == kEntryStayTick ? -1 : NextGroundDirection(x, y, layer, atBorder);
    }
    return EntryAnswer(answer);
}

int32_t CVehicle::EntryAnswer(int32_t answer)
{
    // The vehicle is still busy with its step: it halts (which ends the step) and asks again. Done with a
    // building the vehicle was to enter: it stops short of it instead of waiting for ever.
    if (answer == kEntryBusy || answer == kEntryDone)
        return kRouteHalt;
    return answer;
}

int32_t CVehicle::FollowBuildingRule(int32_t x, int32_t y, int32_t layer)
{
    int32_t bx = x, by = y;
    if (RouteOccupancy(x, y, layer) != kOccupancyStructure) {
        const int32_t d = PathDirection(pathQueue);
        const int32_t sign = (pathQueue & kPathReachesGoal) ? 1 : -1;
        bx += sign * DirectionTable[d].dx;
        by += sign * DirectionTable[d].dy;
    }
    CMapObject* found = nullptr;
    GetObjectAtCell(bx, by, layer, found);
    if (!found || !IsKindOf(found->GetClassId(), 0x10101)) {
        ReleaseRef(found);
        flags &= ~(kObjectHolding | kVehicleInBuilding);
        return kRouteContinue;
    }
    const int32_t answer = CanVehicleEnter(*found, *this);
    CGameObject* building = found;
    if (answer >= 0 && answer <= 7) {
        const int32_t r = answer;
        const int32_t ax = x + DirectionTable[r].dx;
        const int32_t ay = y + DirectionTable[r].dy;
        const int32_t terrainClass = TerrainClassOfKind(CellKindAt(ax, ay, layer));
        int32_t result = 0;
        const int32_t ahead = RouteOccupancy(ax, ay, layer);
        CMapObject* other = nullptr;
        if (ahead == kOccupancyStructure)
            GetObjectAtCell(ax, ay, layer, other);
        // A flier leaves by air: the ground ahead need not bear it (a factory's flier waited inside for ever).
        if (!IsFlyer() && (terrainClass == 255 || GetTypeTerrainTime(terrainClass) == 0)) {
            result = -200;
        } else if (ahead == kOccupancyStructure && other != building) {
            result = -2000;
        } else {
            CVehicle* standing = ahead != kOccupancyStructure ? VehicleInCell(ax, ay, layer) : nullptr;
            if ((bx != x || by != y) || !standing) {
                if (ahead == 0)
                    SetRouteOccupancy(ax, ay, layer, 1);
                if (ahead == 0 || ahead == kOccupancyStructure) {
                    pathQueue = uint64_t(r) | (pathQueue & (kPathReachesGoal | kPathOwn));
                    flags |= kVehicleCrossing;
                    result = r;
                } else {
                    result = -20;
                }
            } else {
                pathQueue &= ~(uint64_t(31) << kPathCountShift);
                const bool atCentre = (position.x & 0xFF) == 0x80 && (position.y & 0xFF) == 0x80;
                result = atCentre && orientation[kDirection] == DirectionTable[PathDirection(pathQueue)].direction
                             ? AskToMakeWay(ax, ay, layer, r, 1, uint64_t(r))
                             : -20;
            }
        }
        ReleaseRef(other);
        ReleaseRef(found);
        return result;
    }
    ReleaseRef(found);
    if (answer == kEntryStayTick)
        return -1;
    if (answer == kEntryDone) {
        flags &= ~(kObjectHolding | kVehicleInBuilding);
        return kRouteContinue;
    }
    // Still busy with its step: the halt ends the step, and the building is asked again at the next decision.
    return answer == kEntryBusy ? kRouteHalt : answer;
}

void CVehicle::DropQueuedSteps()
{
    pathQueue &= ~(uint64_t(31) << kPathCountShift);
    savedPathQueue = pathQueue;
}

bool CVehicle::CanEnterTerrainAt(int32_t x, int32_t y, int32_t layer) const
{
    // As the search's speed table has it: a kind without a class, or a time of 0, is a wall.
    const int32_t terrainClass = TerrainClassOfKind(CellKindAt(x, y, layer));
    return terrainClass != 255 && GetTypeTerrainTime(terrainClass) != 0;
}

int32_t CVehicle::RouteOccupancy(int32_t x, int32_t y, int32_t layer) const
{
    if (layer != 0 && layer != 1)
        return 0;
    if (!CCellWordGrid::Contains(x, y))
        return kOccupancyStructure;
    return CellOccupancy(CellGrid.Get(x, y), layer);
}

void CVehicle::SetRouteOccupancy(int32_t x, int32_t y, int32_t layer, int32_t value)
{
    // A reservation only marks the cell; heights follow when the vehicle enters it.
    if ((layer == 0 || layer == 1) && CCellWordGrid::Contains(x, y))
        CellGrid.Set(x, y, WithCellOccupancy(CellGrid.Get(x, y), layer, value));
}

CVehicle* CVehicle::VehicleInCell(int32_t x, int32_t y, int32_t layer)
{
    CMapObject* found = nullptr;
    NextObjectOnLayer(x, y, layer, found);
    CVehicle* vehicle = found ? found->AsVehicle() : nullptr;
    // The grid's sector list holds the object as well: the pointer stays good for the caller's step.
    ReleaseRef(found);
    return vehicle;
}
