/*
 * Checks how a side's part takes orders: queued through QueueOrder and run by the next Update, or
 * run at once through ExecuteCommand and ExecuteGroupCommand. Sides A (number 0, mask 1) and B
 * (number 1, mask 2) share one world. Test units record the codes they receive, so a test can see
 * which orders arrived and in what order. Other tests watch alliances, research, designs, gifts
 * and platoons, mostly to show that an order acts only for the side whose part runs it. Orders are
 * counted references, and whoever creates one must release it.
 */
#include "fixtures/player_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/platoon.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <vector>

namespace order_queue_test {

class Queue : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
        a = CreatePlayer(0, 1, 0, 1, 0, "A");
        b = CreatePlayer(1, 1, 0, 0, 0, "B");
        partA = a->GetWorldPlayer(0);
        partB = b->GetWorldPlayer(0);
    }
    void TearDown() override
    {
        // The units go before the session is taken down, as they belong to its players. made holds
        // one reference for each, so a test must not release a unit it got from Unit.
        for (CTestUnit* unit : made)
            unit->Release();
        SessionTest::TearDown();
    }
    CTestUnit* Unit(CWorldPlayer* part, const char* type = "Tank", uint32_t classId = 0xC00101)
    {
        made.push_back(MakeUnit(part, type, classId));
        return made.back();
    }
    // Takes over the caller's reference and drops it after queueing. The order is used again only
    // at the next Update, so it lives on through the queue.
    void Queue1(CWorldPlayer* part, COrder* order, std::vector<CTestUnit*> units = {})
    {
        CObjectArray list;
        for (CTestUnit* unit : units)
            list.Add(unit);
        part->QueueOrder(order, list);
        order->Release();
    }
    // Runs the order at once without the queue, then releases it. The order must not be used
    // afterwards; a test that still needs it calls ExecuteCommand itself.
    static int32_t Exec(CWorldPlayer* part, COrder* order)
    {
        int32_t result = part->ExecuteCommand(order);
        order->Release();
        return result;
    }
    // Returns an order with one reference that the caller has to release, directly or through
    // Queue1 or Exec. Arguments beyond the sixth are dropped.
    static COrder* Order(uint16_t code, std::vector<uint8_t> args = {}, int32_t value = 0)
    {
        COrder* order = COrder::COrderWithCode(code);
        for (size_t i = 0; i < args.size() && i < 6; ++i)
            order->args[i] = args[i];
        order->value = value;
        return order;
    }

    CPlayer* a = nullptr;
    CPlayer* b = nullptr;
    CWorldPlayer* partA = nullptr;
    CWorldPlayer* partB = nullptr;
    std::vector<CTestUnit*> made;
};

TEST_F(Queue, OrdersRunInArrivalOrderAtTheNextUpdate)
{
    CTestUnit* unit = Unit(partA);
    Queue1(partA, Order(7), {unit});
    Queue1(partA, Order(9), {unit});
    EXPECT_TRUE(unit->ordersReceived.empty()) << "nothing runs when queued";
    EXPECT_EQ(partA->queuePending, 1);
    partA->Update(0);
    EXPECT_EQ(unit->ordersReceived, (std::vector<int32_t>{7, 9}));
    EXPECT_EQ(partA->queuePending, 0);
    EXPECT_TRUE(partA->orderQueue.empty());
}

TEST_F(Queue, OrdersQueuedWhileTheQueueRunsWaitForTheNextTick)
{
    // A unit that queues a follow-up order when it receives one, as a handler might.
    struct CRequeue : CTestUnit
    {
        void ReceiveOrder(COrder* order) override
        {
            CTestUnit::ReceiveOrder(order);
            // Only code 7 leads to a follow-up, so the chain ends after code 8 and the test can
            // tell the two updates apart.
            if (order->code == 7) {
                CObjectArray self;
                self.Add(this);
                COrder* next = COrder::COrderWithCode(8);
                player->QueueOrder(next, self);
                next->Release();
            }
        }
    };
    auto* unit = new CRequeue;
    // This unit does not come from MakeUnit, so the flags that make it count as a live object on
    // the map are set by hand.
    unit->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
    unit->SetPlayer(partA);
    made.push_back(unit);
    Queue1(partA, Order(7), {unit});
    // The first Update runs 7, and the 8 queued meanwhile stays behind. If the queue picked up
    // entries added during its own run, a unit that answers each order with another would keep one
    // update going without end.
    partA->Update(0);
    EXPECT_EQ(unit->ordersReceived, (std::vector<int32_t>{7}));
    partA->Update(0);
    EXPECT_EQ(unit->ordersReceived, (std::vector<int32_t>{7, 8}));
}

