// The sample platoon script's attack with real vehicles: the platoon drives into range of its target, follows it,
// halts to fire and ends the order when the target is gone.
#include "fixtures/rover_type.h"
#include "fixtures/weapon_fixture.h"
#include "natives/platoon_script_files.h"
#include "objectclasses/missile.h"
#include "objectclasses/weapon.h"
#include "objects/par_database.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "vehicles/path_budget.h"
#include "vehicles/platoon.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace platoon_attacks_test {

class PlatoonAttacks : public WeaponTest, public ::testing::WithParamInterface<int32_t>
{
protected:
    std::string ExtraTypes() const override { return WeaponTestTypes() + RoverTypeSource(); }
    void SetUp() override
    {
        WeaponTest::SetUp();
        if (!MountPlatoonScripts())
            GTEST_SKIP() << "the sample scripts were not built (no clang)";
        ResetPathBudgets();
        GetSessionTables().tickCounter = 100 << 6; // daytime
        OpenAllEdges(0, 0, 64, 64, 0);
        UpdateRegions(0, 0, 64, 64, 0);
    }
    void TearDown() override
    {
        if (platoon)
            platoon->Release();
        for (CVehicle* v : units) {
            v->RemoveFromMap(1);
            v->Detach();
            v->Release();
        }
        for (CMissile* missile : Missiles())
            missile->RemoveFromMap(0);
        ClearAllRegions();
        UnmountScriptFiles();
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        WeaponTest::TearDown();
    }

    // Two rovers with a gun each (range 5) at (10, 10) and (10, 11), in a platoon of the first side run by the
    // human or the computer build of the script.
    void MakePlatoon(int32_t computer)
    {
        platoon = new CPlatoon;
        platoon->flags |= kGameObjectInitialized | kGameObjectInPlay;
        platoon->SetPlayer(firstPart);
        for (int32_t i = 0; i < 2; ++i) {
            auto* v = new CVehicle();
            ASSERT_TRUE(v->InitFromType(ParDatabase().FindId("Rover")));
            v->SetPlayer(firstPart);
            ASSERT_NE(MountWeapon(v, "Cannon", 0), nullptr);
            ASSERT_EQ(v->MoveToCell(10, 10 + i, 0, 0x40, 1), 1);
            v->flags |= kGameObjectInitialized | kGameObjectInPlay;
            units.push_back(v);
            ASSERT_EQ(v->SetPlatoon(platoon, 1), 1);
        }
        platoon->AttachScript(computer);
        ASSERT_NE(platoon->script, nullptr);
    }
    void Attack(CGameObject* target)
    {
        COrder* attack = COrder::COrderWithCode(8);
        attack->SetTarget(target);
        platoon->ExecuteOrder(attack);
        attack->Release();
    }
    // One game tick of the platoon, its vehicles and the shots in flight.
    void Step()
    {
        ++GetSessionTables().tickCounter;
        AdvancePathBudgets();
        platoon->Tick(0);
        for (CVehicle* v : units)
            v->Tick(0);
        for (CMissile* missile : Missiles())
            missile->Tick(0);
    }
    CVehicle* Leader() const { return units[0]; }
    int32_t CellX() const { return Leader()->position.x >> 8; }
    int32_t CellY() const { return Leader()->position.y >> 8; }
    CWeapon* Gun(CVehicle* v) const { return dynamic_cast<CWeapon*>(v->GetEquipment(0)); }
    bool AnyMoving() const
    {
        return std::any_of(units.begin(), units.end(), [](CVehicle* v) { return v->IsMoving() != 0; });
    }
    // Steps until every vehicle has stood still for a while; answers whether they did within the limit.
    bool SettlesWithin(int32_t limit)
    {
        for (int32_t tick = 0, still = 0; tick < limit; ++tick) {
            std::vector<CPoint3> before;
            for (CVehicle* v : units)
                before.push_back(v->position);
            Step();
            bool moved = false;
            for (size_t i = 0; i < units.size(); ++i)
                moved = moved || !(units[i]->position == before[i]);
            still = moved ? 0 : still + 1;
            if (still >= 30)
                return true;
        }
        return false;
    }

