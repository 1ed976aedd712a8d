/*
 * Runs a vehicle that repairs, captures, repaints or upgrades an object next to it by means of a
 * mounted device. ProcessCommand checks the order, takes over the target and picks the service
 * mode; Update then steps through facing, opening, work, closing and idle, waiting for the device
 * to end each phase. UpdateWork and UpdateCapture do the service itself and signal its end by
 * releasing the target. The mode selects which device phases run, so it has to stay unchanged
 * until closing has been started. The target and the device are counted references held by the
 * vehicle.
 */
#include "vehicles/repairer_vehicle.h"

#include "buildings/building_dock_cells.h"
#include "foundation/class_registry.h"
#include "objectclasses/equipment_202.h"
#include "objects/command_list.h"
#include "objects/map_object.h"
#include "objects/mode_table.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "objects/unit_design.h"
#include "players/player.h"
#include "players/world_player.h"

#include <cstdlib>
#include <utility>

REGISTER_CLASS(CVehicle20C00101, CVehicle20C00101::kClassId);

namespace {

constexpr uint8_t kRepairerKindBit = 0x02;
constexpr uint32_t kRepairerVehicleBuildingKind = 0x10101;
constexpr uint32_t kActiveKind = 0x101;
// Both bits are needed, which is why the tests compare the masked flags with kLive and do not
// merely look for a non-zero result.
constexpr uint32_t kLive = kGameObjectInPlay | kGameObjectOnMap;

// All bits of the kind must be present in the class id. An object that matches 0x10101 therefore
// also matches 0x101.
bool Is(const CGameObject* object, uint32_t kind)
{
    return object && (object->GetClassId() & kind) == kind;
}

// One cell shared by all vehicles of this class. GetApproachCellX fills it and the Y and Z getters
// read it, so they must follow an X call with no other vehicle's X call in between.
CPoint3& ApproachCell()
{
    static CPoint3 cell;
    return cell;
}

CWorld* RepairerVehicleWorldOf(CGameObject* object)
{
    CWorldPlayer* owner = object ? object->GetPlayer() : nullptr;
    return owner ? owner->GetWorld() : nullptr;
}

void WritePoint(CStream& stream, const uint16_t (&p)[3])
{
    // Each value goes out low byte first: 0x0123 is written as 0x23, then 0x01. ReadPoint puts it
    // together in the same order.
    for (uint16_t v : p) {
        WriteUInt8(stream, uint8_t(v));
        WriteUInt8(stream, uint8_t(v >> 8));
    }
}

void ReadPoint(CStream& stream, uint16_t (&p)[3])
{
    for (uint16_t& v : p) {
        uint8_t low = 0, high = 0;
        // A short read fails the stream and leaves this value and the ones after it as they were.
        if (!ReadUInt8(stream, low) || !ReadUInt8(stream, high)) {
            FailStream(stream);
            return;
        }
        v = uint16_t(low | (high << 8));
    }
}

} // namespace

// Gives the highest occupied slot plus one: with players in slots 0 and 5 the bound is 6, and with
// no players it is 0, so no colour passes.
int32_t RepaintColourBound()
{
    // Colour numbers are player indices; a gap among the slots does not lower the bound.
    for (int32_t i = 15; i >= 0; --i)
        if (FindPlayer(i))
            return i + 1;
    return 0;
}

CVehicle20C00101::CVehicle20C00101()
{
    // The bit is added to whatever the base constructor has set.
    equipmentFlags = uint8_t(equipmentFlags | kRepairerKindBit);
}

CVehicle20C00101::~CVehicle20C00101()
{
    // The member is cleared before the reference is dropped, so code that runs during the release
    // finds no target here.
    ReleaseRef(std::exchange(target, nullptr));
    if (device)
        std::exchange(device, nullptr)->Release();
}

// Without a device or its type record each word reads as 0, so the lengths and countdowns worked
// out from them become 0 too.
int32_t CVehicle20C00101::DeviceWord(int n) const
{
    return device && device->typeRecord ? device->typeRecord->Word(n) : 0;
}

void CVehicle20C00101::SetSelectBit(int32_t bit, int32_t value)
{
    // Bits 0, 1 and 2 become the masks 1, 2 and 4 of upgradeKinds; other numbers are ignored.
    if (bit >= 0 && bit <= 2)
        ExcludeUpgrade(uint8_t(1 << bit), value);
}

