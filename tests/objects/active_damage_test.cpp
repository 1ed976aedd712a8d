/*
 * Strikes placed units with test missiles and checks which value each kind of damage changes:
 * shield, hit points, temperature or electronics. HitWith sends one real missile through Hit, and
 * the tests then read the target's fields directly. Several tests are a running sequence on one
 * unit, so an expected number often depends on the hits before it, and moving a line changes the
 * numbers after it. The later tests cover what follows from damage: attacker records, alerts,
 * kills and levels, repair and regeneration.
 */
#include "fixtures/active_fixture.h"
#include "gameview/game_view.h"
#include "objectclasses/missile.h"
#include "objects/par_database.h"
#include "players/active_player_services.h"
#include "players/player.h"
#include "players/player_counters.h"
#include "players/world_player.h"
#include "vehicles/platoon.h"

#include <gtest/gtest.h>

namespace active_damage_test {

// Adds the missile type text to the base fixture, so that the tests can ask for Plain, Laser, Ion
// and Pulse by name.
class ActiveDamage : public ActiveTest
{
protected:
    std::string ExtraTypes() const override { return DamageMissileTypes(); }

    // A real missile of the type, launched by the shooter, strikes the target.
    int32_t HitWith(CActive* target, const char* missileType, int32_t amount, int32_t flags,
                    int32_t* absorbed = nullptr, CGameObject* shooter = nullptr)
    {
        CMissile* missile = MakeDamageMissile(missileType, shooter);
        // Starts at -1, a value that is neither of the two answers the tests expect (0 and 1), so
        // a Hit that leaves the output unwritten shows up in the caller's check.
        int32_t out = -1;
        int32_t result = target->Hit(missile, target->position, 0, amount, flags, &out, 1);
        // The test gives up its own reference as soon as the strike is over; nothing below uses
        // the missile.
        missile->Release();
        if (absorbed)
            *absorbed = out;
        return result;
    }
};

TEST_F(ActiveDamage, ShieldAbsorbsByTheFlags)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    // Entry 0 gives this type a shield of 50, the base for every number in this test.
    scout->SetShieldGenerator(0);
    ASSERT_EQ(scout->GetShield(), 50);
    EXPECT_EQ(scout->shieldPeriod, 5);
    int32_t absorbed = 0;
    // Flag 4 lets the shield take the damage: 50 - 30 leaves 20, the hit points stay at 200, and
    // absorbed becomes 1 because nothing got through. The result 0 means the unit was not
    // destroyed.
    EXPECT_EQ(HitWith(scout, "Plain", 30, 4, &absorbed), 0);
    EXPECT_EQ(scout->shield, 20);
    EXPECT_EQ(absorbed, 1);
    EXPECT_EQ(scout->GetHP(), 200);
    EXPECT_EQ(scout->shieldCountdown, 5) << "recharge started";
    // Set to a value other than the period of 5, so that a restarted countdown could be told from
    // one left alone.
    scout->shieldCountdown = 3;
    HitWith(scout, "Plain", 10, 4);
    EXPECT_EQ(scout->shieldCountdown, 3) << "a running recharge is not restarted";

    scout->shield = 50;
    // With more damage than shield, the shield drops to 0 and the rest goes on to the hit points:
    // 80 - 50 = 30, and 200 - 30 = 170. Absorbed is 0 because the shield did not stop the whole
    // hit.
    HitWith(scout, "Plain", 80, 4 | 1, &absorbed);
    EXPECT_EQ(scout->shield, 0);
    EXPECT_EQ(absorbed, 0);
    EXPECT_EQ(scout->GetHP(), 170) << "30 reach the hit points";

    scout->shield = 50;
    // Without flags 4 and 2 a standing shield blocks the hit outright and pays nothing for it.
    HitWith(scout, "Plain", 40, 0);
    EXPECT_EQ(scout->GetHP(), 170) << "a standing shield stops the hit";
    EXPECT_EQ(scout->shield, 50);
    // Flag 2 skips the shield, so all 40 points reach the hit points (170 - 40 = 130) while the
    // shield keeps its 50.
    HitWith(scout, "Plain", 40, 2 | 1);
    EXPECT_EQ(scout->GetHP(), 130) << "bit 1 passes the shield by";
    EXPECT_EQ(scout->shield, 50);

    // TakeDamage called without a missile follows the same split: 50 of the 70 empty the shield
    // and the other 20 bring 130 down to 110.
    EXPECT_EQ(scout->TakeDamage(scout->position, 0, 70, 4 | 1), 0);
    EXPECT_EQ(scout->shield, 0);
    EXPECT_EQ(scout->GetHP(), 110);
}

