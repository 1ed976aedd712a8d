/*
 * Runs a repairer vehicle with its device through repair, capture, repaint and upgrade, and checks
 * the command states, the target and the side's money. Types are made from text records, a helper
 * builds a vehicle, fits a device and calls FindDevice, and a test then gives an order and calls
 * Update until commandState is 0. The first fixture stands on the general object fixture, the
 * second on the weapon fixture, which supplies the types that upgrades need. Both keep their units
 * in a list of references and release them in TearDown before the script host and the base fixture
 * go.
 */
#include "fixtures/active_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/native_call_fixture.h"
#include "fixtures/object_fixture.h"
#include "fixtures/par_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "fixtures/weapon_fixture.h"
#include "gameview/game_view.h"
#include "objects/unit_design.h"
#include "objectclasses/equipment_202.h"
#include "objects/command_list.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/repairer_vehicle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "Mender" a ground vehicle; devices "Fixer" (every ability), "UnitFixer" (repairs units only) and "Painter"
// (repaint only). Phases: opening 2 steps, work 1 step, closing 3 steps (backwards) for every service.
std::string RepairerTypes()
{
    // Keys are word positions in the type record and values their text. The map is kept after
    // "Mender" is written because "SlotMender" reuses it with one word changed.
    std::map<int, std::string> vehicle = {{14, "200"}, {38, "0"}};
    for (int w = 31; w <= 37; ++w)
        vehicle[w] = "40";
    // Builds one device record; only the name and the ability word, word 19, differ between
    // devices. The abilities are bits: 63 sets the six lowest, among them 0x20, which CanUpgrade
    // needs, while "1" leaves just the lowest and "16" just 0x10.
    auto device = [](const char* name, const char* abilities) {
        std::map<int, std::string> words = {{17, "4"}, {19, abilities}, {20, "60"}, {21, "100"},
                                            {22, "2"}, {23, "3"},       {24, "4"},  {25, "3"}};
        // Each phase takes six words, so phase 0 fills 26 to 31, phase 1 fills 32 to 37 and phase
        // 2 fills 38 to 43. The last index is 43, which fits the 44 words given to ParTypeWords
        // below.
        for (int phase = 0; phase < 3; ++phase) {
            words[26 + 6 * phase] = "0";
            words[27 + 6 * phase] = "2";
            words[28 + 6 * phase] = "2";
            words[29 + 6 * phase] = "3";
            words[30 + 6 * phase] = "3";
            words[31 + 6 * phase] = "0";
        }
        return std::string("record \"") + name + "\"\n" + ParTypeWords(0x202, 44, "Meshes\\Fixer", words);
    };
    std::string s = "class 1 1\nrecord \"Mender\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Mender", vehicle);
    s += "class 1 2\n" + device("Fixer", "63") + device("UnitFixer", "1") + device("Painter", "16");
    // A repairer whose first slot takes equipment, so that an upgrade may replace its device.
    vehicle[27] = "1";
    // Word 27 was changed after the "Mender" text had been built, so that record keeps its plain
    // slot and only this one differs.
    s += "class 1 3\nrecord \"SlotMender\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Mender", vehicle);
    return s;
}

// Fixture for the services that need no upgrade types. Mender() makes the vehicles and puts them
// in objects, RunToIdle() drives one through a service, and the inherited Place() supplies the
// targets.
class Repairer : public ActiveTest
{
protected:
    std::string ExtraTypes() const override { return RepairerTypes(); }
    void SetUp() override
    {
        ActiveTest::SetUp();
        BuildOrderDescriptors();
        scripts = new FakeUnitScripts();
        FakeScriptProgram program;
        // These four codes are the ones the button test expects from a device with every ability,
        // so a change here must be matched there.
        for (uint32_t code : {16u, 17u, 20u, 21u})
            program.rows[code] = FakeCommandRow{"On", "text", "", 0, 0};
        module = scripts->AddModule(1, program);
        OpenAllEdges(0, 0, 64, 64, 0);
    }
    // Works in two passes: every listed object is detached and off the map before the first
    // reference is dropped, so none is released while another in the list is still attached. The
    // script host is deleted only after the vehicles that were given its module.
    void TearDown() override
    {
        for (CGameObject* object : objects) {
            object->Detach();
            if (object->flags & kGameObjectOnMap)
                object->RemoveFromMap(1);
        }
        for (CGameObject* object : objects)
            ReleaseRef(object);
        objects.clear();
        delete scripts;
        ActiveTest::TearDown();
    }

