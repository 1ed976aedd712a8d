// The placement search: a breadth-first walk over the cell grid from a start cell with a test per candidate,
// and the keep-out cells around every side's buildings that keep lanes free between them. The maps and the
// ring are fixed-size and shared, so a search allocates nothing; searches run one at a time on the tick thread.
#include "ai/ai_player.h"

#include "buildings/building.h"
#include "buildings/building_free_place.h"
#include "buildings/building_placement.h"
#include "objects/footprint.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "players/object_list.h"
#include "players/player.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "world/path_regions.h"
#include "world/path_search.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <bitset>

namespace {

constexpr int32_t kGrid = 256;
constexpr int32_t kRing = 2049;
constexpr int8_t kNeighbours[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
// Sliding a mine toward its resources cannot take more steps than the grid has cells across in both axes.
constexpr int32_t kMaxMineSlides = 2 * kGrid;

std::bitset<kGrid * kGrid> keepOut;
uint8_t visited[kGrid * kGrid]; // a byte a cell: cheaper to test in the walk than a bit
std::bitset<kGrid * kGrid> refused; // cells the first pass of a placement search refused

bool InFootprint(const CGameObject& object, int32_t dx, int32_t dy)
{
    auto* mapObject = dynamic_cast<const CMapObject*>(&object);
    return mapObject && mapObject->IsInFootprintMask(dx, dy);
}

bool InGrid(int32_t x, int32_t y)
{
    return x >= 0 && x < kGrid && y >= 0 && y < kGrid;
}

void Flag(int32_t x, int32_t y)
{
    if (InGrid(x, y))
        keepOut.set(size_t(y * kGrid + x));
}

void FlagBlock(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            Flag(x, y);
}

bool IsKeptOut(int32_t x, int32_t y)
{
    return InGrid(x, y) && keepOut[size_t(y * kGrid + x)];
}

int32_t Resource(int32_t x, int32_t y)
{
    return DetailGrid.Get(x, y);
}

int32_t RowResource(int32_t x, int32_t y)
{
    int32_t sum = 0;
    for (int32_t i = -3; i <= 3; ++i)
        sum += Resource(x + i, y);
    return sum;
}

int32_t ColumnResource(int32_t x, int32_t y)
{
    int32_t sum = 0;
    for (int32_t j = -3; j <= 3; ++j)
        sum += Resource(x, y + j);
    return sum;
}

// Resource sums over the grid (entry (x, y) sums the cells left of x and above y), made at the start of a mine
// search: resources do not change while it runs.
int32_t resourceSums[(kGrid + 1) * (kGrid + 1)];
void SumResources()
{
    for (int32_t y = 0; y <= kGrid; ++y)
        for (int32_t x = 0; x <= kGrid; ++x)
            resourceSums[y * (kGrid + 1) + x] = x == 0 || y == 0
                                                    ? 0
                                                    : Resource(x - 1, y - 1) + resourceSums[(y - 1) * (kGrid + 1) + x] +
                                                          resourceSums[y * (kGrid + 1) + x - 1] -
                                                          resourceSums[(y - 1) * (kGrid + 1) + x - 1];
}

bool resourceSumsValid = false;

// Keeps the sums valid for one mine search.
struct ResourceSumsScope
{
    explicit ResourceSumsScope(bool mine) : active(mine)
    {
        if (active) {
            SumResources();
            resourceSumsValid = true;
        }
    }
    ~ResourceSumsScope()
    {
        if (active)
            resourceSumsValid = false;
    }
    bool active;
};

bool AnyResourceAround(int32_t x, int32_t y)
{
    if (!resourceSumsValid)
        return true; // unknown outside a search: let the full test decide
    const auto clamp = [](int32_t v) { return v < 0 ? 0 : v > kGrid ? kGrid : v; };
    const int32_t x0 = clamp(x - 4), y0 = clamp(y - 4), x1 = clamp(x + 5), y1 = clamp(y + 5);
    const auto at = [](int32_t cx, int32_t cy) { return resourceSums[cy * (kGrid + 1) + cx]; };
    return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0) != 0;
}

// The preview's views for the search under way: its type cannot change while the search runs, and a cast per
// candidate cell cost more than the rest of the keep-out test.
const CGameObject* searchedObject = nullptr;
const CMapObject* searchedMapObject = nullptr;
CBuilding* searchedBuilding = nullptr;
// The cells of its footprint relative to the cell tried, for the keep-out test.
int32_t searchedCellCount = 0;
int32_t searchedCells[16][2];
// Refuses most candidate cells from their own words before the full placement test is asked.
const CBodyCellFilter* searchedBodyFilter = nullptr;
struct SearchedObjectScope
{
    explicit SearchedObjectScope(CGameObject& object) : bodyFilter(object)
    {
        searchedBodyFilter = &bodyFilter;
        searchedObject = &object;
        searchedMapObject = dynamic_cast<const CMapObject*>(&object);
        searchedBuilding = dynamic_cast<CBuilding*>(&object);
        searchedCellCount = 0;
        if (searchedMapObject) {
            const uint32_t word = searchedMapObject->GetOccupiedMask(searchedMapObject->orientation[kDirection]);
            for (int32_t row = 0; row < 4; ++row)
                for (int32_t column = 0; column < 4; ++column)
                    if (FootprintHasCell(word, row, column)) {
                        searchedCells[searchedCellCount][0] = column - FootprintAnchorColumn(word);
                        searchedCells[searchedCellCount][1] = row - FootprintAnchorRow(word);
                        ++searchedCellCount;
                    }
        }
    }
    ~SearchedObjectScope()
    {
        searchedBodyFilter = nullptr;
        searchedObject = nullptr;
        searchedMapObject = nullptr;
        searchedBuilding = nullptr;
        searchedCellCount = 0;
    }
    CBodyCellFilter bodyFilter;
};

const CBuilding* AsBuilding(const CGameObject& object)
{
    return &object == searchedObject ? searchedBuilding : dynamic_cast<const CBuilding*>(&object);
}

int32_t BuildingTypeOf(const CGameObject& object)
{
    const CBuilding* building = AsBuilding(object);
    return building ? int32_t(building->buildingType) : -1;
}

uint8_t Fits(CGameObject& preview, int32_t x, int32_t y, int32_t rotation)
{
    if (!InGrid(x, y))
        return 0;
    const CPoint3 cell{uint16_t(x), uint16_t(y), 0};
    if (&preview == searchedObject) {
        if (!searchedBuilding || searchedBodyFilter->Refuses(x, y, rotation))
            return 0;
        return searchedBuilding->TestPlacement(cell, rotation, 0);
    }
    return FindFreePlace(preview, cell, rotation, 0);
}

// The breadth-first ring: cells as y << 16 | x, head and tail modulo its size.
class CSearchRing
{
public:
    void Start(int32_t x, int32_t y)
    {
        std::fill(std::begin(visited), std::end(visited), uint8_t(0));
        head_ = tail_ = count_ = 0;
        if (InGrid(x, y))
            visited[size_t(y * kGrid + x)] = 1;
        Push(x, y);
    }
    bool Pop(int32_t& x, int32_t& y)
    {
        if (count_ == 0)
            return false;
        const uint32_t cell = cells_[head_];
        head_ = head_ + 1 == kRing ? 0 : head_ + 1;
        --count_;
        x = int32_t(cell & 0xFFFF);
        y = int32_t(cell >> 16);
        return true;
    }
    // Queues the unvisited neighbours inside the bounds, in the search's fixed order. This loop is the search's
    // hottest: the ring's state is kept in locals, since every store into the ring could otherwise change it.
    void Expand(int32_t x, int32_t y, const int32_t bounds[4])
    {
        const int32_t left = bounds[0], top = bounds[1], right = bounds[2], bottom = bounds[3];
        // Every neighbour of a cell inside the bounds' rim lies within them.
        const bool inner = x > left && x < right && y > top && y < bottom;
        int32_t tail = tail_, count = count_;
        for (const auto& step : kNeighbours) {
            const int32_t nx = x + step[0], ny = y + step[1];
            // The bounds lie inside the grid, so the unchecked bit access is safe.
            if ((!inner && (nx < left || nx > right || ny < top || ny > bottom)) || visited[size_t(ny * kGrid + nx)])
                continue;
            // The ring holds more than any frontier of the grid; a full one would only drop the cell.
            if (count == kRing)
                continue;
            visited[size_t(ny * kGrid + nx)] = 1;
            cells_[tail] = uint32_t(ny) << 16 | uint32_t(nx & 0xFFFF);
            tail = tail + 1 == kRing ? 0 : tail + 1;
            ++count;
        }
        tail_ = tail;
        count_ = count;
    }

private:
    void Push(int32_t x, int32_t y)
    {
        cells_[tail_] = uint32_t(y) << 16 | uint32_t(x & 0xFFFF);
        tail_ = tail_ + 1 == kRing ? 0 : tail_ + 1;
        ++count_;
    }
    uint32_t cells_[kRing] = {};
    int32_t head_ = 0, tail_ = 0, count_ = 0;
};

CSearchRing ring;

// The search bounds: the world rectangle less its edge margin, both ends inclusive.
bool SearchBounds(const CWorld* world, int32_t bounds[4])
{
    if (!world)
        return false;
    // Clipped to the grid as well, so the walk needs no second test.
    bounds[0] = std::max(world->left + world->border, 0);
    bounds[1] = std::max(world->top + world->border, 0);
    bounds[2] = std::min(world->right - world->border, kGrid - 1);
    bounds[3] = std::min(world->bottom - world->border, kGrid - 1);
    return true;
}

} // namespace

