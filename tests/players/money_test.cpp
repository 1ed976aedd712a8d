/*
 * Checks the money side of a player: balance and counters, gifts between allies, unit costs, the
 * units limit and the score. Two players share one 64 by 64 world, and the tests work on each
 * player's part in world 0, where the balance and the counters live. An account operation changes
 * the balance and some of the counters together, and the statistics snapshot later derives totals
 * and the score from these counters. Tests that run several cases on the same parts therefore
 * reset both before each case.
 */
#include "fixtures/player_fixture.h"
#include "players/player.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <limits>

namespace money_test {

class Money : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The world has to exist before the players, since the parts fetched below belong to world
        // 0.
        AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
        a = CreatePlayer(0, 1, 0, 1, 0, "A");
        b = CreatePlayer(1, 2, 0, 0, 0, "B");
        partA = a->GetWorldPlayer(0);
        partB = b->GetWorldPlayer(0);
    }
    // Returns a counter by its plain index, so the tests pin the layout of the counters along with
    // their values.
    int32_t Counter(CWorldPlayer* part, int n) { return part->counters.Word(n); }

    CPlayer* a = nullptr;
    CPlayer* b = nullptr;
    CWorldPlayer* partA = nullptr;
    CWorldPlayer* partB = nullptr;
};

TEST_F(Money, AccountOperationsKeepTheCountersInStep)
{
    partA->money = 300;
    // Spending is not stopped at zero: 300 - 500 leaves -200. The amount is booked twice, under
    // its category (word 6) and in the total (word 4), and the refund takes it out of both.
    EXPECT_EQ(partA->SpendMoney(500, 6), 500);
    EXPECT_EQ(partA->money, -200);
    EXPECT_EQ(Counter(partA, 6), 500);
    EXPECT_EQ(Counter(partA, 4), 500);
    partA->RefundMoney(500, 6);
    EXPECT_EQ(partA->money, 300);
    EXPECT_EQ(Counter(partA, 6), 0);
    EXPECT_EQ(Counter(partA, 4), 0);

    partA->money = 400;
    EXPECT_EQ(partA->SetMoney(1000), 1000);
    EXPECT_EQ(partA->money, 1000);
    EXPECT_EQ(Counter(partA, 0), 1000) << "the new balance counts, not the difference";
    EXPECT_EQ(Counter(partA, 2), 1000);

    // Income always goes into word 0 and also into the word of its category. For category 0 these
    // are the same word, so 1000 becomes 1000 + 7 + 7 = 1014.
    partA->AddIncome(7, 0);
    EXPECT_EQ(Counter(partA, 0), 1014) << "category 0 takes the amount twice";
    partA->AddIncome(5, 1);
    EXPECT_EQ(Counter(partA, 1), 5);
    EXPECT_EQ(Counter(partA, 0), 1019);
    // AddMoney and TakeMoney move words 0 and 2 both ways: word 2 goes 1000 + 50 - 20 = 1030,
    // untouched by the income before. DeductMoney changes the balance alone, so word 0 stays at
    // 1019 + 50 - 20 = 1049.
    EXPECT_EQ(partA->AddMoney(50), 50);
    partA->TakeMoney(20);
    EXPECT_EQ(Counter(partA, 2), 1030);
    partA->DeductMoney(3);
    EXPECT_EQ(partA->money, 1000 + 7 + 5 + 50 - 20 - 3);
    EXPECT_EQ(Counter(partA, 0), 1049);
}

