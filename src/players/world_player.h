// CWorldPlayer: one side's part on one world. Everything the side owns on that world is registered here: its
// buildings by kind, its units and platoons, its building numbers, the objects waiting for a supply centre and
// its transport centre. It also holds the side's money account and statistics on that world, the queue of
// orders given to the side's objects, the report throttle and the computer player that may play the part.
#pragma once
#include "foundation/array.h"
#include "foundation/object_base.h"
#include "objectclasses/report_throttle.h"
#include "objects/unit_design.h"
#include "players/player_counters.h"
#include "players/player_records.h"
#include "world/point3.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAIPlayer;
class CGameObject;
class COrder;
class CPlayer;
class CPlayerNotifications;
class CPlatoon;
class CSoundHandle;
struct SupplyRequestKind;
using CSupplyRequestArray = CArray<SupplyRequestKind>;
class CWorld;

// One entry of a part's order queue.
struct CQueuedOrder
{
    enum : int32_t { kOrder = 0, kDesignAdded = 1, kDesignEdited = 2 };

    CQueuedOrder() = default;
    CQueuedOrder(const CQueuedOrder& other) { *this = other; }
    CQueuedOrder& operator=(const CQueuedOrder& other);
    ~CQueuedOrder();

    bool Save(CStream& stream);
    bool Load(CStream& stream);

    int32_t kind = kOrder;
    COrder* order = nullptr; // counted
    CObjectArray objects;
    CUnitDesign design;
};

// A delayed talk: its number and the ticks left until it plays.
struct PendingTalk
{
    int32_t talk;
    int32_t ticksLeft;
};
struct PendingTalkKind : PlainKind<PendingTalk>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 8;
    static void WriteItem(CStream& stream, const Item& item) { stream.WriteI32(item.talk).WriteI32(item.ticksLeft); }
    static void ReadItem(CStream& stream, Item& item) { stream.ReadI32(item.talk).ReadI32(item.ticksLeft); }
};

// The building numbers in use of one database section, ascending, each at least 1.
struct BuildingNumberPool
{
    BuildingNumberPool();
    int32_t typeId = -1;
    CSortedArray<DwordKind> numbers;
};

// Index 0 to 15 of the lowest set bit; 0 for an empty mask.
int32_t LowestSideIndex(uint16_t mask);
// The sun level 0 to 100 of a day phase 0 to 255.
int32_t SunLevelOfPhase(int32_t phase);
// A unit's cost in units-limit points; 0 unless it counts against the limit.
int32_t GetUnitCost(CGameObject* unit);
// What a supply centre's distance (in position units) adds to its score.
int32_t SupplyDistanceCost(int32_t distance);

class CWorldPlayer : public CPersistentObject
{
public:
    static constexpr uint32_t kClassId = 0x204;
    // The class of the view a part's saved reference names: the game view's.
    static constexpr uint32_t kViewClassId = 0x104;

    CWorldPlayer();
    ~CWorldPlayer() override;
    CWorldPlayer(const CWorldPlayer&) = delete;
    CWorldPlayer& operator=(const CWorldPlayer&) = delete;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // Stores the current day phase only; the part's live bit stays clear.
    void SetInitialized() override;

    // Per-tick update; 0 while the part has no owner.
    virtual int32_t Update(int32_t arg);
    virtual void ClearLists();
    virtual void ForgetWorld(CWorld* world);

    // Binding.
    void SetOwner(CPlayer* player);
    void ChooseVoice();
    void SetWorld(CWorld* newWorld, uint8_t role);
    // The view that shows the part (the game view), none while nobody watches it.
    void SetView(CPersistentObject* newView);
    CPersistentObject* GetView() const { return view; }
    CWorld* GetWorld() const { return world; }
    int32_t GetWorldIndex() const { return worldIndex; }
    CAIPlayer* GetController() const { return controller; }
    CPlayer* GetOwner() const { return owner; }

    // Object registration.
    // `producer` is the factory a unit came out of: the computer player files its order as done by it.
    void InsertObject(CGameObject* unit, int32_t how, int32_t extra, CGameObject* producer = nullptr);
    void RemoveObject(CGameObject* unit, int32_t how);
    void AddBuilding(CGameObject* building);
    void RemoveBuilding(CGameObject* building);
    void AddAddOn(CGameObject* host, CGameObject* building, bool tellController);
    void RemoveAddOn(CGameObject* building);
    void AddConstructionSite(CGameObject* building);
    void RemoveConstructionSite(CGameObject* building);
    void AddLaserWallTower(CGameObject* building);
    void RemoveLaserWallTower(CGameObject* building);
    // Hands a building's construction order to the owner's construction orders.
    void AddConstructionOrder(CGameObject* issuer, int32_t buildingType, int32_t x, int32_t y, int32_t quarter);
    void AddPowerNetwork(CGameObject* building);
    // The day phase and its sun level handed to every power network of the part.
    void PushDayPhase(int32_t phase);
    void RemovePowerNetwork(CGameObject* building);
    void AddPlatoon(CPlatoon* platoon);
    void RemovePlatoon(CPlatoon* platoon);
    int32_t AssignBuildingNumber(CGameObject* building);
    void ReleaseBuildingNumber(CGameObject* building, int32_t number);

