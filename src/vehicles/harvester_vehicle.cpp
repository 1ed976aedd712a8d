/*
 * Runs a vehicle that digs resources out of the cell it stands on, counts them as loads and hands
 * them over at a building. ProcessCommand checks a dig or deliver command and sets the first
 * state; Update then carries the cycle on tick by tick, from lowering, digging and raising to
 * docking, asking for the door and handing over. Progress lives in commandState, animCountdown and
 * digTimer, which also times the hand-over. Abort leads into states that wind the cycle down,
 * while LeaveDock, DropDelivery and StopDigEffects give back the door request, the building and
 * the emitters.
 */
#include "vehicles/harvester_vehicle.h"

#include "buildings/building.h"
#include "buildings/building_services.h"
#include "foundation/class_registry.h"
#include "objects/command_list.h"
#include "objects/map_object.h"
#include "objects/mode_table.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "objects/stream_values.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "vehicles/dock_cycle_helpers.h"
#include "vehicles/trail_emitter_services.h"
#include "world/minimap.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <utility>

using dock_cycle::InGame;
using dock_cycle::ReadPoint;
using dock_cycle::ReadU16;
using dock_cycle::RecordWord;
using dock_cycle::WritePoint;

REGISTER_CLASS(CVehicle4C00101, CVehicle4C00101::kClassId);

namespace {

constexpr uint8_t kHarvesterKindBit = 0x20;
constexpr uint8_t kDiggingFlag = 0x20;
constexpr uint32_t kHarvesterVehicleBuildingKind = 0x10101;
constexpr int kHarvesterVehicleBuildingFlagsWord = 61;
constexpr int32_t kReceivesLoads = 0x20;
constexpr int kActionFrame = 2;
constexpr uint16_t kLandOrderCode = 6;

// Indexes into the vehicle's type record. Lowering and digging count the frame upwards, while
// raising goes from its first to its last frame in either direction.
enum : int {
    kWordCapacity = 49,
    kWordDigInterval = 50,
    kWordDockFacing = 51,
    kWordRestFrame = 52,
    kWordLowerTo = 53,
    kWordLoopFrom = 54,
    kWordLoopTo = 55,
    kWordRaiseFrom = 56,
    kWordRaiseTo = 57,
    kWordDigEffect = 59,
};

bool HoldsResources(int32_t x, int32_t y)
{
    return DetailGrid.Get(x, y) > 0;
}

// The sides of the ring; each visits its sector's cells in its own order.
enum class Side { Left, Right, Top, Bottom };

// Stricter than HoldsResources: the search skips cells that are occupied on layer 0 or of kind 8
// and above, while IsAreaExhausted still counts them.
bool DiggableCell(int32_t x, int32_t y)
{
    const uint32_t word = CellGrid.Get(x, y);
    return HoldsResources(x, y) && CellKind(word) < 8 && CellOccupancy(word, 0) == 0;
}

// Finds the first diggable cell of one sector, or none if the owner's side has its bit in the
// sector's fog mask. Each line is scanned outwards from the edge that faces the inside of the
// ring, but the first line with a hit wins, so the result need not be the nearest cell.
bool ScanSector(const CWorldPlayer& owner, int32_t column, int32_t row, Side side, CPoint3& out)
{
    if (SectorFogMask(0, row, column) & owner.sideMask)
        return false;
    const int32_t x0 = column * kSectorSize, y0 = row * kSectorSize;
    for (int32_t a = 0; a < kSectorSize; ++a)
        for (int32_t b = 0; b < kSectorSize; ++b) {
            int32_t x = 0, y = 0;
            switch (side) {
            case Side::Left:
                y = y0 + a;
                x = x0 + kSectorSize - 1 - b;
                break;
            case Side::Right:
                y = y0 + a;
                x = x0 + b;
                break;
            case Side::Top:
                x = x0 + a;
                y = y0 + kSectorSize - 1 - b;
                break;
            case Side::Bottom:
                x = x0 + a;
                y = y0 + b;
                break;
            }
            if (DiggableCell(x, y)) {
                out = CPoint3{uint16_t(x), uint16_t(y), 0};
                return true;
            }
        }
    return false;
}

} // namespace

