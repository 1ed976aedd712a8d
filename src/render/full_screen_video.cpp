/*
 * Plays video files one after another on a 640 by 480 picture kept in memory, which is copied to
 * the display window at each change. PrepareVideoScreen must succeed before PlayVideoFile does
 * anything, and ReleaseVideoScreen ends that state; all of them share one IntroScreen record.
 * During playback a single loop on the calling thread takes window messages, tops up the sound
 * queue and shows a frame when its time has come by the monotonic clock. Escape or a quit request
 * ends the loop early.
 */
#include "render/full_screen_video.h"

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/media.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "render/direct_draw.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kSoundRate = 44100;
// Half a second of sound, 22050 frames, is kept queued so that a slow frame does not leave a gap.
constexpr uint32_t kSoundLead = kSoundRate / 2;
constexpr int32_t kSoundPiece = 1024;
constexpr int64_t kUnitsPerSecond = 10000000; // 100-ns units of the media reader

// The pixels have their full size just while held is set. The last rectangle and the played count
// outlive the release, so they can be asked for afterwards.
struct IntroScreen
{
    bool held = false;
    std::vector<uint32_t> pixels;
    VideoScreenRect lastRect;
    uint32_t played = 0;
    bool (*escapeProbe)() = nullptr;
    void (*observer)(const uint32_t*) = nullptr;
};

IntroScreen& S()
{
    static IntroScreen screen;
    return screen;
}

bool EscapeDown()
{
    if (S().escapeProbe != nullptr)
        return S().escapeProbe();
    return plat::IsKeyHeld(plat::kScanEscape);
}

void Present()
{
    IntroScreen& s = S();
    if (plat::Window* window = DisplayWindow(); window != nullptr && window->IsOpen())
        plat::PresentWindowPixels(*window, s.pixels.data(), kVideoScreenWidth, kVideoScreenHeight,
                                  kVideoScreenWidth);
    // The observer is called even when there is no open window. It gets the live buffer, which the
    // next frame overwrites, so it must copy what it wants to keep.
    if (s.observer != nullptr)
        s.observer(s.pixels.data());
}

void Blank()
{
    std::fill(S().pixels.begin(), S().pixels.end(), 0u);
    Present();
}

// The video's size on the screen: as it is, or scaled down to fit, keeping its shape; centred.
VideoScreenRect PlaceVideo(int32_t width, int32_t height)
{
    // Sizes below 1 would divide by zero in the scaling and leave an empty picture.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width > kVideoScreenWidth || height > kVideoScreenHeight) {
        // The smaller ratio fits both sides: 1280 x 720 gives min(0.5, 0.667), so 640 x 360 with
        // its top at (480 - 360) / 2 = 60. The clamps keep a very flat or narrow video at least
        // one pixel thick.
        const double scale = std::min(double(kVideoScreenWidth) / width, double(kVideoScreenHeight) / height);
        width = std::clamp(int32_t(width * scale), 1, kVideoScreenWidth);
        height = std::clamp(int32_t(height * scale), 1, kVideoScreenHeight);
    }
    VideoScreenRect r;
    r.left = int32_t(uint32_t(kVideoScreenWidth - width) >> 1);
    r.top = int32_t(uint32_t(kVideoScreenHeight - height) >> 1);
    r.right = r.left + width;
    r.bottom = r.top + height;
    return r;
}

void FeedSound(plat::media::MediaReader& reader, plat::AudioStream* sound)
{
    if (sound == nullptr)
        return;
    int16_t piece[2 * kSoundPiece];
    // Tops the queue up in pieces of 1024 frames, two samples to a frame, and may pass the lead by
    // at most 1023 frames. A read that yields nothing ends the call, so the end of the sound
    // cannot hang the loop.
    while (sound->QueuedFrames() < kSoundLead) {
        const int32_t got = reader.ReadSound(piece, kSoundPiece);
        if (got <= 0)
            return;
        sound->Queue(piece, uint32_t(got));
    }
}

// Window messages are taken while a video plays, so that the keyboard state follows the keys; a request to
// quit ends the video and is passed on.
bool PumpMessages(int& quitCode)
{
    plat::WindowMessage message;
    while (plat::PeekWindowMessage(message))
        if (message.kind == plat::MessageKind::Quit) {
            quitCode = message.exitCode;
            return false;
        }
    return true;
}

