// The build list: tasks by build kind, keys that tie buildings to the tasks that made them, and the construction
// orders the build step gives. Every choice here is made from game state and the lockstep generator only, so all
// machines of a network game order the same buildings on the same tick.
#include "ai/ai_player.h"

#include "buildings/building.h"
#include "buildings/building_free_place.h"
#include "objects/active.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "vehicles/scripted_active.h"
#include "world/path_regions.h"
#include "world/world.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Tasks wait in buildList until ExecuteBuildList turns them into construction orders, each
// remembered as a pending record with its cell and key. When a building appears,
// GiveBuildingItsKey finds the record by cell and copies the key over, and the task is removed
// once a building with that key stands. A lost construction goes through OnConstructionLost, which
// orders it again or forgets it. Race 3 builds without a unit and is limited by
// constructionPoints, which must stay in step with the pending records.
constexpr int32_t kMaxConstructionPoints = 6;
constexpr int32_t kRetryTasks = 16;

// The database names of the build kinds for races 1, 2 and 3; empty: the race has no such building.
constexpr const char* kBuildTypeNames[CAIPlayer::kMaxBuildKind][3] = {
    {"AURBPP", "KORBPP", "SELBPP"}, // 1 power plant
    {"AURBPR", "", ""},
    {"", "", "SELBSB"},
    {"AURBET", "", ""},
    {"", "", "SELBBA"},       // 5 power storage
    {"", "KORBMI", ""},       // 6 mine
    {"AURBRF", "KORBRE", ""}, // 7 refinery
    {"", "", "SELBMR"},       // 8 race-3 mine
    {"AURBTB", "KORBTC", ""},
    {"", "", "SELBSR"},             // 10
    {"AURBBA", "KORBBA", ""},       // 11 ground factory
    {"AURBFA", "KORBFA", ""},       // 12 flying factory
    {"", "", "SELBBF"},             // 13 both
    {"AURBWB", "KORBWB", ""},       // 14 water factory
    {"AURBRC", "KORBRC", "SELBRC"}, // 15 research centre
    {"AURBAB", "KORBAB", "SELBAB"}, // 16 supply centre
    {"", "KORBPB", ""},             // 17..22 defence
    {"", "", "SELBGA"},
    {"", "", "SELBDE"},
    {"AURBFO", "", ""}, // 20
    {"AURBST", "KORBST", ""},
    {"AURBBT", "KORBBT", ""},
    {"AURBPB", "KORBBC", "SELBWC"}, // 23 long-range weapon
    {"AURBPC", "KORBSI", ""},
    {"AURBSD", "", "SELBSD"}, // 25
    {"AURBHQ", "KORBHQ", "SELBHQ"},
    {"", "KORBRA", ""},
    {"AURBSH", "", ""},
    {"AURBTE", "", ""},
    {"AURBEN1", "KORBEN1", ""}, // 30
};

// Kinds 1 and 4 are both power buildings: a task for one stands for the other.
bool SameBuildKind(int32_t a, int32_t b)
{
    // AddBuildTask uses this only when the caller gives no key; with a key, the keys themselves
    // are compared.
    const auto power = [](int32_t k) { return k == 1 || k == 4; };
    return a == b || (power(a) && power(b));
}

// A key holds the build kind in its high 16 bits and a serial in its low 16: 0x70002 is kind 7,
// serial 2.
uint32_t SerialOf(uint32_t key)
{
    return key & 0xFFFF;
}

int32_t KindOfKey(uint32_t key)
{
    return int32_t(key >> 16);
}

CBuilding* AsBuilding(CRefPersistentObject* object)
{
    return dynamic_cast<CBuilding*>(object);
}

// An object that is not a CActive ignores the order silently. The caller still owns the order and
// releases it.
void Send(CGameObject* object, COrder* order)
{
    if (auto* active = dynamic_cast<CActive*>(object))
        active->ExecuteOrder(order);
}

