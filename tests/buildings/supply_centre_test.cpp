// The supply centre: request order, waiting silos, waiting times, load planning, the demand test, dispatching
// a supplier and buying ammunition directly.
#include "buildings/building.h"
#include "fixtures/weapon_fixture.h"
#include "objectclasses/supply_vehicle_services.h"
#include "objectclasses/weapon.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "vehicles/sapper_vehicle.h"
#include "vehicles/supply_transporter.h"
#include "vehicles/vehicle_stock_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace supply_centre_test {

// Runs the supply centre against small invented types, so that each expected load and price can be
// worked out by hand. Set-up gives the side 1000 money, the right to make "Round" and one centre
// at (10, 10). The helpers then supply customers (armed units, stock vehicles) and suppliers
// (haulers). Tests file requests, plan or dispatch them, and compare the queues, the deliveries
// and the money left.
class SupplyCentre : public WeaponTest
{
protected:
    // The numbers behind most expectations: a round costs 10 and takes 2 load units, a rocket 50
    // and 5, a crate 3 and 1. A rifle holding 2 of its 6 rounds therefore needs 4 rounds, which is
    // 8 load units and 40 money. Changing a price or a load here shifts the totals in nearly every
    // test below.
    std::string ExtraTypes() const override
    {
        std::string s;
        // Ammunition: price in word 4, load units in word 23 (word 21 for stock).
        s += "class 1 5\n";
        s += "record \"Round\"\n" + ParTypeWords(0x10401, 36, "Meshes\\Round", {{4, "10"}, {23, "2"}});
        s += "class 1 5\n";
        s += "record \"Rocket\"\n" + ParTypeWords(0x10401, 36, "Meshes\\Rocket", {{4, "50"}, {23, "5"}});
        s += "class 1 5\n";
        s += "record \"Crate\"\n" + ParTypeWords(0x10401, 36, "Meshes\\Crate", {{4, "3"}, {21, "1"}});
        // A supplied weapon of six rounds firing "Round".
        s += "class 1 2\n";
        // The quoted name must match the "Round" record above, since it ties the rifle to the
        // ammunition that is planned and paid for.
        s += "record \"Rifle\"\n" + ParTypeWords(0x102, 37, "Meshes\\Gun",
                                                 {{4, "100"},
                                                  {14, "6"},
                                                  {15, "1"},
                                                  {16, "1"},
                                                  {17, "8"},
                                                  {18, "4"},
                                                  {19, "8"},
                                                  {20, "5"},
                                                  {23, "2"},
                                                  {24, "\"Round\""},
                                                  {26, "5"},
                                                  {28, "5"},
                                                  {29, "3"},
                                                  {30, "1"},
                                                  {31, "10"},
                                                  {32, "1"},
                                                  {34, "6"}});
        s += "class 1 4\n";
        s += "record \"Centre\"\n" + ParTypeWords(0x10101, 82, "Meshes\\Centre", {{14, "500"}, {31, "8"}});
        // Unlike "Centre", this building names a missile, "Rocket". Set-up does not allow that
        // type, so the silo test can begin with a request that has to wait.
        s += "record \"Pad\"\n" +
             ParTypeWords(0x10101, 82, "Meshes\\Pad", {{14, "500"}, {31, "20"}, {69, "\"Rocket\""}});
        s += "class 1 1\n";
        s += "record \"Hauler\"\n" + ParTypeWords(0x1C00101, 54, "Meshes\\Hauler", {{14, "100"}, {49, "20"}});
        s += "record \"Truck\"\n" +
             ParTypeWords(0x8C00101, 59, "Meshes\\Truck", {{14, "100"}, {50, "\"Crate\""}, {52, "10"}});
        return s;
    }

    void SetUp() override
    {
        // The base set-up comes first because firstPart is used straight after it. Only "Round" is
        // allowed here; a test that needs "Rocket" allows it itself.
        WeaponTest::SetUp();
        Allow("Round", 5);
        firstPart->SetMoney(1000);
        centre = MakeBuilding("Centre", 10, 10);
    }
    void TearDown() override
    {
        // Vehicles go before the buildings, so a hauler is detached while the centre it calls home
        // still exists. The base tear-down comes last, after everything made here has been
        // released.
        for (std::vector<CVehicle*>* list : {&sappers, &haulers}) {
            for (CVehicle* vehicle : *list) {
                vehicle->Detach();
                // A test may already have taken a vehicle off the map, so the removal depends on
                // the flag.
                if (vehicle->flags & kGameObjectOnMap)
                    vehicle->RemoveFromMap(1);
                vehicle->Release();
            }
            list->clear();
        }
        for (CBuilding* building : buildings) {
            building->Detach();
            building->Release();
        }
        buildings.clear();
        WeaponTest::TearDown();
    }

