// The sound samples and wave packs: everything is synthesised here from fixed seeds, at both output rates
// ("Wave22KH" and "Wave44KH"), so the data set is the same on every run.
#include "datakit.h"

#include "sound/wave_file.h"
#include "sound/wave_pack_file.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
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

// A gun's report: a crack of noise over a short low thump.
std::vector<int16_t> Shot(uint32_t rate)
{
    size_t frames = size_t(rate * 0.35f);
    Noise noise(71);
    std::vector<int16_t> out(frames);
    float low = 0;
    for (size_t i = 0; i < frames; ++i) {
        float t = float(i) / float(rate);
        low += (noise.Next() - low) * 0.3f;
        float crack = std::exp(-t * 40.0f) * low * 2.0f;
        float thump = std::exp(-t * 12.0f) * std::sin(2.0f * 3.14159265f * 90.0f * t);
        out[i] = ToSample(std::fmin(1.0f, t * 2000.0f) * (0.7f * crack + 0.5f * thump));
    }
    return out;
}

// A unit's radio reply: a burst of static, then short beeps (each pitch and length in turn), then static again.
std::vector<int16_t> Reply(uint32_t rate, std::vector<float> beeps, uint32_t seed)
{
    const float beepSeconds = 0.09f, gapSeconds = 0.04f, staticSeconds = 0.05f;
    Noise noise(seed);
    std::vector<int16_t> out;
    auto hiss = [&] {
        for (size_t i = 0; i < size_t(float(rate) * staticSeconds); ++i)
            out.push_back(ToSample(0.25f * noise.Next()));
    };
    hiss();
    for (float hz : beeps) {
        for (size_t i = 0; i < size_t(float(rate) * beepSeconds); ++i) {
            float t = float(i) / float(rate);
            float edge = std::fmin(1.0f, std::fmin(t, beepSeconds - t) * 400.0f);
            float tone = std::sin(2.0f * 3.14159265f * hz * t) + 0.3f * std::sin(2.0f * 3.14159265f * 2.0f * hz * t);
            out.push_back(ToSample(edge * (0.55f * tone + 0.05f * noise.Next())));
        }
        for (size_t i = 0; i < size_t(float(rate) * gapSeconds); ++i)
            out.push_back(ToSample(0.04f * noise.Next()));
    }
    hiss();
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
    {"effects\\shot.wav", Shot},
    {"effects\\impact.wav", [](uint32_t rate) { return Explosion(rate, 83, 0.5f, 120); }},
    // Replies: a rising call when picked, a two-note acknowledgement for a move, three quick notes for an
    // attack; a damaged unit answers lower.
    {"speech\\select.wav",
     [](uint32_t rate) {
         return Reply(rate, {880, 1175}, 101);
     }},
    {"speech\\select_hurt.wav",
     [](uint32_t rate) {
         return Reply(rate, {660, 880}, 103);
     }},
    {"speech\\move.wav",
     [](uint32_t rate) {
         return Reply(rate, {1175, 988}, 107);
     }},
    {"speech\\move_hurt.wav",
     [](uint32_t rate) {
         return Reply(rate, {880, 740}, 109);
     }},
    {"speech\\attack.wav",
     [](uint32_t rate) {
         return Reply(rate, {1320, 1320, 1568}, 113);
     }},
    {"speech\\attack_hurt.wav",
     [](uint32_t rate) {
         return Reply(rate, {988, 988, 1175}, 127);
     }},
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
        {"Shot", {{{100, "effects\\shot.wav"}}, {}, {}}},
        {"Impact", {{{70, "effects\\impact.wav"}}, {}, {}}},
        // Reply packs: groups 0, 1 and 2 for a unit in good, fair and bad health.
        {"ReplySelect",
         {{{100, "speech\\select.wav"}}, {{100, "speech\\select_hurt.wav"}}, {{100, "speech\\select_hurt.wav"}}}},
        {"ReplyMove",
         {{{100, "speech\\move.wav"}}, {{100, "speech\\move_hurt.wav"}}, {{100, "speech\\move_hurt.wav"}}}},
        {"ReplyAttack",
         {{{100, "speech\\attack.wav"}}, {{100, "speech\\attack_hurt.wav"}}, {{100, "speech\\attack_hurt.wav"}}}},
    };
    for (const PackSpec& pack : packs)
        if (!datakit::WriteDataFile(ctx, std::string("sounds\\") + pack.name + ".wpk", EncodeWavePackFile(pack.groups),
                                    error))
            return false;
    return true;
}

} // namespace

namespace datakit {

std::string SoundSetParSource()
{
    // A sound set names a pack for each of an object's sound events (word n for event n); a voice names one for
    // each report kind: 0 picked, 1 sent off, 2 attacking, 3 any other order, 4 to 6 its own news.
    std::string s = "class 0 8\n";
    s += "record \"GunSounds\"\nword \"Shot\"\n";
    s += "record \"ImpactSounds\"\nword \"Impact\"\n";
    s += "record \"BlastSounds\"\nword \"Explosion\"\n";
    s += "record \"UnitReplies\"\nword \"ReplySelect\" \"ReplyMove\" \"ReplyAttack\" \"ReplyMove\" 0 0 0\n";
    return s;
}

std::string WithUnitVoices(const std::string& source)
{
    constexpr uint32_t kVehicle = 0xC00101;
    constexpr size_t kVoiceWord = 22;
    std::string out;
    size_t at = 0;
    while (at < source.size()) {
        size_t end = source.find('\n', at);
        end = end == std::string::npos ? source.size() : end + 1;
        std::string line = source.substr(at, end - at);
        at = end;
        if (line.rfind("word ", 0) == 0) {
            // The values of the line, quoted texts kept whole.
            std::vector<std::pair<size_t, size_t>> values;
            for (size_t i = 5; i < line.size();) {
                if (line[i] == ' ' || line[i] == '\n') {
                    ++i;
                    continue;
                }
                size_t start = i;
                if (line[i] == '"') {
                    i = line.find('"', i + 1);
                    i = i == std::string::npos ? line.size() : i + 1;
                } else {
                    while (i < line.size() && line[i] != ' ' && line[i] != '\n')
                        ++i;
                }
                values.push_back({start, i - start});
            }
            if (values.size() > kVoiceWord + 1 && line.compare(values[kVoiceWord].first, 4, "none") == 0 &&
                values[kVoiceWord].second == 4) {
                const uint32_t classId =
                    uint32_t(std::strtoul(line.substr(values[0].first, values[0].second).c_str(), nullptr, 0));
                if ((classId & kVehicle) == kVehicle)
                    line.replace(values[kVoiceWord].first, 4, "\"UnitReplies\"");
            }
        }
        out += line;
    }
    return out;
}

} // namespace datakit

DATAKIT_STEP("sounds", 20, WriteSounds);
