// The transporter's saved form, its orders, docking, the owner change on arrival, the references it drops when a
// world goes, its end and its command buttons. The state machine and the grid work are in transporter_flight.cpp.
#include "objectclasses/transporter.h"

#include "buildings/building.h"
#include "foundation/class_registry.h"
#include "foundation/translation.h"
#include "objectclasses/connector.h"
#include "objectclasses/object_field.h"
#include "objects/command_list.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/campaign_services.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "vehicles/order_icons.h"
#include "vehicles/vehicle.h"
#include "world/world.h"

#include <cstdlib>
#include <string>
#include <utility>

REGISTER_CLASS(CTransporter, CTransporter::kClassId);

namespace {

constexpr int32_t kCapacityOffset = 132;
constexpr int32_t kLandingHeightOffset = 136;
constexpr int32_t kDoorInFirst = 140, kDoorInLast = 144;

CWorldPlayer* OwnerWorldOf(CGameObject* object)
{
    return object ? object->GetPlayer() : nullptr;
}

// A null object or one without an owner counts as not being on the world, so ForgetObject keeps
// it.
bool OwnedOn(CGameObject* object, CWorld* world)
{
    CWorldPlayer* part = OwnerWorldOf(object);
    return part && part->GetWorld() == world;
}

bool HasCentre(CWorldPlayer* part)
{
    return part && part->GetTransportCenter();
}

// The point and direction a transporter takes over a centre: the exit point raised by the landing height.
void ExitOf(CGameObject& centre, CPoint3& point, uint8_t& direction)
{
    // The centre's own position and direction stand when it is no CBuilding. Callers add the
    // landing height or the cruise rise to z themselves.
    point = centre.position;
    direction = centre.orientation[kDirection];
    if (auto* building = dynamic_cast<CBuilding*>(&centre))
        building->GetExitPoint(point, direction);
}

uint16_t TransporterCruiseAbove(int32_t z)
{
    // The sum is formed in 32 bits and capped before it is narrowed to 16, so a high exit point
    // cannot wrap round to a low altitude.
    const int32_t raised = z + kCruiseRise;
    return uint16_t(raised < kCruiseCeiling ? raised : kCruiseCeiling);
}

// One key serves both texts: translateCommandMoveToBase gives the name and
// translateCommandMoveToBaseDescription the description.
void AddCommand(CCommandList& list, int32_t code, const std::string& key, int32_t argument)
{
    CCommandEntry entry;
    entry.code = code;
    entry.anyFlag = 1;
    entry.name = CString(Translate(key.c_str()));
    entry.argument = argument;
    entry.icon = OrderIconOf(code);
    entry.description = CString(Translate((key + "Description").c_str()));
    list.Add(entry);
}

} // namespace

CTransporter::CTransporter() = default;

CTransporter::~CTransporter()
{
    // The member is cleared before the release, so nothing that runs during the release can reach
    // the old pointer. The destination is left out because it is not counted.
    ReleaseRef(std::exchange(loadingVehicle, nullptr));
    cargo.SetSize(0);
    ReleaseRef(std::exchange(pendingOrder, nullptr));
}

// Offsets are given in bytes but the record is read in four-byte words, so 132 becomes word 33.
// Without a type record each value is 0, which makes the capacity 0 and CanTakeCargo refuse.
int32_t CTransporter::RecordWordAt(int32_t byteOffset) const
{
    return typeRecord ? typeRecord->Word(byteOffset / 4) : 0;
}

int32_t CTransporter::Capacity() const
{
    return RecordWordAt(kCapacityOffset);
}

int32_t CTransporter::LandingHeight() const
{
    // The low half is read as a signed number: 0xFFF0 gives -16, a landing point below the exit.
    return int16_t(RecordWordAt(kLandingHeightOffset) & 0xFFFF);
}

int32_t CTransporter::LoadAnimationLength() const
{
    // A frame range may run backwards, so the length is the absolute difference: frames 20 to 12
    // count as 8. Only the driving-in range is measured.
    return std::abs(RecordWordAt(kDoorInFirst) - RecordWordAt(kDoorInLast));
}

