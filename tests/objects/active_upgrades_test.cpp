/*
 * Runs equipment, shield, chassis and ammunition upgrades on armed units and checks what the
 * owning side pays and what the unit carries afterwards. A test places a unit for firstPart, opens
 * types with Allow where it needs them, calls an upgrade method, then reads money, fitted parts
 * and the side's counters. Money runs on through a test, so an expected sum includes the purchases
 * before it. A purchase that is refused must leave both the money and the fitted part as they
 * were.
 */
#include "fixtures/weapon_fixture.h"
#include "objectclasses/equipment.h"
#include "objectclasses/weapon.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"

#include <gtest/gtest.h>

namespace active_upgrades_test {

// The numbers of the buildable lists handed to Allow together with a type name; a type has to be
// opened in the list of its own sort before the availability queries offer it.
constexpr int kWeaponList = 3;
constexpr int kLandList = 0;
constexpr int kShieldList = 6;

class Upgrades : public WeaponTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because firstPart is used right after it. The 1000
        // set here is the starting sum behind the expected balances below.
        WeaponTest::SetUp();
        firstPart->SetMoney(1000);
    }
};

// An installation placeholder stand-in: equipment of class 0x1002.
class CInstalling : public CEquipment
{
public:
    // The class id alone marks the slot as being installed: the class adds nothing else to
    // CEquipment.
    uint32_t GetClassId() const override { return 0x1002; }
};

TEST_F(Upgrades, NewerVersionOfTheSameLineCostsHalfAnotherLineTheFullPrice)
{
    CArmedActive* unit = PlaceArmed("Walker", firstPart, 10, 10);
    MountWeapon(unit, "Cannon");
    Allow("Cannon2", kWeaponList);
    EXPECT_EQ(unit->IsEquipmentUpgradeAvailable(), 1);
    // Cannon2 costs 160 and follows the mounted Cannon in one line, so half is charged: 1000 - 80
    // = 920.
    unit->UpgradeEquipment(1, 0, Id("Cannon2"), -1);
    EXPECT_EQ(firstPart->GetMoney(), 1000 - 80);
    ASSERT_NE(unit->GetEquipment(0), nullptr);
    EXPECT_EQ(unit->GetEquipment(0)->GetTypeId(), Id("Cannon2"));
    EXPECT_EQ(unit->GetEquipment(0)->holder, unit);
    EXPECT_EQ(unit->IsEquipmentUpgradeAvailable(), 0);
    // Laser belongs to another line, so the full 120 is charged and 800 is left. It was not opened
    // with Allow: UpgradeEquipment does not ask for that here.
    unit->UpgradeEquipment(1, 0, Id("Laser"), -1);
    EXPECT_EQ(firstPart->GetMoney(), 1000 - 80 - 120);
    EXPECT_EQ(unit->GetEquipment(0)->GetTypeId(), Id("Laser"));
    EXPECT_EQ(firstPart->upgradeCount, 2);
    EXPECT_GE(firstPart->interfaceNotices, 2);

    firstPart->SetMoney(50);
    // With 50 in hand the purchase is refused before anything changes, and talk 4 tells the player
    // why.
    unit->UpgradeEquipment(1, 0, Id("Cannon"), -1);
    EXPECT_EQ(firstPart->GetMoney(), 50) << "too little money: nothing bought, nothing spent";
    EXPECT_EQ(unit->GetEquipment(0)->GetTypeId(), Id("Laser"));
    EXPECT_EQ(firstPart->talksPlayed.back(), 4);
}