    // Makes a vehicle ready to serve: type, side and script first, then the device in slot 0. A
    // negative x leaves it off the map, as the save test needs. The fixture's list owns the
    // returned pointer, so a test must not release it.
    CVehicle20C00101* Mender(const char* deviceType = "Fixer", int32_t x = 10, int32_t y = 10)
    {
        auto* mender = new CVehicle20C00101();
        mender->flags |= kGameObjectInitialized | kGameObjectInPlay;
        EXPECT_TRUE(mender->InitFromType(ParDatabase().FindId("Mender")));
        mender->SetPlayer(firstPart);
        mender->SetScript(module);
        CGameObject* device = CreateObjectByType(ParDatabase().FindId(deviceType));
        EXPECT_NE(device, nullptr);
        mender->SetEquipment(device, 0, 0);
        device->InitForPlayer(-1);
        // Drops the reference from creation; from here the device lives by the one its slot holds.
        device->Release();
        // Sets mender->device from the equipment, so it has to come after SetEquipment and before
        // the turn settings, which are written through that pointer.
        mender->FindDevice();
        EXPECT_NE(mender->device, nullptr);
        mender->device->turnsFully = 1;
        mender->device->turnSpeed = 255;
        objects.push_back(mender);
        if (x >= 0) {
            EXPECT_EQ(mender->MoveToCell(x, y, 0, 0, 1), 1);
        }
        return mender;
    }

    // Updates until the vehicle is idle again (at most `limit` ticks); the states it went through, each once.
    static std::vector<int32_t> RunToIdle(CVehicle20C00101* mender, int limit = 60)
    {
        // The state is sampled after each Update and stored only when it differs from the last
        // entry, so a state that is left and entered again later appears a second time. If the
        // limit runs out the list does not end in 0, so an expected list ending in 0 also proves
        // that the service finished.
        std::vector<int32_t> states{mender->commandState};
        for (int i = 0; i < limit && mender->commandState != 0; ++i) {
            mender->Update();
            if (states.back() != mender->commandState)
                states.push_back(mender->commandState);
        }
        return states;
    }

    FakeUnitScripts* scripts = nullptr;
    CScriptModule* module = nullptr;
    // One reference per entry, dropped in TearDown. An object read back from an archive is added
    // here too.
    std::vector<CGameObject*> objects;
};

// Follows one repair from the order to idle. The numbers expected below are the start state 42,
// then 45 and 46, the repair work in 47, the closing in 51 and idle at 0; the holding flag is set
// for as long as the service lasts.
TEST_F(Repairer, RepairStepsUntilWholeThenClosesTheDevice)
{
    CVehicle20C00101* mender = Mender();
    EXPECT_NE(mender->equipmentFlags & 0x02, 0);
    CTestActive* scout = Place("Scout", firstPart, 11, 10);
    scout->hitPoints = 20;
    mender->RepairTarget(scout);
    EXPECT_EQ(mender->commandState, kRepairerStateStart);
    EXPECT_EQ(mender->IsRepairing(), 1);
    EXPECT_NE(mender->flags & kObjectHolding, 0u);
    // The limit is raised from 60 to 200 ticks because state 47 goes on step by step until the 20
    // hit points have reached the maximum.
    const std::vector<int32_t> states = RunToIdle(mender, 200);
    EXPECT_EQ(states, std::vector<int32_t>({42, 45, 46, 47, 51, 0}));
    EXPECT_EQ(scout->hitPoints, scout->GetMaxHP());
    EXPECT_EQ(mender->target, nullptr);
    EXPECT_EQ(mender->IsRepairing(), 0);
    EXPECT_EQ(mender->flags & kObjectHolding, 0u);
    EXPECT_TRUE(mender->device->IsIdle());
}

