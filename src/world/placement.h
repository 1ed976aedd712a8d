// CPlacement: the game view's placement tool. While the player chooses where an order or a construction goes, it
// follows the cursor cell, tests the planned footprint, line or area and shows the outcome as placement marks;
// a click takes the first point of a two-point placement or ends it, and the view builds the order from the
// result. It also carries the map overlays (power network, tunnels, bridge start places, water base places, the
// drag-selection rectangle) and the order display, whose marks share the same 5-bit fields: every withdrawal
// redraws the others afterwards.
#pragma once
#include "vehicles/move_target.h"
#include "world/point3.h"

#include <cstdint>
#include <vector>

class CBuilding;
class CGameObject;
class COrder;
class CStream;
class CWorld;
class CWorldPlayer;
struct ConstructionEntry;

enum PlacementKind : uint8_t {
    kPlaceMark = 0,
    kPlaceLine = 1,
    kPlaceDoubleLine = 2,
    kPlaceWideBridge = 3,
    kPlaceNarrowBridge = 4,
    kPlaceWideTunnel = 5,
    kPlaceNarrowTunnel = 6,
    kPlaceArea = 7,
    kPlaceObject = 8,
    kPlaceAddOn = 9,
};

// 0 idle; 1 one-point kinds following the cursor; then before / after the first point: 2 / 3 lines and areas,
// 4 / 5 wide bridge, 6 / 7 narrow bridge, 8 / 9 wide tunnel, 10 / 11 narrow tunnel.
enum PlacementState : uint8_t {
    kPlaceIdle = 0,
    kPlaceFollowing = 1,
    kPlaceFirstPoint = 2,
    kPlaceSecondPoint = 3,
};

// How the cells of a line or area are tested and marked for an order code.
struct OrderMarkParams
{
    int32_t testSwitch = 0;
    uint8_t testFlags = 1;
    int32_t okMark = 1;
    int32_t badMark = 1;
};

// A power network overlay entry: the building's cell and its two power radii.
struct PowerEntry
{
    CPoint3 cell;
    int32_t inner = 0;
    int32_t outer = 0;
};

// One record of the order display: what one selected object (or the third side's construction list) is going
// to do, as targets that carry their own marks. The target's fields are used as: mode the role (0 additional,
// 1 current order, 2 queued), source the site object, params x, y, layer, rotation, result, ok mark, bad mark,
// points the cells, value the test switch, flag the test flags, corners A, B, C, value2 the sweep mode,
// targetPoint the mark cell.
class COrderDisplayRecord
{
public:
    enum : int32_t { kConstruction = 0, kUnit = 1, kBuilding = 2 };

    COrderDisplayRecord() = default;
    COrderDisplayRecord(const COrderDisplayRecord& other) { *this = other; }
    COrderDisplayRecord& operator=(const COrderDisplayRecord& other);
    virtual ~COrderDisplayRecord();

    void SetObject(CGameObject* newObject);
    // Takes over a reference the caller holds (the object archive's).
    void AdoptObject(CGameObject* newObject);
    CGameObject* GetObject() const { return object; }

    int32_t kind = kConstruction;
    int32_t shown = 0; // bit 0 carried object, bit 1 task point A, bit 2 task point B
    int32_t queueIndex = -1;
    int32_t queueCount = -1;
    int32_t cyclic = 0;
    std::vector<CMoveTarget> targets;
    int32_t targetsGrowBy = 0;

private:
    CGameObject* object = nullptr; // counted
};

// Target kinds of the order display.
enum OrderTargetKind : int32_t {
    kTargetSite = 0,
    kTargetOnBuilding = 1,
    kTargetWallEntry = 2,
    kTargetLine = 3,
    kTargetBridge = 4,
    kTargetTunnel = 5,
    kTargetBoundedLine = 6,
    kTargetArea = 7,
    kTargetAssembly = 8,
    kTargetObject = 9,
    kTargetPoint = 10,
    kTargetPointB = 11,
};
enum OrderTargetRole : int32_t { kRoleExtra = 0, kRoleCurrent = 1, kRoleQueued = 2 };

// The console variable "interface.DrawWaterBasePlaces" (1 by default).
extern int32_t DrawWaterBasePlaces;

