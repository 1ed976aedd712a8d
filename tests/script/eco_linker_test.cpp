// The C toolchain: clang objects for the script processor become modules through ecolink, which refuses what a
// module cannot hold. The sample mission script built with the game loads and runs on the real native table.
#include "fixtures/mounted_file.h"
#include "fixtures/script_fixture.h"

#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "scene/text_console.h"
#include "script/eco_linker.h"
#include "script/native_registration.h"
#include "script/runtime_natives.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "script/script_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace eco_linker_test {

// Reads the raw bytes without skipping white space. A file that cannot be opened gives an empty
// vector, which the sample mission test takes as a reason to skip.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool HaveClang()
{
    // The static runs the shell command once per process; later tests reuse the answer.
    static const bool have = std::system("clang --version > /dev/null 2>&1") == 0;
    return have;
}

// Compiles the C source for the script processor; empty when clang refuses it.
std::vector<uint8_t> Compile(const std::string& source, const std::string& flags = "-fno-jump-tables")
{
    // The process id keeps test processes that run at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantrel_ecolink_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string c = (dir / "probe.c").string(), o = (dir / "probe.o").string();
    // The temporary stream closes at the end of this statement, so the source is on disk before
    // clang starts. Removing the old object next means that an earlier result cannot be read as
    // this one's.
    std::ofstream(c) << source;
    std::filesystem::remove(o);
    // The target is a 32-bit x86 ELF object without a host C library behind it. Unwind tables are
    // turned off to keep their sections out of the object, and -w silences warnings about the
    // deliberately odd sources. The caller's flags decide about jump tables and
    // position-independent code.
    const std::string command = "clang -target i386-unknown-none-elf -ffreestanding -fno-asynchronous-unwind-tables "
                                "-O2 -w -c " +
                                flags + " " + c + " -o " + o + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return {};
    std::vector<uint8_t> bytes = ReadFile(o);
    std::filesystem::remove_all(dir);
    return bytes;
}

// Expects the link to fail and returns the reason. Should a link succeed, the failure is recorded
// here and the caller's search for the reason fails as well.
std::string LinkError(const std::vector<uint8_t>& object)
{
    CScriptImage image;
    std::string error;
    EXPECT_FALSE(LinkEcoFromElf(object.data(), object.size(), image, error));
    return error;
}

// Put in front of the test sources. The number in each name is the native's index, which the
// linker must recover from the undefined symbol: the fixup test below expects 6, 7 and 1137.
constexpr const char* kNatives = "__attribute__((stdcall)) int eco_native_6(void);\n"
                                 "__attribute__((stdcall)) int eco_native_1(void);\n"
                                 "__attribute__((stdcall)) int eco_native_7(int);\n"
                                 "__attribute__((stdcall)) int eco_native_1137(int);\n";

