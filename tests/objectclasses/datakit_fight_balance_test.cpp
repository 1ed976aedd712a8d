// Fights on the sample data as they play: the races' guns wear a unit's hit points down through its armour, so a
// fight takes many volleys and the winner pays for it, and a building stands through many hits.
#include "fixtures/child_process.h"
#include "fixtures/effect_fixture.h"
#include "fixtures/weapon_fixture.h"
#include "objectclasses/missile.h"
#include "objectclasses/weapon.h"
#include "objects/par_database.h"
#include "platform/file.h"
#include "players/player.h"
#include "players/player_technology.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_fight_balance_test {

// Ticks of the game a second.
constexpr int32_t kTicksPerSecond = 20;

class DatakitBalance : public WeaponTest
{
protected:
    static void SetUpTestSuite()
    {
        folder = testing::TempDir() + "vantrel_datakit_balance_" + std::to_string(::getpid());
        ChildProcess datakit;
        ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "parameters", folder}, {}, folder + ".log"));
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    }

    void SetUp() override
    {
        WeaponTest::SetUp();
        std::vector<uint8_t> par;
        ASSERT_TRUE(plat::ReadWholeFile(folder + "/Parameters/VANTREL.par", par));
        std::string error;
        ParDatabase().Clear();
        ASSERT_TRUE(ParDatabase().LoadBytes(par.data(), par.size(), &error)) << error;
        ASSERT_TRUE(ParDatabase().BuildNameIndex());
        LoadExperienceTable();
        // Both sides have the races' first ammunition, as a side that has researched nothing.
        for (CPlayer* side : {first, second})
            AllowTo(side, "AIShell", 5);
    }
    void TearDown() override
    {
        for (CMissile* missile : Missiles())
            missile->RemoveFromMap(0);
        WeaponTest::TearDown();
    }

    static void AllowTo(CPlayer* side, const char* type, int list)
    {
        CDwordArray& types = side->GetTechnology()->typeLists[list];
        const int32_t id = Id(type);
        ASSERT_NE(id, -1) << type;
        for (int32_t i = 0; i < types.GetSize(); ++i)
            if ((types[i] >> 16) == (uint32_t(id) >> 16)) {
                types[i] = uint32_t(id);
                return;
            }
        CPlayerTechnology::SortedInsert(types, id);
    }

    // A unit of the chassis with the gun in its first slot, its gun firing at what comes near (as the units'
    // scripts set it).
    CArmedActive* Armed(const char* chassis, const char* gun, CWorldPlayer* part, int32_t x, int32_t y)
    {
        CArmedActive* unit = PlaceArmed(chassis, part, x, y);
        // Every side sees it, as the sight scan of a running world would at this distance.
        unit->SetVisibilityMask(0xFFFF);
        CWeapon* weapon = MountWeapon(unit, gun);
        EXPECT_NE(weapon, nullptr) << gun;
        if (weapon)
            weapon->SetAutoFire(1);
        return unit;
    }

    static bool Alive(const CActive* unit) { return (unit->flags & kGameObjectOnMap) != 0; }
    static int32_t Living(const std::vector<CArmedActive*>& units)
    {
        int32_t n = 0;
        for (const CArmedActive* unit : units)
            n += Alive(unit) ? 1 : 0;
        return n;
    }

    static inline std::string folder;
};

// Four raiders of the first race against four of the second, in two lines five cells apart: the first loss comes
// after several volleys, the fight is over within a minute, and the side that wins has lost units too.
TEST_F(DatakitBalance, AnEvenFightLastsSeveralVolleysAndTheWinnerTakesLosses)
{
    std::vector<CArmedActive*> west, east;
    for (int32_t i = 0; i < 4; ++i) {
        west.push_back(Armed("AIRaider", "AIGun", firstPart, 10, 10 + i));
        east.push_back(Armed("KORRaider", "KORGun", secondPart, 14, 11 + i));
    }
    int32_t tick = 0, firstLoss = -1;
    while (Living(west) > 0 && Living(east) > 0 && tick < 120 * kTicksPerSecond) {
        TickMap(0);
        ++tick;
        if (firstLoss < 0 && (Living(west) < 4 || Living(east) < 4))
            firstLoss = tick;
    }
    std::printf("[ balance ] first loss at tick %d, over at tick %d, west %d left, east %d left\n", firstLoss, tick,
                Living(west), Living(east));
    ASSERT_GT(firstLoss, 0) << "nobody was lost";
    EXPECT_GE(firstLoss, 5 * kTicksPerSecond) << "a unit fell within the first few volleys";
    ASSERT_TRUE(Living(west) == 0 || Living(east) == 0) << "the fight did not end in two minutes";
    EXPECT_LE(tick, 60 * kTicksPerSecond) << "the fight dragged on";
    const int32_t winners = std::max(Living(west), Living(east));
    EXPECT_GE(winners, 1);
    EXPECT_LE(winners, 3) << "the winner lost nothing";
}

