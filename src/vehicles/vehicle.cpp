// The vehicle's life cycle, saved form, movement commands and per-tick update.
#include "vehicles/vehicle.h"
#include "vehicles/platoon.h"

#include "buildings/building_services.h"
#include "buildings/vehicle_dock_services.h"
#include "foundation/archive.h"
#include "foundation/class_registry.h"
#include "objects/map_cells.h"
#include "objects/mode_table.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "objects/stream_values.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "script/script_handles.h"
#include "vehicles/unit_script.h"
#include "vehicles/vehicle_services.h"
#include "world/world.h"

#include <utility>

REGISTER_CLASS(CVehicle, kVehicleClassId);

namespace {

// Byte offsets divided down to word indexes, so 152 is word 38. That word packs two values: bits 0
// to 2 the animation kind, bits 3 to 5 the movement class.
constexpr int kVehicleMovementWord = 152 / 4;
constexpr int kVehicleFirstTerrainTimeWord = 124 / 4;
constexpr int kLeanModeWord = 80 / 4;

// Writes the value's bytes as they lie in memory, so the type of a field fixes its size in the
// saved form. Widening a member changes the format.
template <class T> void VehiclePut(CStream& stream, const T& value)
{
    WriteBytes(stream, &value, int32_t(sizeof value));
}

template <class T> void VehicleGet(CStream& stream, T& value)
{
    ReadBytes(stream, &value, int32_t(sizeof value));
}

// Drops the reference already in the slot before reading a new one, so loading into a vehicle that
// holds objects does not leak their counts.
void VehicleReadCounted(CStream& stream, CGameObject*& slot)
{
    ReleaseRef(std::exchange(slot, nullptr));
    ReadObjectRefAs(stream, slot);
}

int32_t VehicleRecordWord(const CGameObject& object, int word)
{
    const CRecordField* record = object.GetTypeRecord();
    return record ? record->Word(word) : 0;
}

} // namespace

CVehicle::CVehicle()
{
    KeepReaders();
}

// Each slot is emptied before its count is given up, so code run by the release does not find a
// pointer to an object that may be gone.
CVehicle::~CVehicle()
{
    ReleaseRef(std::exchange(assignedObject, nullptr));
    for (CGameObject*& effect : engineEffects)
        ReleaseRef(std::exchange(effect, nullptr));
    for (CGameObject*& effect : trailEffects)
        ReleaseRef(std::exchange(effect, nullptr));
    routeRegions.RemoveAll();
    ReleaseRef(std::exchange(makeWayAsker, nullptr));
}

// Type and classes.

bool CVehicle::InitFromType(int32_t typeId)
{
    if (!CScriptedActive::InitFromType(typeId))
        return false;
    platoon = nullptr;
    // A type without a mesh gets offset 0, and GetBaseHeight is then simply the position's height.
    heightOffset = mesh ? int16_t(mesh->height) : 0;
    return true;
}

int32_t CVehicle::GetAnimationKind() const
{
    return VehicleRecordWord(*this, kVehicleMovementWord) & 7;
}

// The bits are masked but not shifted down, so classes are multiples of 8. A movement word of 27
// gives animation kind 3 and class 24.
int32_t CVehicle::GetMovementClass() const
{
    return VehicleRecordWord(*this, kVehicleMovementWord) & 0x38;
}

// Classes 24 and 32 move by planned air steps and 40 by free steps, as InterpolateOrPlanStep
// shows. The other classes use ground steps.
bool CVehicle::IsFlyer() const
{
    const int32_t move = GetMovementClass();
    return move == 24 || move == 32 || move == 40;
}

// Terrain classes run from 0 to 6; others answer 0. Outside a platoon, class 2 reads word 31 + 2 =
// 33 of the type record.
int32_t CVehicle::GetTypeTerrainTime(int32_t terrainClass) const
{
    if (terrainClass < 0 || terrainClass > 6)
        return 0;
    // A member moves at the pace its platoon sets.
    if ((flags & kVehicleInPlatoon) && platoon)
        return int32_t(platoon->GetTerrainTimesFor(const_cast<CVehicle*>(this))[terrainClass]);
    return VehicleRecordWord(*this, kVehicleFirstTerrainTimeWord + terrainClass);
}