// Checks the tests made when an order is given, without running any service. Each vehicle has its
// targets in neighbouring cells; "far" at 14,14 is four cells from the fixer at 10,10 and is there
// to be refused for distance alone.
TEST_F(Repairer, CommandTestsAcceptOnlyWhatTheDeviceMayServe)
{
    CVehicle20C00101* fixer = Mender("Fixer", 10, 10);
    CVehicle20C00101* unitFixer = Mender("UnitFixer", 20, 10);
    CVehicle20C00101* painter = Mender("Painter", 30, 10);
    CTestActive* hurt = Place("Scout", firstPart, 21, 10);
    hurt->hitPoints = 10;
    CTestActive* hall = Place("Scout", firstPart, 20, 11, 0x10101);
    hall->hitPoints = 10;
    CTestActive* disabledWhole = Place("Scout", firstPart, 11, 10);
    // Suspended with full hit points: repair must accept it for the flag alone, while "whole"
    // beside it, without the flag, is refused.
    disabledWhole->flags |= kGameObjectSuspended;
    CTestActive* whole = Place("Scout", firstPart, 10, 11);
    CTestActive* enemy = Place("Scout", secondPart, 9, 10);
    CTestActive* enemyDisabled = Place("Scout", secondPart, 10, 9);
    enemyDisabled->flags |= kGameObjectSuspended;
    CTestActive* far = Place("Scout", firstPart, 14, 14);
    far->hitPoints = 10;
    CTestActive* friendOfPainter = Place("Scout", firstPart, 31, 10);

    struct Case
    {
        CVehicle20C00101* mender;
        uint16_t command;
        CGameObject* target;
        int32_t colour;
        bool accepted;
        const char* what;
    };
    const Case cases[] = {
        {unitFixer, kRepairerCommandRepair, hall, 0, true, "a building with only the unit ability"},
        {unitFixer, kRepairerCommandRepair, hurt, 0, true, "a hurt unit"},
        {fixer, kRepairerCommandRepair, disabledWhole, 0, true, "disabled at full hit points"},
        {fixer, kRepairerCommandRepair, whole, 0, false, "nothing to repair"},
        {fixer, kRepairerCommandRepair, enemy, 0, false, "not friendly"},
        {fixer, kRepairerCommandRepair, far, 0, false, "not next to the vehicle"},
        {fixer, kRepairerCommandRepair, fixer, 0, false, "itself"},
        {fixer, kRepairerCommandCapture, enemy, 0, false, "an enemy that is not disabled"},
        {fixer, kRepairerCommandCapture, enemyDisabled, 0, true, "a disabled enemy"},
        {fixer, kRepairerCommandCapture, disabledWhole, 0, false, "a disabled friend"},
        {painter, kRepairerCommandRepaint, friendOfPainter, 1, true, "colour of an existing player"},
        {painter, kRepairerCommandRepaint, friendOfPainter, 2, false, "colour beyond the highest player"},
        {unitFixer, kRepairerCommandRepaint, hurt, 0, false, "a device that cannot repaint"},
        {painter, kRepairerCommandRepair, friendOfPainter, 0, false, "a device that cannot repair"},
    };
    for (const Case& c : cases) {
        // No Update runs between the cases, so the state is reset by hand. Target and mode are
        // left to StopCommand at the end of the loop: a refused case after an accepted one expects
        // null and 0, and would fail if the earlier order had left anything behind.
        c.mender->commandState = 0;
        // Repainting needs a colour as well as a target, which SetCommandWithObject cannot carry,
        // so it has its own call.
        if (c.command == kRepairerCommandRepaint)
            c.mender->RepaintTarget(c.target, c.colour);
        else
            c.mender->SetCommandWithObject(c.command, c.target);
        EXPECT_EQ(c.mender->commandState, c.accepted ? kRepairerStateStart : 0) << c.what;
        EXPECT_EQ(c.mender->target, c.accepted ? c.target : nullptr) << c.what;
        // An accepted order stores the command number less 18 as the mode; a refused one must
        // leave it at 0.
        EXPECT_EQ(c.mender->serviceMode, c.accepted ? c.command - 18 : 0) << c.what;
        c.mender->StopCommand();
    }
    EXPECT_EQ(painter->SetRepaintPlayer(1), 1);
    EXPECT_EQ(painter->repaintPlayer, 1);
    // The setter has the same bound as the order: with two sides in the game, 1 is the highest
    // player and 2 is refused.
    EXPECT_EQ(painter->SetRepaintPlayer(2), 0);
    EXPECT_EQ(fixer->CanRepairObject(whole), 0);
    EXPECT_EQ(fixer->CanRepairObject(far), 1) << "the query leaves out the next-to test";
    EXPECT_EQ(fixer->CanCaptureObject(enemyDisabled), 1);
    EXPECT_EQ(painter->CanRepaintObject(friendOfPainter), 1);
}

