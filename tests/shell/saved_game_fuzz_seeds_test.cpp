// Writes the saved-game fuzz target's corpus entry of a whole session: op 2 and the body of a real save of two
// sides, so that libFuzzer changes the saved object graph field by field. Disabled in normal runs; regenerate
// after a change of the save format with
//   VANTREL_SEED_DIR=tests/fuzz/corpus build/dev/tests/shell/test_shell --gtest_also_run_disabled_tests
//   --gtest_filter='SavedGameFuzzSeeds.*'
#include "foundation/file_system.h"
#include "fuzz/saved_game_fuzz_world.h"
#include "platform/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace saved_game_fuzz_seeds_test {

TEST(SavedGameFuzzSeeds, DISABLED_TwoSidedSession)
{
    const char* root = std::getenv("VANTREL_SEED_DIR");
    ASSERT_NE(root, nullptr) << "set VANTREL_SEED_DIR";
    // The level and terrain the save names, written where the file system takes them in, gone afterwards.
    const std::string scratch = testing::TempDir() + "vantrel_saved_game_seeds_" + std::to_string(::getpid());
    ASSERT_TRUE(plat::CreateFolder(scratch));
    std::string folder = "Z:" + scratch + "/";
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    CFileSystem::Global().SetOutputFolder(folder);
    ASSERT_TRUE(InstallSavedGameFuzzTypes());
    ASSERT_TRUE(WriteSavedGameFuzzFiles());
    std::vector<uint8_t> entry{2};
    const std::vector<uint8_t> body = SaveSavedGameFuzzSession();
    entry.insert(entry.end(), body.begin(), body.end());
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);

    const auto target = std::filesystem::path(root) / "saved_game_load";
    std::filesystem::create_directories(target);
    std::ofstream(target / "two_sided_session.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(entry.data()), std::streamsize(entry.size()));
}

} // namespace saved_game_fuzz_seeds_test
