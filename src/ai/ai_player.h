// The computer player: the controller a side keeps on each world. It plays a computer side through its think
// schedule, build list, production and platoons, and offers a side that people play the assistance its feature
// word enables. It acts only through orders, and draws random numbers only from the game's lockstep generator.
#pragma once
#include "ai/ai_analysis.h"
#include "ai/ai_records.h"
#include "foundation/array.h"
#include "foundation/object_base.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

class CBuilding;
class CGameObject;
class COrder;
class CPathRegion;
class CPlatoon;
class CPlayer;
class CScriptObject;
class CWorld;
class CWorldPlayer;

// What the feature word switches. Bits 0, 2 and 3 are the controller's own: nothing from outside changes them.
enum AIFeatureFlags : uint32_t {
    kAIRuns = 0x1,
    kAIHumanDesigns = 0x2,
    kAIResizeGroups = 0x4,
    kAIReinitialise = 0x8,
    kAIResourceBuildings = 0x10,
    kAIOrderHarvesters = 0x20,
    kAIAssignHarvesters = 0x40,
    kAISupplyCentres = 0x80,
    kAIOrderSupplyUnits = 0x100,
    kAIAssignSupplyUnits = 0x200,
    kAIPower = 0x400,
    kAIResearchCentres = 0x800,
    kAIResearch = 0x1000,
    kAIBaseDefence = 0x2000,
    kAIAttack = 0x4000,
    kAITwoBuilders = 0x8000,
    kAIRoleTwelveUnits = 0x10000,
    kAISupportUnits = 0x40000,
    kAILongRangeWeapons = 0x80000,
    kAIThinkStep = 0x100000,
    kAIFillGround = 0x200000,
    kAIFillWater = 0x400000,
    kAIFillFlying = 0x800000,
    kAIGroundFactories = 0x1000000,
    kAIFlyingFactories = 0x2000000,
    kAIWaterFactories = 0x4000000,
    kAICountEnemyBuildings = 0x8000000,
    kAIAllOutAttack = 0x10000000,
    kAIRefitWeapons = 0x20000000,
    kAIDefenceBuildings = 0x40000000,
    kAIRefuseAlliances = 0x80000000u,
    kAIOwnFeatures = kAIRuns | kAIResizeGroups | kAIReinitialise,
};

enum AIControlFlags : uint32_t {
    kAIRegisterUnits = 0x1,
    kAIDefendAttacked = 0x2,
    kAISearchFromStart = 0x4,
    kAIFourScouts = 0x8,
    kAIChooseEnemy = 0x10,
    kAIPeaceWithComputers = 0x20,
    kAIUpgradeBuildings = 0x40,
    kAINewestChassisEntry = 0x80,
    kAIHumanSide = 0x80000000u,
};

enum AIStatusFlags : uint32_t {
    kAIResourcesComplete = 0x1,
    kAIEconomyRunning = 0x2,
    kAISupplyCentresEnough = 0x4,
    kAISupplyUnitsEnough = 0x8,
    kAIPowerEnough = 0x10,
};

// The placement tests of the search; each may move the cell it is given.
enum class AIPlaceTest { General, Mine, AddOn, HarvestPoint };

// Who carries out a construction: a builder unit, or for race 3 (which needs none) the construction points it
// takes, 1 or 3. Neither: nobody can build now.
struct AIBuilder
{
    CGameObject* unit = nullptr;
    int32_t points = 0;
    explicit operator bool() const { return unit || points; }
};

// A building's build key (kind << 16 | serial; 0 none). It lives in the building's spare saved word, so keys
// survive a saved game.
uint32_t GetBuildKey(const CGameObject* building);
void SetBuildKey(CGameObject* building, uint32_t key);
// The build kind of a building type for buildings no task made; 0 for none.
int32_t BuildKindOfType(int32_t buildingType);
// A unit with an order in hand or a command or target waiting is busy.
bool IsUnitBusy(CGameObject* unit);
// Whether the unit's cell lies in a path region of its layer and movement class.
bool StandsOnPathRegion(CGameObject* unit);
// Whether a platoon has a support unit of the mask (8, 4 or 2).
bool PlatoonHasSupport(CPlatoon& platoon, int32_t mask);

