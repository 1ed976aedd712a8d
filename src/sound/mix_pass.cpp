/*
 * MixPass works out how far the ring buffer must be filled, locks that stretch and hands each
 * locked part to MixRegion. MixRegion cuts its region into runs during which the set of sounding
 * voices stays the same, and calls one kernel per run through the shared MixInputs. Voice
 * positions are kept in VoiceTable, so a second part goes on where the first stopped. The table is
 * sorted in place, so a slot index or pointer does not keep naming the same voice across a call.
 */
#include "sound/mix_kernels.h"
#include "sound/sound_sample.h"
#include "sound/sound_voice.h"

#include "platform/audio.h"

#include <algorithm>

namespace {

uint32_t FramesLeft(const SoundVoice& voice)
{
    if (!voice.sample)
        return 0;
    uint32_t end = voice.sample->EndFrame(voice.mode == 1);
    return voice.position < end ? end - voice.position : 0;
}

// Frames left, most first; a slot without a sample last. The voice that ends soonest is then the last one
// with frames, so each run ends exactly where a voice ends.
void SortVoices()
{
    SoundVoiceTable& table = VoiceTable;
    // Two empty slots compare as equal, which the sort requires of its comparison.
    std::stable_sort(table.voices, table.voices + table.count, [](const SoundVoice& a, const SoundVoice& b) {
        if (!a.sample || !b.sample)
            return a.sample && !b.sample;
        return FramesLeft(a) > FramesLeft(b);
    });
}

// Rounds bytes up to 16, which is four stereo frames: 1000 becomes 1008.
uint32_t RoundUp16(uint64_t v)
{
    return uint32_t((v + 15) & ~uint64_t(15));
}

} // namespace

void MixRegion(uint32_t* output, uint32_t frames)
{
    SoundVoiceTable& table = VoiceTable;
    MixKernelInputs& in = MixInputs;
    in.base = nullptr;
    SortVoices();
    uint32_t filled = 0;
    int32_t k = table.count - 1;
    while (k >= 0 && filled < frames) {
        uint32_t left = FramesLeft(table.voices[k]);
        if (left == 0) {
            --k;
            continue;
        }
        // One-shot voices with 500, 300 and 100 frames left and 400 to fill give three runs: 100
        // frames of three voices, 200 of two, 100 of one.
        uint32_t run = std::min(left, frames - filled);
        uint32_t mono = 0;
        in.base = nullptr;
        in.baseFactor = 0;
        // Slots 0 to k have at least as many frames left as slot k, so each has a sample and can
        // supply the whole run.
        for (int32_t j = 0; j <= k; ++j) {
            const SoundVoice& voice = table.voices[j];
            const void* data = voice.sample->GetData(voice.position);
            if (voice.sample->stereo) {
                in.base = static_cast<const uint32_t*>(data);
                in.baseFactor = MixBaseFactor(uint16_t(voice.leftMix), uint16_t(voice.rightMix));
            } else {
                in.voiceData[mono] = static_cast<const int16_t*>(data);
                in.leftVolume[mono] = MixVolumeLanes(uint16_t(voice.leftMix));
                in.rightVolume[mono] = MixVolumeLanes(uint16_t(voice.rightMix));
                ++mono;
            }
        }
        in.voiceCount = mono;
        in.frameCount = run;
        in.output = output + filled;
        // Two mono voices pick kernel 2, or kernel 35 with a base.
        MixKernelTable[mono + (in.base ? kMixBaseKernel : 0)]();
        filled += run;
        // Only the voices just mixed move: the others have no frames left, and their positions stay in range.
        int32_t again = k;
        for (int32_t j = 0; j <= k; ++j) {
            SoundVoice& voice = table.voices[j];
            voice.position += run;
            voice.mixed = 1;
            if (voice.mode == 1 && voice.position >= voice.sample->EndFrame(true)) {
                if (!voice.sample->Loop(voice.position))
                    voice.mode = 0;
                // Read again because Loop may have changed the length, and a voice that just lost
                // its loop mode ends elsewhere.
                uint32_t end = voice.sample->EndFrame(voice.mode == 1);
                if (voice.position > end)
                    voice.position = end;
                // The voice that ended this run has gone round, so k must stay; lowering it could
                // leave a sounding voice out of the rest of the region.
                if (j == k)
                    again = k + 1;
            }
        }
        if (filled >= frames)
            break;
        SortVoices();
        k = again - 1;
    }
    // Mixing no voices writes silence; without it the old contents of the buffer would be heard
    // again.
    if (filled < frames) {
        in.voiceCount = 0;
        in.base = nullptr;
        in.frameCount = frames - filled;
        in.output = output + filled;
        MixKernelTable[0]();
    }
}

void MixPass(plat::AudioBuffer& buffer)
{
    SoundVoiceTable& table = VoiceTable;
    uint32_t size = buffer.Size();
    if (size < 16)
        return;
    uint32_t write = 0;
    if (!buffer.GetCurrentPosition(nullptr, &write))
        return;
    write %= size;
    table.previousWriteCursor = table.lastWriteCursor;
    // Bytes the write cursor moved since the last pass, across the wrap: from 65000 to 500 in a
    // buffer of 65536 is 1036.
    uint32_t elapsed =
        write >= table.lastWriteCursor ? write - table.lastWriteCursor : write + size - table.lastWriteCursor;
    table.lastWriteCursor = write;
    uint32_t lead = SoundOut.leadDistance;
    uint32_t amount;
    if (table.writePosition < 0) {
        // A "Sound.CalcAhead" larger than the buffer would write over what is playing: keep it inside.
        amount = std::min(RoundUp16(SoundCalcAhead), (size - lead) & ~15u);
        table.writePosition = RoundUp16(uint64_t(write) + lead);
        elapsed = 0;
    } else {
        // With size 65536, lead 1000, calc-ahead 16384 and write 60000 the sum 77384 rounds to
        // 77392 and wraps to 11856; from writePosition 64000 that is -52144, so 13392 bytes are
        // due.
        uint32_t target = RoundUp16(uint64_t(SoundCalcAhead) + lead + write) % size;
        int64_t ahead = int64_t(RoundUp16(uint64_t(target))) - table.writePosition;
        if (ahead >= int64_t(size))
            ahead -= size;
        if (ahead < 0)
            ahead += size;
        amount = uint32_t(ahead) & ~15u;
    }
    // Comes before the check for an empty amount, so played time is counted even when there is
    // nothing to mix. Four bytes make one frame.
    RetireVoices(elapsed / 4);
    table.writePosition %= size;
    if (amount == 0)
        return;
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    // A failed lock leaves writePosition and the voice positions alone, so the next pass continues
    // from the same place.
    if (!buffer.Lock(uint32_t(table.writePosition), amount, &first, &firstBytes, &second, &secondBytes))
        return;
    if (first && firstBytes)
        MixRegion(static_cast<uint32_t*>(first), firstBytes / 4);
    if (second && secondBytes)
        MixRegion(static_cast<uint32_t*>(second), secondBytes / 4);
    buffer.Unlock(first, firstBytes, second, secondBytes);
    table.writePosition = (table.writePosition + amount) % size;
}
