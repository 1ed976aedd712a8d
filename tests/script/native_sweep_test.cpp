// The native sweep: every native of the registered table is called from script code with its declared argument
// words (objects and texts none) under two canary words; afterwards the stack pointer must stand where it stood
// before the arguments were pushed, the canaries must be intact and the answer must be what the native gives
// for those arguments. A wrong pop count anywhere in the table shows here.
#include "fixtures/script_fixture.h"

#include "scene/text_console.h"
#include "script/native_list.h"
#include "script/native_registration.h"
#include "script/runtime_natives.h"
#include "script/script_handles.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "script/script_references.h"
#include "script/script_type.h"
#include "shell/campaign_services.h"
#include "shell/session_tables.h"

#include <gtest/gtest.h>

namespace native_sweep_test {

constexpr uint8_t kGuidSweep[16] = {0x5E, 0xE9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
constexpr int32_t kCanaryLow = 0x5EED1234;
constexpr int32_t kCanaryHigh = static_cast<int32_t>(0xCAFEBABE);
constexpr uint32_t kStatusWord = 3;
constexpr uint32_t kResultWord = 2;

int32_t ArgumentValue(char kind, uint32_t k)
{
    return kind == 'i' ? static_cast<int32_t>(k + 1) : 0;
}

// Function i calls native i.
CScriptImage BuildSweepModule()
{
    CModuleBuilder b;
    b.SetInstanceSize(16);
    for (const SScriptNativeRecord& r : ScriptNativeRecords()) {
        const auto entry = b.NewLabel(), bad = b.NewLabel(), done = b.NewLabel();
        b.Bind(entry);
        b.Emit(AsmIdPush, AsmReg(AsmEBX));
        b.Emit(AsmIdPush, AsmReg(AsmESI));
        b.Emit(AsmIdPush, AsmReg(AsmEDI));
        b.Emit(AsmIdMov, AsmReg(AsmEBX), AsmMem(AsmESP, 16, 4)); // instance data
        b.Emit(AsmIdMov, AsmReg(AsmESI), AsmReg(AsmESP));
        b.Push(kCanaryHigh);
        b.Push(kCanaryLow);
        b.Emit(AsmIdMov, AsmReg(AsmEDI), AsmReg(AsmESP));
        std::string words = r.call == EScriptCall::Support ? std::string("o") : r.args;
        if (r.call == EScriptCall::Member)
            words.insert(words.begin(), 'o');
        for (size_t k = words.size(); k-- > 0;)
            b.Push(ArgumentValue(words[k], static_cast<uint32_t>(k)));
        b.CallNative(r.index);
        b.Emit(AsmIdMov, AsmMem(AsmEBX, 4 * kResultWord, 4), AsmReg(AsmEAX));
        b.Emit(AsmIdCmp, AsmReg(AsmESP), AsmReg(AsmEDI));
        b.JumpIf(5, bad); // jne
        b.Emit(AsmIdPop, AsmReg(AsmECX));
        b.Emit(AsmIdCmp, AsmReg(AsmECX), AsmImm32(kCanaryLow));
        b.JumpIf(5, bad);
        b.Emit(AsmIdPop, AsmReg(AsmECX));
        b.Emit(AsmIdCmp, AsmReg(AsmECX), AsmImm32(kCanaryHigh));
        b.JumpIf(5, bad);
        b.Emit(AsmIdMov, AsmMem(AsmEBX, 4 * kStatusWord, 4), AsmImm32(1));
        b.Jump(done);
        b.Bind(bad);
        b.Emit(AsmIdMov, AsmMem(AsmEBX, 4 * kStatusWord, 4), AsmImm32(2));
        b.Emit(AsmIdMov, AsmReg(AsmESP), AsmReg(AsmESI));
        b.Bind(done);
        b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmEBX, 4 * kResultWord, 4));
        b.Emit(AsmIdPop, AsmReg(AsmEDI));
        b.Emit(AsmIdPop, AsmReg(AsmESI));
        b.Emit(AsmIdPop, AsmReg(AsmEBX));
        b.Emit(AsmIdRet, AsmImm(4));
        b.SetFunction(r.index, entry);
    }
    CScriptImage image;
    EXPECT_TRUE(b.Finish(image)) << b.GetError();
    return image;
}

TEST(NativeSweep, EveryNativePopsItsWordsAndAnswers)
{
    ScriptNativeTable().Clear();
    ScriptHandles().Clear();
    ClearScriptTakenReferences();
    ASSERT_TRUE(RegisterScriptNatives());
    UnmountScriptFiles();
    MountScriptFile("Scripts\\Sweep.eco", kGuidSweep, BuildSweepModule());
    CScriptModule* module = CScriptModule::LoadByGuid(kGuidSweep);
    ASSERT_NE(module, nullptr);
    CScriptObject* instance = CScriptObject::Create(module, nullptr);
    module->Release();
    ASSERT_NE(instance, nullptr);

    GameRandomSeed() = 1;
    for (const SScriptNativeRecord& r : ScriptNativeRecords()) {
        instance->WriteDataWord(kStatusWord, 0);
        instance->WriteDataWord(kResultWord, 0xDEADBEEF);
        const uint32_t result = instance->CallFunction(r.index);
        ASSERT_EQ(instance->ReadDataWord(kStatusWord), 1u)
            << "native " << r.index << " " << r.name << ": the stack or its canaries moved";
        EXPECT_EQ(result, instance->ReadDataWord(kResultWord)) << r.index;
        uint32_t expected = 0;
        if (r.name == "Distance")
            expected = 3; // cells (1, 2) and (3, 4)
        if (r.name == "GetLastPlayerNumber" || r.name == "GetPlayerNumber")
            expected = 0xFFFFFFFF; // no player slot held, no object: no player
        if (r.name == "Print")
            continue; // answers the console's result
        if (r.name == "GetGameTick")
            continue; // SetTime has just moved the clock
        if (r.name == "GetCampaignValue")
            expected = 1; // SetCampaignValue (1) before it
        if (r.name == "GetMissionValue")
            expected = uint32_t(-1); // no such mission
        if (r.name == "IsPlayerPresent")
            expected = 1; // AddPlayer (1, ...) made side 1 before it
        EXPECT_EQ(result, expected) << "native " << r.index << " " << r.name;
    }
    EXPECT_NE(GameRandomSeed(), 1u) << "ScriptRand(1) still draws";
    GameRandomSeed() = 1;

    CScriptObject::Destroy(instance);
    // The campaign natives made a side and a view on the way.
    DestroyGameView();
    DestroyPlayer(nullptr);
    EndCampaign();
    UnmountScriptFiles();
    UnregisterScriptNatives();
    ScriptNativeTable().Clear();
}

} // namespace