// The approach cell is always stored (the object's own cell when no neighbour will do).
bool CVehicle20C00101::FindApproachPoint(CGameObject* object, int32_t& x, int32_t& y)
{
    // The X call must come first: it works out the whole cell, and the Y call only reads what it
    // stored.
    x = GetApproachCellX(object);
    y = GetApproachCellY();
    return true;
}

int32_t CVehicle20C00101::GetEquipmentTypeFlags()
{
    return device ? device->Abilities() : 0;
}

int32_t CVehicle20C00101::Ability(int32_t bit) const
{
    return device && (device->Abilities() & bit) ? 1 : 0;
}

void CVehicle20C00101::ExcludeUpgrade(uint8_t bit, int32_t on)
{
    // The sense is reversed: switching an exclusion on clears the bit. Kinds 0x07 with bit 0x02
    // excluded become 0x05, and lifting the exclusion brings back 0x07.
    upgradeKinds = on ? uint8_t(upgradeKinds & ~bit) : uint8_t(upgradeKinds | bit);
}

void CVehicle20C00101::ReleaseTarget()
{
    ReleaseRef(std::exchange(target, nullptr));
}

// Looks at each equipment slot in order, first at the piece itself and then at the piece mounted
// in its position 0. The first match wins; with none, device becomes null.
void CVehicle20C00101::FindDevice()
{
    CEquipment202* found = nullptr;
    for (CGameObject* slot : equipment) {
        if (!slot)
            continue;
        if (Is(slot, CEquipment202::kClassId))
            found = dynamic_cast<CEquipment202*>(slot);
        else if (Is(slot->GetEquipment(0), CEquipment202::kClassId))
            found = dynamic_cast<CEquipment202*>(slot->GetEquipment(0));
        if (found)
            break;
    }
    // The new reference is taken before the old one is dropped, so finding the same device again
    // cannot destroy it in between.
    if (found)
        found->AddRef();
    if (device)
        device->Release();
    device = found;
}

void CVehicle20C00101::OnCreate()
{
    FindDevice();
    // Until a script chooses another colour, the vehicle's own is the one set.
    repaintPlayer = uint8_t(GetPlayerColor());
    CScriptedActive::OnCreate();
}

void CVehicle20C00101::Detach()
{
    ReleaseTarget();
    CVehicle::Detach();
}

void CVehicle20C00101::ForgetObject(CWorld* world)
{
    CVehicle::ForgetObject(world);
    // A target must not outlive its world here. The world is reached through the target's owner.
    if (target && world && RepairerVehicleWorldOf(target) == world)
        ReleaseTarget();
}

void CVehicle20C00101::FillModeTable(CModeTable& table)
{
    CVehicle::FillModeTable(table);
    // These entries are set after the base has filled the table, so they are applied on top of its
    // values.
    for (int32_t entry : {8, 9, 15, 21, 22, 25, 27, 29, 31, 33, 35, 37, 39, 41})
        table.SetCounted(entry, 10);
    for (int32_t entry : {12, 13, 18})
        table.SetCounted(entry, 11);
}

void CVehicle20C00101::ChangePlayer(CWorldPlayer* newOwner)
{
    // This runs before the base call because `player` must still be the old owner. Service goes on
    // only if the new owner's side is among the old owner's friends.
    if (!newOwner || !player || !(player->friends & newOwner->sideMask))
        CancelService(1);
    CVehicle::ChangePlayer(newOwner);
}

void CVehicle20C00101::BuildCommandList(CCommandList& list)
{
    // The base commands go into a separate list first, so that codes 17 to 20 can be left out when
    // the vehicle cannot upgrade.
    CCommandList own;
    CScriptedActive::BuildCommandList(own);
    for (int32_t i = 0; i < own.GetCount(); ++i)
        if (CanUpgrade() || own[i].code < 17 || own[i].code > 20)
            list.Add(own[i]);
}

void CVehicle20C00101::StopCommand()
{
    CVehicle::StopCommand();
    // Cancelling starts the closing of a device that is out; the target is released afterwards,
    // since nothing is left to do to it.
    CancelService(1);
    ReleaseTarget();
}

// ---- tests of the commands ----

bool CVehicle20C00101::IsHostile(CGameObject* object)
{
    // Neutral objects count as hostile, so they can be captured too.
    return IsEnemy(object) || IsNeutral(object);
}

