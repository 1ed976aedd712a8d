// CActive: the map object that belongs to a side and takes part in the fighting, the common base of buildings,
// scripted units, vehicles and platoons. It keeps its owner part and platoon, four equipment and four held
// slots, a shield, a temperature that lasers raise, an electronics counter that electric weapons raise, kills
// and an experience level, the visibility bookkeeping of the sight scan, temporary boosts, a light mode and an
// order queue that records and replays orders.
//
// The operations are split over files by concept: active.cpp (owner, platoon, slots, life cycle),
// active_io.cpp (saved form), active_damage.cpp (damage, shields, experience, speech), active_sight.cpp
// (sight and visibility), active_tick.cpp (the tick, lights, boosts), active_orders.cpp (the order queue) and
// active_search.cpp (object searches and the found-objects list).
#pragma once
#include "foundation/array.h"
#include "objects/map_object.h"

#include <array>
#include <cstdint>
#include <vector>

class COrder;
class CPlatoon;
class CSoundHandle;
class CWorldPlayer;

// Bits of the flags word that active objects use (bit 3, suspended, is kGameObjectSuspended).
enum : uint32_t {
    kActiveRegenerates = 0x10,        // hit points come back every 16 ticks
    kActiveRegeneratesAlso = 0x20,    // set together with bit 4 when the type regenerates
    kActiveElectronicsRecover = 0x40, // electronics fall even from the maximum
    kActiveSelected = 0x80,
};

// Bits of the order queue flags.
enum : uint32_t {
    kQueueRecording = 0x1,
    kQueuePlaying = 0x2,
    kQueueRunning = 0x4,
    kQueueRepeat = 0x8,
};

constexpr int32_t kMaxElectronics = 1024;
constexpr int32_t kMaxExperienceLevel = 8;
constexpr int32_t kCoolingInterval = 10;
constexpr int32_t kMaxSightRadius = 31;

// One row per experience level 0 to 8, six columns: 1 the hit-point bonus in percent, 4 the sight bonus in
// sectors; the other columns are read by vehicles, buildings and weapons.
using ExperienceRow = std::array<int32_t, 6>;
extern std::array<ExperienceRow, 9> ExperienceTable;
// Copies the first six words of the nine experience records (entries 0 to 8 of the record class that special
// link 9 names) into the table; rows without a record stay 0. Answers whether all nine were found.
bool LoadExperienceTable();

class CActive : public CMapObject
{
public:
    CActive();
    ~CActive() override;

