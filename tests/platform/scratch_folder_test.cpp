// Every test program keeps its temporary files in a folder of its own that goes when it ends: this program runs
// itself as a child, with a fresh temporary folder, on the hidden cases below, and that folder must be as empty
// afterwards as before, however the child's test ended.
#include "fixtures/child_process.h"
#include "fixtures/scratch_folder.h"
#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace scratch_folder_test {

// What a test leaves when nothing removes it: a folder and a file below the temporary folder.
void LeaveFiles(const std::string& what)
{
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / ("left_" + what);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "file.txt") << what;
    std::ofstream(std::filesystem::temp_directory_path() / ("left_" + what + ".txt")) << what;
}

TEST(ScratchFolderChild, DISABLED_Passes)
{
    LeaveFiles("passed");
}

TEST(ScratchFolderChild, DISABLED_Fails)
{
    LeaveFiles("failed");
    ADD_FAILURE() << "as meant";
}

TEST(ScratchFolderChild, DISABLED_DeathTestChildrenDie)
{
    for (const char* style : {"fast", "threadsafe"}) {
        GTEST_FLAG_SET(death_test_style, style);
        EXPECT_DEATH(
            {
                LeaveFiles(std::string("dying_") + style + "_" + std::to_string(::getpid()));
                std::abort();
            },
            "");
    }
}

#if defined(__SANITIZE_ADDRESS__)
TEST(ScratchFolderChild, DISABLED_SanitizerEndsTheProgram)
{
    LeaveFiles("sanitized");
    volatile int index = 4;
    int* numbers = new int[4];
    numbers[index] = 1; // the sanitizer's report ends the program here
    delete[] numbers;
}
#endif

std::string ThisProgram()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

TEST(ScratchFolder, TheTestsTemporaryFilesGoWithTheProgramHoweverItsTestsEnd)
{
    struct Case
    {
        const char* test;
        int exitCode;
    };
    std::vector<Case> cases = {{"Passes", 0}, {"Fails", 1}, {"DeathTestChildrenDie", 0}};
#if defined(__SANITIZE_ADDRESS__)
    cases.push_back({"SanitizerEndsTheProgram", 1});
#endif
    const std::string program = ThisProgram();
    ASSERT_FALSE(program.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test);
        TempFolder outer;
        ChildProcess child;
        // The child is a program of its own, not a child of this one's folder.
        ASSERT_TRUE(child.Start({program, "--gtest_also_run_disabled_tests",
                                 std::string("--gtest_filter=ScratchFolderChild.DISABLED_") + c.test},
                                {"TMPDIR=" + outer.path(), "TEST_TMPDIR=" + outer.path(), "VANTREL_TEST_SCRATCH=",
                                 "GTEST_SHUFFLE=0", "ASAN_OPTIONS=detect_leaks=0"},
                                testing::TempDir() + "child_output.txt"));
        EXPECT_EQ(child.Wait(120000), c.exitCode) << child.Output();
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(outer.path()))
            left.push_back(entry.path().string());
        EXPECT_EQ(left, std::vector<std::string>{}) << child.Output();
    }
}

TEST(ScratchFolder, IsThisProcessesOwnBelowTheTemporaryFolder)
{
    const std::string& folder = TestScratchFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(testing::TempDir(), folder);
    EXPECT_EQ(std::filesystem::temp_directory_path().string() + "/", folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

} // namespace scratch_folder_test
