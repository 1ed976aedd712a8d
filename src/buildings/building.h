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
    // Whether the building's type is of its owner's race.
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

    // What the power network, resources, exits, supply and placement work of the building will do; until that
    // work lands these are their least forms (building_pending.cpp).
    bool TryConnect();
    void LeaveNetwork();
    void PowerOff();
    bool FindResourcePoint();
    void AttachAddOn(CBuilding& host);
    void DetachAddOn(CBuilding& host);
    void ComputeDefaultDestination(CPoint3& out);
    void GetInnerExitPoint(CPoint3& out, uint8_t& direction);
    void GetOuterExitPoint(CPoint3& out);
    void ReportExitCorridor() {}
    void ApplyFootprint(int32_t value);
    void SetCarriedCells(int32_t on);
    void SetLinkedBuilding(CBuilding* other);
    void CrushUnderneath(int32_t mode, int32_t reach);
    void SpawnLandingDust();
    void SetLinksOn(int32_t on);
    void UndoLinks();
    void ApplyWeather();
    void NetworkRebalance();
    void DropStaleRequests();
    CGameObject* FindNearestIdleSupplier();
    bool CanLoadSupplier(CGameObject& supplier);
    uint32_t GetRequestWaitTime(const CSupplyRequest& request);
    bool IsDemandEnough();
    void AddSupplyRequest(CRefPersistentObject* object, uint32_t tick, int32_t priority);
    int32_t MaxAddOns();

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