bool CVehicle20C00101::RepairTest(CGameObject* object)
{
    if (!Is(object, kActiveKind) || object == this || !object->GetPlayer() || !IsFriendly(object))
        return false;
    // A suspended object may be repaired even at full hit points; others must have lost some.
    if (!(object->flags & kGameObjectSuspended) && object->GetHP() >= object->GetMaxHP())
        return false;
    // For a building either ability bit is enough, while everything else needs 0x01.
    if (Is(object, kRepairerVehicleBuildingKind))
        return Ability(0x02) || Ability(0x01);
    return Ability(0x01) != 0;
}

bool CVehicle20C00101::CaptureTest(CGameObject* object)
{
    if (!Is(object, kActiveKind) || object == this || !object->GetPlayer() || !IsHostile(object))
        return false;
    // Only a suspended object can be captured, whatever its hit points.
    if (!(object->flags & kGameObjectSuspended))
        return false;
    if (Is(object, kRepairerVehicleBuildingKind))
        return Ability(0x08) || Ability(0x04);
    return Ability(0x04) != 0;
}

// The colour is compared with the player bound here. Whether the object is live is not asked;
// CanRepaintObject asks that but takes no colour.
bool CVehicle20C00101::RepaintTest(CGameObject* object, int32_t colour)
{
    return Is(object, kActiveKind) && object != this && object->GetPlayer() && IsFriendly(object) && CanRepaint() &&
           colour < RepaintColourBound();
}

bool CVehicle20C00101::UpgradeTest(CGameObject* object)
{
    if (!CanUpgrade() || !Is(object, kActiveKind) || (object->flags & kLive) != kLive || object == this)
        return false;
    CWorldPlayer* owner = object->GetPlayer();
    // Stricter than the friend test of repair and repaint: the side masks must be equal.
    if (!owner || !player || owner->sideMask != player->sideMask)
        return false;
    auto* active = static_cast<CActive*>(object);
    // One kind that is both enabled in upgradeKinds and available on the object is enough.
    return ((upgradeKinds & 0x01) && active->IsEquipmentUpgradeAvailable()) ||
           ((upgradeKinds & 0x02) && active->IsChassisUpgradeAvailable()) ||
           ((upgradeKinds & 0x04) && active->IsShieldUpgradeAvailable());
}

// Anything that is not a vehicle passes, as does a vehicle that does not fly. A flyer passes only
// once landed.
bool CVehicle20C00101::OnGroundOrLanded(CGameObject* object) const
{
    auto* vehicle = dynamic_cast<CVehicle*>(object);
    return !vehicle || !vehicle->IsFlyer() || vehicle->IsLandedFlyer();
}

bool CVehicle20C00101::IsNextToOwnCell(CGameObject* object)
{
    auto* mapObject = dynamic_cast<CMapObject*>(object);
    // A cell is 256 position units wide and a layer 8192 high: x 0x1234 lies in cell 0x12, and z
    // 8192 is layer 1.
    return mapObject && mapObject->IsCellAdjacent(position.x >> 8, position.y >> 8, position.z >> 13);
}

int32_t CVehicle20C00101::CanRepairObject(CGameObject* object)
{
    // The live test is made here because RepairTest leaves it out.
    return object && (object->flags & kLive) == kLive && RepairTest(object) ? 1 : 0;
}

int32_t CVehicle20C00101::CanCaptureObject(CGameObject* object)
{
    return object && (object->flags & kLive) == kLive && CaptureTest(object) ? 1 : 0;
}

int32_t CVehicle20C00101::CanRepaintObject(CGameObject* object)
{
    return Is(object, kActiveKind) && (object->flags & kLive) == kLive && object != this && IsFriendly(object) &&
                   CanRepaint()
               ? 1
               : 0;
}

int32_t CVehicle20C00101::CanUpgradeObject(CGameObject* object)
{
    return UpgradeTest(object) ? 1 : 0;
}

int32_t CVehicle20C00101::IsNextTo(CGameObject* object)
{
    if (!object || !OnGroundOrLanded(object))
        return 0;
    return IsNextToOwnCell(object) ? 1 : 0;
}

