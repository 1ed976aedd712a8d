// CVehicle4C00101: the resource harvester. It lowers its tool on a cell that holds resources, digs load after
// load until it is full or the cell is empty, raises the tool and hands the loads over at the dock of its
// delivery building. Its script moves it and gives the dig (14) and deliver (15) commands, which the states
// 13 to 24 carry out.
#pragma once
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_kind_operations.h"
#include "world/point3.h"

#include <cstdint>

class CBuilding;
class CWorldPlayer;

enum : uint16_t {
    kHarvesterCommandDig = 14,
    kHarvesterCommandDeliver = 15,
};

enum : int32_t {
    kHarvesterStateDescend = 13,
    kHarvesterStateDescendAborted = 14,
    kHarvesterStateLowering = 15,
    kHarvesterStateDigging = 16,
    kHarvesterStateRaising = 17,
    kHarvesterStateRaiseThenDeliver = 18,
    kHarvesterStateAtDock = 19,
    kHarvesterStateLeaveDock = 20,
    kHarvesterStateWaitDock = 21,
    kHarvesterStateWaitBuilding = 22,
    kHarvesterStateHandOver = 23,
    kHarvesterStateAborted = 24,
};

// Ticks of the hand-over for each load.
constexpr int32_t kHarvesterTicksPerLoad = 60;
// The report an owner hears when the ground around a dug cell holds nothing more.
constexpr int32_t kReportAreaExhausted = 22;

class CVehicle4C00101 : public CVehicle, public ICarrierOperations
{
public:
    static constexpr uint32_t kClassId = 0x4C00101;

    CVehicle4C00101();
    ~CVehicle4C00101() override;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    bool InitFromType(int32_t typeId) override;
    void Detach() override;
    void ForgetObject(CWorld* world) override;
    void RemoveFromMap(int32_t mode) override;
    void FillModeTable(CModeTable& table) override;
    void Suspend() override;
    void Resume() override;
    void ChangePlayer(CWorldPlayer* newOwner) override;
    // The script's buttons; the land order only for fliers.
    void BuildCommandList(CCommandList& list) override;
    int32_t Update() override;
    int32_t ProcessCommand() override;
    void StopCommand() override;

    // The script interface.
    void HarvestHere() { SetCommand(kHarvesterCommandDig); }
    void DeliverLoads() { SetCommand(kHarvesterCommandDeliver); }
    int32_t IsHarvesting() const;
    int32_t IsDeliveringLoads() const;
    int32_t SetDelivery(CGameObject* object);
    CGameObject* GetDelivery();
    void SetHarvestPoint(int32_t x, int32_t y, int32_t layer);
    void ClearHarvestPoint() { harvestPoint.z = 2; }
    int32_t IsFullyLoaded() const { return loads >= Capacity() ? 1 : 0; }
    int32_t HasLoads() const { return loads != 0 ? 1 : 0; }
    // The cell found (or the own cell and layer) into the out values; 1 when a resource cell was found.
    int32_t FindResource(int32_t& x, int32_t& y, int32_t& layer);
    int32_t SetDeliveryBuilding(CGameObject* object);

    // The map overlay of a selected harvester and the unit panel.
    bool HasPointA() const { return harvestPoint.z != 2; }
    CPoint3 GetPointA() const { return harvestPoint; }
    bool HasPointB() const { return deliveryBuilding != nullptr; }
    CPoint3 GetPointB() const;

    void Abort();
    void StartDigEffects();
    void StopDigEffects();

    // The carrier natives: the cargo is the loads, the target object the delivery building, the task point the
    // harvest point (task state 2 clears it).
    bool FindTargetPoint(int32_t& x, int32_t& y, int32_t& layer) override { return FindResource(x, y, layer) != 0; }
    int32_t GetCargo() override { return loads; }
    int32_t GetCargoCapacity() override { return Capacity(); }
    CGameObject* GetTargetObject() override { return GetDelivery(); }
    int32_t SetTargetObject(CGameObject* object) override { return SetDelivery(object); }
    CPoint3 GetTargetDockCell() override { return GetDelivery() ? GetPointB() : CPoint3{}; }
    void SetTaskState(int32_t state) override { harvestPoint.z = uint16_t(state); }
    void SetTaskPoint(int32_t x, int32_t y, int32_t layer) override { SetHarvestPoint(x, y, layer); }

    // Fields, in order after those of the vehicle.
    uint8_t loads = 0;
    int32_t digTimer = 0;
    int32_t animCountdown = 0;
    int32_t animStep = 1;
    CBuilding* deliveryBuilding = nullptr; // counted
    uint32_t docked = 0;
    CPoint3 deliveryDock;
    uint8_t dockFacing = 0;
    uint16_t dockHeight = 0;
    CGameObject* digEffects[2] = {}; // counted
    CPoint3 harvestPoint{0, 0, 2};

private:
    int32_t Word(int n) const;
    int32_t Capacity() const { return Word(49); }
    int32_t DockKind() const { return IsFlyer() ? 2 : 1; }
    int32_t Frame() const;
    void SetFrame(int32_t frame);
    void LeaveDock();
    void DropDelivery();
    bool DeliveryGone() const;
    void Finish();
    void SetUpRaise();
    void StartLoop();
    void DigOnce();
};

// 1 when the cell holds no resources and neither does any cell of the 5 by 5 square around it.
int32_t IsAreaExhausted(int32_t x, int32_t y);
// The nearest cell the owner may dig, searched from (x, y): the cell itself when it holds resources, else in
// growing rings of explored 4 by 4 sectors within the owner's world. false when none is found.
bool FindResourceCell(const CWorldPlayer& owner, int32_t x, int32_t y, CPoint3& out);
