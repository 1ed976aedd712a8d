/*
 * Keeps the table of playing voices and turns their requested volumes into mix factors. Active
 * voices fill the first slots without gaps, and each holds a reference to its sample and counts as
 * one play of it until it ends or is replaced. PlayVoice and PlayLoopedVoice take the voice
 * semaphore themselves; the other public functions that touch the table leave that to their
 * caller. RetireVoices sets the factors anew for the voices it leaves.
 */
#include "sound/sound_voice.h"

#include "platform/thread.h"
#include "sound/sound_sample.h"

#include <utility>

SoundVoiceTable VoiceTable;
MusicRequestState MusicRequest;

// Built on first use. With a count of 1, a thread that waits again while holding it blocks itself.
plat::Semaphore& VoiceSemaphore()
{
    static plat::Semaphore semaphore(1, 1);
    return semaphore;
}

namespace {

class VoiceLock
{
public:
    VoiceLock() { VoiceSemaphore().Wait(); }
    ~VoiceLock() { VoiceSemaphore().Release(); }
};

// Ends slot i: its sample's play and reference go, and the last active slot takes its place.
void RemoveVoice(int32_t i)
{
    SoundVoiceTable& table = VoiceTable;
    SoundVoice& voice = table.voices[i];
    // Detached first, so the freed slot holds no sample when PlayVoice takes it again. EndPlay
    // must precede Release, which may destroy the sample.
    if (CSoundSample* sample = std::exchange(voice.sample, nullptr)) {
        sample->EndPlay();
        sample->Release();
    }
    int32_t last = table.count - 1;
    if (i != last)
        std::swap(table.voices[i], table.voices[last]);
    --table.count;
}

} // namespace

int32_t PlayVoice(uintptr_t owner, CSoundSample* sample, int32_t left, int32_t right, int32_t mode)
{
    if (!sample)
        return 0;
    VoiceLock lock;
    SoundVoiceTable& table = VoiceTable;
    int32_t limit = SoundOut.voiceLimit;
    int32_t slot = -1;
    if (table.count < limit) {
        slot = table.count;
    } else {
        // The scan runs on after a match, so the last fitting voice is taken. Both sides must be
        // quieter by more than 5: 40/40 gives way to 46/46, not to 45/45.
        for (int32_t i = 0; i < table.count; ++i) {
            const SoundVoice& v = table.voices[i];
            if (v.sample && !v.sample->stereo && v.rightVolume + 5 < right && v.leftVolume + 5 < left)
                slot = i;
        }
    }
    if (slot < 0)
        return 0;
    if (!sample->loaded && !sample->Load())
        return 0;
    SoundVoice& voice = table.voices[slot];
    // Comes before the old sample's release, as both may be the same sample.
    sample->AddRef();
    if (CSoundSample* old = std::exchange(voice.sample, sample)) {
        // A replaced voice ends here: its play is over too, or its sample's data would never be freed.
        if (slot < table.count)
            old->EndPlay();
        old->Release();
    }
    voice.renewed = 1;
    voice.renewedThisUpdate = 1;
    voice.owner = mode == 1 ? owner : 0;
    voice.rightVolume = right;
    voice.leftVolume = left;
    voice.leftMix = -1;
    voice.rightMix = -1;
    voice.mode = mode;
    voice.position = 0;
    voice.mixed = 0;
    // Ending the replaced voice may have freed the data just loaded, if it played this same
    // sample.
    if (!sample->loaded)
        sample->Load();
    sample->BeginPlay();
    if (table.count < limit)
        ++table.count;
    return 1;
}

int32_t PlayLoopedVoice(uintptr_t owner, CSoundSample* sample, int32_t left, int32_t right)
{
    {
        // The scope ends before PlayVoice, which waits for the same semaphore.
        VoiceLock lock;
        SoundVoiceTable& table = VoiceTable;
        for (int32_t i = 0; i < table.count; ++i) {
            SoundVoice& voice = table.voices[i];
            if (voice.owner == owner && voice.sample == sample) {
                voice.leftVolume = left;
                voice.rightVolume = right;
                voice.renewedThisUpdate = 1;
                return 1;
            }
        }
    }
    return PlayVoice(owner, sample, left, right, 1);
}

void ClearVoices()
{
    SoundVoiceTable& table = VoiceTable;
    for (SoundVoice& voice : table.voices) {
        if (CSoundSample* sample = std::exchange(voice.sample, nullptr)) {
            if (&voice - table.voices < table.count)
                sample->EndPlay();
            sample->Release();
        }
        voice = SoundVoice{};
    }
    table.count = 0;
    table.writePosition = -1;
    table.lastWriteCursor = 0;
    table.previousWriteCursor = 0;
}

void RetireVoices(uint32_t elapsedFrames)
{
    SoundVoiceTable& table = VoiceTable;
    for (int32_t i = 0; i < table.count;) {
        SoundVoice& voice = table.voices[i];
        bool looping = voice.mode == 1;
        uint32_t end = voice.sample ? voice.sample->EndFrame(looping) : 0;
        const uint32_t played = voice.mixed ? elapsedFrames : 0;
        // At position 900 with 200 frames elapsed, a mixed voice whose end is 1000 goes. The
        // 64-bit sum cannot wrap.
        if (uint64_t(voice.position) + played >= end && !(looping && voice.renewed)) {
            // The former last voice now stands in slot i, so i stays and that voice is tested
            // next.
            RemoveVoice(i);
            continue;
        }
        ++i;
    }
    ComputeMixGain();
}

namespace {

int32_t Abs(int32_t v)
{
    return v < 0 ? -v : v;
}

} // namespace

void ComputeMixGain()
{
    SoundVoiceTable& table = VoiceTable;
    uint32_t music = uint32_t(Abs(CurrentMusicVolume));
    uint32_t left = 0;
    uint32_t right = 0;
    for (int32_t i = 0; i < table.count; ++i) {
        const SoundVoice& voice = table.voices[i];
        if (voice.sample && voice.sample->stereo) {
            left += music;
            right += music;
        } else {
            left += uint32_t(Abs(voice.leftVolume));
            right += uint32_t(Abs(voice.rightVolume));
        }
    }
    if (left <= 255 && right <= 255) {
        ApplyVoiceVolumes(255);
        return;
    }
    // The music's share is taken off both sums even without a music voice; a sum smaller than it counts as 0.
    left = left > music ? left - music : 0;
    right = right > music ? right - music : 0;
    uint32_t d = left > right ? left : right;
    int32_t gain = 0;
    // Music at 51 with two voices at 127/127 sums to 305, less music 254; the gain is (32767 -
    // 6553) / 254 = 103, and each voice gets 103 * 127 / 2 = 6540.
    if (d != 0)
        gain = int32_t((32767 - int64_t(music) * 32767 / 255) / int64_t(d));
    ApplyVoiceVolumes(gain);
}

void ApplyVoiceVolumes(int32_t gain)
{
    SoundVoiceTable& table = VoiceTable;
    for (int32_t i = 0; i < table.count; ++i) {
        SoundVoice& voice = table.voices[i];
        int32_t left, right;
        if (voice.sample && voice.sample->stereo) {
            // Music follows its own volume alone, whatever the gain: 51 gives 6553.
            left = right = int32_t(int64_t(CurrentMusicVolume) * 32767 / 255);
        } else {
            left = int32_t(int64_t(gain) * Abs(voice.leftVolume) / 2);
            right = int32_t(int64_t(gain) * Abs(voice.rightVolume) / 2);
        }
        voice.leftMix = left;
        voice.rightMix = right;
    }
}
