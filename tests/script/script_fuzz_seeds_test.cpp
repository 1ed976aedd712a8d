// Writes the seed corpora of the script module and instance fuzz targets. Disabled in normal runs; regenerate
// with
//   VANTREL_SEED_DIR=tests/fuzz/corpus build/dev/tests/test_script --gtest_also_run_disabled_tests
//   --gtest_filter='ScriptFuzzSeeds.*'
#include "script_test_modules.h"

#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "script/script_module.h"
#include "script/script_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace script_fuzz_seeds_test {

// Writes one seed to root/target/name and creates missing folders on the way. If the variable is
// not set, the assertion fails the test but leaves only this function, so the caller goes on to
// its next step.
void Save(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const char* root = std::getenv("VANTREL_SEED_DIR");
    ASSERT_NE(root, nullptr) << "set VANTREL_SEED_DIR";
    auto folder = std::filesystem::path(root) / target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Returns the bytes that write puts into an archive. The memory stream hands out its buffer
// through block and size, so both are read only after the archive is closed and gone. The buffer
// is copied and then freed here.
template <class Write> std::vector<uint8_t> Archived(Write write)
{
    void* block = nullptr;
    int32_t size = 0;
    {
        CArchive out(new CMemoryStream(&block, &size, kStreamWrite));
        write(out);
        out.Close();
    }
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    std::free(block);
    return bytes;
}

// Overwrites four bytes in the byte order of the host; offset + 4 must not exceed the size of the
// vector.
void Patch(std::vector<uint8_t>& bytes, size_t offset, uint32_t word)
{
    std::memcpy(&bytes[offset], &word, 4);
}

class ScriptFuzzSeeds : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallScriptTestNatives();
        UnmountScriptFiles();
        // The tests load by GUID, which needs the files mounted before the test body runs.
        MountScriptFile("Scripts\\Alpha.eco", kGuidA, BuildTestModule(10));
        MountScriptFile("Scripts\\Setup.eco", kGuidC, BuildCommandModule());
    }
    void TearDown() override { UnmountScriptFiles(); }
};

TEST_F(ScriptFuzzSeeds, DISABLED_ModuleLoad)
{
    for (const uint8_t* guid : {kGuidA, kGuidC}) {
        CScriptModule* module = CScriptModule::LoadByGuid(guid);
        ASSERT_NE(module, nullptr);
        std::vector<uint8_t> good = Archived([&](CArchive& out) { out.WriteObject(module); });
        module->Release();
        // Compares addresses, not GUID bytes. That works because the loop runs over these two
        // arrays themselves.
        const std::string name = guid == kGuidA ? "unit" : "commands";
        Save("script_module_load", name, good);
        // The damaged variants come from the unit module alone.
        if (guid != kGuidA)
            continue;
        auto bad = good;
        Patch(bad, 4, 0x20005);
        Save("script_module_load", "other_class", bad);
        bad = good;
        // The image begins at offset 32 with its magic. The size of its static data is the fourth
        // word, at 32 + 12 = 44, which the huge_data_size seed patches.
        Patch(bad, 32, 0x12345678);
        Save("script_module_load", "bad_magic", bad);
        bad = good;
        Patch(bad, 44, 0x7FFFFFFF);
        Save("script_module_load", "huge_data_size", bad);
        bad = good;
        bad.resize(good.size() / 2);
        Save("script_module_load", "truncated", bad);
    }
}

// Saves two instances into one stream, each after an event with its own value (7, then 8) and a
// state run, and ends the stream with a null instance. The damaged seeds are patched or cut copies
// of it.
TEST_F(ScriptFuzzSeeds, DISABLED_InstanceLoad)
{
    CScriptModule* module = CScriptModule::LoadByGuid(kGuidA);
    ASSERT_NE(module, nullptr);
    std::vector<uint8_t> two = Archived([&](CArchive& out) {
        for (uint32_t value : {7u, 8u}) {
            CScriptObject* instance = CScriptObject::Create(module, nullptr);
            instance->CallEvent1(2, value);
            instance->RunState();
            CScriptObject::Save(out, instance);
            CScriptObject::Destroy(instance);
        }
        CScriptObject::Save(out, nullptr);
    });
    module->Release();
    Save("script_instance_load", "two_and_none", two);
    auto bad = two;
    Patch(bad, 4, 28);
    Save("script_instance_load", "size_mismatch", bad);
    bad = two;
    Patch(bad, 8, 0);
    Save("script_instance_load", "no_module", bad);
    bad = two;
    // The cut comes off the end, where the second instance and the closing null were written.
    bad.resize(two.size() - 30);
    Save("script_instance_load", "variables_cut", bad);
    Save("script_instance_load", "none", std::vector<uint8_t>(4, 0));
}

} // namespace