    // Operations of the bases that an active object replaces.
    uint32_t GetClassId() const override { return 0x101; }
    CActive* AsActive() override { return this; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void Uninit() override;
    bool InitFromType(int32_t typeId) override;
    void InitForPlayer(int32_t value) override;
    void OnCreate() override {}
    void SetShieldGenerator(int32_t entry) override;
    int32_t GetShieldGenerator() override { return hasShield ? shieldGenerator : -1; }
    void SetDesignNumber(int32_t number) override { designNumber = number; }
    int32_t GetDesignNumber() override { return designNumber; }
    void Detach() override;
    // Lets go of everything in the equipment and held slots: part of Uninit, and all a refused read may do to an
    // object it never brought to life, whose slots may hold it in a cycle.
    void ReleaseSlots();
    void ForgetObject(CWorld* world) override;
    void RemoveFromMap(int32_t mode) override;
    void PassToEquipment(int32_t value) override;
    void UpdateEquipment() override;
    void SetAlpha(uint8_t value) override;
    CGameObject* GetEquipment(int32_t slot) override;
    int32_t SetEquipment(CGameObject* object, int32_t slot, int32_t onto) override;
    int32_t RemoveEquipment(int32_t slot) override;
    int32_t RemoveEquipmentObject(CGameObject* object, int32_t slot) override;
    void GetEquipmentPosition(CGameObject* equipment, CPoint3& out) override;
    void GetEquipmentAngles(CGameObject* equipment, uint8_t& a, uint8_t& b) override;
    CGameObject* GetHeldObject(int32_t slot) override;
    int32_t SetHeldObject(CGameObject* object, int32_t slot) override;
    int32_t RemoveHeldObject(int32_t slot) override;
    int32_t RemoveHeldObjectRef(CGameObject* object, int32_t slot) override;
    CWorldPlayer* GetPlayer() override { return player; }
    bool SetPlayer(CWorldPlayer* part) override;
    int32_t GetSightRange() override;
    int32_t Tick(int32_t tickFlags) override;
    uint16_t GetVisibilityMask() override { return uint16_t(visibilityMask | previousVisibilityMask); }
    int16_t GetMaxHP() override;
    int16_t GetShield() override { return hasShield ? int16_t(shield) : 0; }
    int16_t GetMaxShield() override { return hasShield ? int16_t(maxShield) : 0; }
    int16_t GetExperienceLevel() override;
    int16_t GetMaxExperienceLevel() override { return kMaxExperienceLevel; }
    int16_t GetTemperature() override { return int16_t(temperature); }
    int16_t GetMaxTemperature() override { return int16_t(maxTemperature); }
    int16_t GetElectronics() override { return int16_t(electronics); }
    int16_t GetMaxElectronics() override { return kMaxElectronics; }
    int16_t GetAmmo() override;
    int16_t GetMaxAmmo() override;
    int32_t Hit(CGameObject* missile, const CPoint3& point, int32_t pointIndex, int32_t amount, int32_t hitFlags,
                int32_t* out, int32_t notify) override;
    void OnDestroy() override;
    void SpawnRemains() override;
    CGameObject* SpawnWreck(int32_t damage, int32_t damageFlags) override;
    CGameObject* FindObjectsAround(int32_t filter, int32_t sides, int32_t criterion, int32_t classes,
                                   int32_t radius) override;
    void FindObjectsInArea(int32_t filter, int32_t sides, int32_t classes, int32_t radius) override;
    void SortFoundObjects() override;
    int32_t GetFoundCount() override;
    int32_t FirstFoundObject() override;
    CGameObject* NextFoundObject() override;
    void ClearFoundObjects() override;
    CGameObject* FindAllAround(int32_t radius) override;
    CGameObject* FindKindAround(int32_t filter, int32_t radius) override;
    CGameObject* FindAroundExtra(int32_t filter, int32_t radius) override;
    int32_t GetActiveValue() override { return colour; }
    void MarkChanged() override { flags |= kGameObjectChanged; }
    CGameObject* GetLastAttacker() override { return lastAttacker; }
    void ClearLastAttacker() override;
    // A loaded world registering its objects again: the active object's own registration.
    void RegisterOnMap() override;
    uint8_t GetActiveByte() override { return equipmentFlags; }
    int32_t IsMarked80() override { return (flags & kActiveSelected) ? 1 : 0; }
    int32_t TakeDamage(const CPoint3& point, int32_t pointIndex, int32_t amount, int32_t damageFlags) override;
    int32_t HitByLaserWall(int32_t amount) override;
    void UpdateVisibility(int32_t) override;
    uint16_t IsVisibleTo(uint16_t mask) override { return uint16_t((visibilityMask | previousVisibilityMask) & mask); }
    int32_t IsVisibleToAll(uint16_t mask) override { return (visibilityMask & mask) == mask ? 1 : 0; }
    int32_t IsSeenBy(uint16_t mask) override { return ((detectionMask | previousDetectionMask) & mask) ? 1 : 0; }
    int32_t CanBeSeenBy(uint16_t mask) override;
    void AddVisibleTo(uint16_t mask) override;
    void AddVisibleToQuiet(uint16_t mask) override { visibilityMask = uint16_t(visibilityMask | mask); }
    void AddSeenBy(uint16_t mask) override;
    void SetMarkerBit1() override { boostFlags = uint8_t(boostFlags | 1); }
    void SetMarker2(int32_t value) override;
    void SetMarker3(int32_t value) override;
    void SetMarker4(int32_t value) override;
    void SetWorldTemperature(int32_t worldTemperature) override;

    // Operations an active object adds, in order; the hooks are given meaning by subclasses.
    virtual void ActiveHook1(int32_t, int32_t, int32_t) {}
    virtual void ActiveHook2(int32_t, int32_t) {}
    virtual void ActiveHook3(int32_t, int32_t) {}
    // The position, and the direction rounded to the nearest eighth of a turn.
    virtual void GetFirePosition(CPoint3& out, uint8_t& direction);
    virtual void ActiveHook4(int32_t, int32_t) {}
    virtual void ActiveHook5(int32_t) {}
    virtual void ActiveHook6(int32_t) {}
    virtual void ActiveHook7(int32_t) {}
    virtual int32_t ActiveHook8(int32_t) { return 0; }
    virtual void GetPositionAndDirection(CPoint3& out, uint8_t& direction);
    // Called by Hit after a new last attacker was recorded.
    virtual int32_t OnAttacked() { return 0; }
    // What a weapon tells its carrier: ammunition at half or below, ammunition out, a found target to refuse
    // (nonzero refuses) and the end of firing with its reason (0 no target, 1 not in range, 2 no ammunition).
    virtual int32_t OnAmmunitionLow(CGameObject*) { return 0; }
    virtual int32_t OnAmmunitionOut(CGameObject*) { return 0; }
    virtual int32_t RefuseTarget(CGameObject*, CGameObject*) { return 0; }
    virtual int32_t OnFireEnded(CGameObject*, int32_t) { return 0; }
    virtual int32_t ActiveHook14(int32_t) { return 0; }
    virtual void RegisterWithPlayer();
    // Leaves the current platoon (when leave is set) and joins the given one (none: no platoon); 1 on success.
    virtual int32_t SetPlatoon(CPlatoon* newPlatoon, int32_t leave);
    virtual int32_t SetPlatoonPointer(CPlatoon* newPlatoon)
    {
        platoon = newPlatoon;
        return 1;
    }
    virtual int32_t ExecuteOrder(COrder*) { return 0; }
    virtual int32_t IsBusy() { return 0; }
    virtual int32_t AcceptOrder(COrder* order);
    virtual void OnOrderDone(COrder* order, int32_t keep);
    virtual void ActiveHook15(int32_t) {}
    // The summed firepower of the weapons (-1 when none has a value), the longest weapon range in cells.
    virtual int32_t GetWeaponsValue();
    virtual int32_t GetWeaponRange();
    virtual int32_t GetUpgradeReplacementType(int32_t) { return -1; }
    virtual void AfterSightScan() {}
    virtual void Suspend();
    virtual void Resume();
    virtual void PlayVoiceAt(int32_t kind, const CPoint3& where);
    virtual void PlayVoice(int32_t kind);
    virtual void SetSelected(int32_t on, int32_t speak);
    // Hands the object to another part (none allowed); another side's part empties its order queue.
    virtual void ChangePlayer(CWorldPlayer* newOwner);
    virtual void ActiveHook16(int32_t) {}
    virtual int32_t ActiveHook17(int32_t, int32_t) { return 0; }
    // Construction sites answer 1 to the first, buildings to the second.
    virtual int32_t IsConstructionSite() { return 0; }
    virtual int32_t IsBuildingObject() { return 0; }

    // What the sides, platoons and order queue of the players code ask of every active object.
    // The side's order queue hands its orders here; the object accepts them.
    virtual void ReceiveOrder(COrder* order) { AcceptOrder(order); }
    // Leaves the current platoon (when leaveOld) and joins the given one; 0 when it is in a platoon and may not
    // leave it, or when the platoon refuses it.
    int32_t JoinPlatoon(CPlatoon* newPlatoon, int32_t leaveOld);
    // True while the object may not be put into a new platoon.
    virtual bool RefusesPlatoon() { return false; }
    // A side's hand-over of a unit: it leaves the old part's lists as removed for another reason (1), changes
    // owner and joins the new part as received (3), so the units limit follows it.
    void ChangePlayer(CWorldPlayer* newOwner, int32_t value);
    // Order 283 (kind 0 removes, 1 fits a, 2 fits a on the slot's equipment, 3 fits a carrying b) and order 284 (a
    // shield level): a change the type and the side's technology do not allow is refused; the rest is bought as an
    // upgrade is.
    virtual void ChangeEquipment(int32_t kind, int32_t slot, int32_t a, int32_t b);
    virtual void ApplyEquipmentValue(int32_t level);
    // Classes that work through one piece of their equipment (the carrier's arm, the repairer's device) pick it
    // again once the equipment changed.
    virtual void PickWorkingEquipment() {}
    // Scripted objects take the script module of the file identity.
    virtual void SetScriptByGuid(const uint8_t[16]) {}
    // Enters the object in the objects-by-id table and, when it is on the grid, in the presence counts; the
    // classes rebuild what else they keep on the grid (after a load or a mission's objects).
    virtual void RegisterObjectId();

    // Non-virtual operations.
    CPlatoon* GetPlatoon() const { return platoon; }
    void Repaint(uint8_t newColour);
    void GetMeshPointPosition(CPoint3& out, uint8_t& direction);
    int32_t GetEquipmentPositionCode(CGameObject* object);
    void ReleaseTargetByCode(int32_t code, CGameObject* object, CGameObject* holderObject);
    bool IsTypeOfOwnRace(int32_t id);
    static bool IsValidSlotIndex(int32_t n) { return n >= 0 && n < 4; }

    // Damage and experience.
    void AddKill(CGameObject* victim);
    // The highest experience level, with the kills it takes so that the next kill keeps it; the hit points follow
    // as for a level gained. 1 when it changed something.
    int32_t ApplyLevelBonus();
    int32_t GetLevelModifier(int32_t column);
    int32_t HealthVariant();
    void PlayerTalk(int32_t kind, int32_t queue);
    void PlayerTalkAt(int32_t kind, const CPoint3& where, int32_t queue);
    void PlayerSideTalk();
    void PlayerSideTalkAt();
    int32_t Repair(int32_t hpAmount, int32_t electronicsAmount, int32_t hitPointsFirst);
    void EndDisable();
    int32_t RegenerateHP();
    int32_t RegenerateTemperature();
    int32_t RegenerateElectronics();
    int32_t RegenerateShield();

    // Sight.
    void UpdateByLayer();
    void ScanSightSurface();
    void ScanSightUnderground();
    void CheckNewDetailField(int32_t sx, int32_t sy, int32_t layer);
    void AnnounceDetailField(int32_t sx, int32_t sy);

    // The tick.
    int32_t TickStatus(int32_t tickFlags);
    void UpdateLightByDayTime();
    void SetLightMode(int32_t mode);
    virtual int32_t GetLightMode() { return lightMode; }

    // Orders: stores the order handed to ExecuteOrder at the next tick (counted; none clears).
    void SetNextOrder(COrder* order);
    COrder* GetNextOrder() const { return nextOrder; }
    const CObjectArray& GetOrderQueue() const { return orderQueue; }

    // Upgrades, purchases and refills (active_upgrades.cpp).
    int32_t IsShieldUpgradeAvailable();
    int32_t GetShieldUpgradeType();
    void UpgradeShield();
    void BuyShieldGenerator(int32_t index);
    int32_t UpgradeShieldTo(int32_t index);
    int32_t IsEquipmentUpgradeAvailable();
    int32_t HasEquipmentOfKind1002();
    // flags bit 0: the slot's equipment becomes type a; bit 1: the piece mounted on it becomes b (both bits) or
    // a (bit 1 alone).
    void UpgradeEquipment(int32_t upgradeFlags, int32_t slot, int32_t a, int32_t b);
    void UpgradeAllEquipment();
    int32_t IsChassisUpgradeAvailable();
    void UpgradeChassis();
    int32_t HasAmmunitionWeapons();
    int32_t NeedsAmmunition() override;
    int32_t HasWeaponOfOtherClass();
    int32_t RegenerateAmmo();
    int32_t RegenerateAmmoLimited();
    int32_t RegenerateAmmoUnlimited();

    // Searches.
    CGameObject* FindNearestOwnObject(int32_t kind);
    CGameObject* FindNextOwnObject(int32_t kind);
    CGameObject* FindNearestMarkedPassive(int32_t radius);
    bool IsInsideMap(int32_t x, int32_t y, int32_t layer);

    // Fields, in order after those of the map object.
    CWorldPlayer* player = nullptr; // the owner part; not counted
    CPlatoon* platoon = nullptr;    // not counted; the platoon counts its members
    CGameObject* equipment[4] = {}; // counted
    CGameObject* held[4] = {};      // counted
    int32_t designNumber = -1;
    CSoundHandle* voice = nullptr; // counted; not saved
    uint8_t colour = 0;
    uint16_t electronics = 0;
    uint16_t maxTemperature = 0;
    uint16_t temperature = 0;
    uint16_t ambientTemperature = 0;
    uint8_t coolingCountdown = 0;
    int32_t hasShield = 0;
    int32_t shieldGenerator = -1;
    uint16_t shield = 0;
    uint16_t maxShield = 0;
    uint8_t shieldPeriod = 0;
    int8_t shieldCountdown = 0;
    int32_t shieldMoney = 0;
    uint16_t kills = 0;
    uint8_t experienceLevel = 0;
    uint16_t previousVisibilityMask = 0;
    uint16_t detectionMask = 0;
    uint16_t previousDetectionMask = 0;
    uint8_t equipmentFlags = 0;
    uint8_t boostFlags = 0;
    uint16_t boostValues = 0;
    uint8_t lightMode = 0;
    uint8_t parkedStateBits = 0;
    CGameObject* lastAttacker = nullptr; // counted
    COrder* nextOrder = nullptr;         // counted
    uint32_t queueFlags = 0;
    CObjectArray orderQueue;
    int32_t queueIndex = -1;

    // Kept for the sides' bookkeeping (units limit and add-on costs), not part of the saved form.
    uint8_t militaryFlags = 0; // bit 0: counts against the units limit
    int32_t addOnIndex = -1;   // entry of the add-on section, -1 none
    int32_t addOnValue = 0;

protected:
    // Drops every queued order; the storage goes too.
    void EmptyOrderQueue();
    // The shield takes what it can of a hit; answers the damage that is left (0 when all was absorbed).
    int32_t AbsorbByShield(int32_t amount);
    // Laser heat: 1 when the object burnt out.
    int32_t AddHeat(int32_t amount);
    void AddElectronics(int64_t amount);
    // Step 3 onward of the tick, shared by Tick and TickStatus; false when the object is suspended.
    bool TickStatusSteps(int32_t tickFlags, bool building);
    // Acquires the type's talk pack as the voice when the owner is human; false when it could not be had.
    bool AcquireVoice();
};

// The circle span table of the sight scan and the searches: for radius 0 to 31 and row offset -32 to 32 the
// first and last column of the disc in a window of 65 columns centred on column 32; empty rows are (0, -1).
struct CircleSpan
{
    int8_t first;
    int8_t last;
};
const CircleSpan& CircleSpans(int32_t radius, int32_t row);

// Line tests in position units: the terrain (HeightGrid) must stay below the line between the two points, and
// a line underground must keep to cells with the tunnel level. The first and last stretch are not tested.
bool HasLineOfSight(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2);
bool HasTunnelLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The tick counter's time of day, 0 to 255.
int32_t TimeOfDay();
// One draw of the game's shared generator (0 to 32767).
int32_t GameRandom();

// The global found-objects list of the searches.
struct FoundObject
{
    CGameObject* object = nullptr; // counted
    int32_t distance = 0x7FFFFFFF;
};
class CFoundObjectList
{
public:
    CFoundObjectList() = default;
    ~CFoundObjectList() { Clear(); }
    CFoundObjectList(const CFoundObjectList&) = delete;
    CFoundObjectList& operator=(const CFoundObjectList&) = delete;

    void Clear();
    void Append(CGameObject* object, int32_t distance);
    void Sort();
    int32_t GetSize() const { return int32_t(m_entries.size()); }
    const FoundObject& operator[](int32_t i) const { return m_entries[size_t(i)]; }

    // Stream form: count, growth step (-1 keeps the current), then per entry the object reference and the
    // distance. Read fails (state 2) on a count the stream cannot hold.
    bool Save(CStream& stream);
    bool Load(CStream& stream);

    int32_t cursor = 0x7FFFFFFF;
    int32_t growBy = 0;

private:
    std::vector<FoundObject> m_entries;
};
CFoundObjectList& GetFoundObjectList();
