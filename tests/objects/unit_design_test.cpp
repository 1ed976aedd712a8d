/*
 * Checks which fields decide whether two unit designs are equal, and how an entry made from a
 * design gets its flags from the chassis places and the equipment put in them. Both tests install
 * the test world first, because the designs are filled with ids looked up by name.
 */
#include "fixtures/object_fixture.h"
#include "objects/par_database.h"
#include "objects/unit_design.h"

#include <gtest/gtest.h>

namespace unit_design_test {

TEST(UnitDesign, EqualityIgnoresNumberFurtherWordsAndName)
{
    InstallTestWorld();
    CUnitDesign a;
    a.chassis = ParDatabase().FindId("Tank");
    a.places[0].equipment = ParDatabase().FindId("Cannon");
    CUnitDesign b = a;
    b.number = 4;
    b.further[1] = 9;
    b.name = "Other";
    EXPECT_TRUE(a.IsEqual(b));
    // The number, further and name of b still differ here, so only this byte can make the designs
    // unequal; the copy below then starts afresh from a.
    b.scriptIdentity[11] = 1;
    EXPECT_FALSE(a.IsEqual(b));
    b = a;
    b.places[0].subEquipment = 3;
    EXPECT_FALSE(a.IsEqual(b));

    CUnitDesign none;
    none.InitFromObject(nullptr);
    EXPECT_TRUE(none.IsEqual(CUnitDesign()));
    EXPECT_EQ(none.number, -1);
    EXPECT_EQ(none.shieldGenerator, -1);
}

TEST(UnitDesign, EntryFlagsFollowChassisAndEquipment)
{
    InstallTestWorld();
    CUnitDesign design;
    design.chassis = ParDatabase().FindId("Copter"); // places: word 27 = 1, word 28 = 0
    design.places[0] = {ParDatabase().FindId("Radar"), ParDatabase().FindId("Cannon")}; // radar carries nothing
    design.places[1] = {ParDatabase().FindId("Cannon"), ParDatabase().FindId("Radar")}; // cannon carries
    design.name = "Scout";
    CUnitDesignEntry entry(design);
    // 5 is 1 | 4, and place 1 below has 2 | 4 | 8 = 14: both filled places share the 4, and the
    // unfilled place 2 has no bits.
    EXPECT_EQ(entry.places[0].flags, 5u);
    EXPECT_EQ(entry.places[0].subEquipment, design.places[0].subEquipment);
    EXPECT_EQ(entry.places[1].flags, 2u | 4u | 8u) << "no chassis place 1, but the cannon carries";
    EXPECT_EQ(entry.places[1].kind, 0);
    EXPECT_EQ(entry.places[1].carries, 1);
    EXPECT_EQ(entry.places[2].flags, 0u);
    EXPECT_TRUE(entry.Matches(design));
    EXPECT_STREQ(entry.name.c_str(), "Scout");

    CUnitDesign back;
    back.InitFromRecord(entry);
    EXPECT_TRUE(back.IsEqual(design));
    EXPECT_EQ(back.number, -1);

    CUnitDesignEntry empty(CUnitDesign{});
    for (const auto& place : empty.places)
        EXPECT_EQ(place.equipment, -1);
}

} // namespace
