// Script modules and instances inside saved games: each module stored once, unlinked, and rebuilt from the
// saved bytes; each instance with its variables written and read back by the script's own event 1.
#include "script_test_modules.h"

#include "foundation/archive.h"
#include "foundation/class_registry.h"
#include "foundation/memory_stream.h"
#include "script/module_cache.h"
#include "script/runtime_natives.h"
#include "script/script_handles.h"
#include "script/script_module.h"
#include "script/script_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace script_save_test {

// A game object that owns a script instance and saves it with itself.
class CTestScriptOwner : public CRefPersistentObject
{
public:
    // BrokenSavedInstancesAreRefused patches this id into a saved module reference, as a
    // registered class that is not a module.
    static constexpr uint32_t kClassId = 0x7E02;
    // An owner without a script passes null here, as owner 5 of the round trip does.
    ~CTestScriptOwner() override { CScriptObject::Destroy(script); }
    uint32_t GetClassId() const override { return kClassId; }
    bool Save(CStream& stream) override
    {
        // The base part goes first and Load reads in the same order. The cast to a reference
        // throws std::bad_cast if the owner is saved to a stream that is not an archive.
        return CRefPersistentObject::Save(stream) && CScriptObject::Save(dynamic_cast<CArchive&>(stream), script);
    }
    bool Load(CStream& stream) override
    {
        // Passing this makes the loaded instance belong to the new owner; the round trip checks it
        // with GetOwner.
        return CRefPersistentObject::Load(stream) && CScriptObject::Load(dynamic_cast<CArchive&>(stream), script, this);
    }

    CScriptObject* script = nullptr;
};

REGISTER_CLASS(CTestScriptOwner, CTestScriptOwner::kClassId);

struct SBuffer
{
    void* block = nullptr;
    int32_t size = 0;
    ~SBuffer() { std::free(block); }
    // memcpy allows an offset at any alignment. Nothing checks the range, so offset + 4 must stay
    // within the block.
    uint32_t Word(int32_t offset) const
    {
        uint32_t word = 0;
        std::memcpy(&word, static_cast<const uint8_t*>(block) + offset, 4);
        return word;
    }
    void SetWord(int32_t offset, uint32_t word) { std::memcpy(static_cast<uint8_t*>(block) + offset, &word, 4); }
};

std::unique_ptr<CArchive> Writer(SBuffer& buffer)
{
    // The stream gets the addresses of the buffer's fields, not their values, so the buffer has to
    // outlive the archive. Tests declare it first, which makes it the last to be destroyed.
    return std::make_unique<CArchive>(new CMemoryStream(&buffer.block, &buffer.size, kStreamWrite));
}

std::unique_ptr<CArchive> Reader(SBuffer& buffer)
{
    return std::make_unique<CArchive>(new CMemoryStream(&buffer.block, &buffer.size, kStreamRead));
}

class ScriptSaveTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // No module is loaded here, so a test can check that the cache is empty once its own
        // references are gone.
        InstallScriptTestNatives();
        UnmountScriptFiles();
        MountScriptFile("Scripts\\Alpha.eco", kGuidA, BuildTestModule(10));
        MountScriptFile("Scripts\\Beta.eco", kGuidB, BuildTestModule(20));
    }
    void TearDown() override { UnmountScriptFiles(); }

    // Saves one instance of module A (word 3 = 7) on its own; the module is released afterwards.
    void SaveOneInstance(SBuffer& buffer, int count = 1)
    {
        // This reference keeps the module alive between the rounds of the loop, where each Destroy
        // drops that instance's own. A failed ASSERT leaves only this helper, not the calling
        // test.
        CScriptModule* module = CScriptModule::LoadByGuid(kGuidA);
        ASSERT_NE(module, nullptr);
        auto out = Writer(buffer);
        for (int i = 0; i < count; ++i) {
            CScriptObject* instance = CScriptObject::Create(module, nullptr);
            instance->CallEvent1(2, 7);
            CScriptObject::Save(*out, instance);
            CScriptObject::Destroy(instance);
        }
        EXPECT_TRUE(out->Close());
        module->Release();
        ASSERT_EQ(ScriptModuleCache().Find(kGuidA), nullptr);
    }
};

