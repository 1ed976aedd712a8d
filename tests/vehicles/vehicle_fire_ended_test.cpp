// A vehicle's weapon that gives up on a target tells the vehicle's script (its function 4) which weapon and why.
#include "fixtures/rover_type.h"
#include "fixtures/unit_script_fixture.h"
#include "fixtures/weapon_fixture.h"
#include "objectclasses/weapon.h"
#include "objects/par_database.h"
#include "vehicles/vehicle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vehicle_fire_ended_test {

class VehicleFireEnded : public WeaponTest
{
protected:
    std::string ExtraTypes() const override { return WeaponTestTypes() + RoverTypeSource(); }
};

// A target on the cell beside the vehicle lies far below the least pitch of the cannon ("Cannon" pitches up only,
// within 5 steps), so the cannon cannot aim at it: after 100 ticks of aiming (it fires by itself) it gives up,
// and the script hears function 4 with the weapon's number and "not in range".
TEST_F(VehicleFireEnded, AGunThatCannotPitchToItsTargetGivesUpAndTellsTheScript)
{
    FakeUnitScripts scripts(true);
    std::vector<std::vector<uint32_t>> told;
    FakeScriptProgram program;
    program.functions[4] = [&](CGameObject*, const std::vector<uint32_t>& args) -> uint32_t {
        told.push_back(args);
        return 0;
    };
    CScriptModule* module = scripts.AddModule(7, program);
    auto* vehicle = new CVehicle();
    ASSERT_TRUE(vehicle->InitFromType(ParDatabase().FindId("Rover")));
    vehicle->SetPlayer(firstPart);
    vehicle->SetScript(module);
    ASSERT_EQ(vehicle->MoveToCell(10, 10, 0, 0x40, 1), 1);
    CWeapon* weapon = MountWeapon(vehicle, "Cannon", 0);
    ASSERT_NE(weapon, nullptr);
    weapon->SetAutoFire(1);
    CTestActive* target = Place("Scout", secondPart, 11, 10);
    // The target stands a cell below the muzzle's height at the next cell: steeply below.
    weapon->mountPoint.z = 256;
    weapon->SetTarget(target, -1, 0);
    ASSERT_EQ(weapon->state, kWeaponAiming);
    ASSERT_EQ(weapon->TestTarget(target), kFireBadAngleBeta);
    for (int32_t tick = 0; tick < 130 && told.empty(); ++tick) {
        vehicle->Tick(0);
        weapon->Tick(0);
    }
    ASSERT_EQ(told.size(), 1u) << "the script never heard that the gun gave up";
    EXPECT_EQ(told[0],
              (std::vector<uint32_t>{uint32_t(vehicle->GetWeaponIndex(weapon)), uint32_t(kEndFireNotInRange)}));
    EXPECT_EQ(weapon->target, nullptr);
    vehicle->RemoveFromMap(1);
    vehicle->Detach();
    vehicle->Release();
}

} // namespace vehicle_fire_ended_test
