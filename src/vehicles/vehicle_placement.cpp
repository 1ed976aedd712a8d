// A vehicle's footprint on the grid and the ways onto the map: the occupancy and top height of a cell, a unit
// that a building has just produced, a goal pointed away from a building's entrance, a unit put down standing;
// and the numbering of its weapons.
#include "vehicles/vehicle.h"

#include "buildings/building_passages.h"
#include "objects/map_cells.h"
#include "objects/object_id_table.h"
#include "objects/record_types.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/angles.h"
#include "vehicles/building_exit_services.h"
#include "vehicles/step_tables.h"
#include "world/world_grids.h"

namespace {

// Makes a queue of a single step: the direction byte becomes an index from 0 to 7 in the lowest
// three bits, with no marks set above it.
uint64_t PathOfDirection(uint8_t direction)
{
    const int32_t index = DirectionIndexOf(DirectionEighth(direction));
    return uint64_t(index & 7);
}

// Teleports and passages place the units they pass through the vehicle's own PlaceAt.
const bool kExitHandlersInstalled = [] {
    // Runs as the initializer of a namespace constant, so no caller has to install the handlers.
    // Objects that are not vehicles are merely positioned by placeAt and ignored by leaveBuilding.
    VehicleExitHandlers handlers;
    handlers.placeAt = [](CGameObject& object, const CPoint3& point, uint8_t direction, int32_t flag) {
        if (auto* vehicle = dynamic_cast<CVehicle*>(&object)) {
            vehicle->PlaceAt(point, direction, flag);
            return;
        }
        const uint8_t angles[3] = {direction, 0, 0};
        object.SetPosition(point, angles, 1);
    };
    handlers.leaveBuilding = [](CGameObject& object, const CPoint3& point) {
        if (auto* vehicle = dynamic_cast<CVehicle*>(&object))
            vehicle->LeaveBuilding(point);
    };
    SetVehicleExitHandlers(handlers);
    return true;
}();

} // namespace

// A -1 in any one of x, y and layer replaces all three with the vehicle's own cell. Cells off the
// map and layers other than 0 and 1 are ignored. With updateHeight 0 the occupancy changes and the
// top height stays.
void CVehicle::SetCellOccupancy(int32_t state, int32_t x, int32_t y, int32_t layer, int32_t updateHeight)
{
    (void)kExitHandlersInstalled;
    if (x == -1 || y == -1 || layer == -1) {
        // The map object's form: the own cell.
        x = position.x >> 8;
        y = position.y >> 8;
        layer = (position.z >> 13) & 7;
    }
    if ((layer != 0 && layer != 1) || !CCellWordGrid::Contains(x, y))
        return;
    uint32_t& word = CellGrid.At(x, y);
    word = WithCellOccupancy(word, layer, state);
    if (!updateHeight)
        return;
    uint16_t& top = FloorGrid.At(layer, x, y);
    if (state != 0) {
        // An occupied cell is as high as its surface plus the vehicle: altitude 0x100 and a
        // heightOffset of 0x40 give 0x140.
        top = uint16_t(GetAltitudeAtCell(*this, x, y, layer != 0) + heightOffset);
    } else if (layer > 0) {
        top = kGroundLevel;
    } else if (CellKind(word) == kKindBridge) {
        // The surface of an emptied bridge cell is the bridge itself, so its height without the
        // layer bits is restored; if no bridge object is found, the terrain height serves instead.
        CMapObject* bridge = nullptr;
        GetBridgeAtCell(x, y, 0, bridge);
        top = bridge ? uint16_t(bridge->position.z & 0x1FFF) : HeightGrid.Get(x, y);
        ReleaseRef(bridge);
    } else {
        top = HeightGrid.Get(x, y);
    }
}

CPoint3& CVehicle::GetTopPosition(CPoint3& out)
{
    out = position;
    out.z = uint16_t(out.z + heightOffset);
    return out;
}

void CVehicle::RegisterWithPlayer()
{
    if (!IsFlyer())
        CActive::RegisterWithPlayer();
}

