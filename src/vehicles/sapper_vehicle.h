// CVehicle8C00101: the sapper. It lays hidden charges (cell watchers) from its load on its own cell, walks area,
// line and point plans that its script sets up cell by cell, clears hostile charges in the cells ahead of it
// and uncovers hostile charges within a disc of sectors around it.
#pragma once
#include "world/point3.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_kind_operations.h"

#include <cstdint>

constexpr uint16_t kSapperCommandLay = 13;

enum : int32_t {
    kSapperStateFlyingDown = 8,
    kSapperStateEndAfterMove = 9,
    kSapperStateLowering = 10,
    kSapperStateLaying = 11,
    kSapperStateLifting = 12,
};

enum : int32_t {
    kSapperPlanNone = 0,
    kSapperPlanFull = 1,
    kSapperPlanSpaced = 2,
    kSapperPlanRandom = 3,
    kSapperPlanList = 4,
};

// The largest reveal radius, in sectors, that a type may give.
constexpr int32_t kSapperMaxRevealRadius = 31;

class CVehicle8C00101 : public CVehicle, public IHarvesterOperations
{
public:
    static constexpr uint32_t kClassId = 0x8C00101;

    CVehicle8C00101();

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    bool InitFromType(int32_t typeId) override;
    int16_t GetAmmo() override;
    int16_t GetMaxAmmo() override;
    void AfterSightScan() override;
    void ChangePlayer(CWorldPlayer* newOwner) override;
    void PreUpdate() override;
    int32_t Update() override;
    int32_t ProcessCommand() override;
    void StopCommand() override;

    void AddLoad(int32_t typeId, int32_t amount);
    int32_t CanLayOn(int32_t x, int32_t y, int32_t layer);
    int32_t GetPlanPoints(CPoint3Array& out) const;
    int32_t GetFirstPlanPoint(CPoint3& out) const;
    int32_t GetPlanCursor(CPoint3& out, int32_t& walking) const;

    // The script interface.
    void LayObject() { SetCommand(kSapperCommandLay); }
    int32_t IsLaying() const;
    int32_t HasLoad() const { return load > 0 ? 1 : 0; }
    int32_t GetLoad() override { return load; }
    int32_t CanLayAt(int32_t x, int32_t y, int32_t layer);
    int32_t PlanAreaFull(int32_t x1, int32_t y1, int32_t l1, int32_t x2, int32_t y2, int32_t l2)
    {
        return PlanArea(kSapperPlanFull, x1, y1, l1, x2, y2, l2);
    }
    int32_t PlanAreaSpaced(int32_t x1, int32_t y1, int32_t l1, int32_t x2, int32_t y2, int32_t l2)
    {
        return PlanArea(kSapperPlanSpaced, x1, y1, l1, x2, y2, l2);
    }
    int32_t PlanAreaRandom(int32_t x1, int32_t y1, int32_t l1, int32_t x2, int32_t y2, int32_t l2)
    {
        return PlanArea(kSapperPlanRandom, x1, y1, l1, x2, y2, l2);
    }
    int32_t PlanLine(int32_t x1, int32_t y1, int32_t l1, int32_t x2, int32_t y2, int32_t l2);
    int32_t PlanPoint(int32_t x, int32_t y, int32_t layer);
    void ClearPlan();
    int32_t HasPlan() const { return planKind != 0 ? 1 : 0; }
    int32_t GetPlanX() const { return PlanValue(0); }
    int32_t GetPlanY() const { return PlanValue(1); }
    int32_t GetPlanZ() const { return PlanValue(2); }
    int32_t NextPlanCell();
    int32_t IsAreaPlan() const { return planKind >= 1 && planKind <= 3 ? 1 : 0; }
    int32_t IsPlanFull() const { return planKind == kSapperPlanFull ? 1 : 0; }
    int32_t IsPlanSpaced() const { return planKind == kSapperPlanSpaced ? 1 : 0; }
    int32_t IsPlanRandom() const { return planKind == kSapperPlanRandom ? 1 : 0; }
    int32_t IsPlanList() const { return planKind == kSapperPlanList ? 1 : 0; }

    // The sapper's natives speak of tasks: mode 1 to 3 an area walk, 4 a list of points.
    int32_t GetTaskMode() override { return planKind; }
    int32_t StepTask() override { return NextPlanCell(); }
    void GetTaskPoint(int32_t& x, int32_t& y, int32_t& layer) override
    {
        x = GetPlanX();
        y = GetPlanY();
        layer = GetPlanZ();
    }
    void ClearTask() override { ClearPlan(); }
    int32_t AddTaskPoint(int32_t x, int32_t y, int32_t layer) override { return PlanPoint(x, y, layer); }
    int32_t AddTaskLine(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2) override
    {
        return PlanLine(x1, y1, z1, x2, y2, z2);
    }
    int32_t SetLineTask(int32_t mode, int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2) override
    {
        return PlanArea(mode, x1, y1, z1, x2, y2, z2);
    }
    int32_t CanWorkAt(int32_t x, int32_t y, int32_t layer) override { return CanLayAt(x, y, layer); }

    // Fields, in order after those of the vehicle.
    int32_t load = 0;
    int32_t planKind = kSapperPlanNone;
    int32_t clearCountdown = 0;
    int32_t framesLeft = 0;
    int32_t frameStep = 0;
    CPoint3 areaMin;
    CPoint3 areaMax;
    CPoint3 planCell;
    uint8_t walkState = 0;
    CPoint3Array planPoints;

private:
    int32_t Word(int n) const;
    int32_t FrameCount() const;
    void SetFrame(int32_t frame);
    int32_t PlanValue(int axis) const;
    int32_t PlanArea(int32_t pattern, int32_t x1, int32_t y1, int32_t l1, int32_t x2, int32_t y2, int32_t l2);
    // One step along the walk (two for the spaced pattern); false when the walk leaves the area.
    bool StepWalk(int32_t pattern);
    int32_t Walk(int32_t pattern);
    int32_t NextListPoint();
    void RemoveFirstPoint();
    void StartLifting();
    void CutLayingShort();
    void LayOne();
    // The effects at mesh points 36 and 37 when a charge is laid (type word 58, -1 none).
    void SpawnLayEffects();
    void ClearAhead();
};
