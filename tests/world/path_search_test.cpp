/*
 * Checks route planning on small hand-drawn maps, from the open-list heap and packed step
 * sequences up to region routes, teleports and flyers, mostly by comparing exact cells and
 * directions. A ground test draws its map, changes single cells or places gates, and only then
 * calls UpdateSearchRegions, since regions and links are built from the cells as they stand at
 * that moment. WalkTo then plays the unit, handing FindPath each position reached together with
 * the same region path. The flyer tests use no regions: they set AirGrid and walk back over the
 * distances AirFloodFill leaves in DistanceGrid. Grids and gates are shared globals, so scope
 * objects set them up and clear them.
 */
#include "buildings/building.h"
#include "fixtures/map_fixture.h"
#include "fixtures/object_fixture.h"
#include "fixtures/par_fixture.h"
#include "fixtures/path_map_fixture.h"
#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/path_search.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// A ground unit: roads cheap, rough kinds dear, water not entered; free cells and connector objects (4) only.
const uint16_t kGroundCosts[16] = {10, 12, 8, 8, 8, 8, 12, 12, 0, 0, 0, 0, 0, 0, 0, 0};
// Indexed by a cell's occupancy value: 0 is free, 4 costs 5 and 0xFFFF closes the cell. PlaceGate
// writes occupancy 4 on its cells, which is what lets a walk end on a teleport.
const uint16_t kSearchOccupancyCosts[8] = {0, 0xFFFF, 0xFFFF, 0xFFFF, 5, 0xFFFF, 0xFFFF, 0xFFFF};

// The outer index is the row, so after DrawPathMap(16, 16, rows) the character rows[y][x] is cell
// (16 + x, 16 + y). Walls are cut by changing characters before the map is drawn: column 24 of the
// text becomes map column 40.
std::vector<std::string> SearchFill(int width, int height, char ch)
{
    return std::vector<std::string>(size_t(height), std::string(size_t(width), ch));
}

// The first rectangle is the world, the second the part to rebuild. Passing the same one twice
// builds every region of the world; tests that rebuild a single block call UpdateRegionsInWorld
// themselves with a smaller second rectangle.
void UpdateSearchRegions(int left, int top, int right, int bottom)
{
    UpdateRegionsInWorld(left, top, right, bottom, left, top, right, bottom, 0);
}

// Packs the directions in walking order and then adds the flags, so an expected answer can be
// compared with FindPath's as one value, its end flag included.
StepSequence Steps(std::initializer_list<int> directions, StepSequence flags = 0)
{
    StepSequence steps = 0;
    for (int direction : directions)
        steps = AddStep(steps, direction);
    return steps | flags;
}

// Leaves the flags out, so tests that care about the end flag check it separately. With y growing
// downward the digits are 0 up, 1 right, 2 down, 3 left, 4 up-left, 5 up-right, 6 down-right and 7
// down-left.
std::string Directions(StepSequence steps)
{
    std::string text;
    for (int i = 0; i < StepCount(steps); ++i)
        text += char('0' + StepAt(steps, i));
    return text;
}

// Holds the cell reached and a trace with one group per answer: the digits of its steps and a '|',
// or "*|" where an emptied path asked for a new plan.
struct Walk
{
    int x = 0;
    int y = 0;
    int calls = 0;
    bool onConnector = false;
    std::string directions;
};

// Asks for steps and takes them until the answer is 0, the connector answer, or the calls run out.
Walk WalkTo(int x, int y, int goalX, int goalY, CRegionArray& path, const uint16_t* kindCosts = kGroundCosts,
            int maxCalls = 60)
{
    Walk walk;
    walk.x = x;
    walk.y = y;
    int zeros = 0;
    for (; walk.calls < maxCalls; ++walk.calls) {
        // The same path object goes into each call, so a later call can continue the route planned
        // by an earlier one instead of starting afresh.
        const StepSequence steps = FindPath(walk.x, walk.y, 0, goalX, goalY, 0, 0, kindCosts, kSearchOccupancyCosts, path);
        // The end flag with no steps at all means the unit already stands on the connector it has
        // to use. This needs its own test before the one for 0, because the value is not zero.
        if (steps == kStepsEnded) {
            walk.onConnector = true;
            break;
        }
        // Arrival also ends here: on the goal the path is emptied and the answer is 0, so a
        // finished walk leaves one "*|" in the trace and stops at the second 0.
        if (steps == 0) {
            // An emptied path asks for a new plan: once; a second 0 in a row means no way.
            if (!path.IsEmpty() || zeros++ > 0)
                break;
            walk.directions += "*|";
            continue;
        }
        // Any progress allows another empty answer later, so a long walk may be planned anew
        // several times.
        zeros = 0;
        for (int i = 0; i < StepCount(steps); ++i) {
            walk.x += DirectionDx[StepAt(steps, i)];
            walk.y += DirectionDy[StepAt(steps, i)];
        }
        walk.directions += Directions(steps) + "|";
    }
    return walk;
}

} // namespace

