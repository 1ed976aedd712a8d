// Guns of the sample data in a running game with the real scripts: each race's defence building takes on what
// comes within its reach by itself, outguns a lone raider and falls to a group; a raider's gun hits an enemy on
// the next cell.
#include "sample_world_fixture.h"
#include "objectclasses/weapon.h"
#include "objects/active.h"
#include "objects/game_object.h"
#include "objects/object_lines.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/game_start.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/scripted_active.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace defence_building_test {

class DefenceBuilding : public FullSampleWorldTest
{
protected:
    void TearDown() override
    {
        for (CActive* object : held)
            object->Release();
        held.clear();
        SampleWorldTest::TearDown();
    }
    // The Showdown field with the person (slot 0) and a computer side (slot 1) of the given races; neither plays
    // by a computer-player script, so only what a test sends moves.
    static void Start(int personRace, int computerRace)
    {
        ASSERT_NO_FATAL_FAILURE(StartSkirmish(13, {{0, false, personRace}, {1, true, computerRace}}));
    }
    // An object of the side in the slot at a cell, whole, facing north, as a mission's object list has it; the test
    // holds it until its end, so that it can be looked at once destroyed.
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
    // The unit's attack order on the target, as the interface gives it.
    static void Attack(CActive* unit, CGameObject* target)
    {
        COrder* attack = COrder::COrderWithCode(8);
        attack->SetTarget(target);
        unit->ExecuteOrder(attack);
        attack->Release();
    }
    static bool Alive(const CActive* object) { return (object->flags & kGameObjectOnMap) != 0; }

    std::vector<CActive*> held;
};

// Each race's raider, as the races' armies field it.
struct RaceKit
{
    const char* raider;
};
const RaceKit kRaces[3] = {{"AIRaider # AIGun"}, {"KORRaider # KORGun"}, {"SELRaider # SELGun"}};

struct TowerCase
{
    int race;
    const char* tower;
};

class EachDefenceBuilding : public DefenceBuilding, public testing::WithParamInterface<TowerCase>
{
};

// Each race's defence buildings, the person's, against a raider of the computer side sent to attack it from
// twelve cells away: the building's gun takes the raider on by itself and destroys it, and stands.
TEST_P(EachDefenceBuilding, DestroysARaiderThatComesInRange)
{
    const auto [race, tower] = GetParam();
    const int enemyRace = race % 3 + 1;
    ASSERT_NO_FATAL_FAILURE(Start(race, enemyRace));
    CActive* building = Make(32, 52, 0, tower);
    ASSERT_NE(building, nullptr);
    auto* gun = dynamic_cast<CWeapon*>(building->equipment[0]);
    ASSERT_NE(gun, nullptr) << "the building carries no gun";
    CActive* raider = Make(20, 52, 1, kRaces[enemyRace - 1].raider);
    ASSERT_NE(raider, nullptr);
    Attack(raider, building);
    int32_t tick = 0;
    while (Alive(raider) && Alive(building) && tick < 60 * 20) {
        GameStep(0);
        ++tick;
    }
    std::printf("[ defence ] %s against a raider: over at tick %d, building %d of %d hit points\n", tower, tick,
                building->hitPoints, building->maxHitPoints);
    EXPECT_FALSE(Alive(raider)) << "the raider outlived a minute in range";
    EXPECT_TRUE(Alive(building));
    EXPECT_GT(building->hitPoints, building->maxHitPoints / 2) << "a lone raider nearly won";
}

INSTANTIATE_TEST_SUITE_P(SampleData, EachDefenceBuilding,
                         testing::Values(TowerCase{1, "AURBFO"}, TowerCase{1, "AURBST"}, TowerCase{1, "AURBBT"},
                                         TowerCase{2, "KORBPB"}, TowerCase{2, "KORBST"}, TowerCase{2, "KORBBT"},
                                         TowerCase{3, "SELBGA"}, TowerCase{3, "SELBDE"}),
                         [](const testing::TestParamInfo<TowerCase>& info) { return std::string(info.param.tower); });

// Five raiders together bring a defence building down, though it takes some of them with it.
TEST_F(DefenceBuilding, FallsToAGroupOfRaiders)
{
    ASSERT_NO_FATAL_FAILURE(Start(3, 2));
    CActive* building = Make(32, 52, 0, "SELBGA");
    ASSERT_NE(building, nullptr);
    std::vector<CActive*> group;
    for (int32_t y = 50; y <= 54; ++y) {
        group.push_back(Make(21, y, 1, kRaces[1].raider));
        ASSERT_NE(group.back(), nullptr);
        Attack(group.back(), building);
    }
    auto living = [&] {
        int32_t n = 0;
        for (CActive* raider : group)
            n += Alive(raider) ? 1 : 0;
        return n;
    };
    int32_t tick = 0;
    while (Alive(building) && living() > 0 && tick < 120 * 20) {
        GameStep(0);
        ++tick;
    }
    std::printf("[ defence ] five raiders against a building: over at tick %d, %d raiders left\n", tick, living());
    EXPECT_FALSE(Alive(building)) << "the building held against five raiders";
    EXPECT_GT(living(), 0);
    EXPECT_LT(living(), 5) << "the building destroyed nothing";
}

struct PointBlankCase
{
    int race;
    int dx, dy;
};

class PointBlank : public DefenceBuilding, public testing::WithParamInterface<PointBlankCase>
{
};

// A raider ordered to attack an enemy raider that stands on the next cell, beside it or across a corner: its gun,
// high on its hull, looks steeply down at it and fires at once (a gun that cannot pitch that far holds fire until
// one of the two has driven apart), and the enemy falls.
TEST_P(PointBlank, ARaiderDestroysAnEnemyOnTheNextCell)
{
    const auto [race, dx, dy] = GetParam();
    const int enemyRace = race % 3 + 1;
    ASSERT_NO_FATAL_FAILURE(Start(race, enemyRace));
    CActive* raider = Make(30, 50, 0, kRaces[race - 1].raider);
    CActive* enemy = Make(30 + dx, 50 + dy, 1, kRaces[enemyRace - 1].raider);
    ASSERT_NE(raider, nullptr);
    ASSERT_NE(enemy, nullptr);
    Attack(raider, enemy);
    const int16_t full = enemy->hitPoints;
    int32_t tick = 0, firstHit = -1;
    while (Alive(enemy) && Alive(raider) && tick < 60 * 20) {
        GameStep(0);
        ++tick;
        if (firstHit < 0 && enemy->hitPoints < full)
            firstHit = tick;
    }
    std::printf("[ point blank ] race %d at (%d, %d): first hit at tick %d, over at tick %d\n", race, dx, dy, firstHit,
                tick);
    EXPECT_GE(firstHit, 0) << "the raider never hit the enemy beside it";
    EXPECT_LE(firstHit, 25) << "the raider held fire at the enemy beside it";
    EXPECT_FALSE(Alive(enemy) && Alive(raider)) << "a minute side by side and neither fell";
}

INSTANTIATE_TEST_SUITE_P(SampleData, PointBlank,
                         testing::Values(PointBlankCase{1, 1, 0}, PointBlankCase{1, 1, 1}, PointBlankCase{2, 0, 1},
                                         PointBlankCase{2, -1, 1}, PointBlankCase{3, -1, 0}, PointBlankCase{3, 1, -1}),
                         [](const testing::TestParamInfo<PointBlankCase>& info) {
                             const auto& c = info.param;
                             return "Race" + std::to_string(c.race) + "_" + std::to_string(c.dx + 1) +
                                    std::to_string(c.dy + 1);
                         });

} // namespace defence_building_test

#endif
