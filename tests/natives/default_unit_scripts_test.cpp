// The sample data's default unit scripts, as the build made them: each of the eighteen loads by its identity,
// carries the kind tag of its class and the buttons of its commands, and drives a vehicle through Stop, Move and
// Attack with the object natives.
#include "fixtures/active_fixture.h"
#include "fixtures/mounted_file.h"
#include "fixtures/par_fixture.h"
#include "fixtures/rover_type.h"
#include "fixtures/script_fixture.h"
#include "fixtures/weapon_fixture.h"
#include "objectclasses/missile.h"
#include "objectclasses/weapon.h"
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

// The natives and the eighteen scripts as the build made them, mounted where units look for them; false when the
// build made none.
bool MountDefaultUnitScripts()
{
    BuildOrderDescriptors();
    ScriptNativeTable().Clear();
    if (!RegisterScriptNatives())
        return false;
    UnmountScriptFiles();
    for (int table = 0; table < 2; ++table)
        for (const SDefaultScript& e : kEntries) {
            const std::string name = std::string("Default") + e.name + std::to_string(table);
            const std::vector<uint8_t> bytes = ReadFile(VANTREL_BINARY_DIR "/scripts/" + name + ".eco");
            if (bytes.empty())
                return false;
            MountTestFile("Scripts\\Units\\" + name + ".eco", bytes);
        }
    return true;
}

void UnmountDefaultUnitScripts()
{
    UnmountScriptFiles();
    UnregisterScriptNatives();
    ScriptNativeTable().Clear();
}

