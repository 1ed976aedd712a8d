#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "objectclasses/link_1100401.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/session_tables.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace laser_wall_test {

class LaserWall : public BuildingTest
{
protected:
    // A working tower standing on its cell.
    CBuilding* Tower(CWorldPlayer* owner, int x, int y)
    {
        CBuilding* tower = Place("Wall", owner, x, y);
        tower->EnterWorld();
        Occupy(x, y, 4);
        return tower;
    }
    static void Occupy(int x, int y, int code) { CellGrid.At(x, y) = WithCellOccupancy(CellGrid.At(x, y), 0, code); }

    // A unit standing on a cell; the fixture releases it.
    CActive* Unit(int x, int y)
    {
        auto* unit = new CActive;
        unit->flags |= kGameObjectInitialized;
        EXPECT_TRUE(unit->InitFromType(ParDatabase().FindId("Gun")));
        unit->SetPlayer(secondPart);
        unit->CMapObject::MoveToCell(x, y, 0, 0, 1);
        Occupy(x, y, 1);
        units.push_back(unit);
        return unit;
    }

    void TearDown() override
    {
        for (CActive* unit : units)
            unit->Release();
        BuildingTest::TearDown();
    }

    std::vector<CActive*> units;
};

TEST_F(LaserWall, TowersLinkWithinReachAndTwoLinksEach)
{
    CBuilding* a = Tower(firstPart, 10, 10);
    CBuilding* b = Tower(firstPart, 15, 10); // 1280 away
    a->ToggleLink(b);
    ASSERT_EQ(a->linkObjects[0], b);
    EXPECT_EQ(b->linkObjects[0], a);
    EXPECT_EQ(a->linkStates[0], 1u) << "both towers work: the link is on";
    EXPECT_EQ(b->linkStates[0], 1u);
    ASSERT_NE(a->linkCells[0], nullptr) << "the beam registered with the tower that made it";
    auto* beam = dynamic_cast<CLink1100401*>((*a->linkCells[0])[0]);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->linkEnds[0], a);
    EXPECT_EQ(beam->linkEnds[1], b);

    // One unit further is out of reach for the order; a forced link skips the test.
    CBuilding* c = Tower(firstPart, 20, 20);
    c->position.x = uint16_t(b->position.x + 1280 + 1);
    c->position.y = b->position.y;
    b->ToggleLink(c);
    EXPECT_EQ(b->linkObjects[1], nullptr);
    EXPECT_EQ(b->Link(c, 1), 1);
    EXPECT_EQ(b->linkObjects[1], c);

    // A tower with both slots taken refuses a third.
    CBuilding* d = Tower(firstPart, 15, 12);
    b->ToggleLink(d);
    EXPECT_EQ(d->linkObjects[0], nullptr);
    EXPECT_TRUE(b->linkObjects[0] != d && b->linkObjects[1] != d);

    // Toggling again unlinks both sides and takes the beam down.
    b->ToggleLink(a);
    EXPECT_EQ(a->linkObjects[0], nullptr);
    EXPECT_EQ(b->linkObjects[0], nullptr);
    EXPECT_EQ(a->linkCells[0], nullptr);
    EXPECT_EQ(beam->linkEnds[0], nullptr) << "the beam let go of its towers, also when the other tower switched";
}

TEST_F(LaserWall, TowersInTheLineObstructByFriendship)
{
    CBuilding* a = Tower(firstPart, 10, 30);
    CBuilding* b = Tower(firstPart, 14, 30);
    struct Case
    {
        CWorldPlayer* owner;
        bool obstructs;
    };
    for (const Case c : {Case{firstPart, false}, Case{secondPart, true}}) {
        CBuilding* middle = Tower(c.owner, 12, 30);
        EXPECT_EQ(a->IsLinkLineObstructed(b), c.obstructs ? 1 : 0) << (c.owner == firstPart);
        middle->RemoveFromMap(0);
    }

    // A building rising in the line of a working link breaks it at the next test.
    a->ToggleLink(b);
    ASSERT_EQ(a->linkStates[0], 1u);
    Tower(secondPart, 12, 30);
    a->linkCounter = 1;
    a->LaserWallTowerRoutine();
    EXPECT_EQ(a->linkObjects[0], nullptr);
    EXPECT_EQ(b->linkObjects[0], nullptr);
}

