// CBuilding: the game object of every building. Its building type (a copy of the type record's word 31, changed
// at run time only for foreign and carried buildings) chooses the work routine, the per-type set-up and the
// power role; the fields below carry the state of every kind of building, each kind using its own share.
//
// Files: building.cpp (construction, set-up from the type, equipment), building_io.cpp (saved form).
#pragma once
#include "foundation/array.h"
#include "objects/active.h"
#include "world/point3.h"

#include <cstdint>
#include <vector>

// Building types (word 31 of the type record); 33 and 35 are only ever set at run time.
enum BuildingType : uint32_t {
    kPowerPlant = 1,
    kSolarPowerPlant = 2,
    kPowerRelay = 3,
    kAccumulator = 4,
    kCivilFactory = 5,
    kMilitaryFactory = 6,
    kShipyard = 7,
    kSupplyCenter = 8,
    kMine = 9,
    kRefinery = 10,
    kResourceTransportBase = 11,
    kResearchCenter = 12,
    kHeadquarters = 13,
    kBallisticControl = 14,
    kPlasmaControl = 15,
    kTeleport = 16,
    kPlasmaCannon = 17,
    kSiloAddOn = 20,
    kPlasmaCannonAddOn = 21,
    kGeneratorAddOn = 22,
    kSolarAddOn = 23,
    kWeatherControl = 24,
    kPassage = 25,
    kConstructionSite = 26,
    kLaserWallTower = 27,
    kSpaceStation = 28,
    kTransportCenter = 29,
    kMineWithRefinery = 30,
    kMineWithTransportBase = 31,
    kCombinedFactory = 32,
    kForeignBuilding = 33,
    kPlainAddOn = 34,
    kCarriedBuilding = 35,
};

// The per-type work routine a building runs each tick.
enum class WorkRoutine : uint8_t {
    None,
    Accumulator,
    SupplyCenter,
    Mine,
    Refinery,
    ResourceTransportBase,
    SiloAddOn,
    PlasmaCannonAddOn,
    SolarAddOn,
    WeatherControl,
    ConstructionSite,
    LaserWallTower,
    SpaceStation,
    MineWithRefinery,
    MineWithTransportBase,
    CarriedBuilding,
    Transit, // teleports and passages
    Factory, // civil, military, combined factories and shipyards
};
WorkRoutine WorkRoutineOfType(uint32_t buildingType);

// A supply centre's request: the object to re-arm (counted), its priority, kind, the tick it was made and the
// slots already planned for a supplier.
struct CSupplyRequest
{
    CSupplyRequest() = default;
    CSupplyRequest(const CSupplyRequest& other) { *this = other; }
    CSupplyRequest& operator=(const CSupplyRequest& other);
    ~CSupplyRequest() { ReleaseRef(std::exchange(object, nullptr)); }

    CRefPersistentObject* object = nullptr;
    int32_t priority = 0;
    int32_t kind = 0;
    uint32_t tick = 0;
    CDwordArray servedSlots;
};
struct SupplyRequestKind : RecordKind<CSupplyRequest>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 4 * 4 + 8; // reference, three values, slot array header
    static void WriteItem(CStream& stream, const Item& item);
    static void ReadItem(CStream& stream, Item& item);
};
using CSupplyRequestArray = CArray<SupplyRequestKind>;

// A request handed to a supplier on its way: both counted.
struct CSupplyPair
{
    CSupplyPair() = default;
    CSupplyPair(const CSupplyPair& other) { *this = other; }
    CSupplyPair& operator=(const CSupplyPair& other);
    ~CSupplyPair();

    CRefPersistentObject* object = nullptr;
    CRefPersistentObject* supplier = nullptr;
};
struct SupplyPairKind : RecordKind<CSupplyPair>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 8;
    static void WriteItem(CStream& stream, const Item& item);
    static void ReadItem(CStream& stream, Item& item);
};
using CSupplyPairArray = CArray<SupplyPairKind>;

// Removes a request or pair, the later ones moving down.
template <class Records> void RemoveRecordAt(Records& records, int32_t index)
{
    const int32_t size = records.GetSize();
    if (index < 0 || index >= size)
        return;
    for (int32_t i = index; i + 1 < size; ++i)
        records[i] = records[i + 1];
    records.SetSize(size - 1, -1, false);
}