    // Puts together a working building by hand: type, owner, cell, then the active mark. The
    // qualified MoveToCell call runs the CMapObject version and passes over any override. The
    // building is recorded for TearDown, so callers must not release it.
    CBuilding* MakeBuilding(const char* type, int x, int y)
    {
        auto* building = new CBuilding;
        building->flags |= kGameObjectInitialized;
        EXPECT_TRUE(building->InitFromType(Id(type))) << type;
        building->SetPlayer(firstPart);
        building->InitForPlayer(-1);
        building->CMapObject::MoveToCell(x, y, 0, 64, 1);
        building->active = 1;
        buildings.push_back(building);
        return building;
    }

    // A unit with rifles in the given equipment slots, each holding `rounds` of six.
    CArmedActive* Rifled(int x, int y, std::vector<int32_t> slots, int32_t rounds, uint32_t classId = 0xC00101)
    {
        // The slots are equipment indexes. Planned items use a different numbering: a rifle
        // mounted at index 2 shows up in a plan with slot 4, while index 0 stays 0.
        CArmedActive* unit = PlaceArmed("Scout", firstPart, x, y, classId);
        for (int32_t slot : slots)
            MountWeapon(unit, "Rifle", slot)->SetAmmunition(rounds);
        return unit;
    }

    // A real vehicle that keeps a stock ("Truck": ten crates), holding `load` of them and a rifle in `slot`
    // with `rounds` of six.
    CVehicle8C00101* Sapper(int x, int y, int32_t load, int32_t slot, int32_t rounds)
    {
        auto* sapper = new CVehicle8C00101;
        sapper->flags |= kGameObjectInitialized | kGameObjectInPlay;
        EXPECT_TRUE(sapper->InitFromType(Id("Truck")));
        sapper->SetPlayer(firstPart);
        sapper->InitForPlayer(-1);
        sapper->CMapObject::MoveToCell(x, y, 0, 0, 1);
        sapper->position.z = uint16_t(2048 + 64);
        sappers.push_back(sapper);
        // The full load is checked before it is overwritten, because the tests count missing stock
        // from ten: a load of 7 means three crates to deliver.
        EXPECT_EQ(sapper->load, 10) << "a new one comes full";
        sapper->load = load;
        MountWeapon(sapper, "Rifle", slot)->SetAmmunition(rounds);
        return sapper;
    }

    // A supply transporter ("Hauler": capacity 20) made as the game makes one, with its home centre.
    CVehicle1C00101* Hauler(int x, int y, CBuilding* home)
    {
        // CreateObjectOfType answers a general object, so the cast also checks that the type makes
        // a supply transporter. EXPECT_NE does not end the function, hence the separate null test.
        // The hauler is recorded before it is placed, so TearDown reaches it even if a later check
        // fails.
        auto* hauler = dynamic_cast<CVehicle1C00101*>(CreateObjectOfType(Id("Hauler"), firstPart, true));
        EXPECT_NE(hauler, nullptr);
        if (!hauler)
            return nullptr;
        haulers.push_back(hauler);
        hauler->CMapObject::MoveToCell(x, y, 0, 64, 1);
        // Setting the home also enrols the hauler with the centre, whose supplierCapacity then
        // shows this type's 20.
        EXPECT_EQ(hauler->SetHome(home), 1);
        return hauler;
    }

    // Builds a request outside the centre's queues, so planning and waiting times can be tested
    // without filing anything. The object's reference is taken here by hand, on behalf of the
    // request.
    CSupplyRequest Request(CGameObject* object)
    {
        CSupplyRequest request;
        object->AddRef();
        request.object = object;
        return request;
    }

