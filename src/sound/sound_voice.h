// The 32 voices and the software mixer. Slots 0 to count-1 play; a new sound takes the next free slot or
// replaces a clearly quieter mono voice (never the music). A looping voice lives while its owner renews it
// in every update; the mixing thread writes the voices ahead of the device's write cursor every 5 ms.
// One semaphore (count 1) guards the table and the music request state; every thread takes it.
#pragma once
#include "platform/thread.h"
#include "sound/sound_system.h"

#include <cstdint>

namespace plat {
class AudioBuffer;
} // namespace plat
class CSoundSample;

// Owners of looping voices: a game object (by its address), or these two for the ambient loops.
constexpr uintptr_t kRainOwner = 1;
constexpr uintptr_t kWindOwner = 2;

struct SoundVoice
{
    int32_t rightVolume = 0; // requested, 0 to 127 normally; the absolute value counts
    int32_t leftVolume = 0;
    int32_t leftMix = -1; // 16-bit mix factors applied; -1 until first applied
    int32_t rightMix = -1;
    int32_t mode = 0; // 0 plays once, 1 loops
    CSoundSample* sample = nullptr;
    uint32_t position = 0; // next frame to mix
    uintptr_t owner = 0;
    int32_t renewed = 0;
    int32_t renewedThisUpdate = 0;
    // Set once a pass has mixed the voice. The device takes its frames in chunks (SDL: 1024 frames at once), so
    // more frames can elapse between two passes than a short sound lasts; nothing of a voice not yet mixed has
    // been played, and it must not end for them.
    int32_t mixed = 0;
};

struct SoundVoiceTable
{
    SoundVoice voices[kSoundVoiceSlots];
    int32_t count = 0;
    int64_t writePosition = -1; // in the output buffer; -1 before the first pass
    uint32_t lastWriteCursor = 0;
    uint32_t previousWriteCursor = 0;
};
extern SoundVoiceTable VoiceTable;

// What the music player asks of the update and the mixer.
struct MusicRequestState
{
    int32_t fadeRequested = 0;   // the current track should end
    int32_t stopImmediately = 0; // end it without fading
    int32_t pending = 0;         // a new track is wanted
    int32_t playing = 0;         // a track voice was started
};
extern MusicRequestState MusicRequest;

plat::Semaphore& VoiceSemaphore();

// Starts a voice; 1 when it started. The owner is kept only for a looping voice (mode 1).
int32_t PlayVoice(uintptr_t owner, CSoundSample* sample, int32_t left, int32_t right, int32_t mode);
// Renews the owner's voice of this sample with new volumes, or starts it looping.
int32_t PlayLoopedVoice(uintptr_t owner, CSoundSample* sample, int32_t left, int32_t right);

// The parts of a mixing pass, each run under the voice semaphore.
// Ends voices that the device has played to their end (elapsed frames since the last pass, which count only
// for voices already mixed), unless they loop and are renewed; then sets the mix factors.
void RetireVoices(uint32_t elapsedFrames);
void ComputeMixGain();
void ApplyVoiceVolumes(int32_t gain);
// Mixes every voice into frames of 16-bit stereo, advancing them; silence where no voice remains.
void MixRegion(uint32_t* output, uint32_t frames);
// One pass over the output buffer: retire, then mix from the write position up to the lead distance plus
// "Sound.CalcAhead" beyond the device's write cursor.
void MixPass(plat::AudioBuffer& buffer);

// Drops every voice (the stop, and tests).
void ClearVoices();
