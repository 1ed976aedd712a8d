/*
 * Drives a factory tick by tick through its production cycle and checks queue, payments, units
 * limit and talks on the way. EditProductionQueue wakes an idle factory (state 0) into state 9,
 * where the next tick starts an entry. State 1 produces, 5 opens the door if the mesh has frames,
 * 6 releases the unit and 7 waits for it. OnFactoryUnitLeft must then be called by the test; it
 * leads through 8, the closing door, or straight back to 9. Money and limit points are shared by
 * the side, so the tests read them there.
 */
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "gameview/game_view.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_types.h"
#include "panels/panel_services.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace building_production_test {

using Lists = CPlayerTechnology;

// Gives each test a rich side with the units limit off, so that money or the limit holds up
// production only where a test sets it so.
class Production : public BuildingTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines after it write through firstPart and
        // first.
        BuildingTest::SetUp();
        firstPart->money = 100000;
        first->unitsLimitEnabled = 0;
        scripts = new FakeUnitScripts(true);
        scripts->AddModule(1, FakeScriptProgram{}, ScriptKindForClass(0xC00101, false, false));
    }
    void TearDown() override
    {
        // The base is torn down while the unit scripts still exist; they are deleted last.
        BuildingTest::TearDown();
        delete scripts;
    }
    // A design of the first side in a list: number, category flags, production ticks, price.
    void Design(int list, int32_t number, int32_t category, int32_t ticks, int32_t price)
    {
        // The number need not be unique: the same one may stand in two lists, and the factory type
        // decides which is found. Designs are appended, so their index in the list follows the
        // order of the calls.
        CUnitDesign design;
        design.number = number;
        design.chassis = ParDatabase().FindId("Rover");
        design.scriptIdentity[0] = 0x5C;
        design.scriptIdentity[15] = 1;
        design.further[0] = category;
        design.further[1] = ticks;
        design.further[2] = price;
        first->GetTechnology()->designLists[list].designs.push_back(design);
    }
    // The cell is fixed, so a test should place one factory this way.
    CBuilding* Factory(const char* type = "Factory") { return Place(type, firstPart, 20, 20); }
    std::vector<int32_t> Queue(CBuilding* factory)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < factory->productionQueue.GetSize(); ++i)
            out.push_back(int32_t(factory->productionQueue[i]));
        return out;
    }
    // Ticks until the state changes from `state`, at most `limit`; answers the ticks run.
    int RunWhile(CBuilding* factory, uint32_t state, int limit)
    {
        // The limit keeps a factory that never leaves the state from hanging the test. A result
        // equal to the limit may mean that the state did not change, so the limits used are above
        // the expected count.
        int ticks = 0;
        while (factory->workState == state && ticks < limit) {
            factory->FactoryRoutine();
            ++ticks;
        }
        return ticks;
    }
    FakeUnitScripts* scripts = nullptr;

    int Talks(int32_t talk) const
    {
        return int(std::count(firstPart->talksPlayed.begin(), firstPart->talksPlayed.end(), talk));
    }
};

TEST_F(Production, FactoryTypesAndTheListsTheySearch)
{
    // Number 1 is entered as both civil and military with different prices, so the price tells
    // which list answered. The combined type finds 1 and 2 but not 3, as it does not search the
    // water list.
    Design(Lists::kCivilDesigns, 1, 0x21, 10, 100);
    Design(Lists::kMilitaryDesigns, 1, 0x11, 10, 200);
    Design(Lists::kMilitaryDesigns, 2, 0x11, 10, 300);
    Design(Lists::kWaterDesigns, 3, 0x22, 10, 400);
    for (const char* type : {"Factory", "Works", "Yard", "Combined"})
        EXPECT_TRUE(Make(type, firstPart)->IsFactory()) << type;
    EXPECT_FALSE(Make("Supply", firstPart)->IsFactory());

    CBuilding* combined = Make("Combined", firstPart);
    ASSERT_NE(combined->FindBuildableEntry(1), nullptr);
    EXPECT_EQ(combined->FindBuildableEntry(1)->further[2], 100) << "civil before military";
    EXPECT_NE(combined->FindBuildableEntry(2), nullptr);
    EXPECT_EQ(combined->FindBuildableEntry(3), nullptr);
    EXPECT_EQ(Make("Factory", firstPart)->FindBuildableEntry(2), nullptr) << "a civil factory never builds military";
    EXPECT_EQ(Make("Works", firstPart)->FindBuildableEntry(1)->further[2], 200);
    EXPECT_NE(Make("Yard", firstPart)->FindBuildableEntry(3), nullptr);
    EXPECT_EQ(Make("Yard", firstPart)->FindBuildableEntry(1), nullptr);
}

