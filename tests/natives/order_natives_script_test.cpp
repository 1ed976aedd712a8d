// Order natives called from script code: the order reaches the receiving unit's script through a nested script
// call, and a receiver that its own script ends inside that call lives until the outermost call is over.
#include "fixtures/active_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/mounted_file.h"
#include "fixtures/script_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "natives/order_natives.h"
#include "objects/par_database.h"
#include "script/native_registration.h"
#include "script/script_handles.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "script/script_type.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/scripted_active.h"
#include "vehicles/unit_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace order_natives_script_test {

class CDrivenUnit : public CScriptedActive
{
public:
    uint32_t GetClassId() const override { return 0xC00101; }
};

constexpr uint32_t kCommandMove = 979;
constexpr uint32_t kProbeNative = 874; // a member native of one word (GetBottom), borrowed and given back

int probeCalls = 0;
bool probeSawUnit = false;

// Answers whether the unit of the handle still stands.
uint32_t Probe(const SScriptNativeCall& call)
{
    ++probeCalls;
    probeSawUnit = call.argCount > 0 && ScriptHandles().ToObject(call.args[0]) != nullptr;
    return probeSawUnit ? 1 : 0;
}

// Function 0 (unit): CommandMove(unit, 1, 2, 0), then the probe on the unit; answers the probe's answer.
CScriptImage BuildOrderingModule()
{
    CModuleBuilder b;
    b.SetInstanceSize(8);
    const auto entry = b.NewLabel();
    b.Bind(entry);
    b.Emit(AsmIdPush, AsmReg(AsmEBX));
    b.Emit(AsmIdMov, AsmReg(AsmEBX), AsmMem(AsmESP, 12, 4));
    b.Push(0);
    b.Push(2);
    b.Push(1);
    b.Emit(AsmIdPush, AsmReg(AsmEBX));
    b.CallNative(kCommandMove);
    b.Emit(AsmIdPush, AsmReg(AsmEBX));
    b.CallNative(kProbeNative);
    b.Emit(AsmIdPop, AsmReg(AsmEBX));
    b.Emit(AsmIdRet, AsmImm(8));
    b.SetFunction(0, entry);
    CScriptImage image;
    EXPECT_TRUE(b.Finish(image)) << b.GetError();
    return image;
}

class ScriptedOrders : public ActiveTest
{
protected:
    void SetUp() override
    {
        ActiveTest::SetUp();
        BuildOrderDescriptors();
        // The borrowed native's own function, to give back: later suites in this process call it.
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
        borrowed = ScriptNativeTable().Get(kProbeNative)->function;
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(BindScriptNative(kProbeNative, &Probe));
        ASSERT_TRUE(RegisterScriptNatives());
        UnmountScriptFiles();
    }
    void TearDown() override
    {
        UnmountScriptFiles();
        UnregisterScriptNatives();
        BindScriptNative(kProbeNative, borrowed == &NativeNotBuilt ? nullptr : borrowed);
        ScriptNativeTable().Clear();
        ActiveTest::TearDown();
    }
    ScriptNativeFunction borrowed = nullptr;
    CDrivenUnit* Unit(CScriptModule* module)
    {
        auto* unit = new CDrivenUnit();
        EXPECT_TRUE(unit->InitFromType(ParDatabase().FindId("Scout")));
        unit->SetPlayer(firstPart);
        unit->SetScript(module);
        return unit;
    }
};

