// Writes the seed corpus of the platoon fuzz target. Disabled in normal runs; regenerate with
//   VANTREL_SEED_DIR=tests/fuzz/corpus build/dev/tests/test_vehicles --gtest_also_run_disabled_tests
//   --gtest_filter='PlatoonFuzzSeeds.*'
#include "fuzz/vehicle_fuzz_world.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_fuzz_seeds.h"

#include <gtest/gtest.h>

namespace platoon_fuzz_seeds_test {

void Save(const std::string& name, CStreamable* object)
{
    SaveFuzzSeed("platoon_load", name, object);
}

TEST(PlatoonFuzzSeeds, DISABLED_Platoons)
{
    ASSERT_TRUE(InstallVehicleFuzzWorld());
    const int32_t truck = ParDatabase().FindId("Truck");

    auto* platoon = new CPlatoon();
    ASSERT_EQ(platoon->Init(truck, 2), 1);
    Save("platoon_empty.bin", platoon);
    auto* a = new CVehicle();
    auto* b = new CVehicle();
    for (CVehicle* v : {a, b})
        ASSERT_TRUE(v->InitFromType(truck));
    a->position.x = 10 * 256 + 128;
    b->position.x = 12 * 256 + 128;
    a->SetPlatoon(platoon, 1);
    b->SetPlatoon(platoon, 1);
    platoon->path = 0x1800000000000009ull;
    platoon->members[1].memberFlags = kMemberArrived;
    COrder* order = COrder::COrderWithCode(7);
    platoon->currentOrder = order;
    Save("platoon_two_members.bin", platoon);
    // An order may aim at the platoon that works it (a script's or a peer's).
    order->SetTarget(platoon);
    Save("platoon_ordered_after_itself.bin", platoon);
    order->SetTarget(nullptr);
    platoon->Release();
    a->Release();
    b->Release();
}

} // namespace