    CPlatoon* platoon = nullptr;
    std::vector<CVehicle*> units;
};

// The target stands twelve cells away, then moves off while the platoon comes; the platoon follows it, halts once
// the leader's gun reaches, and fires until the target is destroyed; then the order ends and the guns are free.
TEST_P(PlatoonAttacks, ADistantTargetIsApproachedFollowedAndDestroyed)
{
    MakePlatoon(GetParam());
    CTestActive* enemy = Place("Scout", secondPart, 22, 10);
    Attack(enemy);
    ASSERT_NE(platoon->currentOrder, nullptr) << "the attack is the platoon's order";
    for (CVehicle* v : units)
        EXPECT_EQ(Gun(v)->target, enemy);

    int32_t ticks = 0;
    while (CellX() < 13 && ticks < 300)
        Step(), ++ticks;
    ASSERT_GE(CellX(), 13) << "the platoon drives toward a target out of range";
    EXPECT_TRUE(Missiles().empty()) << "not yet in range";

    ASSERT_EQ(enemy->MoveToCell(22, 20, 0, 0, 1), 1); // the target moves on
    enemy->position.z = uint16_t(2048 + 64);
    int32_t closest = 99; // cells, the larger of the two distances
    while (Missiles().empty() && ticks < 1500) {
        Step(), ++ticks;
        closest = std::min(closest, std::max(std::abs(CellX() - 22), std::abs(CellY() - 20)));
    }
    ASSERT_FALSE(Missiles().empty()) << "no gun ever fired";
    EXPECT_LE(closest, 6) << "it followed the target into range";
    ASSERT_TRUE(SettlesWithin(300)) << "it halts to fire";
    const int32_t firingX = CellX(), firingY = CellY();
    EXPECT_GE(std::max(std::abs(firingX - 22), std::abs(firingY - 20)), 3)
        << "it halted in range instead of running onto the target's cell";
    EXPECT_NE(platoon->currentOrder, nullptr) << "still attacking";

    enemy->Kill(0, 0); // the test's objects have no shape for the shells to strike: the kill stands for them
    while (platoon->currentOrder != nullptr && ticks < 1700)
        Step(), ++ticks;
    EXPECT_EQ(platoon->currentOrder, nullptr) << "the order never ended";
    for (CVehicle* v : units)
        EXPECT_EQ(Gun(v)->target, nullptr) << "the guns are released";
    // The members close up on the leader, which stays where it fired from.
    EXPECT_TRUE(SettlesWithin(500)) << "the platoon stops";
    EXPECT_LE(std::max(std::abs(CellX() - firingX), std::abs(CellY() - firingY)), 1);
}
INSTANTIATE_TEST_SUITE_P(HumanAndComputer, PlatoonAttacks, ::testing::Values(0, 1));

// A target gone before the platoon gets there ends the order where the platoon stands; one already in range is
// fired at without a move.
TEST_F(PlatoonAttacks, AGoneTargetEndsTheOrderAndOneInRangeIsFiredAtFromWhereItStands)
{
    MakePlatoon(0);
    CTestActive* far = Place("Scout", secondPart, 30, 10);
    Attack(far);
    int32_t ticks = 0;
    while (CellX() < 14 && ticks < 300)
        Step(), ++ticks;
    ASSERT_GE(CellX(), 14) << "the platoon drives toward a target out of range";
    far->Kill(0, 0);
    while (platoon->currentOrder != nullptr && ticks < 600)
        Step(), ++ticks;
    EXPECT_EQ(platoon->currentOrder, nullptr) << "the order never ended";
    ASSERT_TRUE(SettlesWithin(500)) << "the platoon stops";
    EXPECT_LT(CellX(), 22) << "it stopped short of where the target stood";
    EXPECT_TRUE(Missiles().empty()) << "nothing to fire at";

    const int32_t x = CellX(), y = CellY();
    CTestActive* near = Place("Scout", secondPart, x + 3, y);
    Attack(near);
    ticks = 0;
    while (Missiles().empty() && ticks < 100)
        Step(), ++ticks;
    EXPECT_FALSE(Missiles().empty()) << "no gun fired";
    EXPECT_FALSE(AnyMoving());
    EXPECT_EQ(CellX(), x);
    EXPECT_EQ(CellY(), y);
    near->Kill(0, 0);
    while (platoon->currentOrder != nullptr && ticks < 200)
        Step(), ++ticks;
    EXPECT_EQ(platoon->currentOrder, nullptr);
}

