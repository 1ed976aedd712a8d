/*
 * Runs the container trade as a state machine: ProcessCommand checks that the vehicle stands at a
 * dock or container and picks the first state, then Update carries the cycle on from call to call.
 * A job goes through the approach, a wait when a building is involved, the equipment's frames, the
 * transfer and the closing frames, after which it finishes or starts the queued job. While a
 * building's service slot is reserved, dockBuilding holds that building and docked is set;
 * LeaveDock undoes both. The building and equipment pointers own references, so replacing one must
 * release the old object.
 */
#include "vehicles/container_carrier.h"

#include "buildings/building.h"
#include "buildings/building_services.h"
#include "foundation/class_registry.h"
#include "objectclasses/hold_equipment.h"
#include "objectclasses/passive.h"
#include "objects/map_cells.h"
#include "objects/mode_table.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "objects/stream_values.h"
#include "players/world_player.h"
#include "vehicles/dock_cycle_helpers.h"

#include <utility>

using dock_cycle::InGame;
using dock_cycle::ReadPoint;
using dock_cycle::ReadU16;
using dock_cycle::RecordWord;
using dock_cycle::WritePoint;

REGISTER_CLASS(CVehicle10C00101, CVehicle10C00101::kClassId);

namespace {

constexpr uint8_t kContainerCarrierKindBit = 0x04;
constexpr uint32_t kBuildingKind = 0x10101;
constexpr int kBuildingFlagsWord = 61;
// Either bit is enough: building flags of 0x10 pass the test in IsSuitable, while 0x0E fails it.
constexpr int32_t kContainerBuildingFlags = 0x11;

// A successful X query overwrites this point, so Y and the layer must be read before another
// carrier asks about its own container.
CPoint3& SharedApproachPoint()
{
    static CPoint3 point;
    return point;
}

// The slot is emptied before the reference is released, so code run by the release can't reach the
// building through it.
void Drop(CBuilding*& building)
{
    ReleaseRef(std::exchange(building, nullptr));
}

// The new reference is taken before the old one is released; holding the same building again
// therefore can't destroy it in between.
void Hold(CBuilding*& slot, CBuilding* building)
{
    if (building)
        building->AddRef();
    ReleaseRef(std::exchange(slot, building));
}

// An object without an owner has no world here, so ForgetObject never matches it.
CWorld* WorldOf(CGameObject* object)
{
    CWorldPlayer* owner = object ? object->GetPlayer() : nullptr;
    return owner ? owner->GetWorld() : nullptr;
}

// A building object read back from a saved game: anything else fails the stream.
CBuilding* ReadBuilding(CStream& stream)
{
    CBuilding* building = nullptr;
    ReadObjectRefAs(stream, building, kBuildingKind);
    return building;
}

} // namespace

// GetObjectAtCell hands over a reference: on a match it passes on to the caller, who must release
// it, and otherwise it is released here.
CPassive* FindContainerAt(int32_t x, int32_t y, int32_t layer)
{
    CMapObject* object = nullptr;
    GetObjectAtCell(x, y, layer, object);
    auto* passive = dynamic_cast<CPassive*>(object);
    if (passive && IsKindOf(passive->GetClassId(), CPassive::kClassId) &&
        (passive->GetKindBits() & CPassive::kContainer))
        return passive;
    ReleaseRef(object);
    return nullptr;
}

CVehicle10C00101::CVehicle10C00101()
{
    equipmentFlags = uint8_t(equipmentFlags | kContainerCarrierKindBit);
}

// Only references are given back here; the service slot of a dock is cleared by Detach,
// RemoveFromMap or LeaveDock.
CVehicle10C00101::~CVehicle10C00101()
{
    Drop(dockBuilding);
    Drop(destinationBuilding);
    Drop(sourceBuilding);
    if (holdEquipment)
        std::exchange(holdEquipment, nullptr)->Release();
}

