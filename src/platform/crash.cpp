#include "platform/crash.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <mutex>
#include <pthread.h>
#include <setjmp.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kAltStackSize = 256 * 1024;

std::atomic<CrashHandler> g_handler{nullptr};
std::atomic<bool> g_installed{false};
std::atomic<pid_t> g_crashingThread{0};
CrashRecord g_record; // one crash at a time; too big for a small stack

struct AltStack
{
    void* memory = nullptr;
    ~AltStack()
    {
        if (!memory)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory, kAltStackSize);
    }
};
thread_local AltStack t_altStack;

thread_local sigjmp_buf* t_recovery = nullptr;
std::once_flag g_abortHandlerOnce;
std::atomic<bool> g_abortHandlerReady{false}; // spares every run the cost of call_once
// What SIGABRT did before a recovery point installed the handler without the crash hooks.
struct sigaction g_previousAbort
{
};

uint32_t ExceptionCodeFor(int signal, int code, uint64_t faultAddress, uint64_t stackPointer)
{
    switch (signal) {
    case SIGSEGV:
        // A fault close to the stack pointer is the stack running into its guard.
        if (faultAddress + 65536 >= stackPointer && faultAddress <= stackPointer + 65536 && stackPointer)
            return kCodeStackOverflow;
        return kCodeAccessViolation;
    case SIGBUS:
        return code == BUS_ADRALN ? kCodeDatatypeMisalignment : kCodeInPageError;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV:
            return kCodeIntDivideByZero;
        case FPE_INTOVF:
            return kCodeIntOverflow;
        case FPE_FLTDIV:
            return kCodeFltDivideByZero;
        case FPE_FLTOVF:
            return kCodeFltOverflow;
        case FPE_FLTUND:
            return kCodeFltUnderflow;
        case FPE_FLTRES:
            return kCodeFltInexactResult;
        default:
            return kCodeFltInvalidOperation;
        }
    case SIGILL:
        return (code == ILL_PRVOPC || code == ILL_PRVREG) ? kCodePrivilegedInstruction : kCodeIllegalInstruction;
    case SIGTRAP:
        return kCodeBreakpoint;
    default:
        return kCodeAbort;
    }
}

void FillRegisters(CrashRecord& record, const ucontext_t* context)
{
#if defined(__x86_64__)
    const greg_t* g = context->uc_mcontext.gregs;
    CrashRegisters& r = record.registers;
    r.rax = uint64_t(g[REG_RAX]);
    r.rbx = uint64_t(g[REG_RBX]);
    r.rcx = uint64_t(g[REG_RCX]);
    r.rdx = uint64_t(g[REG_RDX]);
    r.rsi = uint64_t(g[REG_RSI]);
    r.rdi = uint64_t(g[REG_RDI]);
    r.rbp = uint64_t(g[REG_RBP]);
    r.rsp = uint64_t(g[REG_RSP]);
    r.r8 = uint64_t(g[REG_R8]);
    r.r9 = uint64_t(g[REG_R9]);
    r.r10 = uint64_t(g[REG_R10]);
    r.r11 = uint64_t(g[REG_R11]);
    r.r12 = uint64_t(g[REG_R12]);
    r.r13 = uint64_t(g[REG_R13]);
    r.r14 = uint64_t(g[REG_R14]);
    r.r15 = uint64_t(g[REG_R15]);
    r.rip = uint64_t(g[REG_RIP]);
    r.eflags = uint64_t(g[REG_EFL]);
    uint64_t csgsfs = uint64_t(g[REG_CSGSFS]);
    r.cs = uint16_t(csgsfs);
    r.gs = uint16_t(csgsfs >> 16);
    r.fs = uint16_t(csgsfs >> 32);
    record.hasRegisters = true;
    record.instructionAddress = r.rip;
#else
    (void)record;
    (void)context;
#endif
}

// The backtrace from here, trimmed so that it starts at the crashing frame rather than in this file.
void FillBacktrace(CrashRecord& record)
{
    void* frames[80];
    int count = ::backtrace(frames, 80);
    int first = 0;
    for (int i = 0; i < count; ++i) {
        if (record.instructionAddress && uint64_t(frames[i]) == record.instructionAddress) {
            first = i;
            break;
        }
    }
    record.backtraceCount = 0;
    for (int i = first; i < count && record.backtraceCount < 64; ++i)
        record.backtrace[record.backtraceCount++] = frames[i];
}

