/*
 * Steps units through their per-tick work and checks cooling, electronics, hit points, shields,
 * lights and suspension. Time is the session's tick counter, which the tests set directly; 64
 * ticks make one unit of the time of day. Most cases write the starting fields by hand, then
 * either let the helper advance the counter with each tick or set a chosen tick and step once. The
 * choice matters because some effects come only on certain ticks or at certain times of day.
 */
#include "fixtures/active_fixture.h"
#include "script/runtime_natives.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "world/world.h"

#include <gtest/gtest.h>

namespace active_tick_test {

class ActiveTick : public ActiveTest
{
protected:
    // Day time (t = 100) unless a test sets another.
    void SetUp() override
    {
        // The base set-up runs first so that the tick chosen here is the one the test starts with.
        ActiveTest::SetUp();
        SetTick(100 * 64);
    }
    static void SetTick(uint32_t tick) { GetSessionTables().tickCounter = tick; }
    // The counter moves before each step, so from 6400 the first step sees 6401. A test that needs
    // the current tick itself must call Tick directly.
    static void Run(CActive* active, int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            ++GetSessionTables().tickCounter;
            active->Tick(0);
        }
    }
};

TEST_F(ActiveTick, CoolsDownToTheAmbientTemperature)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    scout->ambientTemperature = 40;
    scout->temperature = 100;
    // One degree goes each time the countdown runs out: nine ticks change nothing and the tenth
    // takes 100 to 99. The remaining 59 degrees need 590 ticks, which the 600 below cover.
    scout->coolingCountdown = 10;
    Run(scout, 9);
    EXPECT_EQ(scout->temperature, 100);
    Run(scout, 1);
    EXPECT_EQ(scout->temperature, 99);
    Run(scout, 600);
    EXPECT_EQ(scout->temperature, 40);
    EXPECT_EQ(scout->coolingCountdown, 0);
    Run(scout, 100);
    EXPECT_EQ(scout->temperature, 40) << "stops at the ambient value";
}

TEST_F(ActiveTick, ElectronicsRunDownExceptAtTheMaximum)
{
    // The two types differ in kActiveElectronicsRecover: Scout lacks it and stays at 1024, while
    // Runner has it and counts down.
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    scout->electronics = 1024;
    scout->Suspend();
    Run(scout, 50);
    EXPECT_EQ(scout->electronics, 1024) << "disabled until repaired";
    EXPECT_TRUE(scout->flags & kGameObjectSuspended);
    CTestActive* runner = Place("Runner", firstPart, 12, 10);
    runner->electronics = 1024;
    runner->Suspend();
    runner->SetLightMode(1);
    runner->SetAlpha(255);
    Run(runner, 1);
    EXPECT_EQ(runner->electronics, 1023) << "bit 6: falls even from the maximum";
    EXPECT_EQ(runner->alpha, 0) << "lights off while suspended";
    // One point goes per tick, so 923 ticks take 1023 down to 100.
    Run(runner, 1023 - 100);
    EXPECT_EQ(runner->electronics, 100);
    EXPECT_FALSE(runner->flags & kGameObjectSuspended) << "resumed at the threshold";
    EXPECT_EQ(runner->alpha, 255) << "light mode 1 switches the lights on again";
}

TEST_F(ActiveTick, RegenerationEvery16Ticks)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    // Starts just past a multiple of 16. The loop steps at 6401 to 6415 and leaves the counter at
    // 6416, which is 401 * 16, so the next step is the first to heal.
    SetTick(100 * 64 + 1);
    scout->hitPoints = 100;
    for (int i = 0; i < 15; ++i) {
        scout->Tick(0);
        ++GetSessionTables().tickCounter;
    }
    EXPECT_EQ(scout->GetHP(), 100);
    scout->Tick(0); // tick AND 15 = 0
    EXPECT_EQ(scout->GetHP(), 105);
    // The boost multiplies the 5 points of a pulse: 105 + 3 * 5 = 120. It stays on below, where
    // 198 + 15 would be 213 and is held at 200.
    scout->SetMarker3(3);
    SetTick(101 * 64);
    scout->Tick(0);
    EXPECT_EQ(scout->GetHP(), 120) << "boosted by three";
    scout->hitPoints = 198;
    SetTick(102 * 64);
    scout->Tick(0);
    EXPECT_EQ(scout->GetHP(), 200) << "stops at the maximum";
}

TEST_F(ActiveTick, ShieldRechargesPointByPoint)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    scout->SetShieldGenerator(0);
    // Written after the generator is fitted, so that these small numbers are in force during the
    // test.
    scout->maxShield = 3;
    scout->shield = 3;
    scout->shieldPeriod = 5;
    // The hit empties the shield and also starts the recharge countdown, which the test does not
    // set itself. The first point therefore arrives a full period later, at tick 5.
    scout->TakeDamage(scout->position, 0, 3, 4);
    ASSERT_EQ(scout->shield, 0);
    std::vector<int> arrivals;
    // Runs on well past tick 15, when the shield is full, so a fourth point would show in the
    // list.
    for (int tick = 1; tick <= 30; ++tick) {
        const uint16_t before = scout->shield;
        Run(scout, 1);
        if (scout->shield != before)
            arrivals.push_back(tick);
    }
    EXPECT_EQ(arrivals, std::vector<int>({5, 10, 15}));
    EXPECT_EQ(scout->shieldCountdown, 0);
}

