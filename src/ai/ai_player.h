// The least of the computer player that a side needs: a controller made for every world part, its feature
// words, the per-tick think step, the notices the part gives it, the settings, bit sets, point lists, attack
// groups and deferred orders that scripts steer it by, its own script, and the side's analysis record. The
// computer player's code completes both classes.
#pragma once
#include "ai/ai_analysis.h"
#include "foundation/array.h"
#include "foundation/object_base.h"

#include <cstdint>
#include <utility>
#include <vector>

class CGameObject;
class COrder;
class CPlayer;
class CScriptObject;
class CWorld;
class CWorldPlayer;

// A map point of a controller's point lists.
struct AIPoint
{
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    bool operator==(const AIPoint&) const = default;
};

class CAIPlayer : public CRefPersistentObject
{
public:
    static constexpr uint32_t kClassId = 0x804;
    // Feature word: bit 0 the side is in the game, bit 20 the computer player acts, bit 31 alliance requests
    // from sides that people play are refused.
    enum : uint32_t { kFeatureOn = 0x1, kFeatureActing = 0x100000, kFeatureRefuseRequests = 0x80000000u };
    // Second feature word: bit 31 the game's result is still to go to the online service.
    enum : uint32_t { kSendOnlineResult = 0x80000000u };
    enum EPointList : int32_t { kAssemblePoints, kGuardPoints, kQuarterPoints, kAvoidPoints, kPointLists };
    // A point list grows to an index a script names; beyond this it refuses.
    static constexpr int32_t kMaxPoints = 1024;
    static constexpr int32_t kBitSets = 6;
    static constexpr int32_t kSmallValues = 3;
    // The attack groups, ground, flying and water first; the last three are the reserves.
    static constexpr int32_t kAttackGroups = 6;
    static constexpr int32_t kMinPeriod = 200;

    CAIPlayer() = default;
    // A side's controller starts with every feature on: the side is in the game and, with bit 31 set, turns
    // down alliance requests from sides that people play.
    explicit CAIPlayer(CWorldPlayer* part) : worldPlayer(part), features(0xFFFFFFFFu) {}
    ~CAIPlayer() override;
    CAIPlayer(const CAIPlayer&) = delete;
    CAIPlayer& operator=(const CAIPlayer&) = delete;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    // The think step: the script's state tick, then the orders it left.
    virtual void Think(int32_t);
    virtual void OnUnitAdded(CGameObject*, int32_t) {}
    virtual void OnUnitRemoved(CGameObject*) {}
    virtual void OnBuildingAdded(CGameObject*) {}
    virtual void OnBuildingRemoved(CGameObject*) {}
    virtual void OnAddOnAdded(CGameObject*, CGameObject*) {}
    virtual void OnWorldLeft(CWorld*) {}
    virtual int32_t Query(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
    // A computer-player feature (0x1000, 2, 0x20000000, 0x2000 or 0) is lifted (value 0) or granted.
    virtual void OnFeatureLifted(int32_t feature, int32_t value)
    {
        lastFeature = feature;
        lastFeatureValue = value;
    }
    // Keeps the cell and writes the current start value into it.
    void BindStartValue(int32_t* cell);

    // Settings that scripts steer. Values out of range change nothing.
    void SetPeriod(int32_t value);
    void SetBit(int32_t set, int32_t bit);
    void SetSmallValue(int32_t which, int32_t value);
    void AddObject(CGameObject* object);
    void ReleaseObjects();
    // Point `index` of a list, the list grown with (0, 0, 0) points to reach it; false (nothing changed) for a
    // list or index out of range.
    bool SetPoint(int32_t list, int32_t index, int32_t x, int32_t y, int32_t z);
    const std::vector<AIPoint>& GetPoints(int32_t list) const { return points[list]; }

    // An order kept for the next think step: for the object, or with none as a command of the side (both
    // counted).
    void DeferOrder(CGameObject* object, COrder* order);
    // Runs the deferred orders in turn and forgets them.
    void FlushOrders();
    // The side leaves the game on this world; the others hear of it unless a final message was shown.
    void Eliminate();
    // The message that the side has left the game: none without an owner or once a final message was shown.
    void ShowEliminatedMessage();
    // Gives a copy of the order to every unit of the first `groups` attack groups (perUnit) or to each platoon
    // of them that has units.
    void AttackGroups(COrder* order, int32_t groups, bool perUnit);
    // Searches outwards from the cell for one the unit may stand on and puts it there; 1, or 0 when none.
    int32_t PlaceNear(CGameObject* unit, int32_t layer, int32_t x, int32_t y);
    // Makes the instance the controller's script (the old one is destroyed); none drops it.
    void SetScript(CScriptObject* instance);
    CScriptObject* GetScript() const { return script; }

    CWorldPlayer* worldPlayer = nullptr; // not counted: the part owns the controller
    uint32_t features = 0;
    uint32_t features2 = 0;
    int32_t enemy = -1; // the chosen enemy's player number
    int32_t period = kMinPeriod;
    std::vector<int32_t> values;
    CObjectArray objects;
    uint32_t bitSets[kBitSets] = {};
    int32_t smallValues[kSmallValues] = {10, 10, 10};
    std::vector<AIPoint> points[kPointLists];
    CObjectArray groups[kAttackGroups]; // platoons
    std::vector<std::pair<CGameObject*, COrder*>> pendingOrders;
    int32_t startValue = 0;
    int32_t* startCell = nullptr;
    int32_t thinkCount = 0;
    int32_t lastFeature = -1, lastFeatureValue = -1;

private:
    CScriptObject* script = nullptr; // owned
};