// A direction byte rounded to 1/8 turn: the low 5 bits cleared below 16, else the next eighth.
uint8_t RoundToEighth(uint8_t direction);

class CCommandList;
struct SupplyDeliveryItem;
class COrder;
class CUnitDesign;

class CBuilding : public CActive
{
public:
    static constexpr uint32_t kClassId = 0x10101;

    CBuilding() = default;
    ~CBuilding() override;
    CBuilding(const CBuilding&) = delete;
    CBuilding& operator=(const CBuilding&) = delete;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    bool InitFromType(int32_t typeId) override;
    // The creation step: the base's, then the type's equipment (replaced where the owner's technology says).
    void InitForPlayer(int32_t value) override;

    void SelectWorkHandler() { workHandler = WorkRoutineOfType(buildingType); }
    void InitTypeState();
    int32_t IsCarried() const { return buildingType == kCarriedBuilding ? 1 : 0; }
    int32_t GetTypeCategory() const;

    // Points on the building (building_points.cpp). A slot point is the position plus the mesh slot turned by
    // the direction; a carried building answers its own position.
    void GetSlotPoint(int32_t index, CPoint3& out);
    void GetTopPoint(CPoint3& out);
    // Of slots 24 to 27 (side: 28 to 31) the one nearest the point; an equally near later slot never wins.
    int32_t GetNearestSlotPoint(const CPoint3& point, CPoint3& out);
    int32_t GetNearestSidePoint(const CPoint3& point, CPoint3& out);
    void GetSidePoint(int32_t index, CPoint3& out);
    int32_t GetTopHeight();
    // Fills the 51 entries after the first word of the game view's action record.
    void FillActionTable(int32_t* record);
    int32_t IsConstructionSite() override { return buildingType == kConstructionSite ? 1 : 0; }
    int32_t IsBuildingObject() override { return 1; }
    // The map object operations these answer for.
    void GetPointPosition(int32_t index, CPoint3& out) override { GetSlotPoint(index, out); }
    CPoint3& GetTopPosition(CPoint3& out) override
    {
        GetTopPoint(out);
        return out;
    }
    void GetPointPosition2(int32_t index, CPoint3& out) override { GetSidePoint(index, out); }
    int32_t GetBaseHeight() override { return GetTopHeight(); }
    int32_t GetDrawKind() override { return GetTypeCategory(); }
    int32_t IsStructure() override { return 1; }
    // CreateRemains: a carried building leaves none.
    CGameObject* SpawnWreck(int32_t cause, int32_t source) override;

    // Activation, entering the world, registration and visibility (building_activation.cpp).
    void SetActive(uint32_t value);
    void EnterWorld();
    void StartFromMission();
    void RegisterWithOwner(int32_t quiet);
    void UnregisterFromOwner();
    void RegisterObjectId() override;
    void RefreshVisibility(int32_t force);
    void AddVisibleTo(uint16_t bits) override;
    void AddVisibleToQuiet(uint16_t bits) override;
    void UpdateVisibility(int32_t force) override { RefreshVisibility(force); }
    // Whether the building's type is of its owner's race (a building without an owner is).
    bool IsOfOwnersRace();

    // Leaving: removal, detaching, forgetting a world and destruction (building_removal.cpp).
    void RemoveFromMap(int32_t mode) override;
    void Detach() override;
    void ForgetObject(CWorld* world) override;
    void OnDestroy() override;
    void ChainDestroy();
    void Destroy(int32_t cause, int32_t source) override;

    // The tick and the work routines (building_tick.cpp, building_routines.cpp).
    int32_t Tick(int32_t tickFlags) override;
    void RetryPowerConnection();
    void RunWorkRoutine();
    void AccumulatorRoutine();
    void SupplyCenterRoutine();
    void SiloRoutine();
    void PlasmaCannonAddOnRoutine();
    void SolarAddOnRoutine();
    void WeatherControlRoutine();
    void TransitRoutine();
    void SpaceStationRoutine();
    void CarriedBuildingRoutine();

