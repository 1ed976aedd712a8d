// The natives of the working vehicle kinds against stand-ins of those kinds: the builder's kind rule, a line
// task refused while another runs, the shared client point, cells off the map, commands by kind, and objects of
// another kind answering 0.
#include "fixtures/active_fixture.h"
#include "fixtures/script_fixture.h"
#include "objects/par_database.h"
#include "script/native_registration.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_type.h"
#include "vehicles/scripted_active.h"
#include "vehicles/vehicle_kind_operations.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vehicle_class_natives_test {

// Each fake vehicle puts one kind's operations interface on top of CScriptedActive and answers
// with fixed numbers or plain fields, so a test can tell what a native added, refused or passed
// on. A test makes a vehicle with Unit(), turns it into a script handle with H() and runs a native
// by table index with Call(), then compares the answer or the fake's fields. The native table is
// shared by the whole process, so the fixture fills it before each test and empties it afterwards.
// Found points are shared too: the native that finds a point has to run before those that read its
// other coordinates.
class CFakeBuilder : public CScriptedActive, public IBuilderJobs
{
public:
    uint32_t GetClassId() const override { return kBuilderClassId; }
    int32_t NextBuildPoint() override { return ++steps; }
    // The count itself is the answer, so after one added point this gives 1.
    int32_t HasBuildWork() override { return points; }
    // The numbers 7 and 8 here and 9 and 1 in the stored point all differ, so a native that reads
    // the wrong getter or the wrong coordinate fails its test.
    void GetBuildPoint(int32_t& x, int32_t& y) override { x = 7, y = 8; }
    void GetStoredBuildPoint(int32_t& y, int32_t& layer) override { y = 9, layer = 1; }
    void ClearJob() override { points = 0; }
    // Counts its calls, so a test can prove that a cell was refused before the builder was asked.
    int32_t CanBuildAt(int32_t, int32_t, int32_t) override { return ++placementTests; }
    int32_t AddBuildPoint(int32_t, int32_t, int32_t) override { return ++points; }
    int32_t SetBuildLine(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return 1; }
    int32_t GetBuildDirection() override { return 64; }
    int32_t IsBuildSiteValid(int32_t, int32_t, int32_t) override { return 1; }
    int32_t IsBuildSiteValidHere() override { return 1; }
    int32_t GetBuildKind() override { return kind; }
    // Takes every number as it comes, so any limit on kinds that a test sees is kept by the
    // native.
    void SetBuildKind(int32_t k) override { kind = k; }
    void SetBuildingJob(int32_t, int32_t, int32_t, int32_t, int32_t) override {}

    int32_t kind = 3;
    int32_t points = 0;
    int32_t steps = 0;
    int32_t placementTests = 0;
};

class CFakeHarvester : public CScriptedActive, public IHarvesterOperations
{
public:
    uint32_t GetClassId() const override { return kHarvesterClassId; }
    int32_t GetTaskMode() override { return mode; }
    int32_t StepTask() override { return 1; }
    void GetTaskPoint(int32_t& x, int32_t& y, int32_t& layer) override { x = 4, y = 5, layer = 0; }
    void ClearTask() override { mode = 0; }
    int32_t AddTaskPoint(int32_t, int32_t, int32_t) override { return 1; }
    int32_t AddTaskLine(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return 1; }
    // Overwrites the mode without looking at a running task or at the cells. A refusal seen in a
    // test therefore comes from the native, and an unchanged mode shows that this was not called.
    int32_t SetLineTask(int32_t m, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override
    {
        mode = m;
        return 1;
    }
    int32_t CanWorkAt(int32_t, int32_t, int32_t) override { return 1; }
    int32_t GetLoad() override { return load; }

    int32_t mode = 0;
    int32_t load = 0;
};

class CFakeServicer : public CScriptedActive, public IServicerOperations
{
public:
    explicit CFakeServicer(int32_t x) : pointX(x) {}
    uint32_t GetClassId() const override { return kServicerClassId; }
    void AlignWithClient() override {}
    int32_t FindClient() override { return 1; }
    // x is set per vehicle, which tells two servicers' points apart; y and layer are the same for
    // both.
    void GetClientPoint(int32_t& x, int32_t& y, int32_t& layer) override { x = pointX, y = 30, layer = 1; }
    int32_t ServeClient() override { return 1; }
    bool HasClientEntry() override { return client != nullptr; }
    CGameObject* GetClient() override { return client; }
    bool AcceptsClient(CGameObject*) override { return true; }
    bool HasClients() override { return client != nullptr; }
    // Differs from cell 10, 10 where Unit() puts the vehicle, so an answer of 10 cannot have come
    // from this point.
    void GetBasePoint(int32_t& x, int32_t& y, int32_t& layer) override { x = 1, y = 2, layer = 0; }
    CGameObject* GetBase() override { return nullptr; }
    int32_t SetBase(CGameObject*) override { return 1; }
    int32_t GetServeMode() override { return 1; }