// Looks first at the equipment slots themselves and only then at the first sub-equipment of each
// slot, so directly mounted hold equipment wins. When nothing is found the field becomes null, and
// the load and unload steps then report that they are done at once.
void CVehicle10C00101::FindEquipment402()
{
    CHoldEquipment* found = nullptr;
    for (CGameObject* slot : equipment) {
        if (slot && IsKindOf(slot->GetClassId(), CHoldEquipment::kClassId)) {
            found = dynamic_cast<CHoldEquipment*>(slot);
            if (found)
                break;
        }
    }
    if (!found)
        for (CGameObject* slot : equipment) {
            CGameObject* sub = slot ? slot->GetEquipment(0) : nullptr;
            if (sub && IsKindOf(sub->GetClassId(), CHoldEquipment::kClassId)) {
                found = dynamic_cast<CHoldEquipment*>(sub);
                if (found)
                    break;
            }
        }
    // The found object is counted before the old one is released, because both may be the same
    // object.
    if (found)
        found->AddRef();
    if (holdEquipment)
        holdEquipment->Release();
    holdEquipment = found;
}

void CVehicle10C00101::OnCreate()
{
    FindEquipment402();
    CScriptedActive::OnCreate();
}

// The cell is in the high byte of x and y and the layer in the top three bits of z. For example, x
// = 0x1280 gives column 18, and z = 0x4100 gives layer 2 with 0x100 left over as height.
CPoint3 CVehicle10C00101::DockCell(const CPoint3& dock)
{
    return CPoint3{uint16_t(dock.x >> 8), uint16_t(dock.y >> 8), uint16_t(dock.z >> 13)};
}

// Takes the slot by reference so that a building that has left the game is released and the
// caller's field becomes null along with the result.
CGameObject* CVehicle10C00101::Live(CBuilding*& building)
{
    if (building && !InGame(building))
        Drop(building);
    return building;
}

// Does nothing unless docked is set, so it can be called on every way out of a job. The slot is
// cleared before the reference goes, since the release may be the last one.
void CVehicle10C00101::LeaveDock()
{
    if (!docked)
        return;
    if (dockBuilding)
        dockBuilding->ClearServiceSlot();
    Drop(dockBuilding);
    docked = 0;
}

// Gives back an earlier reservation first, so the vehicle holds one service slot at most. The
// building must not be null, and the caller must hold its own reference, because LeaveDock may
// drop the one kept here.
void CVehicle10C00101::TakeDock(CBuilding* building)
{
    LeaveDock();
    Hold(dockBuilding, building);
    building->ReserveServiceSlot();
    docked = 1;
}

void CVehicle10C00101::Finish()
{
    SetHold(1);
    SetStateAndRun(kCommandStateIdle);
}

// Here the held dock building decides whether a slot is cleared, not the docked flag, which is
// reset in either case.
void CVehicle10C00101::Detach()
{
    Drop(sourceBuilding);
    Drop(destinationBuilding);
    if (dockBuilding) {
        dockBuilding->ClearServiceSlot();
        Drop(dockBuilding);
    }
    docked = 0;
    CVehicle::Detach();
}

// Drops just the buildings whose owner belongs to the given world; references into another world
// stay. A null world ends the work after the base class has run.
void CVehicle10C00101::ForgetObject(CWorld* world)
{
    CVehicle::ForgetObject(world);
    if (!world)
        return;
    if (sourceBuilding && WorldOf(sourceBuilding) == world)
        Drop(sourceBuilding);
    if (destinationBuilding && WorldOf(destinationBuilding) == world)
        Drop(destinationBuilding);
    if (dockBuilding && WorldOf(dockBuilding) == world) {
        dockBuilding->ClearServiceSlot();
        Drop(dockBuilding);
        docked = 0;
    }
}

// The reservation is given back before the vehicle leaves the map, so the building isn't kept
// occupied by a unit that is no longer there.
void CVehicle10C00101::RemoveFromMap(int32_t mode)
{
    LeaveDock();
    CVehicle::RemoveFromMap(mode);
}