int32_t CVehicle20C00101::IsNextToFrom(CGameObject* object, int32_t x, int32_t y, int32_t layer)
{
    // Same question as IsNextTo, but from a given cell instead of the vehicle's own, so that cell
    // must first be shown to lie inside the map.
    if (!IsInsideMap(x, y, layer) || !object || !OnGroundOrLanded(object))
        return 0;
    auto* mapObject = dynamic_cast<CMapObject*>(object);
    return mapObject && mapObject->IsCellAdjacent(x, y, layer) ? 1 : 0;
}

// Picks a free cell beside the object, stores all three coordinates in the shared cell and returns
// only x.
int32_t CVehicle20C00101::GetApproachCellX(CGameObject* object)
{
    CPoint3& out = ApproachCell();
    auto* mapObject = dynamic_cast<CMapObject*>(object);
    if (!mapObject) {
        // Null or an object that is not a map object gives the vehicle's own cell.
        out = CPoint3{uint16_t(position.x >> 8), uint16_t(position.y >> 8), uint16_t(position.z >> 13)};
        return out.x;
    }
    int32_t excluded1 = -1, excluded2 = -1;
    // A building's dock cells are ruled out as places to stand. The direction is cut to its top
    // two bits, one of four quarters: 0x70 becomes 0x40. A negative x means there is no such dock
    // cell, and -1 then excludes nothing.
    if (Is(object, kRepairerVehicleBuildingKind)) {
        int32_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
        GetDockCells(*object, object->position.x >> 8, object->position.y >> 8, object->orientation[kDirection] & 0xC0,
                     x1, y1, x2, y2);
        excluded1 = x1 < 0 ? -1 : PackCell(x1, y1);
        excluded2 = x2 < 0 ? -1 : PackCell(x2, y2);
    }
    const int32_t movement = GetMovementClass();
    // Movement class 16 gives 2, class 0 gives 0 and all others give 1.
    const int32_t passKind = movement == 16 ? 2 : (movement == 0 ? 0 : 1);
    int32_t cell = -1;
    if (mapObject->FindAdjacentCell(position, passKind, excluded1, excluded2, cell))
        out = CPoint3{uint16_t(PackedCellX(cell)), uint16_t(PackedCellY(cell)), uint16_t(object->position.z >> 13)};
    else
        out = CPoint3{uint16_t(object->position.x >> 8), uint16_t(object->position.y >> 8),
                      uint16_t(object->position.z >> 13)};
    return out.x;
}

int32_t CVehicle20C00101::GetApproachCellY()
{
    return ApproachCell().y;
}

int32_t CVehicle20C00101::GetApproachCellZ()
{
    return ApproachCell().z;
}

int32_t CVehicle20C00101::SetRepaintPlayer(int32_t colour)
{
    // Accepts 0 up to the bound less one. The colour stored here is separate from repaintArgument,
    // which comes with the command and is the one UpdateService paints with.
    if (!CanRepaint() || colour < 0 || colour >= RepaintColourBound())
        return 0;
    repaintPlayer = uint8_t(colour);
    return 1;
}

int32_t CVehicle20C00101::IsRepairing() const
{
    const int32_t s = commandState;
    // States 42 to 46, 51 and 52 count in all four modes. Each mode adds one state of its own: 47
    // for repair, 48 for capture, 49 for repaint and 50 for upgrade. These numbers must stay in
    // step with the state constants.
    return serviceMode == kServiceRepair && ((s >= 42 && s <= 47) || s == 51 || s == 52) ? 1 : 0;
}

int32_t CVehicle20C00101::IsCapturing() const
{
    const int32_t s = commandState;
    return serviceMode == kServiceCapture && ((s >= 42 && s <= 46) || s == 48 || s == 51 || s == 52) ? 1 : 0;
}

int32_t CVehicle20C00101::IsRepainting() const
{
    const int32_t s = commandState;
    return serviceMode == kServiceRepaint && ((s >= 42 && s <= 46) || s == 49 || s == 51 || s == 52) ? 1 : 0;
}

int32_t CVehicle20C00101::IsUpgrading() const
{
    const int32_t s = commandState;
    return serviceMode == kServiceUpgrade && ((s >= 42 && s <= 46) || (s >= 50 && s <= 52)) ? 1 : 0;
}

// ---- device phases of the current mode ----

void CVehicle20C00101::StartOpening()
{
    if (!device)
        return;
    // Upgrade has no phases of its own and falls to the repair ones; StartWork and StartClosing
    // choose in the same way.
    if (serviceMode == kServiceCapture)
        device->OpenCapture();
    else if (serviceMode == kServiceRepaint)
        device->OpenRepaint();
    else
        device->OpenRepair();
}

