/*
 * Follows resources from the ground to the player's books: mines dig portions out of DetailGrid,
 * containers pass to refineries, transport bases or stations, and money or stock comes out. The
 * tests drive buildings by hand, through Tick or one routine call at a time, then compare
 * workState, stock, held objects and side counters. Grid cells have to be filled before a search,
 * because a search that finds nothing leaves the mine exhausted. Numbers written to workState are
 * the buildings' own state codes, so a renumbering there breaks these checks.
 */
#include "buildings/building.h"
#include "buildings/building_dock_cells.h"
#include "fixtures/building_fixture.h"
#include "objectclasses/resource_transporter.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace resource_chain_test {

// Fixture for the chain. Its two container values feed nearly all sums below: 8 resources fill one
// container, and one container is worth 250.
class ResourceChain : public BuildingTest
{
protected:
    void SetUp() override
    {
        BuildingTest::SetUp();
        ResourcesPerContainer() = 8;
        MoneyPerContainer() = 250;
    }
    // A mine digging at its own cell, switched on, with a first animation of `frames` frames.
    CBuilding* Digging(const char* type, int x, int y, int frames = 4)
    {
        CBuilding* mine = Place(type, firstPart, x, y);
        // Slot 8 gives the container its heading: a crate held by the mine must show this 77, and
        // 0 again once it is taken.
        GiveMesh(*mine, frames, 1, 0)->block.slots[8].direction = 77;
        mine->active = 1;
        // The search stores resourcePoint for the digging, so the caller must put resources within
        // reach before calling this helper.
        EXPECT_TRUE(mine->FindResourcePoint());
        mine->workState = 1;
        // The counter runs down by one a tick, so the first portion comes in the tenth Tick.
        mine->workCounter = 10;
        return mine;
    }
    int Talks(int32_t talk) const
    {
        // Counts over the whole test, without a reset, so a later check for 1 also proves that the
        // message was not played earlier.
        return int(std::count(firstPart->talksPlayed.begin(), firstPart->talksPlayed.end(), talk));
    }
    // The side has a station and all five carriers are out: a base that asks waits for one.
    void AllCarriersOut()
    {
        first->SetSpaceStation(Place("Station", firstPart, 50, 50));
        first->carriersActive = 5;
    }
    bool WaitsForCarrier(CGameObject* base) const
    {
        // The list pointer may still be null before a base has asked, hence the test ahead of the
        // search.
        return first->waitingForCarrier && FindObject(*first->waitingForCarrier, base) >= 0;
    }
};

TEST_F(ResourceChain, SearchAndCountsStayInTheWindowAndTheWorld)
{
    CBuilding* mine = Place("Mine", firstPart, 20, 20);
    EXPECT_FALSE(mine->FindResourcePoint());
    DetailGrid.At(24, 20) = 9; // four cells away
    EXPECT_FALSE(mine->FindResourcePoint());
    // Both cells lie within three cells of (20, 20): this one is 2 across and 3 up, the next 1
    // across and 3 down. Row 17 comes before row 23, so a search going row by row would return
    // this cell instead.
    DetailGrid.At(22, 17) = 4;
    DetailGrid.At(19, 23) = 5;
    ASSERT_TRUE(mine->FindResourcePoint());
    EXPECT_EQ(mine->resourcePoint.x, 19) << "column by column from the lowest x";
    EXPECT_EQ(mine->resourcePoint.y, 23);
    // 4 + 5. The 9 lying four cells away must stay out, or the sum would be 18.
    EXPECT_EQ(mine->SumResourcesAroundSelf(), 9);
    EXPECT_EQ(mine->GetResourcesMoneyValue(), 500) << "9 resources at 8 a container: two containers";
    // A container size of zero must not reach a division; it counts as 1, so 9 resources make 9
    // containers.
    ResourcesPerContainer() = 0;
    EXPECT_EQ(mine->GetResourcesMoneyValue(), 9 * 250) << "no container smaller than one resource";
    ResourcesPerContainer() = 8;
    // State 2 marks the mine as exhausted. The cells still hold 9 here, so the zero comes from the
    // state and not from the grid.
    mine->workState = 2;
    EXPECT_EQ(mine->SumResourcesAroundSelf(), 0) << "an exhausted mine counts nothing";

    // At the world's right edge only the part of the window inside the world is searched.
    CBuilding* edge = Place("Mine", firstPart, 62, 40);
    // Column 64 is just two cells from the mine and would be in reach, but the world ends at
    // column 63.
    DetailGrid.At(64, 40) = 50;
    EXPECT_FALSE(edge->FindResourcePoint());
    EXPECT_EQ(edge->SumResourcesAround(62, 40), 0);
    DetailGrid.At(63, 42) = 3;
    ASSERT_TRUE(edge->FindResourcePoint());
    EXPECT_EQ(edge->resourcePoint.x, 63);
    EXPECT_EQ(edge->SumResourcesAround(62, 40), 3);
}

