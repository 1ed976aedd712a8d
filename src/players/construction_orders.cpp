// Buildings raised by air: the side's construction orders wait for their price and a free building slot, then a
// flying builder takes them over until it reports its sites done.
#include "objectclasses/service_craft_services.h"
#include "objects/cell_lines.h"
#include "objects/game_object.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "players/area_operations.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "vehicles/line_plans.h"
#include "vehicles/order.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kWordPrice = 4;
constexpr int kWordBuildTime = 5;
constexpr int kWordBuildingType = 31;
constexpr int kWordBuilderType = 50;
// The same word index as kWordBuildingType, but read from the builder's record instead of the
// building's.
constexpr int kWordBuilderSpeed = 31;
// Shared by all worlds of the side and compared with the sum of weights, not with the number of
// orders.
constexpr int32_t kMaxSites = 6;
constexpr int32_t kPassPeriod = 20;
constexpr int32_t kLineSpacing = 3;

int32_t BuilderTypeOf(int32_t buildingType)
{
    return ParDatabase().GetRecordWord(buildingType, kWordBuilderType);
}

// A new order 292 for one building.
COrder* MakeBuildOrder(int32_t buildingType, int32_t x, int32_t y, int32_t quarter)
{
    // The caller owns the returned reference and must release it once a record has taken its own.
    // Cells are stored as bytes, so coordinates must lie in 0 to 255; a quarter stands for 64
    // units of direction.
    COrder* order = COrder::COrderWithCode(292);
    order->args[0] = uint8_t(x);
    order->args[1] = uint8_t(y);
    order->args[2] = 0;
    order->args[3] = uint8_t(quarter);
    order->typeId = buildingType;
    return order;
}

// Runs with the session's current world switched to the part's, and restores it.
template <class Work> auto OnWorldOf(CWorldPlayer* part, Work&& work)
{
    SessionTables& session = GetSessionTables();
    CWorld* remembered = session.currentWorld;
    if (part && part->world)
        session.currentWorld = part->world;
    // The destructor restores the world on every way out of `work`, after its result has been
    // computed.
    struct Restore
    {
        SessionTables& session;
        CWorld* world;
        ~Restore() { session.currentWorld = world; }
    } restore{session, remembered};
    return work();
}

} // namespace

void CPlayerCommandRecord::Init(COrder* newOrder, CWorldPlayer* part, CGameObject* newIssuer, int32_t px, int32_t py,
                                int32_t nx, int32_t ny, bool bare)
{
    // New references are taken before the old ones are dropped, so setting a record to the order
    // it already holds cannot destroy that order in between.
    if (newOrder)
        newOrder->AddRef();
    if (newIssuer)
        newIssuer->AddRef();
    ReleaseRef(std::exchange(order, newOrder));
    ReleaseRef(std::exchange(issuer, newIssuer));
    worldPlayer = part;
    prevX = px;
    prevY = py;
    nextX = nx;
    nextY = ny;
    weight = cost = paid = delay = 0;
    moneyCategory = 0;
    // A bare record carries only the order, issuer and neighbours; its price, weight and delay
    // stay 0. StartConstruction uses this for running sites, which are already paid.
    if (bare || !order)
        return;
    const int32_t type = order->typeId;
    // A temporary object, made only to learn the type's record and whether it fills a single cell.
    // It is released at the end.
    CGameObject* probe = CreateObjectOfType(type, part, true);
    const CRecordField* record = probe ? probe->GetTypeRecord() : ParDatabase().GetRecord(type);
    auto* mapObject = dynamic_cast<CMapObject*>(probe);
    // With the limit of 6, six single-cell buildings or two larger ones can be under way together.
    // A type whose object can't be made counts as large.
    weight = mapObject && mapObject->singleCell ? 1 : 3;
    cost = record ? record->Word(kWordPrice) : 0;
    const int32_t kind = record ? record->Word(kWordBuildingType) : 0;
    // Kept in the record because a refund must go to the same category the price was taken from.
    moneyCategory = uint8_t(kind >= 20 && kind <= 23 ? 9 : kind == 27 ? 7 : 5);
    // A builder climbs from the cell's ground to its cruise height; a fast climb saves some of the build time.
    const int32_t height = HeightGrid.Get(order->args[0], order->args[1]);
    const int32_t speed = ParDatabase().GetRecordWord(BuilderTypeOf(type), kWordBuilderSpeed);
    delay = record ? record->Word(kWordBuildTime) : 0;
    // The climb's duration is taken off the delay. From ground 1000 at speed 64 it is (5096 -
    // 1000) / 64 = 64; from ground 5000 the ceiling of 7936 leaves 2936 / 64 = 45. A speed of 0
    // would divide by zero.
    if (speed != 0)
        delay -= (std::min(height + 4096, 7936) - height) / speed;
    delay = std::max(delay, 0);
    ReleaseRef(probe);
}