TEST(EcoLinker, WhatAModuleCannotHoldIsRefusedWithAReason)
{
    if (!HaveClang())
        GTEST_SKIP() << "clang is not installed";
    struct SCase
    {
        const char* source;
        const char* flags;
        const char* reason;
    };
    // The flags belong to the case: the switch is compiled without -fno-jump-tables so that clang
    // may build a table, and -fpic brings in references that the linker does not support. The
    // option rows narrow down one rule at a time: no variable, then a variable at offset 4, then a
    // label without states. In an instance of 12 bytes offset 4 is refused, while offset 8 is
    // accepted in the next test.
    const SCase cases[] = {
        {"const char* names[] = {\"a\", \"b\"};\n"
         "__attribute__((stdcall)) int eco_function_0(int* v, int i) { return names[i][0]; }\n",
         "-fno-jump-tables", "a pointer stored in data"},
        {"__attribute__((stdcall)) int eco_function_0(int* v, int i) {\n"
         "  switch (i) { case 0: return eco_native_6(); case 1: return eco_native_1(); case 2: return "
         "eco_native_7(i);\n"
         "  case 3: return eco_native_1137(i); case 4: return eco_native_7(9); case 5: return eco_native_1137(3);\n"
         "  default: return 0; } }\n",
         "", "jump table"},
        {"int helper(int);\n__attribute__((stdcall)) int eco_event_2(int* v) { return helper(*v); }\n",
         "-fno-jump-tables", "undefined symbol helper"},
        {"int g;\n__attribute__((stdcall)) int eco_event_2(int* v) { return g + eco_native_6(); }\n", "-fpic",
         "not supported"},
        {"static int twice(int x) { return 2 * x; }\nint (*pick(void))(int) { return twice; }\n", "-fno-jump-tables",
         "address of code"},
        {"__attribute__((stdcall)) int eco_state_1(int* v) { return 0; }\n", "-fno-jump-tables",
         "state handler 0 is missing"},
        {"const unsigned int eco_instance_size = 4;\n", "-fno-jump-tables", "instance size 4"},
        {"__attribute__((stdcall)) int eco_native_1240(void);\n"
         "__attribute__((stdcall)) int eco_event_2(int* v) { return eco_native_1240(); }\n",
         "-fno-jump-tables", "undefined symbol eco_native_1240"},
        {"__thread int t;\n__attribute__((stdcall)) int eco_event_2(int* v) { return t; }\n", "-fno-jump-tables",
         "thread-local"},
        {"const char eco_command_7[] = \"Move\";\n__attribute__((stdcall)) int eco_event_5(int* v) { return 0; }\n",
         "-fno-jump-tables", "eco_command_7 names a command without a handler"},
        {"const char eco_command_5[4] = {'S', 't', 'o', 'p'};\n"
         "__attribute__((stdcall)) int eco_event_5(int* v) { return 0; }\n",
         "-fno-jump-tables", "must end with a zero"},
        {"const unsigned int eco_instance_size = 12;\nconst char eco_option_4[] = \"Speed\\0Slow\\0Fast\";\n"
         "__attribute__((stdcall)) int eco_event_4(int* v, int s) { return 0; }\n",
         "-fno-jump-tables", "needs eco_option_variable_4"},
        {"const unsigned int eco_instance_size = 12;\nconst char eco_option_4[] = \"Speed\\0Slow\\0Fast\";\n"
         "const unsigned int eco_option_variable_4 = 4;\n"
         "__attribute__((stdcall)) int eco_event_4(int* v, int s) { return 0; }\n",
         "-fno-jump-tables", "needs eco_option_variable_4"},
        {"const unsigned int eco_instance_size = 12;\nconst char eco_option_4[] = \"Speed\";\n"
         "const unsigned int eco_option_variable_4 = 8;\n"
         "__attribute__((stdcall)) int eco_event_4(int* v, int s) { return 0; }\n",
         "-fno-jump-tables", "a label and at least one state"},
        {"const unsigned int eco_option_variable_6 = 8;\n", "-fno-jump-tables",
         "eco_option_variable_6 names no option"},
    };
    for (const SCase& c : cases) {
        const std::vector<uint8_t> object = Compile(std::string(kNatives) + c.source, c.flags);
        // clang itself must accept the source, or the refusal would not be the linker's.
        ASSERT_FALSE(object.empty()) << c.source;
        const std::string error = LinkError(object);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.reason << " / " << error;
    }
    EXPECT_NE(LinkError({1, 2, 3}).find("not an ELF object"), std::string::npos);
    // Byte 4 of an ELF header is the class, where 2 means 64-bit. Changing it in a good object
    // leaves the class as the reason to refuse.
    const std::vector<uint8_t> wide = [] {
        std::vector<uint8_t> o = Compile("int f(int x) { return x; }\n");
        if (o.size() > 4)
            o[4] = 2; // 64-bit class
        return o;
    }();
    EXPECT_NE(LinkError(wide).find("32-bit"), std::string::npos);
}

