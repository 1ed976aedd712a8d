// The runtime's own natives: console prints, references of counted objects through their handles, the
// serializers and random numbers.
#include "fixtures/script_fixture.h"

#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "scene/text_console.h"
#include "script/module_cache.h"
#include "script/runtime_natives.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_module.h"
#include "script/script_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace runtime_natives_test {

constexpr uint8_t kGuidPrint[16] = {0x77, 1};

// Call hands a native one argument word straight from the host, so most tests here need no script
// code; the print test builds a module because it also checks argument offsets and the returned
// value.
class RuntimeNativesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallScriptTestNatives();
        // The counters are static and outlive each test, so they start again from zero here; the
        // exact counts expected below depend on it.
        CTestScriptObject::uninits = 0;
        CTestScriptObject::destroyed = 0;
    }

    static uint32_t Call(ScriptNativeFunction native, uint32_t word)
    {
        // The record points at the by-value parameter, so the argument word lives only until the
        // native returns.
        return native(SScriptNativeCall{ScriptCpu(), 0, &word, 1});
    }
};

// A positive n steps the seed and draws from bits 16 to 30: seed 1 becomes 2745024, whose upper
// part is 41, within the limit of 100. With n = 1 the answer must be 0, yet the seed still moves.
// Zero and negative n answer 0 and leave the seed alone.
TEST_F(RuntimeNativesTest, ScriptRandDrawsFromTheGameSeed)
{
    struct SCase
    {
        uint32_t seed;
        int32_t n;
        int32_t result;
        uint32_t seedAfter;
    };
    // Modulo 2^32 this is 2531011 - 214013 = 2316998, so the draw is 35; the limit 32768 lets the
    // whole 15-bit draw through.
    const uint32_t wrapped = 0xFFFFFFFFu * 214013u + 2531011u; // the step wraps around in 32 bits
    for (const SCase& c : {SCase{1, 100, 41, 214013u + 2531011u}, SCase{1, 0, 0, 1}, SCase{1, -7, 0, 1},
                           SCase{1, 1, 0, 214013u + 2531011u},
                           SCase{0xFFFFFFFF, 32768, static_cast<int32_t>((wrapped >> 16) & 0x7FFF), wrapped}}) {
        GameRandomSeed() = c.seed;
        EXPECT_EQ(static_cast<int32_t>(Call(&NativeScriptRand, static_cast<uint32_t>(c.n))), c.result) << c.n;
        EXPECT_EQ(GameRandomSeed(), c.seedAfter) << c.n;
    }
    GameRandomSeed() = 1;
}

TEST_F(RuntimeNativesTest, ReferencesGoThroughCheckedHandles)
{
    auto* plain = new CTestScriptObject(); // not initialised: its last release skips Uninit
    // Making a handle adds no reference: the count is 2 after the single AddRef below, so two
    // releases end the object.
    const uint32_t handle = ScriptHandles().FromObject(plain);
    EXPECT_EQ(ScriptHandles().FromObject(plain), handle) << "one object, one handle";
    EXPECT_EQ(Call(&NativeScriptAddRefObject, handle), handle);
    EXPECT_EQ(plain->refCount, 2);
    Call(&NativeScriptReleaseObject, handle);
    Call(&NativeScriptReleaseObject, handle);
    EXPECT_EQ(CTestScriptObject::destroyed, 1);
    EXPECT_EQ(CTestScriptObject::uninits, 0);
    EXPECT_EQ(ScriptHandles().ToObject(handle), nullptr) << "the handle died with its object";
    Call(&NativeScriptReleaseObject, handle); // stale: nothing happens
    // AddRef answers the word it was given even when the handle is stale, so the answer does not
    // tell whether the object still lives.
    EXPECT_EQ(Call(&NativeScriptAddRefObject, handle), handle);
    Call(&NativeScriptReleaseObject, 0);
    Call(&NativeScriptReleaseObject, 0x00123456);

    auto* live = new CTestScriptObject();
    live->SetInitialized();
    Call(&NativeScriptReleaseObject, ScriptHandles().FromObject(live));
    EXPECT_EQ(CTestScriptObject::uninits, 1);
    // The count runs on from the first object, hence 2.
    EXPECT_EQ(CTestScriptObject::destroyed, 2);

    auto* next = new CTestScriptObject();
    EXPECT_NE(ScriptHandles().FromObject(next), handle) << "a reused slot gets a new generation";
    next->Release();
}

