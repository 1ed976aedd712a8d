// CVehicle: the moving unit (ground vehicles, ships and fliers). A scripted object that adds the state of its
// movement over the cell grid, the movement commands scripts give it (move, turn, stop, descend, land on a
// supply centre) with their command states, a per-tick update that hands each step to the locomotion, and its
// side of saving, registering on the grid and leaving it.
//
// Ground steps live in ground_steps.cpp, placing on the grid in vehicle_placement.cpp, route following and making
// way in route_following.cpp, make_way.cpp and step_estimate.cpp, air steps in air_locomotion.cpp and its
// neighbours, the script interface in vehicle_script_interface.cpp.
#pragma once
#include "foundation/array.h"
#include "vehicles/scripted_active.h"
#include "world/path_regions.h"

#include <cstdint>
#include <initializer_list>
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
    kVehicleInPlatoon = 0x400000,
    kVehicleHeldByOrder = 0x1000000,
};

// The path queue: up to 18 directions of three bits from bit 0, bit 57 the queue reaches the goal, bit 58 the
// vehicle made it itself, the count in bits 59-63.
constexpr uint64_t kPathReachesGoal = uint64_t(1) << 57;
constexpr uint64_t kPathOwn = uint64_t(1) << 58;
constexpr int kPathCountShift = 59;
inline int32_t PathCount(uint64_t queue)
{
    return int32_t(queue >> kPathCountShift);
}
inline int32_t PathDirection(uint64_t queue)
{
    return int32_t(queue & 7);
}
// Drops the first direction when there is one, keeping bits 57 and 58.
uint64_t PopPath(uint64_t queue);
// What a ground search costs by occupancy: free, moving, standing, holding; buildings and beyond are walls.
extern const uint16_t kOccupancyCosts[8];
// A path search's answer in the queue's form: at most 18 directions, bit 58 clear; the reaching bit goes when
// the step that reached the goal had to be cut.
uint64_t QueueFromSearch(uint64_t steps);
// A queue of directions (at most 18) with the given flag bits.
uint64_t MakePath(std::initializer_list<int32_t> directions, uint64_t bits = 0);