class CAIPlayer : public CRefPersistentObject
{
public:
    static constexpr uint32_t kClassId = 0x804;
    // Names the natives and the players' code use for feature and control bits.
    enum : uint32_t {
        kFeatureOn = kAIRuns,
        kFeatureActing = kAIThinkStep,
        kFeatureRefuseRequests = kAIRefuseAlliances
    };
    enum : uint32_t { kSendOnlineResult = kAIHumanSide };
    enum EPointList : int32_t { kAssemblePoints, kGuardPoints, kQuarterPoints, kAvoidPoints, kPointLists };
    // A point list grows to an index a script names; beyond this it refuses.
    static constexpr int32_t kMaxPoints = 1024;
    // Script bit sets: kept for the scripts that set them, not part of the saved form.
    static constexpr int32_t kBitSets = 6;
    enum EObjectList : int32_t {
        kBuilders,
        kHarvesters,
        kScouts,
        kSupplyUnits,
        kSpareList,
        kAttackers,
        kRoleTwelveUnits,
        kHumanProduced,
        kObjectLists
    };
    // Platoon groups: ground, flying and water, then their reserves.
    enum EGroup : int32_t { kGround, kFlying, kWater, kGroundReserve, kFlyingReserve, kWaterReserve, kGroups };
    static constexpr int32_t kAttackGroups = kGroups;
    static constexpr int32_t kDefaultGroupSizes[kGroups] = {3, 3, 1, 1, 1, 0};
    static constexpr int32_t kPlatoonSizes = 3; // target sizes of the ground, flying and water pairs
    static constexpr int32_t kBuildKinds = 33;
    static constexpr int32_t kMinPeriod = 200;
    static constexpr int16_t kNoPoint = int16_t(0x8000);

    CAIPlayer() = default;
    explicit CAIPlayer(CWorldPlayer* owner) : worldPlayer(owner), status(0) {}
    ~CAIPlayer() override;
    CAIPlayer(const CAIPlayer&) = delete;
    CAIPlayer& operator=(const CAIPlayer&) = delete;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    // Taken down, it lets go of everything its records and lists hold: a damaged save may make them hold it.
    void Uninit() override;

    // Once a tick from the owner's update: the human side's assistance, or a computer side's think step.
    virtual void Think(int32_t arg);
    void ThinkStep();

    // Owner and side.
    CPlayer* GetOwnerPlayer() const;
    CWorld* GetWorld() const;
    int32_t GetRace() const;
    bool IsComputerSide() const;
    int32_t IsHumanController() const { return IsComputerSide() ? 0 : 1; }
    int32_t AcceptsAllianceRequests() const { return (features & kAIRefuseAlliances) ? 0 : 1; }
    // The side's start cell on its world, when it has one.
    bool GetStartCell(int32_t& x, int32_t& y) const;

    // Sets (on) or clears the mask's feature bits, never bits 0, 2 and 3.
    void SetFeatures(uint32_t mask, bool on);
    // The owner's assistance flags changed: the feature bit it names is switched by the value.
    virtual void OnFeatureLifted(int32_t feature, int32_t value);
    // Takes the instance as the controller's script (the old one is destroyed) and makes the owner its owner.
    void SetScript(CScriptObject* instance);
    CScriptObject* GetScript() const { return script; }

    // Object events from the owner.
    void OnUnitAdded(CGameObject* unit, CGameObject* producer);
    virtual void OnUnitAdded(CGameObject* unit, int32_t) { OnUnitAdded(unit, static_cast<CGameObject*>(nullptr)); }
    virtual void OnUnitRemoved(CGameObject* unit);
    virtual void OnBuildingAdded(CGameObject* building);
    virtual void OnBuildingRemoved(CGameObject* building);
    // The building a listed unit that records none of its own was last sent to by the link (0 refinery, 1 mine,
    // 2 supply centre), or none.
    CGameObject* GetAssignedBuilding(int32_t link, const CGameObject* unit) const;
    virtual void OnAddOnAdded(CGameObject* host, CGameObject* addOn);
    void OnConstructionLost(int32_t x, int32_t y, int32_t layer, int32_t rotation, int32_t type, CGameObject* object);
    // Drops every listed object, deferred order and target whose world is the given one.
    void ForgetWorld(CWorld* world);
    virtual void OnWorldLeft(CWorld* world) { ForgetWorld(world); }
    // The world player's report of a lost construction (QueryController): a computer side retries or forgets it.
    virtual int32_t Query(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t typeId,
                          CGameObject* building);