    // Turns a queue into plain object pointers, so that its whole order can be compared in one
    // expectation.
    std::vector<CGameObject*> Order(const CSupplyRequestArray& requests)
    {
        std::vector<CGameObject*> out;
        for (const CSupplyRequest& request : requests)
            out.push_back(dynamic_cast<CGameObject*>(request.object));
        return out;
    }

    // Also listed in buildings, which is where TearDown releases it.
    CBuilding* centre = nullptr;
    std::vector<CBuilding*> buildings;
    std::vector<CVehicle*> sappers;
    std::vector<CVehicle*> haulers;
};

// AddSupplyRequest answers the index at which the request stands. The queue grows as [a], [a, b],
// [c, a, b], [c, d, a, b]. The tick does not decide the place: b carries 50 and a carries 100, yet
// b is filed behind a.
TEST_F(SupplyCentre, RequestsAreKeptInServiceOrder)
{
    CArmedActive* a = Rifled(12, 10, {0}, 0);
    CArmedActive* b = Rifled(13, 10, {0}, 0);
    CArmedActive* c = Rifled(14, 10, {0}, 0);
    CArmedActive* d = Rifled(15, 10, {0}, 0);
    EXPECT_EQ(centre->AddSupplyRequest(a, 100, 0), 0);
    EXPECT_EQ(centre->AddSupplyRequest(b, 50, 0), 1) << "without a priority by arrival";
    EXPECT_EQ(centre->AddSupplyRequest(c, 200, 1), 0) << "a priority goes before every request without one";
    EXPECT_EQ(centre->AddSupplyRequest(d, 210, 1), 1) << "but after earlier priority requests";
    EXPECT_EQ(Order(centre->supplyRequests), (std::vector<CGameObject*>{c, d, a, b}));
    // Neither the newer tick nor the priority moves a: it stays at index 2, and the queue does not
    // grow.
    EXPECT_EQ(centre->AddSupplyRequest(a, 999, 1), 2) << "an object with a request keeps it";
    EXPECT_EQ(centre->supplyRequests.GetSize(), 4);
    EXPECT_TRUE(centre->HasSupplyRequest(b));

    // A request put back after a failed delivery is filed by the same order.
    centre->RequeueRequestInService(nullptr, Rifled(16, 10, {0}, 0), 0);
    EXPECT_EQ(centre->supplyRequests.GetSize(), 5);
    EXPECT_EQ(Order(centre->supplyRequests)[2], a);
}

TEST_F(SupplyCentre, SilosWaitUntilTheirMissileCanBeMade)
{
    CBuilding* pad = MakeBuilding("Pad", 14, 10);
    // In this state the silo wants a missile. As "Rocket" is not allowed yet, the request goes to
    // supplyRequestsWaiting and not to the service queue; HasSupplyRequest looks in both.
    pad->workState = 13;
    EXPECT_EQ(centre->AddSupplyRequest(pad, 0, 0), 0);
    EXPECT_EQ(centre->supplyRequests.GetSize(), 0);
    ASSERT_EQ(centre->supplyRequestsWaiting.GetSize(), 1);
    EXPECT_TRUE(centre->HasSupplyRequest(pad));

    centre->OnResearchChanged();
    EXPECT_EQ(centre->supplyRequestsWaiting.GetSize(), 1) << "still not available";
    Allow("Rocket", 5);
    // OnResearchChanged goes through the waiting requests again and moves those whose missile has
    // become available into the service queue.
    centre->OnResearchChanged();
    EXPECT_EQ(centre->supplyRequestsWaiting.GetSize(), 0);
    ASSERT_EQ(centre->supplyRequests.GetSize(), 1);

    // Planned: one missile of the available type.
    std::vector<SupplyDeliveryItem> items;
    int32_t load = 0, cost = 0;
    // The answer tells how far the plan got: 3 when everything needed is planned, 2 when part of
    // it is, 1 when nothing is needed, and 0 when something is needed but nothing could be
    // planned. The items, load and cost are filled in afresh by each call.
    EXPECT_EQ(centre->PlanSupplyLoad(centre->supplyRequests[0], 20, 1000, items, load, cost), 3);
    ASSERT_EQ(items.size(), 1u);
    // Slot -1 marks a delivery that goes to no weapon slot; a vehicle's stock is planned under the
    // same value.
    EXPECT_EQ(items[0].slot, -1);
    EXPECT_EQ(items[0].typeId, Id("Rocket"));
    EXPECT_EQ(load, 5);
    EXPECT_EQ(cost, 50);
    // One rocket needs 5 load units and 50 money, so a capacity of 4 fails on the load and 49
    // money fails on the price.
    EXPECT_EQ(centre->PlanSupplyLoad(centre->supplyRequests[0], 4, 1000, items, load, cost), 0);
    EXPECT_EQ(centre->PlanSupplyLoad(centre->supplyRequests[0], 20, 49, items, load, cost), 0);
    pad->workState = 10;
    EXPECT_EQ(centre->PlanSupplyLoad(centre->supplyRequests[0], 20, 1000, items, load, cost), 1) << "loaded";

    pad->ReceiveMissile(Id("Rocket"));
    EXPECT_EQ(pad->workState, 41u);
    EXPECT_EQ(pad->workCounter, 90);
}

