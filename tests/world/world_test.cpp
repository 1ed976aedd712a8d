/*
 * Checks CWorld against the global grids: resetting and deriving cell words, sorting cells by
 * height against the water, validating rectangles, packing named points and ticking objects and
 * delayed creations. A new world holds its updates back until ComputeCellFlags has run; UpdateArea
 * changes nothing before that, so tests of derived values make that call first. The world works on
 * grids and session tables that outlive it, so the fixture clears both before a test.
 */
#include "fixtures/map_fixture.h"
#include "foundation/console.h"
#include "objects/map_object.h"
#include "shell/loading_progress.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>

namespace world_test {

// The world covers columns 16 to 79 and rows 32 to 95 with a border of four, so map coordinates
// differ from world-relative ones and cells outside it can be watched.
class WorldCells : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetMapSpace();
        for (CWorld*& slot : GetSessionTables().worlds)
            slot = nullptr;
        world = std::make_unique<CWorld>();
        ASSERT_TRUE(world->CreateGrids(64, 64, 16, 32));
        world->border = 4;
    }
    void TearDown() override
    {
        world.reset();
        ResetMapSpace();
    }

    std::unique_ptr<CWorld> world;
};

TEST_F(WorldCells, StartsWithUpdatesHeldBack)
{
    EXPECT_EQ(world->worldFlags, 0x80001F3Au);
    CellGrid.Set(30, 40, 0x1234);
    EXPECT_EQ(world->UpdateArea(16, 32, 80, 96, 0), 1);
    EXPECT_EQ(AirGrid.Get(30, 40), 0);
    EXPECT_EQ(CellGrid.Get(30, 40), 0x1234u);
}

TEST_F(WorldCells, ResetMarksTheBorderBandAndTunnelCells)
{
    TunnelGrid.Set(30, 40, 10);
    TunnelGrid.Set(16, 32, 10); // in the band: the band wins the cell word
    CellGrid.Set(31, 40, 0xFFFF);
    EffectGrid.Set(31, 40, 7);
    SectorByteGrid.Set(8, 10, 99);
    // Bit 1 leaves the derivation out, so the reset itself shows.
    ASSERT_EQ(world->ComputeCellFlags(3), 1);
    EXPECT_EQ(world->worldFlags & CWorld::kHoldUpdates, 0u);

    EXPECT_EQ(CellGrid.Get(30, 40), kCellTunnelLevel);
    EXPECT_EQ(FloorGrid.Get(1, 30, 40), 2048);
    EXPECT_EQ(CellGrid.Get(31, 40), 0u);
    EXPECT_EQ(EffectGrid.Get(31, 40), 0);
    EXPECT_EQ(SectorByteGrid.Get(8, 10), 0);
    EXPECT_EQ(CellGrid.Get(16, 32), kCellBorderWord);
    EXPECT_EQ(FloorGrid.Get(0, 16, 32), kBorderFloor);
    // The band is four cells deep on every side.
    for (int32_t d : {0, 3})
        for (auto [x, y] : {std::pair{16 + d, 50}, {79 - d, 50}, {40, 32 + d}, {40, 95 - d}})
            EXPECT_EQ(CellKind(CellGrid.Get(x, y)), kKindBorder) << x << "," << y;
    for (auto [x, y] : {std::pair{20, 50}, {75, 50}, {40, 36}, {40, 91}})
        EXPECT_EQ(CellGrid.Get(x, y), 0u) << x << "," << y;
    // Outside the rectangle nothing moved.
    CellGrid.Set(15, 40, 0x77);
    world->ComputeCellFlags(3);
    EXPECT_EQ(CellGrid.Get(15, 40), 0x77u);
}

TEST_F(WorldCells, HoldBitIsSetAfterwardsOnRequest)
{
    EXPECT_EQ(world->ComputeCellFlags(int32_t(0x80000003u)), 1);
    EXPECT_NE(world->worldFlags & CWorld::kHoldUpdates, 0u);
    EXPECT_EQ(world->ComputeCellFlags(0), 1);
    EXPECT_EQ(world->worldFlags & CWorld::kHoldUpdates, 0u);
}