TEST_F(LaserWall, UnitInTheLineIsStruckUntilItIsGone)
{
    CBuilding* a = Tower(firstPart, 10, 40);
    CBuilding* b = Tower(firstPart, 14, 40);
    CActive* unit = Unit(12, 40);
    const uint16_t heat = unit->temperature;
    a->ToggleLink(b);
    ASSERT_EQ(a->linkStates[0], 1u);
    EXPECT_EQ(a->workState, 14u);
    EXPECT_EQ(a->linkMode, 1u);

    a->LaserWallTowerRoutine();
    EXPECT_GT(unit->temperature, heat) << "struck by the beam: it heats up";
    EXPECT_EQ(a->workState, 14u);

    unit->RemoveFromMap(0);
    Occupy(12, 40, 0);
    a->LaserWallTowerRoutine();
    EXPECT_EQ(a->workState, 0u);
    EXPECT_EQ(a->linkMode, 0u);
}

TEST_F(LaserWall, ClearingTheLineClearsItsEdgeBits)
{
    // Every edge bit of both layers set around the lines, then compared cell by cell.
    for (int y = 48; y < 64; ++y)
        for (int x = 8; x < 20; ++x)
            CellGrid.At(x, y) |= 0xFF0;
    CBuilding* a = Tower(firstPart, 10, 50);
    CBuilding* b = Tower(firstPart, 13, 50);
    a->ToggleLink(b);
    ASSERT_NE(a->linkCells[0], nullptr);
    a->ClearLinkCells();
    EXPECT_EQ(a->linkCounter, 1u);

    // Inner cells (11, 50) and (12, 50) lose bits 4-7; their neighbours the edges they share.
    const std::map<std::pair<int, int>, uint32_t> cleared = {
        {{11, 50}, 0xF0}, {{12, 50}, 0xF0}, {{13, 50}, 1u << 5},           {{10, 51}, 1u << 7},
        {{11, 51}, (1u << 4) | (1u << 7)},  {{12, 51}, (1u << 4) | (1u << 6)}, {{13, 51}, 1u << 6},
    };
    for (int y = 49; y <= 52; ++y)
        for (int x = 8; x <= 15; ++x) {
            const auto it = cleared.find({x, y});
            const uint32_t expected = 0xFF0 & ~(it == cleared.end() ? 0u : it->second);
            EXPECT_EQ(CellGrid.At(x, y) & 0xFF0, expected) << x << ", " << y;
        }

    // A diagonal step also clears the crossing bit in the corner cell.
    CBuilding* c = Tower(firstPart, 10, 56);
    CBuilding* d = Tower(firstPart, 13, 59);
    c->ToggleLink(d);
    ASSERT_EQ(c->linkStates[0], 1u);
    c->ClearLinkCells();
    EXPECT_EQ(CellGrid.At(10, 56) & 0xF0, 0xF0u & ~(1u << 6)) << "the end cell only loses its crossing bit";
}

TEST_F(LaserWall, SwitchingOffAndOnFollowsActivation)
{
    CBuilding* a = Tower(firstPart, 30, 10);
    CBuilding* b = Tower(firstPart, 34, 10);
    a->ToggleLink(b);
    ASSERT_EQ(a->linkStates[0], 1u);
    b->SetActive(0);
    EXPECT_EQ(a->linkStates[0], 0u);
    EXPECT_EQ(a->linkCells[0], nullptr);
    EXPECT_EQ(a->linkObjects[0], b) << "switched off, still linked";
    b->SetActive(1);
    EXPECT_EQ(a->linkStates[0], 1u);

    // A tower handed to another side takes its links down.
    b->ChangePlayer(secondPart);
    EXPECT_EQ(a->linkObjects[0], nullptr);
    EXPECT_EQ(b->linkObjects[0], nullptr);
}

TEST_F(LaserWall, LineOverAFactoryExitCannotBeLinked)
{
    // The factory's exit lies two cells east of its own cell: on the line between the towers.
    CBuilding* factory = Make("Factory", firstPart);
    CMesh* mesh = GiveMesh(*factory, 1, 1, 0, {});
    mesh->points.assign(49, CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint});
    mesh->points[47] = CPoint3{512, 0, 0};
    for (uint32_t& word : mesh->footprint)
        word = 0xCC00;
    factory->singleCell = 0;
    factory->MoveToCell(40, 20, 0, 64, 1);
    ASSERT_TRUE(factory->IsOwnDockCell(42, 20, 0));

    CBuilding* a = Tower(firstPart, 42, 17);
    CBuilding* b = Tower(firstPart, 42, 22);
    EXPECT_EQ(a->IsLinkLineOnDockCell(b), 1);
    a->ToggleLink(b);
    EXPECT_EQ(a->linkObjects[0], nullptr);
    CBuilding* c = Tower(firstPart, 45, 17);
    CBuilding* d = Tower(firstPart, 45, 22);
    c->ToggleLink(d);
    EXPECT_EQ(c->linkObjects[0], d) << "a line beside the exit links";
}

} // namespace