TEST_F(Upgrades, UpgradeAllBuysWhatTheMoneyCoversAndKeepsTheAmmunition)
{
    CArmedActive* unit = PlaceArmed("Walker", firstPart, 10, 10);
    CWeapon* left = MountWeapon(unit, "Cannon", 0);
    MountWeapon(unit, "Cannon", 1);
    left->SetAutoFire(1);
    left->ammunition = 3;
    Allow("Cannon2", kWeaponList);
    // 100 covers one half-price Cannon2 at 80 but not two. Slots are served in order, so slot 0
    // gets the new weapon, and slot 1 meets the remaining 20 and sets off talk 4.
    firstPart->SetMoney(100);
    unit->UpgradeAllEquipment();
    EXPECT_EQ(firstPart->GetMoney(), 20) << "the first at half of 160";
    auto* bought = dynamic_cast<CWeapon*>(unit->GetEquipment(0));
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->GetTypeId(), Id("Cannon2"));
    EXPECT_EQ(bought->ammunition, 3) << "the ammunition goes over";
    EXPECT_EQ(bought->autoFire, 1);
    EXPECT_EQ(unit->GetEquipment(1)->GetTypeId(), Id("Cannon")) << "the second could not be paid";
    ASSERT_FALSE(firstPart->talksPlayed.empty());
    EXPECT_EQ(firstPart->talksPlayed.back(), 4);
    EXPECT_EQ(firstPart->upgradeCount, 1);
}

TEST_F(Upgrades, SlotBeingInstalledIsNeverUpgraded)
{
    CArmedActive* unit = PlaceArmed("Walker", firstPart, 10, 10);
    auto* placeholder = new CInstalling;
    // The placeholder is not bound to a type through InitFromType, so the initialized flag is set
    // by hand.
    placeholder->flags |= kGameObjectInitialized;
    unit->SetEquipment(placeholder, 0, 0);
    // Gives up the reference from new. The unit's own reference keeps the placeholder alive, which
    // is why the pointer can still be compared below.
    placeholder->Release();
    EXPECT_EQ(unit->HasEquipmentOfKind1002(), 1);
    unit->UpgradeEquipment(1, 0, Id("Cannon"), -1);
    unit->UpgradeAllEquipment();
    EXPECT_EQ(unit->GetEquipment(0), placeholder);
    EXPECT_EQ(firstPart->GetMoney(), 1000);
}

TEST_F(Upgrades, ShieldGeneratorsCostTheDifferenceAndAreNeverSoldDown)
{
    CArmedActive* scout = PlaceArmed("Scout", firstPart, 10, 10);
    scout->SetShieldGenerator(1);
    // Entry 1 costs 300 and entry 3 costs 500. The fitted generator is credited in full, so 200 is
    // paid and shieldMoney records that same 200.
    scout->BuyShieldGenerator(3);
    EXPECT_EQ(firstPart->GetMoney(), 800) << "500 less the fitted 300";
    EXPECT_EQ(scout->shieldMoney, 200);
    EXPECT_EQ(scout->shieldGenerator, 3);
    EXPECT_EQ(scout->maxShield, 80);

    // A cheaper generator would pay the side the difference: refused.
    scout->BuyShieldGenerator(1);
    EXPECT_EQ(firstPart->GetMoney(), 800);
    EXPECT_EQ(scout->shieldGenerator, 3);
    scout->BuyShieldGenerator(3);
    EXPECT_EQ(firstPart->GetMoney(), 800) << "nor is the fitted one sold again";

    CArmedActive* bare = PlaceArmed("Scout", firstPart, 20, 20);
    bare->BuyShieldGenerator(3);
    EXPECT_EQ(firstPart->GetMoney(), 300) << "without a generator the full price";
    EXPECT_EQ(bare->hasShield, 1);
    // -1 takes the generator off. It counts as a change too: upgradeCount reaches 3 with the two
    // purchases, while the two refused calls add nothing.
    bare->BuyShieldGenerator(-1);
    EXPECT_EQ(bare->hasShield, 0);
    EXPECT_EQ(bare->shieldGenerator, -1);
    EXPECT_EQ(firstPart->upgradeCount, 3);
}

