// CVehicle: the moving unit (ground vehicles, ships and fliers). A scripted object that adds the state of its
// movement over the cell grid, the movement commands scripts give it (move, turn, stop, descend, land on a
// supply centre) with their command states, a per-tick update that hands each step to the locomotion, and its
// side of saving, registering on the grid and leaving it.
//
// The locomotion itself (ground steps, route following, air steps) lives in vehicle_steps.cpp; until it is
// built there, a vehicle plans no steps: every move it is given ends where it stands.
#pragma once
#include "foundation/array.h"
#include "vehicles/scripted_active.h"

#include <cstdint>
#include <stdexcept>

class CModeTable;

// What an explicit check inside a vehicle's update raises; the update takes the vehicle out of the game.
class CVehicleFault : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum : uint32_t {
    kVehicleClassId = 0xC00101,
    // Flags of the object flags word that vehicles use.
    kVehicleFlag10 = 0x10,
    kVehicleFlag20 = 0x20,
    kVehicleMoving = 0x1000,
    kVehicleCrossing = 0x2000,
    kVehicleMakeWayWait = 0x4000,
    kVehicleMakeWayDone = 0x8000,
    kVehicleMakingWay = 0x10000,
    kVehicleInBuilding = 0x20000,
    kVehicleLanded = 0x40000,
    kVehicleHopping = 0x80000,
    kVehicleLandingHeight = 0x200000,
    kVehicleHeldByOrder = 0x1000000,
};

// Command states of a vehicle after the base's idle (0) and waiting (1).
enum : int32_t {
    kVehicleStateMoving = 2,
    kVehicleStateTurning = 3,
    kVehicleStateLanding = 4,
    kVehicleStateLandingStopped = 5,
    kVehicleStateDocked = 6,
    kVehicleStateDockStopped = 7,
};

// Commands 2 to 12 of a vehicle.
enum : uint16_t {
    kVehicleCommandMove = 2,
    kVehicleCommandLastMove = 8,
    kVehicleCommandTurn = 9,
    kVehicleCommandStop = 10,
    kVehicleCommandDescend = 11,
    kVehicleCommandLandOnSupplyCentre = 12,
};

constexpr int32_t kSupplyCentreBuildingType = 8;
constexpr int32_t kDockWaitTicks = 20;

class CVehicle : public CScriptedActive
{
public:
    CVehicle();
    ~CVehicle() override;

    uint32_t GetClassId() const override { return kVehicleClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    bool InitFromType(int32_t typeId) override;
    int32_t MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t flags) override;
    void Detach() override;
    void ForgetObject(CWorld* world) override;
    void RemoveFromMap(int32_t mode) override;
    // IsFlyer and IsLandedFlyer.
    int32_t IsAirborne() override { return IsFlyer() ? 1 : 0; }
    int32_t IsAirborneAndIdle() override { return IsLandedFlyer() ? 1 : 0; }
    int32_t Relocate(int32_t x, int32_t y, int32_t layer, uint8_t direction) override;
    void RegisterObjectId() override;
    // GetTopHeight: z plus twice the height offset, as 16-bit values.
    int32_t GetBaseHeight() override;
    void ShowOnMinimap(int32_t on) override;
    void Suspend() override;
    void ChangePlayer(CWorldPlayer* newOwner) override;
    int32_t Update() override;
    int32_t ProcessCommand() override;
    void StopCommand() override;
    // Holding also turns a standing vehicle's cell from 2 to 3 (and back unless held by order).
    void SetHold(int32_t release) override;

    // The pointer shapes of the hover situations for a selected vehicle.
    virtual void FillModeTable(CModeTable& table);
    // Called first by Update; no class fills it.
    virtual void BeforeUpdate() {}

    // Script notifications: functions 0 to 5 of the vehicle's script.
    int32_t NotifyScript0() { return CallScriptFunction(0); }
    int32_t NotifyAmmunitionHalf(int32_t weapon) { return CallScriptWords(1, {weapon}); }
    int32_t NotifyAmmunitionReserve(int32_t weapon) { return CallScriptWords(2, {weapon}); }
    int32_t NotifyTargetFound(int32_t weapon, CGameObject* target);
    int32_t NotifyFiringStopped(int32_t weapon) { return CallScriptWords(4, {weapon, 1}); }
    int32_t NotifyValue(int32_t value) { return CallScriptWords(5, {value}); }

