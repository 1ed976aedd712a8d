#include "buildings/building.h"
#include "buildings/building_placement.h"
#include "fixtures/building_fixture.h"
#include "objects/map_cells.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <string>

namespace building_placement_test {

// A 2 by 2 body whose own cell is its top-left cell, for every quarter.
constexpr uint32_t kSquareBody = 0xCC00;

class BuildingPlacement : public BuildingTest
{
protected:
    // A prototype (or placed building) with the square body and the slots given.
    CBuilding* Shape(CBuilding* building, std::vector<std::pair<int, CPoint3>> slots = {})
    {
        CMesh* mesh = GiveMesh(*building, 1, 1, 0, {});
        mesh->points.assign(49, CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint});
        for (const auto& [index, point] : slots)
            mesh->points[size_t(index)] = point;
        for (uint32_t& word : mesh->footprint)
            word = kSquareBody;
        building->singleCell = 0;
        return building;
    }
    CBuilding* Proto(const char* type, std::vector<std::pair<int, CPoint3>> slots = {})
    {
        return Shape(Make(type, firstPart), std::move(slots));
    }
    uint8_t Test(CBuilding* proto, int x, int y, int layer = 0)
    {
        return proto->TestPlacement(CPoint3{uint16_t(x), uint16_t(y), uint16_t(layer)}, 1, 0);
    }
};

TEST_F(BuildingPlacement, LayerAndResourceRules)
{
    EXPECT_EQ(Test(Proto("Supply"), 30, 30), kPlacementOk);
    EXPECT_EQ(Test(Proto("Supply"), 30, 30, 1), kPlacementRefused) << "only passages stand below";

    DetailGrid.At(31, 31) = 9;
    EXPECT_EQ(Test(Proto("Supply"), 30, 30), kPlacementRefused) << "a plain building over resources";
    EXPECT_EQ(Test(Proto("Mine"), 30, 30), kPlacementOk) << "a mine over resources";
    EXPECT_EQ(Test(Proto("Mine"), 20, 20), kPlacementRefused) << "a mine over nothing";

    // The body must be buildable ground inside the world.
    CellGrid.At(21, 20) = (CellGrid.At(21, 20) & ~0xFu) | 1;
    EXPECT_EQ(Test(Proto("Supply"), 20, 20), kPlacementRefused);
    EXPECT_EQ(Test(Proto("Supply"), 63, 20), kPlacementRefused);
}

TEST_F(BuildingPlacement, ObjectsInTheBodyAndTheBuildersOwnCell)
{
    CBuilding* proto = Proto("Supply");
    CellGrid.At(31, 30) = WithCellOccupancy(CellGrid.At(31, 30), 0, 1); // a vehicle
    const CPoint3 cell{30, 30, 0};
    EXPECT_EQ(proto->TestPlacement(cell, 1, 0), kPlacementRefused);
    EXPECT_EQ(proto->TestPlacement(cell, 1, 1), kPlacementOk) << "objects ignored";
    EXPECT_EQ(proto->TestPlacementExcept(cell, 1, 0, 1, CPoint3{31, 30, 0}), kPlacementOk);
    EXPECT_EQ(proto->TestPlacementExcept(cell, 1, 0, 1, CPoint3{30, 30, 0}), kPlacementRefused);
    EXPECT_EQ(proto->TestPlacementExcept(cell, 1, 0, 1, CPoint3{31, 30, 1}), kPlacementRefused);
    EXPECT_EQ(SearchFreePlace(*proto, 1, cell, 1, 0, 1, 31, 30, 0), kPlacementOk) << "the entry point agrees";
    EXPECT_EQ(FindFreePlace(*proto, cell, 1, 0), kPlacementRefused);
}