bool IsCellKeptOut(int32_t x, int32_t y)
{
    return IsKeptOut(x, y);
}

void CAIPlayer::FlagAround(CGameObject& building, int32_t cx, int32_t cy, int32_t kind, int32_t race)
{
    int32_t cells[36][2];
    int32_t count = 0;
    for (int32_t dy = -3; dy <= 2; ++dy)
        for (int32_t dx = -3; dx <= 2; ++dx)
            if (InFootprint(building, dx, dy)) {
                cells[count][0] = cx + dx;
                cells[count][1] = cy + dy;
                ++count;
            }
    if (count == 1) {
        FlagBlock(cells[0][0] - 1, cells[0][1] - 1, cells[0][0] + 1, cells[0][1] + 1);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t fx = cells[i][0], fy = cells[i][1];
        if (kind == 4)
            FlagBlock(fx, fy - 1, fx + 1, fy);
        else if ((kind == 6 || kind == 8) && race == 1)
            FlagBlock(fx - 4, fy - 4, fx + 4, fy + 4);
        else if (kind == 6 || (kind == 8 && BuildingTypeOf(building) != 30))
            FlagBlock(fx, fy - 2, fx, fy + 2);
        else if (kind == 8)
            Flag(fx, fy);
        else
            FlagBlock(fx - 2, fy - 2, fx + 2, fy + 2);
    }
}

