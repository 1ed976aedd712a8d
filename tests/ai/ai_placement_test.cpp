#include "ai/ai.h"
#include "buildings/building_free_place.h"
#include "fixtures/building_fixture.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "world/path_regions.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ai_placement_test {

constexpr uint32_t kOneCell = 0x8000;
constexpr uint32_t kSquareBody = 0xCC00;

class PlacementSearch : public BuildingTest
{
protected:
    void SetUp() override
    {
        BuildingTest::SetUp();
        first->kind = 2;
        first->race = 1;
        ai()->BuildKeepOutMap(0); // the keep-out map is shared: no flags from an earlier test's buildings
    }
    void TearDown() override
    {
        for (CTestUnit* unit : units) {
            unit->flags &= ~kGameObjectInitialized;
            unit->Release();
        }
        ClearAllRegions();
        BuildingTest::TearDown();
    }
    CAIPlayer* ai() { return firstPart->GetController(); }
    // A building of the type with the same body for every quarter and the slots given.
    CBuilding* Shaped(const char* type, uint32_t body, std::vector<std::pair<int, CPoint3>> slots = {})
    {
        CBuilding* building = Make(type, firstPart);
        CMesh* mesh = GiveMesh(*building, 1, 1, 0, {});
        mesh->points.assign(49, CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint});
        for (const auto& [index, point] : slots)
            mesh->points[size_t(index)] = point;
        for (uint32_t& word : mesh->footprint)
            word = body;
        building->singleCell = body == kOneCell ? 1 : 0;
        return building;
    }
    // A building of the side standing at the cell.
    CBuilding* Standing(const char* type, uint32_t body, int x, int y)
    {
        CBuilding* building = Shaped(type, body);
        building->MoveToCell(x, y, 0, 0, 1);
        firstPart->AddBuilding(building);
        return building;
    }
    CTestUnit* Builder(int x, int y)
    {
        CTestUnit* unit = MakeUnit(firstPart, nullptr, 0x2C00101);
        unit->position.x = uint16_t(x * 256 + 128);
        unit->position.y = uint16_t(y * 256 + 128);
        units.push_back(unit);
        ai()->lists[CAIPlayer::kBuilders].Add(unit);
        return unit;
    }
    // The keep-out flags of a rectangle, one row a line: '#' flagged.
    static std::string KeptOut(int left, int top, int right, int bottom)
    {
        std::string text;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                text += IsCellKeptOut(x, y) ? '#' : '.';
            text += '\n';
        }
        return text;
    }
    std::vector<CTestUnit*> units;
};

// A shipyard's water side turns with it: with water only north of the cell it fits at one quarter, which the
// general test finds after rotation 0 and keeps for the order.
TEST_F(PlacementSearch, TypeSevenFitsOnlyTurnedByOneQuarter)
{
    CBuilding* yard = Shaped("Dock", kOneCell, {{46, CPoint3{0, 0, 0}}, {47, CPoint3{0, uint16_t(-256), 0}}});
    ASSERT_EQ(yard->buildingType, 7u);
    SetCellKinds(30, 29, {"8"});
    int fitting = -1;
    for (int quarter = 0; quarter < 4; ++quarter)
        if (FindFreePlace(*yard, CPoint3{30, 30, 0}, quarter, 0) != 0) {
            ASSERT_EQ(fitting, -1) << "the fixture fits at one quarter only";
            fitting = quarter;
        }
    ASSERT_EQ(fitting, 1) << "the fixture's water lies on the side of quarter 1";
    int x = 30, y = 30;
    EXPECT_NE(ai()->PlaceTestGeneral(*yard, x, y), 0);
    EXPECT_EQ(ai()->GetLastRotation(), 1);

    // Any other type is tested straight only.
    CBuilding* plain = Shaped("Supply", kOneCell);
    EXPECT_NE(ai()->PlaceTestGeneral(*plain, x, y), 0);
    EXPECT_EQ(ai()->GetLastRotation(), 0);
    Standing("Plant", kOneCell, 32, 30);
    ai()->BuildKeepOutMap(11);
    EXPECT_NE(ai()->PlaceTestGeneral(*plain, x, y), 0) << "outside the neighbour's block";
    Standing("Plant", kSquareBody, 32, 32);
    ai()->BuildKeepOutMap(11);
    ASSERT_NE(FindFreePlace(*plain, CPoint3{30, 30, 0}, 0, 0), 0);
    EXPECT_EQ(ai()->PlaceTestGeneral(*plain, x, y), 0) << "the footprint cell lies in a neighbour's block";
}