// The flyers' altitude word: height smoothed over 5 by 5 cells, class by the height against the water level.
TEST_F(WorldCells, AirClassFollowsTheWaterLevel)
{
    world->ComputeCellFlags(3);
    struct Case
    {
        // The class turns from 1 to 3 once the cell stands 64 above the water: at height 2048 a
        // level of 1985 gives 1, and 1984 gives 3.
        int32_t waterOffset; // water level - cell height
        uint16_t airClass;
    } cases[] = {{63, 1}, {64, 1}, {0, 1}, {-63, 1}, {-64, 3}, {-200, 3}};
    for (const Case& c : cases) {
        world->waterLevel = 2048 + c.waterOffset;
        world->UpdateArea(40, 60, 41, 61, 0);
        EXPECT_EQ(AirGrid.Get(40, 60) >> 12, c.airClass) << c.waterOffset;
        // The low 12 bits hold half of the smoothed height plus 384: (2048 + 384) / 2 = 1216.
        EXPECT_EQ(AirGrid.Get(40, 60) & 0xFFF, (2048 + 384) >> 1);
    }
    // A level or a save may give any word.
    for (auto [level, airClass] : {std::pair{INT32_MIN, 3}, {INT32_MAX, 1}}) {
        world->waterLevel = level;
        world->UpdateArea(40, 60, 41, 61, 0);
        EXPECT_EQ(AirGrid.Get(40, 60) >> 12, airClass) << level;
    }
    // A cell higher than its smoothed height counts as high one step earlier.
    for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        HeightGrid.Set(40 + dx, 60 + dy, 2148);
    world->waterLevel = 2148 + 63;
    world->UpdateArea(40, 60, 41, 61, 0);
    EXPECT_EQ(AirGrid.Get(40, 60) >> 12, 3);
    // The border band is never flown over.
    world->UpdateArea(16, 32, 24, 40, 0);
    EXPECT_EQ(AirGrid.Get(18, 34) >> 12, 15);
    // The outermost ring is outside the smoothing area and keeps its value.
    EXPECT_EQ(AirGrid.Get(16, 32), 0);
}

TEST_F(WorldCells, AreaUpdateAdvancesTheLoadingSteps)
{
    world->ComputeCellFlags(3);
    ResetProgress();
    world->UpdateArea(20, 40, 30, 50, 0);
    // Two calls advance step 8 twice but steps 10 and 11 once, so the last argument decides
    // whether those two take part.
    world->UpdateArea(20, 40, 30, 50, 1);
    EXPECT_EQ(ProgressStepCount(8), 2);
    EXPECT_EQ(ProgressStepCount(10), 1);
    EXPECT_EQ(ProgressStepCount(11), 1);
}

TEST_F(WorldCells, UninitClearsTunnelBitsAndRegionLabels)
{
    TunnelGrid.Set(30, 40, 0);
    world->ComputeCellFlags(3);
    RegionLabelGrid.At(0, 0, 31, 41) = 5;
    ASSERT_EQ(FloorGrid.Get(1, 30, 40), 2048);
    world->Uninit();
    EXPECT_EQ(CellGrid.Get(30, 40) & kCellTunnelLevel, 0u);
    EXPECT_EQ(FloorGrid.Get(1, 30, 40), 2560);
    EXPECT_EQ(RegionLabelGrid.At(0, 0, 31, 41), 0);
}

TEST(WorldRect, OnlyRectanglesOnTheMapInSixteens)
{
    CWorld world;
    // The size 70 and the origin 8 are no multiples of 16, the width 0 is empty, and 200 + 64
    // would run past column 256.
    EXPECT_FALSE(world.CreateGrids(70, 64, 0, 0));
    EXPECT_FALSE(world.CreateGrids(64, 64, 200, 0));
    EXPECT_FALSE(world.CreateGrids(0, 64, 0, 0));
    EXPECT_FALSE(world.CreateGrids(64, 64, 8, 0));
    EXPECT_TRUE(world.CreateGrids(256, 256, 0, 0));
    EXPECT_TRUE(IsValidWorldRect(192, 0, 256, 64));
    EXPECT_FALSE(IsValidWorldRect(-16, 0, 16, 16));
}

TEST(WorldPoints, PackRelativeToTheOriginAndWalkBucketByBucket)
{
    CWorld world;
    ASSERT_TRUE(world.CreateGrids(64, 80, 64, 80));
    EXPECT_EQ(world.HasPoints(), 0);
    // The origin is taken off before packing: 70 - 64 = 6 in the low byte, 90 - 80 = 10 in the
    // next, then the layer at bit 16 and the value from bit 17.
    world.SetNamedPoint(5, 70, 90, 1, 0x123);
    const uint32_t* packed = world.namedPoints.Find(5);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(*packed, 6u | 10u << 8 | 0x10000u | 0x123u << 17);
    int32_t x, y, layer, value;
    ASSERT_EQ(world.FindPoint(5, x, y, layer, value), 1);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 90);
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(value, 0x123);
    EXPECT_EQ(world.FindPoint(6, x, y, layer, value), 0);
    world.SetNamedPoint(5, 65, 81, 0, 0); // replaces
    world.FindPoint(5, x, y, layer, value);
    EXPECT_EQ(x, 65);

    // Keys 1 and 2 share bucket 0 (key / 16 mod 17), the later one at its head; 16 is bucket 1; 272 bucket 0.
    world.namedPoints.Clear();
    for (uint32_t key : {1u, 16u, 2u, 272u})
        world.SetNamedPoint(key, 64, 80, 0, 0);
    EXPECT_EQ(world.HasPoints(), -1);
    std::vector<uint32_t> order;
    uint32_t key = 0;
    // The walk starts with -1 and returns 0 along with the last entry, whose fields are already
    // filled in. The key must therefore be stored before the test, or 16 would be lost.
    for (int32_t it = world.NextPoint(-1, key, x, y, layer, value);;
         it = world.NextPoint(it, key, x, y, layer, value)) {
        order.push_back(key);
        if (it == 0)
            break;
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{272, 2, 1, 16}));
}

