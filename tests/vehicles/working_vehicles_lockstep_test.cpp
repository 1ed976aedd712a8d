// A mixed game of the working vehicles played twice from the same start: a carrier trading a container, a
// harvester digging and delivering, a sapper laying charges and a repairer mending it. Lockstep play needs
// both runs to end in the same state.
#include "fixtures/shuttle_fixture.h"
#include "objectclasses/cell_watcher.h"
#include "objectclasses/equipment_202.h"
#include "objectclasses/hold_equipment.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/world_player.h"
#include "script/runtime_natives.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "vehicles/container_carrier.h"
#include "vehicles/harvester_vehicle.h"
#include "vehicles/repairer_vehicle.h"
#include "vehicles/sapper_vehicle.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace working_vehicles_lockstep_test {

// Builds the type text for the sapper, the repairer, its device and the charge. Each map goes from
// a word's index to its text, and ParTypeWords receives the word count next to it.
std::string WorkerTypes()
{
    std::map<int, std::string> ground = {{14, "200"}, {38, "0"}};
    for (int w = 31; w <= 37; ++w)
        ground[w] = "40";
    std::map<int, std::string> sapper = ground;
    // Starts from a copy of the ground words, so the sapper and the mender share them. The charge
    // is named by record name, with the quotes being part of the word.
    sapper.insert({{49, "4"}, {50, "\"Charge\""}, {52, "3"}, {53, "0"}, {54, "2"}, {55, "3"}, {56, "0"}});
    std::map<int, std::string> fixer = {{17, "4"}, {19, "63"}, {20, "60"}, {21, "100"},
                                        {22, "2"}, {23, "3"},  {24, "4"},  {25, "3"}};
    // Each phase fills six words: phase 0 writes 26 to 31, phase 1 writes 32 to 37 and phase 2
    // writes 38 to 43, the last index of a 44-word type.
    for (int phase = 0; phase < 3; ++phase) {
        fixer[26 + 6 * phase] = "0";
        fixer[27 + 6 * phase] = "2";
        fixer[28 + 6 * phase] = "2";
        fixer[29 + 6 * phase] = "3";
        fixer[30 + 6 * phase] = "3";
        fixer[31 + 6 * phase] = "0";
    }
    std::string s = "class 1 7\n";
    s += "record \"Sapper\"\n" + ParTypeWords(0x8C00101, 59, "Meshes\\Sapper", sapper);
    s += "record \"Mender\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Mender", ground);
    s += "record \"Fixer\"\n" + ParTypeWords(0x202, 44, "Meshes\\Fixer", fixer);
    s += "record \"Charge\"\n" + ParTypeWords(0x801, 24, "Meshes\\Charge", {{23, "50"}});
    return s;
}

class WorkingVehiclesLockstep : public ShuttleTest
{
protected:
    std::string ExtraClasses() const override { return ShuttleTypes() + WorkerTypes(); }

    // Makes a unit of class T from its record name and puts it on the map. It is also added to the
    // objects list. The checks are EXPECTs, so a failed one is reported but the unit is still
    // returned.
    template <class T> T* Unit(const char* type, int32_t x, int32_t y)
    {
        auto* unit = new T();
        unit->flags |= kGameObjectInitialized | kGameObjectInPlay;
        EXPECT_TRUE(unit->InitFromType(ParDatabase().FindId(type)));
        unit->SetPlayer(firstPart);
        unit->SetScript(module);
        objects.push_back(unit);
        EXPECT_EQ(unit->MoveToCell(x, y, 0, 0, 1), 1);
        return unit;
    }

    // One FNV-1a step taken on a whole 64-bit value. The product wraps as unsigned arithmetic, and
    // the order of the calls matters, so both runs must mix the same values in the same sequence.
    static void Mix(uint64_t& hash, int64_t value) { hash = (hash ^ uint64_t(value)) * 1099511628211ull; }

    static void MixVehicle(uint64_t& hash, const CVehicle& vehicle)
    {
        for (int64_t v : {int64_t(vehicle.position.x), int64_t(vehicle.position.y), int64_t(vehicle.position.z),
                          int64_t(vehicle.orientation[0]), int64_t(vehicle.animation[2]), int64_t(vehicle.commandState),
                          int64_t(vehicle.flags), int64_t(vehicle.hitPoints)})
            Mix(hash, v);
    }