// The mine's window sums the resources where it was first tried; it slides toward more resources, and a
// place that does not fit rejects before any sliding.
TEST_F(PlacementSearch, MineWindowAndSliding)
{
    CBuilding* mine = Shaped("Mine", kOneCell);
    ASSERT_EQ(mine->buildingType, 9u);
    ai()->BuildKeepOutMap(6);
    DetailGrid.At(30, 30) = 5;
    DetailGrid.At(30, 31) = 6;
    DetailGrid.At(30, 34) = 7;
    int x = 30, y = 30;
    EXPECT_EQ(ai()->PlaceTestMine(*mine, x, y), 11) << "the first window's sum";
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 31) << "one step toward the resource below the window, then no further";
    x = 20;
    y = 20;
    EXPECT_EQ(ai()->PlaceTestMine(*mine, x, y), 0) << "an empty place rejects";
    EXPECT_EQ(y, 20);

    // The search answers the cell the test slid to.
    EXPECT_TRUE(ai()->FindPlace(AIPlaceTest::Mine, *mine, x, y, false));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 31);
}

TEST_F(PlacementSearch, BoundsMarginAndReachability)
{
    CBuilding* preview = Shaped("Supply", kOneCell);
    struct Case
    {
        const char* name;
        int resourceX, resourceY;
        int startX, startY;
        bool found;
    } cases[] = {
        {"a start inside the margin is tested", 15, 20, 15, 20, true},
        {"cells inside the margin are not expanded to", 14, 20, 15, 20, false},
        {"the search expands inside the bounds", 30, 26, 15, 20, true},
        {"beyond the far bound", 49, 20, 40, 20, false},
        {"the far bound itself", 48, 20, 40, 20, true},
    };
    for (const Case& c : cases) {
        DetailGrid.At(c.resourceX, c.resourceY) = 3;
        int x = c.startX, y = c.startY;
        EXPECT_EQ(ai()->FindPlace(AIPlaceTest::HarvestPoint, *preview, x, y, false), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(x, c.resourceX) << c.name;
            EXPECT_EQ(y, c.resourceY) << c.name;
        }
        DetailGrid.At(c.resourceX, c.resourceY) = 0;
    }

    // Reachability: race 1 and 2 need a live builder whose region joins the place's; race 3 needs none.
    OpenAllEdges(0, 0, 64, 64, 0);
    UpdateRegions(0, 0, 64, 64, 0);
    ASSERT_NE(GetCellRegion(30, 30, 0, 0), nullptr);
    DetailGrid.At(30, 30) = 3;
    int x = 30, y = 30;
    EXPECT_FALSE(ai()->FindPlace(AIPlaceTest::HarvestPoint, *preview, x, y, true)) << "no builder";
    CTestUnit* builder = Builder(25, 25);
    builder->flags &= ~kGameObjectInPlay;
    EXPECT_FALSE(ai()->FindPlace(AIPlaceTest::HarvestPoint, *preview, x, y, true)) << "a dead builder";
    builder->flags |= kGameObjectInPlay;
    EXPECT_TRUE(ai()->FindPlace(AIPlaceTest::HarvestPoint, *preview, x, y, true)) << "a live builder";
    ai()->lists[CAIPlayer::kBuilders].SetSize(0);
    first->race = 3;
    EXPECT_TRUE(ai()->FindPlace(AIPlaceTest::HarvestPoint, *preview, x, y, true)) << "race 3";
}

// The general search's first pass keeps to cells with a region; the second takes the rest. A cell the first pass
// refused is not asked again, and with regions everywhere a search that finds nothing ends after one pass.
TEST_F(PlacementSearch, GeneralSearchSecondPassFindsWhatTheFirstLeft)
{
    CBuilding* preview = Shaped("Supply", kOneCell);
    ai()->BuildKeepOutMap(11);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            DetailGrid.At(x, y) = 1; // resource under the body: every cell refused
    OpenAllEdges(0, 0, 32, 64, 0);
    UpdateRegions(0, 0, 32, 64, 0); // the right half keeps no regions
    ASSERT_NE(GetCellRegion(20, 30, 0, 0), nullptr);
    ASSERT_EQ(GetCellRegion(40, 30, 0, 0), nullptr);
    struct Case
    {
        const char* name;
        int freeX, freeY;
        bool found;
    } cases[] = {
        {"outside the regions: the second pass", 40, 30, true},
        {"inside the regions: the first pass", 25, 28, true},
        {"nowhere", -1, -1, false},
    };
    for (const Case& c : cases) {
        if (c.freeX >= 0)
            DetailGrid.At(c.freeX, c.freeY) = 0;
        int x = 20, y = 30;
        EXPECT_EQ(ai()->FindPlace(AIPlaceTest::General, *preview, x, y, false), c.found) << c.name;
        EXPECT_EQ(x, c.found ? c.freeX : 20) << c.name;
        EXPECT_EQ(y, c.found ? c.freeY : 30) << c.name;
        if (c.freeX >= 0)
            DetailGrid.At(c.freeX, c.freeY) = 1;
    }

    OpenAllEdges(0, 0, 64, 64, 0);
    UpdateRegions(0, 0, 64, 64, 0);
    int x = 20, y = 30;
    EXPECT_FALSE(ai()->FindPlace(AIPlaceTest::General, *preview, x, y, false)) << "regions everywhere, no place";
    DetailGrid.At(45, 45) = 0;
    EXPECT_TRUE(ai()->FindPlace(AIPlaceTest::General, *preview, x, y, false));
    EXPECT_EQ(x, 45);
    EXPECT_EQ(y, 45);
    for (int cy = 0; cy < 64; ++cy)
        for (int cx = 0; cx < 64; ++cx)
            DetailGrid.At(cx, cy) = 0;
}