void CAIPlayer::FlagAroundOwnObjects(int32_t kind, int32_t race)
{
    if (!worldPlayer)
        return;
    if (CObjectArray* buildings = *worldPlayer->GetBuildingList()) {
        DropDeadObjects(*buildings);
        for (CRefPersistentObject* entry : *buildings) {
            auto* building = dynamic_cast<CBuilding*>(entry);
            if (!building)
                continue;
            FlagAround(*building, building->GetCellX(), building->GetCellY(), kind, race);
            const uint32_t type = building->buildingType;
            if (type == 1 || type == 2 || type == 14 || type == 15)
                for (CRefPersistentObject* item : building->addOns)
                    if (auto* addOn = dynamic_cast<CGameObject*>(item))
                        FlagAround(*addOn, addOn->GetCellX(), addOn->GetCellY(), kind, race);
        }
    }
    if (CObjectArray* sites = *worldPlayer->GetConstructionSiteList())
        for (CRefPersistentObject* entry : *sites)
            if (auto* site = dynamic_cast<CBuilding*>(entry); site && IsLive(site) && site->baseBuilding)
                FlagAround(*site->baseBuilding, site->GetCellX(), site->GetCellY(), kind, race);
    CPlayer* owner = GetOwnerPlayer();
    if (!owner)
        return;
    for (const CPlayerCommandRecord& queued : owner->constructionOrders.items) {
        if (queued.worldPlayer != worldPlayer || !queued.order)
            continue;
        CGameObject* preview = CreateObjectOfType(queued.order->typeId, worldPlayer, true);
        if (!preview)
            continue;
        FlagAround(*preview, queued.order->args[0], queued.order->args[1], kind, race);
        preview->Release();
    }
}

