// A vehicle on the grid: placing it on a cell, taking it off, rebuilding its grid entries after a load, and
// leaving the game after its update failed.
#include "vehicles/vehicle.h"

#include "buildings/vehicle_dock_services.h"
#include "net/net_services.h"
#include "objects/map_cells.h"
#include "objects/object_id_table.h"
#include "platform/log.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "vehicles/platoon.h"
#include "world/world_grids.h"

namespace {

// Terrain classes of cell kinds 0 to 15.
constexpr uint8_t kTerrainClassOfKind[16] = {0, 2, 0, 2, 1, 1, 3, 2, 4, 5, 5, 255, 255, 255, 255, 255};

// The queue holds its steps as three-bit directions with the first step in the lowest bits; bits
// 57 to 59 are marks kept beside those steps.
constexpr uint64_t kPathBit58 = uint64_t(1) << 58;
constexpr uint64_t kPathBit59 = uint64_t(1) << 59;
constexpr uint64_t kPathBit57 = uint64_t(1) << 57;

bool ValidLayer(int32_t layer)
{
    return layer == 0 || layer == 1;
}

int32_t VehicleGridOccupancyAt(int32_t x, int32_t y, int32_t layer)
{
    return ValidLayer(layer) ? CellOccupancy(CellGrid.Get(x, y), layer) : 0;
}

// The occupancy of a cell without touching the heights.
void SetOccupancyOnly(int32_t x, int32_t y, int32_t layer, int32_t value)
{
    // The bounds test has to come before At, which hands out a reference into the grid for
    // writing.
    if (!ValidLayer(layer) || !CCellWordGrid::Contains(x, y))
        return;
    uint32_t& word = CellGrid.At(x, y);
    word = WithCellOccupancy(word, layer, value);
}

} // namespace

// Kinds outside 0 to 15 give 255, the same answer as kinds 11 to 15, and MoveToCell refuses that
// class.
int32_t TerrainClassOfKind(int32_t kind)
{
    return kind >= 0 && kind < 16 ? kTerrainClassOfKind[kind] : 255;
}

int32_t CellKindAt(int32_t x, int32_t y, int32_t layer)
{
    const uint32_t word = CellGrid.Get(x, y);
    if (layer == 0)
        return CellKind(word);
    // Above the ground, bit 18 + layer of the cell word decides, bit 19 for layer 1. Set, the cell
    // counts as kind 0, terrain class 0; clear, or on a layer outside 0 to 7, it is kind 15, whose
    // class 255 keeps vehicles off.
    return layer > 0 && layer < 8 && (word & (1u << (18 + layer))) ? 0 : 15;
}

void CVehicle::JoinPlayerLists(int32_t how)
{
    // A vehicle stands in its side's unit list once, however often it is placed or registered.
    if (!player)
        return;
    if (player->units)
        for (int32_t i = 0; i < player->units->GetSize(); ++i)
            if ((*player->units)[i] == this)
                return;
    player->InsertObject(this, how, 0);
}

void CVehicle::LeavePlayerLists(int32_t how)
{
    if (player)
        player->RemoveObject(this, how);
}

