// The processor's identification words, read with the CPUID instruction on x86; other processors report none.
#pragma once
#include <cstdint>

namespace plat {

struct CpuIdWords
{
    bool hasCpuid = false;
    // Leaf 0: the highest standard leaf and the 12-character vendor text (EBX, EDX, ECX), not terminated.
    uint32_t maxLeaf = 0;
    char vendor[12] = {};
    // Leaf 1's feature word (EDX); read only when the highest leaf is at least 1.
    uint32_t standardFeatures = 0;
    // Extended leaf 0x80000000's highest extended leaf, and leaf 0x80000001's feature word (EDX) when present.
    uint32_t maxExtendedLeaf = 0;
    uint32_t extendedFeatures = 0;
};

CpuIdWords ReadCpuId();

// Executes one SSE register move; answers whether it ran. On x86-64 SSE is part of the architecture, and on a
// processor without it the instruction is never compiled in, so no fault handler is needed.
bool ProbeSse();

} // namespace plat