// The caller must release the result. Cells are stored in one byte each, so x and y have to lie in
// 0 to 255.
COrder* MakeOrder(uint16_t code, int32_t x, int32_t y, int32_t layer, int32_t rotation, int32_t type)
{
    COrder* order = COrder::COrderWithCode(code);
    order->args[0] = uint8_t(x);
    order->args[1] = uint8_t(y);
    order->args[2] = uint8_t(layer);
    order->args[3] = uint8_t(rotation);
    order->typeId = type;
    return order;
}

// Gives the index of the first record at the cell, or -1. Layers are not compared.
template <class Records> int32_t FindAtCell(const Records& records, int32_t x, int32_t y)
{
    for (int32_t i = 0; i < records.GetSize(); ++i)
        if (records[i].x == x && records[i].y == y)
            return i;
    return -1;
}

// Releases a preview object made only for the tests of a step.
struct PreviewHolder
{
    explicit PreviewHolder(CGameObject* made) : object(made) {}
    ~PreviewHolder()
    {
        if (object)
            object->Release();
    }
    // A copy would release the same object a second time, so copying is ruled out.
    PreviewHolder(const PreviewHolder&) = delete;
    PreviewHolder& operator=(const PreviewHolder&) = delete;
    CGameObject* object;
};

} // namespace

// 0 stands both for an object that is no building and for a building without a key.
uint32_t GetBuildKey(const CGameObject* building)
{
    auto* b = dynamic_cast<const CBuilding*>(building);
    return b ? b->reservedWord1 : 0;
}

void SetBuildKey(CGameObject* building, uint32_t key)
{
    if (auto* b = dynamic_cast<CBuilding*>(building))
        b->reservedWord1 = key;
}

// Several types can share one kind, as 14 and 15 share 23, so a kind does not lead back to a
// single type. 0 means that the type has no kind here, and GiveBuildingItsKey then leaves the
// building without a key.
int32_t BuildKindOfType(int32_t buildingType)
{
    switch (buildingType) {
    case 0:
        return 17;
    case 1:
    case 2:
        return 1;
    case 3:
        return 4;
    case 4:
        return 5;
    case 5:
        return 11;
    case 6:
        return 12;
    case 7:
        return 14;
    case 8:
        return 16;
    case 9:
        return 6;
    case 10:
        return 7;
    case 12:
        return 15;
    case 14:
    case 15:
        return 23;
    case 30:
        return 8;
    case 32:
        return 13;
    default:
        return 0;
    }
}

bool IsUnitBusy(CGameObject* unit)
{
    auto* active = dynamic_cast<CActive*>(unit);
    if (!active)
        return false;
    if (active->IsBusy())
        return true;
    auto* scripted = dynamic_cast<CScriptedActive*>(unit);
    // A command still waiting in a scripted unit counts as work, so an idle-looking unit is not
    // given a second job on top of it.
    return scripted && (scripted->GetPendingCommand().code != 0 || scripted->GetPendingCommand().object);
}

bool StandsOnPathRegion(CGameObject* unit)
{
    // Amphibious units have a label plane of their own; ground and water share plane 0.
    const int32_t plane = MovementKindOf(*unit) == 1 ? 1 : 0;
    return GetCellRegion(unit->GetCellX(), unit->GetCellY(), unit->GetLayer(), plane) != nullptr;
}

const char* CAIPlayer::GetBuildTypeName(int32_t kind) const
{
    const int32_t race = GetRace();
    // The table counts from 0 while kinds and races count from 1, so the range test must come
    // first. Kind 7 for race 2 reads row 6, column 1: "KORBRE".
    if (kind < 1 || kind > kMaxBuildKind || race < 1 || race > 3)
        return nullptr;
    const char* name = kBuildTypeNames[kind - 1][race - 1];
    return *name ? name : nullptr;
}

int32_t CAIPlayer::GetBuildType(int32_t kind) const
{
    const char* name = GetBuildTypeName(kind);
    return name ? ParDatabase().FindId(name) : -1;
}