TEST_F(SupplyCentre, WaitingTimeByResponseKindAndDistance)
{
    // Nine cells are 9 x 256 = 2304, under the 2560 from which distance begins to count, so this
    // unit gets the bare base times.
    CArmedActive* near = Rifled(19, 10, {0}, 0); // 9 cells away
    CArmedActive* far = Rifled(60, 10, {0}, 0);
    CSupplyRequest request = Request(near);
    // Rows follow suppliersResponse and columns the request kind; both a higher row and a higher
    // column shorten the wait.
    const int32_t bases[3][3] = {{350, 300, 250}, {250, 200, 150}, {80, 60, 40}};
    for (uint8_t response = 0; response < 3; ++response)
        for (int32_t kind = 0; kind < 3; ++kind) {
            centre->suppliersResponse = response;
            request.kind = kind;
            EXPECT_EQ(centre->GetRequestWaitTime(request), uint32_t(bases[response][kind])) << int(response) << kind;
        }
    request.priority = 1;
    EXPECT_EQ(centre->GetRequestWaitTime(request), 40u);

    // 50 cells: d = 12800; slow, kind 0: 350 + 100 + (12800 - 2560) x 300 / 62976.
    CSupplyRequest distant = Request(far);
    centre->suppliersResponse = 0;
    // The division is in whole numbers: 10240 x 300 / 62976 gives 48, so the wait is 498. The
    // divisor is 65536 - 2560, the span over which the distance share grows.
    EXPECT_EQ(centre->GetRequestWaitTime(distant), uint32_t(350 + 100 + 10240 * 300 / 62976));
    distant.priority = 1;
    // A priority request starts from 40 whatever the response, as this slow centre shows. Its
    // distance share is smaller too: 40 + 60 + 13 = 113.
    EXPECT_EQ(centre->GetRequestWaitTime(distant), uint32_t(40 + 60 + 10240 * 80 / 62976));

    // A saved game may hold any response byte and kind: the nearest row answers.
    request.priority = 0;
    centre->suppliersResponse = 200;
    request.kind = -7;
    EXPECT_EQ(centre->GetRequestWaitTime(request), 80u);
    request.kind = 1 << 30;
    EXPECT_EQ(centre->GetRequestWaitTime(request), 40u);
}

