// Teleports and passages: the link between two buildings with the entrance bit it keeps on the map, and the
// hand-shake by which a vehicle driving through a building asks it, step by step, where to go. The moving of
// the unit from one end to the other is the transit routine's (building_routines.cpp).
#include "buildings/building.h"

#include "objects/map_cells.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "vehicles/order.h"
#include "vehicles/vehicle.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <utility>

namespace {

// These answers share an int32_t with the directions 0 to 7 and with -1 for waiting or refusal, so
// they must stay outside that range.
constexpr int32_t kStepBusy = int32_t(0x80000001);
constexpr int32_t kStepOut = int32_t(0x80000002);
constexpr int32_t kStepDoorOpening = int32_t(0x80000003);
constexpr uint32_t kStepBusyFlag = 1u << 12; // the vehicle is still completing its step
constexpr uint16_t kEnterOrder = 25;
constexpr uint16_t kMoveOrder = 7;

CBuilding* BuildingTeleportsAsBuilding(CGameObject* object)
{
    return dynamic_cast<CBuilding*>(object);
}

bool BuildingTeleportsIsActiveBuilding(CGameObject* object)
{
    CBuilding* building = BuildingTeleportsAsBuilding(object);
    return building && IsLive(building) && building->active;
}

// The 8-direction index of a step towards the target cell (each axis clamped to one cell); -1 when there.
int32_t DirectionIndexTowards(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY)
{
    static const int8_t kIndex[3][3] = {
        // dy -1, 0, 1 for dx -1
        {4, 3, 7},
        {0, -1, 2},
        {5, 1, 6},
    };
    // From (10, 10) to (13, 8) the step is dx 1 and dy -1, which reads kIndex[2][0] and gives 5.
    // Indices 0 to 3 are the straight steps and 4 to 7 the diagonals.
    const int32_t dx = toX > fromX ? 1 : toX < fromX ? -1 : 0;
    const int32_t dy = toY > fromY ? 1 : toY < fromY ? -1 : 0;
    return kIndex[dx + 1][dy + 1];
}

bool StandsOn(const CGameObject& vehicle, const CPoint3& point)
{
    // Only the cell counts: the position within it and the height are ignored.
    return (vehicle.position.x >> 8) == (point.x >> 8) && (vehicle.position.y >> 8) == (point.y >> 8);
}

void SendTo(CGameObject& vehicle, const CPoint3& cell)
{
    COrder* move = COrder::COrderWithCode(kMoveOrder);
    move->args[0] = uint8_t(cell.x);
    move->args[1] = uint8_t(cell.y);
    move->args[2] = uint8_t(cell.z);
    if (auto* active = dynamic_cast<CActive*>(&vehicle))
        active->ReceiveOrder(move);
    // Drops the creator's reference, whether or not the vehicle could receive the order.
    move->Release();
}

// Whether the vehicle came here on its own enter order and this building ends its route.
bool EntersOnOwnOrder(CGameObject& vehicle, CBuilding& building)
{
    auto* scripted = dynamic_cast<CScriptedActive*>(&vehicle);
    const COrder* order = scripted ? scripted->GetCurrentOrder() : nullptr;
    if (!order || order->code != kEnterOrder || order->GetTarget() != &building)
        return false;
    auto* routed = dynamic_cast<CVehicle*>(&vehicle);
    // A vehicle that is not moving has no further goal to compare, so its enter order alone
    // decides.
    if (!routed || !(routed->flags & kVehicleMoving))
        return true;
    CMapObject* found = nullptr;
    GetObjectAtCell(routed->goalCellX, routed->goalCellY, (routed->goalFlags >> 1) & 1, found);
    // The comparison comes before the release because the lookup's reference is given up on the
    // next line.
    const bool last = found == &building;
    ReleaseRef(found);
    return last;
}

} // namespace

uint32_t CBuilding::SelectPassageVariant(uint32_t typeId, int32_t flag)
{
    // Keeps the upper 16 bits and replaces the lower 16 with 0 or 1: 0x00030005 with a flag
    // becomes 0x00030001.
    return (typeId & 0xFFFF0000u) | (flag ? 1u : 0u);
}

void CBuilding::SetLinkedBuildingRaw(CGameObject* other)
{
    // The new building is referenced before the old one is released, so setting the same building
    // again cannot destroy it in between.
    if (other)
        other->AddRef();
    ReleaseRef(std::exchange(linkedBuilding, other));
}

void CBuilding::CancelWork()
{
    SetNextOrder(nullptr);
    EmptyOrderQueue();
    // The partner's state is reset only if this building reserved it, and this must happen before
    // the link is cleared below, since the partner is reached through it.
    if (holdingPartnerDoor)
        if (CBuilding* partner = BuildingTeleportsAsBuilding(linkedBuilding))
            partner->workState = 0;
    holdingPartnerDoor = 0;
    SetLinkedBuildingRaw(nullptr);
}