TEST_F(ActiveTick, ShieldBoostStepsFaster)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    scout->SetShieldGenerator(0);
    scout->maxShield = 4;
    scout->shield = 0;
    scout->shieldPeriod = 5;
    scout->shieldCountdown = 5;
    // The countdown drops by 10 per tick. From 5 it goes to -5, then 0, then 5, giving a point at
    // each refill; the second tick repeats this and stops at the maximum of 4.
    scout->SetMarker4(10);
    Run(scout, 1);
    EXPECT_EQ(scout->shield, 2) << "5 - 10 gives one point, +5 still at 0 gives a second";
    Run(scout, 1);
    EXPECT_EQ(scout->shield, 4);
    EXPECT_EQ(scout->shieldCountdown, 0);
}

TEST_F(ActiveTick, LightsFollowTheTimeOfDay)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    scout->SetAlpha(255);
    SetTick(81 * 64);
    scout->Tick(0);
    EXPECT_EQ(scout->alpha, 0) << "day: off at once";
    SetTick(10 * 64);
    scout->Tick(0);
    EXPECT_EQ(scout->alpha, 255) << "night: on";
    CTestActive* miner = Place("Scout", firstPart, 12, 12, 0xC00101, 1);
    SetTick(100 * 64);
    miner->Tick(0);
    EXPECT_EQ(miner->alpha, 255) << "underground always lit";
    // Dawn switches about one light in ten per tick.
    int switched = 0;
    // The light is put back on before each try, so the tries are independent; i % 64 keeps the
    // time at 75. About 100 of 1000 should switch, and the bounds lie some five standard
    // deviations away on either side.
    for (int i = 0; i < 1000; ++i) {
        scout->SetAlpha(255);
        SetTick(75 * 64 + uint32_t(i % 64));
        scout->Tick(0);
        switched += scout->alpha == 0;
    }
    EXPECT_GT(switched, 50);
    EXPECT_LT(switched, 150);
    // Setting a mode takes effect at once, without a tick in between.
    scout->SetLightMode(1);
    EXPECT_EQ(scout->alpha, 255);
    SetTick(100 * 64);
    scout->Tick(0);
    EXPECT_EQ(scout->alpha, 255) << "mode 1 is not automatic";
    scout->SetLightMode(2);
    EXPECT_EQ(scout->alpha, 0);
}

TEST_F(ActiveTick, BuildingsRegenerateOnlyByTheirRecord)
{
    CTestActive* depot = Place("Depot", firstPart, 30, 30, 0x10101);
    // The flag is set on purpose, to show that it is not enough for a building.
    depot->flags |= kActiveRegenerates;
    depot->hitPoints = 100;
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    scout->hitPoints = 100;
    COrder* order = COrder::COrderWithCode(7);
    depot->SetNextOrder(order);
    order->Release();
    // This tick is a multiple of 16, so healing is due. The scout gaining 5 on the same tick shows
    // that the depot's unchanged hit points are not a matter of timing.
    SetTick(128 * 64);
    EXPECT_EQ(depot->TickStatus(0), 1);
    EXPECT_EQ(depot->GetHP(), 100) << "record word 15 is 0";
    EXPECT_TRUE(depot->executed.empty()) << "the building step hands no order over";
    EXPECT_EQ(scout->TickStatus(0), 1);
    EXPECT_EQ(scout->GetHP(), 105);
}

TEST_F(ActiveTick, SuspendParksTheStateBits)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    // The upper four bits are moved out while suspended and put back by Resume: 0xA5 splits into
    // 0x05, which stays, and 0xA0, which is parked.
    scout->stateFlags = 0xA5;
    scout->Suspend();
    EXPECT_EQ(scout->stateFlags, 0x05);
    EXPECT_EQ(scout->parkedStateBits, 0xA0);
    EXPECT_EQ(scout->Tick(0), 0) << "a suspended object's tick answers 0";
    scout->Resume();
    EXPECT_EQ(scout->stateFlags, 0xA5);
    EXPECT_EQ(scout->Tick(0), 1);
}

TEST_F(ActiveTick, WorldTemperatureSetsTheAmbientValue)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    // Starts below any ambient value used here. Warming jumps straight to the new value, while
    // cooling only starts the countdown and leaves the degrees to later ticks.
    scout->temperature = 10;
    scout->SetWorldTemperature(300);
    EXPECT_EQ(scout->ambientTemperature, 100 * 345 / 345);
    EXPECT_EQ(scout->temperature, 100) << "warmed to the ambient value";
    EXPECT_EQ(scout->coolingCountdown, 0);
    scout->SetWorldTemperature(0);
    EXPECT_EQ(scout->ambientTemperature, 100 * 45 / 345);
    EXPECT_EQ(scout->coolingCountdown, 10) << "cooling starts";
    // A unit placed later takes its ambient value from the world at that moment: 100 * (69 + 45) /
    // 345 gives 33.
    world->temperature = 69;
    CTestActive* fresh = Place("Scout", firstPart, 11, 10);
    EXPECT_EQ(fresh->ambientTemperature, 100 * 114 / 345);
    world->temperature = 0;
}

} // namespace