    int32_t pointX;
    CGameObject* client = nullptr;
};

class CFakeCarrier : public CScriptedActive, public ICarrierOperations
{
public:
    uint32_t GetClassId() const override { return kCarrierClassId; }
    bool FindTargetPoint(int32_t& x, int32_t& y, int32_t& layer) override
    {
        x = 33, y = 34, layer = 1;
        return true;
    }
    int32_t GetCargo() override { return cargo; }
    int32_t GetCargoCapacity() override { return 4; }
    CGameObject* GetTargetObject() override { return target; }
    int32_t SetTargetObject(CGameObject* object) override
    {
        target = object;
        return 1;
    }
    // Without a target the answer is the zero point, which the coordinate natives pass on as 0.
    CPoint3 GetTargetDockCell() override { return target ? dock : CPoint3{}; }
    void SetTaskState(int32_t state) override { taskState = state; }
    void SetTaskPoint(int32_t x, int32_t, int32_t) override { taskX = x; }

    // Away from the target's own cell, so that an answer from the building's cell shows.
    CPoint3 dock{40, 41, 2};
    int32_t cargo = 0;
    CGameObject* target = nullptr;
    int32_t taskState = 0;
    // No cell has this x, so finding it unchanged after a call shows that SetTaskPoint was not
    // reached.
    int32_t taskX = -1;
};

class CFakeLoader : public CScriptedActive, public ILoaderOperations
{
public:
    uint32_t GetClassId() const override { return kLoaderClassId; }
    CGameObject* FindStore() override { return nullptr; }
    // The approach point lies next to the container's cell.
    bool FindCell(int32_t x, int32_t y, int32_t layer, int32_t& fx, int32_t& fy, int32_t& fl) override
    {
        // The three offsets differ so that mixed-up axes show: cell 20, 21, 0 gives 23, 25, 1.
        fx = x + 3, fy = y + 4, fl = layer + 1;
        return true;
    }
    // The lowest bit picks the slot, which keeps the index inside the two-entry array. Slot 0 is
    // the source or load object, slot 1 the destination or unload object, each with its own dock
    // below.
    CGameObject* GetTarget(int32_t which) override { return targets[which & 1]; }
    int32_t SetTarget(int32_t which, CGameObject* object) override
    {
        targets[which & 1] = object;
        return 1;
    }
    CPoint3 GetTargetDockCell(int32_t which) override { return targets[which & 1] ? docks[which & 1] : CPoint3{}; }
    int32_t GetHeldCount() override { return 2; }

    CGameObject* targets[2] = {};
    CPoint3 docks[2] = {{50, 51, 1}, {60, 61, 3}};
};

class CFakeEquipmentCarrier : public CScriptedActive, public IEquipmentCarrierOperations
{
public:
    uint32_t GetClassId() const override { return kEquipmentCarrierClassId; }
    void SetSelectBit(int32_t bit, int32_t value) override
    {
        // The sense is inverted: 0 sets the bit and any other value clears it. With select at 0x4,
        // bit 0 and value 0 give 0x5, and value 1 brings back 0x4.
        select = value ? (select & ~(1 << bit)) : (select | (1 << bit));
    }
    int32_t SetTargetPlayer(int32_t) override { return 1; }
    bool FindApproachPoint(CGameObject* object, int32_t& x, int32_t& y) override
    {
        // Positions count 256 to a cell, so the shift gives the cell. The approach point is one
        // row further in y: an object in cell 12, 13 answers 12, 14.
        x = object->position.x >> 8, y = (object->position.y >> 8) + 1;
        return true;
    }
    int32_t CanObjectStandAt(CGameObject*, int32_t, int32_t, int32_t) override { return 1; }
    int32_t IsOwnTarget(CGameObject*) override { return 1; }
    int32_t IsAlliedTarget(CGameObject*) override { return 1; }
    int32_t IsHostileTarget(CGameObject*) override { return 1; }
    int32_t IsPlayerTarget(CGameObject*) override { return 1; }
    int32_t GetEquipmentTypeFlags() override { return 0x12; }
    int32_t GetTask() override { return task; }

