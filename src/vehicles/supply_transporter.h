// CVehicle1C00101: the supply transporter. It belongs to one home supply centre, waits at the home's loading
// point until the centre loads it with a delivery list (one entry a unit, each with what to put into which
// weapon or into the unit itself), orders the list nearest first and, driven by its script, lowers its arm at
// each unit, hands the supplies over and lifts the arm again. Leftovers are refunded to the home at the next
// loading; requests of units not served are filed again.
#pragma once
#include "foundation/stream.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_kind_operations.h"
#include "world/point3.h"

#include <cstdint>
#include <vector>

class CBuilding;
struct SupplyDelivery;

enum : uint16_t {
    kSupplyCommandLoadAtHome = 23,
    kSupplyCommandDeliver = 24,
};

enum : int32_t {
    kSupplyStateFacing = 54,
    kSupplyStateTurning = 55,
    kSupplyStateEndAfterMove = 56,
    kSupplyStateWaitingAtHome = 57,
    kSupplyStateLowering = 58,
    kSupplyStateHandingOver = 59,
    kSupplyStateLiftingThenEnd = 60,
    kSupplyStateLiftingThenFacing = 61,
    kSupplyStateEnd = 62,
};

enum : uint8_t {
    kSupplyModeNone = 0,
    kSupplyModeLoading = 1,
    kSupplyModeDelivering = 2,
};

// What to put where: slot code -1 the unit itself, else 2 x equipment slot (0-3), plus 1 for that slot's own
// equipment.
struct SupplyRecord
{
    int32_t slotCode = -1;
    int32_t supplyType = -1;
    int32_t amount = 0;
};

// The growable record list of one entry (stream form: count, growth step, records).
struct CArray12
{
    std::vector<SupplyRecord> items;
    int32_t growBy = 0;
};

struct SupplyEntry
{
    CGameObject* target = nullptr; // counted; none once served or forgotten
    int32_t priority = 0;
    int32_t requestValue = 0;
    CArray12 records;
};

// The delivery list. Entries own their target references.
class CSupplyEntryArray
{
public:
    CSupplyEntryArray() = default;
    CSupplyEntryArray(const CSupplyEntryArray&) = delete;
    CSupplyEntryArray& operator=(const CSupplyEntryArray&) = delete;
    ~CSupplyEntryArray() { Clear(); }

    int32_t GetSize() const { return int32_t(entries_.size()); }
    SupplyEntry& operator[](int32_t i) { return entries_[size_t(i)]; }
    const SupplyEntry& operator[](int32_t i) const { return entries_[size_t(i)]; }
    // Appends a copy; the copy holds its own reference to the target.
    void Add(const SupplyEntry& entry);
    // Moves entry `from` to the earlier index `to`, the entries between moving up by one.
    void MoveTo(int32_t from, int32_t to);
    // Releases every target and drops the entries.
    void Clear();
    void ReleaseTarget(int32_t i);

    void Save(CStream& stream) const;
    // False (the list left empty) when the stream does not hold a list; records whose slot code names no slot
    // are dropped.
    bool Load(CStream& stream);

    int32_t growBy = 0;

private:
    std::vector<SupplyEntry> entries_;
};

class CVehicle1C00101 : public CVehicle, public IServicerOperations
{
public:
    static constexpr uint32_t kClassId = 0x1C00101;

    CVehicle1C00101();
    ~CVehicle1C00101() override;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void Detach() override;
    void ForgetObject(CWorld* world) override;
    void RemoveFromMap(int32_t mode) override;
    void FillModeTable(CModeTable& table) override;
    void ChangePlayer(CWorldPlayer* newOwner) override;
    int32_t Update() override;
    int32_t ProcessCommand() override;
    void StopCommand() override;

