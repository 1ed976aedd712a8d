/*
 * Checks that a placeholder object acts as a mere marker: it stands at ground height, draws and
 * clears one minimap dot, ignores ticks, yields no object line and does not make its player count
 * as having objects. The fixture installs a drawer that appends its calls to a static list, which
 * the first test compares after placing and after removing the object. The second test saves the
 * world before and after a real unit joins and compares the player's slot word.
 */
#include "fixtures/active_fixture.h"
#include "fixtures/memory_archive.h"
#include "foundation/string.h"
#include "objectclasses/active_80101.h"
#include "objects/object_creation.h"
#include "objects/object_lines.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "world/minimap.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <vector>

namespace placeholder_test {

struct Dot
{
    int32_t kind, x, y, layer, present;
    bool operator==(const Dot&) const = default;
};
std::vector<Dot>& Dots()
{
    // The drawer lambda captures nothing and reaches the list through this function; the list
    // outlives a test, so SetUp has to clear it.
    static std::vector<Dot> dots;
    return dots;
}

class PlaceholderTest : public ActiveTest
{
protected:
    std::string ExtraTypes() const override
    {
        return "class 0 6\nrecord \"StartPoint\"\n" + ParTypeWords(0x80101, 32, "Meshes\\Start", {{14, "10"}}) +
               "record \"NumberedPoint\"\n" + ParTypeWords(0x80101, 32, "Meshes\\Start", {{14, "10"}, {31, "1"}});
    }
    void SetUp() override
    {
        ActiveTest::SetUp();
        Dots().clear();
        SetWorldMapObjectDrawer(
            [](int32_t kind, uint16_t, int32_t, int32_t x, int32_t y, int32_t layer, int32_t present) {
                Dots().push_back(Dot{kind, x, y, layer, present});
            });
        WorldMapWorld = world;
        WorldMapPlayerMask = 1;
        WorldMapShownSides = 0xFFFF;
        for (int sy = 0; sy < kSectorGridSize; ++sy)
            for (int sx = 0; sx < kSectorGridSize; ++sx)
                SectorCoverGrid.At(0, sx, sy) = 0;
    }
    void TearDown() override
    {
        // The world pointer and the drawer are globals, so both are reset before the base
        // fixture's own teardown runs.
        WorldMapWorld = nullptr;
        SetWorldMapObjectDrawer(nullptr);
        ActiveTest::TearDown();
    }
};

TEST_F(PlaceholderTest, APlaceholderStandsOnTheGroundOfItsCellWithAMinimapDot)
{
    // The ground rises along x, 2128 at x = 10 and 2136 at x = 11, so a fixed height would not
    // match.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            HeightGrid.At(x, y) = uint16_t(2048 + 8 * x);
    auto* start = dynamic_cast<CActive80101*>(CreateObjectOfType(ParDatabase().FindId("StartPoint"), firstPart, true));
    ASSERT_NE(start, nullptr);
    start->SetVisibilityMask(0xFFFF);
    EXPECT_EQ(start->MoveToCell(10, 12, 0, 0, 1), 1);
    EXPECT_EQ(start->position.x, 10 * 256 + 128);
    EXPECT_EQ(start->position.y, 12 * 256 + 128);
    CPoint3 ground = start->position;
    EXPECT_EQ(start->position.z, GetTerrainHeight(ground));
    ASSERT_EQ(Dots().size(), 1u);
    EXPECT_EQ(Dots()[0], (Dot{80, 10, 12, 0, 1}));

    // It does nothing by itself and shows no bars.
    const CPoint3 before = start->position;
    EXPECT_EQ(start->Tick(0), 0);
    EXPECT_EQ(start->position, before);
    EXPECT_EQ(start->GetMaxShield(), 0);
    EXPECT_EQ(start->GetMaxAmmo(), 0);

    // Never written into a map's object list.
    CString line;
    EXPECT_EQ(WriteObjectLine(*start, 0, 0, line), 0);

    start->RemoveFromMap(0);
    ASSERT_EQ(Dots().size(), 2u);
    EXPECT_EQ(Dots()[1], (Dot{80, 10, 12, 0, 0}));
    start->Release();
}

TEST_F(PlaceholderTest, APlayerWithOnlyAPlaceholderHasNoObjectsOnTheWorld)
{
    auto* start = dynamic_cast<CActive80101*>(CreateObjectOfType(ParDatabase().FindId("StartPoint"), firstPart, true));
    ASSERT_NE(start, nullptr);
    start->MoveToCell(10, 12, 0, 0, 1);
    const int32_t slot = first->index;
    // A slot of -1 would become a huge index in the size_t casts below.
    ASSERT_GE(slot, 0);
    {
        // The archived bytes are not examined; what counts is the slot word after the save, with
        // the bit of value 2 clear.
        MemoryArchive archive;
        world->SaveMissionPart(archive.Writer(), 0);
        EXPECT_EQ(world->descriptor.slots[size_t(slot)].word & 2, 0u);
    }
    CTestActive* unit = Place("Scout", firstPart, 20, 20);
    {
        MemoryArchive archive;
        world->SaveMissionPart(archive.Writer(), 0);
        EXPECT_EQ(world->descriptor.slots[size_t(slot)].word & 2, 2u) << "a real unit counts";
    }
    (void)unit;
    start->RemoveFromMap(0);
    start->Release();
}

} // namespace