void CVehicle10C00101::FillModeTable(CModeTable& table)
{
    CVehicle::FillModeTable(table);
    table.SetCounted(26, 5);
    table.SetCounted(27, 5);
    table.SetCounted(49, 6);
    for (int32_t entry : {30, 31, 36, 37})
        table.SetCounted(entry, 7);
}

// The trade survives only when the present owner counts the new one as a friend; with no owner on
// either side it is aborted too. This must run before the base call, while player is still the old
// owner.
void CVehicle10C00101::ChangePlayer(CWorldPlayer* newOwner)
{
    if (!newOwner || !player || !(player->friends & newOwner->sideMask)) {
        Abort();
        Drop(sourceBuilding);
        Drop(destinationBuilding);
    }
    CVehicle::ChangePlayer(newOwner);
}

// Abort chooses the winding-down state from whatever commandState the base call leaves, so the
// order of the two calls matters.
void CVehicle10C00101::StopCommand()
{
    CVehicle::StopCommand();
    Abort();
    Drop(sourceBuilding);
    Drop(destinationBuilding);
    Drop(dockBuilding);
}

// ---- the hold equipment ----

int32_t CVehicle10C00101::IsHolding() const
{
    return holdEquipment ? holdEquipment->Vehicle10Call6() : 0;
}

void CVehicle10C00101::ResetCountUp()
{
    if (holdEquipment)
        holdEquipment->StartLift();
}

void CVehicle10C00101::ResetCountDown()
{
    if (holdEquipment)
        holdEquipment->StartRetract();
}

// Nonzero means there are frames left. Without hold equipment the result is 0, so Update passes
// straight on to the next state instead of waiting forever.
int32_t CVehicle10C00101::StepLoad()
{
    return holdEquipment ? holdEquipment->AdvanceFrame() : 0;
}

int32_t CVehicle10C00101::StepUnload()
{
    return holdEquipment ? holdEquipment->RewindFrame() : 0;
}

// ---- the script interface ----

void CVehicle10C00101::LoadFromGround(int32_t x, int32_t y, int32_t layer)
{
    if (IsInsideMap(x, y, layer))
        SetCommandAt(kContainerCommandLoadFromGround, x, y, layer);
}

int32_t CVehicle10C00101::IsLoading() const
{
    // The states are sorted by the job they lead to, not by the frames being played: 25 to 31
    // count as loading, and so does 39, which closes after an unload but goes on to load.
    return (commandState >= kContainerStateAtSource && commandState <= kContainerStateCloseLoadThenLoad) ||
                   commandState == kContainerStateCloseUnloadThenLoad
               ? 1
               : 0;
}

int32_t CVehicle10C00101::IsUnloading() const
{
    // The mirror of IsLoading: 32 to 38 and 40. State 32 still plays loading frames, but an unload
    // follows it.
    return (commandState >= kContainerStateCloseLoadThenUnload && commandState <= kContainerStateCloseUnload) ||
                   commandState == kContainerStateCloseUnloadThenUnload
               ? 1
               : 0;
}

// Null clears the source and returns 0, the same value as for an unsuitable building, but an
// unsuitable one leaves the old source in place.
int32_t CVehicle10C00101::SetSource(CGameObject* object)
{
    if (!object) {
        Drop(sourceBuilding);
        return 0;
    }
    return SetSourceBuilding(object);
}

int32_t CVehicle10C00101::SetDestination(CGameObject* object)
{
    if (!object) {
        Drop(destinationBuilding);
        return 0;
    }
    return SetDestinationBuilding(object);
}

// The direction is discarded, since IsAtDock reads the facing again once the vehicle has arrived.
void CVehicle10C00101::EntryPointOf(CBuilding& building, CPoint3& out)
{
    uint8_t direction = 0;
    if (IsFlyer())
        building.GetDockPointByIndex(2, out, direction);
    else
        building.GetNextEntryPoint(out, direction, -1);
}