// The order of the writes is the saved format and Load reads in the same order. lowerBandTop
// stands last because Load skips it for older saves.
bool CTransporter::Save(CStream& stream)
{
    if (!CActive40101::Save(stream))
        return false;
    WriteInt32(stream, altitudeBand);
    WriteInt32(stream, transporterState);
    WriteInt32(stream, countdown);
    WriteInt32(stream, animationSteps);
    WriteUInt8(stream, uint8_t(animationStep));
    WriteInt32(stream, subState);
    WriteObjectRef(stream, pendingOrder);
    WriteObjectRef(stream, destination);
    cargo.Save(stream);
    WriteObjectRef(stream, loadingVehicle);
    WritePoint3(stream, unloadPoint);
    WriteInt32(stream, holdsCellOccupancy);
    WriteInt32(stream, money);
    WriteInt32(stream, lowerBandTop);
    return StreamOk(stream);
}

bool CTransporter::Load(CStream& stream)
{
    if (!CActive40101::Load(stream))
        return false;
    ReadInt32(stream, altitudeBand);
    ReadInt32(stream, transporterState);
    ReadInt32(stream, countdown);
    ReadInt32(stream, animationSteps);
    uint8_t step = 0;
    ReadUInt8(stream, step);
    // The step travels as an unsigned byte and the cast restores its sign: -1 is written as 255
    // and comes back as -1.
    animationStep = int8_t(step);
    ReadInt32(stream, subState);
    ReadObjectField(stream, pendingOrder);
    // The plain reads are not checked one by one, because the final StreamOk covers them. This
    // call and the cargo report by return value, so their failure is passed on to the stream.
    if (!ReadPlayerRef(stream, destination))
        FailStream(stream);
    if (!cargo.Load(stream))
        FailStream(stream);
    ReadObjectField(stream, loadingVehicle);
    ReadPoint3(stream, unloadPoint);
    ReadInt32(stream, holdsCellOccupancy);
    ReadInt32(stream, money);
    // Saves below version 0.2 do not hold this field; they keep -1, the default for no lower band.
    lowerBandTop = -1;
    if (IsSaveVersionAtLeast(0, 2))
        ReadInt32(stream, lowerBandTop);
    // The bands index bits of a 16-bit mask: a saved game holding anything else marks nothing.
    if (altitudeBand < -1 || altitudeBand > 14)
        altitudeBand = -1;
    if (lowerBandTop < -1 || lowerBandTop > 14)
        lowerBandTop = -1;
    return StreamOk(stream);
}

void CTransporter::Detach()
{
    ReleaseRef(std::exchange(loadingVehicle, nullptr));
    ReleaseRef(std::exchange(pendingOrder, nullptr));
    CActive::Detach();
}

void CTransporter::GetFirePosition(CPoint3& out, uint8_t& direction)
{
    out = position;
    direction = orientation[kDirection];
}

// The cost goes back to the transporter's current owner, not to the vehicle's, so callers must run
// this while player is still set. It does nothing without an owner, without a vehicle or when the
// owner has no units limit enabled.
void CTransporter::GiveBackUnitsLimit(CGameObject* vehicle)
{
    CPlayer* owner = player ? player->GetOwner() : nullptr;
    if (owner && owner->unitsLimitEnabled && vehicle)
        owner->ReleaseUnitsLimit(GetUnitCost(vehicle));
}

void CTransporter::ForgetObject(CWorld* world)
{
    CActive::ForgetObject(world);
    if (OwnedOn(loadingVehicle, world))
        ReleaseRef(std::exchange(loadingVehicle, nullptr));
    // A waiting order is judged by the owner of its target; an order without a target stays.
    if (pendingOrder && OwnedOn(pendingOrder->GetTarget(), world))
        ReleaseRef(std::exchange(pendingOrder, nullptr));
    // The destination is not counted and its world player goes with its world.
    if (destination && destination->GetWorld() == world)
        destination = nullptr;
    // Forgetting cannot fault, so there is nothing to catch on the way.
    for (int32_t i = 0; i < cargo.GetSize(); ++i)
        if (auto* vehicle = dynamic_cast<CGameObject*>(cargo[i]))
            vehicle->ForgetObject(world);
    // The index moves on only when nothing was removed, since a removal brings the next vehicle to
    // the same index. The limit is given back first because the removal may drop the last
    // reference to the vehicle.
    for (int32_t i = 0; i < cargo.GetSize();) {
        auto* vehicle = dynamic_cast<CGameObject*>(cargo[i]);
        if (vehicle && OwnedOn(vehicle, world)) {
            GiveBackUnitsLimit(vehicle);
            RemoveObjectAt(cargo, i);
        } else {
            ++i;
        }
    }
}

