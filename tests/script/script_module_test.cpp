// Modules load through the file system by the GUID of their file, link into the script processor, are shared
// through the cache, and answer the interface's questions about their commands.
#include "script_test_modules.h"

#include "foundation/file_system.h"
#include "script/module_cache.h"
#include "script/script_module.h"
#include "script/script_object.h"

#include <gtest/gtest.h>

#include <string>

namespace script_module_test {

// Starts each test with the test natives installed and no script file mounted; a test mounts what
// it needs. The module cache is shared by all tests, so each test has to release the modules it
// loads.
class ScriptModuleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallScriptTestNatives();
        UnmountScriptFiles();
    }
    void TearDown() override { UnmountScriptFiles(); }
};

TEST_F(ScriptModuleTest, LoadsByGuidOrNameLinksRunsAndIsSharedThroughTheCache)
{
    MountScriptFile("Scripts\\Units\\Alpha.eco", kGuidA, BuildTestModule(40), 2);
    // The cache may already hold modules, so its size is compared with this starting value and not
    // with zero.
    const size_t cached = ScriptModuleCache().GetSize();

    CScriptModule* first = CScriptModule::LoadByGuid(kGuidA);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsLinked());
    EXPECT_EQ(first->KindTag(), 2u);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(ScriptModuleCache().GetSize(), cached + 1);

    // The name differs from the mounted one in case only and still finds the same file.
    CScriptModule* second = CScriptModule::Load("scripts\\units\\ALPHA.eco");
    EXPECT_EQ(second, first) << "a second load hands out the cached module";
    EXPECT_EQ(first->GetRefCount(), 2);

    CScriptObject* instance = CScriptObject::Create(first, nullptr);
    ASSERT_NE(instance, nullptr);
    // The function adds its argument to the number built into the module, 40 + 2 = 42; event 5
    // returns that number alone.
    EXPECT_EQ(instance->CallFunction1(0, 2), 42u) << "a function with an immediate and a native-free body";
    EXPECT_EQ(instance->CallEvent(5), 40u);
    CScriptObject::Destroy(instance);
    // Nothing in this test calls event 0 directly. The single entry comes from the life of the
    // instance, between Create and Destroy.
    EXPECT_EQ(ScriptTestRecord(), std::vector<uint32_t>{940}) << "event 0 calls a bound native";

    // Both pointers name the same module, and Release returns the references left. The first call
    // gives 1, the second 0, and with it the module leaves the cache.
    EXPECT_EQ(first->Release(), 1);
    EXPECT_EQ(second->Release(), 0);
    EXPECT_EQ(ScriptModuleCache().GetSize(), cached);
    EXPECT_EQ(ScriptModuleCache().Find(kGuidA), nullptr);

    CScriptModule* third = CScriptModule::LoadByGuid(kGuidA);
    ASSERT_NE(third, nullptr) << "after the last release the file is read again";
    EXPECT_EQ(third->GetRefCount(), 1);
    EXPECT_EQ(third->Release(), 0);
}

TEST_F(ScriptModuleTest, ReleasedModuleCodeSpaceServesTheNextLinkWithItsOwnCode)
{
    MountScriptFile("Scripts\\Units\\Alpha.eco", kGuidA, BuildTestModule(40), 2);
    MountScriptFile("Scripts\\Units\\Beta.eco", kGuidB, BuildTestModule(77), 2);
    // ASSERT macros can't be used in a function that returns a value, so a failed Create is only
    // reported and the result falls back to 0, which matches neither 40 nor 77.
    auto eventFive = [](CScriptModule* module) {
        CScriptObject* instance = CScriptObject::Create(module, nullptr);
        EXPECT_NE(instance, nullptr);
        const uint32_t value = instance ? instance->CallEvent(5) : 0;
        CScriptObject::Destroy(instance);
        return value;
    };
    CScriptModule* alpha = CScriptModule::LoadByGuid(kGuidA);
    ASSERT_NE(alpha, nullptr);
    // Read while alpha still holds its reference; the release below is the last one and ends the
    // module.
    const uint32_t address = alpha->GetCodeAddress();
    EXPECT_EQ(eventFive(alpha), 40u);
    EXPECT_EQ(alpha->Release(), 0);

    // Same size, same place: what runs there now is the new module's code, not a translation of the old one.
    CScriptModule* beta = CScriptModule::LoadByGuid(kGuidB);
    ASSERT_NE(beta, nullptr);
    // The two modules differ only in their built-in number, so beta fits the space that alpha gave
    // back. The check of event 5 means something only if the addresses are equal.
    EXPECT_EQ(beta->GetCodeAddress(), address);
    EXPECT_EQ(eventFive(beta), 77u);
    EXPECT_EQ(beta->Release(), 0);
}

TEST_F(ScriptModuleTest, FilesThatDoNotLoadGiveNoModuleAndStayOutOfTheCache)
{
    CScriptImage broken = BuildTestModule(1);
    // Valid indexes end at kScriptNativeCount - 1, so this is the first one outside.
    broken.nativeFixups.push_back({0, kScriptNativeCount}); // a native no table holds
    MountScriptFile("Scripts\\Broken.eco", kGuidB, broken);
    const size_t cached = ScriptModuleCache().GetSize();

    EXPECT_EQ(CScriptModule::Load("Scripts\\Unknown.eco"), nullptr);
    EXPECT_EQ(CScriptModule::Load(nullptr), nullptr);
    EXPECT_EQ(CScriptModule::LoadByGuid(kGuidC), nullptr) << "no file has this GUID";
    EXPECT_EQ(CScriptModule::LoadByGuid(kGuidB), nullptr) << "a module that fails its checks is refused";
    // A failed load must leave no entry behind, or a later load of the same GUID would find it.
    EXPECT_EQ(ScriptModuleCache().GetSize(), cached);
}

