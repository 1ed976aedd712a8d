// The least form of the route follower: a ground vehicle walks the directions queued in its PathQueue (fixed
// queues from tests and scripts; nothing searches a route yet), reserving each next cell before it enters it.
// A blocked cell makes it wait and try again; an empty queue away from the goal halts it, and in the goal cell the
// vehicle has arrived whatever is left of its queue.
#include "vehicles/vehicle.h"

#include "objects/map_object.h"
#include "vehicles/step_tables.h"
#include "world/world_grids.h"

int32_t CVehicle::NextGroundDirection(int32_t x, int32_t y, int32_t layer, int32_t atBorder)
{
    if (flags & kVehicleCrossing)
        return PathDirection(pathQueue);
    if (atBorder)
        pathQueue = PopPath(pathQueue);
    // In the goal cell the rest of the queue is dropped: a move that was stopped ends where it stands.
    if (x == goalCellX && y == goalCellY && (layer != 0) == ((goalFlags & 2) != 0)) {
        pathQueue &= ~(uint64_t(31) << kPathCountShift);
        return kRouteArrived;
    }
    if (PathCount(pathQueue) == 0)
        return kRouteHalt;
    return ReserveNextCell(x, y, layer, PathDirection(pathQueue));
}

int32_t CVehicle::ReserveNextCell(int32_t x, int32_t y, int32_t layer, int32_t direction)
{
    const int32_t nx = x + DirectionTable[direction].dx;
    const int32_t ny = y + DirectionTable[direction].dy;
    const int32_t terrainClass = TerrainClassOfKind(CellKindAt(nx, ny, layer));
    if (terrainClass == 255 || GetTypeTerrainTime(terrainClass) == 0)
        return -200;
    const int32_t occupancy = layer == 0 || layer == 1 ? CellOccupancy(CellGrid.Get(nx, ny), layer) : 0;
    if (occupancy == kOccupancyStructure)
        return -2000;
    if (occupancy != 0)
        return -20;
    if (direction >= 4) {
        // A diagonal squeezes between its two side cells: not while both hold something.
        const int32_t a = direction & 3;
        const int32_t b = (direction + 3) & 3;
        const uint32_t wordA = CellGrid.Get(x + DirectionTable[a].dx, y + DirectionTable[a].dy);
        const uint32_t wordB = CellGrid.Get(x + DirectionTable[b].dx, y + DirectionTable[b].dy);
        if (CellOccupancy(wordA, layer) != 0 && CellOccupancy(wordB, layer) != 0)
            return -20;
    }
    uint32_t& word = CellGrid.At(nx, ny);
    word = WithCellOccupancy(word, layer, 1);
    flags |= kVehicleCrossing;
    return direction;
}
