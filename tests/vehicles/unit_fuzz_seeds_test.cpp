// Writes the seed corpus of the unit fuzz target. Disabled in normal runs; regenerate with
//   VANTREL_SEED_DIR=tests/fuzz/corpus build/dev/tests/test_vehicles --gtest_also_run_disabled_tests
//   --gtest_filter='UnitFuzzSeeds.*'
#include "fuzz/vehicle_fuzz_world.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/container_carrier.h"
#include "vehicles/harvester_vehicle.h"
#include "vehicles/order.h"
#include "vehicles/scripted_active.h"
#include "vehicles/supply_transporter.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_fuzz_seeds.h"

#include <gtest/gtest.h>

namespace unit_fuzz_seeds_test {

void Save(const std::string& name, CStreamable* object)
{
    SaveFuzzSeed("unit_load", name, object);
}

// Builds one object of each class from the "Truck" type, sets its fields to telling values and
// saves it. The fuzz world is installed before the type is looked up.
TEST(UnitFuzzSeeds, DISABLED_Units)
{
    ASSERT_TRUE(InstallVehicleFuzzWorld());
    const int32_t truck = ParDatabase().FindId("Truck");

    auto* plain = new CScriptedActive();
    ASSERT_TRUE(plain->InitFromType(truck));
    Save("scripted_plain.bin", plain);
    // The same object is saved a second time with a name, a state, a command and an order, so the
    // plain seed has to be written before these lines.
    plain->SetName("Hammer");
    plain->SetState(5);
    plain->SetCommandAtWithCount(2, 3, 4, 0, 9);
    COrder* order = COrder::COrderWithCode(7);
    plain->currentOrder = order;
    Save("scripted_order_and_name.bin", plain);

    auto* vehicle = new CVehicle();
    ASSERT_TRUE(vehicle->InitFromType(truck));
    // The value has bits in both 32-bit halves, so the seed shows whether the whole queue is kept.
    vehicle->pathQueue = 0x0400000000000123ull;
    vehicle->altitudeQueue = 0x21;
    vehicle->stepEnd = CPoint3{300, 400, 0};
    vehicle->lean = -4;
    vehicle->SetAssignedObject(plain);
    vehicle->SetName("Carrier");
    Save("vehicle_assigned.bin", vehicle);

    auto* builder = new CBuilderVehicle();
    ASSERT_TRUE(builder->InitFromType(truck));
    builder->mode = kBuildNarrowBridge;
    // Four cells from x 10 to 13, the first with 2 as its third value and the rest with 1. The
    // conditional yields an int, which braces would not narrow without the cast.
    for (uint16_t x = 10; x < 14; ++x)
        builder->line.Add(CPoint3{x, 20, uint16_t(x == 10 ? 2 : 1)});
    HeightChange change;
    change.x = 9;
    change.y = 20;
    change.kind = 1;
    change.step = -3;
    change.delta = -300;
    builder->heightChanges.Add(change);
    builder->startRamp = 1;
    builder->rampEntryCount = 1;
    builder->refreshArea[2] = 14;
    // One side is set and the other is -1, and the last cell matches the end of the line but
    // carries the largest 16-bit value, so the seed holds ordinary and extreme values side by
    // side.
    builder->startSide = 2;
    builder->endSide = -1;
    builder->lastCell = CPoint3{13, 20, 0xFFFF};
    Save("builder_ramp.bin", builder);

    auto* carrier = new CVehicle10C00101();
    ASSERT_TRUE(carrier->InitFromType(truck));
    carrier->SetState(kContainerStateTaking);
    carrier->sourceKind = kContainerSourceGround;
    carrier->containerCell[0] = 12;
    carrier->containerCell[1] = 13;
    carrier->sourceDock = CPoint3{0x0A80, 0x0C80, 0};
    carrier->docked = 1;
    carrier->dockFacing = 64;
    carrier->dockHeight = 2100;
    Save("container_carrier.bin", carrier);

    auto* harvester = new CVehicle4C00101();
    ASSERT_TRUE(harvester->InitFromType(truck));
    harvester->SetState(kHarvesterStateHandOver);
    harvester->loads = 2;
    harvester->digTimer = 77;
    harvester->animCountdown = 3;
    harvester->animStep = -1;
    harvester->deliveryDock = CPoint3{0x1480, 0x0C80, 0x2010};
    harvester->harvestPoint = CPoint3{5, 6, 0};
    Save("harvester.bin", harvester);
    harvester->Release();
    carrier->Release();
    auto* supplier = new CVehicle1C00101();
    ASSERT_TRUE(supplier->InitFromType(truck));
    SupplyEntry entry;
    entry.target = plain;
    entry.requestValue = 55;
    entry.records.items = {{-1, truck, 4}, {3, truck, 2}};
    int32_t room = 0;
    // The delivery is added before currentIndex is set, so that index 0 refers to an entry that
    // exists.
    supplier->AddDelivery(entry, 0, room);
    supplier->currentIndex = 0;
    supplier->serviceMode = kSupplyModeDelivering;
    supplier->homePoint = CPoint3{2000, 3000, 100};
    supplier->framesLeft = 3;
    supplier->frameStep = -1;
    Save("supply_transporter.bin", supplier);
    supplier->Release();
    builder->Release();
    vehicle->Release();
    // The vehicle's assignment and the supply entry both point to this object, so it is released
    // after them.
    plain->Release();
}

} // namespace
