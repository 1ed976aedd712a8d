/*
 * Exercises the threading layer: semaphores, events, waiting on several objects at once, threads
 * with their priorities, and the lock that admits one program instance. Timeouts are in
 * milliseconds, and a timeout of 0 polls without blocking. Semaphores, events and threads can all
 * be passed to WaitForAny, which answers with an index into its list. The tests that start threads
 * join them before their locals go out of scope, since the thread bodies capture those locals by
 * reference.
 */
#include "platform/thread.h"

#include "fixtures/scratch_folder.h"
#include "platform/clock.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The division rounds down, so a result of 30 means that at least 30 full milliseconds have
// passed.
uint64_t ElapsedMs(uint64_t startNs)
{
    return (plat::MonotonicNanoseconds() - startNs) / 1000000;
}

} // namespace

TEST(Semaphore, CountsUpToItsMaximum)
{
    // Starts at 1 with a maximum of 2. The first release makes it 2, the next is refused but still
    // reports the count, and two waits bring it down to 0.
    plat::Semaphore sem(1, 2);
    int32_t previous = -1;
    EXPECT_TRUE(sem.Release(1, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(sem.Release(1, &previous)); // would pass the maximum: nothing changes
    EXPECT_EQ(previous, 2);
    // A release of zero units is refused even though it would not pass the maximum.
    EXPECT_FALSE(sem.Release(0));
    EXPECT_EQ(sem.Count(), 2);
    EXPECT_TRUE(sem.Wait(0));
    EXPECT_TRUE(sem.Wait(0));
    EXPECT_FALSE(sem.Wait(0));
    uint64_t start = plat::MonotonicNanoseconds();
    EXPECT_FALSE(sem.Wait(30));
    EXPECT_GE(ElapsedMs(start), 30u);
    EXPECT_TRUE(sem.Release(2));
    EXPECT_EQ(sem.Count(), 2);
}

TEST(Event, ManualStaysSetAutoLetsOneThrough)
{
    // The first argument selects manual reset, the second the initial state. A manual event
    // survives a successful wait until Reset, while an automatic one is cleared by the wait that
    // it lets through.
    plat::Event manual(true, true);
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));
    EXPECT_FALSE(manual.IsSet());

    plat::Event automatic(false, false);
    EXPECT_FALSE(automatic.Wait(0));
    automatic.Set();
    EXPECT_TRUE(automatic.IsSet()); // looking doesn't take it
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));
}

TEST(WaitForAny, TakesOnlyTheFirstSignalledObject)
{
    plat::Semaphore a(0, 1), b(1, 1);
    plat::Event stop(true, true);
    // The answer is the position in the list. Here a is at 0, so b is taken at index 1 and drops
    // to 0; stop, though also set, is not looked at until the next call.
    EXPECT_EQ(plat::WaitForAny({&a, &b, &stop}, 0), 1);
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(plat::WaitForAny({&a, &b, &stop}, 0), 2);
    stop.Reset();
    EXPECT_EQ(plat::WaitForAny({&a, &b, &stop}, 10), plat::kWaitTimeout);

    // Another thread's signal wakes the waiter.
    plat::Thread setter;
    ASSERT_TRUE(setter.Start([&] {
        plat::SleepMs(20);
        stop.Set();
    }));
    // The list is shorter now, so stop is at index 1.
    EXPECT_EQ(plat::WaitForAny({&a, &stop}, plat::kInfinite), 1);
    EXPECT_TRUE(setter.Wait());
}

TEST(WaitForAny, FrameAndTickThreadsTakeTurnsUntilStopped)
{
    // Two threads share state under a one-unit semaphore; the worker also waits on a stop event.
    plat::Semaphore frame(1, 1);
    plat::Event stop(true, false);
    // A plain int on purpose: it is touched only while holding frame, or after the worker has
    // ended.
    int shared = 0;
    std::atomic<int> ticks{0};
    plat::Thread worker;
    ASSERT_TRUE(worker.Start(
        [&] {
            for (;;) {
                // Index 1 means stop came without the semaphore, so there is nothing to release on
                // this path.
                if (plat::WaitForAny({&frame, &stop}, plat::kInfinite) == 1)
                    return;
                // Index 0 is preferred when both are signalled, so a worker that keeps getting the
                // semaphore would not learn of the stop from the wait alone. It owns the unit here
                // and must give it back before leaving.
                if (stop.IsSet()) { // the semaphore wins while both are signalled
                    frame.Release();
                    return;
                }
                int seen = shared;
                shared = seen + 1;
                ++ticks;
                frame.Release();
            }
        },
        "tick"));
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(frame.Wait(1000));
        int seen = shared;
        shared = seen + 1;
        frame.Release();
    }
    // The 200 turns above may finish before the worker has had many, so stop is held back until it
    // has had at least ten.
    while (ticks.load() < 10)
        plat::SleepMs(1);
    stop.Set();
    EXPECT_TRUE(worker.Wait(5000));
    EXPECT_FALSE(worker.IsRunning());
    // A lost update would make the sum fall short: with 10 ticks it must be 210.
    EXPECT_EQ(shared, 200 + ticks.load());
}