// Amounts from scripts reach the ends of the 32-bit range: the balance and the counters stop there (the sanitizer
// build stops on a signed overflow).
TEST_F(Money, ScriptAmountsSaturateTheBalanceAndTheCounters)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // The numbers are the expected balance and the three counters after run, starting from zero.
    // Spending the most twice gives first -2147483647 and then stops at -2147483648, while the
    // spent counter stays at its maximum. Refunding the least amount acts as spending, and its
    // negation does not fit 32 bits, so the counter stops at the maximum too.
    struct Case
    {
        const char* name;
        void (*run)(CWorldPlayer&);
        int32_t money, received, fromOutside, spent;
    };
    const Case cases[] = {
        {"set then add the most", [](CWorldPlayer& p) { p.SetMoney(kMax), p.AddMoney(kMax); }, kMax, kMax, kMax, 0},
        {"add then take the most", [](CWorldPlayer& p) { p.AddMoney(kMin), p.TakeMoney(kMax), p.TakeMoney(kMax); },
         kMin, kMin, kMin, 0},
        {"spend the most twice", [](CWorldPlayer& p) { p.SpendMoney(kMax, 6), p.SpendMoney(kMax, 6); }, kMin, 0, 0,
         kMax},
        {"refund the least", [](CWorldPlayer& p) { p.RefundMoney(kMin, 6), p.RefundMoney(kMin, 6); }, kMin, 0, 0,
         kMax},
        {"income and deduction", [](CWorldPlayer& p) { p.AddIncome(kMax, 3), p.AddIncome(kMax, 3), p.DeductMoney(kMin); },
         kMax, kMax, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        partA->money = 0;
        for (int n = 0; n < CPlayerCounters::kMoneyCounters; ++n)
            partA->counters.Word(n) = 0;
        c.run(*partA);
        EXPECT_EQ(partA->money, c.money);
        EXPECT_EQ(Counter(partA, CPlayerCounters::kMoneyReceived), c.received);
        EXPECT_EQ(Counter(partA, CPlayerCounters::kMoneyFromOutside), c.fromOutside);
        EXPECT_EQ(Counter(partA, CPlayerCounters::kMoneySpent), c.spent);
    }
    // The destruction totals of the statistics saturate too.
    for (int k = 0; k < 16; ++k)
        partA->counters.Word(CPlayerCounters::kBuildingsDestroyed + k) = kMax / 4;
    // Each of the sixteen words holds 536870911. Four of them add up to 2147483644, which still
    // fits; the fifth passes the limit, so the sum has to stop there.
    partA->TakeStatisticsSnapshot();
    EXPECT_EQ(Counter(partA, CPlayerCounters::kBuildingsDestroyedTotal), kMax);
}

TEST_F(Money, GiftsGoOnlyToAlliesAndNeverExceedTheBalance)
{
    // The amount moved is the smaller of the request and the balance, and nothing for a negative
    // balance, a negative request, a side that is not allied or an owner who forbids gifts.
    struct Case
    {
        int32_t balance, amount;
        bool allied, allowed;
        int32_t moved;
    } cases[] = {
        {1200, 5000, true, true, 1200}, {-50, 5000, true, true, 0},  {1000, 300, true, true, 300},
        {1000, 300, false, true, 0},    {1000, 300, true, false, 0}, {1000, -5, true, true, 0},
    };
    for (const Case& c : cases) {
        // Alliances outlast a case, so each one starts by making B an enemy again and allies it
        // only if the case asks for that.
        a->AddEnemies(b->sideMask);
        if (c.allied)
            a->AddAllies(b->sideMask);
        a->giveMoneyToAllies = c.allowed;
        partA->money = c.balance;
        partB->money = 0;
        partA->counters = CPlayerCounters();
        partB->counters = CPlayerCounters();
        partA->GiveMoneyToAlly(1, c.amount);
        EXPECT_EQ(partB->money, c.moved) << c.balance << " " << c.amount;
        EXPECT_EQ(partA->money, c.balance - c.moved);
        // The giver books the gift in words 13 and 4, the receiver in words 2 and 0.
        EXPECT_EQ(Counter(partA, 13), c.moved);
        EXPECT_EQ(Counter(partA, 4), c.moved);
        EXPECT_EQ(Counter(partB, 2), c.moved);
        EXPECT_EQ(Counter(partB, 0), c.moved);
    }
    // With the alliance and the permission in place, only the side number can be the reason for
    // the refusal. 5 is a side for which no player was created here.
    a->AddAllies(b->sideMask);
    partA->money = 100;
    for (int32_t side : {-1, 16, 255, 5})
        partA->GiveMoneyToAlly(side, 10);
    EXPECT_EQ(partA->money, 100) << "no such side";
}

