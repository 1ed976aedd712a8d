// The sound samples and wave packs: everything is synthesised here from fixed seeds, at both output rates
// ("Wave22KH" and "Wave44KH"), so the data set is the same on every run.
#include "datakit.h"

#include "sound/wave_file.h"
#include "sound/wave_pack_file.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A small generator of our own so the noise is the same on every machine.
class Noise
{
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    // -1 to 1.
    float Next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return float(int32_t(state_ >> 8) - (1 << 23)) / float(1 << 23);
    }

private:
    uint32_t state_;
};

int16_t ToSample(float v)
{
    v = std::fmax(-1.0f, std::fmin(1.0f, v));
    return int16_t(std::lround(v * 32000.0f));
}

// A short click: a few milliseconds of a decaying tone.
std::vector<int16_t> Click(uint32_t rate)
{
    size_t frames = rate / 40;
    std::vector<int16_t> out(frames);
    for (size_t i = 0; i < frames; ++i) {
        float t = float(i) / float(rate);
        out[i] = ToSample(0.8f * std::exp(-t * 300.0f) * std::sin(2.0f * 3.14159265f * 2200.0f * t));
    }
    return out;
}

// Low-passed noise whose start and end are blended, so the sound loops without a seam.
std::vector<int16_t> LoopedNoise(uint32_t rate, float seconds, uint32_t seed, float smoothing, float level,
                                 float swellHz)
{
    size_t frames = size_t(float(rate) * seconds);
    size_t fade = rate / 4;
    Noise noise(seed);
    std::vector<float> v(frames + fade);
    float low = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        low += (noise.Next() - low) * smoothing;
        float swell = swellHz > 0 ? 0.6f + 0.4f * std::sin(2.0f * 3.14159265f * swellHz * float(i) / float(rate)) : 1;
        v[i] = low * swell * level;
    }
    std::vector<int16_t> out(frames);
    for (size_t i = 0; i < frames; ++i) {
        float x = v[i];
        if (i < fade) {
            float w = float(i) / float(fade);
            x = x * w + v[frames + i] * (1 - w);
        }
        out[i] = ToSample(x);
    }
    return out;
}

// A blast of noise over a falling rumble, fading out.
std::vector<int16_t> Explosion(uint32_t rate, uint32_t seed, float seconds, float pitch)
{
    size_t frames = size_t(float(rate) * seconds);
    Noise noise(seed);
    std::vector<int16_t> out(frames);
    float low = 0;
    float phase = 0;
    for (size_t i = 0; i < frames; ++i) {
        float t = float(i) / float(rate);
        low += (noise.Next() - low) * 0.08f;
        phase += 2.0f * 3.14159265f * pitch * std::exp(-t * 2.0f) / float(rate);
        float envelope = std::fmin(1.0f, t * 200.0f) * std::exp(-t * 3.0f / seconds);
        out[i] = ToSample(envelope * (0.9f * low * 3.0f + 0.4f * std::sin(phase)));
    }
    return out;
}

struct SampleSpec
{
    const char* name;
    std::vector<int16_t> (*make)(uint32_t rate);
};

const SampleSpec kSamples[] = {
    {"Interface\\ButtonSEL.wav", Click},
    {"Interface\\Click.wav", Click},
    {"special\\rain.wav", [](uint32_t rate) { return LoopedNoise(rate, 2.0f, 11, 0.7f, 0.5f, 0); }},
    {"special\\wind.wav", [](uint32_t rate) { return LoopedNoise(rate, 3.0f, 23, 0.02f, 2.5f, 0.5f); }},
    {"effects\\explosion1.wav", [](uint32_t rate) { return Explosion(rate, 31, 1.5f, 70); }},
    {"effects\\explosion2.wav", [](uint32_t rate) { return Explosion(rate, 47, 2.0f, 50); }},
    {"effects\\explosion3.wav", [](uint32_t rate) { return Explosion(rate, 59, 1.0f, 90); }},
};

bool WriteSounds(const datakit::Context& ctx, std::string& error)
{
    for (uint32_t rate : {22050u, 44100u}) {
        std::string folder = rate == 22050 ? "Wave22KH\\" : "Wave44KH\\";
        for (const SampleSpec& spec : kSamples)
            if (!datakit::WriteDataFile(ctx, folder + spec.name, EncodeWaveFile(spec.make(rate), rate), error))
                return false;
    }
    // Packs: group 0 the usual variants, group 1 the rarer ones.
    struct PackSpec
    {
        const char* name;
        std::vector<WavePackEntry> groups[3];
    };
    const PackSpec packs[] = {
        {"Explosion",
         {{{100, "effects\\explosion1.wav"}, {90, "effects\\explosion2.wav"}}, {{100, "effects\\explosion3.wav"}}, {}}},
        {"Click", {{{100, "Interface\\Click.wav"}}, {}, {}}},
        {"Rain", {{{100, "special\\rain.wav"}}, {}, {}}},
        {"Wind", {{{80, "special\\wind.wav"}}, {}, {}}},
    };
    for (const PackSpec& pack : packs)
        if (!datakit::WriteDataFile(ctx, std::string("sounds\\") + pack.name + ".wpk", EncodeWavePackFile(pack.groups),
                                    error))
            return false;
    return true;
}

} // namespace

DATAKIT_STEP("sounds", 20, WriteSounds);