void CTransporter::OnDestroy()
{
    // The extra reference keeps the object alive up to the closing Release, even if one of the
    // calls between drops the last other one.
    AddRef();
    if (player)
        player->OnServiceCraftRemoved(this);
    // This has to come before the cargo is emptied and before the base class teardown, as it needs
    // both the vehicles and the owner.
    for (int32_t i = 0; i < cargo.GetSize(); ++i)
        GiveBackUnitsLimit(dynamic_cast<CGameObject*>(cargo[i]));
    cargo.SetSize(0);
    // Only an occupancy this transporter holds is cleared, and resetting the flag prevents a
    // second clearing of a cell that may by then belong to something else.
    if (holdsCellOccupancy == 1) {
        SetCellOccupancyHere(0);
        holdsCellOccupancy = 0;
    }
    CActive::OnDestroy();
    Release();
}

void CTransporter::DockAtTransportCenter(CGameObject& centre)
{
    CPoint3 exit;
    uint8_t direction = 0;
    ExitOf(centre, exit, direction);
    // Target and starting point share the exit's x and y and differ in height. With an exit at z
    // 100 and a landing height of 20 the target is at 120, while the craft is placed kCruiseRise
    // above 100, or at the ceiling if that is lower.
    CPoint3 target = exit;
    target.z = uint16_t(exit.z + LandingHeight());
    const uint8_t angles[3] = {direction, 0, 0};
    SetFlightTarget(target, angles);
    if (auto* mapCentre = dynamic_cast<CMapObject*>(&centre))
        SetVisibilityMask(mapCentre->GetVisibilityMask());
    CPoint3 above = exit;
    above.z = TransporterCruiseAbove(exit.z);
    PlaceAt(above, angles);
    transporterState = kTransporterLanding;
    MarkChanged();
}

// Unloading does not count as ready here, although ExecuteOrder treats it as standing for the
// money orders.
int32_t CTransporter::CanTakeCargo() const
{
    return cargo.GetSize() < Capacity() && (transporterState == kTransporterLanded || transporterState == kTransporterPause)
               ? 1
               : 0;
}

// The answer tells only whether the code is one of the transporter's four orders. A known order
// that cannot be carried out now, such as taking money in flight, still answers 1.
int32_t CTransporter::ExecuteOrder(COrder* order)
{
    if (!order)
        return 0;
    const int32_t code = order->code;
    if (code < kOrderUnloadTransporter || code > kOrderGiveMoney)
        return 0;
    // The range test covers landed, unloading and pause and depends on their being numbered 3 to 5
    // in a row.
    const bool standing = transporterState >= kTransporterLanded && transporterState <= kTransporterPause;
    if (code == kOrderTakeMoney) {
        if (standing && player) {
            if (money < kTransporterMoneyLimit) {
                // With 4200 on board there is room for 800; a player with 500 gives all of it and
                // the load becomes 4700. An empty account leaves both sides unchanged.
                const int32_t room = kTransporterMoneyLimit - money;
                const int32_t amount = player->GetMoney() < room ? player->GetMoney() : room;
                if (amount > 0) {
                    player->TakeMoney(amount);
                    money += amount;
                }
            }
            MarkChanged();
        }
        return 1;
    }
    if (code == kOrderGiveMoney) {
        if (standing && player) {
            if (money > 0) {
                // The whole sum goes to the present owner part. Since the owner changes on
                // arrival, money taken in one world is paid out in the other.
                player->AddMoney(money);
                money = 0;
            }
            MarkChanged();
        }
        return 1;
    }
    // From the opening of the door to its closing a vehicle is on its way through, so the order
    // waits in pendingOrder instead of changing the state under it. There is one slot, and a newer
    // order replaces the waiting one.
    const bool busyLoading = transporterState == kTransporterLanded && subState >= kStepDoorIn && subState <= kStepDoorInClose;
    const bool busyUnloading =
        transporterState == kTransporterUnloading && subState >= kStepDoorOut && subState <= kStepDoorOutClose;
    if (busyLoading || busyUnloading) {
        // The reference is taken before the old one is released, so giving the order that is
        // already waiting does not destroy it.
        order->AddRef();
        ReleaseRef(std::exchange(pendingOrder, order));
    } else {
        ExecuteMoveOrUnload(order);
    }
    return 1;
}