TEST_F(ScriptSaveTest, AGameWithTwoModulesAndFiveInstancesRoundTripsWithoutTheModuleFiles)
{
    auto* shared = new CTestScriptObject();
    shared->value = 4711;
    const uint32_t sharedHandle = ScriptHandles().FromObject(shared);

    // Owners 0 to 2 run module A, 3 and 4 run module B, and owner 5 has no script.
    CTestScriptOwner* owners[6] = {};
    {
        CScriptModule* alpha = CScriptModule::LoadByGuid(kGuidA);
        CScriptModule* beta = CScriptModule::LoadByGuid(kGuidB);
        ASSERT_TRUE(alpha && beta);
        for (int i = 0; i < 6; ++i) {
            owners[i] = new CTestScriptOwner();
            if (i == 5)
                continue; // an owner without a script
            owners[i]->script = CScriptObject::Create(i < 3 ? alpha : beta, owners[i]);
            CScriptObject* s = owners[i]->script;
            // Event 2 stores its argument in word 3, so each instance carries its own value there.
            // The ticks that follow, 0 to 4 of them, leave the instances at different points of
            // their state cycle.
            s->CallEvent1(2, 1000 + i);
            for (int tick = 0; tick < i; ++tick)
                s->RunState();
            if (i == 0 || i == 1 || i == 3) { // the script keeps a counted reference
                shared->AddRef();
                s->WriteDataWord(4, sharedHandle);
            }
            s->WriteDataWord(5, 500 + i); // serialized after the object
        }
        // A script that holds an owner with a script of its own, saved later: that owner is stored inside this
        // script's event 1, and its own event 1 runs nested in it.
        owners[4]->AddRef();
        // The handle in word 4 stands for the reference taken just before, which the test gives
        // back by hand after saving.
        owners[2]->script->WriteDataWord(4, ScriptHandles().FromObject(owners[4]));
        alpha->Release();
        beta->Release();
    }
    uint32_t words[5][6];
    int32_t waits[5];
    for (int i = 0; i < 5; ++i) {
        // The originals are destroyed before the load, so their words and counters are copied now
        // for the comparison.
        for (uint32_t w = 0; w < 6; ++w)
            words[i][w] = owners[i]->script->ReadDataWord(w);
        waits[i] = owners[i]->script->GetWaitCounter();
    }

    SBuffer buffer;
    {
        auto out = Writer(buffer);
        for (CTestScriptOwner* owner : owners)
            out->WriteObject(owner);
        EXPECT_EQ(GetScriptArchive(), nullptr) << "the script archive is cleared after each event 1";
        ASSERT_TRUE(out->Close());
    }
    // Taken before the releases below: the test's own reference plus those of scripts 0, 1 and 3
    // make 4.
    const int32_t savedCount = shared->refCount;
    for (int i = 0; i < 3; ++i)
        shared->Release(); // what the scripts' event 0 would do
    owners[4]->Release();
    // Each owner's destructor destroys its script, and the last instance of a module frees that
    // module.
    for (CTestScriptOwner*& owner : owners)
        owner->Release();
    shared->Release();
    ASSERT_EQ(ScriptHandles().ToObject(sharedHandle), nullptr);
    // With the files unmounted, the objects gone and both modules out of the cache, whatever is
    // loaded below can come only from the buffer.
    UnmountScriptFiles();
    ASSERT_EQ(ScriptModuleCache().Find(kGuidA), nullptr);
    ASSERT_EQ(ScriptModuleCache().Find(kGuidB), nullptr);

    auto in = Reader(buffer);
    // Objects are read in the order they were written. Owner 4 is already created while owner 2's
    // script loads, so its own turn must give that same object again.
    for (CTestScriptOwner*& owner : owners)
        in->ReadObjectAs(owner, CTestScriptOwner::kClassId);
    ASSERT_EQ(in->GetState(), kStreamOk);
    EXPECT_EQ(owners[5]->script, nullptr);
    CScriptModule* alpha = owners[0]->script->GetModule();
    CScriptModule* beta = owners[3]->script->GetModule();
    EXPECT_NE(alpha, beta);
    EXPECT_EQ(owners[2]->script->GetModule(), alpha);
    EXPECT_EQ(owners[4]->script->GetModule(), beta);
    // Three instances of A and two of B account for all the references; neither the reading nor
    // the cache keeps one more.
    EXPECT_EQ(alpha->GetRefCount(), 3);
    EXPECT_EQ(beta->GetRefCount(), 2);
    EXPECT_EQ(ScriptModuleCache().Find(kGuidA), alpha);
    EXPECT_EQ(ScriptModuleCache().Find(kGuidB), beta);

    for (int i = 0; i < 5; ++i) {
        CScriptObject* s = owners[i]->script;
        for (uint32_t w : {0u, 1u, 2u, 3u, 5u}) // word 4 holds an object, whose handle is new
            EXPECT_EQ(s->ReadDataWord(w), words[i][w]) << i << " word " << w;
        EXPECT_EQ(s->GetWaitCounter(), waits[i]) << i;
        EXPECT_EQ(s->GetOwner(), owners[i]);
    }
    auto* loaded = ScriptHandles().ToObjectAs<CTestScriptObject>(owners[0]->script->ReadDataWord(4));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->value, 4711);
    EXPECT_EQ(savedCount, 4) << "the three scripts' references and the test's";
    EXPECT_EQ(loaded->refCount, 3) << "each script that reads it takes its own reference; the saved count is not taken";
    // Equal handles mean that the scripts share one loaded object and did not each get a copy.
    EXPECT_EQ(owners[1]->script->ReadDataWord(4), owners[0]->script->ReadDataWord(4));
    EXPECT_EQ(owners[3]->script->ReadDataWord(4), owners[0]->script->ReadDataWord(4));
    EXPECT_EQ(ScriptHandles().ToObject(owners[2]->script->ReadDataWord(4)), owners[4]);

    // The rebuilt modules run without their files.
    EXPECT_EQ(owners[1]->script->CallFunction1(0, 1), 11u);
    EXPECT_EQ(owners[4]->script->CallFunction1(0, 1), 21u);
    // Owner 0 had not ticked before the save, so its counter is 0 and this tick runs state 0 at
    // once, adding 1 to word 2.
    owners[0]->script->RunState();
    EXPECT_EQ(owners[0]->script->ReadDataWord(2), words[0][2] + 1);

    in->Close();
    // Gives back the references scripts 0, 1 and 3 took while loading; the line after the loop
    // does the same for script 2's hold on owner 4.
    for (int i = 0; i < 3; ++i)
        loaded->Release();
    owners[4]->Release();
    for (CTestScriptOwner* owner : owners)
        owner->Release();
    EXPECT_EQ(ScriptModuleCache().Find(kGuidA), nullptr);
}