// True for the first crash; a crash on another thread meanwhile waits for the first report to end the
// process, a crash inside the handler gets no second report.
bool EnterCrash()
{
    pid_t self = gettid();
    pid_t expected = 0;
    if (g_crashingThread.compare_exchange_strong(expected, self))
        return true;
    if (expected != self)
        for (int i = 0; i < 100; ++i)
            usleep(100000);
    return false;
}

void EndByDefaultAction(int signal)
{
    struct sigaction fallback
    {
    };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    // A fault raised by an instruction comes back when the handler returns; a sent one was raised above.
}

void OnSignal(int signal, siginfo_t* info, void* context)
{
    // glibc's abort() has reset its stage and released its lock before raising, so leaving the handler by a
    // jump is sound; the point's owner unblocks SIGABRT.
    if (signal == SIGABRT && t_recovery)
        siglongjmp(*t_recovery, 1);
    if (!g_installed.load()) {
        // Installed only for recovery points: hand the abort back to whatever was there before.
        sigaction(SIGABRT, &g_previousAbort, nullptr);
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, SIGABRT);
        pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
        raise(SIGABRT);
        return;
    }
    int savedErrno = errno;
    if (EnterCrash()) {
        CrashRecord& record = g_record;
        record = CrashRecord{};
        record.signal = signal;
        record.signalCode = info ? info->si_code : 0;
        record.faultAddress = info ? uint64_t(uintptr_t(info->si_addr)) : 0;
        if (context)
            FillRegisters(record, static_cast<const ucontext_t*>(context));
        record.exceptionCode = ExceptionCodeFor(signal, record.signalCode, record.faultAddress, record.registers.rsp);
        FillBacktrace(record);
        if (CrashHandler handler = g_handler.load())
            handler(record);
    }
    errno = savedErrno;
    EndByDefaultAction(signal);
}

void OnTerminate()
{
    t_recovery = nullptr; // terminate is a crash of the host, never something to recover from
    if (EnterCrash()) {
        CrashRecord& record = g_record;
        record = CrashRecord{};
        record.exceptionCode = kCodeAbort;
        if (std::exception_ptr current = std::current_exception()) {
            record.exceptionCode = kCodeCppException;
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& e) {
                std::strncpy(record.message, e.what(), sizeof record.message - 1);
            } catch (...) {
                std::strncpy(record.message, "an exception of unknown type", sizeof record.message - 1);
            }
        }
        ucontext_t context;
        if (getcontext(&context) == 0)
            FillRegisters(record, &context);
        record.faultAddress = record.instructionAddress;
        FillBacktrace(record);
        if (CrashHandler handler = g_handler.load())
            handler(record);
    }
    EndByDefaultAction(SIGABRT);
    std::_Exit(EXIT_FAILURE);
}

void InstallAbortHandlerOnce()
{
    if (g_abortHandlerReady.load(std::memory_order_acquire))
        return;
    std::call_once(g_abortHandlerOnce, [] {
        if (g_installed.load())
            return;
        struct sigaction action
        {
        };
        action.sa_sigaction = OnSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(SIGABRT, &action, &g_previousAbort);
    });
    g_abortHandlerReady.store(true, std::memory_order_release);
}

} // namespace

bool RunRecoveringFromAbort(void (*body)(void*), void* context)
{
    InstallAbortHandlerOnce();
    sigjmp_buf point;
    sigjmp_buf* const outer = t_recovery;
    // The signal mask is not saved: that would cost a system call on every run; SIGABRT is unblocked by hand.
    if (sigsetjmp(point, 0) != 0) {
        t_recovery = outer;
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, SIGABRT);
        pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
        return false;
    }
    t_recovery = &point;
    body(context);
    t_recovery = outer;
    return true;
}

AbortRecoveryPause::AbortRecoveryPause() : m_saved(t_recovery)
{
    t_recovery = nullptr;
}

AbortRecoveryPause::~AbortRecoveryPause()
{
    t_recovery = static_cast<sigjmp_buf*>(m_saved);
}

void PrepareThreadForCrashes()
{
    if (!g_installed.load() || t_altStack.memory)
        return;
    void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, kAltStackSize);
        return;
    }
    t_altStack.memory = memory;
}

void InstallCrashHooks()
{
    if (g_installed.exchange(true))
        return;
    // The first backtrace loads the unwinder; do it now rather than inside a signal handler.
    void* warm[4];
    ::backtrace(warm, 4);
    PrepareThreadForCrashes();
    for (int signal : kSignals) {
        struct sigaction action
        {
        };
        action.sa_sigaction = OnSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
    std::set_terminate(OnTerminate);
}

void SetCrashHandler(CrashHandler handler)
{
    g_handler.store(handler);
}

} // namespace plat