    bool IsFlyer() const;
    bool IsLandedFlyer() const { return IsFlyer() && !(flags & kVehicleMoving) && altitudeQueue == 0; }
    int32_t GetAnimationKind() const;
    int32_t GetMovementClass() const;
    // The type's time to cross a cell of a terrain class (0 cannot enter).
    int32_t GetTerrainTime(int32_t terrainClass) const;

    // Movement operations the subclasses use.
    // One step of the movement class's locomotion: 1 while a step is still being interpolated, else the next
    // step is planned (free movement plans none) and 0 answered.
    int32_t InterpolateOrPlanStep();
    // The same, then 1 while the vehicle is still moving.
    int32_t StepMove();
    void TurnTo(uint8_t facing);
    void TurnAndLand(uint8_t facing, uint16_t height);
    void ClearLandingHeight() { flags &= ~kVehicleLandingHeight; }

    // The locomotion (vehicle_steps.cpp).
    void SetMoveGoal(int32_t x, int32_t y, int32_t levelOrLayer, int32_t facing, int32_t options, int32_t limit);
    void StopAtNextCell();
    // 1 while a step runs.
    int32_t InterpolateGroundStep();
    void PlanGroundStep();
    int32_t InterpolateAirStep();
    void PlanAirStep();
    int32_t InterpolateFreeStep();
    // Altitude levels a flier holds over cells (current and along its queued path).
    void ReserveAltitudeLevels();
    void ReleaseAltitudeLevels();

    void SetAssignedObject(CGameObject* object);
    CGameObject* GetAssignedObject() const { return assignedObject; }

    // Fields, in order after those of the scripted object.
    uint8_t goalCellX = 0;
    uint8_t goalCellY = 0;
    uint16_t goalFlags = 0;
    uint16_t landingHeight = 0;
    uint64_t pathQueue = 0;
    uint64_t savedPathQueue = 0;
    uint64_t altitudeQueue = 0;
    CObjectArray routeRegions;
    uint8_t routeGoalX = 0;
    uint8_t routeGoalY = 0;
    uint16_t makeWayStamp = 0; // not saved
    int16_t makeWayCost = 0;
    uint8_t makeWayDirs = 0;
    uint16_t makeWayWait = 0;
    uint16_t stepTicks = 0;
    uint16_t stepTicksLeft = 0;
    CPoint3 stepEnd;
    uint8_t stepCurve = 0;
    uint8_t stepEndDir = 0;
    uint8_t curveStart = 0;
    uint8_t stepEndFrame = 0;
    int16_t stepDelta[3] = {};
    int8_t stepTurn = 0;
    int8_t curveSpan = 0;
    int8_t stepFrameDelta = 0;
    int8_t lean = 0;
    uint8_t stepEndPitch = 0;
    int8_t stepPitchDelta = 0;
    uint8_t rotorSpeed = 0;
    uint8_t rotorPhase = 0;
    CGameObject* engineEffects[2] = {}; // counted
    CGameObject* trailEffects[2] = {};  // counted
    int16_t heightOffset = 0;
    uint8_t dockWait = 0;
    uint32_t reserved = 0;
    CGameObject* assignedObject = nullptr; // counted

protected:
    int32_t CallScriptWords(uint32_t function, std::initializer_list<int32_t> values);
    // The running movement stops: moving and turning stop at the next cell, a landing finishes its step, a dock
    // wait is interrupted.
    void InterruptMovement();
    void StartCommand();
    // Drops the vehicle's grid entries: a flier's altitude levels, a ground vehicle's cell occupancy.
    void WithdrawGridEntries();
    // Takes the vehicle out of the game after its update failed.
    void LeaveGameAfterFault(const char* why);
    void JoinPlayerLists(int32_t how);
    void LeavePlayerLists(int32_t how);
    void StopEffects();
    static void KeepReaders();
    void UpdateAnimation();
    int32_t UpdateByState();
    // Raises a fault when the vehicle stands on the grid outside its side's world.
    void CheckStandsInWorld() const;
};

// Terrain class of a cell kind 0 to 15; 255 for cells no vehicle enters.
int32_t TerrainClassOfKind(int32_t kind);
// The cell kind of a cell on a layer: the low four bits of the cell word on layer 0; on a higher layer 0 when
// the layer is open there, else 15.
int32_t CellKindAt(int32_t x, int32_t y, int32_t layer);