TEST_F(ScriptSaveTest, TheSavedFormHoldsAMarkerNotAnAddress)
{
    SBuffer buffer;
    SaveOneInstance(buffer);
    EXPECT_EQ(buffer.Word(0), CScriptObject::kPresentMarker);
    // Six data words of 4 bytes each.
    EXPECT_EQ(buffer.Word(4), 24u) << "the instance size";
    EXPECT_EQ(buffer.Word(12), CScriptModule::kClassId);
    // The class id at 12 is followed by the flags at 16, the count at 20 and the 16 bytes of the
    // GUID from 24 to 39, so the image starts at 40. The tests below patch the saved bytes by
    // these offsets.
    EXPECT_EQ(buffer.Word(40), kScriptImageMagic) << "flags, count and GUID, then the module file's layout";

    SBuffer none;
    {
        auto out = Writer(none);
        CScriptObject::Save(*out, nullptr);
        out->Close();
    }
    ASSERT_EQ(none.size, 4);
    EXPECT_EQ(none.Word(0), 0u);
    auto in = Reader(none);
    // A non-null start value proves that Load itself writes the null. It points at nothing usable,
    // so Load must overwrite it without looking at the old instance.
    CScriptObject* place = reinterpret_cast<CScriptObject*>(1);
    EXPECT_TRUE(CScriptObject::Load(*in, place, nullptr));
    EXPECT_EQ(place, nullptr);
}

TEST_F(ScriptSaveTest, TheSavedReferenceCountIsNotTrusted)
{
    SBuffer buffer;
    SaveOneInstance(buffer, 2);
    // Offset 20 holds the module's saved count. If 1000 were taken over, destroying both instances
    // would leave the module in the cache, and the last check would fail.
    buffer.SetWord(20, 1000);
    auto in = Reader(buffer);
    CScriptObject* first = nullptr;
    CScriptObject* second = nullptr;
    ASSERT_TRUE(CScriptObject::Load(*in, first, nullptr));
    ASSERT_TRUE(CScriptObject::Load(*in, second, nullptr));
    EXPECT_EQ(first->GetModule(), second->GetModule());
    // Both instances refer to the one stored module, and each adds one reference.
    EXPECT_EQ(first->GetModule()->GetRefCount(), 2);
    EXPECT_EQ(first->ReadDataWord(3), 7u);
    CScriptObject::Destroy(first);
    CScriptObject::Destroy(second);
    EXPECT_EQ(ScriptModuleCache().Find(kGuidA), nullptr);
}