// Codes of the route follower besides directions 0-7 and waits (negative tick counts).
constexpr int32_t kRouteArrived = int32_t(0x80000000);
constexpr int32_t kRouteHalt = int32_t(0x80000001);
// Inside the route follower: no answer yet, go on with the next step of the decision.
constexpr int32_t kRouteContinue = int32_t(0x80000010);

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
    CVehicle* AsVehicle() override { return this; }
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
    CPoint3& GetTopPosition(CPoint3& out) override;
    // Writes the cell's occupancy on the layer; with updateHeight the cell's top height follows (the vehicle's
    // height there plus its height offset, or the empty cell's height for state 0).
    void SetCellOccupancy(int32_t state, int32_t x, int32_t y, int32_t layer, int32_t updateHeight) override;
    // Flying vehicles do not join their side's building scan.
    void RegisterWithPlayer() override;
    void Suspend() override;
    void ChangePlayer(CWorldPlayer* newOwner) override;
    int32_t Update() override;
    int32_t ProcessCommand() override;
    void StopCommand() override;
    // Holding also turns a standing vehicle's cell from 2 to 3 (and back unless held by order).
    void SetHold(int32_t release) override;

    // Placing (vehicle_placement.cpp). A vehicle a building has just produced, at the building's exit.
    virtual void PlaceAt(const CPoint3& point, uint8_t direction, int32_t setGoal);
    // When the goal is the building's entrance, or that of a passage linked to it, the goal becomes the point.
    virtual void RedirectGoalFromBuilding(CGameObject& building, const CPoint3& point);
    // Drives out of the building it stands in towards the point: the point's cell becomes the goal and the route
    // follower asks the building's entry rule for each step until the building lets it go.
    void LeaveBuilding(const CPoint3& point);
    virtual void JoinPlayerList(CGameObject* building, int32_t done);
    // The centre of the stop cell; z the own z standing, else the ground there with the layer bits.
    virtual void GetStopPoint(CPoint3& out);
    // 1 when the point is in the vehicle's cell on its layer, or in the cell it is crossing into.
    virtual int32_t IsAtCellOf(const CPoint3& point);
    virtual uint8_t GetRotorPhase() { return rotorPhase; }

    // The pointer shapes of the hover situations for a selected vehicle.
    virtual void FillModeTable(CModeTable& table);
    // Called first by Update; no class fills it.
    virtual void BeforeUpdate() {}
    // A vehicle put onto the map standing still (new, loaded or transported units).
    virtual void PlaceInWorld(const CPoint3& point, uint8_t direction, CWorldPlayer* owner);

    // Script notifications: functions 0 to 5 of the vehicle's script.
    int32_t NotifyScript0() { return CallScriptFunction(0); }
    int32_t NotifyAmmunitionHalf(int32_t weapon) { return CallScriptWords(1, {weapon}); }
    int32_t NotifyAmmunitionReserve(int32_t weapon) { return CallScriptWords(2, {weapon}); }
    int32_t NotifyTargetFound(int32_t weapon, CGameObject* target);
    int32_t NotifyFiringStopped(int32_t weapon, int32_t reason) { return CallScriptWords(4, {weapon, reason}); }
    // A weapon that ends firing at its target (gone, out of reach or angle for too long, out of ammunition) tells
    // the script which weapon and why, so that the unit can choose again.
    int32_t OnFireEnded(CGameObject* weapon, int32_t reason) override
    {
        return NotifyFiringStopped(GetWeaponIndex(weapon), reason);
    }
    int32_t NotifyValue(int32_t value) { return CallScriptWords(5, {value}); }
    // What the active object hears (a hit by an enemy, a weapon's ammunition at half or below its reserve, a
    // target a weapon found by itself) goes to the script; its answer to a found target refuses it when nonzero.
    int32_t OnAttacked() override { return NotifyScript0(); }
    int32_t OnAmmunitionLow(CGameObject* weapon) override { return NotifyAmmunitionHalf(GetWeaponIndex(weapon)); }
    int32_t OnAmmunitionOut(CGameObject* weapon) override { return NotifyAmmunitionReserve(GetWeaponIndex(weapon)); }
    int32_t RefuseTarget(CGameObject* weapon, CGameObject* target) override
    {
        return NotifyTargetFound(GetWeaponIndex(weapon), target);
    }

    bool IsFlyer() const;
    bool IsLandedFlyer() const { return IsFlyer() && !(flags & kVehicleMoving) && altitudeQueue == 0; }
    int32_t GetAnimationKind() const;
    int32_t GetMovementClass() const;
    // The type's entry for a terrain class (0 cannot enter).
    int32_t GetTypeTerrainTime(int32_t terrainClass) const;
    // The ticks factor of one unit of motion over a terrain class at a cell: the type's entry, slower in the
    // dark with the lights off, underground, in heavy weather and, for fliers, in strong wind; 0 cannot enter.
    int32_t GetTerrainTime(int32_t terrainClass, int32_t x, int32_t y, int32_t layer);
    // The weapons among the equipment (slots in order, each followed by its own slot 0): the n-th, or none.
    CGameObject* GetWeapon(int32_t n);
    // Its index in that order; 0 when it is not among them.
    int32_t GetWeaponIndex(CGameObject* weapon);

    // Movement operations the subclasses use.
    // One step of the movement class's locomotion: 1 while a step is still being interpolated, else the next
    // step is planned (free movement plans none) and 0 answered.
    int32_t InterpolateOrPlanStep();
    // The same, then 1 while the vehicle is still moving.
    int32_t StepMove();
    void TurnTo(uint8_t facing);
    void TurnAndLand(uint8_t facing, uint16_t height);
    void ClearLandingHeight() { flags &= ~kVehicleLandingHeight; }

    // The locomotion (vehicle_steps.cpp, ground_steps.cpp).
    void SetMoveGoal(int32_t x, int32_t y, int32_t levelOrLayer, int32_t facing, int32_t options, int32_t limit);
    // The cell where the vehicle can stop and its facing; 1 when the reservation of the next cell can be dropped.
    int32_t GetStopCell(int32_t& x, int32_t& y, int32_t& layer, uint8_t& facing);
    void StopAtNextCell(int32_t& x, int32_t& y, int32_t& layer, uint8_t& facing);
    void StopAtNextCell();
    // 1 while the vehicle is crossing into cell (x, y) on the layer.
    int32_t IsOnCell(int32_t x, int32_t y, int32_t layer);
    // 1 while a step runs; 0 when there is none or it has just ended.
    int32_t InterpolateGroundStep();
    // 1 when the new step lasts at least one tick.
    int32_t PlanGroundStep();
    // The next direction for the step planner, or a code (arrived, halt, a wait of -n ticks).
    int32_t NextGroundDirection(int32_t x, int32_t y, int32_t layer, int32_t atBorder);
    // Replaces pair 0 (engine) or 1 (trail) by emitters of the type at two mesh points (49: the own position).
    void SetEffectPair(int32_t pair, int32_t type, int32_t pointA, int32_t pointB, int32_t plain, int32_t extraBit);
    void LeaveTrackPrint(int32_t kind, int32_t x, int32_t y, int32_t layer);
    // 1 while a step runs, 0 when it has ended or there is none.
    int32_t InterpolateAirStep();
    // 1 when the new step lasts at least one tick.
    int32_t PlanAirStep();
    int32_t InterpolateFreeStep();
    // Where a step stands with c of its n ticks left (its curve through the cell or its straight line), and the
    // facing there; the height is left to the caller.
    CPoint3 StepPointAt(int32_t c, int32_t n, uint8_t& direction) const;
    // Altitude levels a flier holds over cells (current and along its queued path).
    void ReserveAltitudeLevels();
    // Releases them, except levels another flier in the same cell holds too.
    void ReleaseAltitudeLevels();

    void SetAssignedObject(CGameObject* object) override;
    CGameObject* GetAssignedObject() const { return assignedObject; }

    // ---- Route following, making way and the script interface ----
    // Ticks until the vehicle has walked the first count of the packed directions (3 bits each), simulated on
    // copies of its step fields, plus 1.
    int32_t EstimateStepTicks(int32_t count, uint64_t directions);
    // Asks the vehicle in the cell to make way for this one, which wants to go on in the direction; the queue is
    // this vehicle's route after that cell and the depth how far the blocker may push others. A wait (negative
    // ticks) for this vehicle.
    int32_t AskToMakeWay(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t depth, uint64_t queue);
    // The cheapest way out of its cell for a vehicle that walks the queue, in ticks; -1 when it cannot make way.
    int32_t ComputeMakeWayCost(int32_t depth, uint64_t queue, int32_t levelMargin);
    // Steps aside in the direction the cost chose; the ticks until it has left its cell, plus 1.
    int32_t MakeWay(int32_t cost, int32_t askerDirection);
    // The flying side of making way: climbing out of the way of a flier below (air_landing.cpp).
    int32_t ComputeAirMakeWayCost(int32_t depth, uint64_t queue, int32_t levelMargin);
    int32_t AirMakeWay(int32_t cost, int32_t askerDirection);

    // The script interface.
    void MoveTo(int32_t x, int32_t y, int32_t z) override;
    void MoveToAndHold(int32_t x, int32_t y, int32_t z) override;
    void MoveLowTo(int32_t x, int32_t y, int32_t z) override;
    void MoveLowToAndHold(int32_t x, int32_t y, int32_t z) override;
    void MoveHighTo(int32_t x, int32_t y, int32_t z) override;
    void MoveHighToAndHold(int32_t x, int32_t y, int32_t z) override;
    void MoveHighToOnce(int32_t x, int32_t y, int32_t z) override;
    void MoveHighToWithLimit(int32_t x, int32_t y, int32_t z, int32_t limit) override;
    void MoveToObject(CGameObject* object) override;
    void Stop() override;
    void Descend() override;
    void TurnToFacing(int32_t facing) override;
    void LandOnSupplyCentre() override;
    int32_t IsMoving() override { return (flags & kVehicleMoving) ? 1 : 0; }
    int32_t IsAtSupplyCentre() override;
    // The stop cell into the session's shared record; x answered, the rest read from the record.
    virtual int32_t GetStopCellX();
    virtual int32_t GetStopCellY();
    virtual int32_t GetStopCellLayer();
    virtual int32_t GetStopCellFacing();
    void SetLightMode(int32_t mode) override;
    int32_t CanStandAt(int32_t x, int32_t y, int32_t z) override;
    void RequestSupplyByScript() override;
    int32_t GetWeaponCount() override;
    int32_t GetWeaponStateOf(int32_t weapon) override;
    int32_t GetWeaponTurn(int32_t weapon) override;
    using CActive::GetWeaponRange;
    int32_t GetWeaponRange(int32_t weapon) override;
    void FireAt(int32_t weapon, CGameObject* object, int32_t value) override;
    void FireAtPoint(int32_t weapon, int32_t x, int32_t y, int32_t z, int32_t value) override;
    int32_t TestRange(int32_t weapon, CGameObject* object) override;
    int32_t TestRangeAtPoint(int32_t weapon, int32_t x, int32_t y, int32_t z) override;
    void SetWeaponMode(int32_t weapon, int32_t mode) override;
    void StopFiring(int32_t weapon) override;
    int32_t IsWeaponFlag0(int32_t weapon) override;
    int32_t IsWeaponFlag1(int32_t weapon) override;
    int32_t HasEquipmentMode0() override { return HasEquipmentMode(0); }
    int32_t HasEquipmentMode1() override { return HasEquipmentMode(1); }
    int32_t HasEquipmentMode2() override { return HasEquipmentMode(2); }
    int32_t HasEquipmentMode3() override { return HasEquipmentMode(3); }
    void PlayResponse(int32_t kind) override;
    int32_t GetDirectionTo(CGameObject* object) override;
    int32_t GetDirectionToCell(int32_t x, int32_t y, int32_t z) override;
    int32_t GetWeaponTurnTo(int32_t weapon, CGameObject* object) override;
    int32_t GetWeaponTurnToCell(int32_t weapon, int32_t x, int32_t y, int32_t z) override;
    int32_t GetWeaponValue(int32_t weapon) override;
    void SetHeldByOrder(int32_t release) override;
    int32_t IsNotHeld() override;
    int32_t FindSupplyCentreExit() override;
    int32_t GetSupplyCentreExitX() override;
    int32_t GetSupplyCentreExitY() override;
    int32_t GetSupplyCentreExitLayer() override;
    int32_t GetSupplyCentreEntryX() override;
    int32_t GetSupplyCentreEntryY() override;
    int32_t GetSupplyCentreEntryLayer() override;
    int32_t IsOnServingSupplyCentre() override;
    int32_t IsServingSupplyCentreAt(int32_t x, int32_t y, int32_t z) override;

    // Route following helpers.
    int32_t RoutePlane() const;
    int32_t FollowRoute(int32_t x, int32_t y, int32_t layer, int32_t atBorder, bool valid);
    int32_t SearchRoute(int32_t x, int32_t y, int32_t layer, int32_t nx, int32_t ny, int32_t o, bool valid);
    int32_t ReserveStep(int32_t nx, int32_t ny, int32_t layer, int32_t d);
    bool DiagonalCrossed(int32_t x, int32_t y, int32_t layer, int32_t d);
    bool QueueEndsInCrowd(int32_t x, int32_t y, int32_t layer);
    int32_t BlockedRule(int32_t x, int32_t y, int32_t layer, int32_t nx, int32_t ny, int32_t o, int32_t atBorder);
    int32_t EntryAnswer(int32_t answer);
    int32_t FollowBuildingRule(int32_t x, int32_t y, int32_t layer);
    int32_t RouteOccupancy(int32_t x, int32_t y, int32_t layer) const;
    // Forgets the route's queued steps (keeping the route as the saved one): the vehicle halts where it is.
    void DropQueuedSteps();
    // Whether the cell's terrain lets this vehicle (or its platoon) in.
    bool CanEnterTerrainAt(int32_t x, int32_t y, int32_t layer) const;
    void SetRouteOccupancy(int32_t x, int32_t y, int32_t layer, int32_t value);
    // The vehicle standing in a cell on a layer, or none (no reference held).
    static CVehicle* VehicleInCell(int32_t x, int32_t y, int32_t layer);
    void RememberMakeWayAsker(CGameObject* asker);
    // The vehicle that asked this one to make way is let go on; 0, or a wait while it still moves.
    int32_t WakeMakeWayAsker(int32_t x, int32_t y, int32_t layer, int32_t atBorder);
    int32_t HasEquipmentMode(int32_t bit);
    // The chosen weapons of a script call: the one numbered, or all for a number below 0 where allowed.
    template <class Visit> void ForEachChosenWeapon(int32_t weapon, Visit&& visit);

    CGameObject* makeWayAsker = nullptr; // counted: the vehicle this one makes way for; not saved
    // ---- end of route following, making way and the script interface ----

    // Fields, in order after those of the scripted object.
    uint8_t goalCellX = 0;
    uint8_t goalCellY = 0;
    uint16_t goalFlags = 0;
    uint16_t landingHeight = 0;
    uint64_t pathQueue = 0;
    uint64_t savedPathQueue = 0;
    uint64_t altitudeQueue = 0;
    CRegionArray routeRegions; // entry 0 the region the vehicle stands in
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
    // Ground step helpers (ground_steps.cpp).
    void EnterCell(int32_t x, int32_t y, int32_t layer, int32_t kind);
    void StartTrail(int32_t kind, int32_t layer, int32_t previousKind, bool fromCell);
    void StartMoving(int32_t x, int32_t y, int32_t layer, int32_t kind);
    void StopMoving(int32_t x, int32_t y, int32_t layer, int32_t kind);
    void SetStepOccupancy(int32_t value, int32_t x, int32_t y, int32_t layer);
    // ---- Air locomotion (air_locomotion.cpp, air_route.cpp, air_level_plan.cpp, air_landing.cpp,
    // altitude_levels.cpp) ----