bool CAIPlayer::IsKindBuildable(int32_t kind) const
{
    const int32_t type = GetBuildType(kind);
    if (type == -1 || !worldPlayer)
        return false;
    CDwordArray* buildable = worldPlayer->GetWorldBuildings();
    return buildable && CPlayerTechnology::SortedFind(*buildable, type) >= 0;
}

// This returns the world player's own list, not a copy, and removes dead entries on each call.
// Calling it, or a method that uses it, inside a loop over the same list can shift the entries
// under that loop. It is null without a world player.
CObjectArray* CAIPlayer::LiveBuildings()
{
    CObjectArray* buildings = worldPlayer ? *worldPlayer->GetBuildingList() : nullptr;
    if (buildings)
        DropDeadObjects(*buildings);
    return buildings;
}

CBuilding* CAIPlayer::FindBuildingByKey(uint32_t key)
{
    // Key 0 is every building no task made, not a key of its own.
    if (key == 0)
        return nullptr;
    if (CObjectArray* buildings = LiveBuildings())
        for (CRefPersistentObject* entry : *buildings)
            if (CBuilding* building = AsBuilding(entry); building && building->reservedWord1 == key)
                return building;
    return nullptr;
}

// The kind comes from the key, not from the building's type, so buildings without a key are
// counted only under kind 0.
int32_t CAIPlayer::CountBuildingsOfKind(int32_t kind)
{
    int32_t count = 0;
    if (CObjectArray* buildings = LiveBuildings())
        for (CRefPersistentObject* entry : *buildings)
            if (CBuilding* building = AsBuilding(entry); building && KindOfKey(building->reservedWord1) == kind)
                ++count;
    return count;
}

uint32_t CAIPlayer::FirstFreeKey(int32_t kind)
{
    // The lowest serial no building carries: the same answer as rescanning from the first building after every
    // clash, without the quadratic walk.
    std::vector<uint32_t> used;
    if (CObjectArray* buildings = LiveBuildings())
        for (CRefPersistentObject* entry : *buildings)
            if (CBuilding* building = AsBuilding(entry); building && KindOfKey(building->reservedWord1) == kind)
                used.push_back(SerialOf(building->reservedWord1));
    // The gap search needs ascending serials. With 0, 1, 3 in use it stops at 3 and answers 2;
    // repeated serials are passed over, so 0, 0, 1 also gives 2.
    std::sort(used.begin(), used.end());
    uint32_t serial = 0;
    for (uint32_t u : used)
        if (u == serial)
            ++serial;
        else if (u > serial)
            break;
    return uint32_t(kind) << 16 | (serial & 0xFFFF);
}

// A task with priority goes to place 1, behind the task at the head, which keeps its turn. The
// reference points into the list and holds only until the list changes.
AIBuildTask& CAIPlayer::InsertBuildTask(int32_t priority)
{
    if (priority != 0) {
        const int32_t at = buildList.IsEmpty() ? 0 : 1;
        buildList.InsertAt(at, AIBuildTask{});
        return buildList[at];
    }
    buildList.Add(AIBuildTask{});
    return buildList[buildList.GetSize() - 1];
}

// Returns 0 only when the kind cannot be built now; an equal task already in the list counts as
// success. A key of -1 asks for a free one, and coordinates of -1 leave the place to the search.
int32_t CAIPlayer::AddBuildTask(int32_t kind, int32_t key, int32_t x, int32_t y, int32_t priority)
{
    if (!IsKindBuildable(kind))
        return 0;
    for (int32_t i = 0; i < buildList.GetSize(); ++i) {
        const AIBuildTask& task = buildList[i];
        // Tasks with a non-zero state are add-on tasks. They carry their host's key, so comparing
        // them would mistake a wish for add-ons for a wish for the building.
        if (task.state != 0)
            continue;
        if (key != -1 ? task.key == uint32_t(key) : SameBuildKind(task.kind, kind)) {
            // The waiting task trades places with the second one and the head stays: moving D
            // forward in A, B, C, D gives A, D, C, B.
            if (priority == kPriority && i != 0 && buildList.GetSize() > 1)
                std::swap(buildList[i], buildList[1]);
            return 1;
        }
    }
    const uint32_t newKey = key == -1 ? FirstFreeKey(kind) : uint32_t(key);
    AIBuildTask& task = InsertBuildTask(priority);
    task.state = 0;
    task.kind = kind;
    task.key = newKey;
    task.x = x;
    task.y = y;
    task.wantedAddOns = 0;
    return 1;
}