// Assigned object and notifications.

void CVehicle::SetAssignedObject(CGameObject* object)
{
    // The new reference is taken before the old one is released; otherwise assigning the same
    // object again could destroy it in between.
    if (object)
        object->AddRef();
    ReleaseRef(std::exchange(assignedObject, object));
}

// Packs up to four words, the most CallFunction passes on, and drops further values. Without a
// script the answer is 0, the same as for a missing handler.
int32_t CVehicle::CallScriptWords(uint32_t function, std::initializer_list<int32_t> values)
{
    if (!script)
        return 0;
    uint32_t words[4] = {};
    uint32_t count = 0;
    for (int32_t value : values)
        if (count < 4)
            words[count++] = uint32_t(value);
    return int32_t(script->CallFunction(function, words, count));
}

int32_t CVehicle::NotifyTargetFound(int32_t weapon, CGameObject* target)
{
    // Scripts receive words, not pointers, so the target goes as the handle the current host gives
    // for it.
    return CallScriptWords(3, {weapon, int32_t(UnitScriptHost().ObjectValue(target))});
}

// Life cycle.

void CVehicle::StopEffects()
{
    SetEffectPair(0, -1, 49, 49, 1, 1);
    SetEffectPair(1, -1, 49, 49, 1, 1);
}

// Gives up the references here and not just in the destructor, so a detached vehicle that others
// still hold no longer keeps these objects alive.
void CVehicle::Detach()
{
    StopEffects();
    ReleaseRef(std::exchange(assignedObject, nullptr));
    ReleaseRef(std::exchange(makeWayAsker, nullptr));
    CScriptedActive::Detach();
}

void CVehicle::ForgetObject(CWorld* world)
{
    CScriptedActive::ForgetObject(world);
    // The assigned object is dropped only if its player belongs to the given world. An object
    // without a player is kept.
    CWorldPlayer* owner = assignedObject ? assignedObject->GetPlayer() : nullptr;
    if (owner && owner->GetWorld() == world)
        ReleaseRef(std::exchange(assignedObject, nullptr));
}

int32_t CVehicle::Relocate(int32_t x, int32_t y, int32_t layer, uint8_t direction)
{
    // Held across the move because taking the vehicle off the map may give up the last reference
    // to it.
    AddRef();
    RemoveFromMap(0);
    MoveToCell(x, y, layer, direction, 1);
    Release();
    return 1;
}

int32_t CVehicle::GetBaseHeight()
{
    // Doubles the offset and wraps to 16 bits, which also makes negative offsets work: height 100
    // with offset -3 gives 100 + 2 * 65533 = 131166, which wraps to 94.
    return int32_t(uint16_t(position.z + 2 * uint16_t(heightOffset)));
}

void CVehicle::ShowOnMinimap(int32_t on)
{
    // Positions have 256 units to a cell, and the layer sits in bits 13 to 15 of z: x 0x0580 is
    // cell 5, z 0x2400 is layer 1.
    ShowCellOnMinimap(IsFlyer() ? 32 : 16, position.x >> 8, position.y >> 8, (position.z >> 13) & 7, on);
}

void CVehicle::Suspend()
{
    // A flyer that is moving or still has altitude changes queued is not suspended; it takes 32767
    // damage instead.
    if (IsFlyer() && ((flags & kVehicleMoving) || altitudeQueue != 0)) {
        TakeDamage(position, 0, 32767, 3);
        return;
    }
    CScriptedActive::Suspend();
}

// Turns a running movement into its stopping form rather than cutting it off. The vehicle finishes
// its current step, and UpdateByState later brings it to idle. Other states are left alone.
void CVehicle::InterruptMovement()
{
    switch (commandState) {
    case kVehicleStateMoving:
    case kVehicleStateTurning:
        StopAtNextCell();
        commandState = kVehicleStateMoving;
        break;
    case kVehicleStateLanding:
    case kVehicleStateLandingStopped:
        commandState = kVehicleStateLandingStopped;
        break;
    case kVehicleStateDocked:
        commandState = kVehicleStateDockStopped;
        break;
    default:
        break;
    }
}

