// The vehicle script interface: directions to objects and cells, movement commands and the level's edge, the
// light mode, weapons by number, holding by order, where a vehicle may stand, and the session's shared records.
#include "fixtures/active_fixture.h"
#include "fixtures/par_fixture.h"
#include "fixtures/rover_type.h"
#include "fixtures/weapon_fixture.h"
#include "objectclasses/weapon.h"
#include "objects/par_database.h"
#include "shell/session_services.h"
#include "vehicles/vehicle.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vehicle_script_interface_test {

// Gives each test one Rover of the first side on cell (10, 10), facing 0x40. Its position is the
// cell's centre, 10 x 256 + 128 = 2688 on both axes, which the offsets in the tests build on.
class VehicleScriptInterface : public ActiveTest
{
protected:
    std::string ExtraTypes() const override { return RoverTypeSource(); }
    void SetUp() override
    {
        ActiveTest::SetUp();
        OpenAllEdges(0, 0, 64, 64, 0);
        vehicle = new CVehicle();
        ASSERT_TRUE(vehicle->InitFromType(ParDatabase().FindId("Rover")));
        vehicle->SetPlayer(firstPart);
        ASSERT_EQ(vehicle->MoveToCell(10, 10, 0, 0x40, 1), 1);
    }
    void TearDown() override
    {
        // A test may have taken the vehicle off the map already, so the flag is checked first. The
        // fixture's own reference goes before the base class tears the session down.
        if (vehicle->flags & kGameObjectOnMap)
            vehicle->RemoveFromMap(1);
        vehicle->Release();
        ActiveTest::TearDown();
    }

    // An object at an offset from the vehicle's position, in 1/256 cells.
    CTestActive* ObjectAt(int32_t dx, int32_t dy)
    {
        // The position is written directly instead of through MoveToCell, so an offset can be any
        // fraction of a cell. The sum has to stay within 16 bits: the furthest offset used, -2560,
        // leaves 2688 - 2560 = 128.
        CTestActive* object = Make("Scout", secondPart);
        object->position.x = uint16_t(vehicle->position.x + dx);
        object->position.y = uint16_t(vehicle->position.y + dy);
        return object;
    }

    CVehicle* vehicle = nullptr;
};

TEST_F(VehicleScriptInterface, DirectionsAreTheEighthThatHoldsTheTarget)
{
    struct Case
    {
        int32_t dx, dy, expected;
    };
    // A full turn is 256 steps, clockwise from north, and the answer is the exact direction
    // rounded down to a multiple of 32. Rounding to the nearest would turn 60 into 64 and 252 into
    // 0.
    const Case cases[] = {
        {2560, -256, 32},  // exact 60: north-east's eighth
        {2560, 256, 64},   // exact 68
        {0, 0, 64},        // own position
        {0, -256, 0},      // north
        {0, 256, 128},     // south
        {-256, 0, 192},    // west
        {-256, -2560, 224} // exact 252: not rounded up to north
    };
    for (const Case& c : cases)
        EXPECT_EQ(vehicle->GetDirectionTo(ObjectAt(c.dx, c.dy)), c.expected) << c.dx << ", " << c.dy;
    // No object answers 0, the same number as north, so a script cannot tell the two apart by the
    // result.
    EXPECT_EQ(vehicle->GetDirectionTo(nullptr), 0);
    // To a cell corner: (20 x 256, 9 x 256) from (10 x 256 + 128, 10 x 256 + 128).
    EXPECT_EQ(vehicle->GetDirectionToCell(20, 9, 0), 32);
    EXPECT_EQ(vehicle->GetDirectionToCell(200, 9, 0), 0) << "outside the level";
}