TEST_F(SupplyCentre, PlanningFillsSlotsWithinCapacityAndMoney)
{
    CArmedActive* unit = Rifled(12, 10, {0, 2}, 2); // two rifles missing 4 rounds each: load 8, cost 40 each
    // -1 tells a vehicle without stock from one whose stock has run down to 0.
    EXPECT_EQ(GetVehicleStock(*unit), -1) << "it keeps no stock";
    CSupplyRequest request = Request(unit);
    std::vector<SupplyDeliveryItem> items;
    int32_t load = 0, cost = 0;
    EXPECT_EQ(centre->PlanSupplyLoad(request, 20, 1000, items, load, cost), 3);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].slot, 0);
    EXPECT_EQ(items[1].slot, 4);
    EXPECT_EQ(items[1].count, 4);
    EXPECT_EQ(items[1].typeId, Id("Round"));
    EXPECT_EQ(load, 16);
    EXPECT_EQ(cost, 80);
    // A slot is planned whole or not at all. After the first rifle's 8 units, 2 remain, which
    // would carry one round, but the second rifle's 4 rounds are left out. In the same way 79
    // money leaves 39, enough for three rounds, and still buys none.
    EXPECT_EQ(centre->PlanSupplyLoad(request, 10, 1000, items, load, cost), 2) << "the second does not fit";
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(centre->PlanSupplyLoad(request, 20, 79, items, load, cost), 2) << "nor can it be paid";
    EXPECT_EQ(centre->PlanSupplyLoad(request, 7, 1000, items, load, cost), 0) << "needed, nothing planned";
    // Served slots are noted by slot code, not by equipment index. With slot 0 passed over, the
    // other rifle's 8 units fit into 10 and the plan counts as complete.
    request.servedSlots.Add(0);
    EXPECT_EQ(centre->PlanSupplyLoad(request, 10, 1000, items, load, cost), 3) << "a served slot is not planned";
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].slot, 4);

    CSupplyRequest full = Request(Rifled(13, 10, {1}, 6));
    EXPECT_EQ(centre->PlanSupplyLoad(full, 20, 1000, items, load, cost), 1) << "nothing needed";

    // A vehicle with stock: the missing stock first.
    CVehicle8C00101* truck = Sapper(14, 10, 7, 0, 5);
    ASSERT_EQ(GetVehicleStock(*truck), 7);
    CSupplyRequest stocked = Request(truck);
    EXPECT_EQ(centre->PlanSupplyLoad(stocked, 20, 1000, items, load, cost), 3);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].slot, -1);
    EXPECT_EQ(items[0].typeId, Id("Crate"));
    EXPECT_EQ(items[0].count, 3);
    EXPECT_EQ(load, 3 + 2);
    EXPECT_EQ(cost, 9 + 10);
    // The rifle's single round would fit into 2 units, but the stock comes first, and when it does
    // not fit nothing after it is planned.
    EXPECT_EQ(centre->PlanSupplyLoad(stocked, 2, 1000, items, load, cost), 0) << "the stock does not fit";
}

TEST_F(SupplyCentre, DemandCountsLoadUnitsAgainstACapacity)
{
    CArmedActive* a = Rifled(12, 10, {0}, 2); // 8 units
    CArmedActive* b = Rifled(13, 10, {0}, 2);
    CArmedActive* c = Rifled(14, 10, {0}, 4); // 4 units
    centre->AddSupplyRequest(a, 0, 0);
    centre->AddSupplyRequest(b, 0, 0);
    // The demand is measured against supplierCapacity, which has no value to compare with until a
    // hauler has joined.
    EXPECT_FALSE(centre->IsDemandEnough()) << "no supplier ever joined";
    CVehicle1C00101* hauler = Hauler(11, 11, centre);
    EXPECT_EQ(centre->supplierCapacity, 20);
    EXPECT_FALSE(centre->IsDemandEnough()) << "16 of 20";
    centre->AddSupplyRequest(c, 0, 0);
    // Reaching the capacity exactly is enough: 8 + 8 + 4 = 20.
    EXPECT_TRUE(centre->IsDemandEnough());
    EXPECT_TRUE(centre->CanLoadSupplier(*hauler));

    int32_t total = 0, idle = 0;
    centre->CountSuppliers(total, idle);
    EXPECT_EQ(total, 1);
    EXPECT_EQ(idle, 1);
    EXPECT_EQ(centre->FindNearestIdleSupplier(), hauler);
    centre->DispatchSupplier(*hauler);
    EXPECT_EQ(centre->FindNearestIdleSupplier(), nullptr) << "loaded, it is no longer idle";
    centre->RemoveSupplier(hauler);
    EXPECT_EQ(centre->suppliers, nullptr) << "the list goes with its last supplier";
}