// Runs two services in a row on one vehicle, so the second also shows that the first left it ready
// for another order. The paths differ from a repair only in the work state, 48 for capture and 49
// for repaint in place of 47.
TEST_F(Repairer, CaptureAndRepaintCompleteAfterTheirTicks)
{
    CVehicle20C00101* mender = Mender();
    CTestActive* enemy = Place("Scout", secondPart, 11, 10);
    enemy->flags |= kGameObjectSuspended;
    enemy->electronics = 300;
    mender->CaptureTarget(enemy);
    EXPECT_EQ(mender->IsCapturing(), 1);
    EXPECT_EQ(RunToIdle(mender), std::vector<int32_t>({42, 45, 46, 48, 51, 0}));
    EXPECT_EQ(enemy->GetPlayer(), firstPart);
    EXPECT_EQ(enemy->flags & kGameObjectSuspended, 0u);
    EXPECT_EQ(enemy->electronics, 0);

    CTestActive* friendly = Place("Scout", firstPart, 9, 10);
    mender->RepaintTarget(friendly, 1);
    EXPECT_EQ(RunToIdle(mender), std::vector<int32_t>({42, 45, 46, 49, 51, 0}));
    EXPECT_EQ(friendly->colour, 1);
}

TEST_F(Repairer, ATargetThatMovesAlongRestartsAndOneThatLeavesEndsTheService)
{
    CVehicle20C00101* mender = Mender();
    CTestActive* scout = Place("Scout", firstPart, 11, 10);
    // One hit point keeps the repair going long enough to be interrupted twice.
    scout->hitPoints = 1;
    mender->RepairTarget(scout);
    for (int i = 0; i < 20 && mender->commandState != kRepairerStateRepair; ++i)
        mender->Update();
    ASSERT_EQ(mender->commandState, kRepairerStateRepair);
    scout->RemoveFromMap(1);
    // Cell 10,11 still touches the vehicle at 10,10, so the service is to start over at the new
    // place and not end.
    scout->MoveToCell(10, 11, 0, 0, 1);
    scout->position.z = 2048 + 64;
    std::vector<int32_t> states{mender->commandState};
    for (int i = 0; i < 12 && states.size() < 4; ++i) {
        mender->Update();
        if (states.back() != mender->commandState)
            states.push_back(mender->commandState);
    }
    // The device closes through 52, which leads back to the start state 42, where 51 would lead to
    // idle. The loop above stops at the fourth entry, so the list ends at 45 although the service
    // goes on.
    EXPECT_EQ(states, std::vector<int32_t>({47, 52, 42, 45}));
    EXPECT_EQ(mender->targetCell[0], 10);
    EXPECT_EQ(mender->targetCell[1], 11);

    for (int i = 0; i < 20 && mender->commandState != kRepairerStateRepair; ++i)
        mender->Update();
    ASSERT_EQ(mender->commandState, kRepairerStateRepair);
    scout->RemoveFromMap(1);
    // Cell 15,15 is five cells off, out of reach: the device closes through 51 and the target is
    // dropped.
    scout->MoveToCell(15, 15, 0, 0, 1);
    EXPECT_EQ(RunToIdle(mender), std::vector<int32_t>({47, 51, 0}));
    EXPECT_EQ(mender->target, nullptr);
}

// Checks what a stop order does in each state of a service. The states are written straight into
// commandState, so no service has really run and the device is idle throughout.
TEST_F(Repairer, OtherCommandsCancelByState)
{
    CVehicle20C00101* mender = Mender();
    CTestActive* scout = Place("Scout", firstPart, 11, 10);
    scout->hitPoints = 1;
    struct Case
    {
        int32_t state, after;
    };
    // Pairs of the state before and after the stop. States 42 and 45 go to 53 and 43 goes to 44,
    // while those from 46 on go to the closing state 51. State 52 becomes 51 too, so the restart
    // it stood for is given up, and 51 stays as it is.
    const Case cases[] = {{45, 53}, {42, 53}, {43, 44}, {46, 51}, {47, 51}, {50, 51}, {52, 51}, {51, 51}};
    for (const Case& c : cases) {
        mender->commandState = c.state;
        mender->serviceMode = kServiceRepair;
        mender->SetCommand(kVehicleCommandStop);
        // SetCommand only files the order; the change of state happens here, and the order stays
        // pending until the service has ended.
        mender->ProcessCommand();
        EXPECT_EQ(mender->commandState, c.after) << c.state;
        EXPECT_EQ(mender->serviceMode, kServiceRepair) << "status 0 keeps the mode";
        EXPECT_TRUE(mender->IsCommandPending()) << "the command waits for the end of the service";
        EXPECT_TRUE(mender->device->IsIdle());
    }
    // A new service while the device is out first closes the old one.
    mender->commandState = kRepairerStateRepair;
    mender->serviceMode = kServiceRepaint;
    mender->RepairTarget(scout);
    mender->ProcessCommand();
    // The new mode and target are already in place while the old service closes, so the restart
    // afterwards serves the new order.
    EXPECT_EQ(mender->commandState, kRepairerStateClosingRestart);
    EXPECT_EQ(mender->serviceMode, kServiceRepair);
    EXPECT_EQ(mender->target, scout);
}