    int32_t select = 0;
    int32_t task = 0;
};

class VehicleClassNatives : public ActiveTest
{
protected:
    // The table is cleared before registering so that entries left by another test cannot answer.
    // If registration fails, the test body is skipped, but TearDown still runs.
    void SetUp() override
    {
        ActiveTest::SetUp();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
    }
    void TearDown() override
    {
        // The units go before the base class takes down the surroundings they were made in.
        for (CScriptedActive* unit : units)
            unit->Release();
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ActiveTest::TearDown();
    }
    // Takes over the reference that new gave; TearDown releases it, so tests must not. The unit
    // stands in the middle of cell 10, 10 on layer 0 (10 * 256 + 128 = 2688, and 2688 >> 8 = 10).
    // The concrete type is returned so that a test can reach the fake's own fields.
    template <class T> T* Unit(T* unit)
    {
        unit->SetPlayer(firstPart);
        unit->position = CPoint3{10 * 256 + 128, 10 * 256 + 128, 0};
        units.push_back(unit);
        return unit;
    }
    static uint32_t H(CStreamable* object) { return ScriptHandles().FromObject(object); }
    // The object's handle counts as the first argument word, so a native with three numbers has
    // argWords of 4. The checks are EXPECT ones because ASSERT cannot be used in a function that
    // returns a value. Answers come back signed; a caller that expects a handle casts to uint32_t
    // again.
    static int32_t Call(uint32_t index, std::vector<uint32_t> args)
    {
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        EXPECT_TRUE(entry && entry->function);
        EXPECT_EQ(entry->argWords, args.size()) << index << " " << entry->name;
        return int32_t(entry->function(SScriptNativeCall{ScriptCpu(), index, args.data(), uint32_t(args.size())}));
    }
    std::vector<CScriptedActive*> units;
};

TEST_F(VehicleClassNatives, SetBuildKindClearsTheJobAndTakesOnlyLineKinds)
{
    CFakeBuilder* builder = Unit(new CFakeBuilder());
    struct Case
    {
        // The kinds 2 and 9 are the outermost ones taken, with 1 and 10 just outside them. A
        // refused kind leaves the 3 that was there before.
        int32_t asked, kept;
    } cases[] = {{1, 3}, {10, 3}, {0, 3}, {-5, 3}, {2, 2}, {9, 9}, {5, 5}};
    for (const Case& c : cases) {
        // Both fields are set again for each case: the 3 so that a refusal is not measured against
        // the kind kept by the case before, the 4 so that clearing the job shows.
        builder->kind = 3;
        builder->points = 4;
        Call(277, {H(builder), uint32_t(c.asked)});
        EXPECT_EQ(builder->kind, c.kept) << c.asked;
        EXPECT_EQ(builder->points, 0) << "the job goes for kind " << c.asked;
        EXPECT_EQ(Call(276, {H(builder)}), c.kept);
    }
    EXPECT_EQ(Call(264, {H(builder)}), 1) << "IsBuildDone";
    // The loop's last case left no points, so the first one added answers 1.
    EXPECT_EQ(Call(269, {H(builder), 12, 12, 0}), 1) << "AddBuildPoint";
    EXPECT_EQ(Call(263, {H(builder)}), 1) << "HasBuildWork";
    EXPECT_EQ(Call(266, {H(builder)}), 7);
    EXPECT_EQ(Call(265, {H(builder)}), 8);
    EXPECT_EQ(Call(272, {H(builder)}), 9);
    EXPECT_EQ(Call(271, {H(builder)}), 1);
    // Cells off the map never reach the builder.
    EXPECT_EQ(Call(268, {H(builder), 200, 12, 0}), 0);
    // Here x and y are on the map and the layer alone is refused.
    EXPECT_EQ(Call(268, {H(builder), 12, 12, 5}), 0);
    // Has to stand before the next call, which does reach the builder and raises the counter to 1.
    EXPECT_EQ(builder->placementTests, 0);
    EXPECT_EQ(Call(268, {H(builder), 12, 12, 0}), 1);

    // Nothing but the state changes between the two calls, so the answer follows the state and not
    // the job.
    builder->SetState(63);
    EXPECT_EQ(Call(279, {H(builder)}), 1) << "IsBuilding";
    builder->SetState(65);
    EXPECT_EQ(Call(279, {H(builder)}), 0);
}

TEST_F(VehicleClassNatives, LineTasksStartOnlyWithoutATask)
{
    CFakeHarvester* harvester = Unit(new CFakeHarvester());
    const uint32_t h = H(harvester);
    // Any mode other than 0 stands for a running task; ClearTask goes back to 0.
    harvester->mode = 4;
    EXPECT_EQ(Call(149, {h, 10, 10, 0, 14, 10, 0}), 0) << "SetTaskMode1 while mode 4 runs";
    EXPECT_EQ(harvester->mode, 4);
    EXPECT_EQ(Call(134, {h}), 1);
    EXPECT_EQ(Call(143, {h}), 1);
    // Clears the task, which the following line tasks need: with mode 4 still set they would be
    // refused whatever their cells.
    Call(144, {h});
    EXPECT_EQ(Call(143, {h}), 0);
    // The harvester is free by now, so the refusal is due to the x of 80, and the far end of the
    // line is checked as well as its start.
    EXPECT_EQ(Call(149, {h, 10, 10, 0, 80, 10, 0}), 0) << "a point off the map";
    EXPECT_EQ(Call(149, {h, 10, 10, 0, 14, 10, 0}), 1);
    EXPECT_EQ(Call(137, {h}), 1) << "IsTaskMode1";
    EXPECT_EQ(Call(138, {h}), 1) << "HasLineTask";
    EXPECT_EQ(Call(148, {h, 10, 10, 0, 14, 10, 0}), 0) << "SetTaskMode2 while mode 1 runs";
    EXPECT_EQ(Call(142, {h}), 4);
    EXPECT_EQ(Call(141, {h}), 5);
    harvester->load = 3;
    EXPECT_EQ(Call(151, {h}), 3);
    EXPECT_EQ(Call(152, {h}), 1);

    // The vehicle is put in the middle of a wait, with 100 ticks to go, before native 154 gives
    // its command. The command is then read from the pending one, code 13.
    harvester->SetState(kCommandStateWaiting);
    harvester->waitTicks = 100;
    Call(154, {h});
    EXPECT_EQ(harvester->GetPendingCommand().code, 13);
}

TEST_F(VehicleClassNatives, TheClientPointIsSharedByTheKind)
{
    CFakeServicer* a = Unit(new CFakeServicer(20));
    CFakeServicer* b = Unit(new CFakeServicer(25));
    // The x native asks the vehicle and stores the whole point; the y and layer natives read what
    // is stored. That is why b's y is right here although a was asked, and why x must be called
    // first.
    EXPECT_EQ(Call(241, {H(a)}), 20);
    EXPECT_EQ(Call(240, {H(b)}), 30);
    EXPECT_EQ(Call(241, {H(b)}), 25);
    EXPECT_EQ(Call(239, {H(a)}), 1) << "a reads what b left";
    // The base's own point would have given 1 and 2; the 10 is the cell where Unit() put the
    // vehicle.
    EXPECT_EQ(Call(248, {H(a)}), 10) << "no base: its own cell";
    EXPECT_EQ(Call(247, {H(a)}), 10);

    EXPECT_EQ(Call(243, {H(a)}), 0) << "no client entry";
    CTestActive* client = Place("Scout", firstPart, 12, 12);
    a->client = client;
    EXPECT_EQ(Call(243, {H(a)}), 0);
    EXPECT_EQ(Call(244, {H(a)}), 1);
    EXPECT_EQ(uint32_t(Call(245, {H(a)})), H(client));
    // Native 243 wants both a client entry and a client off the map. Taking away the map bit alone
    // leaves the object alive, so the servicer's pointer stays good.
    client->flags &= ~kGameObjectOnMap;
    EXPECT_EQ(Call(243, {H(a)}), 1) << "the client left the map";
}

// Carriers, loaders and equipment carriers: shared found points, target cells, states and selection bits.
TEST_F(VehicleClassNatives, CarrierLoaderAndEquipmentCarrierSamples)
{
    CFakeCarrier* carrier = Unit(new CFakeCarrier());
    const uint32_t c = H(carrier);
    // Must come first, because the next three natives read the x, y and layer that it leaves.
    EXPECT_EQ(Call(163, {c}), 1) << "FindTargetPoint";
    EXPECT_EQ(Call(162, {c}), 33);
    EXPECT_EQ(Call(161, {c}), 34);
    EXPECT_EQ(Call(160, {c}), 1);
    carrier->cargo = 4;
    // The answer is yes or no: a cargo of 4 gives 1, not 4.
    EXPECT_EQ(Call(164, {c}), 1);
    EXPECT_EQ(Call(165, {c}), 1) << "IsCargoFull at the capacity";
    CTestActive* rock = Place("Scout", firstPart, 12, 13);
    EXPECT_EQ(Call(172, {c, H(rock)}), 1);
    EXPECT_EQ(uint32_t(Call(171, {c})), H(rock));
    Call(170, {c, 99, 10, 0});
    EXPECT_EQ(carrier->taskX, -1) << "a task point off the map is not stored";
    Call(170, {c, 9, 10, 0});
    EXPECT_EQ(carrier->taskX, 9);
    carrier->SetState(20);
    EXPECT_EQ(Call(173, {c}), 1);
    EXPECT_EQ(Call(174, {c}), 0);
    // A check of the whole range 13 to 17 would let 14 through; this state lies in its gap.
    carrier->SetState(14);
    EXPECT_EQ(Call(174, {c}), 0) << "14 is not among 13 and 15-17";

    CFakeLoader* loader = Unit(new CFakeLoader());
    const uint32_t l = H(loader);
    EXPECT_EQ(Call(186, {l, 20, 21, 0}), 23) << "FindCellNear";
    EXPECT_EQ(Call(185, {l, 20, 21, 0}), 25);
    EXPECT_EQ(Call(185, {l, 200, 21, 0}), 0) << "the reading cell must lie on the map too";
    // Fills slot 0, while native 189 reads the dock of slot 1, so the two objects are shown to be
    // kept apart.
    EXPECT_EQ(Call(196, {l, H(rock)}), 1) << "SetLoadObject";
    EXPECT_EQ(Call(189, {l}), 0) << "no unload object";
    EXPECT_EQ(Call(197, {l}), 2);

    CFakeEquipmentCarrier* equipper = Unit(new CFakeEquipmentCarrier());
    const uint32_t e = H(equipper);
    // Native 208 works on bit 0 and native 206 on bit 2, and 0 sets them: 0x1 + 0x4 = 0x5.
    Call(208, {e, 0});
    Call(206, {e, 0});
    EXPECT_EQ(equipper->select, 0x5);
    Call(208, {e, 1});
    EXPECT_EQ(equipper->select, 0x4) << "non-zero clears the bit";
    EXPECT_EQ(Call(212, {e, H(rock)}), 1);
    EXPECT_EQ(Call(211, {e, 0}), 12);
    EXPECT_EQ(Call(210, {e, 0}), 14);
    EXPECT_EQ(Call(220, {e}), 1);
    EXPECT_EQ(Call(219, {e}), 0);
    // Task and state must both fit the native. Task 4 in state 47 fails on the state, task 2 in
    // state 44 on the task. Native 228 takes two states, 51 and 44.
    struct Task
    {
        int32_t task, state, native, expected;
    } tasks[] = {{4, 50, 225, 1}, {4, 47, 225, 0}, {3, 49, 226, 1}, {2, 48, 227, 1},
                 {1, 51, 228, 1}, {1, 44, 228, 1}, {2, 44, 228, 0}, {1, 48, 228, 0}};
    for (const Task& t : tasks) {
        equipper->task = t.task;
        equipper->SetState(t.state);
        EXPECT_EQ(Call(uint32_t(t.native), {e}), t.expected) << t.task << " " << t.state << " " << t.native;
    }
}

// A kind's natives act only on objects of that kind; another kind, a plain active and none answer 0.
// The coordinate natives answer the dock point the vehicle uses, never the building's own cell; the container
// approach answers the approach cell x.
TEST_F(VehicleClassNatives, TargetCoordinatesAreTheDockPoints)
{
    CFakeCarrier* carrier = Unit(new CFakeCarrier());
    CFakeLoader* loader = Unit(new CFakeLoader());
    const uint32_t c = H(carrier), l = H(loader);
    struct Row
    {
        uint32_t index;
        bool onLoader;
        int32_t withTarget;
    };
    // Each group of three asks for x, y and layer, in falling index order.
    const Row rows[] = {
        {168, false, 40}, {167, false, 41}, {166, false, 2}, // delivery
        {194, true, 50},  {193, true, 51},  {192, true, 1},  // source
        {189, true, 60},  {188, true, 61},  {187, true, 3},  // destination
    };
    for (const Row& row : rows)
        EXPECT_EQ(Call(row.index, {row.onLoader ? l : c}), 0) << row.index << " without a target";
    CTestActive* building = Place("Scout", firstPart, 12, 13);
    carrier->target = building;
    // Both slots hold the same building, so nothing but the dock tells the source's answers from
    // the destination's.
    loader->targets[0] = loader->targets[1] = building;
    for (const Row& row : rows)
        EXPECT_EQ(Call(row.index, {row.onLoader ? l : c}), row.withTarget) << row.index;

    // From cell 7, 8, 0 the fake's offsets give 10, 12 and 1.
    EXPECT_EQ(Call(186, {l, 7, 8, 0}), 10) << "approach x, not a yes";
    EXPECT_EQ(Call(185, {l, 7, 8, 0}), 12);
    EXPECT_EQ(Call(184, {l, 7, 8, 0}), 1);
    EXPECT_EQ(Call(186, {l, 200, 8, 0}), 0) << "off the map";
}

TEST_F(VehicleClassNatives, OtherKindsAnswerZero)
{
    CFakeHarvester* harvester = Unit(new CFakeHarvester());
    // Mode 1 makes native 137 answer 1 for this harvester, so the zeros in the loop are not those
    // of an idle vehicle.
    harvester->mode = 1;
    CTestActive* plain = Make("Scout", firstPart, kBuilderClassId); // the class id alone is not the kind
    // Another kind, a plain active, the null handle and a number that belongs to no object each go
    // through one native of the five other kinds.
    for (uint32_t object : {H(harvester), H(plain), 0u, 0x00ABCDEFu}) {
        EXPECT_EQ(Call(276, {object}), 0);
        EXPECT_EQ(Call(241, {object}), 0);
        EXPECT_EQ(Call(162, {object}), 0);
        EXPECT_EQ(Call(197, {object}), 0);
        EXPECT_EQ(Call(220, {object}), 0);
    }
    EXPECT_EQ(Call(137, {H(plain)}), 0);
    EXPECT_EQ(Call(137, {H(harvester)}), 1);
}

// Every native of these blocks is bound, the platoon block included.
TEST_F(VehicleClassNatives, IndexesStillBoundToTheStub)
{
    std::vector<uint32_t> stubs;
    for (uint32_t index = 0; index < ScriptNativeTable().GetSize(); ++index) {
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        // A native without a body is known by its function pointer, the shared NativeNotBuilt. An
        // index may also have no entry, which is passed over.
        if (entry && entry->function == &NativeNotBuilt)
            stubs.push_back(index);
    }
    std::vector<uint32_t> ours;
    // Stubs inside these blocks fail the test. Those elsewhere are just listed, in the test
    // report's property and counted in the printed line.
    for (uint32_t index : stubs)
        if (index <= 351 || index == 1137 || index == 1222 || index == 1223 || index == 1231 || index == 1234 ||
            (index >= 1236 && index <= 1239))
            ours.push_back(index);
    std::string list;
    for (uint32_t index : ours)
        list += std::to_string(index) + " ";
    EXPECT_TRUE(ours.empty()) << "still the stub: " << list;
    std::string all;
    for (uint32_t index : stubs)
        all += std::to_string(index) + " ";
    RecordProperty("StubIndexes", all);
    std::printf("Natives of these blocks still bound to the stub: %s(%zu in the whole table)\n", list.c_str(),
                stubs.size());
}

} // namespace
