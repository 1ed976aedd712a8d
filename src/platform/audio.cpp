/*
 * Plays 16-bit stereo sound through SDL in two independent ways, each built on a ring that an SDL
 * callback reads. The looping buffer comes from its device once a rate is set, and publishes its
 * play cursor through an atomic while the callback goes round the ring. The stream instead queues
 * frames under a mutex, and its callback fills up with silence when the queue runs dry. Both open
 * paused, so nothing sounds before Play or Run. The two creating functions ask a replaceable
 * factory first and build the SDL version only without one.
 */
#include "platform/audio.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace plat {
namespace {

// Null selects the SDL version. Atomic, so that one thread may set a factory while another
// creates.
std::atomic<AudioDeviceFactory> factoryOverride{nullptr};
std::atomic<AudioStreamFactory> streamFactoryOverride{nullptr};

// The ring the SDL callback plays from. The callback takes bytes at the play cursor; everything from the play
// cursor up to one callback's worth ahead is spoken for, so the write cursor sits that far ahead.
class SdlAudioBuffer final : public AudioBuffer
{
public:
    SdlAudioBuffer(uint32_t bytes) : ring_(bytes, 0) {}
    ~SdlAudioBuffer() override
    {
        // Closing ends the callback, which must happen before ring_ is freed; members are
        // destroyed only after this body.
        if (device_ != 0)
            SDL_CloseAudioDevice(device_);
    }

    bool Open(uint32_t rate)
    {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(rate);
        want.format = AUDIO_S16LSB;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudioBuffer::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // With 0 allowed changes SDL converts to the hardware's format itself, so the callback can
        // count on 4 bytes a frame.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0)
            return false;
        // One callback's worth in bytes: 1024 frames of 4 bytes make 4096. A lead as long as the
        // ring would put the write cursor back on the play cursor, so a small ring gets half its
        // size, cut to a whole frame: 4096 bytes give 2048.
        latency_ = static_cast<uint32_t>(have.samples) * 4;
        if (latency_ >= ring_.size())
            latency_ = static_cast<uint32_t>(ring_.size() / 2) & ~3u;
        return true;
    }

    uint32_t Size() const override { return static_cast<uint32_t>(ring_.size()); }

    bool GetCurrentPosition(uint32_t* play, uint32_t* write) override
    {
        // Pairs with the release store that ends the callback, so the cursor moves by whole
        // callbacks and no position halfway through a copy is seen.
        uint32_t p = play_.load(std::memory_order_acquire);
        if (play)
            *play = p;
        // Wraps at the ring's end: play 15000 and latency 4096 in 16384 bytes give 2712.
        if (write)
            *write = (p + latency_) % Size();
        return true;
    }

    bool Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
              uint32_t* secondBytes) override
    {
        if (offset >= Size() || bytes > Size())
            return false;
        // A stretch past the end splits: 1000 bytes from 16000 in a ring of 16384 give 384 there
        // and 616 from the start.
        uint32_t head = std::min(bytes, Size() - offset);
        *first = ring_.data() + offset;
        *firstBytes = head;
        *second = bytes > head ? ring_.data() : nullptr;
        *secondBytes = bytes - head;
        return true;
    }

    // Lock hands out pointers into the ring itself, so there is nothing to copy back.
    bool Unlock(void*, uint32_t, void*, uint32_t) override { return true; }