void Play(plat::media::MediaReader& reader, plat::AudioStream* sound)
{
    IntroScreen& s = S();
    const VideoScreenRect r = PlaceVideo(reader.VideoWidth(), reader.VideoHeight());
    s.lastRect = r;
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    std::vector<uint32_t> picture(size_t(w) * size_t(h), 0u);
    Blank();
    // The queue is filled before the stream runs, and the clock is started after it, so that sound
    // and picture begin close together.
    FeedSound(reader, sound);
    if (sound != nullptr)
        sound->Run(true);
    const uint64_t start = plat::MonotonicNanoseconds();
    bool quit = false;
    int quitCode = 0;
    bool haveNext = reader.NextFrame(picture.data(), w, h, w);
    int64_t nextTime = reader.Position();
    while (haveNext && !EscapeDown()) {
        if (!PumpMessages(quitCode)) {
            quit = true;
            break;
        }
        FeedSound(reader, sound);
        // Nanoseconds divided by 100 give the reader's units, so frame times compare directly.
        const int64_t now = int64_t((plat::MonotonicNanoseconds() - start) / 100);
        if (nextTime > now) {
            // Sleeps at most 10 ms at a time so that Escape, messages and sound stay served. A
            // frame 33 ms ahead (330000 units) asks for 10 first, then for what is left.
            plat::SleepMs(uint32_t(std::clamp<int64_t>((nextTime - now) / 10000, 1, 10)));
            continue;
        }
        // The picture's rows are w pixels long and the screen's 640, so they are copied one by one
        // at the centred offset. Late frames are not dropped: they are shown without waiting until
        // the video has caught up.
        for (int32_t y = 0; y < h; ++y)
            std::copy_n(&picture[size_t(y) * size_t(w)], w,
                        &s.pixels[size_t(r.top + y) * kVideoScreenWidth + size_t(r.left)]);
        Present();
        haveNext = reader.NextFrame(picture.data(), w, h, w);
        nextTime = reader.Position();
    }
    if (sound != nullptr)
        sound->Run(false);
    Blank();
    // PumpMessages took the quit message off the queue, so it is posted again for the program's
    // main loop.
    if (quit)
        plat::PostQuit(quitCode);
}

} // namespace

int32_t PrepareVideoScreen()
{
    IntroScreen& s = S();
    s.held = false;
    plat::Window* window = DisplayWindow();
    if (window == nullptr || !window->IsOpen())
        return 0;
    // A display without a 640 x 480 mode shows the videos in a window of that size instead.
    if (!SetFullScreenMode(kVideoScreenWidth, kVideoScreenHeight, 16, kCooperativeFullScreenExclusive) &&
        !window->SetClientSize(kVideoScreenWidth, kVideoScreenHeight))
        return 0;
    s.pixels.assign(size_t(kVideoScreenWidth) * kVideoScreenHeight, 0u);
    s.held = true;
    return 1;
}

int32_t PlayVideoFile(const std::string& realPath)
{
    IntroScreen& s = S();
    if (!s.held || realPath.empty())
        return 0;
    std::unique_ptr<plat::AudioStream> sound = plat::OpenAudioStream(kSoundRate);
    plat::media::OpenOptions options;
    options.wantVideo = true;
    // The stream is opened before the file because sound is requested from the reader just when
    // there is something to play it.
    options.wantSound = sound != nullptr;
    options.soundRate = int32_t(kSoundRate);
    std::unique_ptr<plat::media::MediaReader> reader =
        plat::media::MediaReader::Open(plat::media::FileSource(realPath), options);
    if (!reader)
        return 0;
    ++s.played;
    if (!reader->HasSound())
        sound.reset();
    // A file without pictures plays nothing.
    if (reader->HasVideo())
        Play(*reader, sound.get());
    return 1;
}

int32_t ReleaseVideoScreen()
{
    IntroScreen& s = S();
    s.held = false;
    s.pixels.clear();
    // clear alone would keep the capacity, about 1.2 MB at four bytes a pixel.
    s.pixels.shrink_to_fit();
    return 1;
}

uint32_t PlayedVideoCount()
{
    return S().played;
}

VideoScreenRect LastVideoRect()
{
    return S().lastRect;
}

void SetVideoEscapeProbe(bool (*probe)())
{
    S().escapeProbe = probe;
}

void SetVideoScreenObserver(void (*observer)(const uint32_t* pixels))
{
    S().observer = observer;
}