// The building parameter is filled as soon as the class fits, even if a later test fails, and it
// isn't counted; callers may use it only after a true result. Both the vehicle and the building
// need an owner, and the vehicle's owner must count the other as a friend.
bool CVehicle10C00101::IsSuitable(CGameObject* object, std::initializer_list<int32_t> kinds, CBuilding*& building) const
{
    building = object && IsKindOf(object->GetClassId(), kBuildingKind) ? dynamic_cast<CBuilding*>(object) : nullptr;
    if (!building || !(RecordWord(*building, kBuildingFlagsWord) & kContainerBuildingFlags))
        return false;
    bool kindFits = false;
    const int32_t kind = GetCurrentBuildingKind(*building);
    for (int32_t k : kinds)
        kindFits = kindFits || kind == k;
    CWorldPlayer* owner = building->GetPlayer();
    return kindFits && owner && player && (player->friends & owner->sideMask);
}

int32_t CVehicle10C00101::SetSourceBuilding(CGameObject* object)
{
    // Setting the same building again only refreshes the entry point and leaves a running job
    // alone.
    if (object && object == sourceBuilding) {
        EntryPointOf(*sourceBuilding, sourceDock);
        return 1;
    }
    CBuilding* building = nullptr;
    // Kinds 30 and 31 are accepted as a destination too, while 9 serves only as a source.
    if (!IsSuitable(object, {9, 30, 31}, building))
        return 0;
    Hold(sourceBuilding, building);
    EntryPointOf(*building, sourceDock);
    // A new source makes the running load pointless, so it is wound down: state 25 turns into 26,
    // and 28 to 32 go to 30, which also cancels a queued follow-up job.
    if (commandState == kContainerStateAtSource) {
        SetState(kContainerStateLeaveSource);
    } else if (commandState >= kContainerStateLoading && commandState <= kContainerStateCloseLoadThenUnload) {
        ResetCountUp();
        SetState(kContainerStateCloseLoad);
    }
    return 1;
}

int32_t CVehicle10C00101::SetDestinationBuilding(CGameObject* object)
{
    if (object && object == destinationBuilding) {
        EntryPointOf(*destinationBuilding, destinationDock);
        return 1;
    }
    CBuilding* building = nullptr;
    // Kinds 10 and 11 serve only as destinations; 30 and 31 can stand at either end of the trade.
    if (!IsSuitable(object, {10, 11, 30, 31}, building))
        return 0;
    Hold(destinationBuilding, building);
    EntryPointOf(*building, destinationDock);
    // As with the source, a changed destination winds down the unload in progress: 33 becomes 34,
    // and 36 to 40 become 38.
    if (commandState == kContainerStateAtDestination) {
        SetState(kContainerStateLeaveDestination);
    } else if (commandState >= kContainerStateUnloading && commandState <= kContainerStateCloseUnloadThenUnload) {
        ResetCountDown();
        SetState(kContainerStateCloseUnload);
    }
    return 1;
}

// Returning 0 leaves the shared point as it was, so Y and the layer would then still describe an
// earlier container.
int32_t CVehicle10C00101::GetContainerApproachX(int32_t x, int32_t y, int32_t layer)
{
    if (!IsInsideMap(x, y, layer))
        return 0;
    CPassive* container = FindContainerAt(x, y, layer);
    if (!container)
        return 0;
    uint8_t direction = 0;
    container->GetApproachPoint(SharedApproachPoint(), IsFlyer() ? 1 : 0, direction);
    container->Release();
    return SharedApproachPoint().x >> 8;
}

int32_t CVehicle10C00101::GetContainerApproachY()
{
    return SharedApproachPoint().y >> 8;
}

int32_t CVehicle10C00101::GetContainerApproachLayer()
{
    return (SharedApproachPoint().z >> 13) & 7;
}

