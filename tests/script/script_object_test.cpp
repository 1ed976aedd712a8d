// Script instances: their block in guest memory, handler calls by number with the scripts' convention, the state
// tick, faults that end only the call, and destruction, also from inside the instance's own handler.
#include "script_test_modules.h"

#include "script/module_cache.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_module.h"
#include "script/script_object.h"

#include <gtest/gtest.h>

namespace script_object_test {

// Drives script instances through their whole life: creation in guest memory, handler calls by
// number, state ticks, faults and destruction. The fixture mounts two modules in memory but loads
// only the first, so a test that loads the second decides alone how long it lives. An instance
// holds a reference on its module, so tests destroy their instances before TearDown drops the
// fixture's own. Results come back as return values, data words, console lines and a record
// written by event 0. A hook called from inside a handler lets the last tests destroy an instance
// while its code still runs.
class ScriptObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallScriptTestNatives();
        UnmountScriptFiles();
        // The number given to BuildTestModule shows up in the results: with 40, function 0 answers
        // 40 plus its argument, event 5 answers 40 and event 0 records 940. Beta gives 50 and 950
        // in the same places.
        MountScriptFile("Scripts\\Alpha.eco", kGuidA, BuildTestModule(40));
        MountScriptFile("Scripts\\Beta.eco", kGuidB, BuildTestModule(50));
        module = CScriptModule::LoadByGuid(kGuidA);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override
    {
        // A failed ASSERT in SetUp skips the test body but not TearDown, so module can still be
        // null here.
        if (module)
            module->Release();
        UnmountScriptFiles();
    }

    CScriptModule* module = nullptr;
};

TEST_F(ScriptObjectTest, ANewInstanceHasItsHeaderAndWord1Set)
{
    auto* owner = new CTestScriptObject();
    CScriptObject* instance = CScriptObject::Create(module, owner);
    ASSERT_NE(instance, nullptr);
    // One reference is the fixture's, the other the instance's; the count falls back to 1 after
    // Destroy.
    EXPECT_EQ(module->GetRefCount(), 2);
    EXPECT_EQ(instance->GetModule(), module);
    EXPECT_EQ(instance->GetOwner(), owner);
    EXPECT_EQ(instance->GetOwnerHandle(), ScriptHandles().FromObject(owner));
    EXPECT_EQ(instance->GetWaitCounter(), 0);
    for (uint32_t word = 0; word < 6; ++word)
        EXPECT_EQ(instance->ReadDataWord(word), word == 1 ? 200u : 0u) << word;

    // The header lies right before the data, where compiled code reads it.
    uint32_t header[3] = {};
    // Three words sit directly below the data address: the owner's handle at -12, a zero at -8 and
    // a nonzero word at -4.
    ASSERT_TRUE(ScriptCpu().Read(instance->GetData() - 12, header, sizeof header));
    EXPECT_EQ(header[0], instance->GetOwnerHandle());
    EXPECT_EQ(header[1], 0u);
    EXPECT_NE(header[2], 0u);

    // 65536 is the smallest value that needs more than 16 bits, so this shows that the word keeps
    // its full width.
    instance->SetDataWord1(65536);
    EXPECT_EQ(instance->ReadDataWord(1), 65536u);
    CScriptObject::Destroy(instance);
    EXPECT_EQ(module->GetRefCount(), 1);
    owner->Release();
}

TEST_F(ScriptObjectTest, TheStateTickSleepsForTheHandlersResult)
{
    CScriptObject* instance = CScriptObject::Create(module, nullptr);
    ASSERT_NE(instance, nullptr);
    instance->RunState(); // state 0: word 2 = 1, next state 1, sleep 3
    EXPECT_EQ(instance->ReadDataWord(2), 1u);
    EXPECT_EQ(instance->ReadDataWord(0), 1u);
    EXPECT_EQ(instance->GetWaitCounter(), 3);
    // The counter of 3 costs three ticks that run no state. The tick that brings it to 0 is still
    // one of them; only the next one calls the handler.
    for (int32_t left : {2, 1, 0}) {
        instance->RunState();
        EXPECT_EQ(instance->GetWaitCounter(), left);
        EXPECT_EQ(instance->ReadDataWord(2), 1u) << "only counting down";
    }
    instance->RunState(); // state 1: word 2 += 100, next state 0, no sleep
    EXPECT_EQ(instance->ReadDataWord(2), 101u);
    instance->RunState();
    EXPECT_EQ(instance->ReadDataWord(2), 102u) << "a result of 0 runs the next state on the next tick";
    // The tick before ran state 0, which asked for a sleep of 3 and made state 1 next. Overwriting
    // the counter with -5 lets state 1 run at once: 102 + 100 = 202.
    instance->SetWaitCounter(-5);
    instance->RunState();
    EXPECT_EQ(instance->ReadDataWord(2), 202u) << "a negative counter does not sleep";
    CScriptObject::Destroy(instance);
}