TEST_F(ScriptModuleTest, HandlerNumbersOutsideTheTablesAreNoHandler)
{
    MountScriptFile("Scripts\\Alpha.eco", kGuidA, BuildTestModule(3));
    CScriptModule* module = CScriptModule::LoadByGuid(kGuidA);
    ASSERT_NE(module, nullptr);
    // A handler is an address in the linked code, and 0 stands for none. Row 3 lies inside the
    // table but is empty, while 10 and 0xFFFFFFFF lie past its end.
    EXPECT_NE(module->GetEventHandler(2), 0u);
    EXPECT_EQ(module->GetEventHandler(3), 0u) << "a row between handlers has none";
    EXPECT_EQ(module->GetEventHandler(10), 0u);
    EXPECT_EQ(module->GetEventHandler(0xFFFFFFFF), 0u);
    EXPECT_EQ(module->GetFunctionHandler(2), 0u);
    EXPECT_EQ(module->GetStateHandler(2), 0u);
    // A linked handler is the code address plus the offset in the image, so a state at offset 0
    // still has an address other than 0.
    EXPECT_EQ(module->GetStateHandler(0), module->GetCodeAddress() + module->GetUnlinked().stateHandlers[0]);

    CScriptObject* instance = CScriptObject::Create(module, nullptr);
    ASSERT_NE(instance, nullptr);
    // Calling an event or function without a handler does nothing and returns 0.
    EXPECT_EQ(instance->CallEvent(124), 0u);
    EXPECT_EQ(instance->CallFunction4(77, 1, 2, 3, 4), 0u);
    instance->WriteDataWord(0, 9); // a state the module lacks
    // With no handler for state 9, the run must leave the instance as it was: data word 2 and the
    // wait counter stay 0.
    instance->RunState();
    EXPECT_EQ(instance->ReadDataWord(2), 0u);
    EXPECT_EQ(instance->GetWaitCounter(), 0);
    CScriptObject::Destroy(instance);
    module->Release();
}

TEST_F(ScriptModuleTest, CommandQueriesReadTheDescriptionRecords)
{
    MountScriptFile("Scripts\\Setup.eco", kGuidC, BuildCommandModule());
    CScriptModule* module = CScriptModule::LoadByGuid(kGuidC);
    ASSERT_NE(module, nullptr);
    CScriptObject* instance = CScriptObject::Create(module, nullptr);
    ASSERT_NE(instance, nullptr);
    // The state queries get the module's row number and the data of one instance, because the
    // module describes the command and the instance holds its current state.
    const uint32_t data = instance->GetData();

    struct SCase
    {
        int32_t stateWord;
        int32_t state;
        std::string text;
    };
    for (const SCase& c : {SCase{0, 0, "stateA"}, SCase{2, 2, "stateC"}, SCase{3, -1, "???"}, SCase{5, -1, "???"},
                           SCase{-1, -1, "???"}}) {
        // Word 3 of the instance data is the state variable that the record of row 5 points to.
        instance->WriteDataWord(3, static_cast<uint32_t>(c.stateWord));
        EXPECT_EQ(module->GetCommandState(5, data), c.state) << c.stateWord;
        EXPECT_EQ(module->GetCommandStateText(5, data), c.text) << c.stateWord;
    }
    EXPECT_STREQ(module->GetCommandStateTextAt(5, 1), "stateB");
    EXPECT_EQ(module->GetCommandStateTextAt(5, 3), nullptr) << "past the last state ends the enumeration";
    EXPECT_STREQ(module->GetCommandText(5), "commandKey");
    EXPECT_STREQ(module->GetCommandLabel(5), "labelKey");
    EXPECT_EQ(module->GetCommandValue(5), 77u);
    EXPECT_EQ(module->GetCommandFlags(5), 3u);

    // A command without states: text 0 whatever is asked.
    EXPECT_EQ(module->GetCommandState(6, data), 0);
    EXPECT_STREQ(module->GetCommandStateText(6, data), "singleKey");
    // Index 4 still gives the text, so null does not mark the end here as it does for row 5.
    EXPECT_STREQ(module->GetCommandStateTextAt(6, 4), "singleKey");
    EXPECT_STREQ(module->GetCommandText(6), "singleKey");
    EXPECT_EQ(module->GetCommandValue(6), 5u);

    // Rows without a handler, whatever their description offset holds, and rows past the table.
    for (uint32_t row : {7u, 4u, 500u}) {
        EXPECT_STREQ(module->GetCommandStateText(row, data), "") << row;
        EXPECT_EQ(module->GetCommandState(row, data), -1) << row;
        EXPECT_STREQ(module->GetCommandText(row), "") << row;
        EXPECT_STREQ(module->GetCommandLabel(row), "") << row;
        EXPECT_EQ(module->GetCommandValue(row), 0u) << row;
        EXPECT_EQ(module->GetCommandFlags(row), 0u) << row;
    }
    // The instance goes before the module whose code and data layout it uses.
    CScriptObject::Destroy(instance);
    module->Release();
}

TEST_F(ScriptModuleTest, StandInModulesKeepTheirIdentityAndKind)
{
    // Built directly from a GUID and a kind, without a file or an image. It starts with one
    // reference, as the Release below returns 0, and it is given up that way and not with delete.
    auto* module = new CScriptModule(kGuidB, 7);
    EXPECT_FALSE(module->IsLinked());
    EXPECT_EQ(module->KindTag(), 7u);
    EXPECT_EQ(module->Identity()[0], 0xB2);
    EXPECT_EQ(CScriptObject::Create(module, nullptr), nullptr) << "an unlinked module runs nothing";
    EXPECT_EQ(module->Release(), 0);
}

} // namespace
