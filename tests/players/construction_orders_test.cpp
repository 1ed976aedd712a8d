/*
 * Follows construction orders through a side's queue: an order becomes a record with price, slots
 * and delay, is paid for in a pass, waits out its delay and then leaves with a flying builder.
 * Order fills the waiting list and Pass advances the side's ticks to its next pass, where paying,
 * starting and refunding happen. A started order moves to the running list, and its slots stay
 * taken in sitesInProgress until OnSitesFinished gives them back. Cancelled orders, failed starts,
 * vanished issuers and line orders are checked against the same lists and the part's money.
 */
#include "fixtures/service_craft_fixture.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "vehicles/order.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

namespace construction_orders_test {

class ConstructionOrders : public ServiceCraftTest
{
protected:
    void SetUp() override
    {
        ServiceCraftTest::SetUp();
        // Level ground at 2048 makes the expected delays computable; the height under the site
        // enters into them.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                HeightGrid.At(x, y) = 2048;
    }

    // The quarter counts quarter turns: 1 reaches the builder as direction 64.
    void Order(const char* type, int x, int y, int quarter = 0)
    {
        COrder* order = COrder::COrderWithCode(292);
        order->args[0] = uint8_t(x);
        order->args[1] = uint8_t(y);
        order->args[3] = uint8_t(quarter);
        order->typeId = ParDatabase().FindId(type);
        first->QueueConstructionOrder(order, firstPart);
        // Gives up only the caller's reference. The queued record keeps the order alive, and the
        // tests read it from there.
        order->Release();
    }
    // Runs ticks until the next pass has run (passes come every 21 ticks).
    void Pass()
    {
        // The countdown stands at 20 right after a pass, so the test has to follow the tick;
        // checking first would return at once on the second call.
        do
            first->TickConstructionOrders();
        while (first->constructionCountdown != 20);
    }
    // Counts paid and unpaid orders alike, as both stay in this list until they start or are
    // dropped.
    size_t Waiting() const { return first->constructionOrders.items.size(); }
    size_t Running() const { return first->constructionsRunning.items.size(); }
};

TEST_F(ConstructionOrders, RecordTakesSlotsPriceCategoryAndDelayFromTheType)
{
    struct Case
    {
        const char* type;
        int32_t weight, cost, category, delay;
    } cases[] = {
        // (min(2048 + 4096, 7936) - 2048) / 64 = 64 ticks of climbing are saved.
        {"Lab", 3, 300, 5, 36},
        {"Tower", 1, 50, 7, 0},
        {"Annex", 1, 80, 9, 0},
        {"Kiosk", 1, 100, 5, 0},
    };
    for (const Case& c : cases) {
        Order(c.type, 10, 12, 2);
        const CPlayerCommandRecord& record = first->constructionOrders.items.back();
        EXPECT_EQ(record.weight, c.weight) << c.type;
        EXPECT_EQ(record.cost, c.cost) << c.type;
        EXPECT_EQ(record.moneyCategory, c.category) << c.type;
        EXPECT_EQ(record.delay, c.delay) << c.type;
        EXPECT_EQ(record.paid, 0);
        EXPECT_EQ(record.prevX, -1);
        EXPECT_EQ(record.nextY, -1);
        EXPECT_EQ(record.worldPlayer, firstPart);
    }
    HeightGrid.At(10, 12) = 7000; // near the ceiling the climb is short: (7936 - 7000) / 64 = 14
    // The delay is fixed when the order is queued, so the height has to change first. A Lab has
    // 100 ticks in all: 64 saved left 36 above, and 14 saved leave 86 here.
    Order("Lab", 10, 12);
    EXPECT_EQ(first->constructionOrders.items.back().delay, 86);
}

TEST_F(ConstructionOrders, PaysWhenMoneyIsThereAndSendsTheBuilderAfterTheDelay)
{
    firstPart->money = 200;
    Order("Lab", 20, 20, 1);
    Pass();
    EXPECT_EQ(first->constructionOrders.items[0].paid, 0) << "not enough money: it waits";
    EXPECT_EQ(firstPart->money, 200);
    firstPart->money = 350;
    Pass();
    ASSERT_EQ(Waiting(), 1u);
    EXPECT_EQ(first->constructionOrders.items[0].paid, 1);
    EXPECT_EQ(firstPart->money, 50);
    EXPECT_EQ(firstPart->counters.Word(5), 300) << "spent under category 5";
    // 36 ticks of delay count down from the tick after payment; passes come every 21 ticks.
    Pass();
    EXPECT_EQ(Waiting(), 1u);
    // The pass before came 21 ticks after payment, with 15 still to wait; at 42 ticks the 36 are
    // over and the builder leaves.
    Pass();
    EXPECT_EQ(Waiting(), 0u);
    ASSERT_EQ(Running(), 1u);
    EXPECT_EQ(first->sitesInProgress, 3);
    EXPECT_EQ(first->sitesPerWorld[0], 3);
    // The side sent a flying builder of its own with the building.
    ASSERT_EQ(Builders().size(), 1u);
    CActive1040101* builder = Builders()[0];
    EXPECT_EQ(builder->GetPlayer(), firstPart);
    EXPECT_EQ(builder->targetCellX, 20);
    EXPECT_EQ(builder->targetCellY, 20);
    EXPECT_EQ(builder->targetDirection, 64);
    ASSERT_NE(builder->carriedBuilding, nullptr);
    EXPECT_EQ(builder->carriedBuilding->GetTypeId(), ParDatabase().FindId("Lab"));
    const CPlayerCommandRecord& running = first->constructionsRunning.items[0];
    EXPECT_EQ(running.cost, 0) << "a running record is bare";
    EXPECT_EQ(running.weight, 0);

    first->RemoveRunningConstruction(20, 20, 0, 64, ParDatabase().FindId("Lab"), secondPart);
    EXPECT_EQ(Running(), 1u) << "another part's record does not match";
    first->RemoveRunningConstruction(20, 20, 0, 64, ParDatabase().FindId("Lab"), firstPart);
    EXPECT_EQ(Running(), 0u);
    // The 3 slots taken at the start come back through this call, both in the side's total and in
    // the world's count.
    first->OnSitesFinished(builder, 3);
    EXPECT_EQ(first->sitesInProgress, 0);
    EXPECT_EQ(first->sitesPerWorld[0], 0);
}

TEST_F(ConstructionOrders, AtMostSixBuildingSlotsAreInUse)
{
    firstPart->money = 100000;
    for (int i = 0; i < 3; ++i)
        Order("Lab", 10 + 4 * i, 10);
    // The first pass pays and the next two outlast the 36 ticks of delay. Two Labs take 3 + 3
    // slots; a third would make 9.
    for (int i = 0; i < 3; ++i)
        Pass();
    EXPECT_EQ(first->sitesInProgress, 6) << "two four-cell buildings at once";
    EXPECT_EQ(Waiting(), 1u);
    ASSERT_EQ(Builders().size(), 2u);
    first->OnSitesFinished(Builders()[0], 3);
    // One pass is enough, because the third Lab had already paid and served its delay while it
    // waited for slots.
    Pass();
    EXPECT_EQ(first->sitesInProgress, 6) << "the third one follows when one is done";
    EXPECT_EQ(Waiting(), 0u);
    ASSERT_EQ(Builders().size(), 3u);
    first->OnSitesFinished(Builders()[1], 3);
    first->OnSitesFinished(Builders()[2], 3);
    // Kiosks take one slot each and have no delay, so a single pass pays for them and starts six
    // of the seven.
    for (int i = 0; i < 7; ++i)
        Order("Kiosk", 10 + 2 * i, 40);
    Pass();
    EXPECT_EQ(first->sitesInProgress, 6) << "six single-cell buildings at once";
    EXPECT_EQ(Waiting(), 1u);
}

TEST_F(ConstructionOrders, CancellingTakesTheNewestMatchingOrderAndRefundsOnlyWhatWasPaid)
{
    firstPart->money = 100;
    first->sitesInProgress = 6; // every slot taken: paid orders wait
    Order("Kiosk", 5, 5);
    Pass();
    ASSERT_EQ(first->constructionOrders.items[0].paid, 1);
    Order("Lab", 6, 6);
    // Queued after the pass that paid for the first Kiosk, so the newest match is unpaid and its
    // removal must not touch the money.
    Order("Kiosk", 7, 7);
    first->CancelConstructionOrder(0, ParDatabase().FindId("Kiosk"));
    ASSERT_EQ(Waiting(), 2u);
    EXPECT_EQ(first->constructionOrders.items[1].order->args[0], 6) << "the newest Kiosk went";
    EXPECT_EQ(first->constructionOrders.items[0].order->args[0], 5);
    EXPECT_EQ(firstPart->money, 0) << "it was not paid: no refund";
    // Now the paid Kiosk is the newest match: its 100 returns and the spending counter of category
    // 5 drops back to 0.
    first->CancelConstructionOrder(0, ParDatabase().FindId("Kiosk"));
    EXPECT_EQ(firstPart->money, 100);
    EXPECT_EQ(firstPart->counters.Word(5), 0);
    // None of these three calls matches an order, so the Lab stays in the queue.
    first->CancelConstructionOrder(0, ParDatabase().FindId("Tower"));
    first->CancelConstructionOrder(2, ParDatabase().FindId("Lab")); // no part there
    first->CancelConstructionOrder(-1, ParDatabase().FindId("Lab"));
    EXPECT_EQ(Waiting(), 1u);
}

TEST_F(ConstructionOrders, FailedStartsAndVanishedIssuersRefundWhatWasPaid)
{
    CBuilding* host = Place("Control", firstPart, 30, 30);
    firstPart->money = 80;
    // An Annex costs 80 and has no delay, so payment, the failed start and the refund all fall
    // into the next pass.
    firstPart->AddConstructionOrder(host, ParDatabase().FindId("Annex"), 45, 45, 1); // far from its host
    Pass();
    EXPECT_EQ(Waiting(), 0u) << "the builder could not build: the order is dropped";
    EXPECT_TRUE(Builders().empty()) << "and no builder flies";
    EXPECT_EQ(Running(), 0u);
    EXPECT_EQ(firstPart->money, 80) << "and refunded";
    EXPECT_EQ(first->sitesInProgress, 0);

    firstPart->money = 0;
    firstPart->AddConstructionOrder(host, ParDatabase().FindId("Annex"), 31, 30, 1);
    // The issuer counts as vanished once this flag is cleared; the object itself remains and is
    // put back into play below.
    host->flags &= ~kGameObjectInPlay;
    Pass();
    EXPECT_EQ(Waiting(), 0u) << "an unpaid order of a vanished issuer goes";
    EXPECT_EQ(firstPart->money, 0);

    host->flags |= kGameObjectInPlay;
    firstPart->money = 80;
    firstPart->AddConstructionOrder(host, ParDatabase().FindId("Lab"), 31, 30, 1); // waits for its delay
    Pass();
    ASSERT_EQ(Waiting(), 1u);
    // The first pass found 80, too little for a Lab at 300. This one pays, and the delay then
    // keeps the order waiting while its issuer disappears.
    firstPart->money = 300;
    Pass();
    ASSERT_EQ(first->constructionOrders.items[0].paid, 1);
    host->flags &= ~kGameObjectInPlay;
    Pass();
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_EQ(firstPart->money, 300) << "a paid order of a vanished issuer is refunded";
}

TEST_F(ConstructionOrders, LineOrderPlacesTowersAboutFourCellsApartWithTheirNeighbours)
{
    // Code 293 carries both ends of a line, the start in args 0 and 1 and the end in args 3 and 4.
    // Queueing it yields one ordinary order of code 292 for each tower.
    COrder* line = COrder::COrderWithCode(293);
    line->args[0] = 10;
    line->args[1] = 20;
    line->args[3] = 32;
    line->args[4] = 20;
    line->typeId = ParDatabase().FindId("Tower");
    first->QueueConstructionOrder(line, firstPart);
    line->Release();
    // The first cell lies more than 3 from (0, 0); then every fourth cell; the last cell of the line always.
    const int expected[] = {10, 14, 18, 22, 26, 30, 32};
    ASSERT_EQ(Waiting(), std::size(expected));
    for (size_t k = 0; k < std::size(expected); ++k) {
        const CPlayerCommandRecord& record = first->constructionOrders.items[k];
        EXPECT_EQ(record.order->code, 292);
        EXPECT_EQ(record.order->args[0], expected[k]);
        EXPECT_EQ(record.order->args[1], 20);
        EXPECT_EQ(record.order->args[3], 0);
        // Each record knows the cells of its neighbours along the line, with -1 where there is
        // none. The last tower stands at 32, only 2 cells from the one at 30.
        EXPECT_EQ(record.prevX, k == 0 ? -1 : expected[k - 1]);
        EXPECT_EQ(record.prevY, k == 0 ? -1 : 20);
        EXPECT_EQ(record.nextX, k + 1 == std::size(expected) ? -1 : expected[k + 1]);
        EXPECT_EQ(record.moneyCategory, 7);
    }
}

} // namespace
