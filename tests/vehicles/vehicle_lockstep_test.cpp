// Lockstep: 50 vehicles on a fake script host take one fixed stream of orders twice; every tick's state hash
// must be the same in both runs.
#include "fixtures/active_fixture.h"
#include "fixtures/par_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "objects/par_database.h"
#include "script/runtime_natives.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/vehicle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vehicle_lockstep_test {

constexpr int kUnits = 50;
constexpr int kTicks = 300;

std::string LockstepTypes()
{
    std::map<int, std::string> words = {{14, "200"}, {38, "0"}};
    for (int w = 31; w <= 36; ++w)
        words[w] = "40";
    return "class 1 1\nrecord \"Truck\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Truck", words);
}

// The script program uses the result without a null check, so it may only be attached to owners
// that are a CVehicle, as Run() does.
CVehicle* AsVehicle(CGameObject* owner)
{
    return dynamic_cast<CVehicle*>(owner);
}

// The unit script: moves, stops and turns become vehicle commands, waits come from the shared generator, and
// some orders are ended later by the state step.
FakeScriptProgram LockstepProgram()
{
    FakeScriptProgram program;
    program.events[7] = [](CGameObject* owner, const std::vector<uint32_t>& a) {
        // Arguments left out read as 0: a call with two of them becomes SetCommandAt(2, x, y, 0).
        auto arg = [&](size_t i) { return i < a.size() ? int32_t(a[i]) : 0; };
        AsVehicle(owner)->SetCommandAt(2, arg(0), arg(1), arg(2));
        return 1u;
    };
    program.events[5] = [](CGameObject* owner, const std::vector<uint32_t>&) {
        AsVehicle(owner)->SetCommand(10);
        return 0u;
    };
    program.events[11] = [](CGameObject* owner, const std::vector<uint32_t>&) {
        // The two draws stand in separate statements so that their order is fixed: first a wait of
        // 0 to 4, then an answer of 0 or 1.
        AsVehicle(owner)->Wait(GameRandom() % 5);
        return uint32_t(GameRandom() & 1);
    };
    program.state = [](CGameObject* owner, uint32_t& data) {
        CVehicle* vehicle = AsVehicle(owner);
        // Folding in the state at every call makes the data word depend on the whole history, so a
        // brief difference still shows in later hashes.
        data = data * 31 + uint32_t(vehicle->GetState());
        // The generator is drawn only if both tests before it hold. One vehicle in a different
        // state therefore shifts the random numbers of all that follow.
        if (vehicle->IsBusy() && vehicle->IsCommandFree() && GameRandom() % 4 == 0)
            vehicle->EndCurrentOrder(0);
    };
    return program;
}

// The step of 64-bit FNV-1a, taken over whole words instead of bytes. The result depends on the
// order of the values.
uint64_t Mix(uint64_t h, uint64_t v)
{
    return (h ^ v) * 0x100000001B3ull;
}

uint64_t HashUnits(const std::vector<CVehicle*>& units)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (CVehicle* v : units) {
        h = Mix(h, uint64_t(v->GetState()));
        h = Mix(h, uint64_t(v->waitTicks));
        h = Mix(h, v->pending.code);
        for (uint16_t word : v->pending.args)
            h = Mix(h, word);
        // 0xFFFF stands for having no current order.
        h = Mix(h, v->GetCurrentOrder() ? v->GetCurrentOrder()->code : 0xFFFF);
        h = Mix(h, v->flags);
        h = Mix(h, uint64_t(v->goalCellX) | uint64_t(v->goalCellY) << 8 | uint64_t(v->goalFlags) << 16);
        h = Mix(h, uint64_t(v->position.x) | uint64_t(v->position.y) << 16);
        h = Mix(h, uint64_t(v->queueIndex + 2));
        h = Mix(h, FakeUnitScripts::DataOf(v->GetScript()));
    }
    // The seed is mixed in so that an extra draw shows up in the same tick, even before it changes
    // a vehicle.
    return Mix(h, GameRandomSeed());
}

class VehicleLockstep : public ActiveTest
{
protected:
    // Resets what outlives a run, the type database, the order descriptors and the generator, so
    // that both runs start alike. The scripts are local and outlive the units, which are released
    // before the return.
    std::vector<uint64_t> Run()
    {
        ParDatabase().Clear();
        CompileTestPar(TestParSource() + LockstepTypes(), ParDatabase());
        BuildOrderDescriptors();
        GameRandomSeed() = 1;
        FakeUnitScripts scripts;
        CScriptModule* module = scripts.AddModule(1, LockstepProgram());
        std::vector<CVehicle*> units;
        for (int i = 0; i < kUnits; ++i) {
            auto* vehicle = new CVehicle();
            EXPECT_TRUE(vehicle->InitFromType(ParDatabase().FindId("Truck")));
            vehicle->SetPlayer(i % 2 ? secondPart : firstPart);
            vehicle->SetScript(module);
            vehicle->OnCreate();
            // Rows of ten, with facings wrapping at 256: unit 23 stands at (8, 7) and faces 736 -
            // 512 = 224.
            EXPECT_EQ(vehicle->MoveToCell(5 + i % 10, 5 + i / 10, 0, uint8_t(i * 32), 1), 1);
            units.push_back(vehicle);
        }
        const int32_t codes[] = {7, 11, 5, 7, 11, 245, 7, 7, 11};
        std::vector<uint64_t> hashes;
        for (int t = 0; t < kTicks; ++t) {
            for (int k = 0; k < 3; ++k) {
                // At t = 10 the targets are 20, 33 and 46, with codes 11, 5 and 7. As 7 and 50
                // share no factor, 50 ticks reach every unit.
                const int target = (t * 7 + k * 13) % kUnits;
                COrder* order = COrder::COrderWithCode(uint16_t(codes[(t + k) % 9]));
                order->args[0] = uint8_t(10 + (t * 3 + k) % 40);
                order->args[1] = uint8_t(10 + (t * 5 + k) % 40);
                units[size_t(target)]->AcceptOrder(order);
                // The test gives up its own reference at once; a vehicle that keeps the order must
                // hold one itself.
                order->Release();
            }
            for (CVehicle* unit : units)
                unit->Tick(0);
            hashes.push_back(HashUnits(units));
        }
        for (CVehicle* unit : units) {
            unit->RemoveFromMap(0);
            unit->Release();
        }
        return hashes;
    }
};

TEST_F(VehicleLockstep, FiftyUnitsHashTheSameEveryTick)
{
    const std::vector<uint64_t> first = Run();
    // The second run shares the process and the map with the first, so it also depends on the
    // first having taken its units off the map.
    const std::vector<uint64_t> second = Run();
    ASSERT_EQ(first.size(), size_t(kTicks));
    // Stopping at the first difference names the tick where the runs parted; later ones would
    // mostly repeat it.
    for (int t = 0; t < kTicks; ++t)
        ASSERT_EQ(first[size_t(t)], second[size_t(t)]) << "tick " << t;
    // The stream did something: states and orders changed along the run.
    EXPECT_NE(first.front(), first.back());
}

} // namespace