// A game type's option row: its label, the texts of its states and the instance variable that holds the state
// become the event's description, as the set-up screen reads it.
TEST(EcoLinker, AnOptionRowBecomesADescriptionWithStates)
{
    if (!HaveClang())
        GTEST_SKIP() << "clang is not installed";
    // With ints of four bytes, speed lies at offset 8 in an instance of 12 bytes. The zeros inside
    // the option string separate the label from the two state texts.
    const std::vector<uint8_t> object =
        Compile("struct V { int state, word1, speed; };\nconst unsigned int eco_instance_size = sizeof(struct V);\n"
                "const char eco_option_4[] = \"Speed\\0Slow\\0Fast\";\n"
                "const unsigned int eco_option_variable_4 = __builtin_offsetof(struct V, speed);\n"
                "__attribute__((stdcall)) int eco_event_4(struct V* v, int s) { v->speed = s; return 0; }\n");
    ASSERT_FALSE(object.empty());
    CScriptImage image;
    std::string error;
    ASSERT_TRUE(LinkEcoFromElf(object.data(), object.size(), image, error)) << error;
    ASSERT_GT(image.eventRows.size(), 4u);
    const std::vector<uint8_t>& data = image.staticData;
    // Puts the little-endian word together byte by byte, so the offset needs no alignment: 08 00
    // 00 00 reads as 8.
    const auto word = [&](uint32_t at) {
        return at + 4 <= data.size() ? uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                                           uint32_t(data[at + 3]) << 24
                                     : 0xFFFFFFFFu;
    };
    // Texts as description records name them: an unused word, then the characters.
    const auto text = [&](uint32_t at) {
        return at + 4 < data.size() ? std::string(reinterpret_cast<const char*>(&data[at + 4])) : std::string();
    };
    // The record holds the state count at 0, the variable at 4 and text offsets from 16 on: the
    // label, then one for each state. With two states the command's text comes after them, at 16 +
    // 4 + 2 * 4 = 28.
    const uint32_t record = image.eventRows[4].description;
    EXPECT_EQ(word(record), 2u) << "two states";
    EXPECT_EQ(word(record + 4), 8u) << "the variable after the header";
    EXPECT_EQ(text(word(record + 16)), "Speed");
    EXPECT_EQ(text(word(record + 20)), "Slow");
    EXPECT_EQ(text(word(record + 24)), "Fast");
    EXPECT_EQ(text(word(record + 28)), "Speed") << "the command's text is the label";
}

TEST(EcoLinker, CodeAndDataReferencesBecomeFixupsAndRelocations)
{
    if (!HaveClang())
        GTEST_SKIP() << "clang is not installed";
    // Three native calls, a counter that is written and a constant text indexed at run time give
    // the linker both kinds of reference: calls to natives and absolute addresses of data.
    const std::vector<uint8_t> object = Compile(std::string(kNatives) + R"(
struct V { int state, word1, count; };
const unsigned int eco_instance_size = sizeof(struct V);
static int shared;
static const char text[] = "seven";
__attribute__((stdcall)) int eco_event_5(struct V* v) { ++shared; return eco_native_7(text[v->count]) + shared; }
__attribute__((stdcall)) int eco_function_2(struct V* v, int n) { return eco_native_1137(n) + eco_native_6(); }
__attribute__((stdcall)) int eco_state_0(struct V* v) { v->state = 0; return 3; }
)");
    ASSERT_FALSE(object.empty());
    CScriptImage image;
    std::string error;
    ASSERT_TRUE(LinkEcoFromElf(object.data(), object.size(), image, error)) << error;
    EXPECT_EQ(image.instanceSize, 12u);
    ASSERT_EQ(image.nativeFixups.size(), 3u);
    std::vector<uint32_t> natives;
    for (const SScriptNativeFixup& f : image.nativeFixups) {
        natives.push_back(f.nativeIndex);
        // The fixup's offset names the call's four-byte displacement, so the opcode E8 is the byte
        // just before it.
        EXPECT_EQ(image.code[f.codeOffset - 1], 0xE8) << "a call";
    }
    // The order of the calls in the code is clang's choice, so the indices are compared sorted.
    std::sort(natives.begin(), natives.end());
    EXPECT_EQ(natives, (std::vector<uint32_t>{6, 7, 1137}));
    // A lower bound, since the number of accesses to the counter depends on how clang optimises.
    EXPECT_GE(image.relocations.size(), 2u) << "the shared counter and the text";
    // Rows are indexed by event number, so event 5 makes six rows and the unused ones hold handler
    // 0. Function handlers work the same way, with three slots for function 2.
    ASSERT_EQ(image.eventRows.size(), 6u);
    EXPECT_NE(image.eventRows[5].handler, 0u);
    EXPECT_EQ(image.eventRows[4].handler, 0u);
    std::string why;
    EXPECT_TRUE(image.IsDescriptionSound(5, &why)) << why;
    ASSERT_EQ(image.functionHandlers.size(), 3u);
    EXPECT_EQ(image.functionHandlers[0], 0u);
    EXPECT_NE(image.functionHandlers[2], 0u);
    ASSERT_EQ(image.stateHandlers.size(), 1u);
    // Handler 0 means that there is none, so real code must not begin at offset 0. A breakpoint
    // byte fills it.
    EXPECT_EQ(image.code[0], 0xCC) << "nothing starts at offset 0";

    const uint8_t guid[16] = {9, 8, 7};
    const std::vector<uint8_t> file = MakeEcoFile(image, guid, 3);
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xA1);
    EXPECT_EQ(file[2], 0xD0);
}