TEST_F(Production, NormalQueueRunsEachEntryOnceAndHandsTheUnitOut)
{
    Design(Lists::kCivilDesigns, 1, 0x21, 20, 100);
    CBuilding* factory = Factory();
    // The second argument 1 adds an entry and 0 removes one. The first call starts the idle
    // factory at index 0; the second just lengthens the queue.
    factory->EditProductionQueue(1, 1);
    factory->EditProductionQueue(1, 1);
    EXPECT_EQ(factory->workState, 9u);
    EXPECT_EQ(factory->queuePosition, 0);
    EXPECT_EQ(factory->CountPendingInQueue(1), 2);

    factory->FactoryRoutine(); // start
    EXPECT_EQ(factory->workState, 1u);
    EXPECT_EQ(factory->GetCurrentProduct(), 1);
    EXPECT_EQ(factory->paymentStep, 100) << "20 ticks or less: one payment";
    EXPECT_EQ(factory->GetCurrentItemTime(), 20);
    EXPECT_EQ(Talks(9), 1);

    // The starting tick takes no production time: the counter begins at 20 and 20 further ticks
    // use it up.
    EXPECT_EQ(RunWhile(factory, 1, 100), 20);
    EXPECT_EQ(firstPart->money, 100000 - 100);
    EXPECT_EQ(Queue(factory), std::vector<int32_t>{1}) << "the finished entry left the queue";
    ASSERT_NE(factory->producedObject, nullptr);
    EXPECT_TRUE(IsKindOf(factory->producedObject->GetClassId(), 0xC00101));
    EXPECT_EQ(factory->workState, 6u) << "no door animation";
    EXPECT_EQ(factory->GetReleasedUnit(), factory->producedObject);

    factory->FactoryRoutine();
    EXPECT_EQ(factory->workState, 7u);
    EXPECT_EQ(Talks(10), 1);
    CGameObject* unit = factory->producedObject;
    // The factory lets go of the unit when it leaves, so the test holds a reference of its own to
    // keep the pointer valid for the search in the unit list.
    unit->AddRef();
    factory->OnFactoryUnitLeft(*unit);
    EXPECT_EQ(factory->workState, 9u);
    EXPECT_EQ(factory->producedObject, nullptr);
    CObjectArray* units = *firstPart->GetUnitList();
    ASSERT_NE(units, nullptr);
    EXPECT_GE(FindObject(*units, unit), 0) << "the unit joined its side";
    unit->Release();

    // The second entry goes through the same cycle. The last tick then meets state 9 with an empty
    // queue and falls back to idle, where position, product and time left all answer -1.
    factory->FactoryRoutine();
    RunWhile(factory, 1, 100);
    factory->FactoryRoutine();
    factory->OnFactoryUnitLeft(*factory->producedObject);
    factory->FactoryRoutine();
    EXPECT_EQ(factory->workState, 0u) << "idle after the last entry";
    EXPECT_TRUE(Queue(factory).empty());
    EXPECT_EQ(factory->queuePosition, -1);
    EXPECT_EQ(factory->GetCurrentProduct(), -1);
    EXPECT_EQ(factory->GetCurrentItemTimeLeft(), -1);
}