void CVehicle20C00101::StartWork()
{
    if (!device)
        return;
    if (serviceMode == kServiceCapture)
        device->WorkCapture();
    else if (serviceMode == kServiceRepaint)
        device->WorkRepaint();
    else
        device->WorkRepair();
}

void CVehicle20C00101::StartClosing()
{
    if (!device)
        return;
    if (serviceMode == kServiceCapture)
        device->CloseCapture();
    else if (serviceMode == kServiceRepaint)
        device->CloseRepaint();
    else
        device->CloseRepair();
}

int32_t CVehicle20C00101::ClosingLength() const
{
    // Each mode has a pair of neighbouring words for the start and end of closing. The absolute
    // difference lets the pair run either way: 12 and 5 give 7.
    const int first = serviceMode == kServiceCapture ? 36 : serviceMode == kServiceRepaint ? 42 : 30;
    return std::abs(DeviceWord(first + 1) - DeviceWord(first));
}

void CVehicle20C00101::TellTargetToHold(int32_t ticks)
{
    // Only vehicles are asked to hold. Other targets, or none, make this do nothing.
    if (auto* vehicle = dynamic_cast<CVehicle*>(target))
        vehicle->PostScriptEvent(5, ticks);
}

// Winds the service down from whatever state it is in. The device is set idle first, since
// StartClosing may then give it a closing phase to run.
void CVehicle20C00101::CancelService(int32_t status)
{
    if (device)
        device->SetIdle();
    switch (commandState) {
    // The device has not been opened yet, so there is nothing to close.
    case kRepairerStateStart:
    case kRepairerStateFacing:
        SetState(kRepairerStateEnd);
        break;
    // A turn already begun is finished first, and the state after it leads to idle instead of to
    // facing.
    case kRepairerStateTurning:
        SetState(kRepairerStateTurningAfterCancel);
        break;
    case kRepairerStateOpening:
    case kRepairerStateRepair:
    case kRepairerStateCapture:
    case kRepairerStateRepaint:
    case kRepairerStateUpgrade:
        StartClosing();
        SetState(kRepairerStateClosing);
        break;
    // The closing already under way goes on, but the service that was to follow it is given up.
    case kRepairerStateClosingRestart:
        SetState(kRepairerStateClosing);
        break;
    default:
        break;
    }
    // Cleared only after the switch, because StartClosing reads the mode to choose the closing
    // phase. A status of 0 keeps the mode while the device closes.
    if (status)
        serviceMode = kServiceNone;
}

int32_t CVehicle20C00101::ProcessCommand()
{
    const uint16_t code = pending.code;
    // The range test needs the state constants to stay in order from start to end, as does
    // deviceOut below.
    const bool inService = commandState >= kRepairerStateStart && commandState <= kRepairerStateEnd;
    if (code < kRepairerCommandRepair || code > kRepairerCommandUpgrade) {
        if (inService) {
            // The new command is not taken yet: it stays pending while the service winds down, and
            // goes to the base class once the state has left the service range.
            CancelService(0);
            return commandState;
        }
        return CVehicle::ProcessCommand();
    }
    // A vehicle busy with something other than service leaves the decision to the base class.
    if (commandState != kCommandStateIdle && !inService)
        return CVehicle::ProcessCommand();
    ScriptCommand command;
    TakeCommand(command);
    CGameObject* object = command.object;
    // The object must already be beside the vehicle; no approach is made from here. The null test
    // has to come first.
    bool passes = object && OnGroundOrLanded(object) && IsNextToOwnCell(object);
    if (passes) {
        switch (code) {
        case kRepairerCommandRepair:
            passes = RepairTest(object);
            break;
        case kRepairerCommandCapture:
            passes = CaptureTest(object);
            break;
        case kRepairerCommandRepaint:
            passes = RepaintTest(object, int16_t(command.args[6]));
            break;
        default:
            passes = UpgradeTest(object);
            break;
        }
    }
    const bool deviceOut = commandState >= kRepairerStateOpening && commandState <= kRepairerStateClosingRestart;
    if (passes) {
        SetHold(0);
        if (deviceOut) {
            // Closing must start before serviceMode is overwritten below, since the device has to
            // fold back the way it was opened for the old service.
            StartClosing();
            SetState(kRepairerStateClosingRestart);
        } else {
            SetState(kRepairerStateStart);
        }
        ReleaseTarget();
        // The reference moves from the command to target. Clearing command.object keeps the
        // release at the end from dropping it a second time.
        target = std::exchange(command.object, nullptr);
        // The four codes become modes 1 to 4, so commands and service modes must be listed in the
        // same order.
        serviceMode = uint8_t(code - kRepairerCommandRepair + 1);
        if (code == kRepairerCommandRepaint)
            repaintArgument = uint8_t(command.args[6]);
    } else {
        if (device)
            device->SetIdle();
        // A refused command also ends a running service. A device that is out closes first under
        // its old mode; otherwise the vehicle goes idle at once.
        if (deviceOut) {
            StartClosing();
            SetHold(0);
            SetState(kRepairerStateClosing);
        } else {
            SetHold(1);
            SetState(kCommandStateIdle);
        }
        serviceMode = kServiceNone;
    }
    ReleaseRef(std::exchange(command.object, nullptr));
    return commandState;
}