// A platoon standing with no order whose member is hit by a shooter out of reach attacks the shooter: it drives
// into range and fires; the shooter gone, it stops.
TEST_P(PlatoonAttacks, AStandingPlatoonShotAtAttacksTheShooter)
{
    MakePlatoon(GetParam());
    CTestActive* shooter = Place("Scout", secondPart, 20, 10);
    for (int32_t tick = 0; tick < 30; ++tick)
        Step();
    EXPECT_TRUE(Missiles().empty()) << "out of the guns' reach";
    shooter->AddRef();
    units[1]->lastAttacker = shooter; // as a hit records it

    int32_t ticks = 0;
    while (Missiles().empty() && ticks < 800)
        Step(), ++ticks;
    ASSERT_FALSE(Missiles().empty()) << "the platoon never fired back";
    EXPECT_GE(CellX(), 13) << "it drove toward the shooter";
    EXPECT_EQ(platoon->currentOrder, nullptr) << "no order asked for it";
    EXPECT_EQ(units[1]->GetLastAttacker(), nullptr) << "the answered shooter is forgotten";

    shooter->Kill(0, 0);
    for (int32_t tick = 0; tick < 100; ++tick)
        Step();
    for (CVehicle* v : units)
        EXPECT_EQ(Gun(v)->target, nullptr) << "the guns are released";
    EXPECT_TRUE(SettlesWithin(500)) << "the platoon stops";
    EXPECT_LT(CellX(), 20);
}

// On the march, a computer platoon takes on an enemy its leader's gun reaches: it halts, fires until the enemy is
// gone, then marches on to its goal. A human platoon only marches.
TEST_P(PlatoonAttacks, AComputerPlatoonTakesOnTheEnemiesItMeetsOnTheMarch)
{
    const bool computer = GetParam() == 1;
    MakePlatoon(GetParam());
    // Beside the way ahead, where the leader's gun (which turns only a little) can be brought to bear.
    CTestActive* enemy = Place("Scout", secondPart, 26, 11);
    enemy->visibilityMask = 0xFFFF; // seen by every side: the test runs no sight scan
    COrder* move = COrder::COrderWithCode(7);
    move->args[0] = 34;
    move->args[1] = 10;
    platoon->ExecuteOrder(move);
    move->Release();

    int32_t ticks = 0;
    while (Missiles().empty() && CellX() < 34 && ticks < 1500) {
        Step(), ++ticks;
    }
    if (!computer) {
        EXPECT_TRUE(Missiles().empty()) << "a human platoon only marches";
        EXPECT_GE(CellX(), 33) << "it reached its goal";
        return;
    }
    ASSERT_FALSE(Missiles().empty()) << "the computer platoon passed the enemy by";
    EXPECT_LT(CellX(), 26) << "it fired from where its gun first reached";
    enemy->Kill(0, 0);
    while (CellX() < 33 && ticks < 3000)
        Step(), ++ticks;
    EXPECT_GE(CellX(), 33) << "it marched on to its goal";
    for (CVehicle* v : units)
        EXPECT_EQ(Gun(v)->target, nullptr) << "the guns are released";
}

} // namespace platoon_attacks_test