TEST(Thread, WaitTimesOutWhileRunningAndReportsItsEnd)
{
    plat::Event release(true, false);
    std::atomic<bool> sawItself{false};
    std::atomic<uint64_t> innerId{0};
    plat::Thread thread;
    EXPECT_TRUE(thread.Wait(0)); // never started: nothing to wait for
    ASSERT_TRUE(thread.Start([&] {
        sawItself = thread.IsCurrent();
        innerId = plat::CurrentThreadId();
        // Keeps the thread alive, so that the checks below see it running until release is set.
        release.Wait();
    }));
    EXPECT_FALSE(thread.Start([] {})); // still running
    EXPECT_NE(thread.Id(), 0u);
    EXPECT_NE(thread.Id(), plat::CurrentThreadId());
    EXPECT_FALSE(thread.IsCurrent());
    EXPECT_FALSE(thread.Wait(20));
    EXPECT_TRUE(thread.IsRunning());
    release.Set();
    // A thread counts as signalled once it has ended, and stays so: the wait after this one
    // succeeds as well.
    EXPECT_EQ(plat::WaitForAny({&thread}, 5000), 0);
    EXPECT_TRUE(thread.Wait(0));
    EXPECT_TRUE(sawItself.load());
    EXPECT_EQ(innerId.load(), thread.Id());
    EXPECT_TRUE(thread.Start([] {})); // can run again
    EXPECT_TRUE(thread.Wait());
}

TEST(Thread, PrioritiesAreBestEffort)
{
    plat::Thread thread;
    std::atomic<bool> lowered{false};
    std::atomic<int> after{0};
    // Priorities are changed inside a separate thread, so the thread that runs the tests keeps its
    // own.
    ASSERT_TRUE(thread.Start([&] {
        EXPECT_EQ(plat::GetCurrentThreadPriority(), plat::ThreadPriority::Normal);
        lowered = plat::SetCurrentThreadPriority(plat::ThreadPriority::Lowest);
        after = int(plat::GetCurrentThreadPriority());
        // Read after the lowering, so old is Lowest, and the restore at the end goes back to that
        // and not to Normal.
        plat::ThreadPriority old = plat::GetCurrentThreadPriority();
        if (plat::SetCurrentThreadPriority(plat::ThreadPriority::TimeCritical)) { // needs rights
            EXPECT_EQ(plat::GetCurrentThreadPriority(), plat::ThreadPriority::TimeCritical);
        }
        plat::SetCurrentThreadPriority(old);
    }));
    EXPECT_TRUE(thread.Wait());
    EXPECT_TRUE(lowered.load()); // lowering is always allowed
    EXPECT_EQ(after.load(), int(plat::ThreadPriority::Lowest));
    EXPECT_FALSE(thread.SetPriority(plat::ThreadPriority::Highest)); // ended
}

TEST(InstanceLock, OnlyOneHolderAtATime)
{
    // Without a runtime folder the lock files land in the system's temporary folder, where nothing would remove
    // them after a failure: the test's own folder stands in for it.
    const char* outer = std::getenv("XDG_RUNTIME_DIR");
    // Puts the variable back even when an ASSERT returns early. had tells an unset variable from
    // one set to an empty string.
    struct Restore
    {
        bool had;
        std::string value;
        ~Restore() { had ? setenv("XDG_RUNTIME_DIR", value.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR"); }
    } restore{outer != nullptr, outer ? outer : ""};
    setenv("XDG_RUNTIME_DIR", TestScratchFolder().c_str(), 1);
    // The process id keeps parallel runs apart, and the "/../" would lead out of the lock folder
    // if the name went into the path unchanged.
    const std::string name = "test lock " + std::to_string(getpid()) + "/../x";
    std::string path = plat::InstanceLock::LockPath(name);
    EXPECT_EQ(path.find("/../"), std::string::npos) << path;
    EXPECT_EQ(path.rfind(TestScratchFolder(), 0), 0u) << path;

    plat::InstanceLock first, second;
    ASSERT_TRUE(first.Acquire(name));
    EXPECT_TRUE(first.IsHeld());
    // The lock excludes a second holder within the same process too, not just other processes.
    EXPECT_FALSE(second.Acquire(name));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        plat::InstanceLock other;
        // The child answers through its exit code, 0 when it was refused. _exit skips destructors
        // and exit handlers, so the child does not run the cleanup that belongs to the parent.
        _exit(other.Acquire(name) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process took the lock";

    first.Release();
    EXPECT_TRUE(second.Acquire(name));
    // Different names are independent: second holds the original name while first takes another.
    EXPECT_TRUE(first.Acquire("another " + name));
    second.Release();
    first.Release();
    ::unlink(path.c_str());
    ::unlink(plat::InstanceLock::LockPath("another " + name).c_str());
}
