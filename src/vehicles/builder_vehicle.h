// CBuilderVehicle: the construction vehicle. Its unit script chooses the work (a building on a site, or a line of
// wall pieces, trench, levelled ground, bridge, tunnel or converted cells) through the construction operations
// below; the vehicle keeps the work in progress and saves all of it with the game.
//
// Lifecycle, operations and queries live in builder_vehicle.cpp, the saved form in builder_vehicle_io.cpp, the
// piece-by-piece steps of a bridge in builder_vehicle_bridge_steps.cpp.
#pragma once
#include "vehicles/height_change_array.h"
#include "vehicles/line_plans.h"
#include "vehicles/vehicle_kind_operations.h"
#include "vehicles/vehicle.h"

#include <cstdint>

constexpr uint32_t kBuilderVehicleClassId = 0x2C00101;

// Command states of the work cycle.
enum : int32_t {
    kBuilderStateFaceSite = 63,
    kBuilderStateTurning = 64,
    kBuilderStateTurnCancelled = 65,
    kBuilderStateStartAnimation = 66,
    kBuilderStateWaitForMoney = 67,
    kBuilderStateWorking = 68,
    kBuilderStateFinishing = 69,
    kBuilderStateFinishingNext = 70,
    kBuilderStateCancelled = 71,
};

// Commands of the work cycle.
enum : uint16_t {
    kBuilderCommandBuildAtSite = 25,
    kBuilderCommandBuildLinePiece = 26,
};

// Order codes of the line works whose piece cost the panels show, and the double line that converts cells.
enum : int32_t {
    kOrderBuildWall = 31,
    kOrderConvertCells = 32,
    kOrderBuildWideBridge = 33,
    kOrderBuildNarrowBridge = 34,
};

class CBuilderVehicle : public CVehicle, public IBuilderJobs
{
public:
    CBuilderVehicle();
    ~CBuilderVehicle() override;

