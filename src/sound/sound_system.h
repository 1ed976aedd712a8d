// The sound system's settings, start and stop. The program starts it after the renderer with the "Sound"
// registry values and stops it in tear-down; a failed start leaves the game silent and every play request
// answers 0. Nothing here needs a window, so it runs headless (SDL's dummy audio driver in CI).
#pragma once
#include <atomic>
#include <cstdint>

class CSoundSample;

// Modes of StartSound: the "SoundType" registry value less one.
enum SoundMixMode : int32_t {
    kSoundMixAuto = 0,
    kSoundMixSoftware = 1,
    kSoundMixHardware = 2,
};

constexpr int32_t kSoundVoiceSlots = 32;

// The output and its derived sizes (bytes of 16-bit stereo frames); all 0 while stopped.
struct SoundOutput
{
    uint32_t rate = 0;
    uint32_t bytesPerSecond = 0;
    uint32_t leadDistance = 0;  // how far ahead of the device's write cursor mixing starts
    uint32_t mixBufferSize = 0; // the looping output buffer
    int32_t hardwareMixing = 0;
    int32_t voiceLimit = 0; // voices that may play at once, at most kSoundVoiceSlots
};
extern SoundOutput SoundOut;

// Nonzero while sound can be played.
extern std::atomic<int32_t> SoundReady;

// Console storage and the volumes the options set (0 to 255 for music, the others as the requests scale them).
extern int32_t SoundTrackVolume;     // "Sound.Track.Volume", the music volume
extern int32_t SoundTrackLoop;       // "Sound.Track.Loop"
extern int32_t SoundTalks;           // "Sound.Talks"
extern int32_t SoundFX;              // "Sound.FX"
extern int32_t SoundAllUnitsAudible; // "Sound.AllUnitsAudible"
extern uint32_t SoundCalcAhead;      // "Sound.CalcAhead": bytes mixed beyond the lead distance
extern int32_t CurrentMusicVolume;
extern int32_t ObjectSoundVolume;
extern int32_t ReportSoundVolume;
extern int32_t TalkSoundVolume;
extern int32_t InterfaceSoundVolume;
extern int32_t AmbientSoundVolume;

// The ambient loops, loaded at the end of a successful start.
extern CSoundSample* RainSample;
extern CSoundSample* WindSample;

// Registry defaults.
constexpr uint32_t kDefaultSoundFrequency = 22050;
constexpr uint32_t kDefaultSoundType = 1;
constexpr uint32_t kDefaultHardwareChannels = 16;
constexpr uint32_t kDefaultSoftwareChannels = 16;

// Starts output at 22050 or 44100 Hz; answers 1 on success, 0 on failure (and stays silent).
int32_t StartSound(uint32_t rate, int32_t mode, int32_t hardwareChannels, int32_t softwareChannels);
// Ends the mixing thread and drops every voice and the ambient samples; safe after a failed start or none.
void StopSound();

// Sets the rate, the derived sizes (and "Sound.CalcAhead"), the voice limit, and empties the voice table and
// cursors: the first steps of a start. False for a rate other than 22050 and 44100.
bool ConfigureSoundOutput(uint32_t rate, int32_t voiceLimit);

// Reads a DWORD of the "Sound" settings, the user's value first, then the machine's; a value missing from both
// is written to the user's settings with its default.
uint32_t ReadSoundSetting(const char* name, uint32_t defaultValue);