TEST_F(VehicleScriptInterface, MovementCommandsStayInsideTheLevel)
{
    vehicle->SetState(kCommandStateWaiting); // busy: the command stays pending
    vehicle->waitTicks = 100;
    vehicle->MoveTo(70, 10, 0);
    // Nothing was pending before, so a refused move shows as still nothing pending. The points 70
    // and -1 try both ends of the range.
    EXPECT_FALSE(vehicle->IsCommandPending());
    vehicle->MoveToAndHold(-1, 10, 0);
    EXPECT_FALSE(vehicle->IsCommandPending());
    vehicle->MoveTo(20, 12, 0);
    ASSERT_TRUE(vehicle->IsCommandPending());
    EXPECT_EQ(vehicle->GetPendingCommand().code, 2);
    EXPECT_EQ(vehicle->GetPendingCommand().args[0], 20);
    EXPECT_EQ(vehicle->GetPendingCommand().args[1], 12);
    vehicle->MoveTo(99, 99, 0);
    EXPECT_EQ(vehicle->GetPendingCommand().args[0], 20) << "a point outside leaves the pending command";
    // From here on every accepted command replaces the one before it in the single pending slot,
    // which is why each call is checked before the next.
    vehicle->MoveHighToWithLimit(5, 6, 0, 3);
    EXPECT_EQ(vehicle->GetPendingCommand().code, 8);
    // The seventh argument has more than one use: command 8 carries its limit there, command 9 the
    // facing to turn to.
    EXPECT_EQ(vehicle->GetPendingCommand().args[6], 3);
    vehicle->MoveHighToOnce(5, 6, 0);
    EXPECT_EQ(vehicle->GetPendingCommand().args[6], 1);
    vehicle->TurnToFacing(0x80);
    EXPECT_EQ(vehicle->GetPendingCommand().code, 9);
    EXPECT_EQ(vehicle->GetPendingCommand().args[6], 0x80);
    vehicle->Stop();
    EXPECT_EQ(vehicle->GetPendingCommand().code, 10);
    vehicle->Descend();
    EXPECT_EQ(vehicle->GetPendingCommand().code, 11);
    vehicle->LandOnSupplyCentre();
    // The object lies at 2688 + 1280 = 3968 and 2688 + 512 = 3200; divided by 256 and rounded down
    // that is cell (15, 12).
    EXPECT_EQ(vehicle->GetPendingCommand().code, 12);
    // Toward an object: its cell, command 2 (no test of the level's edge).
    vehicle->MoveToObject(ObjectAt(5 * 256, 2 * 256));
    EXPECT_EQ(vehicle->GetPendingCommand().code, 2);
    EXPECT_EQ(vehicle->GetPendingCommand().args[0], 15);
    EXPECT_EQ(vehicle->GetPendingCommand().args[1], 12);
    vehicle->MoveToObject(nullptr);
    EXPECT_EQ(vehicle->GetPendingCommand().code, 2);
    // An idle vehicle starts the command at once.
    vehicle->SetState(kCommandStateIdle);
    vehicle->MoveTo(30, 10, 0);
    EXPECT_EQ(vehicle->commandState, kVehicleStateMoving);
    EXPECT_EQ(vehicle->goalCellX, 30);
}

TEST_F(VehicleScriptInterface, LightModesAboveTwoAreIgnored)
{
    // Mode 1 is set first so that an ignored call can be told from one that resets the mode to 0.
    // The -1 needs its own case, since a signed test for values above 2 would let it through.
    vehicle->SetLightMode(1);
    EXPECT_EQ(vehicle->GetLightMode(), 1);
    vehicle->SetLightMode(3);
    EXPECT_EQ(vehicle->GetLightMode(), 1);
    vehicle->SetLightMode(-1);
    EXPECT_EQ(vehicle->GetLightMode(), 1);
    vehicle->SetLightMode(2);
    EXPECT_EQ(vehicle->GetLightMode(), 2);
}

// With no weapon mounted even number 0 is past the end. FireAt and StopFiring return nothing, so
// for them the test only asks that they come back without a weapon to act on.
TEST_F(VehicleScriptInterface, WeaponNumbersWithoutAWeaponAnswerZero)
{
    CTestActive* target = ObjectAt(512, 0);
    EXPECT_EQ(vehicle->GetWeaponCount(), 0);
    for (int32_t weapon : {0, 1, 5, -1}) {
        EXPECT_EQ(vehicle->TestRange(weapon, target), 0) << weapon;
        EXPECT_EQ(vehicle->TestRangeAtPoint(weapon, 12, 10, 0), 0) << weapon;
        EXPECT_EQ(vehicle->GetWeaponStateOf(weapon), 0);
        EXPECT_EQ(vehicle->GetWeaponRange(weapon), 0);
        EXPECT_EQ(vehicle->GetWeaponTurnTo(weapon, target), 0);
        EXPECT_EQ(vehicle->IsWeaponFlag0(weapon), 0);
        vehicle->FireAt(weapon, target, 1);
        vehicle->StopFiring(weapon);
    }
}

// The argument runs the other way from the name: 0 sets the hold and 1 lifts it, matching what
// IsNotHeld answers. The cell reads 2 for a standing vehicle and 3 for a holding one.
TEST_F(VehicleScriptInterface, HeldByOrderTurnsTheCellToHoldingAndBack)
{
    auto occupancy = [] { return CellOccupancy(CellGrid.Get(10, 10), 0); };
    ASSERT_EQ(occupancy(), 2);
    EXPECT_EQ(vehicle->IsNotHeld(), 1);
    vehicle->SetHeldByOrder(0);
    EXPECT_EQ(occupancy(), 3);
    EXPECT_EQ(vehicle->IsNotHeld(), 0);
    vehicle->SetHeldByOrder(1);
    EXPECT_EQ(occupancy(), 2);
    EXPECT_EQ(vehicle->IsNotHeld(), 1);
    // While the vehicle holds its cell itself, releasing the order keeps the cell held.
    vehicle->SetHeldByOrder(0);
    vehicle->SetHold(0);
    vehicle->SetHeldByOrder(1);
    EXPECT_EQ(occupancy(), 3);
    EXPECT_EQ(vehicle->IsNotHeld(), 0);
}