TEST_F(Queue, OnlyObjectsStillOfTheSideGetTheOrder)
{
    CTestUnit* stays = Unit(partA);
    CTestUnit* defects = Unit(partA);
    CTestUnit* gone = Unit(partA);
    CTestUnit* failing = Unit(partA);
    CTestUnit* dead = Unit(partA);
    failing->throwOnOrder = true;
    dead->flags = 0;
    CObjectArray list;
    // The failing unit stands first, so its exception comes up before the other units have been
    // served.
    for (CTestUnit* u : {failing, stays, defects, gone, dead})
        list.Add(u);
    COrder* order = Order(12);
    partA->QueueOrder(order, list);
    order->Release();
    EXPECT_EQ(list.GetSize(), 4) << "the caller's list lost its dead entry";
    // These two change after the order was queued with them in the list, so ownership and presence
    // must be checked when the order runs. The dead unit, by contrast, was already dropped on
    // queueing.
    defects->SetPlayer(partB);
    gone->flags &= ~kGameObjectInPlay;
    partA->Update(0);
    EXPECT_EQ(stays->ordersReceived, std::vector<int32_t>{12}) << "a failing object does not stop the others";
    EXPECT_TRUE(defects->ordersReceived.empty());
    EXPECT_TRUE(gone->ordersReceived.empty());
}

TEST_F(Queue, DesignEntriesAndUnknownKinds)
{
    CUnitDesign design;
    // The given number is replaced: the first design becomes number 0, and this is why the edit
    // below, sent with number 0, finds it and changes its chassis.
    design.number = 4; // the side numbers its designs itself
    design.chassis = TypeIdOf("Tank");
    partA->QueueDesignAdded(design);
    design.number = 0;
    design.chassis = TypeIdOf("Truck");
    partA->QueueDesignEdited(design);
    // Adds an entry of a kind that no handler takes. Update has to pass over it, and the design
    // list must show just the two entries before it.
    partA->orderQueue.emplace_back().kind = 3;
    partA->Update(0);
    auto& civil = a->GetTechnology()->designLists[CPlayerTechnology::kCivilDesigns].designs;
    ASSERT_EQ(civil.size(), 1u);
    EXPECT_EQ(civil[0].chassis, TypeIdOf("Truck"));
    EXPECT_EQ(civil[0].number, 0);
}

TEST_F(Queue, SidesSpeakOnlyForThemselves)
{
    // A's queue carries B's declaration of war on A: refused.
    EXPECT_EQ(Exec(partA, Order(285, {1, 0})), 1);
    EXPECT_EQ(b->enemies & 1, 1);
    // The alliance is set up from both ends so that the forged order has something it could break.
    a->AddAllies(2);
    b->AddAllies(1);
    COrder* forged = Order(285, {1, 0});
    partA->ExecuteCommand(forged);
    forged->Release();
    EXPECT_EQ(b->allies, 1) << "B's alliance stands";
    // A now speaks for itself, and one order is enough to change both sides' masks: A holds B's
    // mask 2 as neutral, B holds A's mask 1.
    COrder* own = Order(286, {0, 1});
    partA->ExecuteCommand(own);
    own->Release();
    EXPECT_EQ(a->neutrals, 2);
    EXPECT_EQ(b->neutrals, 1) << "a broken alliance breaks on both sides";
    // Offers and answers: B is a human side, so A's offer waits for B's answer from B's own queue.
    COrder* offer = Order(287, {0, 1});
    partA->ExecuteCommand(offer);
    offer->Release();
    // The request is kept at the receiver and returned as the number of the asking side, here 0;
    // -1 means that none is waiting.
    EXPECT_EQ(b->GetFirstAllianceRequest(), 0);
    COrder* forgedAnswer = Order(288, {0, 1, 0, 1});
    partA->ExecuteCommand(forgedAnswer);
    forgedAnswer->Release();
    EXPECT_EQ(a->allies, 0) << "A cannot accept its own offer for B";
    // The arguments equal those of the forged answer. Only the part that runs the order differs,
    // and that decides whether it counts.
    COrder* answer = Order(288, {0, 1, 0, 1});
    partB->ExecuteCommand(answer);
    answer->Release();
    EXPECT_EQ(a->allies, 2);
    EXPECT_EQ(b->allies, 1);
    EXPECT_EQ(b->GetFirstAllianceRequest(), -1);
    // All three lie outside the sixteen side numbers 0 to 15, so they must be turned away before
    // they are made into a mask.
    for (uint8_t side : {16, 200, 255}) {
        COrder* wild = Order(285, {0, side});
        partA->ExecuteCommand(wild);
        wild->Release();
    }
    EXPECT_EQ(a->allies, 2) << "unknown sides change nothing";
}

