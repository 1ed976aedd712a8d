// The mixing kernels: each mixes a fixed number of mono voices (0 to 32), optionally on top of one stereo base
// (the music), into 16-bit stereo frames. The mixer fills MixInputs and calls MixKernelTable[v] for v voices
// without a base or MixKernelTable[33 + v] with one.
//
// Three forms, all integer and exact:
//   plain  - 32-bit sums of sample x volume, shifted by 16 (by 15 with a base, whose left factor serves both
//            channels); one routine reads the voice count itself.
//   packed - per voice the high 16 bits of each product (rounding down), summed with 16-bit wrap-around, then
//            doubled; the base adds its products per lane. Run with SSE2 eight frames a step.
//   rounded packed - the same with every product rounded to the nearest: (a x b + 32768) >> 16.
// Nothing saturates: sums beyond 16 bits wrap in every form.
#pragma once
#include <cstdint>

constexpr int kMaxMixVoices = 32;
constexpr int kMixKernelCount = 66;
constexpr int kMixBaseKernel = 33; // index of the first kernel with a base

enum MixKernelForm : int {
    kMixFormPlain = 0,
    kMixFormPacked = 1,
    kMixFormPackedRounded = 2,
};

struct MixKernelInputs
{
    uint32_t frameCount = 0;
    uint32_t* output = nullptr; // left sample in the low half, right in the high half
    uint32_t voiceCount = 0;    // read by the plain form only
    const int16_t* voiceData[kMaxMixVoices] = {};
    uint64_t leftVolume[kMaxMixVoices] = {}; // each mix volume repeated in the four 16-bit lanes
    uint64_t rightVolume[kMaxMixVoices] = {};
    const uint32_t* base = nullptr; // stereo frames, or none
    uint64_t baseFactor = 0;        // lanes: left, right, left, right mix volume of the base
};

// The inputs every kernel reads. Only the mixing thread writes them (under the voice semaphore).
extern MixKernelInputs MixInputs;

using MixKernel = void (*)();
extern MixKernel MixKernelTable[kMixKernelCount];

// Fills the table with one form; any other value leaves it as it was.
void SelectMixKernels(int form);
// The kernel of a form and index without touching the table (tests, benchmarks); none for bad arguments.
MixKernel GetMixKernel(int form, int index);

// A mix volume repeated in four lanes, as the volume tables hold it.
constexpr uint64_t MixVolumeLanes(uint16_t volume)
{
    return uint64_t(volume) * 0x0001000100010001ull;
}
constexpr uint64_t MixBaseFactor(uint16_t left, uint16_t right)
{
    return uint64_t(left) | uint64_t(right) << 16 | uint64_t(left) << 32 | uint64_t(right) << 48;
}