void CBuilding::RecheckLink()
{
    // A partner that has left the map is dropped, and the power retry is then left for a later
    // call.
    if (linkedBuilding && !(linkedBuilding->flags & kGameObjectOnMap)) {
        SetLinkedBuildingRaw(nullptr);
        return;
    }
    if (waitingForPower)
        powerRetryDelay = buildingType == kPowerRelay ? 30 : 80;
}

void CBuilding::SetLinkedBuilding(CBuilding* other)
{
    if (other == linkedBuilding)
        return;
    // The old partner's state has to be read before the link is replaced, because replacing it may
    // release that building.
    const bool wasUsable = BuildingTeleportsIsActiveBuilding(linkedBuilding);
    SetLinkedBuildingRaw(other);
    if (!active)
        return;
    const bool usable = BuildingTeleportsIsActiveBuilding(other);
    // The entrance bit depends only on whether there is a usable partner, so swapping one active
    // partner for another leaves the map alone.
    if (wasUsable == usable)
        return;
    CPoint3 entrance;
    uint8_t direction = 0;
    GetInnerExitPoint(entrance, direction);
    const int32_t x = entrance.x >> 8, y = entrance.y >> 8;
    if (!CCellWordGrid::Contains(x, y))
        return;
    uint32_t& cell = CellGrid.At(x, y);
    // The bit marks the inner exit cell as a connector. The world is told to update the area
    // afterwards, when the grid already holds the new value.
    cell = usable ? (cell | kCellConnector) : (cell & ~kCellConnector);
    if (CWorld* world = player ? player->GetWorld() : nullptr)
        world->UpdateArea(x, y, x + 1, y + 1, position.z >> 13);
}

// A passage has its one partner as exit. A teleport lists the player's active teleports whose link
// points back at it, so it can have several or none. The output is emptied first, so early returns
// leave it empty.
void CBuilding::CollectPassageExits(CObjectArray& out)
{
    out.SetSize(0, -1, true);
    if (buildingType == kPassage) {
        if (linkedBuilding)
            AppendObject(out, linkedBuilding);
        return;
    }
    if (buildingType != kTeleport || !player || !*player->GetBuildingList())
        return;
    CObjectArray& list = **player->GetBuildingList();
    for (int32_t i = 0; i < list.GetSize();) {
        if (!IsLive(list[i])) {
            // The index is not advanced after a removal, so the entry that takes this place is
            // examined too.
            RemoveObjectAt(list, i);
            continue;
        }
        CBuilding* other = BuildingTeleportsAsBuilding(static_cast<CGameObject*>(list[i]));
        if (other && other != this && other->buildingType == kTeleport && other->active &&
            other->linkedBuilding == this)
            AppendObject(out, other);
        ++i;
    }
}

// Returns 1 when the vehicle may pass, 0 when it is refused and -1 while the door is opening. The
// vehicle asks again until it gets 1, and only then is it stored in producedObject.
int32_t CBuilding::RequestPassage(CGameObject& vehicle)
{
    if (!linkedBuilding || !IsLive(linkedBuilding)) {
        // A dead partner is forgotten here, so later requests fail on the null link.
        ReleaseRef(std::exchange(linkedBuilding, nullptr));
        return 0;
    }
    CBuilding* partner = BuildingTeleportsAsBuilding(linkedBuilding);
    // Both ends must be active, no other vehicle may be under way here, and the partner must be
    // idle unless this building is the one that reserved it.
    if (!partner || !active || !partner->active || (producedObject && producedObject != &vehicle) ||
        (!holdingPartnerDoor && partner->workState != 0))
        return 0;
    const int32_t frames = AnimationFrameCount(*this, 0);
    if (frames > 1) {
        if (workState != 5) {
            holdingPartnerDoor = 1;
            // State 27 reserves the partner: being other than 0, it makes requests from other
            // buildings linked to it fail.
            partner->workState = 27;
            workState = 5;
            workCounter = frames;
            AnimationFrame(*this, 0) = 0;
            return -1;
        }
        // The door counts as open on its last frame, so with 8 frames the vehicle waits until
        // frame 7.
        if (AnimationFrame(*this, 0) < frames - 1)
            return -1;
    } else {
        holdingPartnerDoor = 1;
        partner->workState = 27;
    }
    // The vehicle may already be the stored one, so it is referenced before the old reference is
    // released.
    vehicle.AddRef();
    ReleaseRef(std::exchange(producedObject, &vehicle));
    workState = 25;
    // Decided on entry, while the enter order can still be compared with this building;
    // OnVehicleLeft uses the answer to send the vehicle on.
    forwardToDestination = EntersOnOwnOrder(vehicle, *this) ? 1 : 0;
    return 1;
}