TEST(EcoLinker, TheSampleMissionScriptLoadsAndRuns)
{
    const std::string path = VANTREL_BINARY_DIR "/scripts/FirstMission.eco";
    const std::vector<uint8_t> file = ReadFile(path);
    if (file.empty())
        GTEST_SKIP() << "the sample scripts were not built (no clang)";
    // Start from an empty table and no mounted files, so that the script meets the real natives
    // and not what another test left behind.
    ScriptNativeTable().Clear();
    ASSERT_TRUE(RegisterScriptNatives());
    UnmountScriptFiles();
    MountTestFile("Scripts\\Campaigns\\FirstMission.eco", file);
    CScriptModule* module = CScriptModule::Load("Scripts\\Campaigns\\FirstMission.eco");
    ASSERT_NE(module, nullptr);
    CScriptObject* mission = CScriptObject::Create(module, nullptr);
    module->Release();
    ASSERT_NE(mission, nullptr);
    mission->SetDataWord1(65536);

    ClearTextConsole();
    mission->RunState();
    EXPECT_EQ(LastConsoleLine(), "First mission: started");
    EXPECT_EQ(mission->ReadDataWord(0), 1u) << "moved on to state 1";
    EXPECT_EQ(mission->ReadDataWord(2), 1u);
    EXPECT_EQ(mission->GetWaitCounter(), 5);
    // One step has already run above. The limit of 20 ends the loop even if word 2 never leaves 1,
    // and the check after it then fails.
    int steps = 1;
    while (mission->ReadDataWord(2) == 1 && steps < 20) {
        mission->RunState();
        ++steps;
    }
    EXPECT_EQ(LastConsoleLine(), "First mission: running");
    EXPECT_LE(steps, 7);

    mission->CallFunction(0);
    mission->CallFunction(0);
    EXPECT_EQ(mission->ReadDataWord(3), 2u) << "timer 0 ran twice";
    // A fixed seed makes the script's random answer repeatable. It is set again before the next
    // random call, which then does not depend on how many draws came before.
    GameRandomSeed() = 1;
    EXPECT_EQ(mission->CallFunction2(10, 7, 0), 41u) << "artefact 7 answers ScriptRand(100)";
    EXPECT_EQ(mission->CallFunction2(10, 3, 0), 0u) << "other artefacts are left lying";
    GameRandomSeed() = 1;
    // From (0, 0) to (3, 4) the distance is the root of 9 + 16, which is 5; the expected 5001 is 5
    // * 1000 + 1.
    EXPECT_EQ(mission->CallFunction4(14, 0, 0, 3, 4), 5001u) << "Distance 5, one greeting so far";
    EXPECT_EQ(mission->CallFunction4(15, 0, 0, 3, 4), 0u) << "no function 15";

    // The script's own event 1 saves and loads its variables with the game.
    void* block = nullptr;
    int32_t size = 0;
    {
        // The stream gets the addresses of block and size and fills them in while writing. The
        // archive is closed before the second one reads the same block.
        CArchive out(new CMemoryStream(&block, &size, kStreamWrite));
        ASSERT_TRUE(CScriptObject::Save(out, mission));
        out.Close();
    }
    CScriptObject* loaded = nullptr;
    {
        CArchive in(new CMemoryStream(&block, &size, kStreamRead));
        ASSERT_TRUE(CScriptObject::Load(in, loaded, nullptr));
        in.Close();
    }
    // The block is released with free as soon as reading is done. The checks that follow therefore
    // also need a loaded object that keeps nothing pointing into it.
    std::free(block);
    ASSERT_NE(loaded, nullptr);
    for (uint32_t word : {0u, 2u, 3u, 4u})
        EXPECT_EQ(loaded->ReadDataWord(word), mission->ReadDataWord(word)) << "word " << word;
    EXPECT_EQ(loaded->GetWaitCounter(), mission->GetWaitCounter());
    CScriptObject::Destroy(loaded);

    // The mission goes before the files and natives its script relies on, and the table is left
    // empty for the next test.
    CScriptObject::Destroy(mission);
    UnmountScriptFiles();
    UnregisterScriptNatives();
    ScriptNativeTable().Clear();
}

} // namespace eco_linker_test