    CObjectArray** GetBuildingList() { return &buildings; }
    CObjectArray** GetAddOnList() { return &addOns; }
    CObjectArray** GetConstructionSiteList() { return &constructionSites; }
    CObjectArray** GetLaserWallTowerList() { return &laserWallTowers; }
    CObjectArray** GetUnitList() { return &units; }
    CObjectArray** GetPlatoonList() { return &platoons; }
    CObjectArray** GetPowerNetworkList() { return &powerNetworks; }

    void RegisterPlatoonIds();
    bool HasAlliedController() const;
    // A construction or delivery of the type at the site (cell, layer, direction) failed; `building` is the
    // building that grew it as an add-on or ordered the delivery, or none. The controller's answer.
    int32_t QueryController(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t typeId,
                            CGameObject* building);

    // Money: every payment, refund and income with its category (a money counter).
    void AddIncome(int32_t amount, int32_t category);
    int32_t SpendMoney(int32_t amount, int32_t category);
    void RefundMoney(int32_t amount, int32_t category);
    void DeductMoney(int32_t amount);
    int32_t AddMoney(int32_t amount);
    void TakeMoney(int32_t amount);
    int32_t SetMoney(int32_t amount);
    int32_t GetMoney() const { return money; }
    int32_t GetTotalMoney();
    void GiveMoneyToAlly(int32_t side, int32_t amount);
    int32_t ReserveUnitsLimit(int32_t points);
    int32_t ReleaseUnitsLimit(int32_t points);
    CPlayerCounters& TakeStatisticsSnapshot();
    int32_t ComputeScore() const;

    // The order queue.
    void QueueOrder(COrder* order, CObjectArray& list);
    void QueueDesignAdded(const CUnitDesign& design);
    void QueueDesignEdited(const CUnitDesign& design);
    int32_t ExecuteCommand(COrder* order);
    int32_t ExecuteGroupCommand(COrder* order, CObjectArray& list);
    void RunOrderQueue();
    void FormPlatoon(CObjectArray& list);
    void ChooseNewPlatoonLook(int32_t& lookTypeId, int32_t& number);
    void ChooseMannedPlatoonLook(int32_t& lookTypeId, int32_t& number);
    void GiveUnitsToAlly(int32_t side, CObjectArray& list);
    void SetScriptOfObjects(const uint8_t guid[16], CObjectArray& list);

    // The side's technology: a research finished (silent 0: counted and announced), a design changed, the
    // notices to the view, and the forwards to the owner.
    void OnResearchFinished(int32_t research, int32_t silent);
    void NotifyBuildingsOfTechnology(int32_t id, int32_t a, int32_t state);
    void NotifyViewDesignAdded(int32_t number);
    int32_t NotifyViewResearchCentres(int32_t x);
    void NotifyViewBuildingEnabled(int32_t a, int32_t b);
    int32_t NotifyViewResearchEnabled(int32_t a, int32_t b);
    void RegisterResearchCentre(CGameObject* building);
    void UnregisterResearchCentre(CGameObject* building);
    CDwordArray* GetResearchAvailable();
    CDwordArray* GetWorldBuildings();
    float ScaleByResearchSpeed(float x);
    void EnableBuilding(const char* name, int32_t on);
    void EnableResearch(const char* name, int32_t on);

    // Income checks: whether the part can still raise money on its world and how much (false with 0 when it
    // lacks what its race needs), the resources its working mines reach (cells shared by mines counted once),
    // whether every enemy and neutral part on the world has lost all its objects, and the counts they use.
    bool GetIncomePotential(int32_t& amount);
    int32_t CountMineResources(int32_t& mineCount);
    bool AreOpponentsGone();
    int32_t CountWorkingMines();
    int32_t CountWorkingTransportBases();
    int32_t CountUsableUnits4C00101();
    int32_t CountUsableUnits10C00101();
    // The resources of the surface sectors the side has uncovered on its world.
    int32_t SumUncoveredResources();

    // Reports: a unit's sound report in its own sound set (at a position: the owner keeps it as the last event
    // position), and the side's talks, spoken only for the local player by the part that is shown. A delayed
    // talk keeps three seconds after the last one and waits in pendingTalks meanwhile.
    void PlaySoundReport(CSoundHandle* soundSet, int32_t report, int32_t variant);
    void PlaySoundReportAt(CSoundHandle* soundSet, int32_t report, const CPoint3& where, int32_t variant);
    void PlayTalk(int32_t talk, int32_t delayed);
    void PlayTalkAt(int32_t talk, const CPoint3& where, int32_t delayed);
    void PlayPendingTalks();

    // Supplies: the best supply centre for an object (none), filing its request there (the request's index) or
    // keeping it in supplyWaiting until a centre registers, and the hand-over of a centre's requests when it
    // goes.
    CGameObject* FindSupplyCenter(CGameObject* object, const CGameObject* excluded);
    int32_t RequestSupply(CGameObject* object, int32_t priority);
    void RequestSupplyFor(CGameObject* object, uint32_t tick);
    void ReassignSupplyRequests(CGameObject* centre, CSupplyRequestArray& requests);
    void HandWaitingToSupplyCenter(CGameObject* centre);