// An empty result means that nothing can build at the moment, and the callers keep their task for
// a later step. The preview matters only for race 3, where its shape decides the price.
AIBuilder CAIPlayer::FindBuilder(CGameObject& preview)
{
    if (GetRace() == 3) {
        auto* shaped = dynamic_cast<CMapObject*>(&preview);
        const int32_t points = shaped && shaped->singleCell ? 1 : 3;
        // With a limit of 6, two 3-point buildings can be under way together. At 4 points another
        // large one has to wait, but a single-cell one still fits.
        if (constructionPoints + points <= kMaxConstructionPoints)
            return AIBuilder{nullptr, points};
        return {};
    }
    CObjectArray& builders = lists[kBuilders];
    DropDeadObjects(builders);
    while (!builders.IsEmpty()) {
        auto* first = dynamic_cast<CGameObject*>(builders[0]);
        if (!first) {
            RemoveObjectAt(builders, 0);
            continue;
        }
        // Only the first usable builder is considered: while it is busy nobody else is asked, so
        // construction waits for it.
        if (IsUnitBusy(first))
            return {};
        // A builder on a cell without a path region is taken off the list, and the next one moves
        // to the front.
        if (!StandsOnPathRegion(first)) {
            RemoveObjectAt(builders, 0);
            continue;
        }
        return AIBuilder{first, 0};
    }
    return {};
}

// The pending record ties the cell to the task's key; without it the finished building could not
// be matched to its task.
void CAIPlayer::OrderConstructionBy(const AIBuilder& builder, int32_t x, int32_t y, int32_t type, uint32_t key)
{
    AIPendingConstruction pending;
    pending.x = int16_t(x);
    pending.y = int16_t(y);
    pending.layer = 0;
    pending.key = key;
    if (GetRace() == 3) {
        if (!worldPlayer)
            return;
        COrder* order = MakeOrder(292, x, y, 0, 0, type);
        worldPlayer->ExecuteCommand(order);
        order->Release();
        pendingConstructions.Add(pending);
        constructionPoints += builder.points;
        return;
    }
    if (!builder.unit)
        return;
    COrder* order = MakeOrder(28, x, y, 0, GetLastRotation(), type);
    Send(builder.unit, order);
    order->Release();
    // The record needs a reference of its own, because OnConstructionLost may have to order the
    // same unit again much later.
    builder.unit->AddRef();
    pending.object = builder.unit;
    pendingConstructions.Add(pending);
}

// The preview exists only to let FindBuilder judge the shape. If no builder is available, nothing
// is ordered and nothing is recorded.
void CAIPlayer::OrderConstruction(int32_t x, int32_t y, int32_t type, uint32_t key)
{
    PreviewHolder preview(CreateObjectOfType(type, worldPlayer, true));
    if (!preview.object)
        return;
    if (AIBuilder builder = FindBuilder(*preview.object))
        OrderConstructionBy(builder, x, y, type, key);
}

void CAIPlayer::OrderAddOn(uint32_t key, int32_t x, int32_t y)
{
    CBuilding* building = FindBuildingByKey(key);
    if (!building || !building->GetTypeRecord())
        return;
    COrder* order = MakeOrder(249, x, y, 0, GetLastRotation(), building->GetTypeRecord()->Word(kBuildingWordAddOnType));
    building->ExecuteOrder(order);
    order->Release();
    // An add-on costs race 3 one point. The limit is not tested here; ExecuteAddOnTask has already
    // asked FindBuilder.
    if (GetRace() == 3)
        ++constructionPoints;
    AIPendingConstruction pending;
    pending.x = int16_t(x);
    pending.y = int16_t(y);
    pending.layer = 0;
    // This is the host's key, which lets ExecuteAddOnTask count the add-ons already ordered for
    // that host.
    pending.key = key;
    pendingAddOns.Add(pending);
}

