/*
 * Checks the sound mixing kernels in their plain, packed and rounded packed forms against worked
 * numbers and against slow scalar models. A KernelRun holds the voices, volumes and optional base;
 * its Run loads them into the global MixInputs, calls the kernel and returns the frames. The
 * Reference functions take the same KernelRun, so both sides compute from one input. MixInputs and
 * MixKernelTable are shared by the whole process, so these tests cannot run on several threads at
 * once.
 */
#include "sound/mix_kernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace mix_kernels_test {

// The left sample is the low half of a frame; the cast to int16_t brings back its sign.
int16_t Left(uint32_t frame)
{
    return int16_t(frame & 0xFFFF);
}
int16_t Right(uint32_t frame)
{
    return int16_t(frame >> 16);
}

// Runs one kernel over the given voices and answers the frames it wrote.
struct KernelRun
{
    // One sample per frame for each voice, which is mixed into both channels. Every voice needs at
    // least as many samples as the frames asked for, and left and right need one volume per voice.
    std::vector<std::vector<int16_t>> voices;
    std::vector<uint16_t> left, right;
    std::vector<uint32_t> base;
    uint16_t baseLeft = 0, baseRight = 0;

    // The kernel must suit the input: its index has to match the number of voices and whether a
    // base is set, because nothing here checks it.
    std::vector<uint32_t> Run(MixKernel kernel, uint32_t frames)
    {
        // One frame more than asked for holds a marker, which shows a write past the end; it is
        // cut off before the result is returned.
        std::vector<uint32_t> out(frames + 1, 0xDEADBEEF);
        // Starting from fresh inputs drops the pointers of an earlier run, whose buffers may be
        // gone, and leaves no old base behind when this run has none.
        MixInputs = MixKernelInputs{};
        MixInputs.frameCount = frames;
        MixInputs.output = out.data();
        MixInputs.voiceCount = uint32_t(voices.size());
        for (size_t j = 0; j < voices.size(); ++j) {
            MixInputs.voiceData[j] = voices[j].data();
            MixInputs.leftVolume[j] = MixVolumeLanes(left[j]);
            MixInputs.rightVolume[j] = MixVolumeLanes(right[j]);
        }
        if (!base.empty()) {
            MixInputs.base = base.data();
            MixInputs.baseFactor = MixBaseFactor(baseLeft, baseRight);
        }
        kernel();
        EXPECT_EQ(out[frames], 0xDEADBEEFu) << "wrote past the frame count";
        out.resize(frames);
        return out;
    }
    int Index() const { return int(voices.size()) + (base.empty() ? 0 : kMixBaseKernel); }
};

// The packed forms written out once more, lane by lane, independent of the kernels' own code.
std::vector<uint32_t> ReferencePacked(const KernelRun& run, uint32_t frames, bool round)
{
    // Keeps the high 16 bits of the product, rounding down unless half is added first. For -1 x
    // 100 the product -100 shifts to -1, while -100 + 32768 = 32668 shifts to 0.
    auto high = [round](int16_t a, int16_t b) { return int16_t((int32_t(a) * b + (round ? 32768 : 0)) >> 16); };
    std::vector<uint32_t> out(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        uint16_t l = 0, r = 0;
        for (size_t j = 0; j < run.voices.size(); ++j) {
            // Each product is cut to 16 bits before it is added, so the fractions of several
            // voices never add up to a carry, and the sum wraps at 65536.
            l = uint16_t(l + high(run.voices[j][i], int16_t(run.left[j])));
            r = uint16_t(r + high(run.voices[j][i], int16_t(run.right[j])));
        }
        if (!run.base.empty()) {
            l = uint16_t(l + high(Left(run.base[i]), int16_t(run.baseLeft)));
            r = uint16_t(r + high(Right(run.base[i]), int16_t(run.baseRight)));
        }
        // The doubling comes after the sum, so results are even and the top bit of the sum is
        // lost.
        out[i] = uint32_t(uint16_t(l << 1)) | uint32_t(uint16_t(r << 1)) << 16;
    }
    return out;
}