// Code 293 stands for a line of buildings from cell args[0], args[1] to cell args[3], args[4] and
// is split into one order per site. Any other code is queued as it is.
void CPlayer::QueueConstructionOrder(COrder* order, CWorldPlayer* part)
{
    if (!order || !part)
        return;
    if (order->code != 293) {
        CPlayerCommandRecord& record = constructionOrders.items.emplace_back();
        record.Init(order, part, nullptr, -1, -1, -1, -1, false);
        return;
    }
    CWorld* world = part->world;
    if (!world)
        return;
    const CPoint3 first{order->args[0], order->args[1], 0};
    const CPoint3 last{order->args[3], order->args[4], 0};
    CPoint3Array cells;
    TraceLine(PackCell(first.x, first.y), 0, PackCell(last.x, last.y), 0, kTraceThin, cells);
    const int32_t rect[4] = {world->left, world->top, world->right, world->bottom};
    std::vector<std::pair<int32_t, int32_t>> used;
    int32_t lastX = 0, lastY = 0;
    // Picks the sites along the line: a cell must be buildable and more than kLineSpacing from the
    // last one picked. The line's final cell is exempt from the spacing, so the row reaches its
    // end. Buildable cells from x 10 to 20 in row 10 give sites at 10, 14, 18 and 20.
    for (int32_t i = 0; i < cells.GetSize(); ++i) {
        const CPoint3& cell = cells[i];
        if (!TestBuildCell(2, cell.x, cell.y, 0, cell, rect, 0, 0))
            continue;
        const bool lastCell = i + 1 == cells.GetSize();
        if (!lastCell && AreaDistance(cell.x - lastX, cell.y - lastY) <= kLineSpacing)
            continue;
        used.emplace_back(cell.x, cell.y);
        lastX = cell.x;
        lastY = cell.y;
    }
    // A second pass, because a site's next neighbour is known only when all sites are picked. A
    // missing neighbour at either end is -1.
    for (size_t k = 0; k < used.size(); ++k) {
        COrder* tower = MakeBuildOrder(order->typeId, used[k].first, used[k].second, 0);
        const bool hasPrev = k > 0, hasNext = k + 1 < used.size();
        CPlayerCommandRecord& record = constructionOrders.items.emplace_back();
        record.Init(tower, part, nullptr, hasPrev ? used[k - 1].first : -1, hasPrev ? used[k - 1].second : -1,
                    hasNext ? used[k + 1].first : -1, hasNext ? used[k + 1].second : -1, false);
        // The record holds its own reference by now, so the one from MakeBuildOrder is given back.
        tower->Release();
    }
}

// The record remembers the issuer: if it leaves play before the work starts,
// TickConstructionOrders drops the order and refunds what was paid.
void CPlayer::AddConstructionOrder(CGameObject* issuer, CWorldPlayer* part, int32_t buildingType, int32_t x, int32_t y,
                                   int32_t quarter)
{
    COrder* order = MakeBuildOrder(buildingType, x, y, quarter);
    CPlayerCommandRecord& record = constructionOrders.items.emplace_back();
    record.Init(order, part, issuer, -1, -1, -1, -1, false);
    order->Release();
}

void CPlayer::CancelConstructionOrder(int32_t worldIndex, int32_t buildingType)
{
    CWorldPlayer* part = GetWorldPlayer(worldIndex);
    if (!part)
        return;
    auto& items = constructionOrders.items;
    // Searching from the back cancels the newest matching order. Sites already handed to a builder
    // are in the other list and are not affected.
    for (size_t i = items.size(); i-- > 0;) {
        CPlayerCommandRecord& record = items[i];
        if (record.worldPlayer != part || !record.order || record.order->typeId != buildingType)
            continue;
        if (record.paid)
            part->RefundMoney(record.cost, record.moneyCategory);
        items.erase(items.begin() + std::ptrdiff_t(i));
        return;
    }
}