TEST_F(RuntimeNativesTest, PrintsShowTextsFromScriptDataAndTextHandles)
{
    CModuleBuilder b;
    b.SetInstanceSize(8);
    const uint32_t text = b.AddText("hello from data");
    const auto ev2 = b.NewLabel(), ev3 = b.NewLabel();
    b.Bind(ev2);
    // The characters begin 4 bytes past the offset AddText returned.
    b.PushDataAddress(text + 4);
    b.CallNative(kTestNativePrintText);
    b.Emit(AsmIdRet, AsmImm(4));
    b.Bind(ev3); // (value, text)
    // At entry the return address is at esp, the instance data at +4, the value at +8 and the text
    // at +12.
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 8, 4));
    b.Emit(AsmIdPush, AsmReg(AsmEAX));
    b.CallNative(kTestNativePrintInt);
    // Offset 12 finds the text only because the integer print has popped its own word; one left
    // behind would make this read the value again.
    b.Emit(AsmIdMov, AsmReg(AsmEAX), AsmMem(AsmESP, 12, 4));
    b.Emit(AsmIdPush, AsmReg(AsmEAX));
    b.CallNative(kTestNativePrintText);
    b.Emit(AsmIdRet, AsmImm(12));
    b.SetEvent(2, ev2);
    b.SetEvent(3, ev3);
    CScriptImage image;
    ASSERT_TRUE(b.Finish(image)) << b.GetError();
    UnmountScriptFiles();
    MountScriptFile("Scripts\\Print.eco", kGuidPrint, image);
    CScriptModule* module = CScriptModule::LoadByGuid(kGuidPrint);
    ASSERT_NE(module, nullptr);
    CScriptObject* instance = CScriptObject::Create(module, nullptr);
    module->Release();

    ClearTextConsole();
    const uint32_t position = instance->CallEvent(2);
    EXPECT_EQ(LastConsoleLine(), "hello from data");
    // 15 is the length of "hello from data" on a line that was empty before; the handler returns
    // without touching eax.
    EXPECT_EQ(position, 15u) << "the console print's result comes back";
    // The prints add no line end, which is why the two prints of event 3 join into one line; this
    // newline keeps the next case apart.
    DisplayPrintf("\n");
    instance->CallEvent3(3, static_cast<uint32_t>(-5), ScriptHandles().FromText(" and a handle"), 0);
    EXPECT_EQ(LastConsoleLine(), "-5 and a handle");
    DisplayPrintf("\n");
    instance->CallEvent3(3, 6, 0xE7654321, 0); // a text handle that was never made prints nothing
    EXPECT_EQ(LastConsoleLine(), "6");
    CScriptObject::Destroy(instance);
    UnmountScriptFiles();
}

TEST_F(RuntimeNativesTest, TextHandlesExpireAfterManyNewerTexts)
{
    const uint32_t first = ScriptHandles().FromText("first");
    std::string out;
    ASSERT_TRUE(ScriptHandles().ReadText(ScriptCpu(), first, out));
    EXPECT_EQ(out, "first");
    // As many newer texts as there are slots push the first one out.
    for (uint32_t i = 0; i < CScriptHandles::kTextSlots; ++i)
        ScriptHandles().FromText("newer");
    EXPECT_FALSE(ScriptHandles().ReadText(ScriptCpu(), first, out));
    EXPECT_FALSE(ScriptHandles().ReadText(ScriptCpu(), 0, out));
    EXPECT_FALSE(ScriptHandles().ReadText(ScriptCpu(), 0x00000010, out)) << "unmapped guest memory";
}

TEST_F(RuntimeNativesTest, LoadingACountedObjectDropsTheReferenceTheVariableHeld)
{
    // Both archives work on this block and size, so they are declared outside the scopes; the
    // block is freed at the end of the test.
    void* block = nullptr;
    int32_t size = 0;
    {
        auto* saved = new CTestScriptObject();
        saved->value = 31;
        CArchive out(new CMemoryStream(&block, &size, kStreamWrite));
        out.WriteObject(saved);
        out.Close();
        saved->Release();
    }
    const uint32_t variable = ScriptCpu().AllocData(4);
    auto* held = new CTestScriptObject();
    // With the creation reference the count is now 2; the load must drop exactly one, leaving the
    // test's own.
    held->AddRef(); // the variable's reference
    ScriptCpu().WriteU32(variable, ScriptHandles().FromObject(held));
    {
        CArchive in(new CMemoryStream(&block, &size, kStreamRead));
        // The serializer finds its archive through this global setting, which must be cleared
        // before the local archive goes out of scope.
        SetScriptArchive(&in);
        // The argument is the guest address of the variable, not the handle stored in it.
        Call(&NativeSerializeScriptCountedObject, variable);
        SetScriptArchive(nullptr);
        in.Close();
    }
    EXPECT_EQ(held->refCount, 1);
    uint32_t handle = 0;
    ScriptCpu().ReadU32(variable, handle);
    auto* loaded = ScriptHandles().ToObjectAs<CTestScriptObject>(handle);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->value, 31);
    EXPECT_EQ(loaded->refCount, 1) << "the variable's own reference, which the read gave; the saved count is not taken";
    // This gives up the variable's reference by hand, as Free below only returns the guest memory.
    loaded->Release();
    held->Release();
    ScriptCpu().Free(variable);
    std::free(block);

    // Outside a save or load, and for memory that is not the script's, a serializer reports and does nothing.
    EXPECT_EQ(Call(&NativeSerializeScriptObject, 0x10), 0u);
    EXPECT_EQ(LastConsoleLine(), "Error in script -> (00000000)->Serialize(00000010)");
}

} // namespace
