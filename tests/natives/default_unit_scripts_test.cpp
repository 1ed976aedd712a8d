// The sample data's default unit scripts, as the build made them: each of the eighteen loads by its identity,
// carries the kind tag of its class and the buttons of its commands, and drives a vehicle through Stop, Move and
// Attack with the object natives.
#include "fixtures/active_fixture.h"
#include "fixtures/mounted_file.h"
#include "fixtures/par_fixture.h"
#include "fixtures/rover_type.h"
#include "fixtures/script_fixture.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/unit_design.h"
#include "script/native_registration.h"
#include "script/script_module.h"
#include "script/script_type.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/path_budget.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace default_unit_scripts_test {

struct SDefaultScript
{
    const char* name;
    uint32_t kindTag;
    bool attacks; // the construction vehicle, the harvester and the container carrier take no Attack order
};
// By entry: the class of unit each drives, with its kind tag.
constexpr SDefaultScript kEntries[9] = {
    {"ArmedGround", 2, true}, {"Unarmed", 10, true},   {"ResourceCarrier", 5, false},
    {"Builder", 8, false},    {"Harvester", 4, false}, {"EquipmentCarrier", 6, true},
    {"Sapper", 3, true},      {"Supplier", 7, true},   {"ArmedFlier", 9, true},
};

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void DefaultIdentity(int table, int entry, uint8_t guid[16])
{
    const uint8_t bytes[16] = {0xEA, 0xEA, 0xEA, 0xEA, 0x50, 0x21, 0x50,           0x21,
                               0,    0,    0,    0,    0,    0,    uint8_t(table), uint8_t(entry)};
    std::copy(bytes, bytes + 16, guid);
}

class DefaultUnitScripts : public ActiveTest
{
protected:
    std::string ExtraTypes() const override { return RoverTypeSource(); }
    void SetUp() override
    {
        ActiveTest::SetUp();
        BuildOrderDescriptors();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
        UnmountScriptFiles();
        for (int table = 0; table < 2; ++table)
            for (const SDefaultScript& e : kEntries) {
                const std::string name = std::string("Default") + e.name + std::to_string(table);
                const std::vector<uint8_t> bytes = ReadFile(VANTREL_BINARY_DIR "/scripts/" + name + ".eco");
                if (bytes.empty())
                    GTEST_SKIP() << "the sample scripts were not built (no clang)";
                MountTestFile("Scripts\\Units\\" + name + ".eco", bytes);
            }
    }
    void TearDown() override
    {
        UnmountScriptFiles();
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ActiveTest::TearDown();
    }
};

TEST_F(DefaultUnitScripts, EachLoadsByItsIdentityWithItsKindAndButtons)
{
    for (int table = 0; table < 2; ++table)
        for (int entry = 0; entry < 9; ++entry) {
            uint8_t guid[16];
            DefaultIdentity(table, entry, guid);
            CScriptModule* module = CScriptModule::LoadByGuid(guid);
            ASSERT_NE(module, nullptr) << "table " << table << " entry " << entry;
            EXPECT_TRUE(module->IsLinked());
            EXPECT_EQ(module->KindTag(), kEntries[entry].kindTag) << kEntries[entry].name;
            EXPECT_STREQ(module->GetCommandLabel(5), "Stop");
            EXPECT_STREQ(module->GetCommandLabel(7), "Move");
            EXPECT_STREQ(module->GetCommandLabel(8), kEntries[entry].attacks ? "Attack" : "") << kEntries[entry].name;
            EXPECT_STREQ(module->GetCommandLabel(9), "") << "no handler, no button";
            EXPECT_NE(module->GetEventHandler(1), 0u) << "it saves its variables";
            EXPECT_NE(module->GetStateHandler(0), 0u);
            module->Release();
        }
}