// x and y are always set: from the first keyed building of kind 1, 8 or 6, else a live building, a
// live unit, the start cell, the middle of the world, or (0, 0) without a world.
void CAIPlayer::GetBaseCentre(int32_t& x, int32_t& y, int32_t& layer)
{
    layer = 0;
    for (uint32_t key : {0x10000u, 0x80000u, 0x60000u})
        if (CBuilding* building = FindBuildingByKey(key)) {
            x = building->GetCellX();
            y = building->GetCellY();
            return;
        }
    for (CObjectArray* list : {LiveBuildings(), worldPlayer ? *worldPlayer->GetUnitList() : nullptr}) {
        if (!list)
            continue;
        for (CRefPersistentObject* entry : *list)
            if (auto* object = dynamic_cast<CGameObject*>(entry); object && IsLive(object)) {
                x = object->GetCellX();
                y = object->GetCellY();
                return;
            }
    }
    if (GetStartCell(x, y))
        return;
    CWorld* world = GetWorld();
    x = world ? (world->left + world->right) / 2 : 0;
    y = world ? (world->top + world->bottom) / 2 : 0;
}

void CAIPlayer::StartPointOf(const AIBuildTask& task, int32_t& x, int32_t& y)
{
    int32_t layer = 0;
    if (KindOfKey(task.key) == 7 && SerialOf(task.key) > 0) {
        // A refinery starts from the mine of its serial.
        if (CBuilding* mine = FindBuildingByKey(task.key - 0x10000)) {
            x = mine->GetCellX();
            y = mine->GetCellY();
        } else {
            GetBaseCentre(x, y, layer);
        }
        return;
    }
    if ((controls & kAISearchFromStart) == 0) {
        GetBaseCentre(x, y, layer);
        return;
    }
    if (GetStartCell(x, y))
        return;
    CWorld* world = GetWorld();
    x = world ? (world->left + world->right) / 2 : 0;
    y = world ? (world->top + world->bottom) / 2 : 0;
}

void CAIPlayer::CountRetry(int32_t kind)
{
    if (kind < 0 || kind >= kBuildKinds)
        return;
    int32_t& counter = retryCounters[kind];
    // A failed search sets the counter to 16. The next 16 tasks of the kind are then dropped
    // without searching, each lowering it by one, and the one after them searches again.
    counter = counter <= 0 ? kRetryTasks : counter - 1;
}

