/*
 * Checks equipment objects both loose and mounted on units: what they hold, who carries them, how
 * they turn, how the arm's animation moves and what survives a save. Directions are bytes with 256
 * steps to the full circle, so 250 is the same as -6 and a range of 128 to either side covers
 * everything. Objects are reference counted: a test drops its own reference once a slot has taken
 * the object, or keeps it to look at the object after removal.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/weapon_fixture.h"
#include "objectclasses/equipment.h"
#include "objectclasses/hold_equipment.h"
#include "objectclasses/weapon.h"
#include "objects/object_creation.h"
#include "scene/mesh.h"
#include "shell/session_services.h"

#include <gtest/gtest.h>

namespace equipment_test {

class Equipment : public WeaponTest
{
protected:
    // A bare equipment object of the arm's type, not mounted; the test owns the reference.
    CEquipment* MakePiece()
    {
        auto* piece = dynamic_cast<CEquipment*>(CreateObjectByType(Id("Grabber")));
        EXPECT_NE(piece, nullptr);
        return piece;
    }
};

// There are four held slots, 0 to 3. Index -1 leaves the choice to the call: adding takes a free
// slot, removing one object finds its slot, and RemoveHeldObject clears them all. The calls return
// 1 when they changed something and 0 when they refused.
TEST_F(Equipment, HeldSlotsRefuseWhatDoesNotFit)
{
    CEquipment* arm = MakePiece();
    std::vector<CEquipment*> loads;
    for (int i = 0; i < 5; ++i)
        loads.push_back(MakePiece());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(arm->SetHeldObject(loads[size_t(i)], -1), 1);
    EXPECT_EQ(arm->SetHeldObject(loads[4], -1), 0) << "all four full";
    EXPECT_EQ(loads[4]->holder, nullptr);
    // Index 4 is one past the last slot.
    EXPECT_EQ(arm->SetHeldObject(loads[4], 4), 0);
    EXPECT_EQ(arm->RemoveHeldObjectRef(loads[4], -1), 0) << "not held: nothing changes";
    EXPECT_EQ(arm->GetHeldObject(3), loads[3]);
    EXPECT_EQ(arm->RemoveHeldObjectRef(loads[1], 2), 0) << "a slot that holds another object";
    EXPECT_EQ(arm->RemoveHeldObjectRef(loads[1], -1), 1);
    EXPECT_EQ(loads[1]->holder, nullptr);
    // The slot stays empty; the loads behind it do not move up.
    EXPECT_EQ(arm->GetHeldObject(1), nullptr);
    // Loads 0, 2 and 3 are still held here, and the loop below finds all of them let go.
    EXPECT_EQ(arm->RemoveHeldObject(-1), 1);
    for (CEquipment* load : loads) {
        EXPECT_EQ(load->holder, nullptr);
        // The test kept its own reference from MakePiece, which is why holder can be read after
        // the removal.
        load->Release();
    }
    arm->Release();
}

TEST_F(Equipment, CarrierIsTheFirstActiveUpTheChainOrTheDirectHolder)
{
    CArmedActive* unit = PlaceArmed("Scout", firstPart, 10, 10);
    CGameObject* mount = MountEquipment(unit, "Grabber", 0);
    CWeapon* gun = dynamic_cast<CWeapon*>(CreateObjectByType(Id("Cannon")));
    ASSERT_NE(gun, nullptr);
    mount->SetEquipment(gun, -1, 0);
    // By now the gun hangs on the arm and the arm on the unit. The order matters: the carrier is
    // looked for up this chain, so the gun must be mounted first.
    gun->InitForPlayer(-1);
    EXPECT_EQ(gun->carrier, unit);
    EXPECT_EQ(gun->GetCarrierPlayer(), firstPart);
    EXPECT_EQ(gun->weaponIndex, 1) << "the piece on slot 0's equipment";
    gun->Release();

    CEquipment* loose = MakePiece();
    CEquipment* sub = MakePiece();
    loose->SetEquipment(sub, -1, 0);
    sub->InitForPlayer(-1);
    EXPECT_EQ(sub->carrier, loose) << "no active object above: the direct holder";
    sub->Release();
    loose->Release();
}

TEST_F(Equipment, RestDirectionFollowsTheMountSector)
{
    struct Case
    {
        // The sector reaches range steps to either side of centre.
        int centre, range;
        uint32_t carrierClass;
        int rest;
    };
    // A 0xC00101 carrier rests its arm straight ahead when the sector contains 0, otherwise at the
    // centre: 10 +-16 runs from -6 to 26 and gives 0, while 96 +-16 runs from 80 to 112 and gives
    // 96. A 0x10101 carrier uses the centre in both cases, so 10 stays 10.
    const Case cases[] = {
        {96, 16, 0xC00101, 96}, {96, 16, 0x10101, 96}, {10, 16, 0xC00101, 0},
        {10, 16, 0x10101, 10},  {0, 128, 0xC00101, 0},
    };
    for (const Case& c : cases) {
        CArmedActive* carrier =
            PlaceArmed(c.carrierClass == 0x10101 ? "Depot" : "Scout", firstPart, 20, 20, c.carrierClass);
        // The sector has to be in the mesh before the arm is mounted, because mounting is what
        // sets the arm's angles checked below.
        carrier->GetMesh()->mountSlots[1].angles[0] = uint8_t(c.centre);
        carrier->GetMesh()->mountSlots[1].angles[1] = uint8_t(c.range);
        auto* arm = dynamic_cast<CEquipment*>(MountEquipment(carrier, "Grabber", 1));
        ASSERT_NE(arm, nullptr);
        EXPECT_EQ(int(arm->restAngle), int(int8_t(c.rest))) << c.centre << "/" << c.range;
        EXPECT_EQ(arm->orientation[kDirection], uint8_t(c.rest));
        EXPECT_EQ(arm->turnsFully, c.range == 128 ? 1 : 0);
        carrier->RemoveEquipment(1);
    }
}

TEST_F(Equipment, TurningStepsStayInsideTheSector)
{
    CEquipment* arm = MakePiece();
    // A loose piece has no mount to take a sector from, so speed and limits are set by hand.
    arm->turnSpeed = 8;
    arm->turnsFully = 1;
    arm->turnRange = 128;
    arm->orientation[kDirection] = 0;
    // TurnTowards takes the present angle and the target, moves by at most turnSpeed and returns 1
    // only on arrival. From 0 to 20 that is 8, 16 and then a short last step of 4.
    EXPECT_EQ(arm->TurnTowards(0, 20), 0);
    EXPECT_EQ(arm->orientation[kDirection], 8);
    EXPECT_EQ(arm->TurnTowards(8, 20), 0);
    EXPECT_EQ(arm->TurnTowards(16, 20), 1);
    EXPECT_EQ(arm->orientation[kDirection], 20);
    // Going up from 20 to 250 would be 230 steps, going down through 0 only 26, so the arm turns
    // down by 8.
    EXPECT_EQ(arm->TurnTowards(20, 250), 0) << "the short way round";
    EXPECT_EQ(arm->orientation[kDirection], 12);

    // A sector of +-16 around 0: a step never leaves it, and never passes the angle behind the centre.
    arm->turnsFully = 0;
    arm->turnRange = 16;
    arm->centreAngle = 0;
    // A full step would give 20, outside the sector, and the target 60 lies outside as well, so
    // the arm stops at 16 without arriving.
    arm->orientation[kDirection] = 12;
    EXPECT_EQ(arm->TurnTowards(12, 60), 0);
    EXPECT_EQ(arm->orientation[kDirection], 16) << "pulled back to the edge";
    // 250 is -6 here, and a step of 8 upwards wraps round to 2.
    arm->orientation[kDirection] = 250;
    EXPECT_EQ(arm->TurnTowards(250, 100), 0);
    EXPECT_EQ(arm->orientation[kDirection], 2) << "up, through the centre";

    arm->restAngle = 0;
    arm->orientation[kDirection] = 14;
    // The speed and sector set above still apply: 14 goes to 6, and the last step is cut to 6 so
    // that it ends exactly on the rest angle.
    EXPECT_EQ(arm->TurnToRest(), 0);
    EXPECT_EQ(arm->orientation[kDirection], 6);
    EXPECT_EQ(arm->TurnToRest(), 1);
    EXPECT_EQ(arm->orientation[kDirection], 0);
    arm->Release();
}

TEST_F(Equipment, ArmAnimationStepsAndCarriesOneLoad)
{
    auto* arm = dynamic_cast<CHoldEquipment*>(CreateObjectByType(Id("Grabber")));
    ASSERT_NE(arm, nullptr);
    // The frame numbers below depend on this count.
    const_cast<CMesh*>(arm->GetMesh())->actionFrames = 10;
    arm->StartPickUp();
    EXPECT_EQ(arm->animation[2], 2);
    int steps = 0;
    // AdvanceFrame returns 0 once the end frame is reached, so the loop counts only the calls that
    // moved the arm.
    while (arm->AdvanceFrame())
        ++steps;
    EXPECT_EQ(steps, 4) << "a reach from frame 2 to 6";
    EXPECT_EQ(arm->animation[2], 6);
    EXPECT_EQ(arm->AdvanceFrame(), 0);
    EXPECT_EQ(arm->animation[2], 6) << "a finished animation keeps its frame";

    CEquipment* load = MakePiece();
    load->orientation[kDirection] = 77;
    // The answer follows the load: 0 with an empty arm, 1 once PutLoad has given it one.
    EXPECT_EQ(arm->Vehicle10Call6(), 0);
    arm->PutLoad(load);
    EXPECT_EQ(arm->Vehicle10Call6(), 1);
    // PutLoad resets the load's direction, so the 77 set above is gone.
    EXPECT_EQ(load->orientation[kDirection], 0);
    arm->StartPutDown();
    EXPECT_EQ(arm->animation[2], 9);
    // Putting down runs backwards, from 9 to the same frame 6 where the reach ended.
    while (arm->RewindFrame()) {
    }
    EXPECT_EQ(arm->animation[2], 6);
    CGameObject* taken = arm->TakeLoad();
    EXPECT_EQ(taken, load);
    EXPECT_EQ(arm->TakeLoad(), nullptr);
    EXPECT_EQ(load->holder, nullptr);
    // TakeLoad hands its reference to the caller, so the same object is released twice: once for
    // that and once for MakePiece.
    taken->Release();
    load->Release();
    arm->Release();
}

// Reader is called for its effect on the archive and its result dropped. The bytes this is
// compared with are also taken after a Reader call, so both sides are in the same state.
std::vector<uint8_t> SaveBytes(CGameObject* object)
{
    MemoryArchive memory;
    EXPECT_TRUE(memory.Writer().WriteObject(object).IsUsable());
    memory.Reader();
    return std::vector<uint8_t>(memory.Bytes(), memory.Bytes() + memory.Size());
}

TEST_F(Equipment, SavedFormsComeBackIdentical)
{
    CArmedActive* unit = MakeArmed("Scout", firstPart);
    auto* arm = dynamic_cast<CHoldEquipment*>(MountEquipment(unit, "Grabber", 0));
    ASSERT_NE(arm, nullptr);
    CWeapon* gun = dynamic_cast<CWeapon*>(CreateObjectByType(Id("Cannon")));
    arm->SetEquipment(gun, -1, 0);
    gun->InitForPlayer(-1);
    // From here the chain of slots alone keeps the gun alive, and soon the load too.
    gun->Release();
    CEquipment* load = MakePiece();
    arm->SetHeldObject(load, 2);
    load->Release();
    arm->liftCounter = 3;
    arm->mountPoint = CPoint3{1, 2, 3};
    arm->maxPitch = 20;
    arm->minPitch = -5;

    // The unit is saved, as its holders save it: the arm's way back to it is not counted, and a unit that no one
    // holds would not outlive the read.
    SetMissionFile(true, 0);
    // The count is part of the saved bytes, so it is noted before the write and given to the copy
    // later.
    const int32_t unitCount = unit->refCount;
    MemoryArchive saved;
    ASSERT_TRUE(saved.Writer().WriteObject(unit).IsUsable());
    CArchive& in = saved.Reader();
    CActive* unitCopy = nullptr;
    in.ReadObjectAs(unitCopy);
    ASSERT_NE(unitCopy, nullptr);
    EXPECT_TRUE(in.IsUsable());
    auto* loaded = dynamic_cast<CHoldEquipment*>(unitCopy->GetEquipment(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->holder, unitCopy);
    EXPECT_EQ(loaded->liftCounter, 3);
    EXPECT_EQ(loaded->minPitch, -5);
    EXPECT_EQ(loaded->mountPoint, (CPoint3{1, 2, 3}));
    ASSERT_NE(loaded->GetEquipment(0), nullptr);
    EXPECT_EQ(loaded->GetEquipment(0)->GetClassId(), CWeapon::kClassId);
    EXPECT_EQ(dynamic_cast<CEquipment*>(loaded->GetEquipment(0))->carrier, unitCopy) << "up the chain of holders";
    EXPECT_NE(loaded->GetHeldObject(2), nullptr);
    // The copy of the unit has the test's reference alone (the saved count is not taken); the test takes what
    // the original's other holders had, so the counts saved match.
    EXPECT_EQ(unitCopy->refCount, 1);
    // With a count of 3, for example, this adds two references to the copy's one.
    for (int32_t i = 1; i < unitCount; ++i)
        unitCopy->AddRef();
    // Saving the copy again must give the same bytes, which also covers fields not checked one by
    // one above. The mission setting must still be on, or the two saves would not be made alike.
    EXPECT_EQ(SaveBytes(unitCopy), std::vector<uint8_t>(saved.Bytes(), saved.Bytes() + saved.Size()));
    SetMissionFile(false, 0);
    // Takes back the references added above, so that the last Release really is the last.
    for (int32_t i = 1; i < unitCount; ++i)
        unitCopy->Release();
    // The copy of the unit holds the copy of the arm; dropping the unit drops the chain.
    unitCopy->Release();
}

// A damaged save names a unit as a piece's holder and carrier, but the unit's slots do not hold the piece: the
// unit dies with the read, and the piece must not point at it.
TEST_F(Equipment, ALoadedPieceForgetsAHolderThatDoesNotHoldIt)
{
    CArmedActive* unit = MakeArmed("Scout", firstPart);
    CEquipment* piece = MakePiece();
    // Only the piece's side of the link is set; no slot of the unit is filled, which is the
    // mismatch being tested.
    piece->holder = unit;
    piece->carrier = unit;
    SetMissionFile(true, 0);
    MemoryArchive saved;
    ASSERT_TRUE(saved.Writer().WriteObject(piece).IsUsable());
    // The links were needed only for the write; the read works from the stream.
    piece->holder = nullptr;
    piece->carrier = nullptr;
    CArchive& in = saved.Reader();
    CEquipment* copy = nullptr;
    in.ReadObjectAs(copy);
    SetMissionFile(false, 0);
    ASSERT_NE(copy, nullptr);
    // The mismatch does not make the read fail: the piece loads, only without its holder and
    // carrier.
    EXPECT_TRUE(in.IsUsable());
    EXPECT_EQ(copy->holder, nullptr);
    EXPECT_EQ(copy->carrier, nullptr);
    EXPECT_EQ(copy->refCount, 1);
    copy->Release();
    piece->Release();
}

} // namespace
