// Work done by a copy of the process: its answer comes back, nothing it changes reaches this process, and a copy
// that crashes or hangs costs only its own work.
#include "platform/process_copy.h"

#include "platform/file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <functional>
#include <thread>

namespace process_copy_test {

// Set to 2 inside the copy and expected to stay 1 here.
int shared = 1;

TEST(ProcessCopy, TheAnswerComesBackAndTheCopysChangesStayInTheCopy)
{
    // The last case answers with 100 bytes more than kMaxAnswer: the surplus is cut off, yet the
    // copy still counts as completed. An empty answer is a success too.
    struct Case
    {
        std::string answer;
        std::size_t expected;
    } cases[] = {
        {"written", 7},
        {"", 0},
        {std::string(plat::ProcessCopy::kMaxAnswer + 100, 'x'), plat::ProcessCopy::kMaxAnswer},
    };
    for (const Case& c : cases) {
        plat::ProcessCopy copy;
        shared = 1;
        ASSERT_TRUE(copy.Start(
            [&c] {
                shared = 2;
                return c.answer;
            },
            10));
        EXPECT_TRUE(copy.Started());
        EXPECT_TRUE(copy.Finish(true));
        EXPECT_FALSE(copy.Started());
        EXPECT_TRUE(copy.Completed()) << copy.Failure();
        EXPECT_EQ(copy.Answer(), c.answer.substr(0, c.expected));
        EXPECT_EQ(shared, 1) << "the copy's memory is its own";
    }
}

TEST(ProcessCopy, AnswersOnlyOnceTheCopyHasEndedAndRunsOneCopyAtATime)
{
    plat::ProcessCopy copy;
    ASSERT_TRUE(copy.Start(
        [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return std::string("late");
        },
        10));
    // Finish(false) only looks and returns at once, while Finish(true) waits. The 300 ms sleep
    // keeps the copy busy through this check and the next.
    EXPECT_FALSE(copy.Finish(false)) << "still working";
    // The refused second start must leave the first copy alone, which the answer "late" shows
    // below.
    EXPECT_FALSE(copy.Start([] { return std::string("second"); }, 10));
    EXPECT_TRUE(copy.Finish(true));
    EXPECT_EQ(copy.Answer(), "late");
    EXPECT_TRUE(copy.Finish(false)) << "nothing left to wait for";
}

TEST(ProcessCopy, ACopyThatCrashesOrHangsEndsAloneAndSaysHow)
{
    const auto start = std::chrono::steady_clock::now();
    // On Linux signal 11 is SIGSEGV, 6 is SIGABRT and 14 is SIGALRM, the last ending the copy that
    // outstays its time limit. An exception leaving the work becomes exit status 2 instead of
    // spreading further.
    struct Case
    {
        std::function<std::string()> work;
        const char* failure;
    } cases[] = {
        {[] {
             std::raise(SIGSEGV);
             return std::string("after");
         },
         "ended by signal 11"},
        {[] {
             std::abort();
             return std::string("after");
         },
         "ended by signal 6"},
        {[] {
             std::this_thread::sleep_for(std::chrono::seconds(30));
             return std::string("after");
         },
         "ended by signal 14"},
        {[]() -> std::string { throw 1; }, "ended with status 2"},
    };
    for (const Case& c : cases) {
        plat::ProcessCopy copy;
        // The limit of 1 is what cuts short the 30 s sleep; the other copies end by themselves
        // long before it.
        ASSERT_TRUE(copy.Start(c.work, 1));
        EXPECT_TRUE(copy.Finish(true));
        EXPECT_FALSE(copy.Completed());
        EXPECT_EQ(copy.Failure(), c.failure);
        EXPECT_EQ(copy.Answer(), "");
    }
    // 20 s lies below the 30 s sleep, so waiting for the hung copy to wake up would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "the hung copy was ended";
}

// What a copy writes is not lost when its owner goes first: the owner waits for it.
TEST(ProcessCopy, AnOwnerThatEndsWaitsForItsCopy)
{
    TempFolder folder;
    const std::string path = folder / "written";
    {
        // There is no call to Finish: the end of this block destroys the owner, and that alone has
        // to wait.
        plat::ProcessCopy copy;
        ASSERT_TRUE(copy.Start(
            [&path] {
                // Keeps the copy from having written its file before the owner is destroyed;
                // without the wait the file would still be missing at the check below.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                plat::File file;
                const bool ok = file.Open(path, plat::OpenMode::Write) && file.Write("x", 1) == 1;
                return std::string(ok ? "1" : "0");
            },
            10));
    }
    EXPECT_TRUE(plat::FileExists(path));
}

} // namespace process_copy_test