// Looks at the block of five by five cells round the point, cut at the map's edge: at cell (0, 0)
// only the cells 0 to 2 each way count.
int32_t IsAreaExhausted(int32_t x, int32_t y)
{
    if (HoldsResources(x, y))
        return 0;
    for (int32_t j = std::max(y - 2, 0); j <= std::min(y + 2, kMapSize - 1); ++j)
        for (int32_t i = std::max(x - 2, 0); i <= std::min(x + 2, kMapSize - 1); ++i)
            if (HoldsResources(i, j))
                return 0;
    return 1;
}

// The start cell wins without a look at its occupancy. Otherwise the search widens a rectangle of
// sectors round it until a hit or the level's edges end it; out is written only on success, with
// layer 0.
bool FindResourceCell(const CWorldPlayer& owner, int32_t x, int32_t y, CPoint3& out)
{
    if (HoldsResources(x, y)) {
        out = CPoint3{uint16_t(x), uint16_t(y), 0};
        return true;
    }
    const CWorld* world = owner.GetWorld();
    if (!world || world->right <= world->left || world->bottom <= world->top)
        return false;
    const int32_t firstColumn = world->left / kSectorSize, lastColumn = (world->right - 1) / kSectorSize;
    const int32_t firstRow = world->top / kSectorSize, lastRow = (world->bottom - 1) / kSectorSize;
    int32_t left = x / kSectorSize, right = left, top = y / kSectorSize, bottom = top;
    bool leftDone = false, rightDone = false, topDone = false, bottomDone = false;
    // In the first pass the rectangle is the single sector of the start, scanned as the left side:
    // right is skipped while it equals left, and no columns lie between them for top and bottom.
    for (;;) {
        const bool leftGrows = left > firstColumn;
        const bool rightGrows = right < lastColumn;
        const bool topGrows = top > firstRow;
        const bool bottomAtEnd = bottom >= lastRow;
        // The ring that has just reached the level's edge on every side is not scanned.
        if (!leftGrows && !rightGrows && !topGrows && bottomAtEnd)
            return false;
        if (!leftDone)
            for (int32_t row = top; row <= bottom; ++row)
                if (ScanSector(owner, left, row, Side::Left, out))
                    return true;
        if (left != right && !rightDone)
            for (int32_t row = top; row <= bottom; ++row)
                if (ScanSector(owner, right, row, Side::Right, out))
                    return true;
        if (!topDone)
            for (int32_t column = left + 1; column <= right - 1; ++column)
                if (ScanSector(owner, column, top, Side::Top, out))
                    return true;
        if (!bottomDone)
            for (int32_t column = left + 1; column <= right - 1; ++column)
                if (ScanSector(owner, column, bottom, Side::Bottom, out))
                    return true;
        // A side that cannot grow has been scanned by now; its done mark keeps the following
        // passes from scanning it again.
        if (leftGrows)
            --left;
        else
            leftDone = true;
        if (rightGrows)
            ++right;
        else
            rightDone = true;
        if (topGrows)
            --top;
        else
            topDone = true;
        if (bottomAtEnd)
            bottomDone = true;
        else
            ++bottom;
    }
}

CVehicle4C00101::CVehicle4C00101()
{
    equipmentFlags = uint8_t(equipmentFlags | kHarvesterKindBit);
}

CVehicle4C00101::~CVehicle4C00101()
{
    for (CGameObject*& effect : digEffects)
        ReleaseRef(std::exchange(effect, nullptr));
    ReleaseRef(std::exchange(deliveryBuilding, nullptr));
}

// A missing record or word reads as 0. For the dig interval that means a dig in each tick of
// digging, since the timer is then never above 0.
int32_t CVehicle4C00101::Word(int n) const
{
    return typeRecord && n < typeRecord->FieldCount() ? typeRecord->Word(n) : 0;
}

int32_t CVehicle4C00101::Frame() const
{
    return animation[kActionFrame];
}

// A frame outside the mesh's action frames is ignored, and the old one stays. The phases end by
// animCountdown and not by the frame, so this cannot stall them.
void CVehicle4C00101::SetFrame(int32_t frame)
{
    const int32_t frames = mesh && mesh->actionFrames ? mesh->actionFrames : 1;
    if (frame >= 0 && frame < frames)
        animation[kActionFrame] = uint8_t(frame);
}

bool CVehicle4C00101::InitFromType(int32_t typeId)
{
    if (!CVehicle::InitFromType(typeId))
        return false;
    SetFrame(Word(kWordRestFrame));
    return true;
}

// ---- the delivery building ----

