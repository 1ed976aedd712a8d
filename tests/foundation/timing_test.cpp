/*
 * Checks how processor identification words become feature flags, and how a time stamp rate is
 * worked out from two clocks. The flag tests hand BuildCpuInfo made-up words and a probe function
 * whose answer decides the SSE flag, then compare the flags and the number of probe calls. The
 * rate tests drive MeasureTicksPerMs with a fake counter and time stamp that move in lockstep, so
 * the expected rate is exact. The tests of CpuInfo and MeasureCpuSpeed run on the real machine
 * instead.
 */
#include "foundation/timing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace timing_test {

// `vendor` must hold at least 12 characters: exactly 12 are copied, without the terminating zero.
plat::CpuIdWords Words(const char* vendor, uint32_t maxLeaf, uint32_t standard, uint32_t maxExtended, uint32_t extended)
{
    plat::CpuIdWords words;
    words.hasCpuid = true;
    std::memcpy(words.vendor, vendor, 12);
    words.maxLeaf = maxLeaf;
    words.standardFeatures = standard;
    words.maxExtendedLeaf = maxExtended;
    words.extendedFeatures = extended;
    return words;
}

// The probes are plain function pointers with no context argument, so they count their calls in
// this global. The test loop sets it back to 0 before each case.
int probeCalls = 0;
bool ProbeRuns()
{
    ++probeCalls;
    return true;
}
bool ProbeFaults()
{
    ++probeCalls;
    return false;
}

TEST(CpuInfo, FlagsFollowTheIdentificationWords)
{
    constexpr uint32_t kMmxTscCmov = 0x800000 | 0x10 | 0x8000;
    struct Case
    {
        const char* name;
        plat::CpuIdWords words;
        bool (*probe)();
        const char* vendor;
        // MMX, TSC and CMOV are expected as the masked bit itself, such as 0x800000, while 3DNow
        // and SSE are 0 or 1.
        uint32_t has3DNow, hasMMX, hasTSC, hasCMOV, hasSSE;
        int probeCalls;
    };
    // The probe runs just for GenuineIntel with leaf 1 and a nonzero feature word. 3DNow needs the
    // AMD vendor, an extended leaf of at least 0x80000001 and bit 31: 0x7FFFFFFF has the other 31
    // bits set and still gives 0.
    const Case cases[] = {
        {"intel with sse", Words("GenuineIntel", 13, kMmxTscCmov, 0x80000008, 0x80000000u), ProbeRuns, "GenuineIntel",
         0, 0x800000, 0x10, 0x8000, 1, 1},
        {"intel whose probe faults", Words("GenuineIntel", 2, 0x10, 0x80000004, 0), ProbeFaults, "GenuineIntel", 0, 0,
         0x10, 0, 0, 1},
        {"amd with 3dnow", Words("AuthenticAMD", 1, kMmxTscCmov, 0x80000001, 0x80000000u), ProbeRuns, "AuthenticAMD", 1,
         0x800000, 0x10, 0x8000, 0, 0},
        {"vendor compared ignoring case", Words("authenticamd", 1, 0x10, 0x80000001, 0x80000000u), ProbeRuns,
         "authenticamd", 1, 0, 0x10, 0, 0, 0},
        {"amd without the 3dnow bit", Words("AuthenticAMD", 1, 0x10, 0x80000001, 0x7FFFFFFFu), ProbeRuns,
         "AuthenticAMD", 0, 0, 0x10, 0, 0, 0},
        {"3dnow bit on another vendor", Words("CyrixInstead", 1, 0x10, 0x80000001, 0x80000000u), ProbeRuns,
         "CyrixInstead", 0, 0, 0x10, 0, 0, 0},
        {"no extended leaves", Words("AuthenticAMD", 1, 0x10, 0x0000000D, 0x80000000u), ProbeRuns, "AuthenticAMD", 0, 0,
         0x10, 0, 0, 0},
        {"zero feature word empties the vendor", Words("GenuineIntel", 1, 0, 0x80000001, 0), ProbeRuns, "", 0, 0, 0, 0,
         0, 0},
        {"no leaf 1", Words("GenuineIntel", 0, kMmxTscCmov, 0, 0), ProbeRuns, "", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probeCalls = 0;
        CCpuInfo info = BuildCpuInfo(c.words, c.probe);
        EXPECT_STREQ(info.vendor, c.vendor);
        EXPECT_EQ(info.Has3DNow, c.has3DNow);
        EXPECT_EQ(info.HasMMX, c.hasMMX);
        EXPECT_EQ(info.HasTimeStampCounter, c.hasTSC);
        EXPECT_EQ(info.HasCMOV, c.hasCMOV);
        EXPECT_EQ(info.HasSSE, c.hasSSE);
        EXPECT_EQ(probeCalls, c.probeCalls);
    }

    CCpuInfo none = BuildCpuInfo(plat::CpuIdWords{}, ProbeRuns);
    EXPECT_STREQ(none.vendor, "");
    EXPECT_EQ(none.standardFeatures, 0u);
    EXPECT_EQ(none.extendedFeatures, 0u);
}

TEST(CpuInfo, ThisProcessor)
{
    const CCpuInfo& info = CpuInfo();
    EXPECT_EQ(info.Has3DNow, 0u);
#if defined(__x86_64__)
    EXPECT_EQ(std::strlen(info.vendor), 12u);
    EXPECT_NE(info.HasMMX, 0u);
    EXPECT_NE(info.HasTimeStampCounter, 0u);
    // x86-64 processors of other vendors have SSE too, yet HasSSE stays 0 for them.
    EXPECT_EQ(info.HasSSE, std::string(info.vendor) == "GenuineIntel" ? 1u : 0u);
#endif
}

TEST(CpuSpeed, InsertBestValueKeepsTheFiveLargestDescending)
{
    struct Case
    {
        uint32_t before[5];
        uint32_t value;
        uint32_t after[5];
    };
    // Inserting 6 into 9 7 5 3 1 puts it before the 5; 5 and 3 move down one place and the 1 falls
    // off the end.
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, 7, {7, 0, 0, 0, 0}},   {{9, 7, 5, 3, 1}, 6, {9, 7, 6, 5, 3}},
        {{9, 7, 5, 3, 1}, 10, {10, 9, 7, 5, 3}}, {{9, 7, 5, 3, 1}, 1, {9, 7, 5, 3, 1}}, // exceeds none: dropped
        {{9, 7, 5, 3, 1}, 5, {9, 7, 5, 5, 3}}, // ties go after the equal values
        {{0, 0, 0, 0, 0}, 0, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        uint32_t best[5];
        // InsertBestValue changes the array in place, so it works on a copy of the const case.
        std::memcpy(best, c.before, sizeof best);
        InsertBestValue(best, c.value);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(best[i], c.after[i]) << c.value << " at " << i;
        }
    }
}

