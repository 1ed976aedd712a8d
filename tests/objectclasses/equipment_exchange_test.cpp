/*
 * Runs CEquipment1002, an object that takes over a unit's equipment slot while its contents are
 * being exchanged and gives way to the result. The fixture's Begin starts an exchange and Finish
 * ticks it until the slot holds something else, so the tests can count ticks. An exchange passes
 * through opening, waiting and closing, and the counts asserted here pin down how long each lasts.
 * One test also saves and reloads an exchange in mid-course.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/par_fixture.h"
#include "fixtures/weapon_fixture.h"
#include "objectclasses/equipment_1002.h"
#include "objectclasses/weapon.h"
#include "objects/object_creation.h"
#include "objects/unit_design.h"
#include "scene/mesh.h"
#include "shell/session_services.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace equipment_exchange_test {

// "Swap": the exchange object; "SlowArm" an arm whose build time (word 5) is 3 ticks.
std::string ExchangeTypes()
{
    return WeaponTestTypes() + "class 1 2\nrecord \"Swap\"\n" + ParTypeWords(0x1002, 19, "Meshes\\Swap", {}) +
           "record \"SlowArm\"\n" + ParTypeWords(0x402, 23, "Meshes\\Grabber", {{5, "3"}, {17, "4"}});
}

class Exchange : public WeaponTest
{
protected:
    std::string ExtraTypes() const override { return ExchangeTypes(); }

    // The flags choose what is replaced, and so what the first name means: with 1 or 3 it is the
    // new equipment, with 2 the new piece on the equipment that stays. A null name is passed as
    // -1, no type. The returned pointer is borrowed, since the slot has the only reference Begin
    // leaves behind.
    CEquipment1002* Begin(CActive* unit, int32_t flags, const char* a, const char* b, int frames)
    {
        auto* exchange = dynamic_cast<CEquipment1002*>(CreateObjectByType(Id("Swap")));
        // ASSERT_NE would not compile here, as it needs a function returning void.
        EXPECT_NE(exchange, nullptr);
        const_cast<CMesh*>(exchange->GetMesh())->actionFrames = uint8_t(frames);
        exchange->Start(unit, flags, 0, a ? Id(a) : -1, b ? Id(b) : -1);
        exchange->Release(); // the slot holds it now
        return exchange;
    }
    // Ticks the exchange until it leaves the slot; the number of ticks.
    static int Finish(CActive* unit, CEquipment1002* exchange)
    {
        int ticks = 1;
        // Only the address is compared, so the exchange is not touched once it has left the slot.
        // An exchange that never leaves ends the loop after 49 calls. When the third call empties
        // the slot, ticks has gone from 1 to 4 and the result is 3.
        while (unit->GetEquipment(0) == exchange && ticks < 50) {
            exchange->Tick(0);
            ++ticks;
        }
        return ticks - 1;
    }
};

TEST_F(Exchange, ReplacingBothEndsAfterThreeTicksWithInstantTypesAndOneFrame)
{
    CArmedActive* unit = PlaceArmed("Walker", firstPart, 10, 10);
    CGameObject* old = MountWeapon(unit, "Cannon");
    // The extra reference keeps the old weapon alive after the exchange drops it, so that its
    // holder can still be read below.
    old->AddRef();
    CEquipment1002* exchange = Begin(unit, 3, "Grabber", "Laser", 0);
    EXPECT_EQ(unit->GetEquipment(0), exchange);
    EXPECT_EQ(exchange->GetEquipment(0), old) << "the old equipment waits inside";
    EXPECT_EQ(exchange->stage, 0);
    EXPECT_EQ(exchange->countdown, 0);

    CUnitDesign design;
    design.InitFromObject(unit);
    EXPECT_EQ(design.places[0].equipment, Id("Grabber")) << "a design already shows the new types";
    EXPECT_EQ(design.places[0].subEquipment, Id("Laser"));

    // With no build time and no frames, opening, waiting and closing take one tick each.
    EXPECT_EQ(Finish(unit, exchange), 3);
    CGameObject* now = unit->GetEquipment(0);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetTypeId(), Id("Grabber"));
    EXPECT_EQ(now->holder, unit);
    ASSERT_NE(now->GetEquipment(0), nullptr);
    EXPECT_EQ(now->GetEquipment(0)->GetTypeId(), Id("Laser"));
    EXPECT_EQ(old->holder, nullptr) << "the old equipment is dropped";
    old->Release();
    EXPECT_NE(unit->flags & kGameObjectChanged, 0u);
}

TEST_F(Exchange, ReplacingOnlyThePieceKeepsTheEquipmentObject)
{
    CArmedActive* unit = PlaceArmed("Walker", firstPart, 10, 10);
    CGameObject* arm = MountEquipment(unit, "Grabber", 0);
    CEquipment1002* exchange = Begin(unit, 2, "Cannon", nullptr, 4);
    // With flags 2 the linked id is the equipment that stays and the linked value the piece that
    // is coming.
    EXPECT_EQ(exchange->GetLinkedId(), Id("Grabber"));
    EXPECT_EQ(exchange->GetLinkedValue(), Id("Cannon"));
    // Four frames: the opening shows frames 1 and 2, the closing 3.
    exchange->Tick(0);
    exchange->Tick(0);
    EXPECT_EQ(exchange->animation[2], 2);
    EXPECT_EQ(exchange->stage, 0);
    exchange->Tick(0);
    EXPECT_EQ(exchange->stage, 1);
    // Three ticks are already spent, so the whole exchange takes six, against three when there are
    // no frames.
    EXPECT_EQ(Finish(unit, exchange), 3);
    // The same pointer, not just the same type: the arm itself went through the exchange.
    EXPECT_EQ(unit->GetEquipment(0), arm);
    ASSERT_NE(arm->GetEquipment(0), nullptr);
    EXPECT_EQ(arm->GetEquipment(0)->GetTypeId(), Id("Cannon"));
}

TEST_F(Exchange, BuildTimeIsWaitedAndTheStreamRoundTrips)
{
    CArmedActive* unit = PlaceArmed("Walker", firstPart, 10, 10);
    MountEquipment(unit, "Grabber", 0);
    CEquipment1002* exchange = Begin(unit, 1, "SlowArm", nullptr, 0);
    EXPECT_EQ(exchange->countdown, 3);
    EXPECT_EQ(exchange->GetLinkedId(), Id("SlowArm"));
    EXPECT_EQ(exchange->GetLinkedValue(), -1) << "no piece to keep";

    CEquipment1002* loose = dynamic_cast<CEquipment1002*>(CreateObjectByType(Id("Swap")));
    // This exchange is never started; its fields are set by hand to differing values, so that two
    // fields swapped in the stream would show.
    loose->stage = 1;
    loose->slot = 2;
    loose->changeFlags = 3;
    loose->typeA = Id("Cannon");
    loose->typeB = Id("Laser");
    loose->countdown = 7;
    // The setting stays on for both the write and the read, and is switched back before the first
    // exchange goes on.
    SetMissionFile(true, 0);
    MemoryArchive saved;
    ASSERT_TRUE(saved.Writer().WriteObject(loose).IsUsable());
    CEquipment1002* loaded = nullptr;
    saved.Reader().ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->stage, 1);
    EXPECT_EQ(loaded->slot, 2);
    EXPECT_EQ(loaded->changeFlags, 3);
    EXPECT_EQ(loaded->typeA, Id("Cannon"));
    EXPECT_EQ(loaded->typeB, Id("Laser"));
    EXPECT_EQ(loaded->countdown, 7);
    loaded->Release();
    loose->Release();
    SetMissionFile(false, 0);

    // The wait lasts one tick longer than the countdown: 3 gives 4 here, as 0 gave 1 in the first
    // test.
    EXPECT_EQ(Finish(unit, exchange), 6) << "opening 1, waiting 4, closing 1";
    ASSERT_NE(unit->GetEquipment(0), nullptr);
    EXPECT_EQ(unit->GetEquipment(0)->GetTypeId(), Id("SlowArm"));
}

// A saved wait may be any number: one at the bottom of its range is over, and counting it down does not overflow.
TEST_F(Exchange, AWaitAtTheBottomOfItsRangeIsOver)
{
    CArmedActive* unit = PlaceArmed("Walker", firstPart, 10, 10);
    MountEquipment(unit, "Grabber", 0);
    CEquipment1002* exchange = Begin(unit, 1, "SlowArm", nullptr, 0);
    // Stage 1 is the wait, so setting it skips the opening tick. Taking one from INT32_MIN would
    // be signed overflow, so the wait has to be seen as over before any subtraction.
    exchange->stage = 1;
    exchange->countdown = INT32_MIN;
    EXPECT_EQ(Finish(unit, exchange), 2) << "the exchange, then the closing";
    ASSERT_NE(unit->GetEquipment(0), nullptr);
    EXPECT_EQ(unit->GetEquipment(0)->GetTypeId(), Id("SlowArm"));
}

} // namespace