    // Settings that scripts steer. Values out of range change nothing.
    void SetAttackPeriod(int32_t value);
    void SetBit(int32_t set, int32_t bit);
    void SetPlatoonSize(int32_t which, int32_t value);
    void AddTarget(CGameObject* object);
    void ClearTargets() { targets.SetSize(0); }
    // Point `index` of a list, the list grown with (0, 0, 0) points to reach it; false (nothing changed) for a
    // list or index out of range.
    bool SetPoint(int32_t list, int32_t index, int32_t x, int32_t y, int32_t z);
    const CPointArray& GetPoints(int32_t list) const { return points[list]; }

    // An order kept for the next think step: for the object, or with none as a command of the side.
    void DeferOrder(CGameObject* object, COrder* order);
    // Runs the deferred orders in turn and forgets them.
    void FlushOrders();
    // The side leaves the game on this world; the others hear of it unless a final message was shown.
    void Eliminate();
    void ShowEliminatedMessage();
    // Gives a copy of the order to every unit of the first `groups` platoon groups (perUnit) or to each platoon
    // of them that has units.
    void AttackGroups(COrder* order, int32_t groups, bool perUnit);
    // Keeps the cell and writes the current start value into it.
    void BindStartValue(int32_t* cell);

    // Placement search.
    void BuildKeepOutMap(int32_t kind);
    bool FindPlace(AIPlaceTest test, CGameObject& preview, int32_t& x, int32_t& y, bool needReachable);
    bool FindFreeCellForObject(CGameObject& object, int32_t layer, int32_t& x, int32_t& y);
    int32_t PlaceTest(AIPlaceTest test, CGameObject& preview, int32_t& x, int32_t& y);
    int32_t PlaceTestGeneral(CGameObject& preview, int32_t& x, int32_t& y);
    int32_t PlaceTestMine(CGameObject& preview, int32_t& x, int32_t& y);
    int32_t PlaceTestAddOn(CGameObject& preview, int32_t& x, int32_t& y);
    int32_t PlaceTestHarvestPoint(CGameObject& preview, int32_t& x, int32_t& y);
    // The rotation the last general placement test accepted; construction orders take it.
    int32_t GetLastRotation() const { return lastRotation; }
    // The script native's search: 1 when the unit stands on the grid at a cell near (x, y).
    int32_t PlaceNear(CGameObject* unit, int32_t layer, int32_t x, int32_t y);

    // The design and platoon questions the think step asks; answered by the analysis and production code.
    virtual bool HasDesign(int32_t role);
    virtual bool IsAirGroupDesign(int32_t role);

    // Build list. Kinds are race-independent building roles 1..30; a kind the race lacks has no name.
    static constexpr int32_t kMaxBuildKind = 30;
    static constexpr int32_t kPriority = 255;
    const char* GetBuildTypeName(int32_t kind) const;
    // The database type of the kind for this side's race, or -1.
    int32_t GetBuildType(int32_t kind) const;
    // Whether the kind has a type for the race that the owner may build on this world.
    bool IsKindBuildable(int32_t kind) const;
    // 1 when a task for the kind (or the key; -1 allocates one) exists afterwards, 0 when refused. Priority 0 or
    // kPriority; x, y -1 let the base centre decide.
    int32_t AddBuildTask(int32_t kind, int32_t key = -1, int32_t x = -1, int32_t y = -1, int32_t priority = 0);
    // A zeroed task: at position 1 (0 in an empty list) with priority, else at the end. Valid until the list
    // changes again.
    AIBuildTask& InsertBuildTask(int32_t priority);
    // The build step (every 20 ticks): works through the tasks until one orders, waits or goes.
    virtual void ExecuteBuildList();
    AIBuilder FindBuilder(CGameObject& preview);
    void OrderConstruction(int32_t x, int32_t y, int32_t type, uint32_t key);
    void OrderAddOn(uint32_t key, int32_t x, int32_t y);
    // Over the side's buildings, dropping those no longer in the world.
    CBuilding* FindBuildingByKey(uint32_t key);
    int32_t CountBuildingsOfKind(int32_t kind);
    // The first serial of the kind that no building of the side carries, as a key.
    uint32_t FirstFreeKey(int32_t kind);
    // Cell x, cell y and layer (always 0) the base grows around.
    void GetBaseCentre(int32_t& x, int32_t& y, int32_t& layer);
    void ForgetPendingConstruction(int32_t x, int32_t y);