void CVehicle4C00101::LeaveDock()
{
    // docked says that the request at the door is this vehicle's own. Without it the request may
    // belong to another vehicle and has to stay.
    if (docked && deliveryBuilding)
        deliveryBuilding->ClearDoorRequest();
    docked = 0;
}

void CVehicle4C00101::DropDelivery()
{
    ReleaseRef(std::exchange(deliveryBuilding, nullptr));
}

bool CVehicle4C00101::DeliveryGone() const
{
    return !InGame(deliveryBuilding);
}

CPoint3 CVehicle4C00101::GetPointB() const
{
    return CPoint3{uint16_t(deliveryDock.x >> 8), uint16_t(deliveryDock.y >> 8), uint16_t(deliveryDock.z >> 13)};
}

// Takes a building only if its record receives loads, its kind fits and its owner is a friend of
// this vehicle's player; otherwise it returns 0 and the old building stays. The new reference is
// taken before the old one is given back, and a cycle at the old dock is led out rather than
// continued.
int32_t CVehicle4C00101::SetDeliveryBuilding(CGameObject* object)
{
    if (object && object == deliveryBuilding)
        return 1;
    auto* building =
        object && IsKindOf(object->GetClassId(), kHarvesterVehicleBuildingKind) ? dynamic_cast<CBuilding*>(object) : nullptr;
    if (!building || !(RecordWord(*building, kHarvesterVehicleBuildingFlagsWord) & kReceivesLoads))
        return 0;
    const int32_t kind = GetCurrentBuildingKind(*building);
    CWorldPlayer* owner = building->GetPlayer();
    if ((kind != 10 && kind != 11 && kind != 30 && kind != 31) || !owner || !player ||
        !(player->friends & owner->sideMask))
        return 0;
    building->AddRef();
    CBuilding* previous = std::exchange(deliveryBuilding, building);
    if (docked && InGame(previous))
        previous->ClearDoorRequest();
    docked = 0;
    uint8_t direction = 0;
    if (IsFlyer())
        building->GetDockPointByIndex(2, deliveryDock, direction);
    else
        building->GetNextEntryPoint(deliveryDock, direction, -1);
    dockHeight = deliveryDock.z;
    // Kept to whole eighths: direction 0x80 with a record value of 0x30 gives 0x50, masked to
    // 0x40.
    dockFacing = uint8_t((direction - (Word(kWordDockFacing) & 0xFF)) & 0xE0);
    // A vehicle still turning or landing at the old dock completes that move in
    // kHarvesterStateLeaveDock; one past it has no move to complete and goes to
    // kHarvesterStateAborted, where Update ends the cycle.
    if (commandState == kHarvesterStateAtDock) {
        SetState(kHarvesterStateLeaveDock);
    } else if (commandState >= kHarvesterStateWaitDock && commandState <= kHarvesterStateAborted) {
        StopDigEffects();
        SetState(kHarvesterStateAborted);
    }
    ReleaseRef(previous);
    return 1;
}

// A null object withdraws the door request before the building is let go, because LeaveDock needs
// the pointer. The answer is 0 then too, so 0 alone does not mean a refusal.
int32_t CVehicle4C00101::SetDelivery(CGameObject* object)
{
    if (object)
        return SetDeliveryBuilding(object);
    LeaveDock();
    DropDelivery();
    return 0;
}

CGameObject* CVehicle4C00101::GetDelivery()
{
    if (deliveryBuilding && DeliveryGone())
        DropDelivery();
    return deliveryBuilding;
}

void CVehicle4C00101::SetHarvestPoint(int32_t x, int32_t y, int32_t layer)
{
    if (IsInsideMap(x, y, layer))
        harvestPoint = CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)};
}

// The ranges here, in IsDeliveringLoads and in ProcessCommand rely on the numeric order of the
// states, so a new state must be put where the right ranges take it in.
int32_t CVehicle4C00101::IsHarvesting() const
{
    return commandState == kHarvesterStateDescend ||
                   (commandState >= kHarvesterStateLowering && commandState <= kHarvesterStateRaising)
               ? 1
               : 0;
}

int32_t CVehicle4C00101::IsDeliveringLoads() const
{
    return commandState >= kHarvesterStateRaiseThenDeliver && commandState <= kHarvesterStateAborted ? 1 : 0;
}