// Returns 0 before anything has changed when the cell is occupied or the type cannot use its
// terrain, and 1 once the vehicle stands there with its step, route and make-way state reset.
// Without bit 0 of moveFlags the vehicle is placed, but this method writes neither its occupancy
// nor its minimap mark.
int32_t CVehicle::MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t moveFlags)
{
    if (VehicleGridOccupancyAt(x, y, layer) != 0)
        return 0;
    const int32_t terrainClass = TerrainClassOfKind(CellKindAt(x, y, layer));
    // The 255 test comes first so that GetTypeTerrainTime is asked about real classes only; a time
    // of 0 means the type cannot enter.
    if (terrainClass == 255 || GetTypeTerrainTime(terrainClass) == 0)
        return 0;
    lean = 0;
    CMapObject::MoveToCell(x, y, layer, direction, moveFlags);
    AlignToGround(position, orientation, true, false);
    if (moveFlags & 1) {
        SetCellOccupancy((flags & (kObjectHolding | kVehicleHeldByOrder)) ? 3 : 2, x, y, layer, 1);
        ShowOnMinimap(1);
    }
    stepCurve = 255;
    stepEnd = position;
    // The top three bits of z are the layer and the low 13 the height, and stepEnd keeps the
    // height alone: 0x2105 is layer 1 at height 0x105 and is stored as 0x105.
    stepEnd.z = uint16_t(position.z & 0x1FFF);
    stepEndDir = direction;
    goalCellX = routeGoalX = uint8_t(x);
    goalCellY = routeGoalY = uint8_t(y);
    stepTicks = stepTicksLeft = 0;
    rotorPhase = rotorSpeed = curveStart = stepEndFrame = stepEndPitch = 0;
    stepPitchDelta = stepTurn = curveSpan = stepFrameDelta = lean = 0;
    stepDelta[0] = stepDelta[1] = stepDelta[2] = 0;
    // Bits 4 to 7 take the upper half of the direction, so 0x60 gives 0xFF6F. A ground vehicle
    // then rewrites the two lowest bits from its layer: 0xFF6C on layer 0, 0xFF6F above it.
    goalFlags = uint16_t(0xFF0F | (direction & 0xF0));
    if (IsFlyer()) {
        flags |= kVehicleLanded;
    } else {
        goalFlags = uint16_t((goalFlags & ~3) | (layer > 0 ? 3 : 0));
    }
    pathQueue = savedPathQueue = altitudeQueue = 0;
    routeRegions.RemoveAll();
    flags &= ~(kVehicleMoving | kVehicleCrossing);
    makeWayStamp = 0;
    makeWayCost = 0;
    makeWayDirs = 0;
    makeWayWait = 0;
    JoinPlayerLists(0);
    return 1;
}

// Reads the position and flags as they stand, so it has to run before either is changed. State 0
// with the height update also gives the cell back its top height without the vehicle.
void CVehicle::WithdrawGridEntries()
{
    if (IsFlyer()) {
        ReleaseAltitudeLevels();
        // A flier standing on the ground holds its cell like a ground vehicle.
        if (altitudeQueue == 0 || (flags & (kVehicleLanded | kVehicleHopping)))
            SetCellOccupancy(0, position.x >> 8, position.y >> 8, (position.z >> 13) & 7, 1);
        return;
    }
    SetCellOccupancy(0, position.x >> 8, position.y >> 8, (position.z >> 13) & 7, 1);
}

// Mode 1 skips telling the building that the vehicle leaves it. Modes 0 and 2 also take the
// vehicle out of its side's lists; with other modes it stays in them.
void CVehicle::RemoveFromMap(int32_t mode)
{
    // The steps below can drop other references to the vehicle; this one keeps it alive until the
    // closing Release.
    AddRef();
    const int32_t x = position.x >> 8;
    const int32_t y = position.y >> 8;
    const int32_t layer = (position.z >> 13) & 7;
    const bool inBuilding = (flags & kVehicleInBuilding) != 0;
    if (inBuilding && mode != 1) {
        int32_t bx = x;
        int32_t by = y;
        if (VehicleGridOccupancyAt(x, y, layer) != kOccupancyStructure) {
            // The building lies one step along the queued direction, or against it once the step has begun.
            const int32_t direction = int32_t(pathQueue & 7);
            const int32_t sign = (pathQueue & kPathBit57) ? 1 : -1;
            bx += sign * DirectionDx[direction];
            by += sign * DirectionDy[direction];
        }
        CMapObject* building = nullptr;
        GetObjectAtCell(bx, by, layer, building);
        if (building)
            VehicleLeavesBuilding(*building, *this);
        ReleaseRef(building);
    }
    // Inside a building the cell's entry is the structure's own, and clearing it would free a cell
    // that the building still covers.
    if ((flags & kGameObjectOnMap) && !(inBuilding && VehicleGridOccupancyAt(x, y, layer) == kOccupancyStructure)) {
        ShowOnMinimap(0);
        WithdrawGridEntries();
        if (IsFlyer())
            altitudeQueue &= 0xFF;
    }
    SetPosition(position, orientation, 2);
    // A crossing ground vehicle holds the next cell as well as its own, so that one is freed too.
    // The crossing flag may be cleared only after this test.
    if (!IsFlyer() && (flags & kVehicleCrossing)) {
        const int32_t direction = int32_t(pathQueue & 7);
        SetOccupancyOnly(x + DirectionDx[direction], y + DirectionDy[direction], layer, 0);
    }
    flags &= ~kVehicleCrossing;
    if (flags & kVehicleMoving) {
        ClearStateFlags(16);
        if (flags & kVehicleFlag20)
            flags |= kVehicleFlag10;
        flags &= ~kVehicleMoving;
    }
    StopEffects();
    flags &= ~(kVehicleMakeWayWait | kVehicleMakeWayDone | kVehicleMakingWay);
    if (mode == 0)
        LeavePlayerLists(0);
    else if (mode == 2)
        LeavePlayerLists(3);
    CScriptedActive::RemoveFromMap(mode);
    Release();
}