// Handlers that answer one of their arguments, for the call variants the unit-like module has no handler for:
// events 2 and 3 take five arguments, 4 and 5 six; functions 0 and 1 take two, 2 and 3 three.
CScriptImage BuildArgumentModule()
{
    CModuleBuilder b;
    b.SetInstanceSize(8);
    struct Handler
    {
        bool event;
        // The answer counts arguments from 1: {true, 3, 5, 1} makes event 3 take five arguments
        // and return the first. argWords has to match the call variant used on the handler.
        uint32_t number, argWords, answer;
    };
    // Each variant gets one handler that returns its last argument and one that returns an earlier
    // one, so arguments pushed in reverse or shifted by a place would give a wrong number.
    const Handler handlers[] = {{true, 2, 5, 5},  {true, 3, 5, 1},  {true, 4, 6, 6},  {true, 5, 6, 3},
                                {false, 0, 2, 2}, {false, 1, 2, 1}, {false, 2, 3, 3}, {false, 3, 3, 2}};
    for (const Handler& h : handlers) {
        const auto label = b.NewLabel();
        b.Bind(label);
        EmitReturnArg(b, h.answer, h.argWords);
        if (h.event)
            b.SetEvent(h.number, label);
        else
            b.SetFunction(h.number, label);
    }
    CScriptImage image;
    // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and so
    // compile only in void functions.
    EXPECT_TRUE(b.Finish(image)) << b.GetError();
    return image;
}

TEST_F(ScriptObjectTest, EveryCallVariantPassesArgumentsAndTheResult)
{
    CScriptObject* instance = CScriptObject::Create(module, nullptr);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->CallFunction1(0, 2), 42u);
    // Function 1 returns its fourth argument; a value with the top bit set shows that all 32 bits
    // survive the way in and out.
    EXPECT_EQ(instance->CallFunction4(1, 1, 2, 3, 0xDEADBEEF), 0xDEADBEEFu);
    EXPECT_EQ(instance->CallEvent1(2, 1234), 1234u);
    EXPECT_EQ(instance->ReadDataWord(3), 1234u);
    EXPECT_EQ(instance->CallEvent(5), 40u);
    EXPECT_EQ(instance->CallEvent(3), 0u) << "an event without handler";
    EXPECT_EQ(instance->CallFunction(5), 0u);
    CScriptObject::Destroy(instance);

    // The module cache finds modules by GUID, so this one must differ from kGuidA and kGuidB.
    constexpr uint8_t kGuidArguments[16] = {0xD4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4};
    MountScriptFile("Scripts\\Arguments.eco", kGuidArguments, BuildArgumentModule());
    CScriptModule* arguments = CScriptModule::LoadByGuid(kGuidArguments);
    ASSERT_NE(arguments, nullptr);
    CScriptObject* wide = CScriptObject::Create(arguments, nullptr);
    ASSERT_NE(wide, nullptr);
    // Each variant pushes its arguments in order, after the instance's data address.
    EXPECT_EQ(wide->CallEvent5(2, 11, 12, 13, 14, 15), 15u);
    EXPECT_EQ(wide->CallEvent5(3, 11, 12, 13, 14, 15), 11u);
    EXPECT_EQ(wide->CallEvent6(4, 21, 22, 23, 24, 25, 26), 26u);
    EXPECT_EQ(wide->CallEvent6(5, 21, 22, 23, 24, 25, 26), 23u);
    EXPECT_EQ(wide->CallFunction2(0, 31, 32), 32u);
    EXPECT_EQ(wide->CallFunction2(1, 31, 32), 31u);
    EXPECT_EQ(wide->CallFunction3(2, 41, 42, 43), 43u);
    EXPECT_EQ(wide->CallFunction3(3, 41, 42, 43), 42u);
    CScriptObject::Destroy(wide);
    arguments->Release();
}