class CPlacement
{
public:
    CPlacement();
    virtual ~CPlacement();
    CPlacement(const CPlacement&) = delete;
    CPlacement& operator=(const CPlacement&) = delete;

    // Starting a placement (none withdraws the marks of an active one: Clear first).
    void BeginMark(uint8_t layers, int32_t markValue);
    void BeginLine(uint8_t layers, int32_t orderCode);
    void BeginDoubleLine(uint8_t layers, int32_t orderCode);
    void BeginArea(uint8_t layers, int32_t orderCode);
    void BeginWideBridge(uint8_t layers);
    void BeginNarrowBridge(uint8_t layers);
    void BeginWideTunnel(uint8_t layers);
    void BeginNarrowTunnel(uint8_t layers);
    void BeginObject(int32_t typeId, uint8_t layers);
    void BeginAddOn(CBuilding* building, uint8_t layers);

    // The cursor moved: 0 when the place is not possible. Kinds 8 and 9 keep the class 1 to 3 in the result.
    int32_t Update(int32_t x, int32_t y, int32_t layer, int32_t force, int32_t playerIndex);
    // The click: 0 while the placement goes on, 1 when it ended (or was not active).
    int32_t Finish(int32_t x, int32_t y, int32_t layer);
    void Rotate();
    void Clear();
    void TakeResult(int32_t& typeId, CPoint3& point, int32_t& rotation);
    void GetPoint(CPoint3& out) const { out = pointA; }
    void GetRect(CPoint3& a, CPoint3& b) const
    {
        a = pointA;
        b = pointB;
    }
    bool IsFollowingCursor() const;
    void RefreshAtCursor();
    void ResetTickCounter() { tickCountdown = 0; }
    void Tick();
    void Redraw();
    void Reset();
    void SetWorldPlayer(CWorldPlayer* player);
    void ForgetWorld(CWorld* world);

    bool Save(CStream& stream);
    bool Load(CStream& stream);

    // Overlays.
    void TogglePowerNetwork();
    void ToggleTunnelOverlay();
    void RefreshPowerNetwork(int32_t alreadyWithdrawn);
    void CollectPowerNetwork();
    void MarkPowerNetwork(bool draw);
    void MarkTunnelOverlay(bool draw);
    void MarkBridgeStartPlaces(bool draw);
    void MarkWaterBasePlaces(const int32_t rect[4], int32_t rot, bool draw);
    void RefreshWaterBasePlaces(bool withFootprint);
    void MarkSelectionRect(int32_t status, const CPoint3& corner1, const CPoint3& corner2, int32_t viewValue,
                           int32_t selectionType);

    // The order display.
    void ToggleOrderDisplay();
    void ToggleExtendedOrderDisplay();
    void RebuildOrderDisplay();
    int32_t RefreshOrderDisplay();
    void ApplyOrderDisplayChanges(int32_t changes);
    void MarkOrderDisplay(bool draw);
    void MarkOrderRecord(COrderDisplayRecord& record, bool draw);
    void MarkTarget(CMoveTarget& target, bool draw);

    // The mark parameters of an order code; codes 37 to 40 take their test flags from the unit (none: from the
    // game view's current selection).
    OrderMarkParams GetOrderMarkParams(int32_t orderCode, CGameObject* unit = nullptr);