// A target also counts as gone when it has lost its owner or stands in another world than this
// vehicle's owner.
bool CVehicle20C00101::TargetGone() const
{
    return !target || (target->flags & kLive) != kLive || !target->GetPlayer() ||
           RepairerVehicleWorldOf(target) != (player ? player->GetWorld() : nullptr);
}

int32_t CVehicle20C00101::Update()
{
    // A non-zero result means the base has already dealt with this update.
    if (CVehicle::Update())
        return 1;
    switch (commandState) {
    case kRepairerStateStart: {
        // Tested again because the target may have gone since the command was accepted, for
        // instance while the device was closing for a restart.
        if (TargetGone()) {
            ReleaseTarget();
            serviceMode = kServiceNone;
            if (device)
                device->SetIdle();
            SetHold(1);
            SetStateAndRun(kCommandStateIdle);
            return 1;
        }
        if (serviceMode == kServiceRepair || serviceMode == kServiceUpgrade)
            TellTargetToHold((DeviceWord(27) - DeviceWord(26)) * 2 + 40);
        else if (serviceMode == kServiceRepaint)
            TellTargetToHold((DeviceWord(39) - DeviceWord(38)) * 2 + 40);
        // The cell is remembered so that UpdateService can tell whether the target has moved
        // since.
        targetCell[0] = uint16_t(target->position.x >> 8);
        targetCell[1] = uint16_t(target->position.y >> 8);
        targetCell[2] = uint16_t(target->position.z >> 13);
        auto* mapObject = dynamic_cast<CMapObject*>(target);
        targetDirection = mapObject ? mapObject->GetDirectionFromCell(position.x >> 8, position.y >> 8) : 0;
        if (!device || device->CanFace(targetDirection)) {
            SetStateAndRun(kRepairerStateFacing);
        } else {
            // The body turns only if the device cannot face the target by itself. The angle wraps
            // at 256 and is rounded down to a multiple of 32: direction 10 with centre angle 64
            // gives 202, then 192.
            TurnTo(uint8_t(uint8_t(targetDirection - uint8_t(device->centreAngle)) & ~31));
            SetStateAndRun(kRepairerStateTurning);
        }
        return 1;
    }
    case kRepairerStateTurning:
        // StepMove gives 0 when the turn is done.
        if (!StepMove())
            SetStateAndRun(kRepairerStateFacing);
        return 1;
    case kRepairerStateTurningAfterCancel:
        if (!StepMove()) {
            SetHold(1);
            SetStateAndRun(kCommandStateIdle);
        }
        return 1;
    case kRepairerStateFacing:
        if (!device || device->TurnTowards(targetDirection)) {
            StartOpening();
            SetStateAndRun(kRepairerStateOpening);
        }
        return 1;
    case kRepairerStateOpening:
        // Non-zero means the phase is still running. Without a device the wait is skipped.
        if (device && device->AdvancePhase())
            return 1;
        StartWork();
        // Cleared for each new opening, so a move seen before a restart does not stop the new
        // round.
        targetMoved = 0;
        switch (serviceMode) {
        case kServiceRepair:
            TellTargetToHold(DeviceWord(29) - DeviceWord(28) + 10);
            serviceCountdown = int16_t(DeviceWord(22));
            SetStateAndRun(kRepairerStateRepair);
            break;
        case kServiceCapture:
            serviceCountdown = int16_t(DeviceWord(23));
            SetStateAndRun(kRepairerStateCapture);
            break;
        case kServiceRepaint:
            // The hold covers the countdown and the closing after it: a word 24 of 50 with words
            // 42 and 43 at 8 and 0 gives 58.
            TellTargetToHold(DeviceWord(24) + std::abs(DeviceWord(43) - DeviceWord(42)));
            serviceCountdown = int16_t(DeviceWord(24));
            SetStateAndRun(kRepairerStateRepaint);
            break;
        default:
            TellTargetToHold(DeviceWord(25) + std::abs(DeviceWord(31) - DeviceWord(30)));
            serviceCountdown = int16_t(DeviceWord(25));
            SetStateAndRun(kRepairerStateUpgrade);
            break;
        }
        return 1;
    case kRepairerStateRepair:
    case kRepairerStateRepaint:
    case kRepairerStateUpgrade:
        return UpdateWork();
    case kRepairerStateCapture:
        return UpdateCapture();
    case kRepairerStateClosing:
    case kRepairerStateClosingRestart:
        if (device && device->AdvancePhase())
            return 1;
        // Plain closing ends in idle. The restart goes back to the start state, which measures the
        // target's cell and direction afresh.
        if (commandState == kRepairerStateClosing) {
            if (device)
                device->SetIdle();
            SetHold(1);
            SetStateAndRun(kCommandStateIdle);
        } else {
            SetHold(1);
            SetStateAndRun(kRepairerStateStart);
        }
        return 1;
    case kRepairerStateEnd:
        SetHold(1);
        SetStateAndRun(kCommandStateIdle);
        return 1;
    default:
        return 0;
    }
}