TEST_F(Production, InstalmentsEveryTwentyOneTicksAndTheRestNearTheEnd)
{
    Design(Lists::kCivilDesigns, 1, 0x21, 100, 1000);
    CBuilding* factory = Factory();
    factory->EditProductionQueue(1, 1);
    factory->FactoryRoutine();
    // 100 ticks hold 5 steps of 20, so a payment is 1000 / 5 + 1 = 201. The added 1 makes up for
    // the division's remainder, so the instalments never fall short of the price.
    EXPECT_EQ(factory->paymentStep, 1000 / (100 / 20) + 1);
    std::vector<int32_t> paidAt;
    int32_t last = 0;
    // A payment is seen as a change of amountPaid after a tick. Four payments of 201 make 804, and
    // the one at tick 85 is the remaining 196. The total must also stay in place on the tick that
    // ends production, or that tick would be recorded too.
    for (int tick = 1; factory->workState == 1 && tick < 200; ++tick) {
        factory->FactoryRoutine();
        if (factory->amountPaid != last)
            paidAt.push_back(tick);
        last = factory->amountPaid;
    }
    EXPECT_EQ(paidAt, (std::vector<int32_t>{1, 22, 43, 64, 85})) << "the fifth payment is the rest";
    EXPECT_EQ(firstPart->money, 100000 - 1000);
}

TEST_F(Production, ShortMoneyStopsTheClockUntilPaid)
{
    Design(Lists::kCivilDesigns, 1, 0x21, 10, 500);
    CBuilding* factory = Factory();
    firstPart->money = 200;
    factory->EditProductionQueue(1, 1);
    factory->FactoryRoutine();
    // The single payment of 500 is due on this first production tick, but the side has 200. The
    // factory takes that and keeps the rest owing.
    factory->FactoryRoutine();
    EXPECT_EQ(factory->amountPaid, 200) << "all there was";
    EXPECT_EQ(firstPart->money, 0);
    EXPECT_EQ(factory->waitingForMoney, 1);
    EXPECT_EQ(factory->workCounter, 10) << "no time passes while short";
    EXPECT_EQ(Talks(4), 1);
    // Payments fall due every 21 ticks, counted even while the clock stands still. These 20 ticks
    // pass without one, so the money given afterwards is taken on the very next tick.
    for (int i = 0; i < 20; ++i)
        factory->FactoryRoutine();
    EXPECT_EQ(factory->workCounter, 10);
    firstPart->money = 1000;
    factory->FactoryRoutine(); // the next due payment
    EXPECT_EQ(factory->amountPaid, 500);
    EXPECT_EQ(factory->waitingForMoney, 0);
    // The tick that settles the debt also counts as production time, from 10 to 9.
    EXPECT_EQ(factory->workCounter, 9);

    // On the base world the shortage talk is 5.
    firstPart->worldRole = 1;
    // The current item is already paid in full, so it finishes with no money left. The shortage
    // talk comes with the first payment of the entry added here.
    factory->EditProductionQueue(1, 1);
    firstPart->money = 0;
    RunWhile(factory, 1, 50);
    factory->FactoryRoutine(); // release
    factory->OnFactoryUnitLeft(*factory->producedObject);
    factory->FactoryRoutine(); // start the next
    factory->FactoryRoutine();
    EXPECT_EQ(Talks(5), 1);
}