TEST_F(BuildingPlacement, ADockingCellOfANearbyFactoryStaysFree)
{
    // The factory's exit lies two cells east of its own cell.
    CBuilding* factory = Shape(Make("Factory", firstPart), {{47, CPoint3{512, 0, 0}}});
    factory->MoveToCell(20, 20, 0, 64, 1);
    EXPECT_TRUE(factory->IsOwnDockCell(22, 20, 0));
    EXPECT_FALSE(factory->IsOwnDockCell(22, 20, 1));
    EXPECT_EQ(Test(Proto("Supply"), 22, 19), kPlacementRefused);
    EXPECT_EQ(Test(Proto("Supply"), 23, 19), kPlacementOk);
    // The exit cell (27, 28) lies in the sector left of the factory's own (x = 27 is its sector's last
    // column), so the neighbour sector is searched too.
    CBuilding* east = Shape(Make("Factory", firstPart), {{47, CPoint3{uint16_t(-256), 0, 0}}});
    east->MoveToCell(28, 28, 0, 64, 1);
    EXPECT_TRUE(east->IsOwnDockCell(27, 28, 0));
    EXPECT_EQ(Test(Proto("Supply"), 26, 27), kPlacementRefused);
    EXPECT_EQ(Test(Proto("Supply"), 25, 26), kPlacementOk);
}

TEST_F(BuildingPlacement, OwnDockingCellMustBeOpenGround)
{
    CBuilding* proto = Proto("Factory", {{47, CPoint3{512, 0, 0}}});
    EXPECT_EQ(Test(proto, 30, 30), kPlacementOk);
    CellGrid.At(32, 30) = (CellGrid.At(32, 30) & ~0xFu) | 8; // water
    EXPECT_EQ(Test(proto, 30, 30), kPlacementRefused);
    CellGrid.At(32, 30) &= ~0xFu;
    CellGrid.At(32, 30) = WithCellOccupancy(CellGrid.At(32, 30), 0, 4);
    EXPECT_EQ(Test(proto, 30, 30), kPlacementRefused);
    CellGrid.At(32, 30) = WithCellOccupancy(CellGrid.At(32, 30), 0, 0);
    // A steep tile under the exit.
    HeightGrid.At(33, 31) = 400;
    EXPECT_EQ(Test(proto, 30, 30), kPlacementRefused);
}

TEST_F(BuildingPlacement, RingNeighboursWithinFortyEightHeightUnits)
{
    CBuilding* neighbour = Shape(Make("Supply", firstPart));
    neighbour->MoveToCell(32, 30, 0, 64, 1);
    // The prototype's ground level is the neighbour's, on the flat ground.
    const int32_t level = neighbour->position.z;
    for (const auto& [z, expected] : {std::pair{level + 48, kPlacementOk},
                                      {level + 49, kPlacementRefused},
                                      {level - 49, kPlacementRefused},
                                      {level - 48, kPlacementOk}}) {
        neighbour->position.z = uint16_t(z);
        EXPECT_EQ(Test(Proto("Supply"), 30, 30), expected) << z - level;
    }
    neighbour->buildingType = kCarriedBuilding;
    neighbour->baseHeight = level + 60;
    EXPECT_EQ(Test(Proto("Supply"), 30, 30), kPlacementRefused) << "a carried building counts its base height";
}

TEST_F(BuildingPlacement, PowerSupply)
{
    EXPECT_EQ(Test(Proto("Plant"), 10, 10), kPlacementOk) << "the first plant stands anywhere";
    CBuilding* plant = Shape(Make("Plant", firstPart));
    plant->MoveToCell(10, 10, 0, 64, 1);
    ASSERT_EQ(plant->isNetworkHead, 1u);
    EXPECT_EQ(Test(Proto("Plant"), 40, 40), kPlacementNoPower) << "a second plant out of reach";
    EXPECT_EQ(Test(Proto("Plant"), 18, 10), kPlacementOk) << "a second plant in reach";
    EXPECT_EQ(Test(Proto("Consumer"), 14, 10), kPlacementOk);
    EXPECT_EQ(Test(Proto("Consumer"), 17, 10), kPlacementNoPower) << "beyond the consumer reach";
    plant->powerNeeded = 20;
    EXPECT_EQ(Test(Proto("Consumer"), 14, 10), kPlacementPowerShort);
    EXPECT_EQ(Test(Proto("Generator"), 40, 40), kPlacementOk) << "generators need no network";
    EXPECT_EQ(Test(Proto("Supply"), 40, 40), kPlacementOk) << "no need, no network";
}