TEST_F(ResourceChain, MineDigsAContainerWaitsForACarrierAndRunsDry)
{
    world->descriptor.totalResources = 100;
    GetSessionTables().currentWorld = world;
    DetailGrid.At(20, 20) = 5; // fewer than a portion
    CBuilding* mine = Digging("OreMine", 20, 20);
    for (int tick = 1; tick < 10; ++tick)
        mine->Tick(0);
    // Nine ticks bring the counter from 10 to 1, and the cell must still be untouched.
    EXPECT_EQ(mine->workState, 1u);
    EXPECT_EQ(DetailGrid.Get(20, 20), 5);
    mine->Tick(0);
    EXPECT_EQ(DetailGrid.Get(20, 20), 0) << "the cell gives what it has";
    // The world's total drops by the 5 really dug, not by a full portion of 8.
    EXPECT_EQ(world->descriptor.totalResources, 95u);
    // In state 3 the crate is already held but not yet on offer; state 0 follows when the
    // animation ends.
    EXPECT_EQ(mine->workState, 3u);
    CGameObject* crate = mine->GetHeldObject(0);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetTypeId(), ParDatabase().FindId("Crate"));
    EXPECT_EQ(crate->orientation[kDirection], 77);
    EXPECT_FALSE(mine->IsContainerReady()) << "still unloading";
    int ticks = 0;
    // The limit of 20 turns an animation that never ends into a failed check instead of an endless
    // loop.
    while (mine->workState == 3 && ticks < 20) {
        mine->Tick(0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 4) << "one tick a frame of the container animation";
    EXPECT_EQ(mine->workState, 0u);
    mine->Tick(0);
    EXPECT_EQ(mine->GetHeldObject(0), crate) << "the mine waits with its container";

    // A carrier's reservation holds the container for 400 ticks.
    GetSessionTables().tickCounter = 1000;
    mine->ReserveServiceSlot();
    EXPECT_FALSE(mine->IsContainerReady());
    // 1000 + 400 is still inside the reservation, so the limit is inclusive and 1401 is the first
    // free tick. No Tick runs in between: the query itself compares the times.
    GetSessionTables().tickCounter = 1400;
    EXPECT_FALSE(mine->IsContainerReady());
    GetSessionTables().tickCounter = 1401;
    EXPECT_TRUE(mine->IsContainerReady()) << "the reservation lapsed";
    EXPECT_EQ(mine->serviceSlotBusy, 0u);

    // Filled before the container is taken, because TakeContainer looks for the next cell at once.
    // With (20, 20) empty, the mine would otherwise run dry here.
    DetailGrid.At(22, 18) = 20;
    CGameObject* taken = mine->TakeContainer();
    ASSERT_EQ(taken, crate);
    EXPECT_EQ(taken->orientation[kDirection], 0);
    EXPECT_EQ(mine->GetHeldObject(0), nullptr);
    EXPECT_EQ(mine->workState, 1u) << "digging again at the next cell";
    EXPECT_EQ(mine->workCounter, 10);
    EXPECT_EQ(mine->resourcePoint.x, 22);
    // The caller owns the container it took and has to release it.
    taken->Release();
    EXPECT_EQ(mine->TakeContainer(), nullptr) << "nothing waits";

    DetailGrid.At(22, 18) = 0;
    // Puts the mine back to idle with nothing left in reach, so that ResumeMining has to search,
    // fail and go to state 2.
    mine->workState = 0;
    mine->ResumeMining();
    EXPECT_EQ(mine->workState, 2u);
    EXPECT_EQ(Talks(22), 1);
    EXPECT_EQ(mine->powerSwitch, 0u) << "the mine switched itself off";
}

