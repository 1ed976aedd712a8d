#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "objects/map_cells.h"
#include "players/player_counters.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "world/path_regions.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

namespace building_map_placement_test {

constexpr uint32_t kSquareBody = 0xCC00; // 2 by 2, the own cell top-left

class MapPlacement : public BuildingTest
{
protected:
    CBuilding* Shaped(const char* type, std::vector<std::pair<int, CPoint3>> slots = {})
    {
        CBuilding* building = Make(type, firstPart);
        CMesh* mesh = GiveMesh(*building, 1, 1, 0, {});
        mesh->points.assign(49, CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint});
        for (const auto& [index, point] : slots)
            mesh->points[size_t(index)] = point;
        for (uint32_t& word : mesh->footprint)
            word = kSquareBody;
        building->singleCell = 0;
        return building;
    }
};

TEST_F(MapPlacement, LevelsTheGroundAndWritesTheFootprint)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            HeightGrid.At(x, y) = 1000;
            TerrainGrid.At(x, y) = 2;
        }
    HeightGrid.At(21, 21) = 1100;
    CBuilding* building = Shaped("Supply");
    building->GetMesh()->block.cellHeights[1] = 300; // row 0, column 1 in the second quarter
    const int32_t placed = firstPart->counters.Word(15);
    building->MoveToCell(20, 20, 0, 64, 1);
    const int32_t level = building->position.z;
    EXPECT_NEAR(level, 1000, 160);
    for (int y = 20; y < 22; ++y)
        for (int x = 20; x < 22; ++x)
            EXPECT_EQ(CellOccupancy(CellGrid.Get(x, y), 0), 4);
    // Terrain flags belong to the cells' corner points: all nine corners of the 2 by 2 body are flagged (the
    // foundation lies under the building, not half a cell up and left of it), and none beyond. The levelling
    // takes the body cells' own corners.
    for (int y = 19; y <= 23; ++y)
        for (int x = 19; x <= 23; ++x) {
            const bool corner = x >= 20 && x <= 22 && y >= 20 && y <= 22;
            const bool cell = x >= 20 && x <= 21 && y >= 20 && y <= 21;
            EXPECT_EQ(HeightGrid.Get(x, y) == level, cell) << x << "," << y;
            EXPECT_EQ((TerrainGrid.Get(x, y) & 7) == 3, corner) << x << "," << y;
        }
    EXPECT_EQ(CellOccupancy(CellGrid.Get(22, 20), 0), 0);
    EXPECT_EQ(building->topPoint, (CPoint3{21 * 256 + 128, 20 * 256 + 128, uint16_t(level + 300)}))
        << "the highest cell";
    EXPECT_EQ(firstPart->counters.Word(15), placed + 1);
    EXPECT_EQ(building->buildingNumber != -1, true) << "placing enters the world";

    // Taken off, the cells are free again.
    building->ApplyFootprint(0);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(20, 20), 0), 0);
}

TEST_F(MapPlacement, AStoredLevelNearTheTerrainIsKept)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            HeightGrid.At(x, y) = 1000;
    CBuilding* building = Shaped("Supply");
    building->baseHeight = 1200;
    building->MoveToCell(30, 30, 0, 64, 0);
    EXPECT_EQ(building->position.z, 1200);
    EXPECT_EQ(HeightGrid.Get(30, 30), 1200);
    CBuilding* far = Shaped("Supply");
    far->baseHeight = 1300;
    far->MoveToCell(40, 30, 0, 64, 0);
    EXPECT_EQ(far->position.z, 1000) << "more than 256 away: the terrain's level";
}

TEST_F(MapPlacement, FootprintsStayInsideTheWorld)
{
    // A building whose body reaches past the world's right edge (mission files and console lines place
    // without the placement test) writes nothing outside.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 70; ++x)
            HeightGrid.At(x, y) = 500;
    const uint8_t flagsOutside = TerrainGrid.Get(64, 30);
    CBuilding* building = Shaped("Supply");
    building->MoveToCell(63, 30, 0, 64, 1);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(63, 30), 0), 4);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(64, 30), 0), 0);
    EXPECT_EQ(HeightGrid.Get(64, 30), 500);
    EXPECT_EQ(TerrainGrid.Get(64, 30), flagsOutside);
    building->SetCarriedCells(1, 63, 31, 64);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(64, 31), 0), 0);
    CBuilding* passage = Shaped("Passage");
    passage->MoveToCell(63, 40, 1, 64, 0);
    EXPECT_FALSE(CellGrid.Get(64, 40) & kCellTunnelLevel) << "no digging outside";
    EXPECT_TRUE(CellGrid.Get(63, 40) & kCellTunnelLevel);
}