    // Production and platoons.
    // The production step: each request an idle factory takes leaves the list.
    virtual void ProcessProductionRequests();
    // 1 when an idle factory took an order for the role's design, 0 when not now.
    int32_t OrderProduction(int32_t value, int32_t role);
    int32_t SumPlatoonUnits(int32_t group) const;
    // The platoon of the group a unit should join, or -1.
    int32_t ChoosePlatoon(int32_t group, int32_t limit);
    void AddToPlatoonGroup(int32_t group, int32_t reserve, CGameObject* unit, int32_t targetSize);
    int32_t AssignSupportMask8(CGameObject* unit, int32_t group, int32_t reserve);
    int32_t AssignSupportMask6(CGameObject* unit, int32_t group, int32_t reserve);
    // Computer sides only: the group takes n platoons (0..31).
    virtual void ResizePlatoonGroup(int32_t group, int32_t count);

    // Fields, in declaration order.
    CPendingConstructionArray pendingConstructions;
    CPendingConstructionArray pendingAddOns;
    CProductionEntryArray orderedProductions;
    CWorldPlayer* worldPlayer = nullptr; // not counted: the owner holds the controller
    CObjectArray lists[kObjectLists];
    int32_t constructionPoints = 0;
    int32_t enemy = -1; // the chosen enemy's player number
    CPointArray points[kPointLists];
    int32_t platoonSizes[kPlatoonSizes] = {10, 10, 10};
    CObjectArray groups[kGroups]; // platoons
    uint32_t features = 0xFFFFFFFFu;
    uint32_t controls = 0xFFFFFFFFu;
    uint32_t status = 0;
    CBuildTaskArray buildList;
    CProductionRequestArray productionRequests;
    CDeferredOrderArray deferredOrders;
    CObjectArray targets;
    int32_t retryCounters[kBuildKinds] = {};
    int32_t attackPeriod = kMinPeriod;
    int16_t attackPoint[3] = {kNoPoint, kNoPoint, kNoPoint};
    CDwordArray targetKinds;

    // Kept for scripts and the players' code; not saved.
    uint32_t bitSets[kBitSets] = {};
    int32_t startValue = 0;
    int32_t* startCell = nullptr;
    int32_t thinkCount = 0;
    int32_t lastFeature = -1, lastFeatureValue = -1;

protected:
    // The steps of the schedule; each reports itself to the step log when it starts.
    virtual void DefendBase(int32_t destroyedBuilding);
    virtual void DecideAttack();
    virtual void RefitWeapons();
    virtual void ManageResources();
    virtual void ManageSupply();
    virtual void KeepResearchCentres();
    virtual void ChooseResearch();
    virtual void ManageBuilders();
    virtual void ManageRoleTwelveUnits();
    virtual void ManageScouts();
    virtual void ManagePower();
    virtual void ManageLongRangeWeapons();
    virtual void ManageFactories();
    virtual void ManageDefenceBuildings();
    virtual void RefreshDesigns(int32_t role); // -1: all 14 roles
    virtual void PlaceNewUnit(CGameObject* unit, CGameObject* producer);
    virtual void GiveBuildingItsKey(CGameObject* building);

private:
    void Reinitialise();
    void RunDeferredOrders();
    void FillPlatoons();
    void OrderSupportUnits(int32_t role);
    int32_t CountQueued(int32_t role, bool& requested) const;
    void AppendRequest(int32_t value, int32_t role);
    void FlagAround(CGameObject& building, int32_t cx, int32_t cy, int32_t kind, int32_t race);
    void FlagAroundOwnObjects(int32_t kind, int32_t race);
    bool IsReachable(int32_t x, int32_t y);
    bool FootprintKeptOut(CGameObject& preview, int32_t x, int32_t y);
    // Build list steps: each answers whether the build step ends with this task.
    bool ExecuteBuildingTask(int32_t index);
    bool ExecuteAddOnTask(int32_t index);
    void StartPointOf(const AIBuildTask& task, int32_t& x, int32_t& y);
    void CountRetry(int32_t kind);
    void OrderConstructionBy(const AIBuilder& builder, int32_t x, int32_t y, int32_t type, uint32_t key);
    CObjectArray* LiveBuildings();
    // Production: files a new computer unit into its list or platoon.
    void FileHarvester(CGameObject* unit, CGameObject* producer, bool transporter);
    CBuilding* BuildingForProduction(CGameObject* producer);
    void JoinPlatoon(CGameObject* unit, CPlatoon* platoon);