void CVehicle::ChangePlayer(CWorldPlayer* newOwner)
{
    // Reads the old owner's friends mask, so it must run before the base class changes the player.
    // Movement goes on only if the new owner's side is in that mask; a null owner interrupts it.
    const uint16_t friendly = player ? player->friends : 0;
    if (!newOwner || !(newOwner->sideMask & friendly))
        InterruptMovement();
    CScriptedActive::ChangePlayer(newOwner);
}

// Commands.

int32_t CVehicle::ProcessCommand()
{
    // Vehicle commands are taken at once, even in mid-movement, and replace the goal. For another
    // command the vehicle is first brought to a stop: the command stays pending and the base class
    // gets it once the state has left the movement range.
    const uint16_t code = pending.code;
    const bool ours = code >= kVehicleCommandMove && code <= kVehicleCommandLandOnSupplyCentre;
    if (!ours) {
        switch (commandState) {
        case kVehicleStateMoving:
        case kVehicleStateTurning:
            StopAtNextCell();
            commandState = kVehicleStateMoving;
            return commandState;
        case kVehicleStateLanding:
        case kVehicleStateLandingStopped:
            commandState = kVehicleStateLandingStopped;
            return commandState;
        case kVehicleStateDocked:
            commandState = kVehicleStateDockStopped;
            return commandState;
        // Already on its way to idle, so there is nothing to change; the command waits for the
        // next update.
        case kVehicleStateDockStopped:
            return commandState;
        default:
            return CScriptedActive::ProcessCommand();
        }
    }
    // Relies on the movement states having consecutive values from Moving to DockStopped. A new
    // movement state must be placed inside that range, here and in UpdateByState.
    if (commandState == kCommandStateIdle ||
        (commandState >= kVehicleStateMoving && commandState <= kVehicleStateDockStopped)) {
        StartCommand();
        return commandState;
    }
    return CScriptedActive::ProcessCommand();
}

void CVehicle::StartCommand()
{
    ScriptCommand command;
    TakeCommand(command);
    // The commands below use just the number arguments, so the object that came with the command
    // is released straight away.
    ReleaseRef(std::exchange(command.object, nullptr));
    const int32_t x = command.args[0];
    const int32_t y = command.args[1];
    const int32_t z = command.args[2];
    const int32_t count = command.args[6];
    const int32_t cellX = position.x >> 8;
    const int32_t cellY = position.y >> 8;
    const int32_t layer = (position.z >> 13) & 7;
    const bool flyer = IsFlyer();
    switch (command.code) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: {
        // Codes in pairs: options 255 and 241; fliers at the given level, level 1 or level 2.
        const int32_t options = command.code % 2 == 0 ? 255 : 241;
        int32_t level = z;
        // Ground vehicles keep the level from the command. For a flyer, code 5 gives level 1 with
        // options 241, and code 8 gives level 2 with options 255. Only code 8 passes its count on;
        // the others pass -1.
        if (flyer && (command.code == 4 || command.code == 5))
            level = 1;
        else if (flyer && command.code >= 6)
            level = 2;
        SetMoveGoal(x, y, level, 255, options, command.code == 8 ? count : -1);
        SetHold(1);
        commandState = kVehicleStateMoving;
        break;
    }
    case kVehicleCommandTurn:
        // The goal is the vehicle's own cell, so just the facing changes; it is the low byte of
        // the count argument.
        SetMoveGoal(cellX, cellY, -1, count & 0xFF, 255, -1);
        commandState = kVehicleStateTurning;
        break;
    case kVehicleCommandStop:
        StopAtNextCell();
        SetHold(1);
        commandState = kVehicleStateMoving;
        break;
    case kVehicleCommandDescend:
        // For a ground vehicle the command is used up without effect and the state stays as it
        // was.
        if (flyer) {
            SetHold(1);
            SetMoveGoal(cellX, cellY, 1, 255, 255, -1);
            commandState = kVehicleStateMoving;
        }
        break;
    case kVehicleCommandLandOnSupplyCentre: {
        if (!flyer)
            break;
        CMapObject* centre = nullptr;
        GetObjectAtCell(cellX, cellY, layer, centre);
        CPoint3 exit;
        uint8_t exitDirection = 0;
        // Landing needs a supply centre on this very cell and the vehicle exactly on its exit cell
        // and layer. If a test fails, the command is dropped and the state is unchanged.
        if (centre && IsKindOf(centre->GetClassId(), 0x10101) &&
            GetCurrentBuildingKind(*centre) == kSupplyCentreBuildingType &&
            GetBuildingExitCell(*centre, exit, exitDirection) && (exit.x >> 8) == cellX && (exit.y >> 8) == cellY &&
            ((exit.z >> 13) & 7) == layer) {
            SetMoveGoal(cellX, cellY, 1, exitDirection, 255, -1);
            // The low 13 bits are the height within the layer, since the layer itself begins at
            // bit 13.
            landingHeight = uint16_t(exit.z & 0x1FFF);
            flags |= kVehicleLandingHeight;
            // Planned after the goal, landing height and flag are in place, so that the step can
            // take them into account.
            PlanAirStep();
            commandState = kVehicleStateLanding;
        }
        // Reached whether or not the landing began, so the reference from GetObjectAtCell is given
        // back on both paths.
        ReleaseRef(centre);
        break;
    }
    default:
        break;
    }
}