TEST_F(Repairer, ScriptSettingsAndTheSharedApproachCell)
{
    CVehicle20C00101* mender = Mender();
    struct Case
    {
        // Pointer to member, so that one loop covers the three setters. An argument of 1 clears
        // the setter's bit in upgradeKinds and 0 sets it again.
        void (CVehicle20C00101::*exclude)(int32_t);
        uint8_t bit;
    };
    for (const Case& c : {Case{&CVehicle20C00101::ExcludeEquipmentUpgrade, 1},
                          Case{&CVehicle20C00101::ExcludeTypeUpgrade, 2},
                          Case{&CVehicle20C00101::ExcludeLevelUpgrade, 4}}) {
        (mender->*c.exclude)(1);
        EXPECT_EQ(mender->upgradeKinds & c.bit, 0);
        (mender->*c.exclude)(0);
        EXPECT_EQ(mender->upgradeKinds & c.bit, c.bit);
    }
    CVehicle20C00101* other = Mender("Fixer", 30, 30);
    CTestActive* scout = Place("Scout", firstPart, 20, 20);
    const int32_t x = mender->GetApproachCellX(scout);
    // The Y query takes no target: it returns the row left by the last X query, whichever vehicle
    // made it. Asking the other vehicle therefore yields the row found for the first one.
    const int32_t y = other->GetApproachCellY();
    EXPECT_TRUE(scout->IsCellAdjacent(x, y, 0)) << x << "," << y;
    EXPECT_TRUE(x == 19 || y == 19) << "the side towards the asker";
    EXPECT_EQ(other->GetApproachCellX(nullptr), 30) << "none: the vehicle's own cell";
    // The first vehicle stands in row 10, yet 30 comes back, because the last X query was made by
    // the other vehicle at 30,30.
    EXPECT_EQ(mender->GetApproachCellY(), 30);
}

TEST_F(Repairer, UpgradeButtonsNeedTheUpgradeAbility)
{
    auto codes = [](CVehicle20C00101* mender) {
        CCommandList list;
        mender->BuildCommandList(list);
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            out.push_back(list[i].code);
        return out;
    };
    // The order of the codes counts as well as their presence. With only the lowest ability bit,
    // 17 and 20 drop out and 16 and 21 remain.
    EXPECT_EQ(codes(Mender("Fixer", 10, 10)), std::vector<int32_t>({16, 17, 20, 21}));
    EXPECT_EQ(codes(Mender("UnitFixer", 20, 10)), std::vector<int32_t>({16, 21}));
}

TEST_F(Repairer, SavedFormRoundTrips)
{
    // Off the map: its side's lists would hold it, and saved forms carry reference counts.
    CVehicle20C00101* mender = Mender("Fixer", -1, -1);
    CTestActive* scout = Make("Scout", firstPart);
    // Saved forms carry reference counts: the vehicle's reference must be the target's only one.
    made.pop_back();
    mender->target = scout;
    // The vehicle's own form is under test; its side would bring the whole session into the archive.
    mender->player = nullptr;
    scout->player = nullptr;
    mender->serviceMode = kServiceCapture;
    // A negative value also shows that the sign survives the archive.
    mender->serviceCountdown = -2;
    mender->upgradeKinds = 5;
    mender->repaintPlayer = 3;
    mender->targetCell[0] = 7;
    mender->targetCell[1] = 8;
    mender->targetCell[2] = 1;
    mender->targetDirection = 99;
    mender->repaintArgument = 4;
    mender->targetMoved = 1;
    mender->repairToggle = 1;
    MemoryArchive saved;
    ASSERT_TRUE(saved.Writer().WriteObject(mender).IsUsable());
    CArchive& in = saved.Reader();
    CVehicle20C00101* loaded = nullptr;
    in.ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    // Listed before the checks, so that TearDown releases the loaded vehicle even when one of them
    // fails.
    objects.push_back(loaded);
    EXPECT_NE(loaded->device, nullptr);
    ASSERT_NE(loaded->target, nullptr);
    // The target comes back as a new object, so its class is compared and not its address.
    EXPECT_EQ(loaded->target->GetClassId(), scout->GetClassId());
    EXPECT_EQ(loaded->serviceMode, kServiceCapture);
    EXPECT_EQ(loaded->serviceCountdown, -2);
    EXPECT_EQ(loaded->upgradeKinds, 5);
    EXPECT_EQ(loaded->repaintPlayer, 3);
    EXPECT_EQ(loaded->targetCell[0], 7);
    EXPECT_EQ(loaded->targetCell[1], 8);
    EXPECT_EQ(loaded->targetCell[2], 1);
    EXPECT_EQ(loaded->targetDirection, 99);
    EXPECT_EQ(loaded->repaintArgument, 4);
    EXPECT_EQ(loaded->targetMoved, 1);
    EXPECT_EQ(loaded->repairToggle, 1);
}