    CScriptObject* script = nullptr; // owned
    int32_t lastRotation = 0;

public:
    // Script loading: the name must stay inside the scripts folder (no separator, drive or step up).
    enum class EScriptLoad { Loaded, BadName, NotFound };
    static bool IsScriptNameInsideFolder(const std::string& name);
    // Loads "Scripts\AIPlayers\<name>.eco", makes an instance of it the controller's script and runs its first
    // state tick. An unusable name or a missing module leaves the previous script in place.
    EScriptLoad LoadScript(const std::string& name);
    // Group resizes and design refreshes the scripts ask for; counts outside 0..31 change nothing.
    void ResizeGroup(int32_t group, int32_t count);
    void RefreshAllDesigns() { RefreshDesigns(-1); }
    // Attack, defence and diplomacy.
    void ChooseEnemy();
    // The enemy's part on this world when enemy buildings are counted (feature bit 27), else none.
    CWorldPlayer* GetEnemyWorldPlayer() const;
    int32_t IsTargetReachable(CGameObject* target, CPathRegion* region);
    void DefendNear(CGameObject* building);
    void FireLongRangeWeapons();
    void RefitBuilding(CGameObject* building);

private:
    CWorldPlayer* FindEnemyPart() const;
    CGameObject* FindAttackTarget(CWorldPlayer& enemyPart, CPathRegion* region, bool demandReach);
    void FollowUpGroundGroup();
    void ListAttacker(CGameObject* attacker);
    // The enemy's count of a kind, or -1 when none is known.
    int32_t EnemyCount(int32_t kind) const;
    int32_t CountWorkingMines(int32_t kind);
    void AddAddOnTask(uint32_t key, int32_t wanted, int32_t priority);
    // Sends a listed unit to a building by the order code unless the unit records that building already (a
    // harvester's refinery, a loader's mine or refinery, a supply unit's centre) or, for a unit that records
    // none, unless it was sent there last; the units that left the list are forgotten.
    void AssignToBuilding(int32_t link, CObjectArray& list, CGameObject* unit, CGameObject* building, uint16_t code);
    void ForgetUnlisted(int32_t link, const CObjectArray& list);

    // Regions found not to join the attacking group's region; emptied at each launch. Not saved.
    std::unordered_set<const CPathRegion*> unconnectedRegions;
    // The building each harvester (refinery, mine) or supply unit that records none of its own was last sent to.
    // Not saved: after loading, such a unit is sent once more unless its present order goes there. Uncounted, as a
    // count would go into the building's saved form and a load could not give it back; OnBuildingRemoved forgets
    // a building that goes.
    std::map<const CRefPersistentObject*, CGameObject*> assignedLinks[3];
};

// Whether the shared keep-out map flags the cell (as the last BuildKeepOutMap left it).
bool IsCellKeptOut(int32_t x, int32_t y);

// The step log: while a log is set, the steps report "tick step(arguments)" lines to it.
void SetAIStepLog(std::vector<std::string>* log);
void LogAIStep(const CAIPlayer& controller, const char* format, ...);