// Whether the centre leaves the game or its owner, each supplier still alive hears that it lost its home.
TEST_F(SupplyCentre, SuppliersLoseTheirHomeWhenTheCentreGoes)
{
    for (bool removed : {true, false}) {
        SCOPED_TRACE(removed ? "removed" : "handed over");
        CBuilding* home = MakeBuilding("Centre", removed ? 20 : 30, 20);
        // Each round has its own centre and its own cells, so what the first leaves behind cannot
        // affect the second.
        const int x = removed ? 21 : 31;
        CVehicle1C00101* first = Hauler(x, 21, home);
        CVehicle1C00101* second = Hauler(x + 1, 21, home);
        CVehicle1C00101* gone = Hauler(x + 2, 21, home);
        gone->flags &= ~kGameObjectInitialized; // no longer alive
        if (removed)
            home->RemoveFromMap(1);
        else
            home->ChangePlayer(secondPart);
        EXPECT_EQ(first->GetHome(), nullptr);
        EXPECT_EQ(second->GetHome(), nullptr);
        EXPECT_EQ(gone->GetHome(), home) << "one no longer alive hears nothing";
        EXPECT_EQ(home->suppliers, nullptr);
        // Set again so that TearDown handles this hauler like the others.
        gone->flags |= kGameObjectInitialized;
    }
}

TEST_F(SupplyCentre, DispatchPaysPlansAndKeepsWhatIsLeft)
{
    CVehicle1C00101* hauler = Hauler(11, 11, centre);
    CArmedActive* a = Rifled(12, 10, {0, 2}, 2); // 16 units, 80 money
    CArmedActive* b = Rifled(13, 10, {0}, 2);    // 8 units, 40 money
    CArmedActive* lower = Rifled(14, 10, {0}, 2);
    // This bit puts the unit on the lower layer. Its request has priority and stands first, which
    // shows that a customer passed over does not hold up those behind it.
    lower->position.z = uint16_t(lower->position.z | (1 << 13));
    CArmedActive* foreign = Rifled(15, 10, {0}, 2);
    centre->AddSupplyRequest(lower, 0, 1);
    centre->AddSupplyRequest(a, 0, 0);
    centre->AddSupplyRequest(foreign, 0, 0);
    centre->AddSupplyRequest(b, 0, 0);
    // The owner changes only after filing, so the request enters the queue normally and it is the
    // dispatch that has to notice and drop it.
    foreign->SetPlayer(secondPart);

    // The queue is lower, a, foreign, b. The first is passed over but kept, a takes 16 of the 20
    // units, foreign is dropped, and b needs 8 where 4 remain, so it stays for a later loading.
    centre->DispatchSupplier(*hauler); // capacity 20
    EXPECT_EQ(centre->workCounter, 1);
    ASSERT_EQ(hauler->deliveries.GetSize(), 1) << "b does not fit beside a; the lower layer is skipped";
    EXPECT_EQ(hauler->deliveries[0].target, a);
    EXPECT_EQ(hauler->deliveries[0].records.items.size(), 2u);
    EXPECT_EQ(hauler->usedCapacity, 16);
    EXPECT_EQ(hauler->GetCurrentTarget(), a) << "it set off";
    // Ammunition is paid for at loading, before anything has been handed over.
    EXPECT_EQ(firstPart->GetMoney(), 1000 - 80);
    EXPECT_EQ(Order(centre->supplyRequests), (std::vector<CGameObject*>{lower, b})) << "a served, foreign dropped";
    // A planned request moves to requestsInService together with its supplier;
    // RequeueRequestInService and RemoveRequestInService later look it up by that pair.
    ASSERT_EQ(centre->requestsInService.GetSize(), 1);
    EXPECT_EQ(centre->requestsInService[0].object, a);
    EXPECT_EQ(centre->requestsInService[0].supplier, hauler);
}