    uint32_t GetClassId() const override { return kBuilderVehicleClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    bool InitFromType(int32_t typeId) override;
    void Detach() override;
    void RemoveFromMap(int32_t mode) override;
    void ForgetObject(CWorld* world) override;
    void Suspend() override;
    void Resume() override;
    int32_t Update() override;
    int32_t ProcessCommand() override;
    void ChangePlayer(CWorldPlayer* newOwner) override;
    void StopCommand() override;

    // The construction operations, in the generic slots their natives call.
    void BuilderVehicleCall1() override { BuildAtSite(); }
    void BuilderVehicleCall2() override { BuildLinePiece(); }
    int32_t BuilderVehicleCall3() override { return IsBuilding(); }
    void BuilderVehicleCall4(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t type) override
    {
        SetBuildingSite(x, y, layer, direction, type);
    }
    void BuilderVehicleCall5(int32_t value) override { SetBuildMode(value); }
    int32_t BuilderVehicleCall6() override { return GetBuildMode(); }
    int32_t BuilderVehicleCall7() override { return CanWorkHere(); }
    int32_t BuilderVehicleCall8(int32_t x, int32_t y, int32_t layer) override { return CanWorkFrom(x, y, layer); }
    int32_t BuilderVehicleCall9() override { return FindWorkCell(); }
    int32_t BuilderVehicleCall10() override { return GetWorkCellY(); }
    int32_t BuilderVehicleCall11() override { return GetWorkCellLayer(); }
    int32_t BuilderVehicleCall12(int32_t x1, int32_t y1, int32_t l1, int32_t x2, int32_t y2, int32_t l2) override
    {
        return SetBuildLine(x1, y1, l1, x2, y2, l2);
    }
    int32_t BuilderVehicleCall13(int32_t x, int32_t y, int32_t layer) override { return AddBuildPoint(x, y, layer); }
    int32_t BuilderVehicleCall14(int32_t x, int32_t y, int32_t layer) override { return CanBuildAt(x, y, layer); }
    void BuilderVehicleCall15() override { CancelBuilding(); }
    int32_t BuilderVehicleCall16() override { return GetWorkTargetX(); }
    int32_t BuilderVehicleCall17() override { return GetWorkTargetY(); }
    int32_t BuilderVehicleCall18() override { return GetWorkTargetLayer(); }
    int32_t BuilderVehicleCall19() override { return HasWorkLeft(); }
    int32_t BuilderVehicleCall20() override { return NextWorkPiece(); }

    // The construction natives reach the operations below through these; CanBuildAt, AddBuildPoint and
    // SetBuildLine serve both under one name.
    int32_t NextBuildPoint() override { return NextWorkPiece(); }
    int32_t HasBuildWork() override { return HasWorkLeft(); }
    void GetBuildPoint(int32_t& x, int32_t& y) override
    {
        x = GetWorkTargetX();
        y = GetWorkTargetY();
    }
    void GetStoredBuildPoint(int32_t& y, int32_t& layer) override
    {
        y = GetWorkCellY();
        layer = GetWorkCellLayer();
    }
    void ClearJob() override { CancelBuilding(); }
    int32_t GetBuildDirection() override { return FindWorkCell(); }
    int32_t IsBuildSiteValid(int32_t x, int32_t y, int32_t layer) override { return CanWorkFrom(x, y, layer); }
    int32_t IsBuildSiteValidHere() override { return CanWorkHere(); }
    int32_t GetBuildKind() override { return GetBuildMode(); }
    void SetBuildKind(int32_t kind) override { SetBuildMode(kind); }
    void SetBuildingJob(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t type) override
    {
        SetBuildingSite(x, y, layer, direction, type);
    }

    virtual void BuildAtSite();
    virtual void BuildLinePiece();
    virtual int32_t IsBuilding();
    virtual void SetBuildingSite(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t type);
    virtual void SetBuildMode(int32_t value);
    virtual int32_t GetBuildMode() { return mode; }
    virtual int32_t CanWorkHere();
    virtual int32_t CanWorkFrom(int32_t x, int32_t y, int32_t layer);
    virtual int32_t FindWorkCell();
    virtual int32_t GetWorkCellY() { return workCellY; }
    virtual int32_t GetWorkCellLayer() { return workCellLayer; }
    virtual int32_t SetBuildLine(int32_t x1, int32_t y1, int32_t layer1, int32_t x2, int32_t y2, int32_t layer2);
    virtual int32_t AddBuildPoint(int32_t x, int32_t y, int32_t layer);
    virtual int32_t CanBuildAt(int32_t x, int32_t y, int32_t layer);
    virtual void CancelBuilding();
    virtual int32_t GetWorkTargetX();
    virtual int32_t GetWorkTargetY();
    virtual int32_t GetWorkTargetLayer();
    virtual int32_t HasWorkLeft();
    virtual int32_t NextWorkPiece();

    // What the placement preview and the panels ask.
    // Mode 1 with a site: whether the site stands on the grid; otherwise 1.
    int32_t IsBuildSiteReady();
    // The cells still to work (modes 2-4 and 9 from the line's start, 5-8 from the current piece); 0 when there
    // are none. The out array is emptied first.
    int32_t CopyLine(CPoint3Array& out);
    int32_t GetCurrentLineCell(CPoint3& out);
    // The cost of one piece of a wall (order 31) or bridge (33, 34); 0 for other codes or a missing type.
    int32_t GetLinePieceCost(int32_t orderCode);

    // The steps of the piece-by-piece bridge work.
    // The cell from which the piece at the index is laid: a finished neighbouring piece, or a free cell beside
    // it; 0 when there is none.
    int32_t FindBridgeStandCell(int32_t index, CPoint3& out);
    // Moves pieceIndex to the first cell still to build; 0 (and the line freed) when none is left.
    int32_t SkipBuiltCells();
    // The next piece, else the end ramp when one is pending; 0 when the bridge is done.
    int32_t NextBridgeStep();
    // The 4-neighbour of a cell on the layer the vehicle may stand on, nearest to the vehicle and free first.
    bool FindStandCellNextTo(int32_t x, int32_t y, int32_t layer, CPoint3& out);

    // Stops the work: the state goes to its end, the effects are dropped, and with reset the work is forgotten.
    void Cancel(bool reset);

    // The mode-specific parts of one work cycle for the ground modes (trench, flat terrain, tunnels, cell
    // conversion) and the bridge modes, defined with that work. The cycle calls each only in its modes.
    // Piece check before turning to the work: nonzero passes.
    int32_t CheckGroundPiece();
    int32_t CheckBridgePiece();
    // Start of a piece: 0 failed, 1 wait for money, 2 started.
    int32_t StartGroundPiece();
    int32_t StartBridgePiece();
    // One tick of work: nonzero while the piece is not done.
    int32_t GroundWorkStep();
    int32_t BridgeWorkStep();
    // Refreshes the world over the area of the terrain work in progress (safe to call in any mode).
    void RefreshTerrainWork();
    // Plans and filters the trench height changes of the first line cell into heightChanges, as a trench piece
    // does with the present workCounter, so that the work-cell search can test slopes against the planned heights.
    void PlanTrenchHeightChanges();
    // Plans a bridge from the first point to the second with its ramps and the vehicle's first stand cell;
    // 1 done, 0 refused with nothing planned.
    int32_t SetUpBridge(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // Fields, in order after those of the vehicle.
    uint16_t mode = kBuildNone;
    CGameObject* building = nullptr; // counted: mode 1, the building not yet on the map
    CGameObject* site = nullptr;     // counted: the object on the map that receives the work
    uint8_t siteX = 0;
    uint8_t siteY = 0;
    uint8_t siteLayer = 0;
    uint8_t siteDirection = 0; // quarter turns * 64
    uint8_t workCellX = 0;
    uint8_t workCellY = 0;
    uint8_t workCellLayer = 0;
    uint8_t rampFacing = 0;
    int32_t animCountdown = 0;
    int8_t animStep = 0;
    int32_t workCounter = -1;
    uint8_t wallIsBuilding = 0;
    CPoint3Array line;
    CPoint3 lastCell;     // z: 1 valid, 0 none; bridges the side code, 0xFFFF none
    CPoint3 previousCell; // the same
    CHeightChangeArray heightChanges;
    CGameObject* previousWallBuilding = nullptr; // counted
    CGameObject* currentWallBuilding = nullptr;  // counted
    int32_t flattenMask = 0;
    int32_t flattenHeight = 0;
    int32_t flattenStep = 0;
    int32_t startRamp = 0;
    int32_t endRamp = 0;
    int32_t rampEntryCount = 0;
    int32_t endRampPending = 0;
    int32_t refreshArea[4] = {}; // x0, y0, x1, y1
    int32_t pieceIndex = 0;
    int32_t deckHeight = 0;
    int8_t startSide = 0;
    int8_t endSide = 0;
    CGameObject* workEffects[2] = {}; // counted

private:
    // The work cycle (builder_work_cycle.cpp).
    enum : int32_t { kWorkAnimationStart = 0, kWorkAnimationWork = 1, kWorkAnimationEnd = 2 };
    // Modes whose work raises the animated state flag: the ground work and bridge ramps.
    bool IsAnimatedMode() const;
    // The work animation group: 0 buildings, walls and bridge pieces; 1 tunnels and cell conversion; 2 trench,
    // levelling and ramps.
    int32_t AnimationGroup() const;
    void StartWorkAnimation(int32_t phase, bool withEffects = true);
    // One tick of the running animation; false once it has run out.
    bool AdvanceWorkAnimation();
    // Ends the piece with the end animation and goes to the state without running it.
    void EndWork(bool raiseAnimated, int32_t state);
    void FinishCycle();
    void MakeWorkEffects();
    uint8_t WorkDirection();
    void TakeBuildAtSite();
    void TakeBuildLinePiece();
    void BeginPiece();
    int32_t CheckPiece();
    // 0 failed, 1 wait for money, 2 started.
    int32_t StartPiece();
    int32_t WorkStep();
    // The building cannot stand on its site: the owner's controller hears of it and both are given up.
    void GiveUpSite();
    // A piece that costs something waits only while the owner has no money at all.
    bool MustWaitForMoney(CGameObject& piece) const;
    void ShareVisibility(CGameObject& object);
    int32_t StartBuildingPiece();
    int32_t StartWallPiece();
    int32_t BuildingWorkStep();
    int32_t WallWorkStep();

    void ReleaseWorkEffects();
    void ReleaseHeldObjects();
    // The type record's word at a byte offset; 0 without a record.
    int32_t RecordAt(int32_t byteOffset) const;
    bool HasLineMode() const { return mode >= kBuildWall && mode <= kBuildConvertCell; }
    bool IsPointMode() const
    {
        return mode == kBuildWall || mode == kBuildTrench || mode == kBuildFlatTerrain || mode == kBuildConvertCell;
    }
    bool IsBridgeMode() const { return mode == kBuildWideBridge || mode == kBuildNarrowBridge; }
    bool IsTunnelMode() const { return mode == kBuildWideTunnel || mode == kBuildNarrowTunnel; }
    void WorldRect(int32_t rect[4]) const;
    // TestBuildCell in the current mode for this vehicle, with its own cell allowed.
    int32_t TestCell(int32_t x, int32_t y, int32_t layer, int32_t skipKindTest);
    // Traces a wall, trench, levelling or conversion line and tests its cells.
    void PlanPointLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CPoint3Array& out);
    void RemoveFirstLineCell();
    // The work cells (builder_vehicle_lines.cpp).
    bool FindSiteWorkCell(CPoint3& out);
    bool FindLineWorkCell(CPoint3& out);
    bool SearchLineWorkCell(CPoint3& out);
    // Passable on the layer and, for a trench, of a slope the planned heights leave acceptable.
    bool IsUsableWorkCell(int32_t x, int32_t y, int32_t layer);
    bool IsFreeWorkCell(int32_t x, int32_t y, int32_t layer) const;
};
