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

namespace {

class CFakeBuilder : public CScriptedActive, public IBuilderJobs
{
public:
    uint32_t GetClassId() const override { return kBuilderClassId; }
    int32_t NextBuildPoint() override { return ++steps; }
    int32_t HasBuildWork() override { return points; }
    void GetBuildPoint(int32_t& x, int32_t& y) override { x = 7, y = 8; }
    void GetStoredBuildPoint(int32_t& y, int32_t& layer) override { y = 9, layer = 1; }
    void ClearJob() override { points = 0; }
    int32_t CanBuildAt(int32_t, int32_t, int32_t) override { return ++placementTests; }
    int32_t AddBuildPoint(int32_t, int32_t, int32_t) override { return ++points; }
    int32_t SetBuildLine(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return 1; }
    int32_t GetBuildDirection() override { return 64; }
    int32_t IsBuildSiteValid(int32_t, int32_t, int32_t) override { return 1; }
    int32_t IsBuildSiteValidHere() override { return 1; }
    int32_t GetBuildKind() override { return kind; }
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
    void GetClientPoint(int32_t& x, int32_t& y, int32_t& layer) override { x = pointX, y = 30, layer = 1; }
    int32_t ServeClient() override { return 1; }
    bool HasClientEntry() override { return client != nullptr; }
    CGameObject* GetClient() override { return client; }
    bool AcceptsClient(CGameObject*) override { return true; }
    bool HasClients() override { return client != nullptr; }
    void GetBasePoint(int32_t& x, int32_t& y, int32_t& layer) override { x = 1, y = 2, layer = 0; }
    CGameObject* GetBase() override { return nullptr; }
    int32_t SetBase(CGameObject*) override { return 1; }
    int32_t GetServeMode() override { return 1; }

    int32_t pointX;
    CGameObject* client = nullptr;
};

class VehicleClassNatives : public ActiveTest
{
protected:
    void SetUp() override
    {
        ActiveTest::SetUp();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
    }
    void TearDown() override
    {
        for (CScriptedActive* unit : units)
            unit->Release();
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ActiveTest::TearDown();
    }
    template <class T> T* Unit(T* unit)
    {
        unit->SetPlayer(firstPart);
        unit->position = CPoint3{10 * 256 + 128, 10 * 256 + 128, 0};
        units.push_back(unit);
        return unit;
    }
    static uint32_t H(CStreamable* object) { return ScriptHandles().FromObject(object); }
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
        int32_t asked, kept;
    } cases[] = {{1, 3}, {10, 3}, {0, 3}, {-5, 3}, {2, 2}, {9, 9}, {5, 5}};
    for (const Case& c : cases) {
        builder->kind = 3;
        builder->points = 4;
        Call(277, {H(builder), uint32_t(c.asked)});
        EXPECT_EQ(builder->kind, c.kept) << c.asked;
        EXPECT_EQ(builder->points, 0) << "the job goes for kind " << c.asked;
        EXPECT_EQ(Call(276, {H(builder)}), c.kept);
    }
    EXPECT_EQ(Call(264, {H(builder)}), 1) << "IsBuildDone";
    EXPECT_EQ(Call(269, {H(builder), 12, 12, 0}), 1) << "AddBuildPoint";
    EXPECT_EQ(Call(263, {H(builder)}), 1) << "HasBuildWork";
    EXPECT_EQ(Call(266, {H(builder)}), 7);
    EXPECT_EQ(Call(265, {H(builder)}), 8);
    EXPECT_EQ(Call(272, {H(builder)}), 9);
    EXPECT_EQ(Call(271, {H(builder)}), 1);
    // Cells off the map never reach the builder.
    EXPECT_EQ(Call(268, {H(builder), 200, 12, 0}), 0);
    EXPECT_EQ(Call(268, {H(builder), 12, 12, 5}), 0);
    EXPECT_EQ(builder->placementTests, 0);
    EXPECT_EQ(Call(268, {H(builder), 12, 12, 0}), 1);