void CTransporter::ExecuteMoveOrUnload(COrder* order)
{
    if (!order)
        return;
    if (order->code == kOrderUnloadTransporter) {
        // Unloading starts only from the landed state with cargo on board; otherwise the order is
        // dropped without effect.
        if (transporterState == kTransporterLanded && cargo.GetSize() > 0) {
            transporterState = kTransporterUnloading;
            MarkChanged();
            subState = kStepUnloadWait;
            FindUnloadPoint();
        }
        return;
    }
    if (order->code != kOrderTransporterFly)
        return;
    const int32_t a = order->args[0];
    // The argument is the world index, or the index plus 10 when it comes from the buttons for
    // other sides' bases, so 2 and 12 both mean world 2.
    const int32_t w = a >= 10 ? a - 10 : a;
    // The world comes from a peer's order: only the four worlds of a game may index the tables and the mask.
    if (w < 0 || w > 3)
        return;
    CPlayer* owner = player ? player->GetOwner() : nullptr;
    CWorldPlayer* target = owner ? owner->GetWorldPlayer(w) : nullptr;
    // An order given in transit is ignored, which keeps the destination fixed until arrival.
    if (!target || !(GetAvailableWorlds() & (1u << w)) || transporterState == kTransporterInTransit)
        return;
    // Choosing the world it is leaving calls off a take-off. The craft comes down in its present
    // column to the terrain height plus the landing height, and clearing the destination cancels
    // the journey.
    if (target == player) {
        if (transporterState != kTransporterTakingOff || !HasCentre(player))
            return;
        CPoint3 ground = position;
        GetTerrainHeight(ground);
        CPoint3 landing = position;
        landing.z = uint16_t(ground.z + LandingHeight());
        SetFlightTarget(landing, orientation);
        transporterState = kTransporterLanding;
        MarkChanged();
        destination = nullptr;
        return;
    }
    destination = target;
    // A craft already climbing needs only the new destination; height and state stay as they are.
    if (transporterState == kTransporterTakingOff)
        return;
    SetCruiseHeight();
    // With the hatch flag clear or animation[2] at 0 the climb starts at once. Otherwise the craft
    // goes to the landed state with the closing step, even from unloading or pause, and leaves
    // after that.
    if (!(flightFlags & kFlightHatch) || animation[2] == 0) {
        MarkChanged();
        transporterState = kTransporterTakingOff;
    } else {
        transporterState = kTransporterLanded;
        subState = kStepHatchClosing;
    }
    ReleaseHeldSlots();
}

// The change of owner happens at once and not on arrival, so anything due to the old owner must be
// settled before this call.
void CTransporter::SetDestination(CWorldPlayer* part)
{
    ReleaseHeldSlots();
    animation[3] = 0;
    animation[2] = 0;
    SetPlayer(part);
    for (int32_t i = 0; i < cargo.GetSize(); ++i)
        if (auto* vehicle = dynamic_cast<CGameObject*>(cargo[i]))
            vehicle->SetPlayer(part);
    destination = part;
}

int32_t CTransporter::ArriveAtDestination()
{
    // Without a destination there is no owner to hand the transporter to.
    if (!destination)
        return 0;
    // The owner changes before a centre is looked for. If none is found the answer is 0, but the
    // craft already belongs to the new part and keeps its destination, so a later call can try
    // again.
    SetDestination(destination);
    CWorldPlayer* part = player;
    if (!part)
        return 0;
    CGameObject* centre = part->GetTransportCenter();
    // Only a centre from GetOrCreateTransportCenter comes with a reference to give back, so it is
    // remembered apart and released after the last use of centre. Only parts with worldRole 2 get
    // one this way.
    CGameObject* made = nullptr;
    if (!centre && part->worldRole == 2)
        centre = made = part->GetOrCreateTransportCenter();
    if (!centre)
        return 0;
    destination = nullptr;
    CPoint3 exit;
    uint8_t direction = 0;
    ExitOf(*centre, exit, direction);
    CPoint3 target = exit;
    target.z = uint16_t(exit.z + LandingHeight());
    const uint8_t angles[3] = {direction, 0, 0};
    SetFlightTarget(target, angles);
    if (auto* mapCentre = dynamic_cast<CMapObject*>(centre))
        SetVisibilityMask(mapCentre->GetVisibilityMask());
    if (made)
        made->Release();
    // A craft already on the map over the exit keeps its height and just starts landing; otherwise
    // it is placed anew at cruising height.
    const bool onGrid = (flags & kGameObjectOnMap) != 0;
    if (!onGrid || position.x != exit.x || position.y != exit.y) {
        // Taking it off its old place may drop a reference, so one is held until it has been
        // placed again.
        AddRef();
        if (onGrid) {
            // What it held over the old cell is not carried along to the new one.
            ReleaseGrid();
            SetPosition(position, orientation, 2);
        }
        CPoint3 above = exit;
        above.z = TransporterCruiseAbove(exit.z);
        PlaceAt(above, angles);
        Release();
    }
    transporterState = kTransporterLanding;
    MarkChanged();
    return 1;
}

