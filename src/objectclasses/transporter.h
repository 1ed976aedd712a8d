// CTransporter (class 0x4040101): the side's one unit transporter. It lands on a transport centre, takes the
// side's vehicles on board one by one through its door, flies off the map to another world for the campaign's
// travel time and unloads them at that world's transport centre. It also carries up to 5000 money between the
// accounts of two worlds. Orders 273 (unload), 274 (fly to a world), 275 (take money) and 276 (give money) reach
// it through ExecuteOrder.
//
// While it stands over a cell it holds altitude bands of the air level mask: from `altitudeBand` up to the top
// level, and while a vehicle drives in or out also the bands below it, so that the side's fliers keep clear.
//
// Type record (172 bytes): the hovering object's 132, then the capacity (132), the landing height (low half of
// 136) and four door frame ranges: driving in (140, 144), after driving in (148, 152), before driving out (156,
// 160) and after driving out (164, 168).
#pragma once
#include "foundation/array.h"
#include "objectclasses/hovering_object.h"
#include "objectclasses/service_craft_services.h"

#include <cstdint>

class CCommandList;
class COrder;
class CVehicle;
class CWorldPlayer;

// Steps inside the landed and unloading states.
enum : int32_t {
    kStepHatchOpening = 0,
    kStepHatchClosing = 1,
    kStepFull = 2,
    kStepWaiting = 3,
    kStepDoorIn = 4,
    kStepDriveIn = 5,
    kStepDoorInClose = 6,
    kStepUnloadWait = 7,
    kStepDoorOut = 8,
    kStepDriveOut = 9,
    kStepDoorOutClose = 10,
};

enum : uint16_t {
    kOrderUnloadTransporter = 273,
    kOrderTransporterFly = 274,
    kOrderTakeMoney = 275,
    kOrderGiveMoney = 276,
};

constexpr int32_t kTransporterMoneyLimit = 5000;

class CTransporter : public CActive40101
{
public:
    static constexpr uint32_t kClassId = 0x4040101;

    CTransporter();
    ~CTransporter() override;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void Detach() override;
    void ForgetObject(CWorld* world) override;
    void RemoveFromMap(int32_t mode) override;
    // Answers 1 in transit once the travel is over and the destination can take it; elsewhere the answer is
    // not used.
    int32_t Tick(int32_t tickFlags) override;
    void OnDestroy() override;
    void RegisterObjectId() override;
    // Where vehicles enter and leave it: its own position and direction, not rounded.
    void GetFirePosition(CPoint3& out, uint8_t& direction) override;
    int32_t ExecuteOrder(COrder* order) override;
    void FillCommandList(CCommandList& list);

    void DockAtTransportCenter(CGameObject& centre);
    void ExecuteMoveOrUnload(COrder* order);
    int32_t CanTakeCargo() const;
    // The transporter and its cargo change owner.
    void SetDestination(CWorldPlayer* part);
    // 1 when it was placed over the destination's transport centre, 0 when there is none to land at.
    int32_t ArriveAtDestination();
    int32_t LoadAnimationLength() const;

    // Flight and the grid.
    int32_t SetAltitudeBand(int32_t height);
    int32_t DescendToLand();
    int32_t ClimbAway();
    void ClearLandingColumn();
    CVehicle* FindVehicleToLoad();
    void FindUnloadPoint();
    void UnloadVehicle(CVehicle& vehicle);

    // Record values.
    int32_t Capacity() const;
    int32_t LandingHeight() const;
    int32_t RecordWordAt(int32_t byteOffset) const;

    // Fields, in order after those of the hovering object.
    int32_t altitudeBand = -1;
    int32_t lowerBandTop = -1;
    int32_t transporterState = kTransporterLanded;
    int32_t countdown = 0;
    int32_t animationSteps = 0;
    int8_t animationStep = 0;
    int32_t subState = kStepWaiting;
    COrder* pendingOrder = nullptr;      // counted
    CWorldPlayer* destination = nullptr; // not counted
    CObjectArray cargo;                  // counted
    CGameObject* loadingVehicle = nullptr; // counted
    CPoint3 unloadPoint;                   // cell x, cell y, layer
    int32_t holdsCellOccupancy = 0;
    int32_t money = 0;

private:
    void StepLanded();
    void StepUnloading();
    void ArriveLanded();
    void TakeOffDone();
    void StartDoor(int32_t firstOffset, int32_t lastOffset);
    // 1 while the door animation runs, 0 at its end.
    int32_t StepDoor();
    // Sets or clears bands from..to of the own cell.
    void MarkBands(int32_t from, int32_t to, bool set);
    void ReleaseLowerBands();
    // Gives back the bands and the cell occupancy it holds.
    void ReleaseGrid();
    void HoldVehicle(CGameObject& vehicle);
    void ReleaseHeldSlots();
    void RunPendingOrder();
    int32_t CellOccupancyHere() const;
    void SetCellOccupancyHere(int32_t value);
    bool AnyBandBelowTaken() const;
    void GiveBackUnitsLimit(CGameObject* vehicle);
};