TEST_F(ResourceChain, MineWithRefineryPaysEachContainerInInstalments)
{
    DetailGrid.At(30, 30) = 11;
    CBuilding* mine = Digging("MineRefinery", 30, 30);
    firstPart->money = 0;
    std::vector<int32_t> income;
    int32_t before = 0;
    for (int tick = 1; tick <= 35; ++tick) {
        mine->Tick(0);
        // Records changes only, so the list shows the size and order of the payments but not the
        // ticks between them.
        if (firstPart->money != before)
            income.push_back(firstPart->money - before);
        before = firstPart->money;
    }
    // Portions at ticks 10 (8 resources) and 20 (the last 3); each pays 83, 83, 83 and a final 1.
    const std::vector<int32_t> expected = {83, 83, 83, 1, 83, 83, 83, 1};
    EXPECT_EQ(income, expected);
    EXPECT_EQ(firstPart->money, 500);
    EXPECT_EQ(firstPart->counters.Word(1), 500) << "income category 1";
    EXPECT_EQ(mine->workState, 2u) << "ran dry after the second portion";
    EXPECT_EQ(Talks(22), 1);
    EXPECT_EQ(mine->refining, 0);
    EXPECT_EQ(mine->refineryContainers, 0);
    EXPECT_EQ(mine->powerSwitch, 0u) << "off once its last container was paid";
}

TEST_F(ResourceChain, RefineryCountsDeliveriesAndMovesItsDoor)
{
    CBuilding* refinery = Place("DoorRefinery", firstPart, 20, 20);
    GiveMesh(*refinery, 3, 1, 0)->block.slots[8].direction = 40;
    refinery->active = 1;
    firstPart->money = 0;
    CGameObject* crate = CreateObjectOfType(ParDatabase().FindId("Crate"), nullptr, false);
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(refinery->IsReadyForDelivery());
    refinery->DeliverContainer(crate);
    EXPECT_EQ(refinery->GetHeldObject(0), crate);
    EXPECT_EQ(crate->orientation[kDirection], 40);
    EXPECT_EQ(refinery->workState, 3u) << "the unloading animation first";
    EXPECT_FALSE(refinery->IsReadyForDelivery());
    // One call for each of the three frames; the container is counted when the last one has
    // played.
    for (int tick = 0; tick < 3; ++tick)
        refinery->RefineryRoutine();
    EXPECT_EQ(refinery->workState, 0u);
    EXPECT_EQ(refinery->GetHeldObject(0), nullptr) << "the delivered container goes";
    EXPECT_EQ(refinery->refineryContainers, 1);
    // Refining goes on while workState is 0, so a refinery can pay for one container and already
    // accept the next.
    EXPECT_EQ(refinery->refining, 1);
    // Gives up the test's own reference, which kept the crate valid after the refinery had let go
    // of it.
    crate->Release();
    refinery->ReceiveContainers(1); // a second delivery, counted when its animation ends
    for (int tick = 0; tick < 12; ++tick)
        refinery->RefineryRoutine();
    EXPECT_EQ(firstPart->money, 500) << "two containers";
    EXPECT_EQ(refinery->refining, 0);

    // The door: opening to the last frame, closing to the first.
    AnimationFrame(*refinery, 0) = 0;
    EXPECT_TRUE(refinery->IsDoorReady(0));
    refinery->SetDoorRequest(1);
    EXPECT_EQ(refinery->workState, 4u);
    EXPECT_FALSE(refinery->IsDoorReady(1));
    // Frames go 0, 1, 2 in two calls, and reaching the last of the three ends state 4.
    refinery->RefineryRoutine();
    refinery->RefineryRoutine();
    EXPECT_EQ(refinery->workState, 0u);
    EXPECT_TRUE(refinery->IsDoorReady(1));
    // The request stays set after the door has opened; it takes SetDoorRequest(0) to clear it and
    // start closing.
    EXPECT_FALSE(refinery->IsDoorRequestClear());
    refinery->SetDoorRequest(0);
    refinery->RefineryRoutine();
    EXPECT_EQ(AnimationFrame(*refinery, 0), 1);
    refinery->RefineryRoutine();
    EXPECT_EQ(refinery->workState, 0u);
    EXPECT_TRUE(refinery->IsDoorReady(0));
    refinery->active = 0;
    EXPECT_FALSE(refinery->IsDoorReady(0)) << "a building out of work opens nothing";
}

