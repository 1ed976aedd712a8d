#include "foundation/timing.h"

#include <cstring>

std::atomic<uint32_t> CpuTicksPerMs{0};

namespace {

bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        char x = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
        char y = (*b >= 'A' && *b <= 'Z') ? char(*b - 'A' + 'a') : *b;
        if (x != y) {
            return false;
        }
    }
    return *a == *b;
}

} // namespace

CCpuInfo BuildCpuInfo(const plat::CpuIdWords& words, bool (*sseProbe)())
{
    CCpuInfo info;
    if (!words.hasCpuid) {
        return info;
    }
    if (words.maxLeaf >= 1) {
        std::memcpy(info.vendor, words.vendor, 12);
        info.standardFeatures = words.standardFeatures;
    }
    // Compared unsigned: a processor without extended leaves answers a small number here, and its
    // leaf 0x80000001 would hold unrelated data.
    if (words.maxExtendedLeaf >= 0x80000001u) {
        info.extendedFeatures = words.extendedFeatures;
    }
    if (info.standardFeatures == 0) {
        info.vendor[0] = '\0';
    }
    info.Has3DNow = (EqualsIgnoringCase(info.vendor, "AuthenticAMD") && (info.extendedFeatures & 0x80000000u)) ? 1 : 0;
    info.HasMMX = info.standardFeatures & 0x800000u;
    info.HasTimeStampCounter = info.standardFeatures & 0x10u;
    info.HasCMOV = info.standardFeatures & 0x8000u;
    if (std::strcmp(info.vendor, "GenuineIntel") == 0 && sseProbe != nullptr && sseProbe()) {
        info.HasSSE = 1;
    }
    return info;
}

const CCpuInfo& CpuInfo()
{
    static const CCpuInfo info = [] {
        CCpuInfo built = BuildCpuInfo(plat::ReadCpuId(), &plat::ProbeSse);
        // We carry no 3DNow! kernels (today's processors lack the instructions), so the plain ones always run.
        built.Has3DNow = 0;
        return built;
    }();
    return info;
}

// Built before the entry point, as the code that chooses kernels by features expects.
[[maybe_unused]] static const CCpuInfo& cpuInfoAtStart = CpuInfo();

void InsertBestValue(uint32_t (&best)[5], uint32_t value)
{
    for (int i = 0; i < 5; ++i) {
        if (value > best[i]) {
            for (int j = 4; j > i; --j) {
                best[j] = best[j - 1];
            }
            best[i] = value;
            return;
        }
    }
}

uint32_t MeasureTicksPerMs(const CCpuSpeedSource& source)
{
    if (source.hasTimeStampCounter == 0 || source.frequency == 0) {
        return 0;
    }
    uint32_t best[5] = {};
    for (int round = 0; round < 101; ++round) {
        // Calibration would like time-critical priority, which a desktop process may not get: a round that is
        // preempted just reads high, and keeping the five largest absorbs it.
        uint64_t start = source.readCounter(source.context);
        uint64_t c0 = 0, t0 = 0;
        do {
            c0 = source.readCounter(source.context);
            t0 = source.readTimeStamp(source.context);
        } while (c0 - start < 50);
        uint64_t c1 = 0, t1 = 0;
        do {
            c1 = source.readCounter(source.context);
            t1 = source.readTimeStamp(source.context);
        } while (c1 - c0 < 1000);
        uint64_t rate = (t1 - t0) * source.frequency / (c1 - c0);
        uint64_t v = rate / 100;
        uint64_t w = v / 10 + (v % 10 >= 5 ? 1 : 0);
        InsertBestValue(best, uint32_t(w));
    }
    uint64_t sum = 0;
    for (uint32_t value : best) {
        sum += value;
    }
    return uint32_t(sum / 5);
}

void MeasureCpuSpeed()
{
    if (CpuTicksPerMs.load() != 0) {
        return;
    }
    // Our time stamp is the monotonic clock, whose rate is known exactly; calibrating it against the same clock
    // (the performance counter here) would only add the jitter of the readings.
    CpuTicksPerMs.store(uint32_t(plat::kTimeStampTicksPerMs));
}