    // Transport centres: the current one, the count of live ones, the hand-over of the role (make 1: the
    // building takes it; 0: another centre does, 0 when there is none), a new centre placed at the side's start
    // point or the first free place (one reference for the caller; it becomes current when it registers), and
    // the transporter a base world's centre makes.
    CGameObject* GetTransportCenter() const;
    int32_t CountTransportCenters();
    int32_t SetTransportCenter(CGameObject* building, int32_t make);
    CGameObject* GetOrCreateTransportCenter();
    void CreateTransporter(CGameObject* centre);

    // Side-wide switches and sums.
    void SetSendingToBase(int32_t on);
    int32_t SumBuildingValue();
    int32_t IsFeatureBlocked(int32_t bits) const { return bits & blockedFeatures; }
    int32_t SetObjectTypeFlags(int32_t bits, int32_t on);
    int32_t NotifyControllerFeature(int32_t bits, int32_t value);

    // Forwards to the owner's carriers, station, construction orders and ticked objects.
    void RequestCarrier(CGameObject* building);
    void OnCarrierUnloaded(CGameObject* carrier, CGameObject* building, int32_t loaded);
    void OnServiceCraftRemoved(CGameObject* craft);
    void OnCarrierFinished(CGameObject* carrier);
    void AddOrbitDelivery(CGameObject* craft);
    void OnStationStockReady(CGameObject* station);
    void OnSitesFinished(CGameObject* builder, int32_t count);
    void RemoveRunningConstruction(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t buildingType);
    void AddTickedObject(CGameObject* object);
    int32_t GetTravelTime(CGameObject* a, CGameObject* b);
    RecordList<CPlayerCommandRecord>* GetConstructionOrders();

    // The notifications the local player hears of this part: the installed ones while a view shows the part (none
    // otherwise); the side's form also while a view shows another part of the same local side (talks, units and
    // attacks are heard on the part that is shown).
    CPlayerNotifications* Notifications() const;
    CPlayerNotifications* SideNotifications() const;
    // Something of the side was hit by an enemy: the local player hears of it.
    void MarkUnderAttack();

    // Forwards to the view; nothing without one.
    void RefreshView();
    void NotifyViewObject(CGameObject* building, int32_t on);
    // Passes a change of an object (an upgrade or purchase) to the view; the notices are counted for the
    // interface and tests. 0.
    int32_t NotifyInterface(CGameObject* object, int32_t value);

    // Fields, in declaration order.
    CPlayer* owner = nullptr;
    CWorld* world = nullptr;
    int32_t worldIndex = 0;
    CPersistentObject* view = nullptr;
    uint16_t sideMask = 0;
    int32_t index = 0;
    int32_t colourIndex = 0;
    uint16_t friends = 0;
    uint8_t worldRole = 0;
    CObjectArray* powerNetworks = nullptr;
    CObjectArray* buildings = nullptr;
    CObjectArray* addOns = nullptr;
    CObjectArray* constructionSites = nullptr;
    CObjectArray* platoons = nullptr;
    int32_t spareWord = 0;
    CObjectArray* units = nullptr;
    std::vector<std::unique_ptr<BuildingNumberPool>> buildingNumbers; // the head first
    int32_t money = 0;
    int32_t dayPhase = 0;
    CReportThrottle reportTimers;
    CSoundHandle* voice = nullptr;
    int32_t lastTalkTick = 0;
    CArray<PendingTalkKind> pendingTalks;
    CObjectArray supplyWaiting;
    int32_t queuePending = 0;
    std::vector<CQueuedOrder> orderQueue;
    int32_t orderQueueGrowBy = 0;
    CGameObject* transportCenter = nullptr; // counted
    int32_t sendingToBase = 1;
    uint8_t blockedFeatures = 0;
    CAIPlayer* controller = nullptr; // counted
    int32_t inStatistics = 1;
    CPlayerCounters counters;
    int32_t objectCounter = 0;
    CObjectArray* laserWallTowers = nullptr;

    // Upgrades and purchases bought by the side on this world.
    int32_t upgradeCount = 0;
    int32_t interfaceNotices = 0;

    // The latest talks asked of the part and those it spoke (kept for the interface and tests).
    std::vector<int32_t> talksPlayed;
    std::vector<int32_t> talksSpoken;

private:
    CWorldPlayer* FindSpeaker(int32_t talk);
    void Speak(int32_t talk);
    void PlayTalkFrom(int32_t talk, const CPoint3* where, int32_t delayed);
    int32_t WaitForSupplyCenter(CGameObject* object);
    // CBuilding::SetRequestId: whether the centre is the part's current one, which its commands show.
    static void MarkCurrentCentre(CGameObject* centre, uint32_t current);
    BuildingNumberPool* FindPool(int32_t typeId) const;
    void DeliverToObjects(COrder* order, CObjectArray& list);
};
