/*
 * Tests the codes a weapon answers when asked whether it can hit a point or a target: range,
 * layer, obstacles, turning angle and pitch. The fixture puts a Cannon on a Scout at cell 10, 10
 * and sets a known ground height three cells east, where many of the shots are aimed. The last two
 * tests also tick the carrier, to see that a refused or unaimed weapon really holds its fire.
 */
#include "fixtures/weapon_fixture.h"
#include "objectclasses/missile.h"
#include "objectclasses/weapon.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

namespace weapon_fire_test {

class FireTest : public WeaponTest
{
protected:
    void SetUp() override
    {
        WeaponTest::SetUp();
        own = PlaceArmed("Scout", firstPart, 10, 10);
        gun = MountWeapon(own, "Cannon");
        // The height grid outlives the test, so the old height is kept here and put back in
        // TearDown.
        saved = HeightGrid.Get(13, 10);
        HeightGrid.At(13, 10) = 2112;
    }
    void TearDown() override
    {
        HeightGrid.At(13, 10) = uint16_t(saved);
        WeaponTest::TearDown();
    }

    CArmedActive* own = nullptr;
    CWeapon* gun = nullptr;
    int32_t saved = 0;
};

TEST_F(FireTest, CodesForRangeLayerLineAndAngles)
{
    EXPECT_EQ(gun->TestPoint(13, 10, 0), kFireGoodHit);
    EXPECT_EQ(gun->TestPoint(13, 10, 1), kFireNotInRange) << "another layer never counts as in range";
    EXPECT_EQ(gun->TestPoint(40, 10, 0), kFireNotInRange);

    // Cell 12, 10 lies between the gun and 13, 10, so a friend there spoils the shot; it leaves
    // again to clear the line for the angle checks.
    CArmedActive* friendInTheWay = PlaceArmed("Scout", firstPart, 12, 10);
    EXPECT_EQ(gun->TestPoint(13, 10, 0), kFireBadHit);
    friendInTheWay->RemoveFromMap(1);

    // A sector of +-16 around north with a tolerance of 8: east lies 48 beyond it.
    gun->turnsFully = 0;
    gun->turnRange = 16;
    EXPECT_EQ(gun->TestPoint(13, 10, 0), kFireBadAngleAlpha);
    // Cell 10, 7 lies due north, in the middle of the sector.
    EXPECT_EQ(gun->TestPoint(10, 7, 0), kFireGoodHit);
}

TEST_F(FireTest, PitchExcessCountsFromTheLowerLimit)
{
    struct Case
    {
        int minPitch, maxPitch, rise, code;
    };
    // A rise equal to the distance is an elevation of 32; the pitch tolerance is 5.
    const Case cases[] = {
        {0, 30, 768, kFireBadAngleBeta}, // 32 above a limit of 30, but measured from 0
        {0, 40, 768, kFireGoodHit},       {10, 40, 0, kFireBadAngleBeta}, {4, 40, 0, kFireGoodHit},
        {0, 40, -768, kFireBadAngleBeta}, {-40, 0, -768, kFireGoodHit},
    };
    // In the first case 32 is just 2 above the upper limit, yet the excess counts as 32 from the
    // lower limit 0 and passes the tolerance. With limits 4 to 40 a level shot is 4 too low,
    // within 5; with 10 to 40 it is 10 too low.
    for (const Case& c : cases) {
        gun->minPitch = int8_t(c.minPitch);
        gun->maxPitch = int8_t(c.maxPitch);
        HeightGrid.At(13, 10) = uint16_t(2112 + c.rise);
        EXPECT_EQ(gun->TestPoint(13, 10, 0), c.code) << c.minPitch << ".." << c.maxPitch << " rise " << c.rise;
    }
}

TEST_F(FireTest, TargetTestIsCachedAndStored)
{
    CArmedActive* enemy = PlaceArmed("Scout", secondPart, 13, 10);
    EXPECT_EQ(gun->TestTarget(enemy), kFireGoodHit);
    EXPECT_EQ(gun->testTarget, enemy);
    EXPECT_EQ(gun->testResult, kFireGoodHit);
    // Bit 0x2000 of z marks the upper layer. Target and cell stay the same, so an answer taken
    // from the stored result would be wrong here.
    enemy->position.z = uint16_t(enemy->position.z | 0x2000);
    EXPECT_EQ(gun->TestTarget(enemy), kFireNotInRange);
    EXPECT_EQ(gun->testResult, kFireNotInRange) << "the layer refusal is stored too";
    enemy->position.z = uint16_t(enemy->position.z & ~0x2000);
}

TEST_F(FireTest, BallisticWeaponsNeverFireFromTheUpperLayer)
{
    CArmedActive* high = PlaceArmed("Scout", firstPart, 30, 30);
    high->position.z = uint16_t(0x2000 | 0x800);
    CWeapon* ballistic = MountWeapon(high, "Ballistic");
    // The point shares the carrier's layer, so the refusal is a bad hit and not the range code
    // that another layer gets.
    EXPECT_EQ(ballistic->TestPoint(33, 30, 1), kFireBadHit) << "its path refuses the upper layer";
    ballistic->AttackPoint(33, 30, 1, -1, 0);
    Run({high}, 40);
    EXPECT_TRUE(Missiles().empty());
    ASSERT_GE(high->endings.size(), 2u);
    EXPECT_EQ(high->endings[0], kEndFireNotInRange);
    EXPECT_EQ(high->endings[1], kEndFireNoTarget);
}

TEST_F(FireTest, UnknownKindPitchesButNeverCountsAsAimed)
{
    // Slot 1, because SetUp has already mounted the Cannon in slot 0.
    CWeapon* odd = MountWeapon(own, "Odd", 1);
    EXPECT_TRUE(odd->weaponFlags & kWeaponPitches);
    CArmedActive* enemy = PlaceArmed("Scout", secondPart, 12, 10);
    odd->SetTarget(enemy, -1, 0);
    Run({own}, 60);
    EXPECT_EQ(odd->state, kWeaponAiming);
    EXPECT_EQ(odd->aimed, 0);
    EXPECT_EQ(odd->ammunition, 6);
}

} // namespace
