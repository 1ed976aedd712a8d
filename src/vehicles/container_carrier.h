// CVehicle10C00101: the container carrier. Its hold equipment takes one container at a time from a source
// building (a mine or a combined building) or from the ground and hands it to a destination building. The
// unit's script drives the trade: it picks the buildings, moves the vehicle to a dock and gives the load and
// unload commands 16 to 18, which the states 25 to 41 carry out.
#pragma once
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_kind_operations.h"
#include "world/point3.h"

#include <cstdint>
#include <initializer_list>

class CBuilding;
class CHoldEquipment;
class CPassive;

enum : uint16_t {
    kContainerCommandLoad = 16,
    kContainerCommandUnload = 17,
    kContainerCommandLoadFromGround = 18,
};

enum : int32_t {
    kContainerStateAtSource = 25,
    kContainerStateLeaveSource = 26,
    kContainerStateWaitSource = 27,
    kContainerStateLoading = 28,
    kContainerStateTaking = 29,
    kContainerStateCloseLoad = 30,
    kContainerStateCloseLoadThenLoad = 31,
    kContainerStateCloseLoadThenUnload = 32,
    kContainerStateAtDestination = 33,
    kContainerStateLeaveDestination = 34,
    kContainerStateWaitDestination = 35,
    kContainerStateUnloading = 36,
    kContainerStateHanding = 37,
    kContainerStateCloseUnload = 38,
    kContainerStateCloseUnloadThenLoad = 39,
    kContainerStateCloseUnloadThenUnload = 40,
    kContainerStateAborted = 41,
};

enum : uint8_t {
    kContainerSourceNone = 0,
    kContainerSourceBuilding = 1,
    kContainerSourceGround = 2,
};

class CVehicle10C00101 : public CVehicle, public ILoaderOperations
{
public:
    static constexpr uint32_t kClassId = 0x10C00101;

    CVehicle10C00101();
    ~CVehicle10C00101() override;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void OnCreate() override;
    void Detach() override;
    void ForgetObject(CWorld* world) override;
    void RemoveFromMap(int32_t mode) override;
    void FillModeTable(CModeTable& table) override;
    void ChangePlayer(CWorldPlayer* newOwner) override;
    int32_t Update() override;
    int32_t ProcessCommand() override;
    void StopCommand() override;

    void FindEquipment402();
    void PickWorkingEquipment() override { FindEquipment402(); }

    // The script interface.
    void LoadFromSource() { SetCommand(kContainerCommandLoad); }
    void UnloadToDestination() { SetCommand(kContainerCommandUnload); }
    void LoadFromGround(int32_t x, int32_t y, int32_t layer);
    int32_t IsLoading() const;
    int32_t IsUnloading() const;
    int32_t IsHolding() const;
    int32_t SetSource(CGameObject* object);
    CGameObject* GetSource() { return Live(sourceBuilding); }
    int32_t SetDestination(CGameObject* object);
    CGameObject* GetDestination() { return Live(destinationBuilding); }
    // The approach point of a container on the cell is kept in one place shared by every carrier: X finds it
    // (0 when there is none), Y and the layer read it.
    int32_t GetContainerApproachX(int32_t x, int32_t y, int32_t layer);
    static int32_t GetContainerApproachY();
    static int32_t GetContainerApproachLayer();
    CGameObject* FindNearestContainer();
    int32_t SetSourceBuilding(CGameObject* object);
    int32_t SetDestinationBuilding(CGameObject* object);

    // The map overlay of a selected carrier.
    bool HasPointA() const { return sourceBuilding != nullptr; }
    CPoint3 GetPointA() const { return DockCell(sourceDock); }
    bool HasPointB() const { return destinationBuilding != nullptr; }
    CPoint3 GetPointB() const { return DockCell(destinationDock); }

    int32_t IsAtDock(CBuilding& building);
    int32_t IsAtContainer(int32_t x, int32_t y, int32_t layer);
    void Abort();

    // The loader natives: target 0 is the source, 1 the destination.
    CGameObject* FindStore() override { return FindNearestContainer(); }
    bool FindCell(int32_t x, int32_t y, int32_t layer, int32_t& foundX, int32_t& foundY, int32_t& foundLayer) override;
    CGameObject* GetTarget(int32_t which) override { return which == 0 ? GetSource() : GetDestination(); }
    int32_t SetTarget(int32_t which, CGameObject* object) override
    {
        return which == 0 ? SetSource(object) : SetDestination(object);
    }
    CPoint3 GetTargetDockCell(int32_t which) override
    {
        if (!GetTarget(which))
            return CPoint3{};
        return DockCell(which == 0 ? sourceDock : destinationDock);
    }
    int32_t GetHeldCount() override { return IsHolding(); }

    // Fields, in order after those of the vehicle.
    CHoldEquipment* holdEquipment = nullptr; // counted
    uint8_t sourceKind = kContainerSourceNone;
    uint16_t containerCell[3] = {};
    CBuilding* sourceBuilding = nullptr; // counted
    CPoint3 sourceDock;
    CBuilding* destinationBuilding = nullptr; // counted
    CPoint3 destinationDock;
    uint32_t docked = 0;
    CBuilding* dockBuilding = nullptr; // counted
    uint8_t dockFacing = 0;
    uint16_t dockHeight = 0;

private:
    static CPoint3 DockCell(const CPoint3& dock);
    // The building while it is still in the game; one that has left it is dropped.
    CGameObject* Live(CBuilding*& building);
    // The entry point the vehicle uses at a building: one of the two entries, or the air entry for fliers.
    void EntryPointOf(CBuilding& building, CPoint3& out);
    bool IsSuitable(CGameObject* object, std::initializer_list<int32_t> kinds, CBuilding*& building) const;
    void LeaveDock();
    void TakeDock(CBuilding* building);
    void Finish();
    // The container lying at `containerCell`, counted; none when there is none.
    CPassive* ContainerAtCell() const;
    void Ready(int32_t closeLoad, int32_t closeUnload, int32_t approach);
    void NotReady();
    void ResetCountUp();
    void ResetCountDown();
    int32_t StepLoad();
    int32_t StepUnload();
};

// The container lying on a cell (a passive object whose type has the container flag), counted; none else.
CPassive* FindContainerAt(int32_t x, int32_t y, int32_t layer);