// The outputs are set in both cases: with 0 as the answer they hold the vehicle's own cell and
// layer.
int32_t CVehicle4C00101::FindResource(int32_t& x, int32_t& y, int32_t& layer)
{
    const int32_t cx = position.x >> 8, cy = position.y >> 8;
    CPoint3 found;
    if (player && FindResourceCell(*player, cx, cy, found)) {
        x = found.x;
        y = found.y;
        layer = found.z;
        return 1;
    }
    x = cx;
    y = cy;
    layer = position.z >> 13;
    return 0;
}

// ---- object life ----

void CVehicle4C00101::Detach()
{
    DropDelivery();
    StopDigEffects();
    CVehicle::Detach();
}

void CVehicle4C00101::ForgetObject(CWorld* world)
{
    CVehicle::ForgetObject(world);
    CWorldPlayer* owner = deliveryBuilding ? deliveryBuilding->GetPlayer() : nullptr;
    if (world && owner && owner->GetWorld() == world)
        DropDelivery();
}

void CVehicle4C00101::RemoveFromMap(int32_t mode)
{
    // Done before the base class takes the vehicle off the map, so that no request of its own
    // stays at the door.
    LeaveDock();
    CVehicle::RemoveFromMap(mode);
}

void CVehicle4C00101::FillModeTable(CModeTable& table)
{
    CVehicle::FillModeTable(table);
    table.SetCounted(6, 4);
    for (int32_t entry : {32, 33, 38, 39})
        table.SetCounted(entry, 7);
}

void CVehicle4C00101::Suspend()
{
    CVehicle::Suspend();
    StopDigEffects();
}

void CVehicle4C00101::Resume()
{
    CActive::Resume();
    if (commandState == kHarvesterStateDigging)
        StartDigEffects();
}

// Friendship is judged with the old owner, so the test runs before the base class changes it.
// Abort comes ahead of DropDelivery because it still needs the building to withdraw the request.
void CVehicle4C00101::ChangePlayer(CWorldPlayer* newOwner)
{
    if (!newOwner || !player || !(player->friends & newOwner->sideMask)) {
        Abort();
        DropDelivery();
    }
    CVehicle::ChangePlayer(newOwner);
}

void CVehicle4C00101::BuildCommandList(CCommandList& list)
{
    CCommandList own;
    CScriptedActive::BuildCommandList(own);
    const bool flyer = IsFlyer();
    for (int32_t i = 0; i < own.GetCount(); ++i)
        if (flyer || own[i].code != kLandOrderCode)
            list.Add(own[i]);
}

void CVehicle4C00101::StopCommand()
{
    CVehicle::StopCommand();
    Abort();
    DropDelivery();
}

// ---- dig effects ----

void CVehicle4C00101::StartDigEffects()
{
    const int32_t type = Word(kWordDigEffect);
    if (type == -1)
        return;
    const int points[2] = {36, 37};
    for (int i = 0; i < 2; ++i) {
        CPoint3 offset;
        if (!CMesh::GetSlotTransformed(mesh, points[i], orientation[kDirection], offset))
            continue;
        // StartLoop comes here for each round of the dig animation, so the emitter of the last
        // round is stopped before its slot is used again.
        if (CGameObject* old = std::exchange(digEffects[i], nullptr)) {
            StopTrailEmitter(*old);
            ReleaseRef(old);
        }
        // An emitter the pool cannot give leaves this place without dust; the digging goes on.
        CGameObject* emitter = CreateTrailEmitter(type);
        if (!emitter)
            continue;
        SetTrailEmitterFlags(*emitter, 0x20);
        if (auto* shown = dynamic_cast<CMapObject*>(emitter))
            shown->SetVisibilityMask(GetVisibilityMask());
        const CPoint3 at{uint16_t(position.x + offset.x), uint16_t(position.y + offset.y),
                         uint16_t(position.z + offset.z)};
        const uint8_t angles[3] = {uint8_t(orientation[kDirection] - 128), 0, 0};
        emitter->SetPosition(at, angles, 1);
        SetTrailEmitterFlags(*emitter, 0x01);
        SetTrailEmitterTarget(*emitter, this);
        digEffects[i] = emitter;
    }
}

void CVehicle4C00101::StopDigEffects()
{
    for (CGameObject*& effect : digEffects)
        if (CGameObject* old = std::exchange(effect, nullptr)) {
            StopTrailEmitter(*old);
            ReleaseRef(old);
        }
}