void CAIPlayer::BuildKeepOutMap(int32_t kind)
{
    keepOut.reset();
    CWorld* world = GetWorld();
    if (!world)
        return;
    const SessionTables& session = GetSessionTables();
    for (int32_t side = 0; side < 16; ++side) {
        CPlayer* player = session.players[side];
        CWorldPlayer* part = player ? player->GetWorldPlayer(worldPlayer->GetWorldIndex()) : nullptr;
        if (part && part->GetWorld() == world && part->GetController())
            part->GetController()->FlagAroundOwnObjects(kind, part->GetController()->GetRace());
    }
    FlagAroundOwnObjects(kind, GetRace());
}

bool CAIPlayer::FootprintKeptOut(CGameObject& preview, int32_t x, int32_t y)
{
    // Called for every candidate cell: the searched object's footprint cells are found once per search.
    if (&preview == searchedObject) {
        for (int32_t i = 0; i < searchedCellCount; ++i)
            if (IsKeptOut(x + searchedCells[i][0], y + searchedCells[i][1]))
                return true;
        return false;
    }
    auto* mapObject = dynamic_cast<const CMapObject*>(&preview);
    if (!mapObject)
        return false;
    const uint32_t word = mapObject->GetOccupiedMask(mapObject->orientation[kDirection]);
    const int32_t anchorRow = FootprintAnchorRow(word), anchorColumn = FootprintAnchorColumn(word);
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            if (FootprintHasCell(word, row, column) && IsKeptOut(x + column - anchorColumn, y + row - anchorRow))
                return true;
    return false;
}

bool CAIPlayer::IsReachable(int32_t x, int32_t y)
{
    if (GetRace() == 3)
        return true;
    CPathRegion* region = GetCellRegion(x, y, 0, 0);
    if (!region)
        return false;
    for (CRefPersistentObject* entry : lists[kBuilders]) {
        // Asked for every place that passes the tests: a dynamic cast here was the dearest part of a search.
        CGameObject* builder = entry ? entry->AsGameObject() : nullptr;
        if (!builder || (builder->flags & kGameObjectInPlay) == 0)
            continue;
        CPathRegion* own = GetCellRegion(builder->GetCellX(), builder->GetCellY(), 0, 0);
        if (!own)
            continue;
        if (own == region)
            return true;
        FindRegionRoute(own, region);
        if (IsStamped(region))
            return true;
    }
    return false;
}

int32_t CAIPlayer::PlaceTest(AIPlaceTest test, CGameObject& preview, int32_t& x, int32_t& y)
{
    switch (test) {
    case AIPlaceTest::General:
        return PlaceTestGeneral(preview, x, y);
    case AIPlaceTest::Mine:
        return PlaceTestMine(preview, x, y);
    case AIPlaceTest::AddOn:
        return PlaceTestAddOn(preview, x, y);
    case AIPlaceTest::HarvestPoint:
        return PlaceTestHarvestPoint(preview, x, y);
    }
    return 0;
}

bool CAIPlayer::FindPlace(AIPlaceTest test, CGameObject& preview, int32_t& x, int32_t& y, bool needReachable)
{
    int32_t bounds[4];
    if (!SearchBounds(GetWorld(), bounds))
        return false;
    const ResourceSumsScope sums(test == AIPlaceTest::Mine);
    const SearchedObjectScope searched(preview);
    // The general test neither moves the cell nor changes anything a second test would see, so a cell it refused
    // in the first pass is refused again in the second and is not asked twice. When the first pass kept to no
    // cell and the test passed none, the second would walk the same cells in the same order to the same end.
    const bool repeatable = test == AIPlaceTest::General;
    refused.reset();
    bool firstPassWhole = true;
    for (int32_t pass = 0; pass < 2; ++pass) {
        const bool restricted = pass == 0;
        if (!restricted && repeatable && firstPassWhole)
            return false;
        ring.Start(x, y);
        int32_t cx = 0, cy = 0;
        while (ring.Pop(cx, cy)) {
            // The first pass keeps to cells a unit can reach or that hold a structure already.
            if (restricted && !GetCellRegion(cx, cy, 0, 0) && CellOccupancy(CellGrid.Get(cx, cy), 0) != 4) {
                firstPassWhole = false;
                continue;
            }
            int32_t tx = cx, ty = cy;
            const size_t at = size_t(cy * kGrid + cx);
            const bool known = !restricted && repeatable && InGrid(cx, cy) && refused[at];
            const int32_t result = known ? 0 : PlaceTest(test, preview, tx, ty);
            if (result != 0) {
                firstPassWhole = false;
                if (!needReachable || IsReachable(tx, ty)) {
                    x = tx;
                    y = ty;
                    return true;
                }
            } else if (restricted && repeatable && InGrid(cx, cy)) {
                refused.set(at);
            }
            ring.Expand(tx, ty, bounds);
        }
    }
    return false;
}