TEST_F(MapPlacement, DiggingMarksCornersAndCyclesTheRest)
{
    TunnelGrid.At(21, 21) = 65; // rock
    CellGrid.At(19, 21) |= kCellTunnelLevel;
    TunnelGrid.At(19, 21) = 40;
    CBuilding* passage = Shaped("Passage");
    passage->MoveToCell(20, 20, 1, 64, 0);
    // The box (20..21, 20..21) grown to the left and top: 19..21 by 19..21.
    EXPECT_EQ(TunnelGrid.Get(19, 19), 0);
    EXPECT_EQ(TunnelGrid.Get(21, 19), 0);
    EXPECT_EQ(TunnelGrid.Get(19, 21), 40) << "already open: not dug again";
    EXPECT_EQ(TunnelGrid.Get(21, 21), 65) << "rock";
    EXPECT_EQ(TunnelGrid.Get(20, 19), 1);
    EXPECT_EQ(TunnelGrid.Get(19, 20), 2);
    EXPECT_EQ(TunnelGrid.Get(20, 20), 3);
    EXPECT_EQ(TunnelGrid.Get(21, 20), 1);
    EXPECT_EQ(TunnelGrid.Get(20, 21), 2);
    EXPECT_TRUE(CellGrid.Get(20, 20) & kCellTunnelLevel);
    EXPECT_FALSE(CellGrid.Get(21, 21) & kCellTunnelLevel);
    EXPECT_EQ(passage->position.z, 8192 + 2048);
}

TEST_F(MapPlacement, TeleportLaneBits)
{
    // Lane from the own cell eastwards: class 1, bit 5 on layer 0.
    auto lane = [&](int length) {
        CBuilding* teleport = Shaped("Teleport", {{46, CPoint3{0, 0, 0}}, {47, CPoint3{uint16_t(length * 256), 0, 0}}});
        teleport->MoveToCell(30, 30 + length * 2, 0, 64, 0);
        teleport->UpdateFootprint();
        int count = 0;
        for (int x = 28; x < 40; ++x)
            count += (CellGrid.Get(x, 30 + length * 2) >> 5) & 1;
        return count;
    };
    EXPECT_EQ(lane(6), 4) << "at most four cells";
    EXPECT_EQ(lane(1), 1) << "one cell apart: one cell";
    EXPECT_EQ((CellGrid.Get(31, 32) >> 5) & 1, 1u) << "for class 1 the cell after the first point";
}

TEST_F(MapPlacement, ConstructionSitesKeepTheirFootprintWhileBuilding)
{
    CBuilding* site = Shaped("Supply");
    site->MoveToCell(20, 20, 0, 64, 1);
    site->buildingType = kConstructionSite;
    site->workState = 22;
    site->ApplyFootprint(0);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(20, 20), 0), 4);
    site->workState = 0;
    site->ApplyFootprint(0);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(20, 20), 0), 0);
}

// The site's step is the largest height difference over every corner point it levels, the far ones too, spread
// over the build time: a far corner that stands out most is still level when the building is done.
TEST_F(MapPlacement, ASitesLevellingStepCountsTheFarCornerPoints)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            HeightGrid.At(x, y) = 1000;
    HeightGrid.At(22, 22) = 1400; // the body's south-east corner point
    CBuilding* base = Shaped("Supply");
    CBuilding* site = Make("Site", firstPart);
    site->StartConstruction(base, CPoint3{20, 20, 0}, 64, 1, 0);
    site->workCounter = 4;
    site->MoveToCell(20, 20, 0, 64, 1);
    EXPECT_EQ(site->footprintRect[2], 22);
    EXPECT_EQ(site->footprintRect[3], 22);
    EXPECT_EQ(site->destroyArgs, (1400 - site->baseHeight) / 4);
}

