// The mixing thread's pass every 5 ms: at 44100 Hz one pass mixes about 220 frames. The goal is under 2% of one
// core, i.e. under 100 us of work per 5 ms pass.
#include "platform/audio.h"
#include "sound/sound.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

// Plain memory with cursors the benchmark moves by one pass's worth each time.
class BenchBuffer final : public plat::AudioBuffer
{
public:
    explicit BenchBuffer(uint32_t size) : bytes_(size) {}
    uint32_t Size() const override { return uint32_t(bytes_.size()); }
    // Both cursors report the same position, so play and write never drift apart and only Advance
    // moves them.
    bool GetCurrentPosition(uint32_t* play, uint32_t* write) override
    {
        if (play)
            *play = write_;
        if (write)
            *write = write_;
        return true;
    }
    bool Lock(uint32_t offset, uint32_t bytes, void** a, uint32_t* an, void** b, uint32_t* bn) override
    {
        // A range that runs past the end comes back in two pieces, the second starting at the
        // buffer's first byte: with 1000 bytes, offset 900 and 300 asked for, the pieces are 100
        // and 200 bytes. Without a wrap the second length is 0, though its pointer is still set.
        // The offset must not exceed Size(), or the unsigned subtraction wraps.
        uint32_t head = std::min(bytes, Size() - offset);
        *a = bytes_.data() + offset;
        *an = head;
        *b = bytes_.data();
        *bn = bytes - head;
        return true;
    }
    bool Unlock(void*, uint32_t, void*, uint32_t) override { return true; }
    bool Play() override { return true; }
    bool Stop() override { return true; }
    bool IsPlaying() const override { return true; }
    void Advance(uint32_t bytes) { write_ = (write_ + bytes) % Size(); }

private:
    std::vector<uint8_t> bytes_;
    uint32_t write_ = 0;
};

// A sample made in memory: the constructor fills the data and marks it loaded, so Load has nothing
// to do.
class LoopSample final : public CSoundSample
{
public:
    LoopSample(uint32_t frames, int16_t seed)
    {
        data.resize(frames);
        for (uint32_t i = 0; i < frames; ++i)
            data[i] = int16_t(seed * 31 + int(i) * 7);
        // Size counts bytes, two for each 16-bit frame, while length counts frames.
        size = frames * 2;
        length = frames;
        loaded = 1;
    }
    bool Load() override { return true; }
};

// 32 looping voices of different lengths (owner 0: renewed every update), one pass per iteration.
void MixPassOf32Voices(benchmark::State& state)
{
    SelectMixKernels(int(state.range(0)));
    ConfigureSoundOutput(44100, kSoundVoiceSlots);
    std::vector<LoopSample*> samples;
    for (int v = 0; v < kSoundVoiceSlots; ++v) {
        // Each voice is 3988 frames longer than the one before (44100, 48088, 52076 and so on), so
        // their loop ends fall at different times.
        samples.push_back(new LoopSample(44100 + 4 * uint32_t(v) * 997, int16_t(v)));
        PlayVoice(0, samples.back(), 3 + v, 4 + v, 1);
    }
    BenchBuffer buffer(SoundOut.mixBufferSize);
    // One pass before the loop keeps the cost of the first call out of the timing.
    MixPass(buffer);
    // 220.5 frames of 4 bytes, two 16-bit channels, make 882.
    constexpr uint32_t kPassBytes = 882; // 5 ms at 44100 Hz
    for (auto _ : state) {
        buffer.Advance(kPassBytes);
        VoiceSemaphore().Wait();
        MixPass(buffer);
        VoiceSemaphore().Release();
    }
    state.counters["voices"] = double(VoiceTable.count);
    // The voices are cleared while the samples they play are still held here; only then are the
    // samples released.
    ClearVoices();
    for (LoopSample* s : samples)
        s->Release();
}
BENCHMARK(MixPassOf32Voices)
    ->Arg(kMixFormPlain)
    ->Arg(kMixFormPacked)
    ->Arg(kMixFormPackedRounded)
    ->Unit(benchmark::kMicrosecond);

// One kernel call over 1024 frames.
void Kernel(benchmark::State& state)
{
    int form = int(state.range(0));
    int voices = int(state.range(1));
    std::vector<std::vector<int16_t>> data(size_t(voices), std::vector<int16_t>(1024, 1234));
    std::vector<uint32_t> out(1024);
    // The kernel takes no arguments and works from this shared structure, so inputs left by an
    // earlier run are reset first. The pointers set below lead to local vectors and hold only
    // until this function returns.
    MixInputs = MixKernelInputs{};
    for (int j = 0; j < voices; ++j) {
        MixInputs.voiceData[j] = data[size_t(j)].data();
        MixInputs.leftVolume[j] = MixVolumeLanes(1000);
        MixInputs.rightVolume[j] = MixVolumeLanes(900);
    }
    MixInputs.voiceCount = uint32_t(voices);
    MixInputs.frameCount = 1024;
    MixInputs.output = out.data();
    MixKernel kernel = GetMixKernel(form, voices);
    for (auto _ : state) {
        kernel();
        benchmark::DoNotOptimize(out.data());
    }
    // Items are output frames whatever the voice count, so the rate for 32 voices is not
    // multiplied by 32.
    state.SetItemsProcessed(int64_t(state.iterations()) * 1024);
}
BENCHMARK(Kernel)->ArgsProduct({{kMixFormPlain, kMixFormPacked, kMixFormPackedRounded}, {1, 8, 32}});

} // namespace