    // Plays the game for `ticks` ticks; a hash of everything the vehicles changed.
    uint64_t Play(int ticks)
    {
        // Seeded before anything is created; otherwise the second run would carry on from where
        // the first left the random numbers.
        GameRandomSeed() = 12345;
        ResourcesPerContainer() = 8;
        // Fills 25 cells around the harvester with amounts from 59 at (28, 28) to 67 at (32, 32).
        for (int y = 28; y < 33; ++y)
            for (int x = 28; x < 33; ++x)
                DetailGrid.At(x, y) = uint8_t(3 + x + y);

        CBuilding* pit = Station("Pit", 10, 10);
        CBuilding* vat = Station("Vat", 11, 10);
        Stock(pit);
        CVehicle10C00101* carrier = Carrier(11, 12);
        carrier->SetSource(pit);
        carrier->SetDestination(vat);

        CBuilding* tank = Station("Tank", 40, 10);
        CVehicle4C00101* digger = Harvester(30, 30);
        digger->SetDelivery(tank);

        auto* sapper = Unit<CVehicle8C00101>("Sapper", 20, 40);
        // Damaged on purpose, so that the repairer has work to do; the check at the end expects
        // full hit points.
        sapper->hitPoints = 50;
        auto* mender = Unit<CVehicle20C00101>("Mender", 21, 40);
        CGameObject* device = CreateObjectByType(ParDatabase().FindId("Fixer"));
        mender->SetEquipment(device, 0, 0);
        device->InitForPlayer(-1);
        // Gives up the reference held here. This has to follow SetEquipment, because the device is
        // used again through mender->device.
        device->Release();
        mender->FindDevice();
        mender->device->turnsFully = 1;
        mender->device->turnSpeed = 255;

        carrier->LoadFromSource();
        digger->HarvestHere();
        sapper->LayObject();
        mender->RepairTarget(sapper);
        // The starting commands are given once above. The loop only gives the follow-up ones: the
        // carrier unloads when idle and holding, and the harvester drives to its dock and then
        // delivers.
        for (int tick = 0; tick < ticks; ++tick) {
            ++GetSessionTables().tickCounter;
            if (carrier->commandState == 0 && carrier->IsHolding() && carrier->IsCommandFree())
                carrier->UnloadToDestination();
            if (digger->commandState == 0 && digger->HasLoads() && digger->IsCommandFree()) {
                const CPoint3 dock = digger->GetPointB();
                // Positions count 256 to a cell, so 7808 >> 8 is cell 30. The height is put as 0
                // for the comparison with the dock.
                if (CPoint3{uint16_t(digger->position.x >> 8), uint16_t(digger->position.y >> 8), 0} == dock)
                    digger->DeliverLoads();
                else
                    digger->MoveTo(dock.x, dock.y, dock.z);
            }
            // The vehicles are updated in the same fixed order on each tick, since one vehicle's
            // step can change what the next one finds.
            for (CVehicle* vehicle : std::initializer_list<CVehicle*>{carrier, digger, sapper, mender})
                vehicle->Update();
        }

        uint64_t hash = 14695981039346656037ull;
        for (const CVehicle* vehicle : std::initializer_list<const CVehicle*>{carrier, digger, sapper, mender})
            MixVehicle(hash, *vehicle);
        // The held container is mixed in as present or absent, not as a pointer, because addresses
        // may differ between two equal runs.
        for (int64_t v : {int64_t(carrier->IsHolding()), int64_t(vat->GetHeldObject(0) != nullptr),
                          int64_t(digger->loads), int64_t(digger->digTimer), int64_t(sapper->load),
                          int64_t(EffectGrid.Get(20, 40)), int64_t(tank->refineryContainers)})
            Mix(hash, v);
        for (int y = 28; y < 33; ++y)
            for (int x = 28; x < 33; ++x)
                Mix(hash, DetailGrid.Get(x, y));
        // The game must have got somewhere for the comparison to mean anything.
        EXPECT_EQ(vat->GetHeldObject(0) != nullptr, true) << "the container arrived";
        EXPECT_EQ(sapper->load, 2) << "a charge was laid";
        EXPECT_EQ(sapper->hitPoints, sapper->GetMaxHP()) << "the sapper was mended";
        EXPECT_EQ(tank->refineryContainers, 3) << "the harvester filled up and delivered";
        return hash;
    }
};

TEST_F(WorkingVehiclesLockstep, TwoRunsFromTheSameStartEndAlike)
{
    const uint64_t first = Play(2000);
    // Rebuilds the fixture by hand between the runs. The framework's own SetUp serves the first
    // run and its own TearDown follows the second.
    TearDown();
    SetUp();
    const uint64_t second = Play(2000);
    EXPECT_EQ(first, second);
}

} // namespace
