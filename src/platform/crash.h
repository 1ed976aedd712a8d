// Last words of a crashing program. Once the hooks are installed, a fatal signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) or std::terminate fills a CrashRecord and calls the one crash handler; after the handler
// the process ends by the signal's default action (std::terminate ends by SIGABRT), so the system still sees
// the crash.
//
// Signal handlers run on an alternate stack, so a thread that overflowed its stack still gets its report.
// The alternate stack is per thread: the installing thread and every plat::Thread started after installation
// get one; other threads report everything but a stack overflow.
//
// The handler runs in a signal handler: it should stick to async-signal-safe work (open, write, close,
// formatting into its own buffers). A second crash while the handler runs ends the process at once.
//
// A thread may also run code under a recovery point for abort(): for a library that aborts on bad input it was
// fed, so that the input's owner fails instead of the whole process.
#pragma once
#include <cstdint>

namespace plat {

// Exception codes the crash report shows, as the program's reports have always named them.
constexpr uint32_t kCodeAccessViolation = 0xC0000005;
constexpr uint32_t kCodeInPageError = 0xC0000006;
constexpr uint32_t kCodeDatatypeMisalignment = 0x80000002;
constexpr uint32_t kCodeBreakpoint = 0x80000003;
constexpr uint32_t kCodeIllegalInstruction = 0xC000001D;
constexpr uint32_t kCodePrivilegedInstruction = 0xC0000096;
constexpr uint32_t kCodeIntDivideByZero = 0xC0000094;
constexpr uint32_t kCodeIntOverflow = 0xC0000095;
constexpr uint32_t kCodeFltDivideByZero = 0xC000008E;
constexpr uint32_t kCodeFltInexactResult = 0xC000008F;
constexpr uint32_t kCodeFltInvalidOperation = 0xC0000090;
constexpr uint32_t kCodeFltOverflow = 0xC0000091;
constexpr uint32_t kCodeFltUnderflow = 0xC0000093;
constexpr uint32_t kCodeStackOverflow = 0xC00000FD;
constexpr uint32_t kCodeAbort = 0x40000015;        // abort(): a fatal application exit
constexpr uint32_t kCodeCppException = 0xE06D7363; // std::terminate with an exception in flight

struct CrashRegisters
{
    uint64_t rax, rbx, rcx, rdx, rsi, rdi, rbp, rsp;
    uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
    uint64_t rip, eflags;
    uint16_t cs, fs, gs;
};

struct CrashRecord
{
    int signal = 0;     // 0 for std::terminate
    int signalCode = 0; // si_code of the signal
    uint32_t exceptionCode = 0;
    uint64_t faultAddress = 0; // the address the signal names (the data address of a memory fault)
    uint64_t instructionAddress = 0;
    bool hasRegisters = false;
    CrashRegisters registers{};
    // Return addresses, innermost first, starting at the faulting instruction where it could be found.
    void* backtrace[64] = {};
    int backtraceCount = 0;
    char message[256] = {}; // std::terminate: what() of the exception in flight, when there is one
};

using CrashHandler = void (*)(const CrashRecord& record);

// Installs the signal and terminate hooks (once; later calls do nothing) and gives the calling thread its
// alternate stack.
void InstallCrashHooks();
// The handler to call; nullptr calls none. May be set before or after InstallCrashHooks.
void SetCrashHandler(CrashHandler handler);
// Gives the calling thread its alternate signal stack when the hooks are installed (plat::Thread does this).
void PrepareThreadForCrashes();

// Runs body(context) under a recovery point of this thread: when body aborts, control comes back here at once and
// the answer is false; otherwise true. Nothing body's frames own is cleaned up after an abort, and whatever state
// they were changing is left half done, so body must be a thin call into code whose state the caller then drops.
// Points nest; an abort reaches the innermost one. Without a point (or under a pause) abort() behaves as it always
// did: the crash handler when the hooks are installed, then the default action.
bool RunRecoveringFromAbort(void (*body)(void*), void* context);

// Hides this thread's recovery point while it lives: host code called from inside a recovered body (a callback)
// must never be abandoned halfway, so an abort there ends the process as usual.
class AbortRecoveryPause
{
public:
    AbortRecoveryPause();
    ~AbortRecoveryPause();
    AbortRecoveryPause(const AbortRecoveryPause&) = delete;
    AbortRecoveryPause& operator=(const AbortRecoveryPause&) = delete;

private:
    void* m_saved;
};

} // namespace plat