TEST_F(BuildingPlacement, ShipyardNeedsWaterOnItsLaneSide)
{
    // The lane runs from the own cell two cells up: the water side is the top.
    auto yard = [&] { return Proto("Yard", {{46, CPoint3{0, 0, 0}}, {47, CPoint3{0, uint16_t(-512), 0}}}); };
    int32_t column = -1, row = -1, side = -1;
    ASSERT_TRUE(yard()->FindWaterSide(1, column, row, side));
    EXPECT_EQ(side, 0);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);

    EXPECT_EQ(Test(yard(), 30, 30), kPlacementRefused) << "no water beside it";
    CellGrid.At(31, 29) = (CellGrid.At(31, 29) & ~0xFu) | 9;
    EXPECT_EQ(Test(yard(), 30, 30), kPlacementOk);
    CPoint3 none{0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(TestWaterBasePlace(*yard(), CPoint3{30, 30, 0}, 1, 0, 0, none), kPlacementOk);
    // The edge cell (the own cell) must lie more than 3 + border cells from every side of the world.
    CellGrid.At(31, 19) = (CellGrid.At(31, 19) & ~0xFu) | 9;
    EXPECT_EQ(Test(yard(), 30, 20), kPlacementOk);
    CellGrid.At(31, 18) = (CellGrid.At(31, 18) & ~0xFu) | 9;
    EXPECT_EQ(Test(yard(), 30, 19), kPlacementRefused);
    // A building on the exit cell.
    CellGrid.At(30, 28) = WithCellOccupancy(CellGrid.At(30, 28), 0, 4);
    EXPECT_EQ(Test(yard(), 30, 30), kPlacementRefused);
}

// A builder raises a shipyard from a cell beside its body: a site with only water, rock or buildings there is
// refused, one shore cell is enough.
TEST_F(BuildingPlacement, AShipyardNeedsACellBesideItForItsBuilder)
{
    auto yard = [&] { return Proto("Yard", {{46, CPoint3{0, 0, 0}}, {47, CPoint3{0, uint16_t(-512), 0}}}); };
    auto kind = [](int x, int y, uint32_t k) { CellGrid.At(x, y) = (CellGrid.At(x, y) & ~0xFu) | k; };
    // The body is 30..31 by 30..31; the cells beside it across its edges (not its corners) are all water but one.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {30, 29}, {31, 29}, {32, 30}, {32, 31}, {30, 32}, {31, 32}, {29, 30}, {29, 31}})
        kind(x, y, 9);
    kind(29, 31, 11);
    EXPECT_EQ(Test(yard(), 30, 30), kPlacementRefused) << "water and rock all round";
    kind(29, 31, 6);
    EXPECT_EQ(Test(yard(), 30, 30), kPlacementOk) << "a shore cell to stand on";
    CellGrid.At(29, 31) = WithCellOccupancy(CellGrid.At(29, 31), 0, kOccupancyStructure);
    EXPECT_EQ(Test(yard(), 30, 30), kPlacementRefused) << "a building on it";
    CellGrid.At(29, 31) = WithCellOccupancy(CellGrid.At(29, 31), 0, 2);
    EXPECT_EQ(Test(yard(), 30, 30), kPlacementOk) << "a unit there moves away";
    // A corner cell is no place to work from.
    kind(29, 31, 9);
    EXPECT_EQ(Test(yard(), 30, 30), kPlacementRefused);
}