// True ends the whole build step, false lets the next task have its turn.
bool CAIPlayer::ExecuteBuildingTask(int32_t index)
{
    // A copy is taken because removing the record would leave a reference pointing at another
    // task.
    const AIBuildTask task = buildList[index];
    if (FindBuildingByKey(task.key)) {
        RemoveRecordAt(buildList, index);
        return true;
    }
    // The construction is under way: the task stays until its building stands, and later tasks may
    // go on meanwhile.
    for (const AIPendingConstruction& pending : pendingConstructions)
        if (pending.key == task.key)
            return false;
    const int32_t type = GetBuildType(task.kind);
    PreviewHolder preview(type == -1 ? nullptr : CreateObjectOfType(type, worldPlayer, true));
    if (!preview.object)
        return true;
    // Without a builder the task stays and the step ends, so later tasks cannot overtake it.
    const AIBuilder builder = FindBuilder(*preview.object);
    if (!builder)
        return true;

    int32_t x = task.x, y = task.y;
    if (x != -1 && y != -1) {
        // A race-2 power plant is a pair of halves: it is tried beside the place it is to serve first.
        if (task.kind == 1 && GetRace() == 2) {
            // For a task at (20, 30) the tries are (19, 30) with rotation 0, then (20, 31) with
            // rotation 1. If both fail, the general search starts from (20, 31).
            const int32_t tries[2][3] = {{x - 1, y, 0}, {x, y + 1, 1}};
            for (const auto& t : tries)
                if (t[0] >= 0 && t[1] >= 0 && t[0] < 256 && t[1] < 256 &&
                    FindFreePlace(*preview.object, CPoint3{uint16_t(t[0]), uint16_t(t[1]), 0}, t[2], 0) != 0) {
                    // The rotation must be stored first, since OrderConstructionBy reads it back
                    // through GetLastRotation.
                    lastRotation = t[2];
                    OrderConstructionBy(builder, t[0], t[1], type, task.key);
                    return true;
                }
            y = y + 1;
        }
    } else {
        StartPointOf(task, x, y);
    }

    BuildKeepOutMap(KindOfKey(task.key));
    const int32_t kind = task.kind;
    if (kind >= 0 && kind < kBuildKinds && retryCounters[kind] == 0) {
        auto* building = dynamic_cast<CBuilding*>(preview.object);
        const uint32_t buildingType = building ? building->buildingType : 0;
        const AIPlaceTest test =
            buildingType == 9 || buildingType == 30 || buildingType == 31 ? AIPlaceTest::Mine : AIPlaceTest::General;
        // x and y go in as the starting point and come out as the place found, so even a task with
        // given coordinates may be built elsewhere.
        if (FindPlace(test, *preview.object, x, y, true)) {
            OrderConstructionBy(builder, x, y, type, task.key);
            return true;
        }
    }
    CountRetry(kind);
    // The task is dropped whether the search failed or was skipped; it has to be added again to
    // get another chance.
    RemoveRecordAt(buildList, index);
    return true;
}

// The task's key names the host building, not the add-on. The task remains over several steps
// until the host has the wanted number.
bool CAIPlayer::ExecuteAddOnTask(int32_t index)
{
    const AIBuildTask task = buildList[index];
    CBuilding* building = FindBuildingByKey(task.key);
    const int32_t addOnType =
        building && building->GetTypeRecord() ? building->GetTypeRecord()->Word(kBuildingWordAddOnType) : -1;
    if (addOnType == -1) {
        RemoveRecordAt(buildList, index);
        return true;
    }
    PreviewHolder preview(CreateObjectOfType(addOnType, worldPlayer, true));
    // FindBuilder serves only as a test here, because the order goes to the host itself.
    if (!preview.object || !FindBuilder(*preview.object))
        return true;
    const int32_t missing = task.wantedAddOns - building->addOns.GetSize();
    if (missing <= 0) {
        RemoveRecordAt(buildList, index);
        return true;
    }
    int32_t pending = 0;
    for (const AIPendingConstruction& addOn : pendingAddOns)
        pending += addOn.key == task.key;
    // Ordered add-ons count as if present: with 3 wanted, 1 standing and 2 pending, nothing more
    // is ordered and the next task is tried.
    if (pending >= missing)
        return false;

    BuildKeepOutMap(KindOfKey(task.key));
    const int32_t kind = task.kind;
    if (kind >= 0 && kind < kBuildKinds && retryCounters[kind] == 0) {
        // The add-on test asks the host whether the cell suits it.
        if (auto* addOn = dynamic_cast<CBuilding*>(preview.object)) {
            // The preview takes a reference to the new host before the old one is released, so the
            // host survives even if both are the same.
            building->AddRef();
            if (CGameObject* old = std::exchange(addOn->hostBuilding, building))
                old->Release();
        }
        int32_t x = building->GetCellX(), y = building->GetCellY();
        if (FindPlace(AIPlaceTest::AddOn, *preview.object, x, y, true)) {
            // Unlike a building order, an add-on order does not end the step, and the task stays
            // to be counted again next time.
            OrderAddOn(task.key, x, y);
            return false;
        }
    }
    CountRetry(kind);
    RemoveRecordAt(buildList, index);
    return true;
}