// Makes one step of repair, repaint or upgrade. The result is 0 in each case; the caller learns
// the outcome from target, null when finished or lost, and from targetMoved.
int32_t CVehicle20C00101::UpdateService()
{
    if (TargetGone()) {
        ReleaseTarget();
        return 0;
    }
    // The target may have been brought to full strength by other means, which ends the job.
    if (commandState == kRepairerStateRepair && !(target->flags & kGameObjectSuspended) &&
        target->GetHP() >= target->GetMaxHP()) {
        ReleaseTarget();
        return 0;
    }
    if (target->position.x >> 8 != targetCell[0] || target->position.y >> 8 != targetCell[1] ||
        target->position.z >> 13 != targetCell[2]) {
        // A target that moved but is still adjacent is kept, and UpdateWork then closes and starts
        // again towards its new cell. One out of reach is dropped.
        if (OnGroundOrLanded(target) && IsNextToOwnCell(target)) {
            targetMoved = 1;
        } else {
            ReleaseTarget();
            targetMoved = 0;
        }
        return 0;
    }
    auto* active = static_cast<CActive*>(target);
    if (commandState == kRepairerStateRepair) {
        // Flips between 0 and 1 with each repair step and is saved, so the alternation carries on
        // after loading.
        repairToggle ^= 1;
        if (active->Repair(DeviceWord(20), DeviceWord(21), repairToggle))
            ReleaseTarget();
        return 0;
    }
    // A countdown of 3 does the work on the third call; 1 or 0 does it on the first.
    if (serviceCountdown > 0) {
        --serviceCountdown;
        if (serviceCountdown > 0)
            return 0;
    }
    // Repair has returned above, so only repaint and upgrade get here.
    if (commandState == kRepairerStateRepaint)
        active->Repaint(repaintArgument);
    else
        CompleteUpgrade();
    ReleaseTarget();
    return 0;
}

int32_t CVehicle20C00101::UpdateWork()
{
    // Once a move has been noticed, no more service is done until the restart.
    if (!targetMoved) {
        if (commandState == kRepairerStateRepair) {
            --serviceCountdown;
            // Repair goes by intervals: with word 22 at 5, UpdateService runs on every fifth call.
            // The other modes call it each time and count inside it.
            if (serviceCountdown <= 0) {
                serviceCountdown = int16_t(DeviceWord(22));
                UpdateService();
            }
        } else {
            UpdateService();
        }
    }
    // What follows waits for the end of the device's phase, even if the target was released during
    // it.
    if (device && device->AdvancePhase())
        return 1;
    if (!target) {
        StartClosing();
        SetStateAndRun(kRepairerStateClosing);
    } else if (targetMoved) {
        StartClosing();
        // Twice the closing length, so a closing of 12 gives a hold of 24.
        TellTargetToHold(2 * ClosingLength());
        SetStateAndRun(kRepairerStateClosingRestart);
    } else {
        // The target is still there and in place, so the device runs another work phase. Only
        // repair renews the hold; for the others the first one included the countdown.
        StartWork();
        if (serviceMode == kServiceRepair)
            TellTargetToHold(DeviceWord(29) - DeviceWord(28) + 10);
    }
    return 1;
}

