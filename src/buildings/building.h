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
};