void CVehicle::StopCommand()
{
    // The base class goes first, so InterruptMovement works on the state that it leaves behind.
    CScriptedActive::StopCommand();
    InterruptMovement();
}

// Movement helpers.

int32_t CVehicle::InterpolateOrPlanStep()
{
    const int32_t move = GetMovementClass();
    if (move == 40)
        return InterpolateFreeStep() ? 1 : 0;
    if (move == 24 || move == 32) {
        if (InterpolateAirStep())
            return 1;
        PlanAirStep();
        return 0;
    }
    if (InterpolateGroundStep())
        return 1;
    PlanGroundStep();
    return 0;
}

// Unlike InterpolateOrPlanStep, this also answers 1 when a fresh step has just been planned, so 0
// means that the vehicle has come to rest.
int32_t CVehicle::StepMove()
{
    if (InterpolateOrPlanStep())
        return 1;
    return (flags & kVehicleMoving) ? 1 : 0;
}

void CVehicle::TurnTo(uint8_t facing)
{
    SetMoveGoal(position.x >> 8, position.y >> 8, -1, facing, 255, -1);
    // A vehicle in motion just gets the new goal; the plan that follows its current step picks it
    // up. One at rest needs a step planned now.
    if (!(flags & kVehicleMoving)) {
        if (IsFlyer())
            PlanAirStep();
        else
            PlanGroundStep();
    }
}

void CVehicle::TurnAndLand(uint8_t facing, uint16_t height)
{
    // Ground vehicles have no landing, so they turn and the height is ignored.
    if (!IsFlyer()) {
        TurnTo(facing);
        return;
    }
    SetMoveGoal(position.x >> 8, position.y >> 8, 1, facing, 255, -1);
    landingHeight = height;
    flags |= kVehicleLandingHeight;
    PlanAirStep();
}

// The update.

void CVehicle::UpdateAnimation()
{
    switch (GetAnimationKind()) {
    case 3:
        // The byte wraps at 256, so adding 2 an update makes a full turn in 128 updates.
        if ((flags & kVehicleMoving) || altitudeQueue != 0)
            orientation[0] = uint8_t(orientation[0] + 2);
        break;
    case 2: {
        rotorPhase = uint8_t(rotorPhase + rotorSpeed / 6);
        // Picks one of four frames by speed, spaced 8 apart. At speed 100 the phase grows by 16
        // and the frame value is 2 * 8 = 16.
        const int32_t i = rotorSpeed > 108 ? 3 : rotorSpeed > 96 ? 2 : rotorSpeed > 84 ? 1 : 0;
        animation[0] = uint8_t(8 * i);
        break;
    }
    case 4:
        // Flips between two frames on each update, moving or not.
        animation[0] = uint8_t(animation[0] ^ 0x10);
        break;
    default:
        break;
    }
    // Everything below winds down a vehicle that is not moving or turning: the lean returns to
    // zero and the rotor slows.
    if (commandState == kVehicleStateMoving || commandState == kVehicleStateTurning)
        return;
    const bool flyer = IsFlyer();
    if (flyer || VehicleRecordWord(*this, kLeanModeWord) == 2) {
        if (lean > 0)
            --lean;
        else if (lean < 0)
            ++lean;
        // The lean shrinks by one an update for all vehicles that get here, but it reaches the
        // orientation only under these conditions. A flyer without lean mode 2 needs more than 15
        // in altitudeQueue and an animation kind other than 3.
        if (!flyer || (GetAnimationKind() != 3 && altitudeQueue > 15) || VehicleRecordWord(*this, kLeanModeWord) == 2)
            orientation[2] = uint8_t(lean);
    }
    // Loses one unit of speed an update until it is down to stepEndFrame.
    if (GetAnimationKind() == 2 && rotorSpeed > stepEndFrame)
        --rotorSpeed;
}