// ---- commands ----

void CVehicle4C00101::SetUpRaise()
{
    // Counts from the present frame, as an abort can come halfway: with a raise from 30 to 10 and
    // the tool at frame 24, animStep is -1 and 14 ticks follow. A count of 0 or less lets the
    // raise end without moving the frame step by step.
    if (Word(kWordRaiseFrom) < Word(kWordRaiseTo)) {
        animStep = 1;
        animCountdown = Word(kWordRaiseTo) - Frame();
    } else {
        animStep = -1;
        animCountdown = Frame() - Word(kWordRaiseTo);
    }
}

// Starts a dig or delivery if it can be done from the present cell, and returns the state that
// results. Both commands may arrive in the middle of a cycle and then replace its phase, so
// toolDown is read from the old state before a new one is set. A command that cannot be carried
// out raises a lowered tool or, with the tool up, goes straight to idle.
int32_t CVehicle4C00101::ProcessCommand()
{
    const uint16_t code = pending.code;
    const bool inCycle = commandState >= kHarvesterStateDescend && commandState <= kHarvesterStateAborted;
    const bool ours = code == kHarvesterCommandDig || code == kHarvesterCommandDeliver;
    if (const std::optional<int32_t> deferred = dock_cycle::DeferredCommandResult(*this, code, ours, inCycle))
        return *deferred;
    ScriptCommand command;
    TakeCommand(command);
    ReleaseRef(std::exchange(command.object, nullptr));
    LeaveDock();
    const bool toolDown = commandState >= kHarvesterStateLowering && commandState <= kHarvesterStateRaiseThenDeliver;
    const int32_t x = position.x >> 8, y = position.y >> 8;
    bool ok = false;
    if (code == kHarvesterCommandDig) {
        ok = position.z < 8192 && HoldsResources(x, y) && loads < Capacity();
        // A flyer that still has to come down needs a free cell below. One already standing there
        // is not tested, as the mark can be its own.
        if (ok && IsFlyer() && (IsMoving() || altitudeQueue != 0))
            ok = CellOccupancy(CellGrid.Get(x, y), 0) == 0;
        if (ok) {
            if (IsFlyer()) {
                SetMoveGoal(-1, -1, 1, 255, 255, -1);
                SetState(kHarvesterStateDescend);
            } else {
                animStep = 1;
                animCountdown = Word(kWordLowerTo) - Frame();
                SetFlagsAndStamp2(kDiggingFlag);
                SetHold(0);
                SetState(kHarvesterStateLowering);
            }
            return commandState;
        }
    } else {
        if (deliveryBuilding && DeliveryGone())
            DropDelivery();
        ok = deliveryBuilding && x == (deliveryDock.x >> 8) && y == (deliveryDock.y >> 8) &&
             (position.z >> 13) == (deliveryDock.z >> 13) && loads != 0;
        if (ok) {
            if (toolDown) {
                SetHold(0);
                StopDigEffects();
                SetUpRaise();
                SetState(kHarvesterStateRaiseThenDeliver);
            } else {
                if (!IsFlyer())
                    SetHold(0);
                TurnAndLand(dockFacing, dockHeight);
                SetState(kHarvesterStateAtDock);
            }
            return commandState;
        }
    }
    if (toolDown) {
        StopDigEffects();
        SetUpRaise();
        SetHold(0);
        SetState(kHarvesterStateRaising);
    } else {
        SetHold(1);
        SetState(kCommandStateIdle);
    }
    return commandState;
}

// Sends each phase to the state that winds it down instead of straight to idle, since Update has
// to finish a landing, raise the tool or leave the dock first. A second call keeps the state: the
// winding-down states lead to themselves or are left alone.
void CVehicle4C00101::Abort()
{
    LeaveDock();
    switch (commandState) {
    case kHarvesterStateDescend:
    case kHarvesterStateDescendAborted:
        SetState(kHarvesterStateDescendAborted);
        break;
    case kHarvesterStateLowering:
    case kHarvesterStateDigging:
        StopDigEffects();
        SetUpRaise();
        SetState(kHarvesterStateRaising);
        break;
    case kHarvesterStateRaiseThenDeliver:
        // The tool is already on its way up, so its countdown runs on and only the delivery after
        // it is given up.
        SetState(kHarvesterStateRaising);
        break;
    case kHarvesterStateAtDock:
    case kHarvesterStateLeaveDock:
        SetState(kHarvesterStateLeaveDock);
        break;
    case kHarvesterStateWaitDock:
    case kHarvesterStateWaitBuilding:
    case kHarvesterStateHandOver:
        SetState(kHarvesterStateAborted);
        break;
    default:
        break;
    }
    StopDigEffects();
}

