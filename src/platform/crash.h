// Faults that reach the top of a thread unhandled (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT and
// std::terminate) are handed to one crash filter, on an alternate signal stack, with the fault's code in the
// classic exception numbering and the registers of the faulting context. After the filter the system's own
// handling follows: the signal's default action ends the program.
#pragma once
#include <cstdint>

namespace plat {

struct CrashInfo {
    uint32_t code = 0;    // 0xC0000005 access violation, 0xC0000094 integer division by zero, ...
    int signal = 0;       // the signal, 0 for std::terminate
    uint64_t address = 0; // where the fault happened (the instruction pointer)
    uint64_t faultAddress = 0; // for memory faults, the address that could not be reached
    // x86-64 registers; on other machines only ip, sp and fp are filled.
    uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0, rbp = 0, rsp = 0, rip = 0;
    uint64_t cs = 0, ss = 0, flags = 0, ds = 0, es = 0, fs = 0, gs = 0;
};

using CrashFilterFunction = void (*)(const CrashInfo& info);

// Installs the handlers (once) and makes `filter` the one that receives faults; null removes it.
void SetCrashFilter(CrashFilterFunction filter);
// Gives the calling thread its alternate signal stack, so that a stack overflow can still be reported.
// SetCrashFilter does this for the thread that calls it.
void PrepareCrashStack();

// The exception code for a signal and its si_code.
uint32_t ExceptionCodeForSignal(int signal, int signalCode);

} // namespace plat