TEST_F(ScriptObjectTest, AFaultEndsOnlyItsCallWithAReport)
{
    // With a real owner the report carries a nonzero handle, which ties the message to this
    // instance.
    auto* owner = new CTestScriptObject();
    CScriptObject* instance = CScriptObject::Create(module, owner);
    ASSERT_NE(instance, nullptr);
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "Error in script -> (%08X)->", instance->GetOwnerHandle());

    EXPECT_EQ(instance->CallEvent(6), 0u);
    // rfind with position 0 can match only at the start of the line, so this tests for a prefix.
    EXPECT_EQ(LastConsoleLine().rfind(prefix, 0), 0u) << LastConsoleLine();
    EXPECT_NE(LastConsoleLine().find("event 6"), std::string::npos) << LastConsoleLine();

    EXPECT_EQ(instance->CallEvent(8), 0u) << "a native that nobody registered ends the call";
    EXPECT_NE(LastConsoleLine().find("event 8"), std::string::npos) << LastConsoleLine();

    // 40 + 1 = 41: after two aborted calls the machine must be back in a state from which a normal
    // call works.
    EXPECT_EQ(instance->CallFunction1(0, 1), 41u) << "the instance goes on working";
    CScriptObject::Destroy(instance);
    owner->Release();
}

TEST_F(ScriptObjectTest, DestroyingTheLastInstanceFreesTheModule)
{
    CScriptModule* beta = CScriptModule::LoadByGuid(kGuidB);
    ASSERT_NE(beta, nullptr);
    CScriptObject* one = CScriptObject::Create(beta, nullptr);
    CScriptObject* two = CScriptObject::Create(beta, nullptr);
    // Release returns what is left: three references, one from the loader and one from each
    // instance, become two. From here on beta is only compared with the cache's answer once the
    // last instance is gone.
    EXPECT_EQ(beta->Release(), 2) << "the loader's reference goes; the instances keep the module";
    CScriptObject::Destroy(one);
    EXPECT_EQ(ScriptModuleCache().Find(kGuidB), beta);
    CScriptObject::Destroy(two);
    EXPECT_EQ(ScriptModuleCache().Find(kGuidB), nullptr);
    // Event 0 ran once for each destroyed instance, and each run recorded 900 + 50.
    EXPECT_EQ(ScriptTestRecord(), (std::vector<uint32_t>{950, 950}));
}

TEST_F(ScriptObjectTest, AnInstanceDestroyedInsideItsOwnHandlerGoesWhenTheCallReturns)
{
    CScriptModule* beta = CScriptModule::LoadByGuid(kGuidB);
    ASSERT_NE(beta, nullptr);
    CScriptObject* victim = CScriptObject::Create(beta, nullptr);
    ASSERT_NE(victim, nullptr);
    // This leaves the victim with the only reference, so destroying it would free the very module
    // whose handler is running.
    beta->Release();
    // Read before the call, because the victim is gone once CallEvent returns.
    const uint32_t victimData = victim->GetData();
    uint32_t reusedData = 0;
    ScriptTestHook() = [&](uint32_t from) {
        // Only event 7 of the victim acts, not event 0 of either instance.
        if (from != 50)
            return 0u;
        CScriptObject::Destroy(victim); // the owner dies inside the script's own event
        EXPECT_EQ(ScriptModuleCache().Find(kGuidB), beta) << "the module's code is still running";
        // Asking for a block right after the destroy would expose an early free: the new instance
        // could then land on the address the running handler still writes to.
        CScriptObject* other = CScriptObject::Create(module, nullptr);
        reusedData = other->GetData();
        CScriptObject::Destroy(other);
        return 0u;
    };
    // Event 7 calls the hook, then writes data word 5 of the destroyed instance and returns 1.
    EXPECT_EQ(victim->CallEvent(7), 1u);
    EXPECT_NE(reusedData, victimData) << "the block is not handed out again while its handler runs";
    EXPECT_EQ(ScriptModuleCache().Find(kGuidB), nullptr) << "freed once the call returned";
    // The order matters: the victim's event 0 runs immediately inside Destroy, before the other
    // instance goes. Only the freeing waits for the outer call.
    EXPECT_EQ(ScriptTestRecord(), (std::vector<uint32_t>{950, 940})) << "event 0 of each ran once";
}

TEST_F(ScriptObjectTest, AnOwnerDestroyedAgainFromInsideEvent0RunsItOnce)
{
    CScriptObject* instance = CScriptObject::Create(module, nullptr);
    ASSERT_NE(instance, nullptr);
    int reentered = 0;
    ScriptTestHook() = [&](uint32_t from) {
        // Only the first event 0 destroys again. If that started another event 0, reentered would
        // become 2 and fail the check below instead of recursing without end.
        if (from == 940 && reentered++ == 0)
            CScriptObject::Destroy(instance); // event 0's native tears the owner down once more
        return 0u;
    };
    CScriptObject::Destroy(instance);
    EXPECT_EQ(reentered, 1);
    EXPECT_EQ(ScriptTestRecord(), std::vector<uint32_t>{940});
    EXPECT_EQ(module->GetRefCount(), 1) << "the instance went, and its module reference with it";
}

} // namespace