// Upgrades need the chassis line "Walker" / "Walker2" of the weapon suites.
class RepairerUpgrade : public WeaponTest
{
protected:
    // Joins both sets of types: the chassis line and shields come from the weapon tests, the
    // repairers and devices from above.
    std::string ExtraTypes() const override { return WeaponTestTypes() + RepairerTypes(); }
    void SetUp() override
    {
        WeaponTest::SetUp();
        BuildOrderDescriptors();
        scripts = new FakeUnitScripts();
        module = scripts->AddModule(1, FakeScriptProgram());
        OpenAllEdges(0, 0, 64, 64, 0);
        // Upgrades are paid for by the vehicle's side, so it needs money before any of them is
        // ordered.
        firstPart->SetMoney(5000);
    }
    void TearDown() override
    {
        for (CGameObject* object : objects) {
            object->Detach();
            if (object->flags & kGameObjectOnMap)
                object->RemoveFromMap(1);
        }
        for (CGameObject* object : objects)
            ReleaseRef(object);
        objects.clear();
        delete scripts;
        WeaponTest::TearDown();
    }
    // Makes a unit of the given class from a type name and lists it for TearDown. A negative x
    // skips the placing, which Walker() uses.
    template <class T> T* Unit(const char* type, int32_t x, int32_t y)
    {
        auto* unit = new T();
        unit->flags |= kGameObjectInitialized | kGameObjectInPlay;
        EXPECT_TRUE(unit->InitFromType(Id(type)));
        unit->SetPlayer(firstPart);
        unit->SetScript(module);
        objects.push_back(unit);
        if (x >= 0) {
            EXPECT_EQ(unit->MoveToCell(x, y, 0, 0, 1), 1);
        }
        return unit;
    }
    // The chassis line has no terrain times, so its units are stood on a cell by hand.
    CVehicle* Walker(int32_t x, int32_t y)
    {
        auto* unit = Unit<CVehicle>("Walker", -1, -1);
        // The middle of the cell in 256 units per cell: for x = 11 this gives 11 * 256 + 128 =
        // 2944, and 2944 >> 8 is 11 again.
        unit->position = CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 2048 + 64};
        // Only the flag is set; the unit was never entered in a cell. A test using it must clear
        // the flag before it ends, or TearDown would call RemoveFromMap on it.
        unit->flags |= kGameObjectOnMap;
        return unit;
    }

    FakeUnitScripts* scripts = nullptr;
    CScriptModule* module = nullptr;
    std::vector<CGameObject*> objects;
};

// Upgrades two units of the same type, one named as its design would be and one named by hand.
// Both must change type in place, but only the first may take the new design's name.
TEST_F(RepairerUpgrade, UpgradeRenamesOnlyUnitsThatKeptTheirDesignName)
{
    auto* mender = Unit<CVehicle20C00101>("Mender", 10, 10);
    CGameObject* device = CreateObjectByType(Id("Fixer"));
    mender->SetEquipment(device, 0, 0);
    device->InitForPlayer(-1);
    device->Release();
    mender->FindDevice();
    mender->device->turnsFully = 1;
    mender->device->turnSpeed = 255;
    CVehicle* plain = Walker(11, 10);
    CVehicle* renamed = Walker(9, 10);
    CUnitDesign design;
    design.InitFromObject(plain);
    const std::string before = GetObjectTypeDisplayName(design);
    plain->SetName(CString(before.c_str()));
    renamed->SetName(CString("Bessie"));
    EXPECT_EQ(mender->CanUpgradeObject(plain), 0) << "nothing newer researched";
    Allow("Walker2", 0); // the land chassis list
    ASSERT_EQ(mender->CanUpgradeObject(plain), 1);
    // Leaves equipment out, so that the change of chassis is what the service carries out.
    mender->ExcludeEquipmentUpgrade(1);

    for (CVehicle* target : {plain, renamed}) {
        mender->UpgradeTarget(target);
        ASSERT_EQ(mender->commandState, kRepairerStateStart);
        EXPECT_EQ(mender->IsUpgrading(), 1);
        for (int i = 0; i < 60 && mender->commandState != 0; ++i)
            mender->Update();
        EXPECT_EQ(mender->commandState, 0);
        EXPECT_EQ(target->GetTypeId(), Id("Walker2"));
    }
    design.InitFromObject(plain);
    const std::string after = GetObjectTypeDisplayName(design);
    // Without two different names the comparison below would pass even if nothing had been
    // renamed.
    ASSERT_NE(after, before);
    EXPECT_STREQ(plain->GetName().c_str(), after.c_str());
    EXPECT_STREQ(renamed->GetName().c_str(), "Bessie");
    // Undoes the flag set by hand in Walker(), so that TearDown does not take these units off
    // cells they were never entered in.
    plain->flags &= ~kGameObjectOnMap;
    renamed->flags &= ~kGameObjectOnMap;
}