// `count` must be in the same slots that StartConstruction added, or the side's limit drifts. The
// world is taken from the builder's owner; without one only the total changes.
void CPlayer::OnSitesFinished(CGameObject* builder, int32_t count)
{
    sitesInProgress -= count;
    const int32_t w = builder && builder->GetPlayer() ? builder->GetPlayer()->worldIndex : -1;
    if (w >= 0 && w < 4)
        sitesPerWorld[w] -= count;
}

// Matches on place, direction, type and part, and removes one record per call. The order stores
// quarters, so quarter 3 matches direction 192.
void CPlayer::RemoveRunningConstruction(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t buildingType,
                                        CWorldPlayer* part)
{
    auto& items = constructionsRunning.items;
    for (auto it = items.begin(); it != items.end(); ++it) {
        const COrder* order = it->order;
        if (order && it->worldPlayer == part && order->args[0] == x && order->args[1] == y && order->args[2] == layer &&
            order->args[3] * 64 == direction && order->typeId == buildingType) {
            items.erase(it);
            return;
        }
    }
}

// False means no builder could be made or it took no site; nothing is then counted, and the caller
// returns the money.
bool CPlayer::StartConstruction(const CPlayerCommandRecord& record)
{
    CWorldPlayer* part = record.worldPlayer;
    COrder* order = record.order;
    if (!part || !order)
        return false;
    return OnWorldOf(part, [&] {
        CGameObject* builder = CreateObjectOfType(BuilderTypeOf(order->typeId), part, true);
        if (!builder)
            return false;
        BuildTask task;
        task.x = order->args[0];
        task.y = order->args[1];
        task.direction = order->args[3] * 64;
        task.buildingType = order->typeId;
        task.issuer = record.issuer;
        task.prevX = record.prevX;
        task.prevY = record.prevY;
        task.nextX = record.nextX;
        task.nextY = record.nextY;
        const int32_t slots = StartBuild(*builder, task);
        bool started = false;
        if (slots >= 1) {
            // Counts the slots the builder really took, which need not equal the record's weight.
            sitesInProgress += slots;
            const int32_t w = builder->GetPlayer() ? builder->GetPlayer()->worldIndex : part->worldIndex;
            if (w >= 0 && w < 4)
                sitesPerWorld[w] += slots;
            CPlayerCommandRecord& running = constructionsRunning.items.emplace_back();
            running.Init(order, part, record.issuer, record.prevX, record.prevY, record.nextX, record.nextY, true);
            started = true;
        }
        builder->Release();
        return started;
    });
}

void CPlayer::TickConstructionOrders()
{
    auto& items = constructionOrders.items;
    // The delay runs on every tick, but only once the order is paid.
    for (CPlayerCommandRecord& record : items)
        if (record.paid && record.delay > 0)
            --record.delay;
    // Paying and starting happen only in a pass. After one the countdown takes 20 ticks to reach
    // 0, and the next pass comes on the tick after that.
    if (constructionCountdown > 0) {
        --constructionCountdown;
        return;
    }
    constructionCountdown = kPassPeriod;
    for (size_t i = 0; i < items.size();) {
        CPlayerCommandRecord& record = items[i];
        CWorldPlayer* part = record.worldPlayer;
        if (record.issuer && !(record.issuer->flags & kGameObjectInPlay)) {
            if (record.paid && part)
                part->RefundMoney(record.cost, record.moneyCategory);
            items.erase(items.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (!record.paid) {
            // An order that can't be paid yet does not block the queue, so a cheaper one behind it
            // may be paid first.
            if (part && part->GetMoney() >= record.cost) {
                part->SpendMoney(record.cost, record.moneyCategory);
                record.paid = 1;
            }
            if (!record.paid) {
                ++i;
                continue;
            }
        }
        // Likewise a small site can overtake a large one: with 4 slots in use, weight 3 waits
        // while weight 1 starts.
        if (record.delay > 0 || sitesInProgress + record.weight > kMaxSites) {
            ++i;
            continue;
        }
        // Starting may call back into the side (a builder that cannot fly); work on a copy of the record.
        CPlayerCommandRecord started = record;
        // The erase moves the next record to index i, so i is not advanced. A start that fails is
        // refunded and not tried again.
        items.erase(items.begin() + std::ptrdiff_t(i));
        if (!StartConstruction(started) && part)
            part->RefundMoney(started.cost, started.moneyCategory);
    }
}