TEST_F(ScriptSaveTest, BrokenSavedInstancesAreRefused)
{
    SBuffer good;
    SaveOneInstance(good);
    struct SCase
    {
        const char* what;
        int32_t offset; // word to patch, or -1
        uint32_t value;
        int32_t cut; // bytes to keep, or -1
    };
    // The true size is 24, so 28 and 8 miss it on either side. Offset 44 is the second word of the
    // module image. A cut at 60 ends 20 bytes into that image, while dropping the last 8 bytes
    // reaches only the variables behind it.
    const SCase cases[] = {
        {"a size that differs from the module's", 4, 28, -1},
        {"a size below the module's", 4, 8, -1},
        {"a missing module", 8, 0, -1},
        {"a module reference of another class", 12, 0x7E02, -1},
        {"a broken module image", 44, 2, -1},
        {"variables cut short", -1, 0, good.size - 8},
        {"a module cut short", -1, 0, 60},
    };
    for (const SCase& c : cases) {
        // Each case patches a fresh copy, so the damage of one case does not carry over into the
        // next.
        SBuffer buffer;
        const int32_t size = c.cut >= 0 ? c.cut : good.size;
        buffer.block = std::malloc(static_cast<size_t>(good.size));
        std::memcpy(buffer.block, good.block, static_cast<size_t>(good.size));
        buffer.size = size;
        if (c.offset >= 0)
            buffer.SetWord(c.offset, c.value);
        auto in = Reader(buffer);
        CScriptObject* place = reinterpret_cast<CScriptObject*>(1);
        EXPECT_FALSE(CScriptObject::Load(*in, place, nullptr)) << c.what;
        EXPECT_EQ(place, nullptr) << c.what;
        // The error also stays in the archive's state, where a caller that reads further objects
        // can see it.
        EXPECT_NE(in->GetState(), kStreamOk) << c.what;
        in->Close();
        EXPECT_EQ(ScriptModuleCache().Find(kGuidA), nullptr) << c.what << ": nothing stays behind";
    }
}

TEST_F(ScriptSaveTest, SerializersOutsideASaveOrLoadReportAndDoNothing)
{
    CScriptModule* module = CScriptModule::LoadByGuid(kGuidA);
    CScriptObject* instance = CScriptObject::Create(module, nullptr);
    module->Release();
    // A nonzero value in word 0 would reveal a serializer that cleared or overwrote its variable.
    instance->WriteDataWord(0, 5);
    EXPECT_EQ(instance->CallEvent(9), 0u);
    EXPECT_EQ(instance->ReadDataWord(0), 5u);
    char expected[80];
    // The owner handle is zero because the instance has no owner. The reported argument is the
    // address of data word 0, the variable event 9 tries to serialize.
    std::snprintf(expected, sizeof expected, "Error in script -> (00000000)->Serialize(%08X)", instance->GetData());
    EXPECT_EQ(LastConsoleLine(), expected);
    CScriptObject::Destroy(instance);
}

TEST_F(ScriptSaveTest, ASavedGameReplacesTheCachedModuleWithoutLosingEither)
{
    SBuffer buffer;
    SaveOneInstance(buffer);
    CScriptModule* fromFile = CScriptModule::LoadByGuid(kGuidA);
    CScriptObject* old = CScriptObject::Create(fromFile, nullptr);
    // The old instance now holds the only reference, so fromFile stays valid for the comparisons
    // below until old is destroyed.
    fromFile->Release();

    auto in = Reader(buffer);
    CScriptObject* loaded = nullptr;
    ASSERT_TRUE(CScriptObject::Load(*in, loaded, nullptr));
    CScriptModule* fromSave = loaded->GetModule();
    EXPECT_NE(fromSave, fromFile);
    // Loading the save puts its module in the cache under the same GUID, though the older one is
    // still in use.
    EXPECT_EQ(ScriptModuleCache().Find(kGuidA), fromSave);
    EXPECT_TRUE(fromSave->GetUnlinked() == fromFile->GetUnlinked()) << "the saved game holds the module as read";

    // Both were built with 10, so 10 + 5 = 15 here and 10 + 6 = 16 for the loaded one.
    EXPECT_EQ(old->CallFunction1(0, 5), 15u) << "both work for their own holders";
    EXPECT_EQ(loaded->CallFunction1(0, 6), 16u);
    CScriptObject::Destroy(old);
    EXPECT_EQ(ScriptModuleCache().Find(kGuidA), fromSave) << "the older module leaves its successor cached";
    // The file is still mounted, so getting fromSave back shows that a cached module goes before
    // the file.
    CScriptModule* again = CScriptModule::LoadByGuid(kGuidA);
    EXPECT_EQ(again, fromSave);
    again->Release();
    CScriptObject::Destroy(loaded);
    EXPECT_EQ(ScriptModuleCache().Find(kGuidA), nullptr);
}

} // namespace