// Both ways onto the map reset the step the same way; the x and y of StepDelta, StepTurn, CurveSpan and
// StepFrameDelta keep their values.
static void ResetStep(CVehicle& v, uint8_t direction)
{
    // The position must be final before this runs, because the end of the step is copied from it;
    // both callers set and align it first.
    v.pathQueue = PathOfDirection(direction);
    v.stepEnd.x = v.position.x;
    v.stepEnd.y = v.position.y;
    v.stepEnd.z = uint16_t(v.position.z & 0x1FFF);
    v.stepEndDir = direction;
    v.savedPathQueue = v.altitudeQueue = 0;
    v.stepTicks = v.stepTicksLeft = 0;
    v.stepEndFrame = v.curveStart = 0;
    v.stepDelta[2] = 0;
    v.makeWayStamp = 0;
    v.makeWayCost = 0;
    v.makeWayDirs = 0;
    v.makeWayWait = 0;
    v.stepCurve = 255;
}

// Puts the vehicle at a point inside a building and starts it moving. It writes no occupancy
// itself, unlike PlaceInWorld. With setGoal the goal becomes the vehicle's own cell and it gets an
// object id; without it the goal is left alone.
void CVehicle::PlaceAt(const CPoint3& point, uint8_t direction, int32_t setGoal)
{
    // The height is rebuilt from the meshes on each placing: a hull of 40 with first equipment of
    // 15 gives 55, and a missing mesh adds nothing.
    heightOffset = int16_t(mesh ? mesh->height : 0);
    if (CGameObject* first = GetEquipment(0))
        if (CMesh* equipmentMesh = first->GetMesh())
            heightOffset = int16_t(heightOffset + equipmentMesh->height);
    const uint8_t angles[3] = {direction, 0, 0};
    SetPosition(point, angles, 1);
    lean = 0;
    AlignToGround(position, orientation, true, true);
    ResetStep(*this, direction);
    SetHold(1);
    if (setGoal) {
        const int32_t layer = (position.z >> 13) & 7;
        goalCellX = uint8_t(position.x >> 8);
        goalCellY = uint8_t(position.y >> 8);
        goalFlags = uint16_t(0xFF0F | (direction & 0xF0));
        if (IsFlyer())
            flags |= kVehicleLanded;
        else
            goalFlags = uint16_t((goalFlags & ~3u) | (layer > 0 ? 3u : 0u));
        AssignObjectId(*this);
    }
    flags |= kVehicleInBuilding;
    SetHold(1);
    SetStateAndRun(kVehicleStateMoving);
}

// The vehicle keeps its position and receives the point's cell as its goal.
void CVehicle::LeaveBuilding(const CPoint3& point)
{
    goalCellX = uint8_t(point.x >> 8);
    goalCellY = uint8_t(point.y >> 8);
    // Bit 1 carries the goal's layer for ground vehicles: 0xFFFD on layer 0, 0xFFFF above it.
    // Fliers get 0xFFFF on either.
    goalFlags = IsFlyer() ? 0xFFFF : uint16_t(0xFFFD | ((point.z >> 13) != 0 ? 2 : 0));
    flags |= kVehicleInBuilding;
    SetHold(1);
    // A vehicle already in the moving state is not put into it again, so that state is not
    // restarted.
    if (GetState() != kVehicleStateMoving)
        SetStateAndRun(kVehicleStateMoving);
}

// Changes the goal only if it is the entry cell of this building or of one of its passage exits;
// the new goal is then the given point. Other goals stay as they are.
void CVehicle::RedirectGoalFromBuilding(CGameObject& building, const CPoint3& point)
{
    auto isGoal = [&](CGameObject& entrance) {
        CPoint3 entry;
        GetEntryPoint(entrance, entry);
        if ((entry.x >> 8) != goalCellX || (entry.y >> 8) != goalCellY)
            return false;
        // Ground vehicles must also match the layer, held in bit 1 of goalFlags; for fliers the
        // cell alone decides.
        return IsFlyer() || ((entry.z >> 13) != 0) == ((goalFlags & 2) != 0);
    };
    bool redirect = isGoal(building);
    if (!redirect) {
        CObjectArray exits;
        CollectPassageExits(building, exits);
        for (int32_t i = 0; i < exits.GetSize() && !redirect; ++i)
            if (auto* exit = dynamic_cast<CGameObject*>(exits[i]))
                redirect = isGoal(*exit);
        exits.SetSize(0);
    }
    if (!redirect)
        return;
    goalCellX = uint8_t(point.x >> 8);
    goalCellY = uint8_t(point.y >> 8);
    goalFlags = IsFlyer() ? 0xFFFF : uint16_t(0xFFFD | ((point.z >> 13) != 0 ? 2 : 0));
}