TEST_F(Production, UnitsLimitIsTakenBeforePaying)
{
    Design(Lists::kMilitaryDesigns, 1, 0x11, 10, 300);
    first->unitsLimitEnabled = 1;
    first->unitsLimit = 1000;
    // 900 used plus the 300 of this design would pass the limit of 1000. The factory then neither
    // pays nor counts down, and it tries again on later ticks.
    first->unitsLimitUsed = 900;
    CBuilding* factory = Factory("Works");
    factory->EditProductionQueue(1, 1);
    factory->FactoryRoutine();
    // This is the 0x10 bit of the design's category 0x11; the civil designs here, 0x21, do not
    // carry it.
    EXPECT_EQ(factory->unitsLimitApplies, 0x10u);
    factory->FactoryRoutine();
    EXPECT_EQ(factory->amountPaid, 0);
    EXPECT_EQ(factory->workCounter, 10);
    EXPECT_TRUE(factory->IsBlockedByUnitsLimit());

    // Now 600 + 300 = 900 fits. One tick reserves the points and makes the payment, in that order,
    // so money is not spent on an item that the limit holds back.
    first->unitsLimitUsed = 600;
    factory->FactoryRoutine();
    EXPECT_FALSE(factory->IsBlockedByUnitsLimit());
    EXPECT_EQ(factory->unitsLimitReserved, 300u);
    EXPECT_EQ(first->unitsLimitUsed, 900);
    EXPECT_EQ(factory->amountPaid, 300);

    // Handing the factory to another side gives the points back.
    factory->ReleaseUnitsLimitReservation();
    EXPECT_EQ(factory->unitsLimitReserved, 0u);
    EXPECT_EQ(first->unitsLimitUsed, 600);

    // A factory changing sides stops with an empty queue; what was paid stays spent.
    factory->FactoryRoutine();
    // The item is still in production, so the next tick reserves the 300 points again. That gives
    // ChangePlayer a reservation to return.
    EXPECT_EQ(first->unitsLimitUsed, 900);
    const int32_t money = firstPart->money;
    factory->ChangePlayer(secondPart);
    EXPECT_EQ(first->unitsLimitUsed, 600);
    EXPECT_EQ(factory->workState, 0u);
    EXPECT_EQ(factory->productionQueue.GetSize(), 0);
    EXPECT_EQ(firstPart->money, money);
}

