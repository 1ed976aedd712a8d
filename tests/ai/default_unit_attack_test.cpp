// The sample data's default unit under attack orders, in a running game with the real scripts: a target on a
// ledge that its guns reach but cannot aim at does not hold the unit (nor a person's platoon) for ever, and a unit
// sent at a far target drives there as fast as its chassis goes.
#include "objectclasses/weapon.h"
#include "objects/active.h"
#include "objects/game_object.h"
#include "objects/object_lines.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_tables.h"
#include "sample_world_fixture.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace default_unit_attack_test {

class DefaultUnitAttack : public FullSampleWorldTest
{
protected:
    void TearDown() override
    {
        for (CActive* object : held)
            object->Release();
        held.clear();
        SampleWorldTest::TearDown();
    }
    // The Showdown field with the person (race 3, slot 0) and a computer side (race 2, slot 1) that plays by no
    // computer-player script: only what a test sends moves.
    static void Start() { ASSERT_NO_FATAL_FAILURE(StartSkirmish(13, {{0, false, 3}, {1, true, 2}})); }
    // An object of the side in the slot at a cell, whole, facing north; held until the test ends.
    CActive* Make(int32_t x, int32_t y, int32_t slot, const char* type)
    {
        const std::string line = std::to_string(x) + ", " + std::to_string(y) + ", 0, 0, " + std::to_string(slot) +
                                 ", 100, 0, 0, -1 " + type;
        int32_t linkX = -1, linkY = -1, linkLayer = -1;
        auto* object = dynamic_cast<CActive*>(CreateObjectFromLineV3(line.c_str(), false, linkX, linkY, linkLayer));
        if (object) {
            object->AddRef();
            held.push_back(object);
        }
        return object;
    }
    // The orders as the interface gives them.
    static void Attack(CActive* unit, CGameObject* target)
    {
        COrder* attack = COrder::COrderWithCode(8);
        attack->SetTarget(target);
        unit->ExecuteOrder(attack);
        attack->Release();
    }
    static void Move(CActive* unit, int32_t x, int32_t y)
    {
        COrder* move = COrder::COrderWithCode(7);
        move->args[0] = uint8_t(x);
        move->args[1] = uint8_t(y);
        unit->ExecuteOrder(move);
        move->Release();
    }
    // A ledge of 3 x 3 cells (from `x`, `y`) raised five cells' height above the flat field, with a band of cells
    // too steep to drive around it: nothing gets up there.
    static void RaiseLedge(int32_t x, int32_t y)
    {
        for (int32_t cy = y; cy <= y + 3; ++cy)
            for (int32_t cx = x; cx <= x + 3; ++cx)
                HeightGrid.At(cx, cy) = uint16_t(HeightGrid.Get(cx, cy) + 5 * 256);
        for (int32_t cy = y - 1; cy <= y + 3; ++cy)
            for (int32_t cx = x - 1; cx <= x + 3; ++cx)
                if (cx == x - 1 || cx == x + 3 || cy == y - 1 || cy == y + 3)
                    CellGrid.At(cx, cy) = (CellGrid.Get(cx, cy) & ~uint32_t(kCellKindMask)) | kKindTooSteep;
        UpdateRegions(x - 4, y - 4, x + 8, y + 8, 0);
    }
    static bool Alive(const CActive* object) { return (object->flags & kGameObjectOnMap) != 0; }

    std::vector<CActive*> held;
};

class DefaultUnitLedge : public DefaultUnitAttack, public testing::WithParamInterface<bool>
{
};

// A raider ordered at an enemy on a ledge three cells away: its gun reaches the enemy but cannot pitch up that
// steeply. The gun gives up and the unit hears of it: with another enemy in its reach on the flat it takes that
// one on, else its attack ends. (It used to hand the gun the same target every step, which starts the gun's
// engagement over, so the gun never gave up and the unit stood with its order for good.)
TEST_P(DefaultUnitLedge, ATargetTheGunsCannotAimAtDoesNotHoldTheUnit)
{
    const bool another = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start());
    RaiseLedge(40, 49);
    CActive* high = Make(41, 50, 1, "KORUBU1");
    CActive* unit = Make(38, 50, 0, "SELRaider # SELGun");
    ASSERT_NE(high, nullptr);
    ASSERT_NE(unit, nullptr);
    auto* vehicle = dynamic_cast<CVehicle*>(unit);
    ASSERT_NE(vehicle, nullptr);
    ASSERT_EQ(vehicle->TestRange(0, high), kFireBadAngleBeta) << "the ledge no longer shows what it should";
    CActive* other = nullptr;
    if (another) {
        other = Make(36, 52, 1, "KORUBU1");
        ASSERT_NE(other, nullptr);
    }
    Attack(unit, high);
    ASSERT_NE(vehicle->GetCurrentOrder(), nullptr);
    const auto settled = [&] { return other ? !Alive(other) : vehicle->GetCurrentOrder() == nullptr; };
    int32_t tick = 0;
    while (!settled() && tick < 20 * 30) {
        GameStep(0);
        ++tick;
    }
    std::printf("[ ledge ] %s: settled at tick %d\n", other ? "another enemy" : "alone", tick);
    EXPECT_TRUE(settled()) << (other ? "the unit never took on the enemy it could hit"
                                     : "the unit stood with its attack order for half a minute");
    EXPECT_LE(tick, 20 * 15);
    EXPECT_EQ(high->hitPoints, high->maxHitPoints) << "a gun that cannot aim at it hit it";
    EXPECT_TRUE(Alive(unit));
}