TEST_F(ActiveDamage, LaserHeatDestroysPastTheMaximum)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    // Starting from 0 makes the laser amounts add up to exact temperatures: 100 is still survived,
    // and one more point makes 101 and destroys the unit.
    scout->temperature = 0;
    EXPECT_EQ(HitWith(scout, "Laser", 100, 1), 0) << "exactly at the maximum survives";
    EXPECT_EQ(scout->temperature, 100);
    EXPECT_EQ(scout->coolingCountdown, 10);
    EXPECT_EQ(scout->GetHP(), 200) << "heat leaves the hit points";
    EXPECT_TRUE(scout->flags & kGameObjectOnMap);
    // Here the result is 1, the sign that the hit destroyed the target. The flags can still be
    // read afterwards, although the unit has left the map and is out of play.
    EXPECT_EQ(HitWith(scout, "Laser", 1, 1), 1);
    EXPECT_FALSE(scout->flags & kGameObjectOnMap) << "destroyed: off the map";
    EXPECT_FALSE(scout->flags & kGameObjectInPlay);
}

TEST_F(ActiveDamage, LaserWallHeatsThroughTheShield)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    scout->SetShieldGenerator(0);
    scout->temperature = 0;
    // The shield takes its 50 first and only the remaining 10 of 60 turn into heat.
    EXPECT_EQ(scout->HitByLaserWall(60), 0);
    EXPECT_EQ(scout->shield, 0);
    EXPECT_EQ(scout->temperature, 10);
}

TEST_F(ActiveDamage, ElectronicsSaturateAndDisable)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    // A Pulse hit adds ten per point of damage, so 103 would make 1030 and is held at 1024. That
    // is above the scout's threshold, so the unit is suspended, and the hit points are untouched.
    EXPECT_EQ(HitWith(scout, "Pulse", 103, 1), 0);
    EXPECT_EQ(scout->electronics, 1024) << "capped, not 1030";
    EXPECT_EQ(scout->GetHP(), 200);
    EXPECT_TRUE(scout->flags & kGameObjectSuspended);
    CTestActive* runner = Place("Runner", firstPart, 12, 10);
    // Ion adds its damage one to one to the electronics and also takes it from the hit points: 100
    // - 40 = 60. The value 40 stays below the runner's threshold of 100.
    HitWith(runner, "Ion", 40, 1);
    EXPECT_EQ(runner->electronics, 40);
    EXPECT_EQ(runner->GetHP(), 60) << "ion damage also hurts";
    EXPECT_FALSE(runner->flags & kGameObjectSuspended);
    // Adds 7 * 10 = 70 to the 40 already there; the resulting 110 crosses the threshold and
    // suspends the runner.
    HitWith(runner, "Pulse", 7, 1);
    EXPECT_EQ(runner->electronics, 110);
    EXPECT_TRUE(runner->flags & kGameObjectSuspended) << "110 passes the threshold of 100";
}

TEST_F(ActiveDamage, NotifiedHitsRecordTheAttackerAndSpeak)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    CTestActive* ally = Place("Scout", firstPart, 11, 10);
    CTestActive* enemy = Place("Scout", secondPart, 20, 20);
    // The first side is the one the player watches: its view hears of the attack (its music turns to combat).
    CGameView view;
    // The view is a local object, so it is detached from the player again before the test ends.
    firstPart->SetView(&view);
    InstallPlayerNotifications(&view);
    HitWith(scout, "Plain", 10, 1, nullptr, ally);
    EXPECT_EQ(scout->GetLastAttacker(), nullptr) << "a shooter of the same side is no attacker";
    HitWith(scout, "Plain", 10, 1, nullptr, enemy);
    EXPECT_EQ(scout->GetLastAttacker(), enemy);
    EXPECT_EQ(scout->voices.back(), 5);
    EXPECT_EQ(view.music.attacked, 1);
    // Reset so that the next check sees only what the hit on the enemy unit causes.
    view.music.attacked = 0;
    HitWith(enemy, "Plain", 10, 1, nullptr, scout);
    EXPECT_EQ(view.music.attacked, 0) << "another side's attack is not the player's";
    firstPart->SetView(nullptr);
    scout->ClearLastAttacker();
    EXPECT_EQ(scout->GetLastAttacker(), nullptr);

    CTestActive* depot = Place("Depot", firstPart, 30, 30, 0x10101);
    // Emptied so that the size check counts this hit's alert alone.
    firstPart->talksPlayed.clear();
    HitWith(depot, "Plain", 10, 1, nullptr, enemy);
    ASSERT_EQ(firstPart->talksPlayed.size(), 1u);
    EXPECT_EQ(firstPart->talksPlayed[0], 0) << "a factory's alert";
    CTestActive* hall = Place("Hall", firstPart, 34, 30, 0x10101);
    // No shooter is given here, and the alert is still spoken: it depends on the building that is
    // hit, not on a known attacker.
    HitWith(hall, "Plain", 10, 1);
    EXPECT_EQ(firstPart->talksPlayed.back(), 1);
}

