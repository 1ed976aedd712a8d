/*
 * Tests a mounted piece of equipment that turns on each tick and, at intervals of 21 ticks, writes
 * boosts or a block into the units around it. The types are built here with known amounts, and the
 * fixture opens the sector cover, so that distance, side and layer decide who is reached. Two
 * tests call Spread directly; the third ticks the equipment to check the interval, then sends it
 * through an archive.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/par_fixture.h"
#include "fixtures/weapon_fixture.h"
#include "objectclasses/equipment_802.h"
#include "objects/object_creation.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

namespace area_effect_test {

// "Beacon": every effect, radius 1, spin 5, level 3, repair 4, recovery 6; "Idler": no effects, spin 7;
// "Lighthouse": level bonus only, radius 0.
std::string AreaTypes()
{
    // Words 22 to 24 are the same for the three types, so the helpers below can compare with 3, 4
    // and 6. Effect bits are numbered differently from boostFlags: effect 1 alone, as in
    // Lighthouse, sets the boostFlags bit of value 2.
    auto beacon = [](const char* name, const char* effects, const char* radius, const char* spin) {
        return std::string("record \"") + name + "\"\n" +
               ParTypeWords(0x802, 25, "Meshes\\Beacon",
                            {{19, effects}, {20, radius}, {21, spin}, {22, "3"}, {23, "4"}, {24, "6"}});
    };
    return WeaponTestTypes() + "class 1 2\n" + beacon("Beacon", "63", "1", "5") + beacon("Idler", "0", "1", "7") +
           beacon("Lighthouse", "1", "0", "0");
}

class AreaEffect : public WeaponTest
{
protected:
    std::string ExtraTypes() const override { return AreaTypes(); }
    // Both sides have uncovered the whole map.
    void SetUp() override
    {
        // The base set-up goes first, so cover it may have laid down is cleared afterwards.
        WeaponTest::SetUp();
        for (int layer = 0; layer < 2; ++layer)
            for (int y = 0; y < kSectorGridSize; ++y)
                for (int x = 0; x < kSectorGridSize; ++x)
                    SectorCoverGrid.At(layer, x, y) = 0;
    }

    CEquipment802* Carry(CActive* carrier, const char* type)
    {
        return dynamic_cast<CEquipment802*>(MountEquipment(carrier, type, 0));
    }
    // boostValues packs an amount into four bits each: level lowest, then repair, then recovery. A
    // unit with the three bonuses of Beacon holds 0x643.
    static bool Level(CActive* a) { return (a->boostFlags & 2) && (a->boostValues & 15) == 3; }
    static bool Blocked(CActive* a) { return (a->boostFlags & 1) != 0; }
    static bool Repair(CActive* a) { return (a->boostFlags & 4) && ((a->boostValues >> 4) & 15) == 4; }
    static bool Recovery(CActive* a) { return (a->boostFlags & 8) && ((a->boostValues >> 8) & 15) == 6; }
};

TEST_F(AreaEffect, EffectsReachTheirSidesInTheSectorDisc)
{
    // A sector is four cells wide: 21 / 4 = 5. The disc of radius 1 takes in the diagonal
    // neighbour (6, 6), though it lies about 1.4 sectors off.
    CArmedActive* carrier = PlaceArmed("Scout", firstPart, 21, 21); // sector (5, 5)
    CEquipment802* beacon = Carry(carrier, "Beacon");
    ASSERT_NE(beacon, nullptr);
    CArmedActive* friendNear = PlaceArmed("Scout", firstPart, 25, 25);  // sector (6, 6)
    CArmedActive* friendFar = PlaceArmed("Scout", firstPart, 29, 21);   // sector (7, 5)
    CArmedActive* enemyNear = PlaceArmed("Scout", secondPart, 17, 21);  // sector (4, 5)
    // Cell (22, 21) is in the carrier's own sector, so nothing but the layer can spare this enemy.
    CArmedActive* enemyBelow = PlaceArmed("Scout", secondPart, 22, 21);
    enemyBelow->position.z = uint16_t((1 << 13) | 0x800); // the tunnel layer of the same cell
    beacon->Spread();

    EXPECT_TRUE(Level(friendNear) && Repair(friendNear) && Recovery(friendNear));
    EXPECT_FALSE(Blocked(friendNear)) << "friends are not blocked";
    EXPECT_TRUE(Level(carrier)) << "the carrier itself is a friend in range";
    EXPECT_FALSE(Level(friendFar) || Repair(friendFar)) << "two sectors away";
    EXPECT_TRUE(Blocked(enemyNear));
    EXPECT_FALSE(Level(enemyNear)) << "bonuses only for friends";
    EXPECT_FALSE(Blocked(enemyBelow)) << "another layer";

    CArmedActive* lone = PlaceArmed("Scout", firstPart, 41, 41);
    CEquipment802* lighthouse = Carry(lone, "Lighthouse");
    CArmedActive* sameSector = PlaceArmed("Scout", firstPart, 42, 42);
    CArmedActive* nextSector = PlaceArmed("Scout", firstPart, 44, 41);
    lighthouse->Spread();
    EXPECT_TRUE(Level(sameSector));
    EXPECT_FALSE(Level(nextSector)) << "radius 0: the own sector only";
}

TEST_F(AreaEffect, CoveredSectorsAreSkipped)
{
    CArmedActive* carrier = PlaceArmed("Scout", firstPart, 21, 21);
    CEquipment802* beacon = Carry(carrier, "Beacon");
    CArmedActive* hidden = PlaceArmed("Scout", firstPart, 25, 21); // sector (6, 5)
    // The sector is still within the radius; covering it for the carrier's side is what shuts the
    // unit out.
    SectorCoverGrid.At(0, 6, 5) = uint16_t(SectorCoverGrid.At(0, 6, 5) | firstPart->sideMask);
    beacon->Spread();
    EXPECT_FALSE(Level(hidden));
    EXPECT_TRUE(Level(carrier));
    SectorCoverGrid.At(0, 6, 5) = 0;
}

TEST_F(AreaEffect, TurnsEveryTickAndSpreadsEvery21Ticks)
{
    CArmedActive* carrier = PlaceArmed("Scout", firstPart, 21, 21);
    CEquipment802* idler = Carry(carrier, "Idler");
    const uint8_t start = idler->orientation[kDirection];
    // Forty ticks pass the 21-tick interval, so a spread has had its chance. The direction is one
    // byte: 40 * 7 = 280 wraps to 24.
    for (int i = 0; i < 40; ++i)
        idler->Tick(0);
    EXPECT_EQ(idler->orientation[kDirection], uint8_t(start + 40 * 7));
    EXPECT_EQ(carrier->boostFlags, 0) << "no effect bits: it only turns";

    CArmedActive* other = PlaceArmed("Scout", firstPart, 30, 30);
    CEquipment802* beacon = Carry(other, "Beacon");
    // Twenty ticks leave the countdown one short; the next one spreads and starts it again at 21.
    for (int i = 0; i < 20; ++i)
        beacon->Tick(0);
    EXPECT_FALSE(Level(other));
    beacon->Tick(0);
    EXPECT_TRUE(Level(other));
    EXPECT_EQ(beacon->countdown, 21);

    SetMissionFile(true, 0);
    MemoryArchive saved;
    beacon->countdown = 9;
    // This one is not mounted, so no carrier hangs on it when it is written. A countdown of 9
    // differs from the 21 that a spread sets, so the value read back must come from the archive.
    CEquipment802* loose = dynamic_cast<CEquipment802*>(CreateObjectByType(Id("Beacon")));
    loose->countdown = 9;
    ASSERT_TRUE(saved.Writer().WriteObject(loose).IsUsable());
    CEquipment802* loaded = nullptr;
    saved.Reader().ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->countdown, 9);
    EXPECT_EQ(loaded->effects, 63);
    EXPECT_EQ(loaded->spinSpeed, 5);
    loaded->Release();
    loose->Release();
    SetMissionFile(false, 0);
}

} // namespace