TEST_F(Queue, EquipmentOrdersNeedABuildingOfThisSide)
{
    // Records the last slot and value it was given. Both start at -1, which no order here sends,
    // so -1 means that the call never came.
    struct CBuildingStub : CTestUnit
    {
        CBuildingStub() : CTestUnit(0x10101) {}
        void ChangeEquipment(int32_t, int32_t slot, int32_t, int32_t) override { changed = slot; }
        void ApplyEquipmentValue(int32_t value) override { applied = value; }
        int32_t changed = -1, applied = -1;
    };
    auto* own = new CBuildingStub;
    auto* foreign = new CBuildingStub;
    for (CBuildingStub* building : {own, foreign})
        building->flags |= kGameObjectInitialized | kGameObjectInPlay | kGameObjectOnMap;
    own->SetPlayer(partA);
    foreign->SetPlayer(partB);
    CTestUnit* vehicle = Unit(partA);
    // One building of the own side, one of the other side, a vehicle and no target at all. Each
    // gets both orders, and the first one returns 1 every time, also where nothing is changed.
    for (CGameObject* target : {static_cast<CGameObject*>(own), static_cast<CGameObject*>(foreign),
                                static_cast<CGameObject*>(vehicle), static_cast<CGameObject*>(nullptr)}) {
        COrder* change = Order(283, {1, 2});
        change->SetTarget(target);
        EXPECT_EQ(partA->ExecuteCommand(change), 1);
        change->Release();
        COrder* value = Order(284, {}, 77);
        value->SetTarget(target);
        partA->ExecuteCommand(value);
        value->Release();
    }
    EXPECT_EQ(own->changed, 2);
    EXPECT_EQ(own->applied, 77);
    EXPECT_EQ(foreign->changed, -1) << "another side's building";
    EXPECT_EQ(foreign->applied, -1);
    own->Release();
    foreign->Release();
}

TEST_F(Queue, ResearchWorldAndCodeRanges)
{
    // Negative and too large research numbers must not reach the queue. Number 1 is accepted
    // further down while 2 is refused, so the check is tried right at its edge.
    for (int32_t research : {-1, 2, 1 << 30})
        Exec(partA, Order(278, {}, research));
    EXPECT_TRUE(a->researchQueue.items.empty());
    COrder* valid = Order(278, {}, 1);
    partA->ExecuteCommand(valid);
    valid->Release();
    ASSERT_EQ(a->researchQueue.items.size(), 1u);
    COrder* cancel = Order(294, {9});
    partA->ExecuteCommand(cancel);
    cancel->Release();
    // Here 0 means that the code is not one for this function, unlike the 1 that a refused order
    // returns. The group function answers the same way when it is given code 278, which belongs to
    // the side.
    EXPECT_EQ(Exec(partA, Order(295)), 0);
    EXPECT_EQ(Exec(partA, Order(277)), 0) << "a group code";
    CObjectArray none;
    COrder* side = Order(278);
    EXPECT_EQ(partA->ExecuteGroupCommand(side, none), 0);
    side->Release();
}

TEST_F(Queue, GiftsOfUnitsRespectTheReceiversLimit)
{
    a->AddAllies(2);
    CTestUnit* cheap = Unit(partA, "Truck");
    CTestUnit* dear = Unit(partA, "Tank");
    CTestUnit* foreign = Unit(partB, "Truck");
    // Once they are marked as military the units have a cost, 40 for the truck and 100 for the
    // tank, and inserting them books 140 points on A.
    for (CTestUnit* u : {cheap, dear}) {
        u->militaryFlags = 1;
        partA->InsertObject(u, 0, 0);
    }
    b->unitsLimit = 50;
    CObjectArray list;
    for (CTestUnit* u : {cheap, dear, foreign})
        list.Add(u);
    // The truck takes 40 of B's 50 points and the tank's 100 do not fit, so a unit that is too
    // dear is left out while the rest of the list still goes over. B's own truck in the list adds
    // nothing: B ends at 40 and A at 140 - 40 = 100.
    partA->GiveUnitsToAlly(1, list);
    EXPECT_EQ(cheap->GetPlayer(), partB);
    EXPECT_EQ(dear->GetPlayer(), partA) << "100 points do not fit the 50 left";
    EXPECT_EQ(b->unitsLimitUsed, 40);
    EXPECT_EQ(a->unitsLimitUsed, 100);
    a->giveUnitsToAllies = 0;
    // B's limit is raised so that it cannot be the cause any more. Permission and alliance are
    // then taken away one at a time, and each must stop the gift by itself.
    b->unitsLimit = 1000;
    partA->GiveUnitsToAlly(1, list);
    EXPECT_EQ(dear->GetPlayer(), partA) << "the owner does not allow gifts";
    a->giveUnitsToAllies = 1;
    a->AddEnemies(2);
    partA->GiveUnitsToAlly(1, list);
    EXPECT_EQ(dear->GetPlayer(), partA) << "not an ally";
}