public:
    // The next direction of a flier, or a route code (arrived, halt, a wait of -n ticks), with the target height
    // in this cell and in the next.
    int32_t NextAirDirection(int32_t x, int32_t y, int32_t& height, int32_t& nextHeight, int32_t atBorder);
    // 8 at the landing level (ground cell reserved), 0 sinking one level, -20 when the level below cannot be taken,
    // halt over a building, or the answer of the vehicle below asked to make way.
    int32_t DescendToLand(int32_t x, int32_t y, int32_t& height);
    // 0 when the flier may hover at (x, y); else the cost of the best neighbour, written to x and y.
    int32_t FindHoverCell(int32_t depth, uint64_t queue, int32_t& x, int32_t& y, int32_t strict);
    // 1 when the flier is in the air and its band covers the 0-based level.
    int32_t IsInAltitudeRange(int32_t level) const;
    // Any step delta, turn (animation kinds but 3), frame change (kinds but 2) or curve span left.
    bool HasStepMotion() const;

protected:
    // The level plan along the queued path; the last planned cell (0: no further than the own cell).
    int32_t PlanAltitudeLevels(int32_t x, int32_t y, bool& ownCellFull);
    // The route and level steps of NextAirDirection after the goal test.
    int32_t FollowAirRoute(int32_t x, int32_t y, int32_t& height, int32_t& nextHeight, bool trace);
    // A new path toward the goal: the straight line, or the flood fill for the third trace of a call.
    void TraceAirRoute(int32_t x, int32_t y, int32_t trace);
    // Releases the levels held for the cells after the own one and keeps byte 0 of AltitudeQueue.
    void ReleasePlannedLevels(int32_t x, int32_t y);
    // Wakes the vehicle this flier made way for; 0 to go on, -20 while it cannot be woken.
    int32_t WakeMakeWayAsker(int32_t x, int32_t y);
    void EnterAirCell(int32_t x, int32_t y, int32_t layer);
    // ---- end of air locomotion ----
};