// ---- states ----

void CVehicle4C00101::Finish()
{
    SetHold(1);
    SetStateAndRun(kCommandStateIdle);
}

void CVehicle4C00101::StartLoop()
{
    SetFrame(Word(kWordLoopFrom));
    StartDigEffects();
    animStep = 1;
    animCountdown = Word(kWordLoopTo) - Frame();
}

// Takes one load from the cell, even if less than a full container is left: with 3 in the ground
// and 10 per container, 3 are taken and loads still rises by 1. digTimer stays -1 when the vehicle
// is full or the cell empty, and Update takes that as the sign to raise the tool.
void CVehicle4C00101::DigOnce()
{
    digTimer = -1;
    const int32_t x = position.x >> 8, y = position.y >> 8;
    const int32_t left = DetailGrid.Get(x, y);
    if (left > 0) {
        ++loads;
        // A designer's setting below one would add loads without taking anything from the ground.
        const int32_t taken = std::min(std::max(ResourcesPerContainer(), 1), left);
        DetailGrid.At(x, y) = uint8_t(left - taken);
        WorldMapUpdateArea(4, x, y, 0);
        if (CWorld* world = GetSessionTables().currentWorld) {
            uint32_t& total = world->descriptor.totalResources;
            total = total > uint32_t(taken) ? total - uint32_t(taken) : 0;
        }
    }
    if (IsAreaExhausted(x, y))
        PlayerTalkAt(kReportAreaExhausted, position, 0);
    if (loads < Capacity() && HoldsResources(x, y))
        digTimer = Word(kWordDigInterval);
}

// Advances the cycle by one tick and returns 1 when the base class or a phase has used the tick; 0
// means that no phase of the cycle was run.
int32_t CVehicle4C00101::Update()
{
    if (CVehicle::Update())
        return 1;
    switch (commandState) {
    case kHarvesterStateDescend:
    case kHarvesterStateDescendAborted:
        if (StepMove())
            return 1;
        SetHold(0);
        if (commandState == kHarvesterStateDescend) {
            animStep = 1;
            animCountdown = Word(kWordLowerTo) - Frame();
            SetFlagsAndStamp2(kDiggingFlag);
            SetStateAndRun(kHarvesterStateLowering);
        } else {
            LeaveDock();
            SetHold(1);
            ClearStateFlags(kDiggingFlag);
            SetStateAndRun(kCommandStateIdle);
        }
        return 1;
    case kHarvesterStateLowering:
        if (animCountdown > 0) {
            --animCountdown;
            SetFrame(Frame() + 1);
            return 1;
        }
        digTimer = Word(kWordDigInterval);
        StartLoop();
        SetStateAndRun(kHarvesterStateDigging);
        return 1;
    case kHarvesterStateDigging:
        // A dig every word-50 ticks: the timer counts down and digs in the tick it reaches 0.
        if (digTimer > 0)
            --digTimer;
        if (digTimer == 0)
            DigOnce();
        // The last dig does not break off the animation: the round plays to its end, and only then
        // does digTimer decide whether to raise the tool or go round again.
        if (animCountdown > 0) {
            --animCountdown;
            SetFrame(Frame() + 1);
            return 1;
        }
        if (digTimer == -1) {
            SetFrame(Word(kWordRaiseFrom));
            StopDigEffects();
            SetUpRaise();
            SetStateAndRun(kHarvesterStateRaising);
        } else {
            StartLoop();
            SetStateAndRun(kHarvesterStateDigging);
        }
        return 1;
    case kHarvesterStateRaising:
    case kHarvesterStateRaiseThenDeliver:
        if (animCountdown >= 1) {
            --animCountdown;
            SetFrame(Frame() + animStep);
            return 1;
        }
        ClearStateFlags(kDiggingFlag);
        SetFrame(Word(kWordRestFrame));
        if (commandState == kHarvesterStateRaising || !deliveryBuilding) {
            Finish();
        } else {
            TurnAndLand(dockFacing, dockHeight);
            SetStateAndRun(kHarvesterStateAtDock);
        }
        return 1;
    case kHarvesterStateAtDock:
    case kHarvesterStateLeaveDock:
        if (StepMove())
            return 1;
        if (IsFlyer())
            ClearLandingHeight();
        SetHold(0);
        if (commandState == kHarvesterStateAtDock) {
            SetStateAndRun(kHarvesterStateWaitDock);
        } else {
            LeaveDock();
            Finish();
        }
        return 1;
    case kHarvesterStateWaitDock:
        if (DeliveryGone()) {
            DropDelivery();
            Finish();
        } else if (deliveryBuilding->IsDoorRequestClear()) {
            // Only a clear door is asked for, so a vehicle that finds it taken tries again later.
            // docked is set together with the request so that LeaveDock can withdraw it.
            deliveryBuilding->SetDoorRequest(uint8_t(DockKind()));
            docked = 1;
            SetStateAndRun(kHarvesterStateWaitBuilding);
        } else {
            SetStateAndRun(kHarvesterStateWaitDock);
        }
        return 1;
    case kHarvesterStateWaitBuilding:
    case kHarvesterStateHandOver:
        if (DeliveryGone()) {
            // The building is out of play, so docked is reset by hand without a call to its door.
            docked = 0;
            DropDelivery();
            Finish();
            return 1;
        }
        if (commandState == kHarvesterStateWaitBuilding) {
            if (deliveryBuilding->IsDoorReady(DockKind())) {
                // digTimer now counts the unloading, in proportion to the loads. They change hands
                // only when it has run out, so a vehicle that leaves earlier keeps them all.
                digTimer = loads * kHarvesterTicksPerLoad;
                SetStateAndRun(kHarvesterStateHandOver);
            } else {
                SetStateAndRun(kHarvesterStateWaitBuilding);
            }
            return 1;
        }
        if (digTimer >= 1) {
            --digTimer;
            return 1;
        }
        // loads must be handed over before it is set to 0. The building stays set, so the next
        // delivery can use it again.
        deliveryBuilding->ReceiveContainers(loads);
        loads = 0;
        deliveryBuilding->ClearDoorRequest();
        docked = 0;
        SetHold(1);
        SetStateAndRun(kCommandStateIdle);
        return 1;
    case kHarvesterStateAborted:
        LeaveDock();
        Finish();
        return 1;
    default:
        return 0;
    }
}

