/*
 * Checks how a host building takes add-ons: the room it has left, the cells it accepts, the
 * direction an add-on gets, the power a generator brings and what an order sets going. Hosts stand
 * on the grid with a known 2 by 2 body, so the expected cells can be worked out by hand. Three
 * things on the host use up its room: the attached list, the promised count with its cells, and
 * the pending site. An order fills one of them, and attaching the add-on then settles what was
 * pending.
 */
#include "buildings/building.h"
#include "buildings/building_placement.h"
#include "fixtures/building_fixture.h"
#include "objects/map_cells.h"
#include "objects/par_database.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/order.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <vector>

namespace add_on_test {

// A 2 by 2 body whose own cell is its top-left cell, for every quarter.
constexpr uint32_t kSquareBody = 0xCC00;

class AddOns : public BuildingTest
{
protected:
    // A host with the square body, levelled, entered into the world and on the grid at the cell.
    CBuilding* Host(const char* type, int x, int y)
    {
        CBuilding* host = Make(type, firstPart);
        CMesh* mesh = GiveMesh(*host, 1, 1, 0, {});
        // The same mask goes into each word, so the host's quarter cannot shift its body: a host
        // at (20, 20) covers 20..21 by 20..21, and the neighbour cells expected in the tests rest
        // on that.
        for (uint32_t& word : mesh->footprint)
            word = kSquareBody;
        host->singleCell = 0;
        host->MoveToCell(x, y, 0, 64, 1);
        return host;
    }
    // Asks about layer 0 with occupancy counted. The answer is 3 for an accepted cell and 0 for a
    // refused one; when an add-on is given its power is judged too, which can bring a placement
    // code instead.
    uint8_t Cell(CBuilding* host, int x, int y, CBuilding* addOn = nullptr, int skipReserved = 0)
    {
        return host->TestCell(addOn, x, y, 0, skipReserved, 0);
    }
    static std::vector<CGameObject*> Members(const CObjectArray& list)
    {
        // Keeps the list's order, so a comparison also proves where a new add-on was inserted.
        std::vector<CGameObject*> members;
        for (int32_t i = 0; i < list.GetSize(); ++i)
            members.push_back(static_cast<CGameObject*>(list[i]));
        return members;
    }
};

TEST_F(AddOns, RoomForAnotherCountsTheReservedAndThePending)
{
    CBuilding* host = Host("Ballistic", 20, 20);
    ASSERT_EQ(host->MaxAddOns(), 2);
    EXPECT_TRUE(host->CanAddAddOn());
    CBuilding* silo = Place("Silo", firstPart, 22, 20);
    host->AttachAddOn(*silo);
    // The count and the list of promised cells are separate fields, so a promise made by hand has
    // to set both.
    host->reservedAddOnCount = 1;
    host->reservedAddOnCells.Add(CPoint3{22, 21, 0});
    EXPECT_FALSE(host->CanAddAddOn()) << "one attached and one promised of two";
    // This asks about attached add-ons alone: one of two, so not full, although the promise
    // already leaves no room for another.
    EXPECT_FALSE(host->IsAddOnListFull());
    host->RemoveReservedPoint(22, 21);
    EXPECT_EQ(host->reservedAddOnCount, 0);
    EXPECT_EQ(host->reservedAddOnCells.GetSize(), 0);
    EXPECT_TRUE(host->CanAddAddOn());
    host->RemoveReservedPoint(30, 30);
    EXPECT_EQ(host->reservedAddOnCount, 0) << "never below zero";
    host->reservedAddOnCount = 1;
    host->RemoveReservedPoint(30, 30);
    EXPECT_EQ(host->reservedAddOnCount, 0) << "lowered even for a point that is not listed";

    // A site still standing keeps the place; a gone one is forgotten.
    CBuilding* site = Place("Site", firstPart, 22, 21);
    site->AddRef();
    host->pendingAddOn = site;
    EXPECT_FALSE(host->CanAddAddOn());
    // Leaving play is what makes the site count as gone. The next question about room not only
    // answers true but also clears the host's pending pointer.
    site->flags &= ~kGameObjectInPlay;
    EXPECT_TRUE(host->CanAddAddOn());
    EXPECT_EQ(host->pendingAddOn, nullptr);

    CBuilding* second = Place("Silo", firstPart, 23, 20);
    EXPECT_EQ(host->AttachAddOn(*second), 0);
    // The newer silo went in at index 0 and pushed the first one to 1; attaching that one again
    // reports its place and adds no second entry.
    EXPECT_EQ(host->AttachAddOn(*silo), 1) << "already there: its index";
    EXPECT_EQ(Members(host->addOns), (std::vector<CGameObject*>{second, silo})) << "newest first, once";
    EXPECT_TRUE(host->IsAddOnListFull());
    EXPECT_FALSE(host->CanAddAddOn());
    host->DetachAddOn(*silo);
    // Detaching a building that is no longer listed must leave the others alone.
    host->DetachAddOn(*silo);
    EXPECT_EQ(Members(host->addOns), std::vector<CGameObject*>{second});
}

TEST_F(AddOns, CellTest)
{
    CBuilding* host = Host("Ballistic", 20, 20); // body 20..21 x 20..21
    EXPECT_EQ(Cell(host, 22, 20), 3);
    EXPECT_EQ(Cell(host, 20, 19), 3);
    EXPECT_EQ(Cell(host, 22, 22), 0) << "only a corner";
    EXPECT_EQ(Cell(host, 21, 21), 0) << "the host's own cell";
    EXPECT_EQ(Cell(host, 24, 20), 0) << "not beside the host";
    EXPECT_EQ(host->TestCell(nullptr, 22, 20, 1, 0, 0), 0) << "another layer";

    // Replaces just the low four bits of the cell's word, which hold its kind, and keeps the rest.
    CellGrid.At(22, 21) = (CellGrid.At(22, 21) & ~0xFu) | 1;
    EXPECT_EQ(Cell(host, 22, 21), 0) << "kind 1";
    EffectGrid.At(19, 20) = 1;
    EXPECT_EQ(Cell(host, 19, 20), 0) << "a marked cell";
    CellGrid.At(19, 21) = WithCellOccupancy(CellGrid.At(19, 21), 0, 1);
    EXPECT_EQ(Cell(host, 19, 21), 0) << "taken";
    EXPECT_EQ(host->TestCell(nullptr, 19, 21, 0, 0, 1), 3) << "taken, but occupancy ignored";

    // Promised cells are refused unless skipped, and a cell touching only a promised one continues the host.
    host->reservedAddOnCells.Add(CPoint3{22, 20, 0});
    EXPECT_EQ(Cell(host, 22, 20), 0);
    EXPECT_EQ(Cell(host, 22, 20, nullptr, 1), 3);
    // (23, 20) does not touch the body, which ends at x 21, but it touches the promised (22, 20).
    // (24, 20) is one cell further and touches neither.
    EXPECT_EQ(Cell(host, 23, 20), 3) << "a chain through the promised cell";
    EXPECT_EQ(Cell(host, 24, 20), 0);

    // The add-on's power: a generator needs none; a cannon needs a network in reach.
    CBuilding* cannon = Make("Cannonette", firstPart);
    CBuilding* generator = Make("Generator", firstPart);
    EXPECT_EQ(Cell(host, 20, 19, generator), 3);
    EXPECT_EQ(Cell(host, 20, 19, cannon), kPlacementNoPower);
    CBuilding* plant = Place("Plant", firstPart, 16, 16);
    plant->TryConnect();
    EXPECT_EQ(Cell(host, 20, 19, cannon), kPlacementOk);
    // The network is still in reach, so the answer changes from no power to too little of it.
    plant->powerProduced = 5;
    EXPECT_EQ(Cell(host, 20, 19, cannon), kPlacementPowerShort);
}

TEST_F(AddOns, CellsNearTheWorldsEdge)
{
    // The cell must lie two cells inside on the left and top and three on the right and bottom, and the ground
    // level of the 3 by 3 block around it is only found two cells (right and bottom: three) inside the world
    // again: three cells inside on the left and top, five on the right and bottom.
    const struct
    {
        // Each row's cell lies directly beside its host's body, so the distance to the edge alone
        // decides: a host at x 57 covers 57..58 and 59 is accepted, while one at 58 offers 60,
        // which is refused.
        int hostX, hostY, x, y;
        uint8_t result;
    } cases[] = {
        {4, 10, 3, 10, 3},   {3, 10, 2, 10, 0},   {2, 10, 1, 10, 0},   {10, 4, 10, 3, 3},   {10, 3, 10, 2, 0},
        {57, 10, 59, 10, 3}, {58, 10, 60, 10, 0}, {60, 10, 62, 10, 0}, {10, 57, 10, 59, 3}, {10, 58, 10, 60, 0},
    };
    for (const auto& c : cases) {
        CBuilding* host = Host("Ballistic", c.hostX, c.hostY);
        EXPECT_EQ(Cell(host, c.x, c.y), c.result) << c.x << ", " << c.y;
        // Hosts of different rows would overlap, as the first two do in column 4, so each leaves
        // the grid before the next is placed.
        host->RemoveFromMap(0);
    }
}

TEST_F(AddOns, ASteepNeighbourRefusesTheCell)
{
    CBuilding* host = Host("Ballistic", 20, 20);
    // The 3 by 3 block around (22, 20) is 21..23 by 19..21, which takes in the neighbour's corner
    // (23, 19) as well as the host. The block around (20, 22) reaches the host alone.
    CBuilding* neighbour = Host("Supply", 23, 18); // body 23..24 x 18..19, diagonal to (22, 20)
    const int32_t level = host->position.z;
    const struct
    {
        int32_t step;
        uint8_t result;
    } cases[] = {{48, 3}, {-48, 3}, {49, 0}, {-49, 0}};
    for (const auto& c : cases) {
        neighbour->position.z = uint16_t(level + c.step);
        EXPECT_EQ(Cell(host, 20, 22), 3) << "only the host around";
        EXPECT_EQ(Cell(host, 22, 20), c.result) << c.step;
    }
    // A carried building counts its base height.
    neighbour->buildingType = kCarriedBuilding;
    // The last case left the neighbour's position 49 below the host, which was refused; the cell
    // is accepted now because the base height is compared instead.
    neighbour->baseHeight = level;
    EXPECT_EQ(Cell(host, 22, 20), 3);
}

TEST_F(AddOns, Facing)
{
    CBuilding* host = Host("Ballistic", 20, 20); // body 20..21 x 20..21
    const struct
    {
        // A full turn is 256. With flag 4 the add-on faces away from the host: 0 above it, 64 to
        // its right, 128 below, 192 to its left. Flags 0 give a quarter more, so the right side
        // yields 64 + 64 = 128. In 0x3C flag 4 wins over 8 and 16, and a cell touching nothing
        // gets 0.
        int x, y, flags;
        uint8_t direction;
    } cases[] = {
        {22, 20, 0, 128}, {22, 20, 4, 64},  {22, 20, 0x3C, 64}, {22, 20, 8, 0}, {22, 20, 16, 192}, {22, 20, 2, 0},
        {19, 21, 4, 192}, {20, 22, 4, 128}, {21, 19, 4, 0},     {19, 20, 0, 0}, {20, 19, 0, 64},   {25, 25, 4, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host->ComputeAddOnFacing(c.x, c.y, c.flags), c.direction) << c.x << ", " << c.y << " " << c.flags;
    // A cell beside an add-on faces away from it.
    CBuilding* silo = Place("Silo", firstPart, 22, 20);
    host->AttachAddOn(*silo);
    // Neither this cell nor the next shares a side with the host's body, so the direction can come
    // from the silo alone.
    EXPECT_EQ(host->ComputeAddOnFacing(23, 20, 4), 64);
    EXPECT_EQ(host->ComputeAddOnFacing(22, 19, 4), 0);
}

TEST_F(AddOns, GeneratorsFeedTheHostsNetwork)
{
    CBuilding* plant = Host("Plant", 20, 20);
    ASSERT_EQ(plant->isNetworkHead, 1u);
    ASSERT_EQ(plant->powerProduced, 40);
    CBuilding* generator = Place("Generator", firstPart, 22, 20);
    plant->AttachAddOn(*generator);
    EXPECT_EQ(generator->active, 1u);
    // The plant's own output rises from 40 to 50, and the total kept by the network's head rises
    // with it; detaching takes the same 10 off both.
    EXPECT_EQ(plant->powerOutput, 50u);
    EXPECT_EQ(plant->powerProduced, 50);
    EXPECT_EQ(plant->AttachAddOn(*generator), 0);
    EXPECT_EQ(plant->powerProduced, 50) << "once";
    plant->DetachAddOn(*generator);
    EXPECT_EQ(generator->active, 0u);
    EXPECT_EQ(plant->powerOutput, 40u);
    EXPECT_EQ(plant->powerProduced, 40);

    // On a member plant the generator's output reaches the head.
    CBuilding* member = Host("Plant", 26, 20);
    ASSERT_EQ(member->powerNetwork, plant);
    ASSERT_EQ(plant->powerProduced, 80);
    CBuilding* second = Place("Generator", firstPart, 28, 20);
    member->AttachAddOn(*second);
    // The head held 40 + 40 from the two plants, and the generator attached to the member adds its
    // 10 there.
    EXPECT_EQ(plant->powerProduced, 90);
}

TEST_F(AddOns, OrderPlacesAtOnceUnderASiteOrThroughTheSide)
{
    // A generator goes on the map at once and attaches when it enters the world.
    CBuilding* plant = Host("Plant", 20, 20);
    plant->OrderAddOn(22, 21, 1);
    ASSERT_EQ(plant->addOns.GetSize(), 1);
    auto* generator = dynamic_cast<CBuilding*>(static_cast<CGameObject*>(plant->addOns[0]));
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->hostBuilding, plant);
    EXPECT_EQ(generator->position.x >> 8, 22);
    EXPECT_EQ(generator->position.y >> 8, 21);
    EXPECT_EQ(generator->orientation[kDirection], 64);
    EXPECT_EQ(plant->pendingAddOn, nullptr) << "dropped when it attached";
    EXPECT_EQ(plant->powerProduced, 50);
    EXPECT_FALSE(plant->CanAddAddOn());
    // Leaving the map is enough to detach the add-on; the host is not told separately.
    generator->RemoveFromMap(0);
    EXPECT_TRUE(plant->addOns.IsEmpty());

    // A refused cell makes nothing.
    CBuilding* control = Host("Control", 30, 30);
    control->OrderAddOn(35, 35, 0);
    EXPECT_EQ(control->pendingAddOn, nullptr);

    // A cannon is built under its construction site, which faces away from the host.
    control->OrderAddOn(32, 30, 2);
    auto* site = dynamic_cast<CBuilding*>(control->pendingAddOn);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->buildingType, kConstructionSite);
    EXPECT_EQ(site->position.x >> 8, 32);
    EXPECT_EQ(site->orientation[kDirection], 128) << "facing flags 0, right of the host";
    auto* cannon = dynamic_cast<CBuilding*>(site->baseBuilding);
    // The pending entry is the site, and the cannon waits beneath it, already knowing its host.
    ASSERT_NE(cannon, nullptr);
    EXPECT_EQ(cannon->hostBuilding, control);
    EXPECT_EQ(site->baseValue, 128u);
    EXPECT_FALSE(control->CanAddAddOn()) << "the site holds the place";
    // Stands in for the end of construction: the cannon takes the site's cell and is attached, and
    // the matching cell is how the host knows which site to drop.
    cannon->MoveToCell(32, 30, 0, 128, 1);
    control->AttachAddOn(*cannon);
    EXPECT_EQ(control->pendingAddOn, nullptr) << "the site on the add-on's cell is dropped";
}