TEST_F(Production, ContinuousModeCyclesForEver)
{
    Design(Lists::kCivilDesigns, 1, 0x21, 5, 10);
    Design(Lists::kCivilDesigns, 2, 0x21, 5, 10);
    CBuilding* factory = Factory();
    // In mode 1 a finished entry stays in the queue and the position moves on, wrapping from the
    // last entry to the first. Five items from two entries therefore come out as 1, 2, 1, 2, 1.
    factory->productionMode = 1;
    factory->EditProductionQueue(1, 1);
    factory->EditProductionQueue(2, 1);
    std::vector<int32_t> made;
    for (int item = 0; item < 5; ++item) {
        factory->FactoryRoutine(); // 9 -> 1
        made.push_back(factory->GetCurrentProduct());
        RunWhile(factory, 1, 50);
        factory->FactoryRoutine(); // 6 -> 7
        factory->OnFactoryUnitLeft(*factory->producedObject);
    }
    EXPECT_EQ(made, (std::vector<int32_t>{1, 2, 1, 2, 1}));
    EXPECT_EQ(Queue(factory), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(factory->CountInQueue(1), 1);
}

TEST_F(Production, RemovingEntries)
{
    Design(Lists::kCivilDesigns, 1, 0x21, 100, 1000);
    Design(Lists::kCivilDesigns, 2, 0x21, 100, 1000);
    CBuilding* factory = Factory();

    // Idle: removes the last entry of the design without a talk.
    factory->productionQueue.Add(1);
    factory->productionQueue.Add(2);
    factory->productionQueue.Add(1);
    factory->EditProductionQueue(1, 0);
    EXPECT_EQ(Queue(factory), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Talks(11), 0);
    // Adding to an idle factory starts at index 0, earlier entries included.
    factory->EditProductionQueue(2, 1);
    EXPECT_EQ(factory->queuePosition, 0);
    factory->FactoryRoutine();
    EXPECT_EQ(factory->GetCurrentProduct(), 1);
    // Instalments of 201 fall on ticks 1 and 22, so 402 has been paid after these 30 ticks.
    for (int i = 0; i < 30; ++i)
        factory->FactoryRoutine();
    const int32_t paid = factory->amountPaid;
    ASSERT_GT(paid, 0);

    // An absent design: nothing, no talk.
    factory->EditProductionQueue(7, 0);
    EXPECT_EQ(Talks(11), 0);
    EXPECT_EQ(Queue(factory), (std::vector<int32_t>{1, 2, 2}));

    // The item in production: refunded, the next entry starts.
    const int32_t before = firstPart->money;
    factory->EditProductionQueue(1, 0);
    EXPECT_EQ(Talks(11), 1);
    EXPECT_EQ(firstPart->money, before + paid);
    EXPECT_EQ(factory->workState, 9u);
    EXPECT_EQ(factory->queuePosition, 0);
    EXPECT_EQ(Queue(factory), (std::vector<int32_t>{2, 2}));
    factory->FactoryRoutine();
    EXPECT_EQ(factory->GetCurrentProduct(), 2);

    // An entry after the current one is simply removed.
    factory->EditProductionQueue(2, 0);
    // Both entries are design 2 and the first is in production. The search for an entry to remove
    // runs from the end, so the current item is not touched.
    EXPECT_EQ(Queue(factory), std::vector<int32_t>{2});
    EXPECT_EQ(factory->workState, 1u);
}

TEST_F(Production, ContinuousModeKeepsTheItemWhileItsDesignRemains)
{
    Design(Lists::kCivilDesigns, 2, 0x21, 5, 100);
    CBuilding* factory = Factory();
    factory->productionMode = 1;
    factory->EditProductionQueue(2, 1);
    // Two entries of one design are needed: the test brings the second into production and then
    // removes an entry, which by the last-first rule is the current one.
    factory->EditProductionQueue(2, 1);
    factory->FactoryRoutine();
    RunWhile(factory, 1, 50);
    factory->FactoryRoutine();
    factory->OnFactoryUnitLeft(*factory->producedObject);
    factory->FactoryRoutine();
    // The tick before started the second item; this one makes its single payment of 100.
    factory->FactoryRoutine();
    ASSERT_EQ(factory->queuePosition, 1);
    ASSERT_EQ(factory->amountPaid, 100);
    const int32_t before = firstPart->money;
    factory->EditProductionQueue(2, 0);
    EXPECT_EQ(factory->workState, 1u) << "production of the current item goes on";
    EXPECT_EQ(factory->amountPaid, 100);
    EXPECT_EQ(firstPart->money, before);
    EXPECT_EQ(Queue(factory), std::vector<int32_t>{2});
    // The entry at index 1 is gone, so the position must move to the entry that is left, or it
    // would point past the end of the queue.
    EXPECT_EQ(factory->queuePosition, 0);
}

TEST_F(Production, DesignsChangedOrWithdrawn)
{
    Design(Lists::kCivilDesigns, 1, 0x21, 100, 1000);
    Design(Lists::kCivilDesigns, 2, 0x21, 100, 1000);
    CBuilding* factory = Factory();
    for (int32_t design : {2, 1, 2, 1})
        factory->EditProductionQueue(design, 1);
    factory->FactoryRoutine();
    factory->FactoryRoutine();
    ASSERT_EQ(factory->GetCurrentProduct(), 2);
    ASSERT_EQ(factory->amountPaid, 1000 / 5 + 1);

    // Changed: the new price; what was paid beyond it comes back.
    first->GetTechnology()->designLists[Lists::kCivilDesigns].designs[1].further[2] = 150;
    const int32_t before = firstPart->money;
    factory->OnDesignChanged(2, 0, 1);
    EXPECT_EQ(factory->totalCost, 150);
    EXPECT_EQ(factory->amountPaid, 150);
    // 201 was paid against a new price of 150, so 51 comes back. The withdrawal below returns the
    // other 150, which makes up the full 201.
    EXPECT_EQ(firstPart->money, before + 201 - 150);

    // Withdrawn: refunded, every entry of it removed, the position follows.
    factory->OnDesignChanged(2, 0, 0);
    EXPECT_EQ(firstPart->money, before + 201);
    EXPECT_EQ(Queue(factory), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(factory->workState, 9u);
    EXPECT_EQ(factory->queuePosition, 0);

    // Mode 2: a combined factory keeps the design, others drop it.
    factory->OnDesignChanged(1, 0, 2);
    EXPECT_TRUE(Queue(factory).empty());
}

TEST_F(Production, DoorOpensAndClosesWithTheMeshFrames)
{
    Design(Lists::kCivilDesigns, 1, 0x21, 1, 10);
    CBuilding* factory = Factory();
    // The mesh needs its four frames before the item is finished, because that is when the factory
    // chooses between opening a door (5) and releasing at once (6).
    GiveMesh(*factory, 4, 1, 0);
    factory->EditProductionQueue(1, 1);
    factory->FactoryRoutine();
    factory->FactoryRoutine();
    ASSERT_EQ(factory->workState, 5u);
    EXPECT_EQ(factory->workCounter, 4);
    EXPECT_EQ(AnimationFrame(*factory, 0), 0);
    // Opening takes four ticks, one for each frame, and ends on frame 3. Closing starts on frame 3
    // and needs three ticks to get back.
    EXPECT_EQ(RunWhile(factory, 5, 10), 4);
    EXPECT_EQ(AnimationFrame(*factory, 0), 3);
    factory->FactoryRoutine();
    factory->OnFactoryUnitLeft(*factory->producedObject);
    EXPECT_EQ(factory->workState, 8u);
    EXPECT_EQ(AnimationFrame(*factory, 0), 3);
    EXPECT_EQ(RunWhile(factory, 8, 10), 3);
    EXPECT_EQ(factory->workState, 9u);
}

} // namespace

namespace building_production_test {

// The watching player put a group number on a production item (the factory selected, the pointer on the item,
// Ctrl with the number): the unit the factory makes for that item joins the numbered group as it drives out.
TEST_F(Production, AUnitMadeForAnItemWithAGroupNumberJoinsThatGroup)
{
    Design(Lists::kCivilDesigns, 1, 0x21, 20, 100);
    Design(Lists::kCivilDesigns, 2, 0x21, 20, 100);
    CBuilding* factory = Factory();
    factory->flags |= kGameObjectInPlay;
    CGameView view;
    view.SetCurrentPlayer(firstPart);
    InstallPlayerNotifications(&view);
    view.AddToSelection(factory, 1, 0);
    // The panel state is shared beyond this test, so it is cleared before use and again at the
    // end.
    ResetPanelState();
    GetPanelState().itemKeyUnderPointer = 1;
    GetPanelState().itemEntryUnderPointer = 0;
    // With the pointer on a production item, the number goes to that item, here design 1 of the
    // selected factory, as the next check shows.
    view.CreateGroup(4);
    ASSERT_EQ(view.GetProductionGroup(factory, 1), 4);

    // Design 2 carries no number: its unit joins no group; design 1's joins group 4.
    std::vector<CGameObject*> made;
    // Design 2 is made first, so group 4 can be checked as still empty before the numbered item
    // joins it.
    for (int32_t design : {2, 1}) {
        factory->EditProductionQueue(design, 1);
        factory->FactoryRoutine();
        RunWhile(factory, 1, 100);
        factory->FactoryRoutine();
        ASSERT_NE(factory->producedObject, nullptr);
        CGameObject* unit = factory->producedObject;
        // The reference keeps each unit's pointer valid after the factory lets it go, for the
        // comparison with the group's member below.
        unit->AddRef();
        made.push_back(unit);
        factory->OnFactoryUnitLeft(*unit);
        // This tick takes the factory from 9 to idle, as its queue is empty, so the next design
        // starts afresh.
        factory->FactoryRoutine();
        // The group array may not have grown to index 4 while no unit has joined, so its size is
        // checked before it is indexed.
        EXPECT_EQ(view.groups.GetSize() > 4 ? view.groups[4].members.GetSize() : 0, design == 1 ? 1 : 0) << design;
    }
    ASSERT_GE(view.groups.GetSize(), 5);
    EXPECT_EQ(view.groups[4].members[0], made[1]);
    EXPECT_EQ(view.groups[4].world, 0);
    for (CGameObject* unit : made)
        unit->Release();
    ResetPanelState();
    view.SetCurrentPlayer(nullptr);
}

} // namespace building_production_test