// The research level is the shield generator: a target whose side has researched a better one than it carries is
// upgraded to it, paying the difference, with the level kind alone selected.
TEST_F(RepairerUpgrade, TheLevelUpgradeFitsTheResearchedShield)
{
    auto* mender = Unit<CVehicle20C00101>("Mender", 10, 10);
    CGameObject* device = CreateObjectByType(Id("Fixer"));
    mender->SetEquipment(device, 0, 0);
    device->InitForPlayer(-1);
    device->Release();
    mender->FindDevice();
    mender->device->turnsFully = 1;
    mender->device->turnSpeed = 255;
    CArmedActive* scout = PlaceArmed("Scout", firstPart, 11, 10);
    scout->SetShieldGenerator(0);
    // With the equipment and type kinds off, only the level kind can make CanUpgradeObject answer
    // 1, so each answer below depends on the shield alone.
    mender->ExcludeEquipmentUpgrade(1);
    mender->ExcludeTypeUpgrade(1);
    EXPECT_EQ(mender->CanUpgradeObject(scout), 0) << "nothing better researched";
    Allow("ShieldB", 6); // the shield list
    ASSERT_EQ(mender->CanUpgradeObject(scout), 1);
    mender->ExcludeLevelUpgrade(1);
    EXPECT_EQ(mender->CanUpgradeObject(scout), 0) << "the level kind is not selected";
    mender->ExcludeLevelUpgrade(0);

    // Read just before the order, so that the check at the end sees the cost of this upgrade only:
    // 300 - 100 = 200.
    const int32_t money = firstPart->GetMoney();
    mender->UpgradeTarget(scout);
    ASSERT_EQ(mender->commandState, kRepairerStateStart);
    for (int i = 0; i < 60 && mender->commandState != 0; ++i)
        mender->Update();
    EXPECT_EQ(mender->commandState, 0);
    EXPECT_EQ(scout->shieldGenerator, 1);
    EXPECT_EQ(firstPart->GetMoney(), money - (300 - 100)) << "the difference to the fitted generator";
}

// A device replaced by an equipment upgrade is the one the repairer works with afterwards.
TEST_F(RepairerUpgrade, AnUpgradedDeviceIsTheOneTheRepairerUses)
{
    // This type is used because its first slot takes equipment; the plain "Mender" has no such
    // word set.
    auto* mender = Unit<CVehicle20C00101>("SlotMender", 10, 10);
    CGameObject* device = CreateObjectByType(Id("UnitFixer"));
    mender->SetEquipment(device, 0, 0);
    device->InitForPlayer(-1);
    device->Release();
    mender->FindDevice();
    ASSERT_EQ(mender->device, device);
    // "UnitFixer" has ability 1, without the 0x20 bit that CanUpgrade asks for; "Fixer" with 63
    // has it, so the answer turns to 1 after the exchange.
    EXPECT_EQ(mender->CanUpgrade(), 0);
    mender->UpgradeEquipment(1, 0, Id("Fixer"), -1);
    ASSERT_NE(mender->GetEquipment(0), nullptr);
    ASSERT_EQ(mender->GetEquipment(0)->GetTypeId(), Id("Fixer"));
    // The test does not call FindDevice again, so the upgrade itself must have moved the pointer;
    // otherwise the vehicle would go on using the device that was replaced.
    EXPECT_EQ(static_cast<CGameObject*>(mender->device), mender->GetEquipment(0)) << "the new device";
    EXPECT_EQ(mender->CanUpgrade(), 1) << "with the new device's abilities";
}