TEST(WorldTick, CountsTicks)
{
    CWorld world;
    ASSERT_TRUE(world.CreateGrids(16, 16, 0, 0));
    world.Tick(0);
    world.Tick(3);
    EXPECT_EQ(world.tickCounter, 2);
}

TEST(WorldTick, PendingCreationWaitsItsDelay)
{
    CWorld world;
    ASSERT_TRUE(world.CreateGrids(16, 16, 0, 0));
    // A type nobody can create: the record leaves when its time has come, and nothing appears.
    world.AddPendingCreation(0x7FFF0000, 3, 3, 0, 0, 0, 2);
    world.AddPendingCreation(0x7FFF0000, 4, 4, 0, 0, 0, 0);
    world.Tick(0);
    EXPECT_EQ(world.pendingCreations.GetSize(), 1);
    world.Tick(0);
    EXPECT_EQ(world.pendingCreations.GetSize(), 1);
    world.Tick(0);
    EXPECT_EQ(world.pendingCreations.GetSize(), 0);
}

} // namespace

namespace world_test {

TEST(WorldConsole, WorldMapFlagsSetsTheWholeWord)
{
    auto world = std::make_unique<CWorld>();
    GetSessionTables().currentWorld = world.get();
    // -1 is not stored: the word keeps its starting value, while 5 replaces it whole, hold bit
    // included.
    TheConsole().Execute("WorldMap.Flags -1");
    EXPECT_EQ(world->worldFlags, 0x80001F3Au);
    TheConsole().Execute("WorldMap.Flags 5");
    EXPECT_EQ(world->worldFlags, 5u);
    // The table keeps a plain pointer, so it is cleared before the world is destroyed at the end
    // of the scope.
    GetSessionTables().currentWorld = nullptr;
}

} // namespace

namespace world_test {

// A map object that counts what the world asks of it.
class CCountingObject : public CMapObject
{
public:
    int32_t Tick(int32_t flags) override
    {
        ++ticks;
        lastFlags = flags;
        return 1;
    }
    void UpdateVisibility(int32_t flags) override { visibility += 1 + flags; }
    void Detach() override { ++detached; }

    int32_t ticks = 0, lastFlags = -1, visibility = 0, detached = 0;
};

// Takes cells, not units, and puts the object in the middle of its cell. The returned pointer is
// borrowed: it stays valid only while something else, at first the sector list, holds the object.
CCountingObject* Place(int32_t x, int32_t y)
{
    auto* object = new CCountingObject;
    EXPECT_TRUE(object->InitFromType(-1));
    object->position = CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0};
    SectorGridAdd(object, -1, -1);
    object->Release(); // the sector list holds it
    return object;
}

TEST(WorldTick, TicksFreeObjectsOfItsSectorsOnly)
{
    ScopedMapSpace map;
    CWorld world;
    ASSERT_TRUE(world.CreateGrids(32, 32, 0, 0));
    CCountingObject* free = Place(5, 5);
    CCountingObject* carried = Place(6, 5);
    carried->holder = free;
    CCountingObject* elsewhere = Place(40, 5);
    CCountingObject* dead = Place(7, 7);
    dead->flags &= ~kObjectInitialized;

    // The value 2 reaches the object's Tick and 4 only its visibility pass, which a tick without
    // that bit skips: the sum then stays at 5.
    world.Tick(2 | 4);
    EXPECT_EQ(free->ticks, 1);
    EXPECT_EQ(free->lastFlags, 2) << "the refresh bit is for the visibility pass only";
    EXPECT_EQ(free->visibility, 1 + 4);
    EXPECT_EQ(carried->ticks, 0);
    EXPECT_EQ(elsewhere->ticks, 0);
    world.Tick(0);
    EXPECT_EQ(free->ticks, 2);
    EXPECT_EQ(free->visibility, 5);
    // The dead entry left the list on the first pass.
    ASSERT_NE(SectorGrid.Get(1, 1), nullptr);
    EXPECT_EQ(SectorGrid.Get(1, 1)->GetSize(), 2);

    // Uninit empties the list that holds the only reference, so one more keeps the object alive
    // for the check after it.
    free->AddRef();
    world.Uninit();
    EXPECT_EQ(free->detached, 1);
    EXPECT_EQ(SectorGrid.Get(1, 1), nullptr);
    EXPECT_NE(SectorGrid.Get(10, 1), nullptr) << "another world's sectors stay";
    free->Release();
    // Sector 10 lies beyond the world's sectors 0 to 7, so the test frees that list itself.
    DeleteSectorList(10, 1);
}

} // namespace