    // On the map (building_map_placement.cpp). MoveToCell levels the ground, enters the world and, with flags
    // bit 0, writes the footprint; PlaceAt moves a building without entering the world again.
    int32_t MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t flags) override;
    int32_t PlaceAt(int32_t x, int32_t y, int32_t layer, uint8_t direction);
    void SettleOnGround(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t enter);
    // -1 for x, y or layer: the own cell and layer; -1 for the direction: the own direction.
    void ApplyFootprint(int32_t occupancy, int32_t x, int32_t y, int32_t layer, int32_t direction);
    void ApplyFootprint(int32_t occupancy);
    void UpdateFootprint() override;
    void ShowOnMinimap(int32_t flag) override;
    // Layer-0 occupancy 4 (on) or 0 under the footprint; answers the footprint's column offset.
    int32_t SetCarriedCells(int32_t on, int32_t x, int32_t y, uint8_t direction);
    void SetCarriedCells(int32_t on);
    void GetCellCentre(int32_t x, int32_t y, CPoint3& out);
    int32_t GetGroundLevel(int32_t x, int32_t y, uint8_t direction);
    void BeginCarry(const CPoint3& point, uint8_t direction, int32_t groundLevel);
    void StartFalling(int32_t groundLevel);
    void LowerTo(const CPoint3& point, uint8_t direction);
    void CrushUnderneath(int32_t flag, int32_t depth);
    void SetDown(int32_t x, int32_t y, uint8_t direction);
    // The dust effect (type word 76) along the footprint's outer edges; -1 when the type has none.
    int32_t SpawnLandingDust(int32_t x, int32_t y, int32_t layer, uint8_t direction);
    void SpawnLandingDust();
    void SpawnCellEffects(int32_t x, int32_t y, int32_t layer, uint8_t direction);
    void SpawnEdgeEffect(int32_t x, int32_t y, int32_t layer, int32_t side, int32_t effectType);
    static CellRect LevellingBox(const CBuilding& base, int32_t x, int32_t y, uint8_t direction);
    int32_t FindShipyardWaterLevel(int32_t x, int32_t y, uint8_t direction);

    // Production (building_production.cpp).
    bool IsFactory() const;
    CUnitDesign* FindBuildableEntry(int32_t designId);
    // add 1 appends the design, 0 removes its last entry.
    void EditProductionQueue(int32_t designId, int32_t add);
    // mode 0 the design was withdrawn, 1 changed, 2 moved (a combined factory keeps it).
    void OnDesignChanged(int32_t designId, int32_t unused, int32_t mode);
    bool IsProductionContinuous() const { return productionMode == 1; }
    int32_t CountPendingInQueue(int32_t designId) const;
    int32_t CountInQueue(int32_t designId) const;
    int32_t GetCurrentProduct() const { return currentProduct; }
    int32_t GetCurrentItemTime();
    int32_t GetCurrentItemTimeLeft() const { return currentProduct == -1 ? -1 : workCounter; }
    bool IsBlockedByUnitsLimit() const;
    void ReleaseUnitsLimitReservation();
    CGameObject* GetReleasedUnit();
    void FactoryRoutine();
    void OnFactoryUnitLeft(CGameObject& vehicle);
    // Change of owner, suspension and resumption (building_owner_change.cpp). A factory handed over stops (its
    // reservation goes back, the money paid stays spent); a carried building is lost instead.
    void ChangePlayer(CWorldPlayer* newOwner) override;
    // Both keep the state flags as they were: a building's animation bits outlive a pause.
    void Suspend() override;
    void Resume() override;

    // Orders (building_orders.cpp): 1 when handled, also when the row does not apply to this type; 0 while
    // the building is not on the map and for codes it does not know.
    int32_t ExecuteOrder(COrder* order) override;
    // A weather order of kind 0 rain, 1 snow, 2 rain storm, 3 meteor rain, 4 wind, 5 clear sky at a cell.
    bool AcceptWeatherOrder(int32_t kind, int32_t x, int32_t y);
    // The command panel (building_commands.cpp).
    void BuildCommandList(CCommandList& list);
    bool CanChangeEquipment();

    // The placement test (building_placement_rules.cpp): a prototype of the wanted type asks for a cell and a
    // direction quarter; the answers are PlacementResult values (building_placement.h).
    uint8_t TestPlacement(const CPoint3& cell, int32_t quarter, int32_t ignoreObjects);
    uint8_t TestPlacementExcept(const CPoint3& cell, int32_t quarter, int32_t ignoreObjects, int32_t allowOneCell,
                                const CPoint3& exceptCell);
    uint8_t TestShipyardPlacement(const CPoint3& cell, int32_t quarter, int32_t ignoreObjects, int32_t allowOneCell,
                                  const CPoint3& exceptCell);
    uint8_t TestAddOnPlacement(const CPoint3& cell);
    CBuilding* FindHostForAddOn(int32_t x, int32_t y, int32_t layer);
    uint8_t TestPowerSupply(const CPoint3& cell, int32_t need);
    static bool IsDockCellOfBuilding(int32_t x, int32_t y, int32_t layer, const int32_t rect[4]);
    bool IsOwnDockCell(int32_t x, int32_t y, int32_t layer);
    // The shipyard's water side (0 up, 1 right, 2 down, 3 left) and the body cell at its edge; false without
    // the two lane slots.
    bool FindWaterSide(int32_t quarter, int32_t& column, int32_t& row, int32_t& side);

    // Resources, exits, links and supply requests (building_resources.cpp, building_exits.cpp,
    // building_teleports.cpp, supply_centre.cpp).
    bool FindResourcePoint();
    void ComputeDefaultDestination(CPoint3& out);
    // Factories, supply centres, teleports, passages and transport centres send units to a destination point.
    bool HasDestinationPoint() const;
    void GetInnerExitPoint(CPoint3& out, uint8_t& direction);
    void GetOuterExitPoint(CPoint3& out);
    void ReportExitCorridor();
    void SetLinkedBuilding(CBuilding* other);
    void DropStaleRequests();
    CGameObject* FindNearestIdleSupplier();
    bool CanLoadSupplier(CGameObject& supplier);
    uint32_t GetRequestWaitTime(const CSupplyRequest& request);
    bool IsDemandEnough();
    int32_t AddSupplyRequest(CRefPersistentObject* object, uint32_t tick, int32_t priority);
    // The supply request of order 26 (supply_centre.cpp) and the stock dispatch (building_stock.cpp).
    void SendSupplyRequest();
    void CheckStockDispatch();

    // Laser wall towers (laser_wall.cpp). Two towers link within 1280 position units; the line between them is
    // traced from the tower whose packed cell (y high, x low) is the smaller, and its inner cells are all but
    // the two ends.
    void ToggleLink(CBuilding* tower);
    // Takes the other tower out of this one's link slots and this one out of the other's (none: nothing).
    void Unlink(CBuilding* tower);
    int32_t Link(CBuilding* tower, int32_t force);
    void SwitchLink(CBuilding* tower, int32_t on, int32_t statesOnly);
    // Switches the links in place on (both towers active) or off: activation and deactivation.
    void SetLinksOn(int32_t on);
    // Takes down and unlinks both links on both sides: removal and change of owner.
    void UndoLinks();
    void DropLinks();
    int32_t IsLinkLineObstructed(CBuilding* tower);
    int32_t IsLinkLineOnDockCell(CBuilding* tower);
    int32_t StrikeLinkLine(int32_t slot);
    void ClearLinkCells();
    void LinkTowersAt(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    int32_t IsCellOffLineTo(const CPoint3& point, int32_t x, int32_t y);
    void GetLinkPoint(CPoint3& out, int32_t index);
    void AddLinkObject(CGameObject* object, CBuilding* tower);
    // A wall link enters itself for its partner post: the slot that holds the partner, else a free one; nothing
    // when both slots hold other posts (building_link_points.cpp).
    void AddLink(CGameObject* link, CGameObject* partner);
    void LaserWallTowerRoutine();

    // Long-range weapons (long_range_weapons.cpp). A control's attack goes to its first add-on, which then
    // moves to the end of the list; an add-on's range is in cells.
    void AttackPoint(int32_t x, int32_t y, int32_t unused);
    bool SetTargetPoint(int32_t x, int32_t y, int32_t unused);
    void MoveAddOnToEnd(CBuilding* addOn);
    int32_t GetFirePower();
    int32_t GetMaxRange();
    int32_t GetWeaponsValue() override { return GetFirePower(); }
    int32_t GetWeaponRange() override { return GetMaxRange(); }
    bool IsWeaponReady();
    // Seconds.
    int32_t GetTimeToReady();
    // The building's players and those present in the 3 by 3 sectors around the point.
    uint16_t GetNearbyPlayerMask(const CPoint3& point);
    int32_t GetAddOnCount() const { return addOns.GetSize(); }
    int32_t GetEquipmentChangerType(int32_t slotWord);
    // A building's equipment is changed by the object its type names for the slot; a vehicle's at once.
    int32_t GetUpgradeReplacementType(int32_t slotWord) override { return GetEquipmentChangerType(slotWord); }

    // Weather control, headquarters and transport centre (building_side_help.cpp).
    // Kind 0 rain, 1 snow, 2 rain storm, 3 meteor rain, 4 wind towards the cell, 5 clear sky.
    void ApplyWeather(int32_t x, int32_t y, int32_t kind);
    bool IsWeatherReady() const { return workState == 37; }
    uint32_t GetWorkState() const { return workState; }
    int32_t GetWeatherChargePercent() const;
    // The area bit 1, 2, 4 or 8 of the owner's play that the computer player's help takes over.
    void SetHeadquartersMode(int32_t bit);
    uint8_t GetHeadquartersSlot() const { return headquartersSlot; }
    void SetCurrentTransportCentre(int32_t flag) { isCurrentTransportCentre = uint32_t(flag); }
    bool IsCurrentTransportCentre() const { return isCurrentTransportCentre != 0; }
    bool IsTransporterComing();
    // Seconds.
    int32_t GetTransporterLandingTime();

    // Exits, teleports and supply (building_exits.cpp, building_teleports.cpp, supply_centre.cpp).
    // Mesh places: points 20/21 (entries), 46 (inner exit), 47 (outer exit), 48 (exit); a point the mesh lacks
    // is the building's own position. Exits are snapped to their cell's centre, directions rounded to 1/8 turn.
    void GetEntryPointByIndex(CPoint3& out, uint8_t& direction, int32_t index);
    // index -1 alternates 0 and 1 through serviceEnabled; a blocked entry gives the other when the mesh has it.
    void GetNextEntryPoint(CPoint3& out, uint8_t& direction, int32_t index);
    // Dock points 0, 1 (the entries, mesh points 20 and 21) and 2 (the air entry, mesh point 22).
    void GetDockPointByIndex(int32_t index, CPoint3& out, uint8_t& direction);
    void GetOuterExitPoint(CPoint3& out, uint8_t& direction);
    void GetExitCell(CPoint3& out, uint8_t& direction);
    void GetExitPoint(CPoint3& out, uint8_t& direction);
    void GetExitPointAt(const CPoint3& at, uint8_t facing, CPoint3& out, uint8_t& direction);
    const CPoint3& GetDestinationPoint() const { return destinationPoint; }
    // Links: the raw form touches no map cell; SetLinkedBuilding keeps the entrance bit of a working building.
    void SetLinkedBuildingRaw(CGameObject* other);
    CGameObject* GetLinkedBuilding() const { return linkedBuilding; }
    // What the map editor asks before a building leaves the map: its orders end, a partner's door it holds is
    // let go and its link dropped (CancelWork); a link whose partner left the map is dropped, else a wait for
    // power starts its retry delay again (RecheckLink).
    void CancelWork();
    void RecheckLink();
    void CollectPassageExits(CObjectArray& out);
    static uint32_t SelectPassageVariant(uint32_t typeId, int32_t flag);
    // The hand-shake with a vehicle driving through: a direction index 0-7, -1 (not now), 0x80000001 (busy with
    // its step), 0x80000002 (out) or 0x80000003 (the door is opening). RequestPassage: 1, -1 (wait) or 0.
    int32_t NextStepThroughBuilding(CGameObject& vehicle);
    int32_t RequestPassage(CGameObject& vehicle);
    void OnVehicleLeft(CGameObject& vehicle);
    void OnVehicleInside(CGameObject& vehicle);
    void CancelPassage(CGameObject& vehicle);
    // Supply centre: suppliers, requests in their three arrays, load planning, dispatch and direct purchases.
    void AddSupplier(CGameObject* supplier);
    void RemoveSupplier(CGameObject* supplier);
    // The centre leaves the game or its owner: every live supplier loses it as its home, and the list goes.
    void LetSuppliersGo();
    bool HasSupplyRequest(const CRefPersistentObject* object) const;
    bool CanSupply(CGameObject& object);
    void PromoteWaitingRequests();
    void OnResearchChanged();
    void CountSuppliers(int32_t& total, int32_t& idle);
    // 0 nothing could be planned though something is needed, 1 nothing needed, 2 planned in part, 3 in full.
    int32_t PlanSupplyLoad(const CSupplyRequest& request, int32_t capacity, int32_t money,
                           std::vector<SupplyDeliveryItem>& items, int32_t& load, int32_t& cost);
    void DispatchSupplier(CGameObject& supplier);
    void RemoveRequestInService(CGameObject* supplier, CGameObject* object);
    void RequeueRequestInService(CGameObject* supplier, CGameObject* object, uint32_t tick);
    void RefundSupply(int32_t ammunitionType, int32_t count);
    void ResupplyVehicle(CGameObject& vehicle);
    void ReceiveMissile(int32_t missileType);
    // A weapon whose ammunition fell below its reload level.
    int32_t OnAmmunitionLow(CGameObject* weapon) override;
    int32_t OnAmmunitionHalf(CGameObject& weapon);

    // Resources, stock and construction (building_resources.cpp, building_stock.cpp, construction_site.cpp).
    // The resource window: the 7 by 7 cells around a cell, clipped to the owner's world.
    int32_t SumResourcesAround(int32_t x, int32_t y);
    int32_t SumResourcesAroundSelf();
    // Whole containers (a part counts as one) times the money per container.
    int32_t GetResourcesMoneyValue();
    // Container hand-over with carriers; a reservation lapses 400 ticks after it was made.
    void ReserveServiceSlot();
    void ClearServiceSlot();
    bool IsContainerReady();
    bool IsReadyForDelivery();
    // The container on the building with the caller's reference (none: nothing waits); mining resumes.
    CGameObject* TakeContainer();
    void DeliverContainer(CGameObject* container);
    void ReceiveContainers(int32_t count);
    void ResumeMining();
    // Door requests of docking vehicles.
    void SetDoorRequest(uint8_t value);
    bool IsDoorRequestClear() const { return doorRequest == 0; }
    void ClearDoorRequest() { doorRequest = 0; }
    bool IsDoorReady(int32_t open);
    void MineRoutine();
    void RefineryRoutine();
    void ResourceTransportBaseRoutine();
    void MineWithRefineryRoutine();
    void MineWithTransportBaseRoutine();
    // Stock and loads for carriers, transporters and the space station.
    void AddStock(int32_t amount);
    int32_t TakeLoad();
    CGameObject* TakeLoadWithContainer(int32_t& amount);
    int32_t TakeTransportLoad();
    void CheckCarrierRequest();
    int32_t GetOrbitMoneyNeeded();
    bool IsActive() const { return active != 0; }
    bool IsReadyForCarrier();
    void SetSendingToBase(int32_t on);
    // Where vehicles are served: the point and direction at mesh slot 20 (dock) or 48 (transport), and up to
    // two docking cells of a building of this type standing at a cell (-1 each when there is none).
    void GetDockPoint(CPoint3& out, int32_t& direction);
    void GetTransportPoint(CPoint3& out, int32_t& direction);
    void GetDockCells(int32_t x, int32_t y, int32_t direction, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);
    // A construction site: started on the object it builds; the routine opens, pays and levels, places the
    // object and closes. ConstructionStep answers 1 when the object was placed.
    void StartConstruction(CGameObject* object, const CPoint3& cell, int32_t value, int32_t level, int32_t noPartner);
    void ConstructionSiteRoutine();
    int32_t ConstructionStep();
    void SpawnSideDust(int32_t open, int32_t side);
    void SpawnOpeningDust();
    void SpawnClosingDust();
    // The direction byte the mesh gives a slot point (8 a container put on the building, 20 the dock point, 48
    // the transport point); 0 without a mesh.
    static uint8_t SlotDirection(const CGameObject& object, int slot);
    // Price over the time's 20-tick periods plus one; 20 ticks or less: the whole price at once.
    static int32_t InstalmentStep(int32_t price, int32_t ticks);
    // The due instalment of every 21 ticks (factories and sites); false when this tick's work must wait.
    bool PayDueInstalment(int32_t category);

private:
    bool DigPortion();
    bool FindResourceOrStop(bool switchOff);
    void RefiningStep();
    void StartContainer();
    void BookContainerMoney();
    bool PlayContainerAnimation();
    void MoveDoor();
    void LevelGroundStep();
    void FinishClosing();

public:
    // Power network and add-ons (power_network.cpp, power_output.cpp, building_add_ons.cpp). A head is a power
    // plant with `isNetworkHead` set; its plants (types 1 to 4) and consumers point at it through `powerNetwork`.
    void PowerOn();
    void PowerOff();
    bool TryConnect();
    void LeaveNetwork();
    // The next head of the owner's network list after `index` that has the point (or the own position) in reach:
    // plant reach for record types 1 to 3, else consumer reach. No reference is added.
    CBuilding* FindNetworkInReach(int32_t& index, const CPoint3& point);
    CBuilding* FindNetworkInReachHere(int32_t& index) { return FindNetworkInReach(index, position); }
    // On a head.
    bool CanSupplyPower(int32_t need);
    void ConnectTo(CBuilding& building);
    void MergeInto(CBuilding& newHead);
    void RemoveMember(CBuilding& building);
    void DissolveNetwork(int32_t keep, int32_t notify);
    void BalancePower();
    bool IsInConsumerReach(const CPoint3& point);
    // The head the building's network answers through, or none.
    CBuilding* GetNetworkHead();
    int32_t GetChainTotal();
    int32_t GetPowerDemand();
    int32_t GetPowerDemandInReach();
    int32_t GetPowerOutput();
    void UpdateSolarOutput(int32_t level, int32_t member);
    void UpdateSolarPanels(int32_t phase, int32_t member);
    void TurnSolarPanel(int32_t phase);
    void SetChargePercent(int32_t percent);
    // On a host.
    int32_t MaxAddOns();
    bool CanAddAddOn();
    bool IsAddOnListFull();
    // 0 refused; else 3, or for an add-on other than a generator its power-reach status (1, 2 or 3).
    uint8_t TestCell(CBuilding* addOn, int32_t x, int32_t y, int32_t layer, int32_t skipReserved,
                     int32_t ignoreOccupancy);
    bool TouchesHostOrAddOns(int32_t x, int32_t y, int32_t layer, int32_t level);
    bool HasSteepNeighbour(int32_t x, int32_t y, int32_t layer, int32_t level);
    void OrderAddOn(int32_t x, int32_t y, int32_t quarter);
    uint8_t ComputeAddOnFacing(int32_t x, int32_t y, int32_t facingFlags);
    int32_t AttachAddOn(CBuilding& addOn);
    void DetachAddOn(CBuilding& addOn);
    void RemoveReservedPoint(int32_t x, int32_t y);

private:
    void SettleConstructionSite(int32_t x, int32_t y, int32_t layer, uint8_t direction);
    void DigShipyardChannel(int32_t x, int32_t y, uint8_t direction, int32_t water, int32_t left, int32_t top,
                            int32_t right, int32_t bottom);
    bool LanePoint(int32_t slot, CPoint3& out);
    void SetReserved(int32_t on, int32_t x, int32_t y, uint8_t direction);
    void PlaceEffect(int32_t effectType, const CPoint3& point, uint8_t direction);
    void GiveBackReservation();
    bool PayInstalment(int32_t step, int32_t category);
    void ProduceStep();
    void CompleteProduct();

public:
    // Fields, in declaration order. Object references are counted; the optional arrays are owned (none: absent).
    WorkRoutine workHandler = WorkRoutine::None;
    int32_t buildingNumber = -1;
    uint32_t buildingType = 0;
    uint32_t originalType = 0;
    CPoint3 topPoint;
    CGameObject* powerNetwork = nullptr;
    uint32_t powerSwitch = 1;
    uint32_t active = 0;
    uint32_t waitingForPower = 0;
    uint32_t powerRetryDelay = 0;
    uint8_t destroyFlags = 0;
    int16_t destroyCountdown = 32767;
    CGameObject* lights[2] = {};
    uint32_t hasLights = 0;
    uint16_t lightsMask = 0;
    uint8_t maskRefreshCountdown = 30;
    CGameObject* pendingAddOn = nullptr;
    uint8_t reservedAddOnCount = 0;
    CPoint3Array reservedAddOnCells;
    uint32_t workState = 0;
    CGameObject* hostBuilding = nullptr;
    CObjectArray addOns;
    uint32_t powerOutput = 0;
    uint32_t sunLevel = 0;
    uint32_t isNetworkHead = 0;
    CObjectArray* networkPlants = nullptr;
    CObjectArray* networkConsumers = nullptr;
    int32_t powerProduced = 0;
    int32_t powerNeeded = 0;
    int32_t powerFromAccumulators = 0;
    int32_t powerToAccumulators = 0;
    int32_t energyCapacity = 0;
    int32_t chargeRate = 0;
    int32_t storedEnergy = 0;
    int32_t workCounter = 0;
    CDwordArray productionQueue;
    int32_t currentProduct = -1;
    uint32_t unitsLimitApplies = 0;
    uint32_t unitsLimitReserved = 0;
    int32_t queuePosition = -1;
    uint8_t productionMode = 0;
    CGameObject* producedObject = nullptr;
    uint32_t forwardToDestination = 0;
    CPoint3 destinationPoint;
    int32_t paymentCountdown = 0;
    int32_t waitingForMoney = 0;
    int32_t paymentStep = 0;
    int32_t amountPaid = 0;
    int32_t totalCost = 0;
    uint8_t serviceEnabled = 0;
    uint32_t serviceSlotBusy = 0;
    uint32_t serviceSlotTick = 0;
    CPoint3 resourcePoint;
    int32_t refining = 0;
    int32_t refineryContainers = 0;
    int32_t refineStepsLeft = 0;
    uint8_t doorRequest = 0;
    int32_t resources = 0;
    int32_t depositedMoney = 0;
    uint32_t reservedWord1 = 0;
    int32_t productType = -1;
    CGameObject* productObject = nullptr;
    uint32_t targetSet = 0;
    CPoint3 targetPoint;
    CGameObject* baseBuilding = nullptr;
    CPoint3 baseCell;
    uint32_t baseValue = 0;
    uint32_t levelGround = 0;
    int32_t footprintRect[4] = {};
    int32_t remainsDelay = 0;
    int32_t baseHeight = 0;
    int32_t destroyArgs = 0;
    CObjectArray* linkCells[2] = {};
    CGameObject* linkObjects[2] = {};
    uint32_t linkStates[2] = {};
    uint8_t linkMode = 0;
    uint32_t linkCounter = 0;
    CGameObject* carrierObject = nullptr;
    int32_t loadReserved = 0;
    int32_t orbitTarget = 0;
    CGameObject* linkedBuilding = nullptr;
    uint32_t holdingPartnerDoor = 0;
    uint32_t pairedPassage = 0;
    uint8_t suppliersResponse = 2;
    CObjectArray* suppliers = nullptr;
    int32_t supplierCapacity = -1;
    CSupplyRequestArray supplyRequests;
    CSupplyRequestArray supplyRequestsWaiting;
    CSupplyPairArray requestsInService;
    uint32_t isCurrentTransportCentre = 0;
    uint8_t weatherSettings[3] = {};
    uint8_t headquartersSlot = 255;
    uint32_t reservedWord2 = 0;
};