// A building placed and taken off again has the path regions around it built anew twice: every region made
// goes back to its pool once the map's regions are dropped.
TEST_F(MapPlacement, ABuildingComingAndGoingLeavesNoPathRegionBehind)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            HeightGrid.At(x, y) = 1000;
    ClearAllRegions();
    const uint16_t none = CPathRegion::GetPool().GetBlocksInUse();
    world->ComputeCellFlags(1);
    ASSERT_GT(CPathRegion::GetPool().GetBlocksInUse(), none);
    for (int round = 0; round < 3; ++round) {
        CBuilding* building = Shaped("Supply");
        building->MoveToCell(30 + round, 15, 0, 64, 1);
        ASSERT_EQ(CellOccupancy(CellGrid.Get(30 + round, 15), 0), 4);
        building->RemoveFromMap(0);
        EXPECT_EQ(CellOccupancy(CellGrid.Get(30 + round, 15), 0), 0);
    }
    ClearAllRegions();
    EXPECT_EQ(CPathRegion::GetPool().GetBlocksInUse(), none);
}

TEST_F(MapPlacement, ShipyardSitsJustAboveTheWaterAndDigsAChannel)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            HeightGrid.At(x, y) = 1000;
    for (int x = 25; x < 36; ++x)
        for (int y = 20; y < 29; ++y) {
            CellGrid.At(x, y) = (CellGrid.At(x, y) & ~0xFu) | 9;
            LiquidGrid.At(x, y) = 700;
            HeightGrid.At(x, y) = 600;
        }
    CBuilding* yard = Shaped("Yard", {{46, CPoint3{0, 0, 0}}, {47, CPoint3{0, uint16_t(-2048), 0}}});
    yard->MoveToCell(30, 30, 0, 64, 0);
    EXPECT_EQ(yard->position.z, 732) << "at most 32 above the water";
    // The channel from the lane's first point northwards, at most five cells.
    int lowered = 0;
    for (int y = 20; y <= 30; ++y)
        lowered += HeightGrid.Get(30, y) == 700 - 32;
    EXPECT_GE(lowered, 1);
    EXPECT_LE(lowered, 6);
}

TEST_F(MapPlacement, CarriedBuildingsReserveCellsAndSetDown)
{
    CBuilding* building = Shaped("Supply");
    building->BeginCarry(CPoint3{20 * 256 + 128, 20 * 256 + 128, 3000}, 64, 0);
    EXPECT_EQ(building->buildingType, uint32_t(kCarriedBuilding));
    EXPECT_EQ(building->hitPoints, 50);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(21, 21), 0), 4);
    EXPECT_TRUE(AirMarkGrid.Get(21, 21) & 0x8000);
    building->CrushUnderneath(0, 0); // gap above 16 levels: nothing
    building->SetDown(20, 20, 64);
    EXPECT_EQ(building->buildingType, uint32_t(kSupplyCenter));
    EXPECT_FALSE(AirMarkGrid.Get(21, 21) & 0x8000);
    EXPECT_EQ(building->maxHitPoints, 500);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(21, 21), 0), 4) << "the footprint of the building set down";
}

// The air reservation of a carried building's cells comes back with the building after a load and goes with it
// when it leaves the map.
TEST_F(MapPlacement, ACarriedBuildingsAirReservationFollowsItThroughLoadAndRemoval)
{
    CBuilding* building = Shaped("Supply");
    building->BeginCarry(CPoint3{20 * 256 + 128, 20 * 256 + 128, 3000}, 64, 0);
    ASSERT_TRUE(AirMarkGrid.Get(21, 21) & 0x8000);
    // A loaded game starts from grids without the bit; registering the loaded building sets it again.
    for (int y = 16; y < 26; ++y)
        for (int x = 16; x < 26; ++x)
            AirMarkGrid.At(x, y) = 0;
    building->RegisterObjectId();
    EXPECT_TRUE(AirMarkGrid.Get(21, 21) & 0x8000);
    building->AddRef();
    building->RemoveFromMap(1);
    for (int y = 16; y < 26; ++y)
        for (int x = 16; x < 26; ++x)
            EXPECT_FALSE(AirMarkGrid.Get(x, y) & 0x8000) << x << "," << y;
    EXPECT_EQ(CellOccupancy(CellGrid.Get(21, 21), 0), 0);
    building->Release();
}

} // namespace