// Animation runs first, even on ticks that the base class then claims by answering non-zero.
// Movement is handled only when the base class leaves the tick free.
int32_t CVehicle::Update()
{
    try {
        BeforeUpdate();
        UpdateAnimation();
        if (CScriptedActive::Update())
            return 1;
        return UpdateByState();
    } catch (const CVehicleFault& fault) {
        // A fault thrown anywhere in this update removes this one vehicle and the game goes on.
        // Other exception types pass through to the caller.
        LeaveGameAfterFault(fault.what());
        return 1;
    }
}

void CVehicle::CheckStandsInWorld() const
{
    // Without a player or world there are no bounds to compare with, and a vehicle off the map is
    // not checked.
    const CWorld* world = player ? player->GetWorld() : nullptr;
    if ((flags & kGameObjectOnMap) && world && !world->Contains(position.x >> 8, position.y >> 8))
        throw CVehicleFault("it stands outside its world");
}

// Answers 1 when the state is one of the vehicle's own and has used the tick, 0 for the rest.
int32_t CVehicle::UpdateByState()
{
    // Checked before the movement code, which uses the position to reach map cells.
    if (commandState >= kVehicleStateMoving && commandState <= kVehicleStateDockStopped)
        CheckStandsInWorld();
    switch (commandState) {
    case kVehicleStateMoving:
    case kVehicleStateTurning: {
        if (InterpolateOrPlanStep())
            return 1;
        // Inside a building the vehicle keeps its moving state at the end of a step instead of
        // going idle.
        if (flags & kVehicleInBuilding)
            return 1;
        // Keeps the state if the planner started another step; otherwise the goal is reached or
        // blocked and the vehicle goes idle.
        SetStateAndRun((flags & kVehicleMoving) ? commandState : kCommandStateIdle);
        return 1;
    }
    case kVehicleStateLanding:
    case kVehicleStateLandingStopped:
        if (StepMove())
            return 1;
        // The landing height applied to this landing alone; left set, it would carry over into the
        // next flight.
        if (IsFlyer())
            ClearLandingHeight();
        // Both landing states finish the descent. Only the uninterrupted one goes on to wait for
        // service; the stopped one goes idle.
        if (commandState == kVehicleStateLanding) {
            dockWait = kDockWaitTicks;
            SetStateAndRun(kVehicleStateDocked);
        } else {
            SetHold(1);
            SetStateAndRun(kCommandStateIdle);
        }
        return 1;
    case kVehicleStateDocked: {
        // Uses up kDockWaitTicks updates before looking for the centre, so the lookup is not made
        // on each tick.
        if (dockWait > 0) {
            --dockWait;
            return 1;
        }
        CMapObject* centre = nullptr;
        // Looked up anew after each wait, because the centre may have been destroyed or replaced
        // meanwhile.
        GetObjectAtCell(position.x >> 8, position.y >> 8, (position.z >> 13) & 7, centre);
        const bool isCentre = centre && IsKindOf(centre->GetClassId(), 0x10101) &&
                              GetCurrentBuildingKind(*centre) == kSupplyCentreBuildingType;
        // Three outcomes: a serving centre services the vehicle and releases it to idle, one that
        // is not serving makes it wait another round, and without a centre it goes idle
        // unserviced.
        if (isCentre && IsSupplyCentreServing(*centre)) {
            ServiceVehicleAtSupplyCentre(*centre, *this);
            SetHold(1);
            commandState = kCommandStateIdle;
        } else if (isCentre) {
            dockWait = kDockWaitTicks;
            commandState = kVehicleStateDocked;
        } else {
            SetHold(1);
            commandState = kCommandStateIdle;
        }
        ReleaseRef(centre);
        return 1;
    }
    // An interrupted wait ends here without service, one update after InterruptMovement or
    // ProcessCommand set the state.
    case kVehicleStateDockStopped:
        SetHold(1);
        SetStateAndRun(kCommandStateIdle);
        return 1;
    default:
        return 0;
    }
}