TEST_F(DefaultUnitScripts, AVehicleStopsMovesAndAttacksThroughItsScript)
{
    uint8_t guid[16];
    DefaultIdentity(0, 1, guid);
    CScriptModule* module = CScriptModule::LoadByGuid(guid);
    ASSERT_NE(module, nullptr);
    OpenAllEdges(0, 0, 64, 64, 0);
    auto* vehicle = new CVehicle();
    ASSERT_TRUE(vehicle->InitFromType(ParDatabase().FindId("Rover")));
    vehicle->SetPlayer(firstPart);
    ASSERT_EQ(vehicle->MoveToCell(10, 10, 0, 0x40, 1), 1);
    vehicle->SetScript(module);
    module->Release();
    ASSERT_NE(vehicle->GetScript(), nullptr);
    vehicle->SetState(kCommandStateWaiting); // busy: commands stay pending where the test can see them
    vehicle->waitTicks = 100;

    COrder* move = COrder::COrderWithCode(7);
    move->args[0] = 20;
    move->args[1] = 14;
    vehicle->ExecuteOrder(move);
    move->Release();
    ASSERT_TRUE(vehicle->IsCommandPending());
    EXPECT_EQ(vehicle->GetPendingCommand().code, 2);
    EXPECT_EQ(vehicle->GetPendingCommand().args[0], 20);
    EXPECT_EQ(vehicle->GetPendingCommand().args[1], 14);
    ASSERT_NE(vehicle->GetCurrentOrder(), nullptr) << "the move stays the current order";

    COrder* stop = COrder::COrderWithCode(5);
    vehicle->ExecuteOrder(stop);
    stop->Release();
    EXPECT_EQ(vehicle->GetPendingCommand().code, 10);
    EXPECT_EQ(vehicle->GetCurrentOrder(), nullptr) << "a stop ends at once";

    CTestActive* enemy = Place("Scout", secondPart, 14, 10);
    COrder* attack = COrder::COrderWithCode(8);
    attack->SetTarget(enemy);
    vehicle->ExecuteOrder(attack);
    attack->Release();
    EXPECT_EQ(vehicle->GetCurrentOrder(), nullptr) << "no cannons: nothing to attack with";

    vehicle->RemoveFromMap(1);
    vehicle->Release();
}

// Tick by tick, as the game runs it: the move order is carried out and the script's state step ends it once the
// vehicle stands at the goal.
TEST_F(DefaultUnitScripts, AMoveOrderRunsToItsEndTickByTick)
{
    uint8_t guid[16];
    DefaultIdentity(0, 1, guid);
    CScriptModule* module = CScriptModule::LoadByGuid(guid);
    ASSERT_NE(module, nullptr);
    ResetPathBudgets();
    GetSessionTables().tickCounter = 100 << 6; // daytime
    OpenAllEdges(0, 0, 64, 64, 0);
    UpdateRegions(0, 0, 64, 64, 0);
    auto* vehicle = new CVehicle();
    ASSERT_TRUE(vehicle->InitFromType(ParDatabase().FindId("Rover")));
    vehicle->SetPlayer(firstPart);
    vehicle->SetScript(module);
    module->Release();
    vehicle->OnCreate();
    ASSERT_EQ(vehicle->MoveToCell(10, 10, 0, 0x40, 1), 1);

    COrder* move = COrder::COrderWithCode(7);
    move->args[0] = 14;
    move->args[1] = 12;
    vehicle->ExecuteOrder(move);
    move->Release();
    ASSERT_NE(vehicle->GetCurrentOrder(), nullptr);
    int ticks = 0;
    while (vehicle->GetCurrentOrder() != nullptr && ticks < 600) {
        ++GetSessionTables().tickCounter;
        AdvancePathBudgets();
        vehicle->Tick(0);
        ++ticks;
    }
    EXPECT_EQ(vehicle->GetCurrentOrder(), nullptr) << "the order never ended";
    EXPECT_EQ(vehicle->position.x >> 8, 14);
    EXPECT_EQ(vehicle->position.y >> 8, 12);
    EXPECT_GT(ticks, 10) << "it took the walk, not a jump";

    vehicle->RemoveFromMap(1);
    vehicle->Release();
    ClearAllRegions();
}

// A unit made from a design that names no script takes the default script of its class from the data.
TEST_F(DefaultUnitScripts, AUnitFromADesignWithoutScriptTakesItsDefault)
{
    CUnitDesign design;
    design.chassis = ParDatabase().FindId("Rover");
    CGameObject* unit = CreateObjectFromDesign(design, nullptr);
    ASSERT_NE(unit, nullptr) << "no default script loaded";
    auto* scripted = dynamic_cast<CScriptedActive*>(unit);
    ASSERT_NE(scripted, nullptr);
    uint8_t expected[16], actual[16];
    DefaultIdentity(0, 1, expected); // no owner: the first table; no weapon: unarmed
    scripted->GetScriptGuid(actual);
    EXPECT_TRUE(std::equal(expected, expected + 16, actual));
    unit->Release();
}

} // namespace default_unit_scripts_test