    bool Play() override
    {
        playing_ = true;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    bool Stop() override
    {
        SDL_PauseAudioDevice(device_, 1);
        playing_ = false;
        return true;
    }

    // Tells what was last asked by Play or Stop, not what SDL reports.
    bool IsPlaying() const override { return playing_; }

private:
    static void Callback(void* self, Uint8* out, int length)
    {
        auto* buffer = static_cast<SdlAudioBuffer*>(self);
        uint32_t size = buffer->Size();
        uint32_t p = buffer->play_.load(std::memory_order_relaxed);
        uint32_t left = static_cast<uint32_t>(length);
        // A request may cross the ring's end or even exceed the ring, hence the pieces: 4096 bytes
        // from 16000 of 16384 take 384, then 3712 from the start.
        while (left > 0) {
            uint32_t n = std::min(left, size - p);
            std::memcpy(out, buffer->ring_.data() + p, n);
            out += n;
            left -= n;
            p = (p + n) % size;
        }
        buffer->play_.store(p, std::memory_order_release);
    }

    std::vector<uint8_t> ring_;
    std::atomic<uint32_t> play_{0};
    uint32_t latency_ = 0;
    SDL_AudioDeviceID device_ = 0;
    bool playing_ = false;
};

class SdlAudioDevice final : public AudioDevice
{
public:
    ~SdlAudioDevice() override
    {
        // SDL counts the users of a subsystem, so this returns only the share that Start took; a
        // stream holds its own.
        if (started_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // The device lives and dies on one thread (the mixing thread, or the start's probe); the library keeps
        // per-thread data (its error text) that a thread of ours must hand back itself. The main thread's data
        // also hold the current OpenGL window, without which every buffer swap is refused and the window stays
        // black: they go with the library's shutdown.
        if (gettid() != getpid())
            SDL_TLSCleanup();
    }

    bool Start()
    {
        started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        return started_ && SDL_GetNumAudioDrivers() > 0;
    }

    bool GetCaps(AudioCaps& caps) override
    {
        caps = AudioCaps{};
        caps.flags = kAudioPrimaryMono | kAudioPrimaryStereo | kAudioPrimary8Bit | kAudioPrimary16Bit |
                     kAudioSecondaryMono | kAudioSecondary16Bit;
        caps.minSecondaryRate = 8000;
        caps.maxSecondaryRate = 48000;
        return true;
    }

    bool SetFormat(uint32_t rate) override
    {
        // Kept for CreateBuffer, which opens the output at this rate and refuses while it is still
        // 0.
        rate_ = rate;
        return rate == 22050 || rate == 44100;
    }

    std::unique_ptr<AudioBuffer> CreateBuffer(uint32_t bytes) override
    {
        // Sizes must be whole frames of 4 bytes, or the cursors would drift off frame boundaries.
        if (rate_ == 0 || bytes < 16 || bytes % 4 != 0)
            return nullptr;
        auto buffer = std::make_unique<SdlAudioBuffer>(bytes);
        if (!buffer->Open(rate_))
            return nullptr;
        return buffer;
    }

private:
    bool started_ = false;
    uint32_t rate_ = 0;
};

// Frames wait in a ring of one second and a half; the callback takes them and counts what it was asked for.
class SdlAudioStream final : public AudioStream
{
public:
    // Three samples per unit of rate, two to a frame: 44100 gives 132300 samples, or 66150 frames.
    explicit SdlAudioStream(uint32_t rate) : rate_(rate), ring_(static_cast<size_t>(rate) * 3, 0) {}
    ~SdlAudioStream() override
    {
        // Closed without holding lock_, because closing waits for a callback that may itself need
        // that lock.
        if (device_ != 0)
            SDL_CloseAudioDevice(device_);
        if (started_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open()
    {
        // Remembered apart from device_, since a later step can fail and the destructor must still
        // return the subsystem.
        started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!started_ || SDL_GetNumAudioDrivers() <= 0)
            return false;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(rate_);
        want.format = AUDIO_S16LSB;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudioStream::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        return device_ != 0;
    }

    uint32_t Rate() const override { return rate_; }

    uint32_t Queue(const int16_t* frames, uint32_t count) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        const size_t capacity = ring_.size() / 2;
        // Frames that do not fit are left to the caller rather than overwriting queued ones: with
        // 66000 of 66150 queued, a call with 1024 takes 150.
        const uint32_t room = static_cast<uint32_t>(capacity - queued_);
        const uint32_t taken = std::min(count, room);
        for (uint32_t i = 0; i < taken; ++i) {
            const size_t at = (head_ + queued_ + i) % capacity;
            ring_[2 * at] = frames[2 * i];
            ring_[2 * at + 1] = frames[2 * i + 1];
        }
        queued_ += taken;
        return taken;
    }

    uint32_t QueuedFrames() const override
    {
        std::lock_guard<std::mutex> guard(lock_);
        return static_cast<uint32_t>(queued_);
    }

    uint64_t PlayedFrames() const override
    {
        std::lock_guard<std::mutex> guard(lock_);
        return played_;
    }

    void Run(bool on) override { SDL_PauseAudioDevice(device_, on ? 0 : 1); }

    void Clear() override
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The old samples stay in the ring but are out of reach with queued_ at 0. Whether the
        // output runs is not changed.
        queued_ = 0;
        head_ = 0;
        played_ = 0;
    }

private:
    static void Callback(void* self, Uint8* out, int length)
    {
        auto* stream = static_cast<SdlAudioStream*>(self);
        std::lock_guard<std::mutex> guard(stream->lock_);
        const size_t capacity = stream->ring_.size() / 2;
        const size_t frames = static_cast<size_t>(length) / 4;
        auto* target = reinterpret_cast<int16_t*>(out);
        const size_t given = std::min(frames, stream->queued_);
        for (size_t i = 0; i < given; ++i) {
            const size_t at = (stream->head_ + i) % capacity;
            target[2 * i] = stream->ring_[2 * at];
            target[2 * i + 1] = stream->ring_[2 * at + 1];
        }
        // Zero is silence in signed samples. Asked for 1024 frames with 300 queued, the callback
        // copies 300 and clears 724, which is 2896 bytes.
        std::memset(target + 2 * given, 0, (frames - given) * 4);
        stream->head_ = (stream->head_ + given) % capacity;
        stream->queued_ -= given;
        // Counts the frames asked for, not those given, so the clock goes on through an empty
        // queue.
        stream->played_ += frames;
    }

    uint32_t rate_;
    std::vector<int16_t> ring_;
    // Guards the ring's contents, head_, queued_ and played_ against the callback; mutable so that
    // the const getters can take it.
    mutable std::mutex lock_;
    size_t head_ = 0;
    size_t queued_ = 0;
    uint64_t played_ = 0;
    SDL_AudioDeviceID device_ = 0;
    bool started_ = false;
};

} // namespace

std::unique_ptr<AudioStream> OpenAudioStream(uint32_t rate)
{
    // Asked before the range check, so a replacement sees every rate, even one refused below.
    if (AudioStreamFactory factory = streamFactoryOverride.load())
        return factory(rate);
    if (rate < 8000 || rate > 192000)
        return nullptr;
    auto stream = std::make_unique<SdlAudioStream>(rate);
    if (!stream->Open())
        return nullptr;
    return stream;
}

void SetAudioStreamFactory(AudioStreamFactory factory)
{
    streamFactoryOverride.store(factory);
}

std::unique_ptr<AudioDevice> CreateAudioDevice()
{
    if (AudioDeviceFactory factory = factoryOverride.load())
        return factory();
    // When Start fails, the destructor gives back whatever it had taken.
    auto device = std::make_unique<SdlAudioDevice>();
    if (!device->Start())
        return nullptr;
    return device;
}

void SetAudioDeviceFactory(AudioDeviceFactory factory)
{
    factoryOverride.store(factory);
}

} // namespace plat