int32_t CVehicle20C00101::UpdateCapture()
{
    // A target that is no longer suspended cannot be taken over, so the attempt ends.
    if (TargetGone() || !(target->flags & kGameObjectSuspended)) {
        ReleaseTarget();
    } else if (serviceCountdown > 0) {
        // Unlike in UpdateService, reaching 0 does not act at once: a countdown of 3 is used up in
        // three calls, and the fourth captures.
        --serviceCountdown;
    } else {
        auto* active = static_cast<CActive*>(target);
        // The owner changes first, so the object is already on the new side when its disabled
        // state ends.
        active->ChangePlayer(player, 0);
        active->EndDisable();
        ReleaseTarget();
    }
    if (device && device->AdvancePhase())
        return 1;
    if (target) {
        device->WorkCapture();
    } else {
        StartClosing();
        SetStateAndRun(kRepairerStateClosing);
    }
    return 1;
}

void CVehicle20C00101::CompleteUpgrade()
{
    auto* active = static_cast<CActive*>(target);
    CUnitDesign before;
    // The design must be recorded before the upgrades change it; the name test below needs the old
    // display name.
    before.InitFromObject(target);
    if (upgradeKinds & 0x02)
        active->UpgradeChassis();
    // The research level is the shield generator's entry in the type's shield family.
    if (upgradeKinds & 0x04)
        active->UpgradeShield();
    if (upgradeKinds & 0x01)
        active->UpgradeAllEquipment();
    // A shield upgrade alone does not lead to a new name.
    if ((upgradeKinds & 0x03) && Is(target, kScriptedActiveClassId)) {
        auto* unit = static_cast<CScriptedActive*>(target);
        // Only a unit still carrying its type's display name is renamed. One with a name of its
        // own keeps it.
        if (unit->GetName() == GetObjectTypeDisplayName(before).c_str()) {
            CUnitDesign after;
            after.InitFromObject(target);
            unit->SetName(CString(GetObjectTypeDisplayName(after).c_str()));
        }
    }
}

bool CVehicle20C00101::Save(CStream& stream)
{
    if (!CVehicle::Save(stream))
        return false;
    // Load reads the fields in exactly this order and width, so a change here has to be made there
    // as well.
    WriteObjectRef(stream, device);
    WriteUInt8(stream, upgradeKinds);
    WriteObjectRef(stream, target);
    WriteUInt8(stream, serviceMode);
    WriteInt32(stream, serviceCountdown);
    WriteUInt8(stream, repaintPlayer);
    WritePoint(stream, targetCell);
    WriteUInt8(stream, targetDirection);
    WriteUInt8(stream, repaintArgument);
    WriteInt32(stream, targetMoved);
    return WriteInt32(stream, repairToggle);
}

bool CVehicle20C00101::Load(CStream& stream)
{
    if (!CVehicle::Load(stream))
        return false;
    // References held so far are dropped before the stream fills these members, so none is lost by
    // being overwritten.
    if (device)
        std::exchange(device, nullptr)->Release();
    ReleaseTarget();
    ReadObjectRefAs(stream, device);
    ReadUInt8(stream, upgradeKinds);
    ReadObjectRefAs(stream, target);
    ReadUInt8(stream, serviceMode);
    int32_t countdown = 0;
    ReadInt32(stream, countdown);
    // Written as 32 bits but held in 16, so only the low half is kept: a stored -1 comes back as
    // -1.
    serviceCountdown = int16_t(countdown & 0xFFFF);
    ReadUInt8(stream, repaintPlayer);
    ReadPoint(stream, targetCell);
    ReadUInt8(stream, targetDirection);
    ReadUInt8(stream, repaintArgument);
    ReadInt32(stream, targetMoved);
    return ReadInt32(stream, repairToggle);
}
