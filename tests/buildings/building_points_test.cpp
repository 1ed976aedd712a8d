/*
 * Checks what a building answers about itself: world points taken from its mesh, type queries, the
 * action table, remains and the first animation frame. Each test makes its own building, gives it
 * a mesh, type or weapon, and compares the answers with worked values. The building type is read
 * at the time of the query, so a test can change it midway and see other answers from the same
 * object.
 */
#include "buildings/building.h"
#include "fixtures/building_fixture.h"
#include "objectclasses/weapon.h"
#include "objects/par_database.h"

#include <gtest/gtest.h>

#include <array>

namespace building_points_test {

using BuildingPoints = BuildingTest;

// Coordinates are 16-bit and wrap, so a negative offset such as -200 is stored as 65336. Added to
// 1000 in 16 bits it gives 800, which is how side 1 is reached below.
CPoint3 At(int x, int y, int z)
{
    return CPoint3{uint16_t(x), uint16_t(y), uint16_t(z)};
}

TEST_F(BuildingPoints, SlotAndSidePointsFollowTheMesh)
{
    CBuilding* building = Make("Factory", firstPart);
    building->position = At(1000, 2000, 100);
    building->orientation[kDirection] = 64;
    // Mesh points 24 to 27 answer as slots 0 to 3, and 28 to 31 as sides 0 to 3. At direction 64
    // the offsets are added unturned: slot 2 is (0, 100, 5) on (1000, 2000, 100).
    GiveMesh(*building, 1, 1, 300,
             {{24, At(100, 0, 5)},
              {25, At(uint16_t(-100), 0, 5)},
              {26, At(0, 100, 5)},
              {27, At(0, uint16_t(-100), 5)},
              {28, At(200, 0, 0)},
              {29, At(uint16_t(-200), 0, 0)},
              {30, At(0, 200, 0)},
              {31, At(0, uint16_t(-200), 0)}});
    CPoint3 out;
    building->GetSlotPoint(2, out);
    EXPECT_EQ(out, At(1000, 2100, 105));
    building->GetSidePoint(1, out);
    EXPECT_EQ(out, At(800, 2000, 100));

    // (1050, 2050) is as near to slot 24 as to slot 26: the lower index wins.
    EXPECT_EQ(building->GetNearestSlotPoint(At(1050, 2050, 0), out), 0);
    EXPECT_EQ(out, At(1100, 2000, 105));
    EXPECT_EQ(building->GetNearestSlotPoint(At(1000, 1500, 0), out), 3);
    EXPECT_EQ(building->GetNearestSidePoint(At(700, 2010, 0), out), 1);
    EXPECT_EQ(out, At(800, 2000, 100));

    building->topPoint = At(1000, 2000, 400);
    building->GetTopPoint(out);
    EXPECT_EQ(out, At(1000, 2000, 400));
    // The top point's 400 plus the 300 given to GiveMesh. Once the building is carried, the mesh
    // height no longer counts and 400 remains.
    EXPECT_EQ(building->GetTopHeight(), 700);
    EXPECT_EQ(building->GetBaseHeight(), 700) << "the map object's query answers the same";

    // A carried building answers its own position.
    building->buildingType = kCarriedBuilding;
    building->GetSlotPoint(2, out);
    EXPECT_EQ(out, At(1000, 2000, 100));
    building->GetTopPoint(out);
    EXPECT_EQ(out, At(1000, 2000, 400));
    EXPECT_EQ(building->GetTopHeight(), 400);
}

TEST_F(BuildingPoints, QueriesOfTheActiveTable)
{
    CBuilding* building = Make("Factory", firstPart);
    CActive* active = building;
    EXPECT_EQ(active->IsConstructionSite(), 0);
    EXPECT_EQ(active->IsBuildingObject(), 1);
    EXPECT_EQ(building->IsStructure(), 1);
    building->buildingType = kConstructionSite;
    EXPECT_EQ(active->IsConstructionSite(), 1);
    building->buildingType = kCarriedBuilding;
    EXPECT_EQ(building->GetDrawKind(), 8);
    EXPECT_EQ(building->IsCarried(), 1);
}

std::array<int32_t, 52> ActionTable(CBuilding& building)
{
    std::array<int32_t, 52> record;
    // The fill value marks words the call does not write. Entry i of the table lies in word i + 1,
    // hence the shifted indexes in the tests.
    record.fill(-7);
    building.FillActionTable(record.data());
    return record;
}

TEST_F(BuildingPoints, ActionTableByTypeAndWeapons)
{
    CBuilding* plain = Make("Factory", firstPart);
    auto table = ActionTable(*plain);
    EXPECT_EQ(table[0], -7) << "the caller's first word is left alone";
    for (int i = 0; i < 51; ++i)
        EXPECT_EQ(table[size_t(i + 1)], i >= 6 && i <= 44 ? 2 : 0) << i;

    table = ActionTable(*Make("Teleport", firstPart));
    for (int i : {18, 19, 20, 21})
        EXPECT_EQ(table[size_t(i + 1)], 27);
    EXPECT_EQ(table[23], 2);
    table = ActionTable(*Make("Wall", firstPart));
    EXPECT_EQ(table[42], 35);
    EXPECT_EQ(table[43], 35);
    EXPECT_EQ(table[41], 2);

    // A weapon in a state other than 1 (out of ammunition) and 9 makes the fire entries 15; so does one mounted
    // on an equipment item.
    auto* weapon = new CWeapon;
    ASSERT_TRUE(weapon->InitFromType(ParDatabase().FindId("Missile")));
    plain->SetEquipment(weapon, 1, 0);
    // The test gives up its own reference here. It goes on using the raw pointer, which is valid
    // as long as the building holds the weapon.
    weapon->Release();
    ASSERT_EQ(plain->GetEquipment(1), weapon);
    weapon->state = kWeaponOutOfAmmo;
    EXPECT_EQ(ActionTable(*plain)[11], 2);
    weapon->state = kWeaponAiming;
    table = ActionTable(*plain);
    for (int i : {10, 11, 12, 16, 17, 47})
        EXPECT_EQ(table[size_t(i + 1)], 15) << i;
    EXPECT_EQ(table[14], 2);
    // The outer weapon goes back to a state that leaves the entries at 2, so the 15 expected below
    // can come from the mounted weapon alone.
    weapon->state = kWeaponOutOfAmmo;
    auto* mounted = new CWeapon;
    ASSERT_TRUE(mounted->InitFromType(ParDatabase().FindId("Missile")));
    weapon->SetEquipment(mounted, 0, 0);
    mounted->Release();
    ASSERT_EQ(weapon->GetEquipment(0), mounted);
    mounted->state = kWeaponSearching;
    EXPECT_EQ(ActionTable(*plain)[11], 15) << "the weapon mounted on the item is busy";
}

TEST_F(BuildingPoints, CarriedBuildingLeavesNoRemains)
{
    CBuilding* building = Make("Factory", firstPart);
    building->buildingType = kCarriedBuilding;
    EXPECT_EQ(building->SpawnWreck(0, 0), nullptr);
}

TEST_F(BuildingPoints, AccumulatorStartsAtAQuarterFrame)
{
    CBuilding* accumulator = Make("Accu", firstPart);
    // The nine frames must be in place before InitTypeState: a quarter of 9, cut to a whole
    // number, is frame 2.
    GiveMesh(*accumulator, 9, 1, 0);
    accumulator->InitTypeState();
    EXPECT_EQ(accumulator->animation[0], 2);
}

} // namespace