// The buttons follow the state: none in transit, flights only while landing or taking off, and
// unloading and money as well in the other states.
void CTransporter::FillCommandList(CCommandList& list)
{
    if (transporterState == kTransporterInTransit)
        return;
    CPlayer* owner = player ? player->GetOwner() : nullptr;
    if (!owner)
        return;
    CWorldPlayer* mission = nullptr;
    CWorldPlayer* base = nullptr;
    for (int32_t w = 0; w < 4; ++w) {
        CWorldPlayer* part = owner->GetWorldPlayer(w);
        if (part && part->worldRole == 0 && !mission)
            mission = part;
        if (part && part->worldRole == 1 && !base)
            base = part;
    }
    const uint32_t available = GetAvailableWorlds();
    const bool flying = transporterState == kTransporterLanding || transporterState == kTransporterTakingOff;
    auto offer = [&](CWorldPlayer* part, const char* key) {
        if (!part || !HasCentre(part))
            return;
        const bool here = part == player;
        // During take-off only the world being left is offered, as a way to turn back; in the
        // other states only worlds other than the present one are.
        if (transporterState == kTransporterTakingOff ? !here : here)
            return;
        AddCommand(list, kOrderTransporterFly, key, part->GetWorldIndex());
    };
    // A part with worldRole 2 is matched with the first of the sixteen players whose part in the
    // same world has role 1. That player's race selects the label, and without such a player the
    // world gets no button.
    auto otherBases = [&](bool skipCurrent) {
        for (int32_t w = 0; w < 4; ++w) {
            CWorldPlayer* part = owner->GetWorldPlayer(w);
            if (!part || part->worldRole != 2 || !(available & (1u << w)) || (skipCurrent && part == player))
                continue;
            CPlayer* side = nullptr;
            for (int32_t i = 0; i < 16 && !side; ++i) {
                CPlayer* candidate = FindPlayer(i);
                CWorldPlayer* theirs = candidate ? candidate->GetWorldPlayer(w) : nullptr;
                if (theirs && theirs->worldRole == 1)
                    side = candidate;
            }
            if (!side)
                continue;
            const char* key = side->race == 1   ? "translateCommandMoveToBaseAUR"
                              : side->race == 3 ? "translateCommandMoveToBaseSEL"
                                                : "translateCommandMoveToBaseKOR";
            AddCommand(list, kOrderTransporterFly, key, w + 10);
        }
    };
    if (flying) {
        offer(mission, "translateCommandMoveToMission");
        offer(base, "translateCommandMoveToBase");
        // In flight the present world stays in the list, so a take-off from such a base can be
        // called off too.
        otherBases(false);
        return;
    }
    if (cargo.GetSize() > 0)
        AddCommand(list, kOrderUnloadTransporter, "translateCommandUnloadTransporter", 0);
    offer(mission, "translateCommandMoveToMission");
    offer(base, "translateCommandMoveToBase");
    otherBases(true);
    // Both money buttons show for loads of 1 to 4999; an empty craft can only take and one holding
    // 5000 can only give.
    if (money < kTransporterMoneyLimit)
        AddCommand(list, kOrderTakeMoney, "translateCommandGetMoneyToTransporter", 0);
    if (money >= 1)
        AddCommand(list, kOrderGiveMoney, "translateCommandPutMoneyFromTransporter", 0);
}
