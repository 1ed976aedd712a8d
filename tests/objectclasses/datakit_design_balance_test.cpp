// The reach of the sample guns: what the person fields (its start units, the designs the design help offers, the
// third race's default unit, the refit tower's guns) and what the computer players build, each race's. No gun
// outreaches another by far, at any experience level.
#include "fixtures/child_process.h"
#include "fixtures/weapon_fixture.h"
#include "objectclasses/missile.h"
#include "objectclasses/weapon.h"
#include "objects/par_database.h"
#include "platform/file.h"
#include "players/player.h"
#include "players/player_technology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_design_balance_test {

constexpr int32_t kTicksPerSecond = 20;

class DatakitDesignBalance : public WeaponTest
{
protected:
    static void SetUpTestSuite()
    {
        folder = testing::TempDir() + "vantrel_datakit_design_balance_" + std::to_string(::getpid());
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
        // The experience levels are found through the special links, as a session start finds them.
        ASSERT_TRUE(ParDatabase().FindSpecialLinks(&error)) << error;
        EXPECT_TRUE(LoadExperienceTable()) << "the experience levels are not nine records of their own";
        UseAmmunition("AIShell");
    }
    void TearDown() override
    {
        ClearMissiles();
        WeaponTest::TearDown();
    }

    // Both sides fire the ammunition (the first, or the version research brings).
    void UseAmmunition(const char* type)
    {
        const int32_t id = Id(type);
        ASSERT_NE(id, -1) << type;
        for (CPlayer* side : {first, second}) {
            CDwordArray& types = side->GetTechnology()->typeLists[5];
            bool replaced = false;
            for (int32_t i = 0; i < types.GetSize() && !replaced; ++i)
                if ((types[i] >> 16) == (uint32_t(id) >> 16))
                    types[i] = uint32_t(id), replaced = true;
            if (!replaced)
                CPlayerTechnology::SortedInsert(types, id);
        }
    }
    void ClearMissiles()
    {
        for (CMissile* missile : Missiles())
            missile->RemoveFromMap(0);
    }

    static inline std::string folder;
};

// Every gun a side fields, with each ammunition it fires, on a unit of each experience level: the ranges lie
// within two cells of each other. A unit's first kill once read the table's next record (a list of report
// intervals) as its level and took a range of 26 cells, out of reach of every other gun.
TEST_F(DatakitDesignBalance, NoGunOutreachesAnotherByFarAtAnyExperienceLevel)
{
    // The units' guns, then the refit tower's, which stand two cells further out.
    const char* const guns[] = {"AIGun",  "AIRocket",  "AIPodGun", "KORGun",       "KORCannon",   "SELGun",
                                "SELCannon", "SELSOB1", "AURSingleGun", "AURSalvoGun", "AURHalfSalvoGun"};
    constexpr size_t kUnitGuns = 8;
    int32_t lowest = 1 << 30, highest = 0, towerHighest = 0;
    std::string widest;
    for (const char* ammunition : {"AIShell", "AIShell2"}) {
        UseAmmunition(ammunition);
        for (size_t g = 0; g < std::size(guns); ++g) {
            const char* gun = guns[g];
            for (uint8_t level = 0; level <= 8; ++level) {
                CArmedActive* unit = PlaceArmed("AIRaider", firstPart, 10, 10);
                CWeapon* weapon = MountWeapon(unit, gun);
                ASSERT_NE(weapon, nullptr) << gun;
                unit->experienceLevel = level;
                const int32_t cells = weapon->GetRange() / 256;
                if (g >= kUnitGuns) {
                    towerHighest = std::max(towerHighest, cells);
                } else {
                    lowest = std::min(lowest, cells);
                    if (cells > highest)
                        highest = cells, widest = std::string(gun) + " at level " + std::to_string(level);
                }
                unit->RemoveFromMap(1);
            }
        }
    }
    std::printf("[ balance ] unit gun ranges %d to %d cells (widest: %s), tower guns up to %d\n", lowest, highest,
                widest.c_str(), towerHighest);
    EXPECT_GE(lowest, 5) << "a gun that reaches less than a raider's length off";
    EXPECT_LE(highest - lowest, 2) << widest << " outreaches the shortest gun by far";
    EXPECT_LE(towerHighest - lowest, 4) << "a tower gun outreaches the units' guns by far";
}

} // namespace datakit_design_balance_test

#endif