TEST_F(VehicleScriptInterface, WhereTheVehicleMayStand)
{
    // Only the low four bits are replaced. Without clearing them first the old value would mix
    // with the new one, as 1 | 8 gives 9.
    CellGrid.At(20, 20) = (CellGrid.Get(20, 20) & ~0xFu) | 8u; // water
    CellGrid.At(21, 20) = (CellGrid.Get(21, 20) & ~0xFu) | 12u;
    // The untouched cell beside the changed ones shows that the refusals below come from the cell
    // values.
    EXPECT_EQ(vehicle->CanStandAt(20, 21, 0), 1);
    EXPECT_EQ(vehicle->CanStandAt(20, 20, 0), 0) << "a ground vehicle on water";
    EXPECT_EQ(vehicle->CanStandAt(21, 20, 0), 0);
    EXPECT_EQ(vehicle->CanStandAt(10, 10, 0), 0) << "its own, occupied cell";
}

TEST_F(VehicleScriptInterface, SharedRecordsBelongToTheSession)
{
    EXPECT_EQ(vehicle->GetStopCellX(), 10);
    EXPECT_EQ(vehicle->GetStopCellY(), 10);
    EXPECT_EQ(vehicle->GetStopCellLayer(), 0);
    EXPECT_EQ(vehicle->GetStopCellFacing(), vehicle->stepEndDir);
    EXPECT_EQ(GetSessionTables().vehicleQueries.stopCell[0], 10);
    // No supply centre: the vehicle's own cell.
    EXPECT_EQ(vehicle->FindSupplyCentreExit(), 0);
    EXPECT_EQ(vehicle->GetSupplyCentreExitX(), 10);
    EXPECT_EQ(vehicle->GetSupplyCentreExitY(), 10);
    EXPECT_EQ(vehicle->GetSupplyCentreEntryX(), 10);
    EXPECT_EQ(vehicle->GetSupplyCentreEntryY(), 10);
    EXPECT_EQ(vehicle->IsOnServingSupplyCentre(), 0);
    EXPECT_EQ(vehicle->IsAtSupplyCentre(), 0);
    // The record is one for every vehicle of the session: the last call leaves it.
    GetSessionTables().vehicleQueries.stopCell[1] = 33;
    // The getter reads the shared record as it stands: it answers 33 although the vehicle is still
    // in row 10. A script has to read its results before another vehicle's query overwrites them.
    EXPECT_EQ(vehicle->GetStopCellY(), 33);
}

} // namespace

namespace vehicle_script_interface_test {

// The weapon tests need their own fixture because the weapon types and the Rover must be compiled
// together.
class VehicleWeapons : public WeaponTest
{
protected:
    std::string ExtraTypes() const override { return WeaponTestTypes() + RoverTypeSource(); }
};

TEST_F(VehicleWeapons, WeaponsAreReachedByNumberAndNoFurther)
{
    auto* vehicle = new CVehicle();
    ASSERT_TRUE(vehicle->InitFromType(ParDatabase().FindId("Rover")));
    vehicle->SetPlayer(firstPart);
    ASSERT_EQ(vehicle->MoveToCell(10, 10, 0, 0x40, 1), 1);
    CWeapon* weapon = MountWeapon(vehicle, "Cannon", 0);
    ASSERT_NE(weapon, nullptr);
    CTestActive* target = Place("Scout", secondPart, 12, 10);
    EXPECT_EQ(vehicle->GetWeaponCount(), 1);
    // The vehicle's answer is compared with the weapon's own, so the test holds whatever range the
    // type gives.
    EXPECT_EQ(vehicle->TestRange(0, target), weapon->TestTarget(target));
    // With one weapon mounted, number 1 equals the count and is the first invalid one.
    EXPECT_EQ(vehicle->TestRange(1, target), 0) << "past the weapons";
    EXPECT_EQ(vehicle->TestRange(-1, target), 0);
    // The vehicle reports four times the weapon's figure: 10 at the weapon reads as 40 here.
    EXPECT_EQ(vehicle->GetWeaponRange(0), weapon->GetRange() * 4);
    EXPECT_EQ(vehicle->GetWeaponRange(1), 0);
    EXPECT_EQ(vehicle->GetWeaponStateOf(0), weapon->state);
    // Here -1 does reach the mounted weapon, while TestRange above treats the same number as no
    // weapon.
    vehicle->SetWeaponMode(-1, 1);
    EXPECT_EQ(weapon->autoFire, 1);
    vehicle->SetWeaponMode(-1, 2);
    EXPECT_EQ(weapon->autoFire, 1) << "modes other than 0 and 1 are ignored";
    vehicle->FireAt(0, target, 2);
    EXPECT_EQ(weapon->target, target);
    // This vehicle belongs to the test, not to the fixture, so it is taken off the map, detached
    // and released here.
    vehicle->RemoveFromMap(1);
    vehicle->Detach();
    vehicle->Release();
}

} // namespace
