/*
 * Fills a zeroed record from CPUID on x86 and leaves it zeroed elsewhere; the SSE probe is
 * independent of it, its answer fixed at compile time.
 */
#include "platform/cpu.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace plat {

CpuIdWords ReadCpuId()
{
    CpuIdWords words;
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid_max tests the identification flag (bit 21) before using the instruction.
    words.maxLeaf = __get_cpuid_max(0, nullptr);
    // Zero means no CPUID, so hasCpuid stays false.
    if (words.maxLeaf == 0) {
        return words;
    }
    words.hasCpuid = true;
    __cpuid(0, eax, ebx, ecx, edx);
    // Byte copies keep x86's little-endian order: EBX's low byte becomes vendor[0].
    std::memcpy(words.vendor + 0, &ebx, 4);
    std::memcpy(words.vendor + 4, &edx, 4);
    std::memcpy(words.vendor + 8, &ecx, 4);
    __cpuid(1, eax, ebx, ecx, edx);
    words.standardFeatures = edx;
    words.maxExtendedLeaf = __get_cpuid_max(0x80000000u, nullptr);
    // A maximum of exactly 0x80000000 fails this test, leaving extendedFeatures 0.
    if (words.maxExtendedLeaf >= 0x80000001u) {
        __cpuid(0x80000001u, eax, ebx, ecx, edx);
        words.extendedFeatures = edx;
    }
#endif
    return words;
}

bool ProbeSse()
{
#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE__))
    // Without volatile, this move with no outputs could be optimized away.
    __asm__ volatile("movaps %%xmm0, %%xmm0" ::: "xmm0");
    return true;
#else
    return false;
#endif
}

} // namespace plat