TEST_F(BuildingPlacement, AddOnsNeedAHostWithRoom)
{
    CBuilding* plant = Shape(Make("Plant", firstPart));
    plant->MoveToCell(20, 20, 0, 64, 1);
    CBuilding* generator = Make("Generator", firstPart);
    EXPECT_EQ(generator->FindHostForAddOn(22, 20, 0), plant);
    EXPECT_EQ(generator->TestAddOnPlacement(CPoint3{22, 20, 0}), kPlacementOk);
    EXPECT_EQ(generator->FindHostForAddOn(25, 20, 0), nullptr);
    EXPECT_EQ(TestAddOnPlace(*generator, CPoint3{25, 20, 0}), kPlacementRefused);
    CBuilding* other = Make("Generator", secondPart);
    EXPECT_EQ(other->FindHostForAddOn(22, 20, 0), nullptr) << "only the owner's host";

    // Beside an add-on of the same kind the host is that add-on's host; a full host takes no more.
    CBuilding* placed = Shape(Make("Generator", firstPart));
    placed->MoveToCell(22, 21, 0, 64, 1);
    if (placed->hostBuilding != plant)
        plant->AttachAddOn(*placed);
    EXPECT_EQ(generator->FindHostForAddOn(24, 22, 0), nullptr) << "the plant takes one add-on";
}

// The quick refusal searches use before the full test: never where the test would accept, and for every type but
// shipyards on each cell whose own word the body step refuses, in every quarter turn.
TEST_F(BuildingPlacement, TheBodyCellFilterRefusesOnlyWhereTheTestRefuses)
{
    // A different body per quarter turn, one of them anchored off its top-left cell.
    const uint32_t bodies[4] = {kSquareBody, 0xE000, 0x8880, 0x4C00 | 1u << 30};
    struct Change
    {
        const char* what;
        int kind;      // -1 keeps the kind
        int resource;  // -1 keeps the resource
        int occupancy; // -1 keeps the objects
    };
    const Change changes[] = {
        {"nothing", -1, -1, -1}, {"resource", -1, 9, -1},  {"water", 8, -1, -1},
        {"too steep", kKindTooSteep, -1, -1}, {"a vehicle", -1, -1, 1}, {"a structure", -1, -1, 4},
    };
    for (const char* type : {"Supply", "Mine", "Passage", "Yard"})
        for (const Change& change : changes) {
            CBuilding* proto = Proto(type);
            for (int quarter = 0; quarter < 4; ++quarter)
                proto->mesh->footprint[size_t(quarter)] = bodies[quarter];
            const uint32_t word = CellGrid.At(30, 30);
            const uint8_t resource = DetailGrid.At(30, 30);
            if (change.kind >= 0)
                CellGrid.At(30, 30) = (word & ~0xFu) | uint32_t(change.kind);
            if (change.occupancy >= 0)
                CellGrid.At(30, 30) = WithCellOccupancy(CellGrid.At(30, 30), 0, change.occupancy);
            if (change.resource >= 0)
                DetailGrid.At(30, 30) = uint8_t(change.resource);
            const CBodyCellFilter filter(*proto);
            int refusedCells = 0;
            for (int quarter = 0; quarter < 4; ++quarter)
                for (int y = 27; y <= 33; ++y)
                    for (int x = 27; x <= 33; ++x) {
                        const bool refused = filter.Refuses(x, y, quarter);
                        const uint8_t full = proto->TestPlacement(CPoint3{uint16_t(x), uint16_t(y), 0}, quarter, 0);
                        EXPECT_FALSE(refused && full != kPlacementRefused)
                            << type << ", " << change.what << ", quarter " << quarter << " at " << x << ", " << y;
                        refusedCells += refused;
                    }
            const bool refuses = change.occupancy >= 0 || change.kind >= 0 ||
                                 (change.resource >= 0 && std::string(type) != "Mine");
            // Each quarter's body covers the changed cell from as many cells as the body has.
            const int expected = std::string(type) == "Yard" || !refuses ? 0 : 4 + 3 + 3 + 3;
            EXPECT_EQ(refusedCells, expected) << type << ", " << change.what;
            CellGrid.At(30, 30) = word;
            DetailGrid.At(30, 30) = resource;
        }
}

} // namespace