class DefaultUnitScripts : public ActiveTest
{
protected:
    std::string ExtraTypes() const override { return RoverTypeSource(); }
    void SetUp() override
    {
        ActiveTest::SetUp();
        if (!MountDefaultUnitScripts())
            GTEST_SKIP() << "the sample scripts were not built (no clang)";
    }
    void TearDown() override
    {
        UnmountDefaultUnitScripts();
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

// Attack orders on a vehicle with a gun: the script drives it into range of its target, fires, and ends the order
// when the target is gone.
class DefaultUnitAttacks : public WeaponTest
{
protected:
    std::string ExtraTypes() const override { return WeaponTestTypes() + RoverTypeSource(); }
    void SetUp() override
    {
        WeaponTest::SetUp();
        if (!MountDefaultUnitScripts())
            GTEST_SKIP() << "the sample scripts were not built (no clang)";
        ResetPathBudgets();
        GetSessionTables().tickCounter = 100 << 6; // daytime
        OpenAllEdges(0, 0, 64, 64, 0);
        UpdateRegions(0, 0, 64, 64, 0);
    }
    void TearDown() override
    {
        if (vehicle) {
            vehicle->RemoveFromMap(1);
            vehicle->Detach();
            vehicle->Release();
        }
        for (CMissile* missile : Missiles())
            missile->RemoveFromMap(0);
        ClearAllRegions();
        UnmountDefaultUnitScripts();
        WeaponTest::TearDown();
    }

    // The armed ground unit of the first table at (10, 10), its gun (range 5) mounted before its script starts.
    void MakeGunner()
    {
        uint8_t guid[16];
        DefaultIdentity(0, 0, guid);
        CScriptModule* module = CScriptModule::LoadByGuid(guid);
        ASSERT_NE(module, nullptr);
        vehicle = new CVehicle();
        ASSERT_TRUE(vehicle->InitFromType(ParDatabase().FindId("Rover")));
        vehicle->SetPlayer(firstPart);
        gun = MountWeapon(vehicle, "Cannon", 0);
        ASSERT_NE(gun, nullptr);
        vehicle->SetScript(module);
        module->Release();
        vehicle->OnCreate();
        ASSERT_EQ(vehicle->MoveToCell(10, 10, 0, 0x40, 1), 1);
    }
    void Attack(CGameObject* target)
    {
        COrder* attack = COrder::COrderWithCode(8);
        attack->SetTarget(target);
        vehicle->ExecuteOrder(attack);
        attack->Release();
    }
    // One game tick of the vehicle and of the shots in flight.
    void Step()
    {
        ++GetSessionTables().tickCounter;
        AdvancePathBudgets();
        vehicle->Tick(0);
        for (CMissile* missile : Missiles())
            missile->Tick(0);
    }
    int32_t CellX() const { return vehicle->position.x >> 8; }
    int32_t CellY() const { return vehicle->position.y >> 8; }
    // Steps until the vehicle has stood still for a while; answers whether it did within the limit.
    bool SettlesWithin(int32_t limit)
    {
        CPoint3 last = vehicle->position;
        for (int32_t tick = 0, still = 0; tick < limit; ++tick) {
            Step();
            still = vehicle->position == last ? still + 1 : 0;
            last = vehicle->position;
            if (still >= 30)
                return true;
        }
        return false;
    }

    CVehicle* vehicle = nullptr;
    CWeapon* gun = nullptr;
};

// The target stands twelve cells away, then moves off while the unit comes; the unit follows it, stops once its
// gun reaches, and fires until the target is destroyed; then the order ends and the gun is free again.
TEST_F(DefaultUnitAttacks, ADistantTargetIsApproachedFollowedAndDestroyed)
{
    MakeGunner();
    CTestActive* enemy = Place("Scout", secondPart, 22, 10);
    Attack(enemy);
    ASSERT_NE(vehicle->GetCurrentOrder(), nullptr) << "the attack is the current order";
    EXPECT_EQ(gun->target, enemy);

    int32_t ticks = 0;
    while (CellX() < 13 && ticks < 300)
        Step(), ++ticks;
    ASSERT_GE(CellX(), 13) << "the unit drives toward a target out of range";
    EXPECT_TRUE(Missiles().empty()) << "not yet in range";

    ASSERT_EQ(enemy->MoveToCell(22, 20, 0, 0, 1), 1); // the target moves on
    enemy->position.z = uint16_t(2048 + 64);
    int32_t closest = 99; // cells, the larger of the two distances
    while (Missiles().empty() && ticks < 1500) {
        Step(), ++ticks;
        closest = std::min(closest, std::max(std::abs(CellX() - 22), std::abs(CellY() - 20)));
    }
    ASSERT_FALSE(Missiles().empty()) << "the gun never fired";
    EXPECT_LE(closest, 6) << "it followed the target into range";
    ASSERT_TRUE(SettlesWithin(300)) << "it halts to fire";
    const int32_t firingX = CellX(), firingY = CellY();
    EXPECT_GE(std::max(std::abs(firingX - 22), std::abs(firingY - 20)), 3)
        << "it halted in range instead of running onto the target's cell";
    EXPECT_EQ(gun->target, enemy) << "still firing at it";

    enemy->Kill(0, 0); // the test's objects have no shape for the shells to strike: the kill stands for them
    while (vehicle->GetCurrentOrder() != nullptr && ticks < 1700)
        Step(), ++ticks;
    EXPECT_EQ(vehicle->GetCurrentOrder(), nullptr) << "the order never ended";
    EXPECT_EQ(gun->target, nullptr) << "the gun is released";
    EXPECT_TRUE(SettlesWithin(200)) << "the unit stops";
    EXPECT_EQ(CellX(), firingX);
    EXPECT_EQ(CellY(), firingY);
}

// A target that is gone before the unit gets there ends the order where the unit stands: it does not drive on to
// where the target was.
TEST_F(DefaultUnitAttacks, ATargetGoneBeforeTheUnitArrivesEndsTheOrder)
{
    MakeGunner();
    CTestActive* enemy = Place("Scout", secondPart, 30, 10);
    Attack(enemy);
    int32_t ticks = 0;
    while (CellX() < 14 && ticks < 300)
        Step(), ++ticks;
    ASSERT_GE(CellX(), 14) << "the unit drives toward a target out of range";
    enemy->Kill(0, 0);
    while (vehicle->GetCurrentOrder() != nullptr && ticks < 600)
        Step(), ++ticks;
    EXPECT_EQ(vehicle->GetCurrentOrder(), nullptr) << "the order never ended";
    EXPECT_EQ(gun->target, nullptr) << "the gun is released";
    EXPECT_TRUE(SettlesWithin(200)) << "the unit stops";
    EXPECT_LT(CellX(), 22) << "it stopped short of where the target stood";
    EXPECT_TRUE(Missiles().empty()) << "nothing to fire at";
}

// A target already in range is fired at from where the unit stands.
TEST_F(DefaultUnitAttacks, ATargetInRangeIsFiredAtWithoutMoving)
{
    MakeGunner();
    CTestActive* enemy = Place("Scout", secondPart, 13, 10);
    Attack(enemy);
    int32_t ticks = 0;
    while (Missiles().empty() && ticks < 100)
        Step(), ++ticks;
    EXPECT_FALSE(Missiles().empty()) << "the gun never fired";
    enemy->Kill(0, 0);
    while (vehicle->GetCurrentOrder() != nullptr && ticks < 200)
        Step(), ++ticks;
    EXPECT_EQ(vehicle->GetCurrentOrder(), nullptr);
    EXPECT_EQ(CellX(), 10);
    EXPECT_EQ(CellY(), 10);
}

// An idle unit hit by a shooter out of its gun's reach answers the fire: it drives at the shooter and fires at
// it, with no order of its own; a shooter led beyond the leash (eight cells from where the unit stood) is given up
// and the unit drives back.
TEST_F(DefaultUnitAttacks, AnIdleUnitShotAtAnswersTheShooterWithinItsLeash)
{
    MakeGunner();
    CTestActive* shooter = Place("Scout", secondPart, 18, 10);
    for (int32_t tick = 0; tick < 30; ++tick)
        Step();
    EXPECT_TRUE(Missiles().empty()) << "out of the gun's reach";
    shooter->AddRef();
    vehicle->lastAttacker = shooter; // as a hit records it

    int32_t ticks = 0;
    while (Missiles().empty() && ticks < 600)
        Step(), ++ticks;
    ASSERT_FALSE(Missiles().empty()) << "the shot-at unit never fired back";
    EXPECT_GE(CellX(), 11) << "it drove toward the shooter";
    EXPECT_EQ(gun->target, shooter);
    EXPECT_EQ(vehicle->GetCurrentOrder(), nullptr) << "no order asked for it";
    EXPECT_EQ(vehicle->GetLastAttacker(), nullptr) << "the answered shooter is forgotten";

    // The shooter runs off: past the leash the unit gives up and drives back to where it stood.
    ASSERT_EQ(shooter->MoveToCell(30, 10, 0, 0, 1), 1);
    shooter->position.z = uint16_t(2048 + 64);
    Step();
    EXPECT_EQ(gun->target, nullptr) << "the gun let the shooter go";
    // It stops a cell or two on, turns and drives back.
    int32_t farthest = CellX();
    for (ticks = 0; ticks < 1000 && (CellX() != 10 || vehicle->IsMoving()); ++ticks) {
        Step();
        farthest = std::max(farthest, CellX());
    }
    EXPECT_LT(farthest, 18) << "it did not follow the shooter";
    EXPECT_TRUE(SettlesWithin(200)) << "the unit stops";
    EXPECT_EQ(CellX(), 10);
    EXPECT_EQ(CellY(), 10);

    // Another hit by a shooter that is gone by the unit's next look is not answered.
    shooter->AddRef();
    vehicle->lastAttacker = shooter;
    shooter->Kill(0, 0);
    EXPECT_TRUE(SettlesWithin(100));
    EXPECT_EQ(CellX(), 10);
    EXPECT_EQ(gun->target, nullptr);
}

// Shot at by a second enemy while its gun fires at one within reach, the unit keeps the first: the gun takes up
// the other once the first is gone. Turning on every new shooter left a half-beaten enemy for a fresh one.
TEST_F(DefaultUnitAttacks, AUnitFiringAtAnEnemyInReachKeepsItWhenAnotherShootsIt)
{
    MakeGunner();
    CTestActive* first = Place("Scout", secondPart, 13, 10);
    gun->AttackTarget(first, -1); // as the gun's own search takes up an enemy within reach
    int32_t ticks = 0;
    while (Missiles().empty() && ticks < 100)
        Step(), ++ticks;
    ASSERT_FALSE(Missiles().empty()) << "the gun never fired";

    CTestActive* second = Place("Scout", secondPart, 10, 13);
    second->AddRef();
    vehicle->lastAttacker = second; // as a hit records it
    for (ticks = 0; ticks < 20 && vehicle->GetLastAttacker() != nullptr; ++ticks)
        Step();
    ASSERT_EQ(vehicle->GetLastAttacker(), nullptr) << "the script never looked at the shooter";
    Step();
    ASSERT_TRUE(first->flags & kGameObjectOnMap);
    EXPECT_EQ(gun->target, first) << "the unit turned from the enemy it was firing at to the new shooter";
    EXPECT_EQ(vehicle->GetCurrentOrder(), nullptr);
    EXPECT_EQ(CellX(), 10);
    EXPECT_EQ(CellY(), 10);
}

} // namespace default_unit_scripts_test