TEST_F(ScriptedOrders, AUnitEndedByItsOwnScriptInsideTheOrderGoesAfterTheOutermostCall)
{
    FakeUnitScripts scripts(false);
    CDrivenUnit* unit = nullptr;
    FakeScriptProgram program;
    // The unit's script drops the last reference anyone else holds on the unit.
    program.events[7] = [&unit](CGameObject*, const std::vector<uint32_t>&) {
        if (unit)
            std::exchange(unit, nullptr)->Release();
        return 1u;
    };
    CScriptModule* fake = scripts.AddModule(3, program);
    unit = Unit(fake);
    const uint32_t handle = ScriptHandles().FromObject(unit);
    const int32_t objects = CGameObject::InstanceCount();

    const uint8_t guid[16] = {0x0D, 0xE7, 0xE2, 0};
    MountScriptFile("Scripts\\Ordering.eco", guid, BuildOrderingModule());
    CScriptModule* module = CScriptModule::LoadByGuid(guid);
    ASSERT_NE(module, nullptr);
    CScriptObject* instance = CScriptObject::Create(module, nullptr);
    module->Release();
    ASSERT_NE(instance, nullptr);

    probeCalls = 0;
    EXPECT_EQ(instance->CallFunction1(0, handle), 1u) << "the unit still stood when the order native returned";
    EXPECT_EQ(probeCalls, 1);
    EXPECT_EQ(unit, nullptr) << "the unit's script ran and let go of it";
    EXPECT_EQ(ScriptHandles().ToObject(handle), nullptr) << "gone once the outermost call returned";
    EXPECT_EQ(CGameObject::InstanceCount(), objects - 1);
    EXPECT_EQ(scripts.scriptsAlive, 0);

    // A later order to the same value takes the report path.
    probeCalls = 0;
    EXPECT_EQ(instance->CallFunction1(0, handle), 0u);
    EXPECT_EQ(probeCalls, 1);
    CScriptObject::Destroy(instance);
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The last `count` words a script's own serializer wrote when the unit's script was saved.
std::vector<int32_t> SavedTail(CScriptedActive* unit, size_t count)
{
    MemoryArchive archive;
    EXPECT_TRUE(UnitScriptHost().Save(archive.Writer(), unit->GetScript()));
    archive.Reader();
    std::vector<int32_t> words(count);
    if (size_t(archive.Size()) >= 4 * count)
        std::memcpy(words.data(), archive.Bytes() + archive.Size() - 4 * count, 4 * count);
    return words;
}

TEST_F(ScriptedOrders, ACUnitScriptTakesAMoveGivenByAMissionScript)
{
    const std::vector<uint8_t> unitFile = ReadFile(VANTREL_BINARY_DIR "/scripts/UnitOrders.eco");
    const std::vector<uint8_t> missionFile = ReadFile(VANTREL_BINARY_DIR "/scripts/OrderingMission.eco");
    if (unitFile.empty() || missionFile.empty())
        GTEST_SKIP() << "the sample scripts were not built (no clang)";
    MountTestFile("Scripts\\Units\\UnitOrders.eco", unitFile);
    MountTestFile("Scripts\\Campaigns\\OrderingMission.eco", missionFile);
    CScriptModule* unitModule = CScriptModule::Load("Scripts\\Units\\UnitOrders.eco");
    CScriptModule* missionModule = CScriptModule::Load("Scripts\\Campaigns\\OrderingMission.eco");
    ASSERT_NE(unitModule, nullptr);
    ASSERT_NE(missionModule, nullptr);
    CDrivenUnit* unit = Unit(unitModule);
    CDrivenUnit* target = Unit(unitModule);
    unitModule->Release();
    CScriptObject* mission = CScriptObject::Create(missionModule, nullptr);
    missionModule->Release();
    ASSERT_NE(mission, nullptr);
    ASSERT_NE(unit->GetScript(), nullptr);
    const uint32_t u = ScriptHandles().FromObject(unit);
    const uint32_t t = ScriptHandles().FromObject(target);
    const uint16_t blocks = COrder::GetPool().GetBlocksInUse();

    // Call 0: CommandMove(unit, 300, 7, 1).
    EXPECT_EQ(mission->CallFunction4(14, u, 300, 7, 1), 1u);
    COrder* order = unit->GetCurrentOrder();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->code, 7);
    EXPECT_EQ(order->args[0], 44);
    EXPECT_EQ(order->args[1], 7);
    EXPECT_EQ(order->args[2], 1);
    EXPECT_EQ(order->refCount, 1) << "held by the unit alone";
    EXPECT_EQ(COrder::GetPool().GetBlocksInUse(), blocks + 1);
    EXPECT_EQ(SavedTail(unit, 4), (std::vector<int32_t>{44, 7, 1, 1})) << "x, y, layer and the orders taken";
    EXPECT_EQ(unit->refCount, 1);

    // Call 1: CommandAttack(unit, target) replaces the move.
    const int32_t targetRefs = target->refCount;
    EXPECT_EQ(mission->CallFunction4(15, u, t, 0, 0), 2u);
    ASSERT_NE(unit->GetCurrentOrder(), nullptr);
    EXPECT_EQ(unit->GetCurrentOrder()->code, 8);
    EXPECT_EQ(unit->GetCurrentOrder()->GetTarget(), target);
    EXPECT_EQ(target->refCount, targetRefs + 1);
    EXPECT_EQ(COrder::GetPool().GetBlocksInUse(), blocks + 1) << "the move went";

    // Call 2: CommandStop, which the script does not handle: it replaces the attack, gets no answer and is
    // dropped, so the unit ends without a current order.
    EXPECT_EQ(mission->CallFunction4(16, u, 0, 0, 0), 3u);
    EXPECT_EQ(unit->GetCurrentOrder(), nullptr);
    EXPECT_EQ(target->refCount, targetRefs);
    EXPECT_EQ(COrder::GetPool().GetBlocksInUse(), blocks);

    // A mission order to a unit that is gone is reported and builds nothing.
    target->Release();
    EXPECT_EQ(mission->CallFunction4(14, t, 1, 2, 3), 4u);
    EXPECT_EQ(COrder::GetPool().GetBlocksInUse(), blocks);

    CScriptObject::Destroy(mission);
    unit->Release();
}

} // namespace