TEST_F(ResourceChain, TransportBasesBookStockAndCallACarrierAtOneLoad)
{
    CBuilding* base = Place("ResBase", firstPart, 20, 20);
    AllCarriersOut();
    base->ReceiveContainers(10);
    // This base plays no animation, so 10 x 250 is booked within the call, both in its stock and
    // in the side's counter 0.
    EXPECT_EQ(base->resources, 2500);
    EXPECT_EQ(firstPart->counters.Word(0), 2500);
    EXPECT_FALSE(WaitsForCarrier(base));
    base->ReceiveContainers(10);
    EXPECT_TRUE(WaitsForCarrier(base)) << "one load of 5000";
    // Asking again with the stock unchanged must not put the base on the waiting list twice.
    base->CheckCarrierRequest();
    EXPECT_EQ(first->waitingForCarrier->GetSize(), 1) << "asked once";

    // A base with container objects plays its animation only while the side sends to its base.
    CBuilding* door = Place("DoorBase", firstPart, 30, 30);
    GiveMesh(*door, 2, 1, 0);
    door->active = 1;
    door->ReceiveContainers(1);
    EXPECT_EQ(door->workState, 3u);
    firstPart->sendingToBase = 0;
    EXPECT_FALSE(door->IsDoorReady(0));
    // More calls than the two frames need, so the zero stock shows that the animation stands still
    // and is not merely slow.
    for (int tick = 0; tick < 5; ++tick)
        door->ResourceTransportBaseRoutine();
    EXPECT_EQ(door->resources, 0);
    firstPart->sendingToBase = 1;
    door->ResourceTransportBaseRoutine();
    door->ResourceTransportBaseRoutine();
    EXPECT_EQ(door->workState, 0u);
    EXPECT_EQ(door->resources, 250);
    door->ReceiveContainers(1);
    door->ResourceTransportBaseRoutine();
    door->ResourceTransportBaseRoutine();
    EXPECT_EQ(door->resources, 500);
    // Asks with 500 in stock, while the first base did not at 2500: the load that calls a carrier
    // depends on the building type.
    EXPECT_TRUE(WaitsForCarrier(door));
}

TEST_F(ResourceChain, MineWithTransportBaseStocksAndFollowsTheSendingSwitch)
{
    AllCarriersOut();
    DetailGrid.At(40, 40) = 8;
    CBuilding* mine = Digging("MineBase", 40, 40);
    for (int tick = 0; tick < 10; ++tick)
        mine->Tick(0);
    EXPECT_EQ(mine->resources, 250);
    EXPECT_EQ(mine->workState, 2u) << "the one cell is empty";
    // Unlike OreMine and MineRefinery, which switch themselves off when dry, it keeps its power
    // because it still has stock to send.
    EXPECT_EQ(mine->powerSwitch, 1u) << "this mine stays on";
    EXPECT_EQ(Talks(22), 1);

    mine->SetSendingToBase(0);
    EXPECT_EQ(mine->powerSwitch, 0u);
    // Must be in place before sending is switched on again, since that call repeats the search and
    // restarts the digging.
    DetailGrid.At(41, 41) = 8;
    mine->SetSendingToBase(1);
    EXPECT_EQ(mine->workState, 1u) << "resources found again";
    EXPECT_EQ(mine->powerSwitch, 1u);
    // Shortens the wait to a single tick.
    mine->workCounter = 1;
    mine->Tick(0);
    EXPECT_EQ(mine->resources, 500);
    EXPECT_TRUE(WaitsForCarrier(mine));
    CBuilding* other = Place("Refinery", firstPart, 10, 10);
    other->SetSendingToBase(0);
    EXPECT_EQ(other->powerSwitch, 1u) << "only transport bases follow the switch";
}