TEST_F(ActiveDamage, KillsRaiseTheLevelAndTheHitPoints)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    CTestActive* enemy = Place("Scout", secondPart, 20, 20);
    CTestActive* building = Place("Depot", secondPart, 30, 30, 0x10101);
    // Pairs of kill count and expected level. The listed steps fit 4 * (2^(level - 1) - 1): 4 for
    // level 2, 12 for level 3, 28 for level 4 and 508 for level 8. 507 checks the last count
    // before a step, and the two highest rows show that the level stays at 8.
    const int table[][2] = {{1, 1}, {3, 1}, {4, 2}, {12, 3}, {28, 4}, {507, 7}, {508, 8}, {1020, 8}, {1500, 8}};
    for (const auto& row : table) {
        // Set one short of the row's count, because AddKill counts the kill itself before the
        // level is read.
        scout->kills = uint16_t(row[0] - 1);
        scout->AddKill(enemy);
        EXPECT_EQ(scout->experienceLevel, row[1]) << row[0] << " kills";
    }
    // Back to an untrained unit at half its 200 hit points, so that one kill gives level 1 and the
    // scaling can be followed.
    scout->kills = 0;
    scout->experienceLevel = 0;
    scout->hitPoints = 100;
    scout->AddKill(enemy);
    EXPECT_EQ(scout->GetMaxHP(), 220) << "10 percent bonus at level 1";
    EXPECT_EQ(scout->GetHP(), 110) << "100 of 200 becomes 110 of 220";
    // Taken as a baseline because the table loop has already counted destroyed units. The building
    // counter needs none, as no building was counted before.
    const int32_t before = firstPart->counters.Word(CPlayerCounters::kUnitsDestroyed + 1);
    scout->AddKill(enemy);
    EXPECT_EQ(firstPart->counters.Word(CPlayerCounters::kUnitsDestroyed + 1), before + 1);
    scout->AddKill(building);
    EXPECT_EQ(firstPart->counters.Word(CPlayerCounters::kBuildingsDestroyed + 1), 1);
    const uint16_t kills = scout->kills;
    CTestActive* friendUnit = Place("Scout", firstPart, 12, 10);
    scout->AddKill(friendUnit);
    EXPECT_EQ(scout->kills, kills) << "no kill for a friend";
}

TEST_F(ActiveDamage, BoostedLevelAndLevelModifier)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    scout->experienceLevel = 6;
    scout->SetMarker2(5);
    // The marker raises the level that is reported but not the stored one. Hit points therefore
    // use 6, giving 200 + 120 = 320, while the modifier of 80 fits ten per level at the reported
    // 8.
    EXPECT_EQ(scout->GetExperienceLevel(), 8) << "capped";
    EXPECT_EQ(scout->GetMaxHP(), 200 + 200 * 60 / 100) << "the stored level counts for hit points";
    EXPECT_EQ(scout->GetLevelModifier(1), 80);
    // The boost ages like the visibility marks: the first period end keeps it, the second removes
    // it.
    scout->UpdateVisibility(0);
    EXPECT_EQ(scout->GetExperienceLevel(), 8) << "the boost lasts one more period";
    scout->UpdateVisibility(0);
    EXPECT_EQ(scout->GetExperienceLevel(), 6);
}