// The repairer's natives ask the real vehicle: the device's abilities, the repair test, the approach cell, the
// upgrade kinds and the service under way.
TEST_F(Repairer, ScriptNativesActOnTheRepairer)
{
    SScriptNativesGuard natives;
    CVehicle20C00101* mender = Mender();
    CTestActive* scout = Place("Scout", firstPart, 11, 10);
    CTestActive* whole = Place("Scout", firstPart, 10, 11);
    scout->hitPoints = 20;
    const uint32_t h = NativeHandle(mender);
    EXPECT_EQ(CallNative(224, {h}), mender->CanRepairUnits()) << "HasEquipmentTypeFlag01";
    EXPECT_EQ(CallNative(219, {h}), mender->CanUpgrade()) << "HasEquipmentTypeFlag20";
    EXPECT_EQ(CallNative(218, {h, NativeHandle(scout)}), 1) << "a hurt friend may be repaired";
    EXPECT_EQ(CallNative(218, {h, NativeHandle(whole)}), 0);

    EXPECT_EQ(CallNative(212, {h, NativeHandle(scout)}), 1) << "FindApproachPoint";
    const int32_t x = mender->GetApproachCellX(scout);
    EXPECT_EQ(CallNative(211, {h, NativeHandle(scout)}), x);
    // The row is the one left by the last column query, so this has to follow the calls for the
    // same target above.
    EXPECT_EQ(CallNative(210, {h, NativeHandle(scout)}), CVehicle20C00101::GetApproachCellY());

    CallNative(208, {h, 1}); // SetSelectBit1: leave equipment upgrades out
    // All three kinds are selected at first, 7 in all; leaving out bit 1 gives 6, and the call
    // with 0 brings back 7.
    EXPECT_EQ(mender->upgradeKinds, 6);
    CallNative(208, {h, 0});
    EXPECT_EQ(mender->upgradeKinds, 7);

    mender->RepairTarget(scout);
    EXPECT_EQ(CallNative(228, {h}), 1) << "IsDoingTask1";
    EXPECT_EQ(CallNative(227, {h}), 0) << "IsDoingTask2";
}

} // namespace

namespace {

// The second side is the one the player watches. Two of its units are selected when the first side's repairer
// captures one: at the view's next tick the captured unit has left the selection. A building selected alone and
// captured stays selected, marked again under its new owner.
TEST_F(Repairer, ACapturedObjectLeavesTheWatchingPlayersSelectionAtTheViewsNextTick)
{
    // The repairer at 10,10 touches both captured objects, at 11,10 and 9,10, so it can serve them
    // one after the other without moving.
    CVehicle20C00101* mender = Mender();
    CTestActive* taken = Place("Scout", secondPart, 11, 10);
    CTestActive* kept = Place("Scout", secondPart, 12, 12);
    CGameView* view = CreateGameView(secondPart->owner, 0);
    ASSERT_NE(view, nullptr);
    view->AddToSelection(taken, 1, 0);
    view->AddToSelection(kept, 1, 0);
    ASSERT_EQ(view->GetCurrentSelection().GetSize(), 2);
    taken->flags |= kGameObjectSuspended;
    mender->CaptureTarget(taken);
    RunToIdle(mender);
    ASSERT_EQ(taken->GetPlayer(), firstPart);
    // The capture only raises this flag; the selection is put right when Tick runs.
    EXPECT_EQ(view->ownershipChanged, 1) << "the capture told the view";
    view->selectionCheckCountdown = 15; // the pruning of the 16-tick work stays out of it
    view->Tick(0);
    ASSERT_EQ(view->GetCurrentSelection().GetSize(), 1);
    EXPECT_EQ(view->GetCurrentSelection()[0], kept);
    EXPECT_FALSE(taken->IsMarked80());

    CTestActive* hall = Place("Scout", secondPart, 9, 10, 0x10101);
    // Replaces the selection left from the first part, so that the building is the only object in
    // it.
    view->ResetModeAndSelect(hall);
    hall->flags |= kGameObjectSuspended;
    mender->CaptureTarget(hall);
    RunToIdle(mender);
    ASSERT_EQ(hall->GetPlayer(), firstPart);
    view->selectionCheckCountdown = 15;
    view->Tick(0);
    ASSERT_EQ(view->GetCurrentSelection().GetSize(), 1);
    EXPECT_EQ(view->GetCurrentSelection()[0], hall);
    EXPECT_TRUE(hall->IsMarked80());
    // The view still has the building selected, so it goes before TearDown releases the objects.
    DestroyGameView();
}

} // namespace