INSTANTIATE_TEST_SUITE_P(SampleData, DefaultUnitLedge, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "AnotherEnemyInReach" : "NoOtherEnemy");
});

// Two raiders of the person formed into a platoon, ordered at the enemy on the ledge: the leader's gun reaches it
// but cannot aim at it, and the platoon's attack ends in time rather than holding the guns on it for good.
TEST_F(DefaultUnitAttack, APlatoonGivesUpATargetItsLeaderCannotAimAt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    RaiseLedge(40, 49);
    CActive* high = Make(41, 50, 1, "KORUBU1");
    CActive* leader = Make(38, 50, 0, "SELRaider # SELGun");
    CActive* second = Make(37, 51, 0, "SELRaider # SELGun");
    ASSERT_NE(high, nullptr);
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(second, nullptr);
    CObjectArray group;
    group.Add(leader);
    group.Add(second);
    leader->GetPlayer()->FormPlatoon(group);
    CPlatoon* platoon = leader->platoon;
    ASSERT_NE(platoon, nullptr);
    ASSERT_EQ(second->platoon, platoon);
    ASSERT_EQ(platoon->GetMember(0), leader);
    ASSERT_EQ(dynamic_cast<CVehicle*>(leader)->TestRange(0, high), kFireBadAngleBeta);
    Attack(platoon, high);
    ASSERT_TRUE(platoon->IsBusy());
    int32_t tick = 0;
    while (platoon->IsBusy() && tick < 20 * 30) {
        GameStep(0);
        ++tick;
    }
    std::printf("[ ledge ] platoon: its attack ended at tick %d\n", tick);
    EXPECT_FALSE(platoon->IsBusy()) << "the platoon held its attack order for half a minute";
    EXPECT_LE(tick, 20 * 15);
    EXPECT_EQ(high->hitPoints, high->maxHitPoints);
}

struct ApproachCase
{
    const char* name;
    int32_t fromX, fromY, toX, toY;
};

class DefaultUnitApproach : public DefaultUnitAttack, public testing::WithParamInterface<ApproachCase>
{
};

// A raider ordered at an enemy building far across the flat field drives at its chassis' pace the whole way:
// a cell along an axis takes the terrain time, one across a diagonal 11/8 of it. It is in reach and firing no
// later than its drive to the cell where the gun first reaches allows, give or take a tenth and the first turn.
// The level's computer vehicles, which guard where they wait, leave the field first: the drive alone is measured.
TEST_P(DefaultUnitApproach, AUnitSentAtAFarTargetArrivesAsItsSpeedGives)
{
    const ApproachCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start());
    CObjectArray** waiting = GetSessionTables().players[1]->GetWorldPlayer(0)->GetUnitList();
    while (*waiting && (*waiting)->GetSize() > 0)
        static_cast<CGameObject*>((**waiting)[(*waiting)->GetSize() - 1])->Kill(0, 0);
    CActive* unit = Make(c.fromX, c.fromY, 0, "SELRaider # SELGun");
    CActive* target = Make(c.toX, c.toY, 1, "KORBRA");
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(target, nullptr);
    auto* vehicle = dynamic_cast<CVehicle*>(unit);
    auto* gun = dynamic_cast<CWeapon*>(unit->GetEquipment(0));
    ASSERT_NE(vehicle, nullptr);
    ASSERT_NE(gun, nullptr);
    const int32_t terrainTime = vehicle->GetTypeTerrainTime(TerrainClassOfKind(CellKindAt(c.fromX, c.fromY, 0)));
    ASSERT_GT(terrainTime, 0);
    Attack(unit, target);
    const int16_t full = target->hitPoints;
    int32_t tick = 0;
    while (target->hitPoints == full && tick < 20 * 180) {
        GameStep(0);
        ++tick;
    }
    ASSERT_LT(target->hitPoints, full) << "the unit never fired at the target";
    // The cells driven: the diagonal part, then the straight part, up to where the gun reaches (the building's
    // footprint and the range are taken off the whole way, so the bound is generous on the short side only).
    const int32_t dx = std::abs(c.toX - c.fromX), dy = std::abs(c.toY - c.fromY);
    const int32_t reach = gun->GetRange() / 256;
    const int32_t diagonal = std::min(dx, dy);
    const int32_t straight = std::max(dx, dy) - diagonal;
    const int32_t cut = std::min(straight, reach);
    const int32_t expected = ((straight - cut) * terrainTime * 8 + (diagonal - (reach - cut)) * terrainTime * 11) / 8;
    std::printf("[ approach ] %s: first hit at tick %d, the chassis' pace gives %d (terrain time %d, reach %d)\n",
                c.name, tick, expected, terrainTime, reach);
    EXPECT_LE(tick, expected * 11 / 10 + 4 * terrainTime) << "the unit crawled under its attack order";
}

INSTANTIATE_TEST_SUITE_P(SampleData, DefaultUnitApproach,
                         testing::Values(ApproachCase{"Straight", 10, 50, 50, 50},
                                         ApproachCase{"Diagonal", 14, 14, 44, 44}),
                         [](const testing::TestParamInfo<ApproachCase>& info) { return std::string(info.param.name); });

} // namespace default_unit_attack_test

#endif