bool CVehicle10C00101::FindCell(int32_t x, int32_t y, int32_t layer, int32_t& foundX, int32_t& foundY,
                                int32_t& foundLayer)
{
    if (!IsInsideMap(x, y, layer))
        return false;
    // The container is looked up separately because an X of 0 from GetContainerApproachX may mean
    // either no container or the first column.
    CPassive* container = FindContainerAt(x, y, layer);
    if (!container)
        return false;
    container->Release();
    foundX = GetContainerApproachX(x, y, layer);
    foundY = GetContainerApproachY();
    foundLayer = GetContainerApproachLayer();
    return true;
}

CGameObject* CVehicle10C00101::FindNearestContainer()
{
    return FindNearestMarkedPassive(GetSightRange());
}

// ---- docks and containers ----

int32_t CVehicle10C00101::IsAtDock(CBuilding& building)
{
    // Positions are compared by cell and layer, so the vehicle may stand anywhere within the dock
    // cell. Fliers are tested against point 2, ground vehicles against 0 and then 1. The facing is
    // stored only on a match and is used later by TurnAndLand.
    const int32_t x = position.x >> 8, y = position.y >> 8, layer = position.z >> 13;
    auto at = [&](const CPoint3& p) { return (p.x >> 8) == x && (p.y >> 8) == y && (p.z >> 13) == layer; };
    CPoint3 point;
    uint8_t direction = 0;
    if (IsFlyer()) {
        building.GetDockPointByIndex(2, point, direction);
        if (!at(point))
            return 0;
        // Keeps the low 13 bits, the height within the layer: a z of 0x4100 gives 0x100.
        dockHeight = uint16_t(point.z & 0x1FFF);
    } else {
        building.GetDockPointByIndex(0, point, direction);
        if (!at(point)) {
            building.GetDockPointByIndex(1, point, direction);
            if (!at(point))
                return 0;
        }
    }
    dockFacing = direction;
    return 1;
}

int32_t CVehicle10C00101::IsAtContainer(int32_t x, int32_t y, int32_t layer)
{
    CPassive* container = FindContainerAt(x, y, layer);
    if (!container)
        return 0;
    // The height goes through a 32-bit local because the field has only 16 bits; it is written
    // back whether or not the vehicle is in place.
    int32_t height = dockHeight;
    const int32_t at = container->GetDockFacing(position, IsFlyer() ? 1 : 0, dockFacing, height);
    dockHeight = uint16_t(height);
    container->Release();
    return at;
}

CPassive* CVehicle10C00101::ContainerAtCell() const
{
    return FindContainerAt(containerCell[0], containerCell[1], containerCell[2]);
}

// ---- commands ----

void CVehicle10C00101::Ready(int32_t closeLoad, int32_t closeUnload, int32_t approach)
{
    // If the equipment is still out from the previous job, it has to close first, so the new job
    // is queued in the closing state. Otherwise the vehicle turns to the facing found by IsAtDock
    // or IsAtContainer and starts its approach at once.
    if (commandState >= kContainerStateLoading && commandState <= kContainerStateCloseLoadThenUnload) {
        SetHold(0);
        ResetCountUp();
        SetState(closeLoad);
    } else if (commandState >= kContainerStateUnloading && commandState <= kContainerStateCloseUnloadThenUnload) {
        SetHold(0);
        ResetCountDown();
        SetState(closeUnload);
    } else {
        if (!IsFlyer())
            SetHold(0);
        TurnAndLand(dockFacing, dockHeight);
        SetState(approach);
    }
}

// A refused command still closes equipment that is in use, but with no job queued behind it; from
// any other state the vehicle simply goes idle.
void CVehicle10C00101::NotReady()
{
    if (commandState >= kContainerStateLoading && commandState <= kContainerStateCloseLoadThenUnload) {
        ResetCountUp();
        SetHold(0);
        SetState(kContainerStateCloseLoad);
    } else if (commandState >= kContainerStateUnloading && commandState <= kContainerStateCloseUnloadThenUnload) {
        ResetCountDown();
        SetHold(0);
        SetState(kContainerStateCloseUnload);
    } else {
        SetHold(1);
        SetState(kCommandStateIdle);
    }
}

