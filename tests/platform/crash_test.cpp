/*
 * Crashes child processes on purpose and checks from the parent what the crash handler recorded
 * and how the child ended. CrashInChild forks, installs the hooks in the child and brings the
 * CrashRecord back through a pipe, whose write end the handler finds in g_reportFd. Other tests
 * let an abort return to a recovery point; RecoverInChild sums up its checks in an exit code,
 * since a failed expectation inside the child would not reach the parent's results.
 */
#include "platform/crash.h"

#include "platform/thread.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A global because the handler receives only the record; set in the child after the fork, so the
// parent's copy stays -1.
int g_reportFd = -1;

void ReportToParent(const plat::CrashRecord& record)
{
    // write may be called from a signal handler, and raw bytes are enough because both ends are
    // the same program.
    [[maybe_unused]] ssize_t n = write(g_reportFd, &record, sizeof record);
}

struct Outcome
{
    bool handlerRan = false;
    plat::CrashRecord record;
    int endSignal = 0; // 0: the child did not die by a signal
};

// Runs crash() in a child with the hooks installed and brings back what the handler saw and how the child ended.
Outcome CrashInChild(void (*crash)(), bool onThread = false)
{
    Outcome outcome;
    int fds[2];
    if (pipe(fds) != 0)
        return outcome;
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        g_reportFd = fds[1];
        plat::SetCrashHandler(ReportToParent);
        plat::InstallCrashHooks();
        if (onThread) {
            plat::Thread thread;
            thread.Start(crash, "crasher");
            thread.Wait();
        } else {
            crash();
        }
        // Reached only when crash() returned. _exit keeps the child from running the exit handlers
        // and flushing the buffers it inherited from the test program.
        _exit(0);
    }
    // Without this the parent's own write end would keep the pipe open, and the read below would
    // wait forever for a child that died without reporting.
    close(fds[1]);
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&outcome.record);
    // A pipe may deliver the record in pieces. End of file or an error stops the loop, and a
    // partial record then counts as the handler not having run.
    while (got < sizeof outcome.record) {
        ssize_t n = read(fds[0], bytes + got, sizeof outcome.record - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(fds[0]);
    outcome.handlerRan = got == sizeof outcome.record;
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        outcome.endSignal = WTERMSIG(status);
    return outcome;
}

volatile uintptr_t g_lowAddress = 0x10; // through a variable, so the compiler sees no constant bad pointer

void WriteToLowAddress()
{
    *reinterpret_cast<volatile int*>(g_lowAddress) = 1;
}

void DivideByZero()
{
    int a = 1, b = 0;
    // cltd extends eax into edx, and idivl by zero then raises the processor's divide error, which
    // arrives as SIGFPE. In plain C++ the division would be undefined and the compiler could drop
    // it.
    asm volatile("cltd\n\tidivl %1" : "+a"(a) : "r"(b) : "edx");
}

void IllegalInstruction()
{
    asm volatile("ud2");
}

void Abort()
{
    std::abort();
}

volatile int g_depthLimit = 0; // 0: no limit, which the compiler cannot know

[[gnu::noinline]] int Recurse(int depth)
{
    if (g_depthLimit && depth >= g_depthLimit)
        return 0;
    // A volatile page in every frame makes the stack run out quickly and keeps the frame from
    // being optimised away.
    volatile char block[4096];
    block[0] = char(depth);
    // Adding after the call keeps this from being a tail call, which could become a loop that uses
    // no stack.
    return Recurse(depth + 1) + block[0];
}

void OverflowStack()
{
    Recurse(0);
}

void TerminateWithException()
{
    try {
        throw std::runtime_error("boom at the end");
    } catch (...) {
        // Called inside the catch block, so the exception is still the current one when the
        // terminate handler looks for its message.
        std::terminate();
    }
}

} // namespace

TEST(Crash, HandlerSeesTheSignalAndTheProcessStillDies)
{
    struct Case
    {
        const char* name;
        void (*crash)();
        int signal;
        uint32_t code;
    } cases[] = {
        {"low address write", WriteToLowAddress, SIGSEGV, plat::kCodeAccessViolation},
        {"integer divide by zero", DivideByZero, SIGFPE, plat::kCodeIntDivideByZero},
        {"illegal instruction", IllegalInstruction, SIGILL, plat::kCodeIllegalInstruction},
        {"abort", Abort, SIGABRT, plat::kCodeAbort},
        {"stack overflow", OverflowStack, SIGSEGV, plat::kCodeStackOverflow},
    };
    for (const Case& c : cases) {
        Outcome o = CrashInChild(c.crash);
        ASSERT_TRUE(o.handlerRan) << c.name;
        EXPECT_EQ(o.record.signal, c.signal) << c.name;
        EXPECT_EQ(o.record.exceptionCode, c.code) << c.name;
        EXPECT_EQ(o.endSignal, c.signal) << c.name;
        EXPECT_TRUE(o.record.hasRegisters) << c.name;
        EXPECT_NE(o.record.registers.rip, 0u) << c.name;
        EXPECT_NE(o.record.registers.rsp, 0u) << c.name;
        EXPECT_GT(o.record.backtraceCount, 0) << c.name;
        if (c.signal != SIGABRT) { // a fault's trace starts at the faulting instruction
            EXPECT_EQ(uint64_t(o.record.backtrace[0]), o.record.registers.rip) << c.name;
        }
    }
}