TEST_F(AddOns, TheOrderingRaceQueuesAConstructionOrder)
{
    CBuilding* host = Host("Ballistic", 20, 20);
    // The side belongs to the type's record in the shared database, not to this host, so the
    // change reaches each building of the type.
    const_cast<CRecordClass*>(ParDatabase().GetRecordClass(host->typeId))->side = 3;
    // Cleared first, so that finding it set afterwards proves the order marked the host as
    // changed.
    host->flags &= ~kGameObjectChanged;
    host->OrderAddOn(22, 20, 3);
    EXPECT_TRUE(host->addOns.IsEmpty());
    EXPECT_EQ(host->pendingAddOn, nullptr);
    EXPECT_EQ(host->reservedAddOnCount, 1);
    ASSERT_EQ(host->reservedAddOnCells.GetSize(), 1);
    EXPECT_EQ(host->reservedAddOnCells[0].x, 22);
    EXPECT_TRUE(host->flags & kGameObjectChanged);
    ASSERT_EQ(first->constructionOrders.items.size(), 1u);
    const CPlayerCommandRecord& record = first->constructionOrders.items[0];
    EXPECT_EQ(record.issuer, host);
    EXPECT_EQ(record.worldPlayer, firstPart);
    ASSERT_NE(record.order, nullptr);
    // The same code by which the third race orders its headquarters by air in the versus start
    // test.
    EXPECT_EQ(record.order->code, 292);
    EXPECT_EQ(record.order->args[0], 22);
    EXPECT_EQ(record.order->args[1], 20);
    EXPECT_EQ(record.order->args[3], 3);
    EXPECT_EQ(record.order->typeId, ParDatabase().FindId("Silo"));
    host->OrderAddOn(22, 21, 0);
    EXPECT_FALSE(host->CanAddAddOn()) << "two promised of two";
    host->OrderAddOn(19, 20, 0);
    // (19, 20) is beside the host, but the two promises already use up its room, so no third order
    // is queued.
    EXPECT_EQ(first->constructionOrders.items.size(), 2u);
    first->constructionOrders.items.clear();
}

} // namespace