// Rebuilds the grid entries from the loaded flags and position; a vehicle that is off the map gets
// no entries.
void CVehicle::RegisterObjectId()
{
    CScriptedActive::RegisterObjectId();
    // A saved game brings the side's lists back as they were. A vehicle still driving out of the building that
    // made it was not in them yet; it joins when it is out (the factory's hand-shake), as in the game saved.
    if (!(flags & kVehicleInBuilding))
        JoinPlayerLists(0);
    if (!(flags & kGameObjectOnMap)) {
        makeWayStamp = 0;
        return;
    }
    const int32_t x = position.x >> 8;
    const int32_t y = position.y >> 8;
    const int32_t layer = (position.z >> 13) & 7;
    const bool inBuilding = (flags & kVehicleInBuilding) != 0;
    ShowOnMinimap(1);
    if (!(inBuilding && VehicleGridOccupancyAt(x, y, layer) == kOccupancyStructure)) {
        if (IsFlyer() && !inBuilding && !(flags & (kVehicleLanded | kVehicleHopping))) {
            ReserveAltitudeLevels();
        } else {
            // Moving wins over held: 1 is a vehicle under way, 3 one held in place, 2 one that
            // merely stands.
            const int32_t value = (flags & kVehicleMoving)                           ? 1
                                  : (flags & (kObjectHolding | kVehicleHeldByOrder)) ? 3
                                                                                     : 2;
            SetCellOccupancy(value, x, y, layer, 1);
            if (flags & kVehicleCrossing) {
                const int32_t direction = int32_t(pathQueue & 7);
                const int32_t nx = x + DirectionDx[direction];
                const int32_t ny = y + DirectionDy[direction];
                if (!(inBuilding && VehicleGridOccupancyAt(nx, ny, layer) == kOccupancyStructure))
                    SetCellOccupancy(1, nx, ny, layer, 1);
            }
        }
    }
    altitudeQueue &= 0xFFFF;
    // Each non-zero low byte of altitudeQueue counts as one entry. With two, as in 0x0503, the
    // path keeps two steps: 0x1D3 is cut to 0x13, direction 3 and then 2. Otherwise only the first
    // step survives.
    const int32_t entries = ((altitudeQueue & 0xFF) != 0) + ((altitudeQueue & 0xFF00) != 0);
    if (entries == 2) {
        pathQueue = (pathQueue & 0x3F) | kPathBit58 | kPathBit59;
    } else {
        // An empty queue has no first step to keep: marked as the vehicle's own it would send it one step north.
        if (pathQueue != 0)
            pathQueue = (pathQueue & 7) | kPathBit58;
        if (savedPathQueue != 0)
            savedPathQueue = (savedPathQueue & 7) | kPathBit58;
    }
    makeWayStamp = 0;
}

// A shorter way out than RemoveFromMap: no building is told and no effects are stopped. The on-map
// flag must still be set when the grid entries are withdrawn, so the flags are cleared afterwards.
void CVehicle::LeaveGameAfterFault(const char* why)
{
    AddRef();
    plat::Log("vehicle %d (type %d) leaves the game: its update failed: %s", objectId, typeId, why);
    if (NetSessionFlags.load() & 4)
        plat::Log("desync: vehicle %d was taken out of the game on this machine only", objectId);
    if (flags & kGameObjectOnMap)
        WithdrawGridEntries();
    RemoveFromSectors();
    flags &= ~(kGameObjectInPlay | kGameObjectOnMap);
    if (platoon)
        platoon->RemoveUnit(this, 1, 1, 0);
    LeavePlayerLists(0);
    if (NetSessionFlags.load() & 4)
        RemoveObjectId(*this);
    Release();
}