// The pointer shapes.

void CVehicle::FillModeTable(CModeTable& table)
{
    const int32_t w128 = VehicleRecordWord(*this, 128 / 4);
    const int32_t w140 = VehicleRecordWord(*this, 140 / 4);
    const int32_t w144 = VehicleRecordWord(*this, 144 / 4);
    const int32_t w148 = VehicleRecordWord(*this, 148 / 4);
    // A non-zero word 148 shuts this block out and installs its own entries further down, so the
    // two sets do not mix.
    if (w128 != 0 && w148 == 0) {
        for (int32_t entry : {1, 3, 6, 51})
            table.SetCounted(entry, 8);
        for (int32_t entry : {19, 21, 23, 24, 25, 44})
            table.SetCounted(entry, 9);
    }
    if (w140 != 0)
        table.SetCounted(4, 8);
    if (w144 != 0)
        table.SetCounted(5, 8);
    // Entries 4 and 5 may already be set by the blocks above, but with the same value 8, so the
    // order does not matter for them.
    if (w148 != 0) {
        for (int32_t entry : {1, 2, 3, 4, 5, 6, 51})
            table.SetCounted(entry, 8);
        table.SetCounted(44, 9);
    }
    if (equipmentFlags & 0x01)
        for (int32_t entry : {11, 12, 13, 17, 18, 48})
            table.SetCounted(entry, 15);
}

// Saved form.

bool CVehicle::Save(CStream& stream)
{
    // Fields are written bare, without names or lengths, so Load must read them in exactly this
    // order and with the same types. A member added here needs its twin there.
    if (!CScriptedActive::Save(stream))
        return false;
    VehiclePut(stream, goalCellX);
    VehiclePut(stream, goalCellY);
    VehiclePut(stream, goalFlags);
    VehiclePut(stream, landingHeight);
    VehiclePut(stream, pathQueue);
    VehiclePut(stream, altitudeQueue);
    VehiclePut(stream, savedPathQueue);
    VehiclePut(stream, routeGoalX);
    VehiclePut(stream, routeGoalY);
    VehiclePut(stream, makeWayCost);
    VehiclePut(stream, makeWayDirs);
    VehiclePut(stream, makeWayWait);
    VehiclePut(stream, stepTicks);
    VehiclePut(stream, stepTicksLeft);
    VehiclePut(stream, stepEnd.x);
    VehiclePut(stream, stepEnd.y);
    VehiclePut(stream, stepEnd.z);
    VehiclePut(stream, stepCurve);
    VehiclePut(stream, stepEndDir);
    VehiclePut(stream, curveStart);
    VehiclePut(stream, stepEndFrame);
    for (int16_t d : stepDelta)
        VehiclePut(stream, d);
    VehiclePut(stream, stepTurn);
    VehiclePut(stream, curveSpan);
    VehiclePut(stream, stepFrameDelta);
    VehiclePut(stream, lean);
    VehiclePut(stream, stepEndPitch);
    VehiclePut(stream, stepPitchDelta);
    VehiclePut(stream, rotorSpeed);
    VehiclePut(stream, rotorPhase);
    // Empty slots are written too, so the number of references in the stream is fixed and Load
    // needs no count.
    for (CGameObject* effect : engineEffects)
        WriteObjectRef(stream, effect);
    for (CGameObject* effect : trailEffects)
        WriteObjectRef(stream, effect);
    VehiclePut(stream, heightOffset);
    VehiclePut(stream, dockWait);
    VehiclePut(stream, reserved);
    WriteObjectRef(stream, assignedObject);
    // Write errors are not tested field by field; the stream remembers them and this one check
    // reports them.
    return StreamOk(stream);
}