TEST_F(Money, UnitCostCountsTypeAddOnAndEquipment)
{
    CTestUnit* tank = MakeUnit(nullptr, "Tank");
    EXPECT_EQ(GetUnitCost(tank), 0) << "neither military nor of the always-counted class";
    tank->militaryFlags = 1;
    EXPECT_EQ(GetUnitCost(tank), 100);
    tank->addOnIndex = 1;
    tank->addOnValue = 10;
    // The add-on brings 50 to the tank's 100, and addOnValue takes 10 off again: 140.
    EXPECT_EQ(GetUnitCost(tank), 100 + 50 - 10);
    tank->addOnIndex = -1;
    CTestUnit* cannon = MakeUnit(nullptr, "Cannon", 0x102);
    CTestUnit* shell = MakeUnit(nullptr, "Shell", 0x102);
    // The shell sits in the cannon and the cannon in the tank, so the 35 on top of 100 shows that
    // equipment of equipment is counted.
    cannon->equipment[0] = shell;
    tank->equipment[2] = cannon;
    EXPECT_EQ(GetUnitCost(tank), 100 + 30 + 5);
    CTestUnit* truck = MakeUnit(nullptr, "Truck", 0x8C00101);
    EXPECT_EQ(GetUnitCost(truck), 40) << "this vehicle class always counts";
    truck->Release();
    tank->Release();
}

TEST_F(Money, UnitsLimitReservation)
{
    a->unitsLimitEnabled = 0;
    // With the limit switched off a reservation is granted in full but not recorded, so the
    // release has nothing to give back and returns 0.
    EXPECT_EQ(partA->ReserveUnitsLimit(100), 100);
    EXPECT_EQ(a->unitsLimitUsed, 0);
    EXPECT_EQ(partA->ReleaseUnitsLimit(100), 0);
    a->unitsLimitEnabled = 1;
    a->unitsLimit = 150;
    EXPECT_EQ(partA->ReserveUnitsLimit(100), 100);
    // A reservation is all or nothing: 150 - 100 leaves 50, and a request for 100 gets 0 rather
    // than the 50.
    EXPECT_EQ(partA->ReserveUnitsLimit(100), 0) << "only 50 points left";
    EXPECT_EQ(a->unitsLimitUsed, 100);
    EXPECT_EQ(partA->ReleaseUnitsLimit(60), 60);
    EXPECT_EQ(a->unitsLimitUsed, 40);
}

TEST_F(Money, ScoreFollowsTheFormula)
{
    CPlayerCounters& c = partA->counters;
    c.Word(15) = 3;      // buildings placed
    c.Word(20) = 2;      // researches
    c.Word(21) = 4;      // units registered
    c.Word(22) = 1;      // units registered for reason 2
    // Words 27 to 42 and 43 to 58 hold one entry for each side. The snapshot adds them up into
    // words 69 and 70, and the score subtracts the side's own entries from these sums.
    c.Word(27 + 0) = 1;  // own buildings destroyed (side 0 is A)
    c.Word(27 + 1) = 6;  // B's buildings
    c.Word(43 + 0) = 2;  // own units
    c.Word(43 + 1) = 10; // B's units
    partA->money = 77;
    CTestUnit* veteran = MakeUnit(nullptr, "Tank");
    veteran->experienceLevel = 3;
    partA->InsertObject(veteran, 4, 0);
    const CPlayerCounters& snap = partA->TakeStatisticsSnapshot();
    // otherB = 7 - 1 = 6, otherU = 12 - 2 = 10; 2 (4 + 6 + 10) + 5 (6 + 4) + 1 - 3 (3) = 82; 16 > 7: + 36.
    EXPECT_EQ(snap.Word(69), 7);
    EXPECT_EQ(snap.Word(70), 12);
    EXPECT_EQ(snap.Word(68), 118);
    // The level words start at 59, so the one unit of level 3 is counted in word 62.
    EXPECT_EQ(snap.Word(59 + 3), 1) << "the units alive count at their level";
    EXPECT_STREQ(snap.playerName.c_str(), "A");
    EXPECT_EQ(snap.moneyLeft, 77);
    EXPECT_EQ(snap.playerSideMask, 1);
    EXPECT_EQ(snap.playerRace, 1);
    veteran->Release();
}

} // namespace