// A lone gun of each race against a raider of another: seconds of fire, not one shot, and not much over a minute.
TEST_F(DatakitBalance, EveryRaceSGunNeedsSeveralVolleysForARaider)
{
    struct
    {
        const char *chassis, *gun, *target;
    } const cases[] = {{"AIRaider", "AIGun", "KORRaider"},  {"KORRaider", "KORGun", "AIRaider"},
                       {"SELRaider", "SELGun", "AIRaider"}, {"SELUOB1", "SELSOB1", "KORRaider"},
                       {"AIRaider", "AIRocket", "KORRaider"}, {"KORHeavy", "KORCannon", "AIRaider"},
                       // The refit mode's guns, on a chassis here.
                       {"AIRaider", "AURSingleGun", "KORRaider"}, {"AIRaider", "AURSalvoGun", "KORRaider"},
                       {"AIRaider", "AURHalfSalvoGun", "KORRaider"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.gun) + " at " + c.target);
        CArmedActive* shooter = PlaceArmed(c.chassis, firstPart, 10, 10);
        CWeapon* gun = MountWeapon(shooter, c.gun);
        ASSERT_NE(gun, nullptr);
        CArmedActive* target = PlaceArmed(c.target, secondPart, 14, 10);
        gun->SetTarget(target, -1, 0);
        int32_t tick = 0, hits = 0, hitPoints = target->hitPoints;
        while (Alive(target) && tick < 90 * kTicksPerSecond) {
            TickMap(0);
            ++tick;
            if (target->hitPoints != hitPoints)
                ++hits, hitPoints = target->hitPoints;
        }
        std::printf("[ balance ] %s at %s: %d ticks, %d hits\n", c.gun, c.target, tick, hits);
        EXPECT_FALSE(Alive(target)) << "the raider outlasted a minute and a half of fire";
        EXPECT_GE(tick, 4 * kTicksPerSecond) << "the raider fell at once";
        EXPECT_GE(hits, 6) << "too few hits";
        shooter->RemoveFromMap(1);
        target->RemoveFromMap(1);
        for (CMissile* missile : Missiles())
            missile->RemoveFromMap(0);
    }
}

// Four guns at a building of each race: it stands through dozens of hits before it falls.
TEST_F(DatakitBalance, ABuildingTakesManyHits)
{
    for (const char* name : {"KORBRA", "AURBHQ", "SELBPP"}) {
        SCOPED_TRACE(name);
        CArmedActive* building = PlaceArmed(name, secondPart, 20, 20, 0x10101);
        std::vector<CArmedActive*> guns;
        std::vector<CWeapon*> weapons;
        for (int32_t i = 0; i < 4; ++i) {
            guns.push_back(PlaceArmed("AIRaider", firstPart, 16, 17 + 2 * i));
            weapons.push_back(MountWeapon(guns.back(), "AIGun"));
            weapons.back()->SetTarget(building, -1, 0);
        }
        int32_t tick = 0, hits = 0, hitPoints = building->hitPoints;
        while (Alive(building) && tick < 180 * kTicksPerSecond) {
            TickMap(0);
            ++tick;
            if (building->hitPoints != hitPoints)
                ++hits, hitPoints = building->hitPoints;
        }
        std::printf("[ balance ] four guns at %s: %d ticks, %d hits\n", name, tick, hits);
        EXPECT_FALSE(Alive(building)) << "it outlasted three minutes of fire";
        EXPECT_GE(hits, 40) << "it fell to a few hits";
        EXPECT_GE(tick, 10 * kTicksPerSecond);
        for (CArmedActive* gun : guns)
            gun->RemoveFromMap(1);
        building->RemoveFromMap(1);
        for (CMissile* missile : Missiles())
            missile->RemoveFromMap(0);
    }
}

} // namespace datakit_fight_balance_test

#endif