// ---- saved form ----

bool CVehicle4C00101::Save(CStream& stream)
{
    // Load reads the fields in this very order and width, so a change here needs the same change
    // there. dockHeight goes out low byte first, as ReadU16 expects.
    if (!CVehicle::Save(stream))
        return false;
    WriteUInt8(stream, loads);
    WriteInt32(stream, digTimer);
    WriteInt32(stream, animCountdown);
    WriteInt32(stream, animStep);
    WriteObjectRef(stream, deliveryBuilding);
    WriteInt32(stream, int32_t(docked));
    WritePoint(stream, deliveryDock);
    WriteUInt8(stream, dockFacing);
    WriteUInt8(stream, uint8_t(dockHeight));
    WriteUInt8(stream, uint8_t(dockHeight >> 8));
    WriteObjectRef(stream, digEffects[0]);
    WriteObjectRef(stream, digEffects[1]);
    WritePoint(stream, harvestPoint);
    return StreamOk(stream);
}

bool CVehicle4C00101::Load(CStream& stream)
{
    if (!CVehicle::Load(stream))
        return false;
    // References held from before are given back first, since reading puts new pointers in their
    // place.
    DropDelivery();
    for (CGameObject*& effect : digEffects)
        ReleaseRef(std::exchange(effect, nullptr));
    ReadUInt8(stream, loads);
    ReadInt32(stream, digTimer);
    ReadInt32(stream, animCountdown);
    ReadInt32(stream, animStep);
    ReadObjectRefAs(stream, deliveryBuilding, kHarvesterVehicleBuildingKind);
    int32_t dockedValue = 0;
    ReadInt32(stream, dockedValue);
    docked = uint32_t(dockedValue);
    ReadPoint(stream, deliveryDock);
    ReadUInt8(stream, dockFacing);
    ReadU16(stream, dockHeight);
    for (CGameObject*& effect : digEffects)
        ReadObjectRefAs(stream, effect);
    ReadPoint(stream, harvestPoint);
    return StreamOk(stream);
}