int32_t CVehicle10C00101::ProcessCommand()
{
    const uint16_t code = pending.code;
    const bool inCycle = commandState >= kContainerStateAtSource && commandState <= kContainerStateAborted;
    const bool ours =
        code == kContainerCommandLoad || code == kContainerCommandUnload || code == kContainerCommandLoadFromGround;
    // A value here means the command is not to be started now, and it is returned before
    // TakeCommand or any change to the dock.
    if (const std::optional<int32_t> deferred = dock_cycle::DeferredCommandResult(*this, code, ours, inCycle))
        return *deferred;
    ScriptCommand command;
    TakeCommand(command);
    // These commands use only the cell arguments, so the reference that came with the command is
    // released at once.
    ReleaseRef(std::exchange(command.object, nullptr));
    // The slot reserved for the old job is freed before the new one is checked, whether or not the
    // new one proves possible.
    LeaveDock();
    bool ready = false;
    switch (code) {
    case kContainerCommandLoad:
        if (sourceBuilding && !InGame(sourceBuilding))
            Drop(sourceBuilding);
        // Loading needs empty equipment, because it takes one container at a time; unloading below
        // needs the opposite.
        if (!IsHolding() && sourceBuilding && IsAtDock(*sourceBuilding)) {
            sourceKind = kContainerSourceBuilding;
            ready = true;
        }
        break;
    case kContainerCommandUnload:
        if (destinationBuilding && !InGame(destinationBuilding))
            Drop(destinationBuilding);
        ready = IsHolding() && destinationBuilding && IsAtDock(*destinationBuilding);
        break;
    default:
        if (IsAtContainer(command.args[0], command.args[1], command.args[2])) {
            // The cell is remembered, not the container, so Update looks it up again on arrival
            // and once more when taking it.
            for (int i = 0; i < 3; ++i)
                containerCell[i] = command.args[i];
            sourceKind = kContainerSourceGround;
            ready = true;
        }
        break;
    }
    if (!ready)
        NotReady();
    else if (code == kContainerCommandUnload)
        Ready(kContainerStateCloseLoadThenUnload, kContainerStateCloseUnloadThenUnload, kContainerStateAtDestination);
    else
        Ready(kContainerStateCloseLoadThenLoad, kContainerStateCloseUnloadThenLoad, kContainerStateAtSource);
    return commandState;
}

// Frees the dock and sends each active state to its own way of ending. Waiting states go to 41,
// which finishes on a later Update, while open equipment is closed first. States 26, 30, 34 and 38
// are already ending and stay as they are.
void CVehicle10C00101::Abort()
{
    LeaveDock();
    switch (commandState) {
    case kContainerStateAtSource:
        SetState(kContainerStateLeaveSource);
        break;
    case kContainerStateWaitSource:
    case kContainerStateWaitDestination:
        SetState(kContainerStateAborted);
        break;
    case kContainerStateLoading:
    case kContainerStateTaking:
        ResetCountUp();
        SetState(kContainerStateCloseLoad);
        break;
    // The closing frames are already running, so only the queued job is cancelled and the count
    // isn't restarted.
    case kContainerStateCloseLoadThenLoad:
    case kContainerStateCloseLoadThenUnload:
        SetState(kContainerStateCloseLoad);
        break;
    case kContainerStateAtDestination:
        SetState(kContainerStateLeaveDestination);
        break;
    case kContainerStateUnloading:
    case kContainerStateHanding:
        ResetCountDown();
        SetState(kContainerStateCloseUnload);
        break;
    case kContainerStateCloseUnloadThenLoad:
    case kContainerStateCloseUnloadThenUnload:
        SetState(kContainerStateCloseUnload);
        break;
    default:
        break;
    }
}