    builder->SetState(63);
    EXPECT_EQ(Call(279, {H(builder)}), 1) << "IsBuilding";
    builder->SetState(65);
    EXPECT_EQ(Call(279, {H(builder)}), 0);
}

TEST_F(VehicleClassNatives, LineTasksStartOnlyWithoutATask)
{
    CFakeHarvester* harvester = Unit(new CFakeHarvester());
    const uint32_t h = H(harvester);
    harvester->mode = 4;
    EXPECT_EQ(Call(149, {h, 10, 10, 0, 14, 10, 0}), 0) << "SetTaskMode1 while mode 4 runs";
    EXPECT_EQ(harvester->mode, 4);
    EXPECT_EQ(Call(134, {h}), 1);
    EXPECT_EQ(Call(143, {h}), 1);
    Call(144, {h});
    EXPECT_EQ(Call(143, {h}), 0);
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

    harvester->SetState(kCommandStateWaiting);
    harvester->waitTicks = 100;
    Call(154, {h});
    EXPECT_EQ(harvester->GetPendingCommand().code, 13);
}

TEST_F(VehicleClassNatives, TheClientPointIsSharedByTheKind)
{
    CFakeServicer* a = Unit(new CFakeServicer(20));
    CFakeServicer* b = Unit(new CFakeServicer(25));
    EXPECT_EQ(Call(241, {H(a)}), 20);
    EXPECT_EQ(Call(240, {H(b)}), 30);
    EXPECT_EQ(Call(241, {H(b)}), 25);
    EXPECT_EQ(Call(239, {H(a)}), 1) << "a reads what b left";
    EXPECT_EQ(Call(248, {H(a)}), 10) << "no base: its own cell";
    EXPECT_EQ(Call(247, {H(a)}), 10);

    EXPECT_EQ(Call(243, {H(a)}), 0) << "no client entry";
    CTestActive* client = Place("Scout", firstPart, 12, 12);
    a->client = client;
    EXPECT_EQ(Call(243, {H(a)}), 0);
    EXPECT_EQ(Call(244, {H(a)}), 1);
    EXPECT_EQ(uint32_t(Call(245, {H(a)})), H(client));
    client->flags &= ~kGameObjectOnMap;
    EXPECT_EQ(Call(243, {H(a)}), 1) << "the client left the map";
}

// A kind's natives act only on objects of that kind; another kind, a plain active and none answer 0.
TEST_F(VehicleClassNatives, OtherKindsAnswerZero)
{
    CFakeHarvester* harvester = Unit(new CFakeHarvester());
    harvester->mode = 1;
    CTestActive* plain = Make("Scout", firstPart, kBuilderClassId); // the class id alone is not the kind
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

// Every native of these blocks is bound; only the platoon block waits for its class.
TEST_F(VehicleClassNatives, IndexesStillBoundToTheStub)
{
    std::vector<uint32_t> stubs;
    for (uint32_t index = 0; index < ScriptNativeTable().GetSize(); ++index) {
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
        if (entry && entry->function == &NativeNotBuilt)
            stubs.push_back(index);
    }
    std::vector<uint32_t> ours;
    for (uint32_t index : stubs)
        if (index <= 351 || index == 1137 || index == 1222 || index == 1223 || index == 1231 || index == 1234 ||
            (index >= 1236 && index <= 1239))
            ours.push_back(index);
    std::string list;
    for (uint32_t index : ours)
        list += std::to_string(index) + " ";
    for (uint32_t index : ours)
        EXPECT_TRUE(index >= 285 && index <= 350) << "still the stub: " << list;
    std::string all;
    for (uint32_t index : stubs)
        all += std::to_string(index) + " ";
    RecordProperty("StubIndexes", all);
    std::printf("Natives of these blocks still bound to the stub: %s(%zu in the whole table)\n", list.c_str(),
                stubs.size());
}

} // namespace