TEST(Crash, FaultAddressIsTheAddressTouched)
{
    Outcome o = CrashInChild(WriteToLowAddress);
    ASSERT_TRUE(o.handlerRan);
    EXPECT_EQ(o.record.faultAddress, 0x10u);
    o = CrashInChild(IllegalInstruction);
    ASSERT_TRUE(o.handlerRan);
    // For an illegal instruction the kernel gives the instruction's own address as the fault
    // address, hence the comparison with rip.
    EXPECT_EQ(o.record.faultAddress, o.record.registers.rip);
}

TEST(Crash, ThreadsStartedLaterAreCoveredToo)
{
    // A handler can run after a stack overflow only on an alternate stack, and each thread needs
    // its own, so the thread started after the hooks must have one too.
    Outcome o = CrashInChild(OverflowStack, true);
    ASSERT_TRUE(o.handlerRan);
    EXPECT_EQ(o.record.exceptionCode, plat::kCodeStackOverflow);
    EXPECT_EQ(o.endSignal, SIGSEGV);
}

TEST(Crash, TerminateReportsTheExceptionInFlight)
{
    Outcome o = CrashInChild(TerminateWithException);
    ASSERT_TRUE(o.handlerRan);
    // The report comes from the terminate path and not from a signal, so the signal is 0, though
    // the process still ends by SIGABRT.
    EXPECT_EQ(o.record.signal, 0);
    EXPECT_EQ(o.record.exceptionCode, plat::kCodeCppException);
    EXPECT_STREQ(o.record.message, "boom at the end");
    EXPECT_EQ(o.endSignal, SIGABRT);
    EXPECT_GT(o.record.backtraceCount, 0);
}

namespace {

void AbortBody(void*)
{
    std::abort();
}

void CountBody(void* context)
{
    ++*static_cast<int*>(context);
}

// Points nest: an abort inside an inner point ends only the inner body.
void NestedBody(void* context)
{
    // The inner abort makes this false, so 1 is added and the count goes from 1 to 2 in
    // RecoverInChild; a wrong true would make it 101.
    const bool inner = plat::RunRecoveringFromAbort(AbortBody, nullptr);
    *static_cast<int*>(context) += inner ? 100 : 1;
}

// Exit code 7 when every abort came back to its point, the process surviving each.
int RecoverInChild(bool installHooks)
{
    pid_t child = fork();
    if (child == 0) {
        if (installHooks) {
            g_reportFd = -1;
            plat::SetCrashHandler(ReportToParent);
            plat::InstallCrashHooks();
        }
        int count = 0;
        bool ok = !plat::RunRecoveringFromAbort(AbortBody, nullptr);
        ok = ok && !plat::RunRecoveringFromAbort(AbortBody, nullptr); // SIGABRT was unblocked again
        ok = ok && plat::RunRecoveringFromAbort(CountBody, &count) && count == 1;
        ok = ok && plat::RunRecoveringFromAbort(NestedBody, &count) && count == 2;
        _exit(ok ? 7 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives a negative number, so it cannot be mistaken for an exit
    // code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

void AbortWhilePaused(void*)
{
    // While this object lives, an abort passes over the enclosing recovery point and crashes the
    // process.
    plat::AbortRecoveryPause pause;
    std::abort();
}

void AbortUnderPause()
{
    plat::RunRecoveringFromAbort(AbortWhilePaused, nullptr);
}

void AbortAfterARecovery()
{
    // Uses up one recovery first, so the abort below shows that a finished point no longer catches
    // anything.
    plat::RunRecoveringFromAbort(AbortBody, nullptr);
    std::abort();
}

} // namespace

TEST(Crash, AbortUnderARecoveryPointReturnsToIt)
{
    EXPECT_EQ(RecoverInChild(true), 7);
    EXPECT_EQ(RecoverInChild(false), 7);
}

TEST(Crash, AbortOutsideARecoveryPointOrUnderAPauseStillCrashes)
{
    for (void (*crash)() : {AbortUnderPause, AbortAfterARecovery}) {
        Outcome o = CrashInChild(crash);
        EXPECT_TRUE(o.handlerRan);
        EXPECT_EQ(o.record.exceptionCode, plat::kCodeAbort);
        EXPECT_EQ(o.endSignal, SIGABRT);
    }
    // Without the hooks the recovery handler hands an abort with no point to the default action.
    pid_t child = fork();
    // Forked by hand because CrashInChild would install the hooks. If the abort came back, the
    // exit code 0 would fail the check for SIGABRT.
    if (child == 0) {
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        AbortAfterARecovery();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
}
