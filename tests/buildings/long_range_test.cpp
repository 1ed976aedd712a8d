#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "objectclasses/weapon.h"
#include "objects/par_database.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "shell/game_timing.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

namespace long_range_test {

class LongRange : public BuildingTest
{
protected:
    // A control at (20, 20) with three silos, the first at (22, 20).
    CBuilding* ControlWithSilos(CBuilding* silos[3])
    {
        CBuilding* control = Place("BigControl", firstPart, 20, 20);
        for (int i = 0; i < 3; ++i) {
            silos[i] = Place("LongSilo", firstPart, 22 + i, 20);
            control->AddRef();
            silos[i]->hostBuilding = control;
            AppendObject(control->addOns, silos[i]);
        }
        return control;
    }
};

TEST_F(LongRange, ControlHandsAttacksToItsSilosInTurn)
{
    CBuilding* silos[3];
    CBuilding* control = ControlWithSilos(silos);
    ASSERT_EQ(silos[0]->GetMaxRange(), 12) << "launch range 2 + the rocket's 10 cells";
    EXPECT_EQ(silos[0]->GetFirePower(), 100);

    // 12 cells from the first silo (22, 20) is in range; the turn passes on.
    control->AttackPoint(34, 20, 0);
    EXPECT_EQ(silos[0]->targetSet, 1u);
    EXPECT_EQ(silos[0]->targetPoint, (CPoint3{34 * 256 + 128, 20 * 256 + 128, HeightGrid.Get(34, 20)}));
    control->AttackPoint(30, 24, 0);
    EXPECT_EQ(silos[1]->targetSet, 1u);
    control->AttackPoint(30, 24, 0);
    EXPECT_EQ(silos[2]->targetSet, 1u);
    EXPECT_EQ(control->addOns[0], silos[0]) << "back to the first";

    // Out of range of the first silo: refused, and the order changes nothing.
    silos[0]->targetSet = 0;
    control->AttackPoint(35, 20, 0);
    EXPECT_EQ(silos[0]->targetSet, 0u);
    EXPECT_EQ(control->addOns[0], silos[0]);
    EXPECT_EQ(control->GetAddOnCount(), 3);

    // An add-on ordered itself moves to the end of its host's list.
    silos[1]->AttackPoint(24, 30, 0);
    EXPECT_EQ(control->addOns[2], silos[1]);
}

TEST_F(LongRange, RangeIsMeasuredWithHalfTheShorterDifference)
{
    CBuilding* silo = Place("LongSilo", firstPart, 10, 10);
    struct Case
    {
        int x, y;
        bool accepted;
    };
    // max + min / 2 against 12 cells.
    for (const Case c : {Case{22, 10, true}, Case{23, 10, false}, Case{20, 14, true}, Case{20, 16, false},
                         Case{5, 0, true}, Case{3, 0, false}}) {
        silo->targetSet = 0;
        EXPECT_EQ(silo->SetTargetPoint(c.x, c.y, 0), c.accepted) << c.x << ", " << c.y;
        EXPECT_EQ(silo->targetSet, c.accepted ? 1u : 0u);
    }
}

TEST_F(LongRange, ReadinessForTheToolTip)
{
    GameRate = 20;
    CBuilding* addOn = Place("PlasmaAddOn", firstPart, 10, 10);
    addOn->workState = 0;
    EXPECT_FALSE(addOn->IsWeaponReady());
    EXPECT_EQ(addOn->GetTimeToReady(), 90 / 20) << "neither charging nor ready: the full charge time";
    addOn->workState = 12;
    addOn->workCounter = 45;
    EXPECT_EQ(addOn->GetTimeToReady(), 2);
    addOn->workState = 10;
    EXPECT_TRUE(addOn->IsWeaponReady());

    // A zero game rate does not divide by zero: ticks count as seconds.
    GameRate = 0;
    EXPECT_EQ(addOn->GetTimeToReady(), 90);
    GameRate = 20;

    // The plasma cannon without a weapon is never ready.
    CBuilding* cannon = Place("Cannon", firstPart, 14, 10);
    EXPECT_FALSE(cannon->IsWeaponReady());
    EXPECT_EQ(cannon->GetTimeToReady(), 0);

    // With its charging weapon: the missing charges' time, or the delay once it is full.
    auto* weapon = new CWeapon;
    weapon->flags |= kGameObjectInitialized;
    ASSERT_TRUE(weapon->InitFromType(ParDatabase().FindId("Charger")));
    cannon->equipment[0] = weapon;
    struct Case
    {
        int ammunition, production, reload;
        bool ready;
        int seconds;
    };
    for (const Case c : {Case{0, 5, 0, false, (30 * 2 + 5) / 20}, Case{2, 25, 0, false, 25 / 20},
                         Case{3, 9, 0, true, 0}, Case{3, 0, 40, false, 2}}) {
        weapon->ammunition = c.ammunition;
        weapon->productionTimer = c.production;
        weapon->reloadTimer = c.reload;
        EXPECT_EQ(cannon->IsWeaponReady(), c.ready) << c.ammunition << " " << c.reload;
        EXPECT_EQ(cannon->GetTimeToReady(), c.seconds) << c.ammunition << " " << c.reload;
    }
}

TEST_F(LongRange, NearbyPlayersAndEquipmentChanger)
{
    CBuilding* silo = Place("LongSilo", firstPart, 10, 10);
    silo->visibilityMask = 1;
    SectorMaskGrid.At(5, 5) = 4;   // next to the point's sector (4, 4)
    SectorMaskGrid.At(6, 4) = 8;   // two sectors away
    SectorMaskGrid.At(3, 3) = 0x10; // diagonally next
    EXPECT_EQ(silo->GetNearbyPlayerMask(CPoint3{4 * 1024 + 10, 4 * 1024 + 10, 0}), 1 | 4 | 0x10);
    // At the world's corner the block is clipped.
    EXPECT_EQ(silo->GetNearbyPlayerMask(CPoint3{0, 0, 0}), 1);

    CBuilding* changer = Place("Changer", firstPart, 14, 14);
    EXPECT_EQ(changer->GetEquipmentChangerType(16), ParDatabase().FindId("Gun"));
    EXPECT_EQ(changer->GetEquipmentChangerType(3), ParDatabase().FindId("Gun2"));
}

} // namespace