void CVehicle::JoinPlayerList(CGameObject* building, int32_t done)
{
    (void)building;
    if (done)
        JoinPlayerLists(1);
}

// Puts the vehicle down standing, with its own cell as goal and route goal. The owner is set first
// because JoinPlayerLists does nothing without a player, and the script function is called last,
// when the whole state is in place.
void CVehicle::PlaceInWorld(const CPoint3& point, uint8_t direction, CWorldPlayer* owner)
{
    SetPlayer(owner);
    const uint8_t angles[3] = {direction, 0, 0};
    SetPosition(point, angles, 1);
    const int32_t x = position.x >> 8;
    const int32_t y = position.y >> 8;
    const int32_t layer = (position.z >> 13) & 7;
    SetCellOccupancy((flags & (kObjectHolding | kVehicleHeldByOrder)) ? 3 : 2, x, y, layer, 1);
    ShowOnMinimap(1);
    lean = 0;
    AlignToGround(position, orientation, true, true);
    ResetStep(*this, direction);
    goalCellX = routeGoalX = uint8_t(x);
    goalCellY = routeGoalY = uint8_t(y);
    goalFlags = uint16_t(0xFFFD | (layer != 0 ? 2 : 0));
    SetHold(1);
    routeRegions.RemoveAll();
    if (IsFlyer())
        flags |= kVehicleLanded;
    JoinPlayerLists(4);
    CallScriptFunction(6);
}

void CVehicle::GetStopPoint(CPoint3& out)
{
    int32_t x = 0, y = 0, layer = 0;
    uint8_t facing = 0;
    GetStopCell(x, y, layer, facing);
    // The stop point is the middle of the cell: cell 5 becomes 0x580.
    out.x = uint16_t((x << 8) | 0x80);
    out.y = uint16_t((y << 8) | 0x80);
    // A moving vehicle stops on another height than its present one, so z is built from the stop
    // cell: altitude 0x120 on layer 1 gives 0x2120.
    if (flags & kVehicleMoving)
        out.z = uint16_t((GetAltitudeAtCell(*this, x, y, layer != 0) & 0x1FFF) | (layer << 13));
    else
        out.z = position.z;
}

// The cell under the vehicle's position is tested first; otherwise IsOnCell decides.
int32_t CVehicle::IsAtCellOf(const CPoint3& point)
{
    const int32_t layer = point.z >> 13;
    if (layer == ((position.z >> 13) & 7) && (point.x >> 8) == (position.x >> 8) && (point.y >> 8) == (position.y >> 8))
        return 1;
    return IsOnCell(point.x >> 8, point.y >> 8, layer);
}

// Numbers run through slots 0 to 3, taking in each slot the equipment and then its own first
// equipment. If slot 0 holds a weapon that carries another and slot 2 holds a third, they are 0, 1
// and 2. Past the last weapon the result is null.
CGameObject* CVehicle::GetWeapon(int32_t n)
{
    int32_t index = 0;
    for (int32_t slot = 0; slot < 4; ++slot) {
        CGameObject* equipment = GetEquipment(slot);
        if (!equipment)
            continue;
        // The index advances only for weapons, because the kind test stands before the increment.
        for (CGameObject* candidate : {equipment, equipment->GetEquipment(0)})
            if (candidate && IsKindOf(candidate->GetClassId(), 0x102) && index++ == n)
                return candidate;
    }
    return nullptr;
}

int32_t CVehicle::GetWeaponIndex(CGameObject* weapon)
{
    // The search ends at the null that GetWeapon returns after the last weapon. A weapon that is
    // not found gives 0, the same answer as the first one.
    for (int32_t n = 0;; ++n) {
        CGameObject* candidate = GetWeapon(n);
        if (!candidate)
            return 0;
        if (candidate == weapon)
            return n;
    }
}