// Effect type words of a vehicle type record: engine, dust, wake, standing on water, track print.
enum : int {
    kEngineEffectWord = 40,
    kDustEffectWord = 42,
    kWakeEffectWord = 44,
    kStandEffectWord = 46,
    kPrintEffectWord = 48
};

// Terrain class of a cell kind 0 to 15; 255 for cells no vehicle enters.
int32_t TerrainClassOfKind(int32_t kind);
// The cell kind of a cell on a layer: the low four bits of the cell word on layer 0; on a higher layer 0 when
// the layer is open there, else 15.
int32_t CellKindAt(int32_t x, int32_t y, int32_t layer);

// ---- Air locomotion: altitude levels and the air grids (altitude_levels.cpp) ----
// Bit of the object flags word: a landed flier is climbing off the ground.
constexpr uint32_t kVehicleTakingOff = 0x100000;
// Levels are 0-based (0-14) here; AltitudeQueue stores them + 1.
constexpr int32_t kAltitudeLevels = 15;
// Sets or clears the bits min(from, to) - margin ... max(from, to) + margin (held to 0-14) of a cell's level mask.
void HoldAltitudeLevels(int32_t set, int32_t x, int32_t y, int32_t from, int32_t to, int32_t margin);
// Adds the levels beside the band whose 2 x margin + 1 levels around are free; changed gets bit 0 when it adds.
uint16_t WidenLevelBand(uint16_t band, uint16_t blocked, int32_t& changed, int32_t margin);
// The levels of the next cell with 2 x margin + 1 free levels around that the previous band reaches within
// step, the next cell's base lying rise levels higher.
uint16_t ReachableLevels(uint16_t previousBand, uint16_t blocked, int32_t rise, int32_t margin, int32_t step);
// The shortest run that starts in from, stays in through and ends in to (upwards first); 0 when none.
uint16_t ShortestLevelSpan(uint16_t from, uint16_t through, uint16_t to);
// The first of t, t + 1, t - 1, t + 2, ... (0-14) in the band; -1 for an empty band.
int32_t NearestLevel(uint16_t band, int32_t t);
// The levels a cell's floor and the fliers over it block.
uint16_t BlockedLevels(int32_t x, int32_t y);
// Twice the cell's flight base, the height of its lowest level.
int32_t FlightBaseHeight(int32_t x, int32_t y);
// The height of a 0-based level over a cell.
int32_t AltitudeLevelHeight(int32_t x, int32_t y, int32_t level);
// The band of the levels from one level to another (held to 0-14).
uint16_t LevelSpan(int32_t from, int32_t to);
// The AltitudeQueue byte of a planned cell: a rising cell is entered at its band's lowest level and left at its
// highest, any other the other way round.
uint8_t AltitudeByteOfBand(uint16_t band, bool rising);
// ---- end of air locomotion ----