TEST_F(ActiveDamage, DestructionTalksUnlessAlone)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    CTestActive* mate = Place("Scout", firstPart, 11, 10);
    auto* platoon = new CPlatoon;
    platoon->flags |= kGameObjectInitialized;
    scout->SetPlatoon(platoon, 0);
    firstPart->talksPlayed.clear();
    // OnDestroy is called directly, so the unit stays usable and the same call can be repeated
    // once the platoon has grown to two.
    scout->OnDestroy();
    EXPECT_TRUE(firstPart->talksPlayed.empty()) << "a platoon of exactly one unit";
    mate->SetPlatoon(platoon, 0);
    scout->OnDestroy();
    ASSERT_EQ(firstPart->talksPlayed.size(), 1u);
    EXPECT_EQ(firstPart->talksPlayed[0], 15);
    // Both units let go of the platoon before the test drops its own reference to it.
    scout->SetPlatoon(nullptr, 1);
    mate->SetPlatoon(nullptr, 1);
    platoon->Release();
}

TEST_F(ActiveDamage, HealthVariantsAndRepairs)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    // The steps lie at two thirds and one third of 200, that is 133.3 and 66.7, so 134 and 67 are
    // the lowest values of their variants.
    const int variants[][2] = {{200, 0}, {134, 0}, {133, 1}, {67, 1}, {66, 2}, {0, 2}};
    for (const auto& v : variants) {
        scout->hitPoints = int16_t(v[0]);
        EXPECT_EQ(scout->HealthVariant(), v[1]) << v[0];
    }
    scout->hitPoints = 150;
    scout->electronics = 600;
    scout->Suspend();
    // The last argument picks what is mended first, 0 for electronics and 1 for hit points, and
    // one call mends one of them. Here 600 - 200 = 400, which falls below the threshold of 500 and
    // lifts the suspension.
    EXPECT_EQ(scout->Repair(30, 200, 0), 0) << "electronics first, still damaged";
    EXPECT_EQ(scout->electronics, 400);
    EXPECT_FALSE(scout->flags & kGameObjectSuspended);
    EXPECT_EQ(scout->Repair(30, 200, 1), 0);
    EXPECT_EQ(scout->GetHP(), 180);
    // 180 + 30 is held at 200. The answer stays 0 because the electronics are not yet low enough
    // to count as repaired.
    EXPECT_EQ(scout->Repair(30, 200, 1), 0) << "reached the maximum now but 400 electronics are above 250";
    EXPECT_EQ(scout->GetHP(), 200);
    // With full hit points the call turns to the electronics: 400 - 200 = 200, below 250, so the
    // unit now reports 1 for done.
    EXPECT_EQ(scout->Repair(30, 200, 1), 1);
    EXPECT_EQ(scout->electronics, 200);

    // The Regenerate calls return 1 when they restored something and 0 when there was nothing to
    // do. One call restores the value completely, here from 1 to 200.
    EXPECT_EQ(scout->RegenerateHP(), 0);
    scout->hitPoints = 1;
    EXPECT_EQ(scout->RegenerateHP(), 1);
    EXPECT_EQ(scout->GetHP(), 200);
    scout->coolingCountdown = 3;
    scout->temperature = 90;
    EXPECT_EQ(scout->RegenerateTemperature(), 1);
    EXPECT_EQ(scout->temperature, scout->ambientTemperature);
    EXPECT_EQ(scout->RegenerateTemperature(), 0);
    scout->SetShieldGenerator(2);
    scout->shield = 1;
    EXPECT_EQ(scout->RegenerateShield(), 0) << "no recharge running";
    // A shield recharges only while its countdown runs; with it set, one call fills entry 2's
    // shield to its maximum of 70.
    scout->shieldCountdown = 2;
    EXPECT_EQ(scout->RegenerateShield(), 1);
    EXPECT_EQ(scout->shield, 70);
    scout->Suspend();
    EXPECT_EQ(scout->RegenerateElectronics(), 1);
    EXPECT_FALSE(scout->flags & kGameObjectSuspended);
    EXPECT_EQ(scout->RegenerateElectronics(), 0);
}

TEST_F(ActiveDamage, ShieldGeneratorsByEntry)
{
    CTestActive* scout = Place("Scout", firstPart, 10, 10);
    scout->SetShieldGenerator(3);
    EXPECT_EQ(scout->GetMaxShield(), 80);
    EXPECT_EQ(scout->shieldGenerator, 3);
    // Asking for an entry that does not exist also takes away the shield fitted just before,
    // instead of keeping the old one.
    scout->SetShieldGenerator(9);
    EXPECT_EQ(scout->hasShield, 0) << "no such record";
    EXPECT_EQ(scout->GetShield(), 0);
    CTestActive* runner = Place("Runner", firstPart, 11, 10);
    runner->SetShieldGenerator(0);
    EXPECT_EQ(runner->hasShield, 0) << "a type without a shield section";
}

} // namespace
