// Sound output: one device that plays 16-bit stereo frames from one looping buffer that the game's own mixer
// fills. The buffer has a play cursor (the next byte the device takes) and a write cursor (the first byte that
// may still be written safely); the mixer locks a stretch ahead of the write cursor, writes it and unlocks.
// The default device runs on SDL audio (SDL_AUDIODRIVER=dummy plays into nothing at real-time pace); tests put
// a device of their own in its place with SetAudioDeviceFactory.
#pragma once
#include <cstdint>
#include <memory>

namespace plat {

// Capability flags, numbered as the sound code tests them.
constexpr uint32_t kAudioPrimaryMono = 0x1;
constexpr uint32_t kAudioPrimaryStereo = 0x2;
constexpr uint32_t kAudioPrimary8Bit = 0x4;
constexpr uint32_t kAudioPrimary16Bit = 0x8;
constexpr uint32_t kAudioEmulated = 0x20; // mixing is done in software by the system, with extra latency
constexpr uint32_t kAudioSecondaryMono = 0x100;
constexpr uint32_t kAudioSecondary16Bit = 0x800;

struct AudioCaps
{
    uint32_t flags = 0;
    uint32_t minSecondaryRate = 0;
    uint32_t maxSecondaryRate = 0;
    // Voices the device could mix itself; ours mixes none, so the game always mixes in software.
    uint32_t freeHardwareStaticBuffers = 0;
    uint32_t freeHardwareStreamingBuffers = 0;
    uint32_t softwareOverhead = 0;
};

// The looping output buffer.
class AudioBuffer
{
public:
    virtual ~AudioBuffer() = default;

    virtual uint32_t Size() const = 0;
    // Byte offsets of the play and write cursors; false when the device is gone.
    virtual bool GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    // Makes `bytes` bytes from `offset` writable: the first region up to the buffer's end, the rest from its start
    // in the second region (size 0 when it does not wrap). False for an offset or size outside the buffer.
    virtual bool Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                      uint32_t* secondBytes) = 0;
    virtual bool Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) = 0;
    // Starts playing (always looping) and stops; a stopped buffer keeps its cursors.
    virtual bool Play() = 0;
    virtual bool Stop() = 0;
    virtual bool IsPlaying() const = 0;
};

class AudioDevice
{
public:
    virtual ~AudioDevice() = default;

    virtual bool GetCaps(AudioCaps& caps) = 0;
    // The output format: 16-bit stereo at `rate` frames a second. False when the device refuses it.
    virtual bool SetFormat(uint32_t rate) = 0;
    // The one looping buffer of `bytes` bytes (a multiple of 4) in the output format, silent and stopped.
    virtual std::unique_ptr<AudioBuffer> CreateBuffer(uint32_t bytes) = 0;
};

// The output device, or none when sound output cannot start (no audio driver).
std::unique_ptr<AudioDevice> CreateAudioDevice();

// Replaces what CreateAudioDevice makes (none restores the SDL device); for tests.
using AudioDeviceFactory = std::unique_ptr<AudioDevice> (*)();
void SetAudioDeviceFactory(AudioDeviceFactory factory);

// A second output of its own, beside the game's mixer, for the sound of a video: 16-bit stereo frames are
// queued and played in order. The frames the device has taken while running (silence where the queue ran dry
// included) advance at the device's real pace, so they serve as the video's clock.
class AudioStream
{
public:
    virtual ~AudioStream() = default;

    virtual uint32_t Rate() const = 0;
    // Queues up to `count` frames; returns how many fitted.
    virtual uint32_t Queue(const int16_t* frames, uint32_t count) = 0;
    // Frames queued and not yet played.
    virtual uint32_t QueuedFrames() const = 0;
    // Frames the device has taken since the stream was opened or last cleared.
    virtual uint64_t PlayedFrames() const = 0;
    // Starts (true) or pauses the output; a new stream is paused.
    virtual void Run(bool on) = 0;
    // Drops what is queued and sets the played count back to 0.
    virtual void Clear() = 0;
};

// A stream at `rate` frames a second, or none when no output can be opened.
std::unique_ptr<AudioStream> OpenAudioStream(uint32_t rate);

// Replaces what OpenAudioStream makes (none restores the SDL stream); for tests.
using AudioStreamFactory = std::unique_ptr<AudioStream> (*)(uint32_t rate);
void SetAudioStreamFactory(AudioStreamFactory factory);

} // namespace plat