TEST_F(ResourceChain, StationStockDispatchesALoad)
{
    CBuilding* station = Place("ShuttleStation", firstPart, 20, 20);
    for (int shipment = 0; shipment < 4; ++shipment)
        station->AddStock(100);
    EXPECT_EQ(station->resources, 400);
    EXPECT_EQ(firstPart->counters.Word(0), 400);
    EXPECT_EQ(station->carrierObject, nullptr) << "below one load";
    // 400 + 600 reaches one load of 1000. AddStock creates the carrier and loads it within the
    // call; no Tick is needed.
    station->AddStock(600);
    auto* carrier = dynamic_cast<CActive2040101*>(station->carrierObject);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->GetTypeId(), ParDatabase().FindId("Shuttle"));
    EXPECT_EQ(carrier->load, 1000) << "the station's own carrier docks and takes one load";
    EXPECT_EQ(station->resources, 0);
    EXPECT_EQ(station->loadReserved, 0);
    EXPECT_EQ(station->workState, 16u);
    station->AddStock(1000);
    EXPECT_EQ(station->carrierObject, carrier) << "one carrier at a time";
    EXPECT_EQ(carrier->load, 1000);
    // The carrier is still full, so the new load is set aside in the station until TakeLoad
    // collects it and clears both stock and reservation.
    EXPECT_EQ(station->loadReserved, 1000);
    EXPECT_EQ(station->TakeLoad(), 1000);
    EXPECT_EQ(station->resources, 0);
    EXPECT_EQ(station->loadReserved, 0);
    station->resources = 300;
    EXPECT_EQ(station->TakeLoad(), 300) << "less than a load: what there is";
    EXPECT_EQ(station->resources, 0);

    CBuilding* hatch = Place("HatchStation", firstPart, 30, 30);
    GiveMesh(*hatch, 3, 1, 0)->block.slots[8].direction = 9;
    // 1200 covers one load, so the station puts out a crate and starts opening the hatch, state
    // 23.
    hatch->AddStock(1200);
    CGameObject* crate = hatch->GetHeldObject(0);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->orientation[kDirection], 9);
    EXPECT_EQ(hatch->workState, 23u);
    EXPECT_FALSE(hatch->IsReadyForCarrier());
    // Jumps to the last of the three frames instead of ticking through the opening.
    AnimationFrame(*hatch, 0) = 2;
    EXPECT_TRUE(hatch->IsReadyForCarrier()) << "hatch open";
    int32_t amount = 0;
    CGameObject* taken = hatch->TakeLoadWithContainer(amount);
    EXPECT_EQ(taken, crate);
    EXPECT_EQ(amount, 1000);
    EXPECT_EQ(hatch->resources, 200);
    EXPECT_EQ(hatch->workState, 24u);
    EXPECT_EQ(crate->orientation[kDirection], 0);
    taken->Release();
    // The remaining 200 are less than a load and have no crate. The amount is still handed over,
    // so a caller must read it even when the returned pointer is null.
    taken = hatch->TakeLoadWithContainer(amount);
    EXPECT_EQ(taken, nullptr);
    EXPECT_EQ(amount, 200);
    EXPECT_EQ(hatch->resources, 0);

    CBuilding* plain = Place("Station", firstPart, 40, 40);
    first->moneySentToOrbit = 1200;
    // 5000 - 1200. Once more than 5000 has been sent, the need stops at 0 and does not turn
    // negative.
    EXPECT_EQ(plain->GetOrbitMoneyNeeded(), 3800);
    first->moneySentToOrbit = 6000;
    EXPECT_EQ(plain->GetOrbitMoneyNeeded(), 0);
}