// Equal costs make the order show which child moves up. Once 3 (cost 1) is popped, 4 takes the
// root and stays, since both children cost 3 as well. Next 0 (cost 5) sinks under two children of
// cost 3, and the left one, 1, rises before 2. Preferring the right child on a tie would give
// "34210".
TEST(PathSearch, HeapTakesTheRightChildOnlyWhenStrictlyCheaper)
{
    HeapClear();
    const int costs[5] = {5, 3, 3, 1, 3};
    for (int i = 0; i < 5; ++i)
        HeapPush(i, 0, uint16_t(costs[i]));
    std::string order;
    while (!HeapEmpty())
        order += char('0' + HeapPop().x);
    EXPECT_EQ(order, "34120");
}

// Ten steps and fifteen make 25, so the last six are cut, and the end flag of the second part goes
// with them because the kept steps no longer reach its end. Where everything fits, the second
// part's end flag is carried over, even when that part has no steps.
TEST(PathSearch, StepSequenceAppendKeepsNineteenSteps)
{
    const StepSequence ten = Steps({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    const StepSequence fifteen = Steps({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, kStepsEnded);
    struct Case
    {
        StepSequence first, second;
        StepSequence expected;
    } cases[] = {
        {ten, fifteen, Steps({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2})},
        {Steps({3}, kStepsEnded), Steps({0, 0}, kStepsEnded), Steps({3, 0, 0}, kStepsEnded)},
        {Steps({3}), Steps({}, kStepsEnded), Steps({3}, kStepsEnded)},
        {0, fifteen, fifteen},
        {kStepsEnded, 0, kStepsEnded},
        {Steps({4}, kStepsEnded), 0, Steps({4}, kStepsEnded)},
        {Steps({5}, kStepsChanged), Steps({6}), Steps({5, 6}, kStepsChanged)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppendSteps(c.first, c.second), c.expected) << Directions(c.first) << "+" << Directions(c.second);
    EXPECT_EQ(StepCount(AppendSteps(ten, fifteen)), 19);
}

TEST(PathSearch, SameCellAndSameRegion)
{
    ScopedPathMap map;
    DrawPathMap(16, 16, SearchFill(32, 32, '.'));
    UpdateSearchRegions(16, 16, 48, 48);
    CRegionArray path;
    // The path starts with a region that has nothing to do with the goal, so that finding it empty
    // shows the call cleared it.
    path.Add(GetCellRegion(40, 40, 0, 0));
    EXPECT_EQ(FindPath(20, 20, 0, 20, 20, 0, 0, kGroundCosts, kSearchOccupancyCosts, path), 0u);
    EXPECT_TRUE(path.IsEmpty()) << "standing on the goal empties the path";

    EXPECT_EQ(FindPath(20, 20, 0, 25, 20, 0, 0, kGroundCosts, kSearchOccupancyCosts, path),
              Steps({1, 1, 1, 1, 1}, kStepsEnded));
    ASSERT_EQ(path.GetSize(), 1);
    EXPECT_EQ(path[0], GetCellRegion(20, 20, 0, 0));
    EXPECT_EQ(FindPath(20, 20, 0, 23, 23, 0, 0, kGroundCosts, kSearchOccupancyCosts, path), Steps({6, 6, 6}, kStepsEnded));
    EXPECT_EQ(FindPath(20, 20, 0, 20, 17, 0, 0, kGroundCosts, kSearchOccupancyCosts, path), Steps({0, 0, 0}, kStepsEnded));
    // Row 15 lies above the built area. Three cells of the unit's region touch the goal (20, 15),
    // namely (19, 16) to (21, 16), and the scan by columns meets column 19 first.
    const Walk outside = WalkTo(20, 20, 20, 15, path);
    EXPECT_EQ(outside.x, 19) << "a goal without a region: the nearest cell of the unit's own";
    EXPECT_EQ(outside.y, 16);
    EXPECT_EQ(FindPath(10, 10, 0, 20, 20, 0, 0, kGroundCosts, kSearchOccupancyCosts, path), 0u) << "no region: no way";
}

// The wall is map column 46 and its gap rows 72 to 79. The goal lies almost level with the start,
// so a search that steered by direction alone would run into the wall; the first 19 steps straight
// down show that the region route leads.
TEST(PathSearch, CrossingTheMapFollowsTheRegionRouteToTheGoal)
{
    ScopedPathMap map;
    std::vector<std::string> rows = SearchFill(64, 64, '.');
    for (int y = 0; y < 56; ++y)
        rows[size_t(y)][30] = '#'; // a wall with a gap at the bottom
    DrawPathMap(16, 16, rows);
    UpdateSearchRegions(16, 16, 80, 80);
    CRegionArray path;
    const StepSequence first = FindPath(18, 18, 0, 75, 20, 0, 0, kGroundCosts, kSearchOccupancyCosts, path);
    EXPECT_EQ(Directions(first), "2222222222222222222") << "down along the wall toward the gap";
    EXPECT_FALSE(first & kStepsEnded);
    EXPECT_EQ(path.GetSize(), 7) << "the whole route through the gap";

    // From (18, 18) the groups end at (18, 37), (24, 56) and (43, 70). The next one crosses column
    // 46 on row 72, the first open row, and ends at (47, 64), where the path runs out. After the
    // new plan the walk reaches (49, 47) and (63, 32), plans once more and takes twelve diagonal
    // steps to (75, 20).
    const Walk walk = WalkTo(18, 18, 75, 20, path);
    EXPECT_EQ(walk.x, 75);
    EXPECT_EQ(walk.y, 20);
    EXPECT_TRUE(path.IsEmpty());
    // Down the wall, through the gap, up its far side and on to the goal; an emptied path (*) is planned anew.
    EXPECT_EQ(walk.directions, "2222222222222222222|2222222222222666666|1111166666666666666|661100000000|*|"
                               "00000000000000055|055555555555555|*|555555555555|*|");
    for (size_t i = 0; i < walk.directions.size(); ++i)
        ASSERT_TRUE(walk.directions[i] == '|' || walk.directions[i] != '3') << "never steps back west";
}

TEST(PathSearch, AnUnreachableGoalLeadsToTheNearestReachableCell)
{
    ScopedPathMap map;
    std::vector<std::string> rows = SearchFill(48, 32, '.');
    for (auto& row : rows)
        row[24] = '#'; // column 40: the halves never meet
    DrawPathMap(16, 16, rows);
    UpdateSearchRegions(16, 16, 64, 48);
    // One goal is open ground beyond the wall, the other is the wall cell itself, which has no
    // region. Both have to end on column 39, the last one on the unit's side.
    for (int goalX : {50, 40}) {
        CRegionArray path;
        const Walk walk = WalkTo(20, 30, goalX, 30, path);
        EXPECT_EQ(walk.x, 39) << "goal x " << goalX;
        EXPECT_EQ(walk.y, 29) << "the first cell of the nearest, columns outer and rows inner";
        EXPECT_TRUE(path.IsEmpty());
    }
    // The goal is passed by reference because the search may replace it. With kRouteNoSubstitute
    // an unreachable goal gives -1 and keeps its values, which is why the next call can reuse
    // them.
    int32_t gx = 50, gy = 30, gl = 0;
    EXPECT_EQ(RegionPathCost(20, 30, 0, gx, gy, gl, kRouteNoSubstitute), -1);
    EXPECT_EQ(gx, 50);
    EXPECT_GT(RegionPathCost(20, 30, 0, gx, gy, gl, 0), 0);
    CPathRegion* substitute = GetCellRegion(39, 30, 0, 0);
    EXPECT_EQ(gx, substitute->centreX) << "the goal becomes the substitute's centre";
    EXPECT_EQ(gy, substitute->centreY);
    EXPECT_EQ(gl, 0);
}

// The map is three blocks of 16 by 16 cells in a row, so the route from x 8 to x 40 has two links,
// together 128. A start and goal in the same block follow no link and cost 0.
TEST(PathSearch, RouteCostsSumTheLinks)
{
    ScopedPathMap map;
    DrawPathMap(0, 0, SearchFill(48, 16, '.'));
    UpdateSearchRegions(0, 0, 48, 16);
    int32_t gx = 40, gy = 8, gl = 0;
    EXPECT_EQ(RegionPathCost(8, 8, 0, gx, gy, gl, 0), 128);
    EXPECT_EQ(RegionPathCost(8, 8, 0, gx, gy, gl, kRouteReachOnly), 0);
    gx = 12;
    EXPECT_EQ(RegionPathCost(8, 8, 0, gx, gy, gl, 0), 0) << "one region";
    gx = 40;
    EXPECT_EQ(RegionPathCost(8, 8, 0, gx, gy, gl, kRoutePlane), 128) << "amphibious plane";
    EXPECT_EQ(RegionPathCost(8, 20, 0, gx, gy, gl, 0), -1) << "no region at the start";

    // A link blocked around one search is not followed.
    CPathRegion* a = GetRegionBlock(0, 0, 0)[0];
    CPathRegion* b = GetRegionBlock(1, 0, 0)[0];
    const int32_t index = a->FindLink(b);
    // With only one row of blocks there is no way around the middle one, so closing the link from
    // a to b cuts the route completely. The flag stays set until it is cleared, hence the reset
    // before the next search.
    a->SetLinkBlocked(index, true);
    EXPECT_EQ(RegionPathCost(8, 8, 0, gx, gy, gl, kRouteNoSubstitute), -1);
    a->SetLinkBlocked(index, false);
    EXPECT_EQ(FindRegionRoute(a, GetRegionBlock(2, 0, 0)[0]), 128);
    CRegionArray path;
    // Starts at 1 so that the 0 expected below can only come from the call.
    uint32_t bits = 1;
    ASSERT_TRUE(BuildRegionPath(a, GetRegionBlock(2, 0, 0)[0], path, bits));
    EXPECT_EQ(path.GetSize(), 3);
    EXPECT_EQ(path[1], b);
    EXPECT_EQ(bits, 0u);
}

TEST(PathSearch, AZeroKindCostNextToTheTargetIsMarkedBlocked)
{
    ScopedPathMap map;
    std::vector<std::string> rows = SearchFill(16, 16, '.');
    DrawPathMap(16, 16, rows);
    // Kind 7 normally costs 8 and so belongs to a region when the regions are built. Only the cost
    // table passed to this one search closes it, so the detour has to come from the cell search,
    // not from the regions. The steps 3, 4, 7 go over (27, 20) and (26, 19) to (25, 20).
    CellGrid.At(26, 20) = (CellGrid.At(26, 20) & ~kCellKindMask) | 7;
    UpdateSearchRegions(16, 16, 32, 32);
    uint16_t costs[16];
    std::copy(std::begin(kGroundCosts), std::end(kGroundCosts), costs);
    costs[7] = 0;
    CRegionArray path;
    const StepSequence steps = FindPath(28, 20, 0, 25, 20, 0, 0, costs, kSearchOccupancyCosts, path);
    EXPECT_EQ(DistanceGrid.At(26, 20), kDistanceBlocked);
    EXPECT_EQ(Directions(steps), "347") << "around the cell that is not entered";
    EXPECT_TRUE(steps & kStepsEnded);
}

// A region counts as reached when its stamp equals the current 16-bit search stamp. After the
// counter wraps, an old stamp could match again and bring back costs from a search long past.
TEST(PathSearch, NoRegionIsSeenReachedAfterTheStampWraps)
{
    ScopedPathMap map;
    std::vector<std::string> rows = SearchFill(64, 32, '.');
    for (auto& row : rows)
        row[32] = '#'; // column 48 parts A (x < 48) from B
    DrawPathMap(16, 16, rows);
    UpdateSearchRegions(16, 16, 80, 48);
    CPathRegion* inB = GetCellRegion(60, 30, 0, 0);
    CPathRegion* inA = GetCellRegion(20, 30, 0, 0);
    // With no target the search spreads over everything it can reach, which marks B with stamp 1.
    // The 65534 searches from A that follow bring the counter to 1 + 65534 = 0xFFFF and cannot
    // cross the wall to refresh B.
    EXPECT_EQ(FindRegionRoute(inB, nullptr), 0);
    EXPECT_EQ(GetSearchStamp(), 1);
    for (int i = 0; i < 65534; ++i)
        FindRegionRoute(inA, nullptr);
    EXPECT_EQ(GetSearchStamp(), 0xFFFF);
    EXPECT_EQ(inB->stamp, 1) << "B untouched since the first search";

    CRegionArray path;
    const StepSequence steps = FindPath(20, 30, 0, 60, 30, 0, 0, kGroundCosts, kSearchOccupancyCosts, path);
    // The counter is back at 1, the very value B was given, yet B must not count as stamped. That
    // holds only if the wrap also resets the regions' old stamps.
    EXPECT_EQ(GetSearchStamp(), 1);
    EXPECT_FALSE(IsStamped(inB));
    EXPECT_NE(steps, 0u) << "planned toward the reachable side, not into B's old costs";
    const Walk walk = WalkTo(20, 30, 60, 30, path);
    EXPECT_EQ(walk.x, 47);
    EXPECT_EQ(walk.y, 29);
}

TEST(PathSearch, AKeptPathWithADroppedRegionIsPlannedAgain)
{
    ScopedPathMap map;
    DrawPathMap(16, 16, SearchFill(48, 16, '.'));
    UpdateSearchRegions(16, 16, 64, 32);
    CRegionArray path;
    const StepSequence first = FindPath(18, 20, 0, 60, 20, 0, 0, kGroundCosts, kSearchOccupancyCosts, path);
    EXPECT_NE(first, 0u);
    ASSERT_EQ(path.GetSize(), 3);
    // Rebuilding replaces the block's region object while the path still points to the old one,
    // which stays readable and reports itself invalid. FindPath has to notice this before it
    // follows the path.
    UpdateRegionsInWorld(16, 16, 64, 32, 48, 16, 64, 32, 0); // the last block rebuilt
    EXPECT_FALSE(path[2]->IsValid());
    const StepSequence again = FindPath(18, 20, 0, 60, 20, 0, 0, kGroundCosts, kSearchOccupancyCosts, path);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(path[2]->IsValid());
}

// ---------------------------------------------------------------------------------------------------------------
// Connectors

namespace {

// Each pointer holds the reference taken when its gate was created, and GateScope releases it and
// sets it back to null. Tests assign them directly, so a failed expectation does not leave gates
// behind for the next test.
CMapObject* gateA = nullptr;
CMapObject* gateB = nullptr;
CMapObject* gateC = nullptr;
CWorldPlayer* gateOwner = nullptr;

// The record name is the one PlaceGate looks up, so the two have to change together.
std::string GateTypes()
{
    return "class 0 6\nrecord \"Gate\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Gate", {{14, "10"}, {31, "16"}});
}

// A working teleport of the gates' side on a connector cell.
CMapObject* PlaceGate(int x, int y)
{
    auto* gate = dynamic_cast<CBuilding*>(CreateObjectByType(ParDatabase().FindId("Gate")));
    EXPECT_NE(gate, nullptr);
    gate->MoveToCell(x, y, 0, 0, 1);
    SetCellOccupancy(4, x, y, 0, 0);
    CellGrid.At(x, y) |= kCellConnector;
    gate->SetPlayer(gateOwner);
    gateOwner->AddBuilding(gate);
    gate->active = 1;
    return gate;
}

// The gates belong to one side on a world over the whole map: a teleport's passage exits are the working
// teleports of its side that lead to it.
struct GateScope
{
    // The types have to be installed before a gate can be created, and the player is created once
    // the world it plays on exists.
    GateScope()
    {
        InstallTestWorld(GateTypes());
        auto* world = new CWorld;
        world->right = kMapSize;
        world->bottom = kMapSize;
        AddWorld(world, 0, -1);
        gateOwner = CreatePlayer(0, 1, 0, 1, 0, "Gates")->GetWorldPlayer(0);
    }
    // Gates go first, while their owner and world still exist, then the player and then the world.
    // Tests declare this scope after ScopedPathMap, so it is also destroyed before the map's own
    // scope.
    ~GateScope()
    {
        for (CMapObject** gate : {&gateA, &gateB, &gateC})
            if (*gate) {
                (*gate)->Release();
                *gate = nullptr;
            }
        DestroyPlayer(nullptr);
        RemoveWorld(nullptr, 1);
        GetSessionTables().currentWorld = nullptr;
        gateOwner = nullptr;
        ClearSectorGrid();
    }
};

} // namespace

TEST(PathSearch, ARouteThroughATeleportLeadsToItsCell)
{
    ScopedPathMap map;
    GateScope gates;
    std::vector<std::string> rows = SearchFill(48, 32, '.');
    for (auto& row : rows)
        row[24] = '#'; // column 40
    DrawPathMap(16, 16, rows);
    gateA = PlaceGate(30, 20);
    gateB = PlaceGate(50, 20);
    // Only A gets a link, which makes the teleport one-way. It is set before the regions are built
    // so that the build can turn it into a region link.
    dynamic_cast<CBuilding*>(gateA)->SetLinkedBuildingRaw(gateB);
    UpdateSearchRegions(16, 16, 64, 48);

    // These are in and out values: the call reads the connector's cell and writes the exit's. The
    // later call therefore assigns them again within its arguments.
    int32_t x = 30, y = 20, layer = 0;
    EXPECT_EQ(GetCellConnection(0, x, y, layer), 256);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(GetCellConnection(1, x = 30, y = 20, layer = 0), 0xFFFF) << "no passage exits";
    CPathRegion* from = GetCellRegion(30, 20, 0, 0);
    CPathRegion* to = GetCellRegion(50, 20, 0, 0);
    ASSERT_GE(from->FindLink(to), 0);
    // Both regions list the link with cost 256, but with different high bits: 0x4000 where it can
    // be followed and 0xC000 at the receiving end. The failing way back further down depends on
    // that difference.
    EXPECT_EQ(from->linkCosts[size_t(from->FindLink(to))], 256 | 0x4000);
    EXPECT_EQ(to->linkCosts[size_t(to->FindLink(from))], 256 | 0xC000);
    EXPECT_GE(GetCellRegion(30, 20, 0, 1)->FindLink(GetCellRegion(50, 20, 0, 1)), 0) << "the amphibious plane too";

    CRegionArray path;
    Walk walk = WalkTo(20, 30, 55, 30, path);
    EXPECT_TRUE(walk.onConnector);
    EXPECT_EQ(walk.x, 30);
    EXPECT_EQ(walk.y, 20);
    EXPECT_EQ(walk.directions, "5555555555|");
    // Asked again on the connector, the answer stays the end flag without steps. The test then
    // moves the unit to gate B itself and walks on with the same path.
    EXPECT_EQ(FindPath(30, 20, 0, 55, 30, 0, 0, kGroundCosts, kSearchOccupancyCosts, path), kStepsEnded);

    // Through the teleport, the rest of the way.
    walk = WalkTo(50, 20, 55, 30, path);
    EXPECT_EQ(walk.x, 55);
    EXPECT_EQ(walk.y, 30);

    // The way back has no teleport: the route ends on this side of the wall.
    int32_t gx = 20, gy = 30, gl = 0;
    EXPECT_EQ(RegionPathCost(55, 30, 0, gx, gy, gl, kRouteNoSubstitute), -1);
    // Start and gate A share one block, as do gate B and the goal, so the route is a single link
    // and costs just its 256.
    gx = 55, gy = 30;
    EXPECT_EQ(RegionPathCost(20, 30, 0, gx, gy, gl, 0), 256) << "the connector link alone";

    // Rebuilding the far block keeps the teleport's link into it.
    UpdateRegionsInWorld(16, 16, 64, 48, 48, 16, 64, 32, 0);
    // The old pointer belongs to the dropped region, so it has to be fetched again; from lies in a
    // block that was not rebuilt and is still good.
    to = GetCellRegion(50, 20, 0, 0);
    ASSERT_GE(from->FindLink(to), 0);
    EXPECT_EQ(from->linkCosts[size_t(from->FindLink(to))], 256 | 0x4000);
}

TEST(PathSearch, PassageExitsLinkTheOtherWayAndTargetsWithoutRegionsAddNothing)
{
    ScopedPathMap map;
    GateScope gates;
    std::vector<std::string> rows = SearchFill(48, 16, '.');
    rows[4][40] = '#'; // cell (56, 20)
    DrawPathMap(16, 16, rows);
    gateA = PlaceGate(20, 20);
    gateB = PlaceGate(56, 20); // on a cell no class enters
    dynamic_cast<CBuilding*>(gateA)->SetLinkedBuildingRaw(gateB);
    gateC = PlaceGate(40, 20);
    // Gate C leads to gate A, which makes it a way out of A. Its cell is no connector, so only A's passage exits
    // link the two regions here (C's own link from its cell would add the same pair again).
    dynamic_cast<CBuilding*>(gateC)->SetLinkedBuildingRaw(gateA);
    CellGrid.At(40, 20) &= ~kCellConnector;
    UpdateSearchRegions(16, 16, 64, 32);
    CPathRegion* from = GetCellRegion(20, 20, 0, 0);
    CPathRegion* exit = GetCellRegion(40, 20, 0, 0);
    // Index 1 asks for the first passage exit, which is gate C's cell, and index 2 finds no more.
    // Index 0, used in the test before, is the gate's own linked building.
    int32_t x = 20, y = 20, layer = 0;
    EXPECT_EQ(GetCellConnection(1, x, y, layer), 256);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(GetCellConnection(2, x = 20, y = 20, layer = 0), 0xFFFF);
    int connectors = 0;
    // Links to neighbouring blocks are in the same list, so only those with the connector bit are
    // counted. A's side carries 0xC000 because the passage runs from C to A.
    for (int i = 0; i < from->GetLinkCount(); ++i)
        if (from->linkCosts[size_t(i)] & kLinkConnector) {
            ++connectors;
            EXPECT_EQ(from->links[i], exit);
            EXPECT_EQ(from->linkCosts[size_t(i)], 256 | 0xC000);
        }
    EXPECT_EQ(connectors, 1) << "the linked gate stands where no region is";
    EXPECT_EQ(exit->linkCosts[size_t(exit->FindLink(from))], 256 | 0x4000);
}

// ---------------------------------------------------------------------------------------------------------------
// Flyers

namespace {

// The cells from the unit's to where the flood steps end, asking again after every 19 steps.
std::vector<std::pair<int, int>> WalkAir(int x, int y, int originX, int originY)
{
    std::vector<std::pair<int, int>> cells{{x, y}};
    for (int call = 0; call < 20 && !(x == originX && y == originY); ++call) {
        const StepSequence steps = AirFloodSteps(x, y);
        if (StepCount(steps) == 0)
            break;
        for (int i = 0; i < StepCount(steps); ++i) {
            x += DirectionDx[StepAt(steps, i)];
            y += DirectionDy[StepAt(steps, i)];
            cells.emplace_back(x, y);
        }
    }
    return cells;
}

} // namespace

// The longer axis advances on every step and the shorter one when its share is complete. Over 5
// columns and 2 rows the row share is 0.4, 0.8, 1.2, 1.6, 2.0, so the third and fifth steps are
// diagonal. The end flag is missing only where 19 steps do not reach the target.
TEST(PathSearch, AirLinesStepCellByCellAndStopBeforeTheBorder)
{
    ScopedPathMap map;
    EXPECT_EQ(TraceAirLine(10, 10, 15, 12), Steps({1, 1, 6, 1, 6}, kStepsEnded));
    EXPECT_EQ(TraceAirLine(15, 15, 13, 10), Steps({0, 0, 4, 0, 4}, kStepsEnded));
    EXPECT_EQ(TraceAirLine(15, 10, 10, 12), Steps({3, 3, 7, 3, 7}, kStepsEnded));
    EXPECT_EQ(TraceAirLine(10, 10, 12, 14), Steps({2, 6, 2, 6}, kStepsEnded));
    EXPECT_EQ(TraceAirLine(10, 10, 10, 10), kStepsEnded);
    EXPECT_EQ(TraceAirLine(10, 50, 40, 50), Steps({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // Closes column 20 only after the long line on row 50, which crosses it. The line from x 10
    // now stops at x 19, nine steps on.
    for (int y = 0; y < 256; ++y)
        AirGrid.At(20, y) = 0xF000;
    EXPECT_EQ(TraceAirLine(10, 10, 30, 10), Steps({1, 1, 1, 1, 1, 1, 1, 1, 1}, kStepsEnded));
    EXPECT_EQ(TraceAirLine(250, 10, 270, 10), Steps({1, 1, 1, 1, 1}, kStepsEnded)) << "the map's edge";
}

TEST(PathSearch, AirFloodFillGoesAroundMarkedCellsAndWalksBack)
{
    ScopedPathMap map;
    CWorld* world = MakeCurrentWorld(16, 16, 48, 48);
    // The air class is the top four bits of the cell, so 0x1000 is class 1 and 0xF000 is class 15.
    AirGrid.FillRect(16, 16, 48, 48, 0x1000); // air class 1
    AirGrid.At(40, 40) = 0xF000;
    EXPECT_EQ(AirFloodFill(40, 40, 30, 25), 0) << "a unit on a cell of class 15 is never reached";
    // Restores the grid for the next fill. The distances checked below are still those of the fill
    // above, which covered the whole world because it never met its unit: (47, 47) is 17 columns
    // and 22 rows from (30, 25), and a diagonal counts as one step.
    AirGrid.At(40, 40) = 0x1000;
    EXPECT_EQ(DistanceGrid.At(15, 20), kDistanceWall) << "outside the world";
    EXPECT_EQ(DistanceGrid.At(47, 47), 22);
    EXPECT_EQ(AirFloodFill(20, 20, 30, 25), 10);
    StepSequence steps = AirFloodSteps(20, 20);
    EXPECT_EQ(StepCount(steps), 10);
    EXPECT_TRUE(steps & kStepsEnded);
    int x = 20, y = 20;
    for (int i = 0; i < StepCount(steps); ++i)
        x += DirectionDx[StepAt(steps, i)], y += DirectionDy[StepAt(steps, i)];
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 25);

    // The marks begin at the world's top row, so the only way around is below row 40: 21 steps
    // down to (25, 41) and 21 back up make 42, against 74 for crossing.
    for (int my = 16; my <= 40; ++my)
        AirMarkGrid.At(25, my) = 1;
    EXPECT_EQ(AirFloodFill(20, 20, 30, 20), 42) << "around the marked column beats crossing it (10 + 64)";
    const std::vector<std::pair<int, int>> route = WalkAir(20, 20, 30, 20);
    EXPECT_EQ(route.back(), std::make_pair(30, 20));
    EXPECT_EQ(route.size(), 43u);
    for (const auto& [cx, cy] : route)
        EXPECT_EQ(AirMarkGrid.At(cx, cy), 0) << cx << "," << cy;

    // A column of class 15 with one gap; the unit beyond it and a class jump of eight closed too.
    AirMarkGrid.Fill(0);
    for (int wy = 16; wy < 48; ++wy)
        AirGrid.At(35, wy) = wy == 44 ? 0x9000 : 0xF000;
    EXPECT_EQ(AirFloodFill(40, 20, 30, 20), 0) << "class 1 to 9 is too steep a change";
    AirGrid.At(35, 44) = 0x2000;
    // The gap at (35, 44) is 24 rows below both ends, so the way is at least 48 steps long. Class
    // 1 to 2 is a small enough change to pass.
    const int32_t around = AirFloodFill(40, 20, 30, 20);
    EXPECT_GT(around, 40);
    EXPECT_EQ(WalkAir(40, 20, 30, 20).back(), std::make_pair(30, 20));
    // The test owns the world MakeCurrentWorld returned.
    delete world;
}