// ---- states ----

int32_t CVehicle10C00101::Update()
{
    // A nonzero result from the base class uses up this call, and the container states wait for
    // the next one.
    if (CVehicle::Update())
        return 1;
    switch (commandState) {
    case kContainerStateAtSource:
    case kContainerStateLeaveSource:
    case kContainerStateAtDestination:
    case kContainerStateLeaveDestination: {
        if (StepMove())
            return 1;
        if (IsFlyer()) {
            ClearLandingHeight();
            SetHold(0);
        }
        if (commandState == kContainerStateLeaveSource || commandState == kContainerStateLeaveDestination) {
            LeaveDock();
            Finish();
        } else if (commandState == kContainerStateAtDestination) {
            SetStateAndRun(kContainerStateWaitDestination);
        } else if (sourceKind == kContainerSourceBuilding) {
            SetStateAndRun(kContainerStateWaitSource);
        } else if (CPassive* container = ContainerAtCell()) {
            // This only checks that a container is still there. The reference isn't kept, so the
            // container may be gone by the time of the taking state.
            container->Release();
            if (holdEquipment)
                holdEquipment->StartPickUp();
            SetStateAndRun(kContainerStateLoading);
        } else {
            Finish();
        }
        return 1;
    }
    case kContainerStateWaitSource:
        // The source may leave the game or be cleared during the wait, so it is checked before
        // each question to it.
        if (!Live(sourceBuilding)) {
            Finish();
        } else if (sourceBuilding->IsContainerReady()) {
            // The slot is reserved only once a container is ready, so a waiting carrier doesn't
            // occupy the building.
            TakeDock(sourceBuilding);
            if (holdEquipment)
                holdEquipment->StartPickUp();
            SetStateAndRun(kContainerStateLoading);
        } else {
            SetStateAndRun(kContainerStateWaitSource);
        }
        return 1;
    case kContainerStateLoading:
        if (!StepLoad())
            SetStateAndRun(kContainerStateTaking);
        return 1;
    case kContainerStateTaking:
        if (sourceKind == kContainerSourceBuilding) {
            // The service slot is given back before the container is taken, and even when the
            // source has left the game and there is nothing to take.
            LeaveDock();
            if (InGame(sourceBuilding))
                if (CGameObject* container = sourceBuilding->TakeContainer()) {
                    if (holdEquipment)
                        holdEquipment->PutLoad(container);
                    container->Release();
                }
        } else if (CPassive* container = ContainerAtCell()) {
            // The container leaves the map before it becomes the load; the reference from
            // ContainerAtCell keeps it alive in between.
            container->RemoveFromMap(0);
            if (holdEquipment)
                holdEquipment->PutLoad(container);
            container->Release();
        }
        sourceKind = kContainerSourceNone;
        // Loading plays its frames twice, once to pick up and once, restarted here, to lift. This
        // happens even if no container was taken, so the equipment always closes.
        ResetCountUp();
        SetStateAndRun(kContainerStateCloseLoad);
        return 1;
    case kContainerStateCloseLoad:
    case kContainerStateCloseLoadThenLoad:
    case kContainerStateCloseLoadThenUnload:
    case kContainerStateCloseUnload:
    case kContainerStateCloseUnloadThenLoad:
    case kContainerStateCloseUnloadThenUnload: {
        // The case labels cover 30 to 32 and 38 to 40, so one comparison tells the two groups
        // apart: 31 steps the load, 39 the unload.
        const bool loading = commandState <= kContainerStateCloseLoadThenUnload;
        if (loading ? StepLoad() : StepUnload())
            return 1;
        LeaveDock();
        if (commandState == kContainerStateCloseLoad || commandState == kContainerStateCloseUnload) {
            Finish();
        } else {
            // States 31 and 39 go on to the source approach at 25, 32 and 40 to the destination
            // approach at 33. The facing and height used here were stored when the command was
            // accepted.
            const bool toSource =
                commandState == kContainerStateCloseLoadThenLoad || commandState == kContainerStateCloseUnloadThenLoad;
            TurnAndLand(dockFacing, dockHeight);
            SetStateAndRun(toSource ? kContainerStateAtSource : kContainerStateAtDestination);
        }
        return 1;
    }
    case kContainerStateWaitDestination:
        if (!Live(destinationBuilding)) {
            Finish();
        } else if (destinationBuilding->IsReadyForDelivery()) {
            TakeDock(destinationBuilding);
            if (holdEquipment)
                holdEquipment->StartPutDown();
            SetStateAndRun(kContainerStateUnloading);
        } else {
            SetStateAndRun(kContainerStateWaitDestination);
        }
        return 1;
    case kContainerStateUnloading:
        if (!StepUnload())
            SetStateAndRun(kContainerStateHanding);
        return 1;
    case kContainerStateHanding:
        LeaveDock();
        // The destination is tested before TakeLoad, so if it has left the game the container
        // stays in the equipment instead of being lost.
        if (InGame(destinationBuilding) && holdEquipment)
            if (CGameObject* container = holdEquipment->TakeLoad()) {
                destinationBuilding->DeliverContainer(container);
                // TakeLoad passes on a reference, which is released here whatever the building
                // does with the container.
                container->Release();
            }
        ResetCountDown();
        SetStateAndRun(kContainerStateCloseUnload);
        return 1;
    case kContainerStateAborted:
        LeaveDock();
        Finish();
        return 1;
    default:
        return 0;
    }
}