int32_t CAIPlayer::PlaceTestGeneral(CGameObject& preview, int32_t& x, int32_t& y)
{
    // The keep-out test comes first only because it is cheaper: the placement test changes nothing.
    if (FootprintKeptOut(preview, x, y))
        return 0;
    int32_t rotation = 0;
    int32_t r = Fits(preview, x, y, 0);
    // A type-7 building may stand turned where it does not fit straight.
    if (r == 0 && BuildingTypeOf(preview) == 7)
        for (int32_t turn = 1; turn < 4 && r == 0; ++turn) {
            r = Fits(preview, x, y, turn);
            rotation = turn;
        }
    if (r == 0)
        return 0;
    if (BuildingTypeOf(preview) == 3 && r == 1)
        return 0;
    lastRotation = rotation;
    return r;
}

int32_t CAIPlayer::PlaceTestMine(CGameObject& preview, int32_t& x, int32_t& y)
{
    // Without resource in the 9 by 9 cells around, the window sums to 0 and no slide can start: the answer is a
    // rejection whatever the placement test says, so it is not asked.
    if (!AnyResourceAround(x, y))
        return 0;
    if (Fits(preview, x, y, 0) == 0)
        return 0;
    int32_t result = 0;
    for (int32_t j = -3; j <= 3; ++j)
        result += RowResource(x, y + j);
    const auto canMoveTo = [&](int32_t nx, int32_t ny) {
        return Fits(preview, nx, ny, 0) != 0 && !FootprintKeptOut(preview, nx, ny);
    };
    for (int32_t slides = 0; slides < kMaxMineSlides; ++slides) {
        if (RowResource(x, y - 3) == 0 && RowResource(x, y + 4) != 0 && canMoveTo(x, y + 1))
            ++y;
        else if (RowResource(x, y + 3) == 0 && RowResource(x, y - 4) != 0 && canMoveTo(x, y - 1))
            --y;
        else if (ColumnResource(x - 3, y) == 0 && ColumnResource(x + 4, y) != 0 && canMoveTo(x + 1, y))
            ++x;
        else if (ColumnResource(x + 3, y) == 0 && ColumnResource(x - 4, y) != 0 && canMoveTo(x - 1, y))
            --x;
        else
            break;
    }
    if (FootprintKeptOut(preview, x, y))
        return 0;
    lastRotation = 0;
    return result;
}

int32_t CAIPlayer::PlaceTestAddOn(CGameObject& preview, int32_t& x, int32_t& y)
{
    if (!InGrid(x, y))
        return 0;
    auto* addOn = dynamic_cast<CBuilding*>(&preview);
    if (addOn && addOn->hostBuilding)
        return TestBuildingCell(*addOn->hostBuilding, preview, x, y, 0, 0, 0) & 0xFF;
    return TestAddOnPlace(preview, CPoint3{uint16_t(x), uint16_t(y), 0}) & 0xFF;
}

int32_t CAIPlayer::PlaceTestHarvestPoint(CGameObject&, int32_t& x, int32_t& y)
{
    return Resource(x, y);
}

bool CAIPlayer::FindFreeCellForObject(CGameObject& object, int32_t layer, int32_t& x, int32_t& y)
{
    int32_t bounds[4];
    if (!SearchBounds(GetWorld(), bounds))
        return false;
    ring.Start(x, y);
    int32_t cx = 0, cy = 0;
    while (ring.Pop(cx, cy)) {
        object.MoveToCell(cx, cy, layer, 0, 1);
        if (object.flags & kGameObjectOnMap) {
            x = cx;
            y = cy;
            return true;
        }
        ring.Expand(cx, cy, bounds);
    }
    return false;
}

int32_t CAIPlayer::PlaceNear(CGameObject* unit, int32_t layer, int32_t x, int32_t y)
{
    if (!unit || !InGrid(x, y))
        return 0;
    return FindFreeCellForObject(*unit, layer, x, y) ? 1 : 0;
}