TEST_F(PlacementSearch, KeepOutShapesPerKind)
{
    struct Case
    {
        const char* name;
        int kind;
        int race;
        const char* type;
        uint32_t body;
        const char* flags;
    } cases[] = {
        {"one cell: the 3 by 3 block", 11, 1, "Supply", kOneCell,
         ".........\n.........\n...###...\n...###...\n...###...\n.........\n.........\n.........\n.........\n"},
        {"any other kind: 5 by 5 blocks", 11, 1, "Supply", kSquareBody,
         ".........\n..######.\n..######.\n..######.\n..######.\n..######.\n..######.\n.........\n.........\n"},
        {"kind 4: 2 by 2 blocks up and right", 4, 1, "Supply", kSquareBody,
         ".........\n.........\n....###..\n....###..\n....###..\n.........\n.........\n.........\n.........\n"},
        {"kind 6 for race 2: columns", 6, 2, "Supply", kSquareBody,
         ".........\n....##...\n....##...\n....##...\n....##...\n....##...\n....##...\n.........\n.........\n"},
        {"kind 8, a type-30 building: the cells alone", 8, 2, "MineRefinery", kSquareBody,
         ".........\n.........\n.........\n....##...\n....##...\n.........\n.........\n.........\n.........\n"},
        {"kind 6 for race 1: 9 by 9 blocks", 6, 1, "Supply", kSquareBody, nullptr},
    };
    for (const Case& c : cases) {
        first->race = c.race;
        CBuilding* building = Standing(c.type, c.body, 30, 30);
        ai()->BuildKeepOutMap(c.kind);
        if (c.flags)
            EXPECT_EQ(KeptOut(26, 27, 35, 36), c.flags) << c.name;
        else
            EXPECT_EQ(KeptOut(25, 26, 36, 37), [] {
                std::string rows;
                for (int i = 0; i < 10; ++i)
                    rows += ".##########\n";
                return rows + "...........\n";
            }()) << c.name;
        firstPart->RemoveBuilding(building);
        building->flags &= ~kGameObjectInitialized;
    }
}

} // namespace

namespace ai_placement_test {

// The general test with a footprint whose own cell is not its top-left corner: a fitting candidate is rejected
// exactly when one of its footprint cells, placed around the anchor, is flagged.
TEST_F(PlacementSearch, FootprintKeepOutFollowsTheAnchor)
{
    constexpr uint32_t kPlusAnchoredRightOfCentre = 0x4E40u | 1u << 28 | 2u << 30;
    CBuilding* plus = Shaped("Supply", kPlusAnchoredRightOfCentre);
    Standing("Plant", kOneCell, 40, 40);
    ai()->BuildKeepOutMap(11);
    int rejected = 0;
    for (int y = 34; y <= 46; ++y)
        for (int x = 34; x <= 46; ++x) {
            bool expected = false;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    expected = expected || (plus->IsInFootprintMask(dx, dy) && IsCellKeptOut(x + dx, y + dy));
            const bool fits = FindFreePlace(*plus, CPoint3{uint16_t(x), uint16_t(y), 0}, 0, 0) != 0;
            int tx = x, ty = y;
            EXPECT_EQ(ai()->PlaceTestGeneral(*plus, tx, ty) != 0, fits && !expected) << x << "," << y;
            rejected += expected ? 1 : 0;
        }
    EXPECT_GT(rejected, 0) << "the fixture flags cells around the neighbour";
}

} // namespace