// Digs the lower layer under a footprint box grown by one cell to the left and top: cells not open below and
// not solid rock (tunnel byte 65) open with their floor lowered by 512 and a tunnel byte: the terrain value at
// the grown box's four corners, else the value plus 1, 2, 3, 1, ... in row order.
void DigUnderFootprint(const CBuilding& building, const CellRect& box, int32_t terrainValue);

// CActive::AimCounterWeapon: the first slot holding a weapon of kind 2 turns on the attacker when it is idle.
void AimCounterWeapon(CActive& active, CGameObject* attacker);

// Type record words the building reads.
enum : int {
    kBuildingWordTypeCategory = 2,
    kBuildingWordType = 31,
    kBuildingWordEquipment0 = 35, // then 37, 39, 41
    kBuildingWordPowerOutput = 57,
    kBuildingWordAccumulatorCapacity = 60,
    kBuildingWordCarrierType = 68,
    kBuildingWordProjectileType = 70,
    kBuildingWordPlasmaChargeTime = 74,
    kBuildingWordRemainsType = 11,
    kBuildingWordSceneryType = 13,
    kBuildingWordLightType = 52,
    kBuildingWordPowerNeed = 53,
    kBuildingWordAddOnType = 55,
    kBuildingWordMaxAddOns = 56,
    kBuildingWordMineInterval = 62,
    kBuildingWordLaunchRange = 71,
    kBuildingWordEffectType = 73,
};

// Animation n (0 first, 1 second, 2 third) of an object: its frame byte and the mesh's frame count (at least
// 1). Playing forward raises the frame until count - 1; answers whether the last frame is reached.
uint8_t& AnimationFrame(CGameObject& object, int n);
int32_t AnimationFrameCount(const CGameObject& object, int n);
bool PlayForward(CGameObject& object, int n);
