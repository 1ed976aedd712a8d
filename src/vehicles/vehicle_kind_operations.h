// What the scripts of the six vehicle kinds with work of their own ask of them: the sapper's tasks and load
// (0x8C00101, the harvester block), the carrier's cargo and found point (0x4C00101), the loader's store and
// target objects (0x10C00101), the repairer's target choice (0x20C00101, the equipment carrier block), the
// servicer's clients and base (0x1C00101) and the construction vehicle's build jobs (0x2C00101). Each kind's
// class implements its block; the natives find the block by a cast, so an object of another kind answers as
// none.
//
// Cells are whole cells and layers; the natives have tested them against the map before they call. Values
// shared by every vehicle of a kind (found points and the like) are kept by the natives; the blocks hand them
// over through their out arguments.
#pragma once

#include "world/point3.h"

#include <cstdint>

class CGameObject;

enum : uint32_t {
    kHarvesterClassId = 0x8C00101,
    kCarrierClassId = 0x4C00101,
    kLoaderClassId = 0x10C00101,
    kEquipmentCarrierClassId = 0x20C00101,
    kServicerClassId = 0x1C00101,
    kBuilderClassId = 0x2C00101,
};

class IHarvesterOperations
{
public:
    virtual ~IHarvesterOperations() = default;
    // 0 none, 1 to 3 a line between two points, 4 a list of points.
    virtual int32_t GetTaskMode() = 0;
    virtual int32_t StepTask() = 0;
    // Modes 1-3 the stored point, mode 4 the first queued point, else the vehicle's own cell.
    virtual void GetTaskPoint(int32_t& x, int32_t& y, int32_t& layer) = 0;
    virtual void ClearTask() = 0;
    virtual int32_t AddTaskPoint(int32_t x, int32_t y, int32_t layer) = 0;
    virtual int32_t AddTaskLine(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2) = 0;
    // Starts mode 1 to 3 between the points; called only while no task runs.
    virtual int32_t SetLineTask(int32_t mode, int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2,
                                int32_t z2) = 0;
    virtual int32_t CanWorkAt(int32_t x, int32_t y, int32_t layer) = 0;
    virtual int32_t GetLoad() = 0;
};

class ICarrierOperations
{
public:
    virtual ~ICarrierOperations() = default;
    // A free point near the vehicle that its owner offers; false (the own cell written) when there is none.
    virtual bool FindTargetPoint(int32_t& x, int32_t& y, int32_t& layer) = 0;
    virtual int32_t GetCargo() = 0;
    virtual int32_t GetCargoCapacity() = 0;
    // None when it has none; a target that left the map is dropped first.
    virtual CGameObject* GetTargetObject() = 0;
    virtual int32_t SetTargetObject(CGameObject* object) = 0;
    // The cell and layer of the dock point the vehicle uses at its target; zeros without a target.
    virtual CPoint3 GetTargetDockCell() = 0;
    virtual void SetTaskState(int32_t state) = 0;
    virtual void SetTaskPoint(int32_t x, int32_t y, int32_t layer) = 0;
};

class ILoaderOperations
{
public:
    virtual ~ILoaderOperations() = default;
    virtual CGameObject* FindStore() = 0;
    // The approach point of a marked passive object (type flag 0x20) on the cell, as a cell and layer; false
    // when there is none.
    virtual bool FindCell(int32_t x, int32_t y, int32_t layer, int32_t& foundX, int32_t& foundY,
                          int32_t& foundLayer) = 0;
    // Targets 0 (load) and 1 (unload); one that left the map is dropped first.
    virtual CGameObject* GetTarget(int32_t which) = 0;
    virtual int32_t SetTarget(int32_t which, CGameObject* object) = 0;
    // The cell and layer of the dock point the vehicle uses at that target; zeros without one.
    virtual CPoint3 GetTargetDockCell(int32_t which) = 0;
    virtual int32_t GetHeldCount() = 0;
};

class IEquipmentCarrierOperations
{
public:
    virtual ~IEquipmentCarrierOperations() = default;
    // A non-zero argument clears the bit of the target-selection byte, zero sets it.
    virtual void SetSelectBit(int32_t bit, int32_t value) = 0;
    virtual int32_t SetTargetPlayer(int32_t number) = 0;
    // A point from which the vehicle reaches the object; false when there is none.
    virtual bool FindApproachPoint(CGameObject* object, int32_t& x, int32_t& y) = 0;
    virtual int32_t CanObjectStandAt(CGameObject* object, int32_t x, int32_t y, int32_t layer) = 0;
    virtual int32_t IsOwnTarget(CGameObject* object) = 0;
    virtual int32_t IsAlliedTarget(CGameObject* object) = 0;
    virtual int32_t IsHostileTarget(CGameObject* object) = 0;
    virtual int32_t IsPlayerTarget(CGameObject* object) = 0;
    // The carried equipment's type flags; 0 without equipment.
    virtual int32_t GetEquipmentTypeFlags() = 0;
    virtual int32_t GetTask() = 0;
};

class IServicerOperations
{
public:
    virtual ~IServicerOperations() = default;
    virtual void AlignWithClient() = 0;
    virtual int32_t FindClient() = 0;
    // Where the vehicle serves its current client from (its own cell without one).
    virtual void GetClientPoint(int32_t& x, int32_t& y, int32_t& layer) = 0;
    virtual int32_t ServeClient() = 0;
    // Whether the current client index names an entry of the list.
    virtual bool HasClientEntry() = 0;
    // The current entry's object, none when there is none.
    virtual CGameObject* GetClient() = 0;
    // The class's own test of a client beyond owner and map.
    virtual bool AcceptsClient(CGameObject* client) = 0;
    virtual bool HasClients() = 0;
    // The stored base point; without a base the own position is stored first.
    virtual void GetBasePoint(int32_t& x, int32_t& y, int32_t& layer) = 0;
    virtual CGameObject* GetBase() = 0;
    virtual int32_t SetBase(CGameObject* object) = 0;
    virtual int32_t GetServeMode() = 0;

    // The entry point of the base, kept per vehicle for the script's following reads.
    int32_t baseEntry[3] = {};
};

// Build kinds: 1 a building, 2 to 9 lines (2-4 and 9 walked point by point).
class IBuilderJobs
{
public:
    virtual ~IBuilderJobs() = default;
    virtual int32_t NextBuildPoint() = 0;
    virtual int32_t HasBuildWork() = 0;
    virtual void GetBuildPoint(int32_t& x, int32_t& y) = 0;
    virtual void GetStoredBuildPoint(int32_t& y, int32_t& layer) = 0;
    virtual void ClearJob() = 0;
    virtual int32_t CanBuildAt(int32_t x, int32_t y, int32_t layer) = 0;
    virtual int32_t AddBuildPoint(int32_t x, int32_t y, int32_t layer) = 0;
    virtual int32_t SetBuildLine(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2) = 0;
    virtual int32_t GetBuildDirection() = 0;
    virtual int32_t IsBuildSiteValid(int32_t x, int32_t y, int32_t layer) = 0;
    virtual int32_t IsBuildSiteValidHere() = 0;
    virtual int32_t GetBuildKind() = 0;
    // Called with 2 to 9 only, after ClearJob.
    virtual void SetBuildKind(int32_t kind) = 0;
    virtual void SetBuildingJob(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t value) = 0;
};