// Unlike the packed model, this one adds whole products and shifts once at the end, so fractions
// of the voices do carry into the result.
std::vector<uint32_t> ReferencePlain(const KernelRun& run, uint32_t frames)
{
    std::vector<uint32_t> out(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        int64_t l = 0, r = 0;
        if (!run.base.empty()) {
            l = int64_t(Left(run.base[i])) * int16_t(run.baseLeft);
            r = int64_t(Right(run.base[i])) * int16_t(run.baseLeft);
        }
        for (size_t j = 0; j < run.voices.size(); ++j) {
            l += int64_t(run.voices[j][i]) * int16_t(run.left[j]);
            r += int64_t(run.voices[j][i]) * int16_t(run.right[j]);
        }
        // With a base the shift is one less, which doubles the voices too: 32767 at 16192 gives
        // 8095 alone but 16191 when a base is present.
        int shift = run.base.empty() ? 16 : 15;
        // Only the low 32 bits of the sum count, read as signed. Going through unsigned makes the
        // wrap well defined, where adding in int32_t could overflow.
        int32_t l32 = int32_t(uint32_t(uint64_t(l))), r32 = int32_t(uint32_t(uint64_t(r)));
        out[i] = uint32_t(uint16_t(l32 >> shift)) | uint32_t(uint16_t(r32 >> shift)) << 16;
    }
    return out;
}

TEST(MixKernels, HandWorkedCases)
{
    struct Case
    {
        const char* what;
        int form;
        int16_t sample;
        uint16_t volume;
        int16_t expected;
    };
    const Case cases[] = {
        {"full sample at 16192, packed: 8095 doubled", kMixFormPacked, 32767, 16192, 16190},
        {"full sample at 16192, rounded up to 8096", kMixFormPackedRounded, 32767, 16192, 16192},
        {"full sample at 16192, plain", kMixFormPlain, 32767, 16192, 8095},
        {"-1 x 100 rounds down in the packed form", kMixFormPacked, -1, 100, -2},
        {"-1 x 100 rounds to 0 in the rounded form", kMixFormPackedRounded, -1, 100, 0},
        {"-1 x 100 in the plain form", kMixFormPlain, -1, 100, -1},
    };
    for (const Case& c : cases) {
        KernelRun run;
        // Four equal frames are run and each is checked, so a lane that differs from the others
        // shows up. The right volume of 0 must leave that channel silent.
        run.voices = {std::vector<int16_t>(4, c.sample)};
        run.left = {c.volume};
        run.right = {0};
        auto out = run.Run(GetMixKernel(c.form, 1), 4);
        for (uint32_t frame : out) {
            EXPECT_EQ(Left(frame), c.expected) << c.what;
            EXPECT_EQ(Right(frame), 0) << c.what;
        }
    }
}

TEST(MixKernels, SumsWrapInsteadOfSaturating)
{
    KernelRun run;
    // Three voices of 32767 at 32767 give 16383 each: 49149 and its double wrap in 16 bits.
    for (int j = 0; j < 3; ++j) {
        run.voices.push_back(std::vector<int16_t>(8, 32767));
        run.left.push_back(32767);
        run.right.push_back(32767);
    }
    auto packed = run.Run(GetMixKernel(kMixFormPacked, 3), 8);
    // 3 x 16383 = 49149, doubled 98298, less 65536 leaves 32762; a saturating sum would end at
    // 32767.
    EXPECT_EQ(Left(packed[0]), int16_t(uint16_t(uint16_t(3 * 16383) << 1)));
    auto plain = run.Run(GetMixKernel(kMixFormPlain, 3), 8);
    // The sum 3221028867 shifts to 49149, which reads as -16387 in 16 signed bits. The unsigned
    // constants keep the product from overflowing int.
    EXPECT_EQ(Left(plain[0]), int16_t(uint16_t(int32_t(3u * 32767u * 32767u) >> 16)));
}

