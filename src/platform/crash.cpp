#include "platform/crash.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <ucontext.h>

namespace plat {

namespace {

std::atomic<CrashFilterFunction> g_filter{nullptr};
std::atomic<bool> g_inFilter{false};
bool g_installed = false;
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};

void RunFilter(const CrashInfo& info)
{
    CrashFilterFunction filter = g_filter.load();
    // A fault inside the filter, or a second one while a report is written, goes straight to the system.
    if (filter && !g_inFilter.exchange(true)) {
        filter(info);
        g_inFilter.store(false);
    }
}

void FillRegisters(const ucontext_t* context, CrashInfo& info)
{
#if defined(__x86_64__)
    const greg_t* r = context->uc_mcontext.gregs;
    info.rax = static_cast<uint64_t>(r[REG_RAX]);
    info.rbx = static_cast<uint64_t>(r[REG_RBX]);
    info.rcx = static_cast<uint64_t>(r[REG_RCX]);
    info.rdx = static_cast<uint64_t>(r[REG_RDX]);
    info.rsi = static_cast<uint64_t>(r[REG_RSI]);
    info.rdi = static_cast<uint64_t>(r[REG_RDI]);
    info.rbp = static_cast<uint64_t>(r[REG_RBP]);
    info.rsp = static_cast<uint64_t>(r[REG_RSP]);
    info.rip = static_cast<uint64_t>(r[REG_RIP]);
    info.flags = static_cast<uint64_t>(r[REG_EFL]);
    // cs, gs and fs share one word: 16 bits each from the low end.
    uint64_t segments = static_cast<uint64_t>(r[REG_CSGSFS]);
    info.cs = segments & 0xFFFF;
    info.gs = (segments >> 16) & 0xFFFF;
    info.fs = (segments >> 32) & 0xFFFF;
#elif defined(__aarch64__)
    info.rip = context->uc_mcontext.pc;
    info.rsp = context->uc_mcontext.sp;
    info.rbp = context->uc_mcontext.regs[29];
#else
    (void)context;
#endif
    info.address = info.rip;
}

void OnSignal(int signal, siginfo_t* si, void* context)
{
    CrashInfo info;
    info.signal = signal;
    info.code = ExceptionCodeForSignal(signal, si ? si->si_code : 0);
    info.faultAddress = si ? reinterpret_cast<uintptr_t>(si->si_addr) : 0;
    if (context)
        FillRegisters(static_cast<const ucontext_t*>(context), info);
    // A write just below the stack pointer that fails is the stack running out.
    if (signal == SIGSEGV && info.rsp != 0 && info.faultAddress < info.rsp && info.rsp - info.faultAddress < 65536)
        info.code = 0xC00000FD;
    RunFilter(info);
    // The default action follows: for a fault the instruction runs again and ends the program; a signal sent
    // by someone is sent again.
    std::signal(signal, SIG_DFL);
    if (!si || si->si_code <= 0 || signal == SIGABRT || signal == SIGTRAP)
        raise(signal);
}

void OnTerminate()
{
    CrashInfo info;
    info.code = 0xE06D7363; // an exception of the language itself
    info.rbp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    info.rip = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    info.address = info.rip;
    RunFilter(info);
    // abort would report the same end once more.
    g_filter.store(nullptr);
    std::abort();
}

} // namespace

uint32_t ExceptionCodeForSignal(int signal, int signalCode)
{
    switch (signal) {
    case SIGSEGV: return 0xC0000005;
    case SIGBUS: return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGILL: return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
    case SIGTRAP: return signalCode == TRAP_TRACE ? 0x80000004 : 0x80000003;
    case SIGABRT: return 0x40000015; // the program ended itself
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV: return 0xC0000094;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTSUB: return 0xC000008C;
        default: return 0xC0000090;
        }
    default: return 0;
    }
}

void PrepareCrashStack()
{
    // One stack per thread, kept for the thread's life.
    thread_local void* stack = nullptr;
    if (stack)
        return;
    const size_t size = 64 * 1024;
    stack = std::malloc(size);
    if (!stack)
        return;
    stack_t alt = {};
    alt.ss_sp = stack;
    alt.ss_size = size;
    sigaltstack(&alt, nullptr);
}

void SetCrashFilter(CrashFilterFunction filter)
{
    g_filter.store(filter);
    if (g_installed || !filter)
        return;
    g_installed = true;
    PrepareCrashStack();
    struct sigaction action = {};
    action.sa_sigaction = &OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(&OnTerminate);
}

} // namespace plat