    // Read access for the game view and tests.
    uint8_t GetKind() const { return kind; }
    uint8_t GetState() const { return state; }
    uint8_t GetResult() const { return result; }
    int32_t GetRotation() const { return rotation; }
    CGameObject* GetHeldObject() const { return heldObject; }
    CWorldPlayer* GetWorldPlayer() const { return worldPlayer; }
    const CPoint3Array& GetCells() const { return cells; }
    const std::vector<PowerEntry>& GetPowerEntries() const { return powerEntries; }
    const std::vector<COrderDisplayRecord>& GetOrderRecords() const { return orderRecords; }
    bool IsPowerOverlayOn() const { return powerOverlay != 0; }
    bool IsTunnelOverlayOn() const { return tunnelOverlay != 0; }
    bool IsOrderDisplayOn() const { return orderDisplay != 0; }
    bool IsExtendedOrderDisplayOn() const { return extendedOrderDisplay != 0; }
    int32_t GetConstructionCount() const { return constructionCount; }
    const int32_t* GetViewRect() const { return viewRect; }

private:
    // Shared steps.
    CWorld* World() const;
    uint16_t CoverMask() const;
    bool IsCovered(int32_t x, int32_t y, int32_t layer) const;
    bool LayerRuleAllows(int32_t layer) const;
    bool IsSideThree() const;
    void SetMarkParams(const OrderMarkParams& params);
    void RedrawOverlays();
    void MarkFootprintAtA(bool draw);
    void MarkCellList(bool draw);
    bool WaterBasePlacesShown() const;
    void SetHeldObject(CGameObject* object);
    void SetBuilding(CBuilding* newBuilding);
    void ReleaseHeld();
    void BeginTwoPoint(uint8_t layers, uint8_t newKind, uint8_t newState, const OrderMarkParams& params);
    void RefreshBridgeStartPlaces();
    int32_t UpdateObject(int32_t x, int32_t y, int32_t layer, int32_t playerIndex);

    // Order display steps.
    void FillConstructionRecord(COrderDisplayRecord& record);
    bool MakeConstructionTarget(const ConstructionEntry& entry, CMoveTarget& target);
    void FillBuildingRecord(CGameObject& building, COrderDisplayRecord& record);
    void FillUnitRecord(CGameObject& unit, COrderDisplayRecord& record);
    bool MakeOrderTarget(CGameObject& unit, COrder* order, bool current, CMoveTarget& target);
    bool MakeBuilderTarget(CGameObject& vehicle, COrder* order, bool current, CMoveTarget& target);
    bool MakeAreaWorkerTarget(CGameObject& vehicle, COrder* order, bool current, CMoveTarget& target);
    void AddExtendedTargets(CGameObject& unit, COrderDisplayRecord& record, int32_t& changes);
    int32_t RefreshConstructionRecord(COrderDisplayRecord& record);
    int32_t RefreshUnitRecord(COrderDisplayRecord& record);
    int32_t RefreshBuildingRecord(COrderDisplayRecord& record);
    bool CheckBuilderTarget(CGameObject& vehicle, CMoveTarget& target, int32_t& changes);
    bool CheckAreaWorkerTarget(CGameObject& vehicle, CMoveTarget& target, int32_t& changes);
    bool CheckTarget(CGameObject& unit, CMoveTarget& target, int32_t& changes);
    void AddQueuedTargets(CGameObject& unit, COrderDisplayRecord& record, int32_t start, int32_t& changes);
    bool InsertConstructionRecord();
    void DestroyRecords(bool withdraw);

    int32_t tickCountdown = 0;
    uint8_t kind = 0;
    uint8_t allowedLayers = 0;
    int32_t markValue = 0;
    int32_t testSwitch = 0;
    uint8_t testFlags = 1;
    int32_t okMark = 1;
    int32_t badMark = 1;
    CWorldPlayer* worldPlayer = nullptr; // not counted: the session keeps the parts
    uint8_t state = 0;
    CPoint3Array cells;
    CPoint3 pointA;
    CPoint3 pointB;
    uint8_t result = 0;
    int32_t typeId = -1;
    int32_t reserved = 0;
    CGameObject* heldObject = nullptr; // counted
    int32_t rotation = 0;
    CBuilding* building = nullptr; // counted
    int32_t viewRect[4] = {};
    int32_t powerOverlay = 0;
    std::vector<PowerEntry> powerEntries;
    int32_t powerGrowBy = 0;
    int32_t tunnelOverlay = 0;
    int32_t orderDisplay = 1;
    int32_t extendedOrderDisplay = 1;
    std::vector<COrderDisplayRecord> orderRecords;
    int32_t recordsGrowBy = 0;
    int32_t constructionCount = 0;
};

// The building kind of an object's type (record word 31), 0 for none.
int32_t PlacementBuildingKind(const CGameObject* object);

// The water base test bitmaps shared by the whole program (bit y * 256 + x of cell (x, y)).
void ClearWaterBaseTested();
bool IsWaterBaseTested(int32_t x, int32_t y);
