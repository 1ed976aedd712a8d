// Processor features, the time-stamp clock and its rate. Code paths are chosen by the features (the MMX mixing
// kernels, the SSE mesh transform); tick, frame and network timing run on the time stamp.
#pragma once
#include "platform/clock.h"
#include "platform/cpu.h"

#include <atomic>
#include <cstdint>

struct CCpuInfo
{
    // The vendor text ("GenuineIntel", ...), empty when the standard feature word is 0.
    char vendor[13] = {};
    uint32_t extendedFeatures = 0;
    uint32_t standardFeatures = 0;
    // The flags are words: non-zero means present.
    uint32_t Has3DNow = 0;
    uint32_t HasMMX = 0;
    uint32_t HasTimeStampCounter = 0;
    uint32_t HasCMOV = 0;
    uint32_t HasSSE = 0;
};

// Derives the record from the identification words; `sseProbe` runs only for "GenuineIntel".
CCpuInfo BuildCpuInfo(const plat::CpuIdWords& words, bool (*sseProbe)());
// This processor's record, built once on first use.
const CCpuInfo& CpuInfo();

// The 64-bit time stamp (monotonic nanoseconds here).
inline uint64_t ReadTimeStamp()
{
    return plat::ReadTimeStamp();
}

// Time-stamp counts per millisecond; 0 until MeasureCpuSpeed has run. Users call MeasureCpuSpeed first
// whenever it is still 0.
extern std::atomic<uint32_t> CpuTicksPerMs;
void MeasureCpuSpeed();

// The clocks a calibration runs on: a counter of known frequency and the time stamp to be measured.
struct CCpuSpeedSource
{
    uint32_t hasTimeStampCounter = 0;
    // Counts per second of the counter; 0 when it cannot be read.
    uint64_t frequency = 0;
    uint64_t (*readCounter)(void* context) = nullptr;
    uint64_t (*readTimeStamp)(void* context) = nullptr;
    void* context = nullptr;
};

// Calibrates the time stamp against the counter: 101 rounds of at least 1000 counter counts each, the five
// largest per-round rates (counts per millisecond, rounded) averaged. 0 without a time stamp or frequency.
uint32_t MeasureTicksPerMs(const CCpuSpeedSource& source);
// Keeps `best` (five values, descending) the five largest seen: `value` goes before the first value it
// exceeds, after equal ones; the last falls out. A value that exceeds none is dropped.
void InsertBestValue(uint32_t (&best)[5], uint32_t value);
