// A unit's script hears what happens to the unit in a running game: a hit by an enemy (its function 0), its
// weapon's ammunition at half and below the reserve (functions 1 and 2, with the weapon's number) and a target
// the weapon found by itself (function 3), whose answer decides whether the weapon takes it. The tests' own unit
// script counts them; a raider of the person with a gun that must be supplied has it, an enemy raider beside it.
#include "fixtures/memory_archive.h"
#include "fixtures/mounted_file.h"
#include "objectclasses/weapon.h"
#include "objects/active.h"
#include "objects/object_lines.h"
#include "platform/file.h"
#include "sample_world_fixture.h"
#include "script/script_module.h"
#include "shell/game_step.h"
#include "vehicles/unit_script.h"
#include "vehicles/vehicle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace unit_script_notices_test {

// What the tests' unit script keeps, read from the end of its saved instance.
struct Heard
{
    int32_t halfCannon = 0, reserveCannon = 0, foundCannon = 0;
    int32_t hits = 0, halves = 0, reserves = 0, found = 0;
};

Heard HeardBy(CVehicle& unit)
{
    MemoryArchive archive;
    EXPECT_TRUE(UnitScriptHost().Save(archive.Writer(), unit.GetScript()));
    archive.Reader();
    int32_t words[7] = {};
    if (archive.Size() >= int32_t(sizeof words))
        std::memcpy(words, archive.Bytes() + archive.Size() - int32_t(sizeof words), sizeof words);
    return Heard{words[0], words[1], words[2], words[3], words[4], words[5], words[6]};
}

class UnitScriptNotices : public FullSampleWorldTest
{
protected:
    void TearDown() override
    {
        for (CActive* object : held)
            object->Release();
        held.clear();
        SampleWorldTest::TearDown();
    }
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

    std::vector<CActive*> held;
};

TEST_F(UnitScriptNotices, TheScriptHearsHitsAmmunitionAndFoundTargetsAndRefusesOne)
{
    std::vector<uint8_t> file;
    if (!plat::ReadWholeFile(VANTREL_BINARY_DIR "/scripts/HearingUnit.eco", file))
        GTEST_SKIP() << "the tests' scripts were not built (no clang)";
    MountTestFile("Scripts\\Units\\HearingUnit.eco", file);
    CScriptModule* module = CScriptModule::Load("Scripts\\Units\\HearingUnit.eco");
    ASSERT_NE(module, nullptr);
    uint8_t guid[16];
    std::memcpy(guid, module->GetGuid(), 16);
    module->Release();

    // Showdown: the person's guns in the west, the computer side's camp in the east; a computer side that plays
    // by no script, so only the enemy raider placed here fights.
    ASSERT_NO_FATAL_FAILURE(StartSkirmish(13, {{0, false, 1}, {1, true, 2}}));
    auto* unit = dynamic_cast<CVehicle*>(Make(20, 30, 0, "AIRaider # SampleSuppliedGun"));
    ASSERT_NE(unit, nullptr);
    auto* gun = dynamic_cast<CWeapon*>(unit->GetWeapon(0));
    ASSERT_NE(gun, nullptr) << "the raider carries the gun";
    ASSERT_TRUE(gun->weaponFlags & kWeaponSupplied);
    ASSERT_EQ(gun->ammunition, 2);
    // The change-script order's way: the unit takes the script by its identity and starts it.
    unit->SetScriptByGuid(guid);
    ASSERT_NE(unit->GetScript(), nullptr);
    CActive* enemy = Make(23, 30, 1, "KORRaider # KORGun");
    ASSERT_NE(enemy, nullptr);

    // The first target the gun finds is refused: the gun keeps looking. The second is taken.
    bool refusedHeld = false, takenAfter = false;
    int32_t heardFound = 0;
    for (int32_t tick = 0; tick < 20 * 30 && HeardBy(*unit).reserves == 0; ++tick) {
        GameStep(0);
        const Heard heard = HeardBy(*unit);
        if (heard.found == 1 && heardFound == 0)
            refusedHeld = gun->target == nullptr;
        if (heard.found >= 2 && heardFound < 2)
            takenAfter = gun->target == enemy;
        heardFound = heard.found;
    }
    const Heard heard = HeardBy(*unit);
    EXPECT_GE(heard.hits, 1) << "the enemy's hits";
    EXPECT_GE(heard.found, 2);
    EXPECT_TRUE(refusedHeld) << "the answer 1 kept the gun from the target it found";
    EXPECT_TRUE(takenAfter) << "the answer 0 let the gun take it";
    EXPECT_EQ(heard.foundCannon, unit->GetWeaponIndex(gun));
    EXPECT_EQ(heard.halves, 1) << "two rounds: the first shot leaves half";
    EXPECT_EQ(heard.reserves, 1) << "the second leaves too few for a salvo";
    EXPECT_EQ(heard.halfCannon, unit->GetWeaponIndex(gun));
    EXPECT_EQ(heard.reserveCannon, unit->GetWeaponIndex(gun));
    EXPECT_EQ(gun->ammunition, 0);
}

} // namespace unit_script_notices_test

#endif