void CAIPlayer::ExecuteBuildList()
{
    const int32_t count = buildList.GetSize();
    int32_t index = 0;
    // Both task methods return true whenever they remove a record, so at most one task leaves per
    // step and the index still fits the list when the loop goes on.
    for (int32_t n = 0; n < count && index < buildList.GetSize(); ++n) {
        const bool ends = buildList[index].state == 0 ? ExecuteBuildingTask(index) : ExecuteAddOnTask(index);
        if (ends)
            return;
        ++index;
    }
}

// A building ordered by this player takes the key of its pending record, found by cell. Others get
// a free key of their type's kind, unless they already carry one.
void CAIPlayer::GiveBuildingItsKey(CGameObject* building)
{
    auto* b = dynamic_cast<CBuilding*>(building);
    if (!b)
        return;
    if (IsComputerSide()) {
        const int32_t i = FindAtCell(pendingConstructions, b->GetCellX(), b->GetCellY());
        if (i >= 0) {
            b->reservedWord1 = pendingConstructions[i].key;
            RemoveRecordAt(pendingConstructions, i);
            // The finished building returns its points, making room for the next construction.
            if (GetRace() == 3)
                constructionPoints -= 3;
            return;
        }
    }
    const int32_t kind = BuildKindOfType(int32_t(b->buildingType));
    if (kind == 0 || b->reservedWord1 != 0)
        return;
    b->reservedWord1 = FirstFreeKey(kind);
}

void CAIPlayer::ForgetPendingConstruction(int32_t x, int32_t y)
{
    const int32_t i = FindAtCell(pendingConstructions, x, y);
    if (i < 0)
        return;
    RemoveRecordAt(pendingConstructions, i);
    if (GetRace() == 3)
        constructionPoints -= 3;
}

// The low byte of direction divides a full turn into 256 steps, and its top two bits are the
// quarter turn: 0x40 gives 1, 0xC0 gives 3.
int32_t CAIPlayer::Query(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t typeId, CGameObject* building)
{
    // The orders that retry take the site's quarter turn, not its direction byte. A building that ordered a
    // delivery of another type is no add-on's host: an order for its add-on would put up something else.
    const int32_t rotation = (direction & 0xFF) >> 6;
    const CRecordField* record = building ? building->GetTypeRecord() : nullptr;
    if (!record || record->Word(kBuildingWordAddOnType) != typeId)
        building = nullptr;
    OnConstructionLost(x, y, layer, rotation, typeId, building);
    return 0;
}

void CAIPlayer::OnConstructionLost(int32_t x, int32_t y, int32_t layer, int32_t rotation, int32_t type,
                                   CGameObject* object)
{
    if (!IsComputerSide())
        return;
    // Remainders 13 to 16 give up, 4 out of 17. The draw comes before the branches, so a computer
    // side uses one number whichever way the case goes.
    const bool giveUp = GameRandom() % 17 > 12;
    const bool race3 = GetRace() == 3;
    if (object) {
        if (giveUp) {
            const int32_t i = FindAtCell(pendingAddOns, x, y);
            if (i >= 0) {
                RemoveRecordAt(pendingAddOns, i);
                if (race3)
                    --constructionPoints;
            }
            return;
        }
        COrder* order = MakeOrder(249, x, y, layer, rotation, type);
        // The pending record stays in place during the retry, so the add-on is still counted and
        // is not ordered twice.
        DeferOrder(object, order);
        order->Release();
        return;
    }
    if (giveUp) {
        ForgetPendingConstruction(x, y);
        return;
    }
    if (race3) {
        COrder* order = MakeOrder(292, x, y, layer, rotation, type);
        // Race 3 has no building unit, so the deferred order names no object.
        DeferOrder(nullptr, order);
        order->Release();
        return;
    }
    const int32_t i = FindAtCell(pendingConstructions, x, y);
    // The retry needs the unit that was first sent; without its record there is nobody to order.
    if (i < 0 || !pendingConstructions[i].object)
        return;
    COrder* order = MakeOrder(28, x, y, layer, rotation, type);
    DeferOrder(dynamic_cast<CGameObject*>(pendingConstructions[i].object), order);
    order->Release();
}