// Called repeatedly by a vehicle driving through. It answers with a direction to step in, with one
// of the kStep codes, or with -1 to stay. State 25 leads to the inner exit point and state 7 to
// the outer one; arriving there triggers the hand-over to the next state.
int32_t CBuilding::NextStepThroughBuilding(CGameObject& vehicle)
{
    const int32_t vx = vehicle.position.x >> 8, vy = vehicle.position.y >> 8;
    // The vehicle already stored skips the request. A newly accepted one finds state 25 below and
    // gets its first direction in the same call.
    if (&vehicle != producedObject) {
        const int32_t answer = RequestPassage(vehicle);
        if (answer == 0)
            return -1;
        if (answer == -1)
            return kStepDoorOpening;
    }
    const bool busy = (vehicle.flags & kStepBusyFlag) != 0;
    CPoint3 place;
    uint8_t direction = 0;
    switch (workState) {
    case 7:
        GetOuterExitPoint(place, direction);
        if (!StandsOn(vehicle, place))
            return DirectionIndexTowards(vx, vy, place.x >> 8, place.y >> 8);
        // The position can already be in the target cell before the step is finished, so the
        // hand-over waits for the flag to clear.
        if (busy)
            return kStepBusy;
        OnVehicleLeft(vehicle);
        return kStepOut;
    case 25:
        GetInnerExitPoint(place, direction);
        if (!StandsOn(vehicle, place))
            return DirectionIndexTowards(vx, vy, place.x >> 8, place.y >> 8);
        if (busy)
            return kStepBusy;
        OnVehicleInside(vehicle);
        return -1;
    default:
        // 5: the door is still opening.
        return -1;
    }
}

void CBuilding::OnVehicleInside(CGameObject&)
{
    const int32_t frames = AnimationFrameCount(*this, 0);
    if (frames > 1) {
        workState = 8;
        // State 8 starts from the last frame, the one at which the door counts as open; a building
        // with a single frame goes straight to state 28.
        AnimationFrame(*this, 0) = uint8_t(frames - 1);
    } else {
        workState = 28;
    }
}

void CBuilding::OnVehicleLeft(CGameObject& vehicle)
{
    // Factories share the drive-out steps but finish in their own way, so none of the passage
    // bookkeeping below applies to them.
    if (IsFactory()) {
        OnFactoryUnitLeft(vehicle);
        return;
    }
    ReportExitCorridor();
    if (forwardToDestination) {
        forwardToDestination = 0;
        // The layer is in the low three bits of z. Only layers 0 and 1 are checked for occupancy,
        // and a cell with value 4 there is replaced by a newly computed destination before the
        // vehicle is sent.
        const int32_t layer = destinationPoint.z & 7;
        if (layer < 2 && CellOccupancy(CellGrid.Get(destinationPoint.x, destinationPoint.y), layer) == 4)
            ComputeDefaultDestination(destinationPoint);
        SendTo(vehicle, destinationPoint);
    }
    if (auto* unit = dynamic_cast<CVehicle*>(&vehicle))
        unit->JoinPlayerList(this, 0);
    // producedObject may hold the reference that keeps the vehicle alive, so it is released only
    // after the last use of the vehicle.
    ReleaseRef(std::exchange(producedObject, nullptr));
    const int32_t frames = AnimationFrameCount(*this, 0);
    if (frames > 1) {
        workState = 8;
        AnimationFrame(*this, 0) = uint8_t(frames - 1);
        if (buildingType != kTeleport && buildingType != kPassage)
            SetFlagsAndStamp(4);
    } else {
        holdingPartnerDoor = 0;
        workState = 0;
    }
}

void CBuilding::CancelPassage(CGameObject& vehicle)
{
    // Another unit's passage is not this vehicle's to give up.
    if (producedObject && producedObject != &vehicle)
        return;
    // producedObject may be null here, because no vehicle is stored while the door is still
    // opening; giving up in that phase must still free the partner below.
    ReleaseRef(std::exchange(producedObject, nullptr));
    ReportExitCorridor();
    const int32_t frames = AnimationFrameCount(*this, 0);
    if (IsFactory()) {
        // A factory with an animated door goes to state 8 from the last frame, otherwise directly
        // to state 9; it has no partner to free.
        if (frames > 1) {
            workState = 8;
            AnimationFrame(*this, 0) = uint8_t(frames - 1);
            SetFlagsAndStamp(4);
        } else {
            workState = 9;
        }
        return;
    }
    // This test reads workState, so the partner must be freed before the state is changed below.
    if ((workState == 5 || workState == 8 || workState == 25 || workState == 28) && holdingPartnerDoor) {
        if (CBuilding* partner = BuildingTeleportsAsBuilding(linkedBuilding))
            partner->workState = 0;
        holdingPartnerDoor = 0;
    }
    // If state 8 is already running it is not restarted: the building goes straight to 0, as it
    // does without an animation.
    if (frames > 1 && workState != 8) {
        workState = 8;
        AnimationFrame(*this, 0) = uint8_t(frames - 1);
    } else {
        workState = 0;
    }
}