TEST_F(Queue, FormPlatoonTakesOnlyThisSidesUnitsAndSetsTheLight)
{
    // The platoon takes over the light mode its units share, and 0 when they differ: 2 and 2 give
    // 2, 1 and 2 give 0.
    struct Case
    {
        std::vector<uint8_t> modes;
        int expected;
    } cases[] = {{{1, 2}, 0}, {{2, 2}, 2}, {{1}, 1}, {{0, 1}, 0}};
    // The new platoon's script takes the lights order.
    FakeUnitScripts scripts;
    FakeScriptProgram program;
    std::vector<uint32_t> lights;
    // Notes the first argument of each lights event. 99 stands for a call without arguments, so
    // such a call fails the comparison instead of reading past the end.
    program.events[44] = [&lights](CGameObject*, const std::vector<uint32_t>& args) {
        lights.push_back(args.empty() ? 99 : args[0]);
        return 1u;
    };
    uint8_t guid[16];
    GetBuiltInPlatoonScriptGuid(false, guid);
    scripts.AddModuleWithGuid(guid, program, 11);
    BuildOrderDescriptors();
    for (const Case& c : cases) {
        CObjectArray list;
        std::vector<CTestUnit*> units;
        for (uint8_t mode : c.modes) {
            CTestUnit* unit = Unit(partA);
            unit->lightMode = mode;
            list.Add(unit);
            units.push_back(unit);
        }
        CTestUnit* stranger = Unit(partB);
        list.Add(stranger);
        partA->FormPlatoon(list);
        // Stops the test here if no platoon was formed, since the checks below go through the
        // pointer.
        ASSERT_NE(units[0]->platoon, nullptr);
        CPlatoon* platoon = units[0]->platoon;
        ASSERT_FALSE(lights.empty());
        EXPECT_EQ(lights.back(), uint32_t(c.expected));
        lights.clear();
        EXPECT_EQ(stranger->platoon, nullptr) << "another side's unit stays out";
        EXPECT_EQ(platoon->GetUnitCount(), int32_t(c.modes.size()));
        EXPECT_EQ(partA->talksPlayed.back(), 13);
    }
    // One platoon for each of the four cases; they stay with the side, so the count is the base
    // for the check below.
    EXPECT_EQ(partA->platoons->GetSize(), 4);

    CTestUnit* building = Unit(partA, "Tank", 0x10101);
    CObjectArray headed;
    headed.Add(building);
    // The second entry would do for a platoon by itself, so it is the building in first place that
    // prevents one.
    headed.Add(Unit(partA));
    partA->FormPlatoon(headed);
    EXPECT_EQ(partA->platoons->GetSize(), 4) << "a list headed by a building makes none";
}

TEST_F(Queue, NewPlatoonLookPrefersTheLeastUsedTypeAndTheLowestFreeNumber)
{
    // The upper 16 bits of a type id name the section and the lower 16 the index within it, so a
    // look is built as section | index.
    int32_t section = TypeIdOf("LookA") & 0xFFFF0000;
    auto add = [&](int index, int number) {
        auto* platoon = new CPlatoon;
        platoon->flags |= kGameObjectInitialized;
        platoon->SetLook(section | index, number);
        partA->AddPlatoon(platoon);
        // The platoon stays alive through the side after this reference is dropped, and its look
        // counts as used from then on.
        platoon->Release();
    };
    add(0, 0);
    add(0, 1);
    add(1, 0);
    add(2, 0);
    int32_t type = 0, number = 0;
    partA->ChooseNewPlatoonLook(type, number);
    EXPECT_EQ(type, section | 1) << "counts 2, 1, 1: the lowest index of the fewest";
    EXPECT_EQ(number, 1);
    add(1, 1);
    add(1, 3);
    add(2, 1);
    add(2, 2);
    add(2, 3);
    add(0, 2);
    add(0, 3);
    // Index 0 now has four platoons, index 1 three and index 2 four, so index 1 wins again. Its
    // lowest free number is 2, a gap in the middle rather than the next one after the highest.
    partA->ChooseNewPlatoonLook(type, number);
    EXPECT_EQ(type, section | 1);
    EXPECT_EQ(number, 2) << "numbers 0, 1 and 3 in use";
}

TEST_F(Queue, ScriptOrderWithTheNullGuidDoesNothing)
{
    CTestUnit* unit = Unit(partA, "Tank", 0x400101);
    COrder* order = Order(291);
    CObjectArray list;
    list.Add(unit);
    partA->ExecuteGroupCommand(order, list);
    // The text is used as raw bytes, sixteen characters being the size of a GUID. It names no
    // script either, so scriptsSet must still be 0 after both calls.
    order->SetArgumentBlock(reinterpret_cast<const uint8_t*>("0123456789abcdef"));
    partA->ExecuteGroupCommand(order, list); // no such file either
    order->Release();
    EXPECT_EQ(unit->scriptsSet, 0);
}

} // namespace