TEST(MixKernels, ZeroVoicesWriteSilenceOrTheScaledBase)
{
    KernelRun run;
    for (int form : {kMixFormPlain, kMixFormPacked, kMixFormPackedRounded}) {
        for (uint32_t frame : run.Run(GetMixKernel(form, 0), 12))
            EXPECT_EQ(frame, 0u) << form;
    }
    // Left is 20000 and right -20000, with different factors, so swapped channels or factors would
    // show. On the right, -20000 x 8192 >> 16 is -2500, doubled -5000.
    run.base = std::vector<uint32_t>(8, uint32_t(uint16_t(20000)) | uint32_t(uint16_t(-20000)) << 16);
    run.baseLeft = 16384;
    run.baseRight = 8192;
    auto packed = run.Run(GetMixKernel(kMixFormPacked, kMixBaseKernel), 8);
    EXPECT_EQ(Left(packed[0]), 10000);  // (20000 x 16384 >> 16) x 2
    EXPECT_EQ(Right(packed[0]), -5000); // the right lane has its own factor
    auto plain = run.Run(GetMixKernel(kMixFormPlain, kMixBaseKernel), 8);
    EXPECT_EQ(Left(plain[0]), 10000);   // 20000 x 16384 >> 15
    EXPECT_EQ(Right(plain[0]), -10000); // the left factor serves both channels
}

// Goes through every kernel index and compares all three forms with their models, bit for bit.
TEST(MixKernels, FastFormsEqualTheirScalarModelOnRandomInput)
{
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    // Volumes stop at 32767 because the models read them as int16_t, where a larger one would turn
    // negative.
    std::uniform_int_distribution<int> volume(0, 32767);
    for (int index = 0; index < kMixKernelCount; ++index) {
        // An index is the number of voices, plus kMixBaseKernel when a base is mixed in; this
        // takes it apart again.
        int voices = index % kMixBaseKernel;
        bool withBase = index >= kMixBaseKernel;
        // 3 and 13 are not multiples of four, so work done in groups of four leaves a remainder to
        // handle.
        for (uint32_t frames : {0u, 3u, 4u, 13u, 64u}) {
            KernelRun run;
            for (int j = 0; j < voices; ++j) {
                std::vector<int16_t> data(frames);
                for (auto& s : data)
                    s = int16_t(sample(random));
                run.voices.push_back(data);
                run.left.push_back(uint16_t(volume(random)));
                run.right.push_back(uint16_t(volume(random)));
            }
            if (withBase) {
                run.base.resize(frames);
                for (auto& f : run.base)
                    f = uint32_t(uint16_t(sample(random))) | uint32_t(uint16_t(sample(random))) << 16;
                run.baseLeft = uint16_t(volume(random));
                run.baseRight = uint16_t(volume(random));
            }
            if (frames == 0) {
                // A run of nothing still needs valid pointers for the loop bounds.
                continue;
            }
            ASSERT_EQ(run.Run(GetMixKernel(kMixFormPacked, index), frames), ReferencePacked(run, frames, false))
                << "packed kernel " << index << ", " << frames << " frames";
            ASSERT_EQ(run.Run(GetMixKernel(kMixFormPackedRounded, index), frames), ReferencePacked(run, frames, true))
                << "rounded kernel " << index << ", " << frames << " frames";
            ASSERT_EQ(run.Run(GetMixKernel(kMixFormPlain, index), frames), ReferencePlain(run, frames))
                << "plain kernel " << index << ", " << frames << " frames";
        }
    }
}

TEST(MixKernels, SelectFillsTheTableAndIgnoresUnknownForms)
{
    SelectMixKernels(kMixFormPacked);
    for (int i = 0; i < kMixKernelCount; ++i)
        EXPECT_EQ(MixKernelTable[i], GetMixKernel(kMixFormPacked, i));
    // Packed kernels differ by voice count, so a table filled with a single kernel would fail
    // here.
    EXPECT_NE(MixKernelTable[1], MixKernelTable[2]);
    // Form 7 does not exist: the packed table selected above must stay in place.
    SelectMixKernels(7);
    EXPECT_EQ(MixKernelTable[5], GetMixKernel(kMixFormPacked, 5));
    SelectMixKernels(kMixFormPlain);
    // In the plain form one kernel fills the whole table, whatever the number of voices.
    for (int i = 0; i < kMixKernelCount; ++i)
        EXPECT_EQ(MixKernelTable[i], GetMixKernel(kMixFormPlain, 0));
    // The count is one past the last index, and 3 is no form; both answer null rather than a
    // kernel.
    EXPECT_EQ(GetMixKernel(kMixFormPacked, kMixKernelCount), nullptr);
    EXPECT_EQ(GetMixKernel(3, 0), nullptr);
}

} // namespace
