// References scripts take on counted objects: a script drops only what it took, so a Release beyond its AddRefs
// (or beyond the references its counted serializer loaded) is refused and reported, and the object lives on.
#include "fixtures/script_fixture.h"

#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "scene/text_console.h"
#include "script/runtime_natives.h"
#include "script/script_handles.h"
#include "script/script_machine.h"
#include "script/script_references.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace script_references_test {

class ScriptReferencesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallScriptTestNatives();
        ClearScriptTakenReferences();
        CTestScriptObject::destroyed = 0;
        CTestScriptObject::uninits = 0;
        ClearTextConsole();
    }
    void TearDown() override { ClearScriptTakenReferences(); }

    static uint32_t Call(ScriptNativeFunction native, uint32_t word)
    {
        return native(SScriptNativeCall{ScriptCpu(), 0, &word, 1});
    }
};

TEST_F(ScriptReferencesTest, AReleaseBeyondTheScriptsOwnReferencesIsRefused)
{
    auto* unit = new CTestScriptObject(); // the world's reference
    unit->SetInitialized();
    const uint32_t handle = ScriptHandles().FromObject(unit);

    Call(&NativeScriptReleaseTracked, handle);
    EXPECT_EQ(unit->refCount, 1) << "the script never took a reference";
    char expected[80];
    std::snprintf(expected, sizeof expected, "Error in script -> (00000000)->Release(%08X)", handle);
    EXPECT_EQ(LastConsoleLine(), expected);

    EXPECT_EQ(Call(&NativeScriptAddRefTracked, handle), handle);
    EXPECT_EQ(Call(&NativeScriptAddRefTracked, handle), handle);
    EXPECT_EQ(GetScriptTakenReferences(handle), 2u);
    EXPECT_EQ(unit->refCount, 3);
    Call(&NativeScriptReleaseTracked, handle);
    Call(&NativeScriptReleaseTracked, handle);
    EXPECT_EQ(unit->refCount, 1);
    DisplayPrintf("\n");
    Call(&NativeScriptReleaseTracked, handle);
    EXPECT_EQ(unit->refCount, 1) << "a third release is one too many";
    EXPECT_EQ(CTestScriptObject::destroyed, 0);
    EXPECT_NE(LastConsoleLine().find("->Release("), std::string::npos);

    // A count belongs to the object the handle named: once that object is gone, nothing of it is left.
    Call(&NativeScriptAddRefTracked, handle);
    unit->Release();
    unit->Release();
    EXPECT_EQ(CTestScriptObject::destroyed, 1);
    EXPECT_EQ(GetScriptTakenReferences(handle), 0u);
    Call(&NativeScriptReleaseTracked, handle); // stale: nothing
    Call(&NativeScriptReleaseTracked, 0);
    Call(&NativeScriptAddRefTracked, 0);
    EXPECT_EQ(GetScriptTakenReferences(0), 0u);
}

TEST_F(ScriptReferencesTest, TheCountedSerializerCountsWhatItLoadsAndDropsOnlyWhatScriptsTook)
{
    void* block = nullptr;
    int32_t size = 0;
    {
        auto* saved = new CTestScriptObject();
        saved->value = 12;
        CArchive out(new CMemoryStream(&block, &size, kStreamWrite));
        out.WriteObject(saved);
        out.WriteObject(saved);
        out.Close();
        saved->Release();
    }
    auto* foreign = new CTestScriptObject(); // held by the game, never taken by a script
    const uint32_t variable = ScriptCpu().AllocData(4);
    ScriptCpu().WriteU32(variable, ScriptHandles().FromObject(foreign));
    CArchive in(new CMemoryStream(&block, &size, kStreamRead));
    SetScriptArchive(&in);
    Call(&NativeSerializeScriptTrackedObject, variable);
    EXPECT_EQ(foreign->refCount, 1) << "a reference the script never took is not dropped";
    EXPECT_NE(LastConsoleLine().find("->Serialize("), std::string::npos);
    uint32_t loaded = 0;
    ScriptCpu().ReadU32(variable, loaded);
    auto* object = ScriptHandles().ToObjectAs<CTestScriptObject>(loaded);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->value, 12);
    EXPECT_EQ(object->refCount, 1);
    EXPECT_EQ(GetScriptTakenReferences(loaded), 1u) << "the read gave the variable its own reference";

    // Loading over a variable that holds a taken reference drops that reference.
    object->AddRef(); // the test's, so that the object outlives the variable's drop
    Call(&NativeSerializeScriptTrackedObject, variable);
    SetScriptArchive(nullptr);
    in.Close();
    ScriptCpu().ReadU32(variable, loaded);
    EXPECT_EQ(ScriptHandles().ToObject(loaded), object) << "shared reading gives the same object";
    EXPECT_EQ(object->refCount, 2) << "the test's and the variable's new one";
    object->Release();
    EXPECT_EQ(GetScriptTakenReferences(loaded), 1u);
    EXPECT_EQ(CTestScriptObject::destroyed, 1) << "only the object that was saved";
    Call(&NativeScriptReleaseTracked, loaded);
    EXPECT_EQ(CTestScriptObject::destroyed, 2);
    foreign->Release();
    ScriptCpu().Free(variable);
    std::free(block);
}

} // namespace