// ---- saved form ----

bool CVehicle10C00101::Save(CStream& stream)
{
    // The order and width of these values are the saved format, and Load must read them in exactly
    // the same sequence. The height is written as two bytes, low byte first: 0x0100 becomes 00,
    // 01.
    if (!CVehicle::Save(stream))
        return false;
    WriteObjectRef(stream, holdEquipment);
    WriteUInt8(stream, sourceKind);
    WritePoint(stream, CPoint3{containerCell[0], containerCell[1], containerCell[2]});
    WriteObjectRef(stream, sourceBuilding);
    WritePoint(stream, sourceDock);
    WriteObjectRef(stream, destinationBuilding);
    WritePoint(stream, destinationDock);
    WriteInt32(stream, int32_t(docked));
    WriteObjectRef(stream, dockBuilding);
    WriteUInt8(stream, dockFacing);
    WriteUInt8(stream, uint8_t(dockHeight));
    WriteUInt8(stream, uint8_t(dockHeight >> 8));
    return StreamOk(stream);
}

bool CVehicle10C00101::Load(CStream& stream)
{
    if (!CVehicle::Load(stream))
        return false;
    // References held so far are released before the fields are read over; otherwise loading into
    // a used object would leak them.
    if (holdEquipment)
        std::exchange(holdEquipment, nullptr)->Release();
    Drop(sourceBuilding);
    Drop(destinationBuilding);
    Drop(dockBuilding);
    ReadObjectRefAs(stream, holdEquipment, CHoldEquipment::kClassId);
    ReadUInt8(stream, sourceKind);
    ReadPoint(stream, containerCell[0], containerCell[1], containerCell[2]);
    sourceBuilding = ReadBuilding(stream);
    ReadPoint(stream, sourceDock.x, sourceDock.y, sourceDock.z);
    destinationBuilding = ReadBuilding(stream);
    ReadPoint(stream, destinationDock.x, destinationDock.y, destinationDock.z);
    int32_t dockedValue = 0;
    ReadInt32(stream, dockedValue);
    docked = uint32_t(dockedValue);
    dockBuilding = ReadBuilding(stream);
    ReadUInt8(stream, dockFacing);
    ReadU16(stream, dockHeight);
    return StreamOk(stream);
}