TEST_F(ResourceChain, TransporterLoadsTakeTheDepositFirst)
{
    struct Case
    {
        int32_t deposited, resources, taken, depositLeft, resourcesLeft;
    };
    // A load is at most 500, from the deposit first and the stock after it. In the third case the
    // deposit gives all its 200 and the stock the other 300, leaving 700.
    const Case cases[] = {{600, 0, 500, 100, 0}, {200, 100, 300, 0, 0}, {200, 1000, 500, 0, 700}, {0, 0, 0, 0, 0}};
    CBuilding* base = Place("MineBase", firstPart, 20, 20);
    int32_t spent = 0;
    for (const Case& c : cases) {
        base->depositedMoney = c.deposited;
        base->resources = c.resources;
        EXPECT_EQ(base->TakeTransportLoad(), c.taken) << c.deposited << "/" << c.resources;
        EXPECT_EQ(base->depositedMoney, c.depositLeft);
        EXPECT_EQ(base->resources, c.resourcesLeft);
        spent += c.taken;
        // The counters add up over the cases: 500, 800, 1300 and, as the last case takes nothing,
        // 1300 again.
        EXPECT_EQ(firstPart->counters.Word(4), spent);
        EXPECT_EQ(firstPart->counters.Word(14), spent);
    }
    EXPECT_EQ(firstPart->money, 0) << "the counters only";
}

TEST_F(ResourceChain, DockPointsAndCellsByType)
{
    CBuilding* refinery = Place("DoorRefinery", firstPart, 20, 20);
    // Coordinates are unsigned 16-bit, so -300 is stored as 65236 and adding it wraps round to 300
    // less.
    CMesh* mesh = GiveMesh(*refinery, 1, 1, 0, {{20, CPoint3{0, uint16_t(-300), 0}}, {21, CPoint3{300, 0, 0}}});
    mesh->block.slots[20].direction = 200;
    CPoint3 point;
    int32_t direction = 0;
    refinery->GetDockPoint(point, direction);
    // The result is 264, not 8, so a caller that needs a heading within one turn has to wrap it.
    EXPECT_EQ(direction, 200 + 64) << "not wrapped";
    EXPECT_EQ(point.x, refinery->position.x);
    EXPECT_EQ(point.y, uint16_t(refinery->position.y - 300));
    refinery->GetTransportPoint(point, direction);
    EXPECT_EQ(point, refinery->position) << "no transport slot";

    int32_t cells[4];
    // The four values are two cells of two coordinates each; -1 marks a cell that is not there.
    GetDockCells(*refinery, 20, 20, 64, cells[0], cells[1], cells[2], cells[3]);
    EXPECT_NE(cells[0], -1);
    EXPECT_NE(cells[2], -1);
    EXPECT_FALSE(cells[0] == cells[2] && cells[1] == cells[3]) << "two cells";

    // Has the same two mesh slots as the refinery above, so the missing cells come from the
    // building type and not from the mesh.
    CBuilding* mine = Place("Mine", firstPart, 30, 30);
    GiveMesh(*mine, 1, 1, 0, {{20, CPoint3{0, 300, 0}}, {21, CPoint3{300, 0, 0}}});
    GetDockCells(*mine, 30, 30, 0, cells[0], cells[1], cells[2], cells[3]);
    EXPECT_EQ(std::vector<int32_t>(cells, cells + 4), std::vector<int32_t>(4, -1)) << "no dock bits";

    CBuilding* factory = Place("Factory", firstPart, 40, 40);
    GiveMesh(*factory, 1, 1, 0, {{47, CPoint3{0, 300, 0}}});
    GetDockCells(*factory, 40, 40, 64, cells[0], cells[1], cells[2], cells[3]);
    EXPECT_NE(cells[0], -1);
    // One dock slot gives one cell, and the second pair stays at -1.
    EXPECT_EQ(cells[2], -1);
    CBuilding* depot = Place("Depot", firstPart, 50, 50);
    GiveMesh(*depot, 1, 1, 0, {{47, CPoint3{0, 300, 0}}});
    GetDockCells(*depot, 50, 50, 64, cells[0], cells[1], cells[2], cells[3]);
    EXPECT_EQ(cells[0], -1) << "a transport centre docks at slot 48 only";
}

} // namespace resource_chain_test