    // What the supply centre calls.
    // Gives back the requests, refunds the leftovers to the home and empties the list; the capacity out.
    void ClearForLoading(int32_t& capacity);
    // 0 (nothing added) when the amount does not fit; room is what is left either way.
    int32_t AddDelivery(const SupplyEntry& entry, int32_t amount, int32_t& room);
    int32_t AddDelivery(const SupplyDelivery& delivery, int32_t& room);
    void StartRoute();
    // The home left the map or changed owner.
    void LoseHome();
    // Not loading, not delivering and nothing left to deliver.
    bool IsIdle();

    // The script interface.
    void LoadAtHome() { SetCommand(kSupplyCommandLoadAtHome); }
    void DeliverToTarget() { SetCommand(kSupplyCommandDeliver); }
    int32_t IsLoading() const;
    int32_t IsDelivering() const;
    int32_t HasDeliveries() const;
    int32_t SetHome(CGameObject* building) { return building ? SetHomeCentre(building) : 0; }
    CGameObject* GetHome() const { return homeCentre; }
    void GetHomePoint(int32_t& x, int32_t& y, int32_t& layer);
    int32_t GetHomeEntryX();
    CGameObject* GetCurrentTarget() const;
    int32_t IsCurrentTargetReady();
    int32_t IsCurrentTargetGone() const;
    int32_t NextTarget();
    // The serving point goes into one point shared by all transporters: X computes it, Y and Z read it.
    int32_t GetTargetPointX();
    static int32_t GetTargetPointY();
    static int32_t GetTargetPointZ();
    int32_t IsAtCurrentTarget(uint16_t& height);
    void HoldCurrentTarget();
    CGameObject* FindNearestSupplyCentre();

    int32_t SetHomeCentre(CGameObject* building);
    void ReturnDeliveries();
    void DeliverCurrent();

    // The natives' names for the same operations.
    void AlignWithClient() override { HoldCurrentTarget(); }
    int32_t FindClient() override
    {
        uint16_t height = 0;
        return IsAtCurrentTarget(height);
    }
    void GetClientPoint(int32_t& x, int32_t& y, int32_t& layer) override;
    int32_t ServeClient() override { return NextTarget(); }
    bool HasClientEntry() override { return HasCurrentIndex(); }
    CGameObject* GetClient() override { return GetCurrentTarget(); }
    bool AcceptsClient(CGameObject* client) override;
    bool HasClients() override;
    void GetBasePoint(int32_t& x, int32_t& y, int32_t& layer) override { GetHomePoint(x, y, layer); }
    CGameObject* GetBase() override { return homeCentre; }
    int32_t SetBase(CGameObject* object) override { return SetHome(object); }
    int32_t GetServeMode() override { return serviceMode; }

    // Fields, in order after those of the vehicle. The home entry (cell x, cell y, layer) is kept in the
    // natives' baseEntry.
    CGameObject* homeCentre = nullptr; // counted
    CPoint3 homePoint;
    uint8_t homeDirection = 0;
    uint16_t reserved16 = 0;
    CGameObject* loadingCentre = nullptr; // counted
    CSupplyEntryArray deliveries;
    int32_t currentIndex = -1;
    int32_t usedCapacity = 0;
    uint8_t serviceMode = kSupplyModeNone;
    int32_t waitTicks = 0;
    int32_t framesLeft = 0;
    int8_t frameStep = 0;
    uint16_t deliveryHeight = 0;

private:
    int32_t Word(int n) const;
    int32_t FrameCount() const;
    void MoveFrame();
    void StartLifting();
    bool HasCurrentIndex() const { return currentIndex >= 0 && currentIndex < deliveries.GetSize(); }
    bool HasOwnTargetOnMap() const;
    void GiveBackRequest(SupplyEntry& entry);
    void LeaveHome();
    void ReleaseLoadingCentre();
    void TellTargetToHold(int32_t ticks);
    // A ground vehicle's free cell next to the object nearest to itself, as a map point.
    CPoint3 ApproachPoint(CGameObject& object);
    void EndAwayFromGoal();
    // The reaction of states 54 to 62 to another command or a stop.
    void CutShort();
};