TEST_F(Upgrades, ShieldUpgradeOffersTheBestBuildableUpToTheTypesTop)
{
    CArmedActive* scout = PlaceArmed("Scout", firstPart, 10, 10);
    EXPECT_EQ(scout->GetShieldUpgradeType(), Id("ShieldA")) << "the line's first generator, buildable from the start";
    Allow("ShieldB", kShieldList);
    EXPECT_EQ(scout->GetShieldUpgradeType(), Id("ShieldB"));
    // No generator is fitted yet, so ShieldB is paid in full: 1000 - 300 = 700. After that the
    // best buildable one is already fitted and no upgrade is offered.
    scout->UpgradeShield();
    EXPECT_EQ(scout->shieldGenerator, 1);
    EXPECT_EQ(firstPart->GetMoney(), 700);
    EXPECT_EQ(scout->IsShieldUpgradeAvailable(), 0);

    // 9 is cut to the type's top entry, 3, although only ShieldB was opened. Asking for 2
    // afterwards would be a step down and returns 0.
    EXPECT_EQ(scout->UpgradeShieldTo(9), 1) << "free, up to the type's top entry";
    EXPECT_EQ(scout->shieldGenerator, 3);
    EXPECT_EQ(scout->UpgradeShieldTo(2), 0);
}

TEST_F(Upgrades, ChassisUpgradeScalesTheHitPoints)
{
    CArmedActive* walker = PlaceArmed("Walker", firstPart, 10, 10);
    walker->SetHitPoints(50);
    EXPECT_EQ(walker->IsChassisUpgradeAvailable(), 0);
    Allow("Walker2", kLandList);
    EXPECT_EQ(walker->IsChassisUpgradeAvailable(), 1);
    // Hit points keep their share of the maximum instead of being refilled: 50 becomes 75 while
    // the maximum becomes 150, a factor of 1.5 for both.
    walker->UpgradeChassis();
    EXPECT_EQ(walker->GetTypeId(), Id("Walker2"));
    EXPECT_EQ(walker->GetMaxHP(), 150);
    EXPECT_EQ(walker->GetHP(), 75);
    EXPECT_EQ(walker->maxTemperature, 90);
    EXPECT_EQ(walker->GetMesh()->Name(), "Meshes\\Walker2");
}

TEST_F(Upgrades, RefillsAndWeaponSummaries)
{
    CArmedActive* unit = PlaceArmed("Walker", firstPart, 10, 10);
    EXPECT_EQ(unit->GetWeaponRange(), -1);
    EXPECT_EQ(unit->GetWeaponsValue(), -1);
    CWeapon* cannon = MountWeapon(unit, "Cannon", 0);
    CWeapon* laser = MountWeapon(unit, "Laser", 1);
    EXPECT_EQ(unit->HasAmmunitionWeapons(), 1);
    EXPECT_EQ(unit->GetWeaponRange(), 7);
    EXPECT_EQ(unit->GetWeaponsValue(), cannon->GetFirepower() + laser->GetFirepower());
    EXPECT_EQ(unit->HasWeaponOfOtherClass(), 1);
    EXPECT_EQ(unit->NeedsAmmunition(), 0);
    cannon->ammunition = 2;
    laser->ammunition = 1;
    EXPECT_EQ(unit->NeedsAmmunition(), 1);

    // The two refills split the weapons between them. This one fills the laser to 10 and leaves
    // the cannon at 2; the limited one then fills the cannon to 6, so the general refill finds
    // nothing to do and returns 0.
    EXPECT_EQ(unit->RegenerateAmmoUnlimited(), 1);
    EXPECT_EQ(laser->ammunition, 10);
    EXPECT_EQ(cannon->ammunition, 2) << "only the weapons that make their own";
    EXPECT_EQ(unit->RegenerateAmmoLimited(), 1);
    EXPECT_EQ(cannon->ammunition, 6);
    EXPECT_EQ(unit->RegenerateAmmo(), 0) << "nothing missing";
    EXPECT_EQ(unit->NeedsAmmunition(), 0);
}

} // namespace