TEST_F(SupplyCentre, DispatchServesPartsAndTheRestOnTheNextLoading)
{
    CVehicle1C00101* hauler = Hauler(11, 11, centre);
    CArmedActive* a = Rifled(12, 10, {0, 2}, 2); // 16 units
    CArmedActive* b = Rifled(13, 10, {0}, 4);    // 4 units
    CArmedActive* c = Rifled(14, 10, {0}, 4);
    centre->AddSupplyRequest(a, 0, 0);
    centre->AddSupplyRequest(b, 0, 0);
    centre->AddSupplyRequest(c, 0, 0);
    firstPart->SetMoney(50);

    // Money for one rifle of a only: planned in part, its slot noted, the request stays; b and c cannot be
    // paid with the 10 left.
    centre->DispatchSupplier(*hauler);
    ASSERT_EQ(hauler->deliveries.GetSize(), 1);
    EXPECT_EQ(hauler->deliveries[0].target, a);
    EXPECT_EQ(firstPart->GetMoney(), 10);
    EXPECT_EQ(Order(centre->supplyRequests), (std::vector<CGameObject*>{a, b, c}));
    ASSERT_EQ(centre->supplyRequests[0].servedSlots.GetSize(), 1);
    // The noted slot keeps the next loading from planning the same rifle again while the request
    // is still queued.
    EXPECT_EQ(int32_t(centre->supplyRequests[0].servedSlots[0]), 0);

    // It hands the rounds over; loaded again, it takes only a's other rifle, then b and c, nearest first.
    hauler->DeliverCurrent();
    EXPECT_EQ(dynamic_cast<CWeapon*>(a->equipment[0])->ammunition, 6);
    firstPart->SetMoney(1000);
    centre->DispatchSupplier(*hauler);
    ASSERT_EQ(hauler->deliveries.GetSize(), 3);
    EXPECT_EQ(hauler->deliveries[0].target, a);
    ASSERT_EQ(hauler->deliveries[0].records.items.size(), 1u);
    EXPECT_EQ(hauler->deliveries[0].records.items[0].slotCode, 4);
    EXPECT_EQ(hauler->deliveries[1].target, b);
    EXPECT_EQ(hauler->deliveries[2].target, c);
    EXPECT_EQ(hauler->usedCapacity, 16);
    EXPECT_EQ(firstPart->GetMoney(), 1000 - 40 - 20 - 20);
    EXPECT_TRUE(centre->supplyRequests.GetSize() == 0);

    // A failed delivery comes back as a new request, and is refunded.
    const int32_t inService = centre->requestsInService.GetSize();
    centre->RequeueRequestInService(hauler, a, 77);
    EXPECT_EQ(centre->requestsInService.GetSize(), inService - 1);
    EXPECT_EQ(Order(centre->supplyRequests), (std::vector<CGameObject*>{a}));
    EXPECT_EQ(centre->supplyRequests[0].tick, 77u);
    // Requeuing alone gives no money back. The refund is a separate call, here 4 rounds at 10
    // each, which takes the side from 920 to 960.
    centre->RefundSupply(Id("Round"), 4);
    EXPECT_EQ(firstPart->GetMoney(), 960);
    // Removing ends the service entry without filing a new request, in contrast to requeuing.
    centre->RemoveRequestInService(hauler, b);
    EXPECT_EQ(centre->requestsInService.GetSize(), inService - 2);
}

TEST_F(SupplyCentre, ACentreBuysAmmunitionForItsOwnWeapons)
{
    CWeapon* gun = MountWeapon(centre, "Rifle", 0);
    gun->SetAmmunition(0);
    firstPart->SetMoney(25); // 2.5 rounds
    // A centre buys straight from the side's money, with no supplier involved. Unlike a planned
    // delivery it accepts part of what is missing: 25 money pays for two rounds and leaves 5.
    // Having bought something, it does not join supplyWaiting.
    centre->SendSupplyRequest();
    EXPECT_EQ(gun->ammunition, 2);
    EXPECT_EQ(firstPart->GetMoney(), 5);
    EXPECT_EQ(firstPart->supplyWaiting.GetSize(), 0);
    centre->SendSupplyRequest();
    EXPECT_EQ(gun->ammunition, 2) << "not one round can be paid";
    EXPECT_EQ(FindObject(firstPart->supplyWaiting, centre), 0) << "so it asks for supply";

    firstPart->SetMoney(1000);
    // A low-ammunition notice leads to the same direct purchase: four rounds for 40 money.
    centre->OnAmmunitionLow(gun);
    EXPECT_EQ(gun->ammunition, 6);
    EXPECT_EQ(firstPart->GetMoney(), 960);

    // Direct re-arming of a vehicle at the centre, its stock first.
    CVehicle8C00101* truck = Sapper(12, 10, 4, 1, 3);
    // Six missing crates cost 18 and three missing rounds cost 30, all charged at once without a
    // request or a hauler.
    centre->ResupplyVehicle(*truck);
    EXPECT_EQ(truck->load, 10);
    EXPECT_EQ(GetVehicleStock(*truck), 10);
    EXPECT_EQ(dynamic_cast<CWeapon*>(truck->equipment[1])->ammunition, 6);
    EXPECT_EQ(firstPart->GetMoney(), 960 - 18 - 30);
}

} // namespace supply_centre_test