bool CVehicle::Load(CStream& stream)
{
    // The base class part comes first in the stream, and nothing more is read if it fails.
    if (!CScriptedActive::Load(stream))
        return false;
    VehicleGet(stream, goalCellX);
    VehicleGet(stream, goalCellY);
    VehicleGet(stream, goalFlags);
    VehicleGet(stream, landingHeight);
    VehicleGet(stream, pathQueue);
    VehicleGet(stream, altitudeQueue);
    VehicleGet(stream, savedPathQueue);
    VehicleGet(stream, routeGoalX);
    VehicleGet(stream, routeGoalY);
    VehicleGet(stream, makeWayCost);
    VehicleGet(stream, makeWayDirs);
    VehicleGet(stream, makeWayWait);
    VehicleGet(stream, stepTicks);
    VehicleGet(stream, stepTicksLeft);
    VehicleGet(stream, stepEnd.x);
    VehicleGet(stream, stepEnd.y);
    VehicleGet(stream, stepEnd.z);
    VehicleGet(stream, stepCurve);
    VehicleGet(stream, stepEndDir);
    VehicleGet(stream, curveStart);
    VehicleGet(stream, stepEndFrame);
    for (int16_t& d : stepDelta)
        VehicleGet(stream, d);
    VehicleGet(stream, stepTurn);
    VehicleGet(stream, curveSpan);
    VehicleGet(stream, stepFrameDelta);
    VehicleGet(stream, lean);
    VehicleGet(stream, stepEndPitch);
    VehicleGet(stream, stepPitchDelta);
    VehicleGet(stream, rotorSpeed);
    VehicleGet(stream, rotorPhase);
    // Objects are read through the counted helper, so each slot ends up holding a reference that
    // the destructor or Detach gives back.
    for (CGameObject*& effect : engineEffects)
        VehicleReadCounted(stream, effect);
    for (CGameObject*& effect : trailEffects)
        VehicleReadCounted(stream, effect);
    VehicleGet(stream, heightOffset);
    VehicleGet(stream, dockWait);
    VehicleGet(stream, reserved);
    VehicleReadCounted(stream, assignedObject);
    // A vehicle is never its own effect or assigned object; the reference to itself goes with the refusal.
    for (CGameObject** slot : {&assignedObject, &engineEffects[0], &engineEffects[1], &trailEffects[0],
                               &trailEffects[1]})
        if (*slot == this) {
            // A self reference would keep the vehicle's count from ever reaching zero. The refusal
            // is reported through the stream's state, not through the return value, which stays
            // true.
            ReleaseRef(std::exchange(*slot, nullptr));
            FailStream(stream);
        }
    // The stamp and the route regions are not part of the saved form, so a loaded vehicle starts
    // with them cleared.
    makeWayStamp = 0;
    routeRegions.RemoveAll();
    return true;
}

namespace {

// What the map objects and grids read of vehicles.
const bool kReadersInstalled = [] {
    // Runs during static initialisation and hands over plain functions, so map code can ask about
    // vehicles without knowing the class.
    VehicleReaders readers;
    readers.bank = [](CGameObject& object) {
        // The readers accept any object: the cast gives null for one that is not a vehicle, and
        // the answer is then 0 or false, or nothing is done.
        auto* vehicle = dynamic_cast<CVehicle*>(&object);
        return vehicle ? uint8_t(vehicle->lean) : uint8_t(0);
    };
    readers.isMoving = [](CGameObject& object) {
        auto* vehicle = dynamic_cast<CVehicle*>(&object);
        return vehicle && (vehicle->flags & kVehicleMoving) != 0;
    };
    readers.clearStamp = [](CGameObject& object) {
        if (auto* vehicle = dynamic_cast<CVehicle*>(&object))
            vehicle->makeWayStamp = 0;
    };
    readers.isInAltitudeRange = [](CGameObject& object, int32_t level) {
        auto* vehicle = dynamic_cast<CVehicle*>(&object);
        return vehicle && vehicle->IsInAltitudeRange(level) != 0;
    };
    SetVehicleReaders(readers);
    return true;
}();

} // namespace

// Called from the constructor to tie the class to kReadersInstalled, whose initialiser does the
// installing. Calling it again installs nothing more.
void CVehicle::KeepReaders()
{
    (void)kReadersInstalled;
}