// A counter that advances one count per read and a time stamp that advances `perCount` counts per
// counter count, so every round measures frequency x perCount.
struct FakeClocks
{
    uint64_t counter = 0;
    uint64_t perCount = 0;
    int counterReads = 0;
    int timeStampReads = 0;

    // Static, because the source holds plain function pointers; the object comes back through
    // `self`. The count goes up before it is returned, so the first read gives 1.
    static uint64_t ReadCounter(void* self)
    {
        auto* f = static_cast<FakeClocks*>(self);
        ++f->counterReads;
        return ++f->counter;
    }
    // Reads the counter without moving it, so the ratio of the two clocks stays exactly
    // `perCount`.
    static uint64_t ReadTimeStamp(void* self)
    {
        auto* f = static_cast<FakeClocks*>(self);
        ++f->timeStampReads;
        return f->counter * f->perCount;
    }
    // The source keeps a pointer to this object, which must outlive the measurement.
    CCpuSpeedSource Source(uint32_t hasTsc, uint64_t frequency)
    {
        return CCpuSpeedSource{hasTsc, frequency, &ReadCounter, &ReadTimeStamp, this};
    }
};

TEST(CpuSpeed, RatesAreCountsPerMillisecondRounded)
{
    struct Case
    {
        uint64_t frequency, perCount;
        uint32_t expected;
    };
    // The rate is frequency x perCount / 1000: 1 x 1234500 / 1000 is 1234.5 and becomes 1235, and
    // 3579545 / 1000 is 3579.545 and becomes 3580.
    const Case cases[] = {
        {1000000, 2000, 2000000}, // a 2 GHz time stamp against a 1 MHz counter
        {1, 1234500, 1235},       // half rounds up
        {1, 1234499, 1234},
        {3579545, 1, 3580},
    };
    for (const Case& c : cases) {
        FakeClocks clocks;
        clocks.perCount = c.perCount;
        EXPECT_EQ(MeasureTicksPerMs(clocks.Source(0x10, c.frequency)), c.expected) << c.perCount;
        // 101 rounds of at least 50 + 1000 counts each.
        EXPECT_GE(clocks.counter, 101u * 1050u);
    }
}

TEST(CpuSpeed, NoTimeStampOrNoFrequencyMeasuresNothing)
{
    for (auto [tsc, frequency] : {std::pair<uint32_t, uint64_t>{0, 1000000}, {0x10, 0}}) {
        FakeClocks clocks;
        clocks.perCount = 5;
        EXPECT_EQ(MeasureTicksPerMs(clocks.Source(tsc, frequency)), 0u);
        // Neither count goes below 0, so a sum of 0 proves that no clock was read before the early
        // return.
        EXPECT_EQ(clocks.counterReads + clocks.timeStampReads, 0);
    }
}

TEST(CpuSpeed, OurTimeStampRunsAtAMillionTicksPerMillisecond)
{
    MeasureCpuSpeed();
    EXPECT_EQ(CpuTicksPerMs.load(), 1000000u);
    MeasureCpuSpeed();
    EXPECT_EQ(CpuTicksPerMs.load(), 1000000u);
}

} // namespace
