/*
 * Decodes a video's pictures and sound and keeps the two together on one clock. Opening ends in a
 * seek to 0, which sets the clock; running starts it, and a regular update then feeds the sound
 * output and picks the picture due. Stream time is the time of the last seek plus what the clock
 * has counted since, so a seek must reset the counters, the queued sound and the waiting picture
 * together.
 */
#include "sound/video_playback.h"

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/media.h"

#include <algorithm>

namespace {

constexpr int64_t kUnitsPerSecond = 10000000;
// Sound kept queued ahead of the output, and the piece read at a time.
constexpr uint32_t kSoundLead = kVideoSoundRate / 2;
constexpr int32_t kSoundPiece = 1024;
// A file whose pictures stop long before the length it claims ends this long after its last picture.
constexpr int64_t kLastPictureHold = kUnitsPerSecond;

} // namespace

VideoPlayback::VideoPlayback() : shown(kVideoFramePixels, 0), next(kVideoFramePixels, 0) {}

VideoPlayback::~VideoPlayback() = default;

bool VideoPlayback::Open(const std::string& path)
{
    Close();
    // The output is opened first because its success decides whether the reader is asked for sound
    // at all.
    sound = plat::OpenAudioStream(kVideoSoundRate);
    plat::media::OpenOptions options;
    options.wantVideo = true;
    options.wantSound = sound != nullptr;
    options.soundRate = int32_t(kVideoSoundRate);
    reader = plat::media::MediaReader::Open(plat::media::FileSource(path), options);
    if (!reader || !reader->HasVideo()) {
        Close();
        return false;
    }
    if (!reader->HasSound())
        sound.reset();
    // This must be set before the closing Seek, which clamps its time to the duration.
    duration = std::max<int64_t>(reader->Duration(), 0);
    std::fill(shown.begin(), shown.end(), 0u);
    return Seek(0);
}

void VideoPlayback::Close()
{
    sound.reset();
    reader.reset();
    running = false;
    hasNext = false;
    picturesEnded = false;
    duration = 0;
    base = 0;
    wallElapsed = 0;
}

// Gives the time since the last seek in 100-nanosecond units: 22050 frames played at a rate of
// 44100 make 5000000, half a second. Without sound, finished runs are summed in wallElapsed and
// the current run is added to them.
int64_t VideoPlayback::ClockElapsed() const
{
    if (sound)
        return int64_t(sound->PlayedFrames() * uint64_t(kUnitsPerSecond) / sound->Rate());
    int64_t elapsed = wallElapsed;
    if (running)
        elapsed += int64_t((plat::MonotonicNanoseconds() - wallStart) / 100);
    return elapsed;
}

int64_t VideoPlayback::StreamTime() const
{
    return reader ? base + ClockElapsed() : 0;
}

void VideoPlayback::Run(bool on)
{
    if (!reader || on == running)
        return;
    if (on)
        wallStart = plat::MonotonicNanoseconds();
    else
        wallElapsed += int64_t((plat::MonotonicNanoseconds() - wallStart) / 100);
    running = on;
    if (sound)
        sound->Run(on);
}

bool VideoPlayback::Seek(int64_t time)
{
    if (!reader)
        return false;
    time = std::clamp<int64_t>(time, 0, duration);
    // The reader moves first, so a failed seek leaves the clock and the waiting picture as they
    // were.
    if (!reader->Seek(time))
        return false;
    hasNext = false;
    picturesEnded = false;
    lastShownTime = time;
    base = time;
    wallElapsed = 0;
    wallStart = plat::MonotonicNanoseconds();
    soundHandedOver = 0;
    if (sound)
        sound->Clear();
    return true;
}

void VideoPlayback::SetTarget(int32_t width, int32_t height, int32_t stride)
{
    // The stride is settled first because the other limits depend on it: a stride of 512 allows a
    // width of 256 but only 49152 / 512 = 96 rows.
    stride = std::clamp(stride, 1, kVideoFramePixels);
    width = std::clamp(width, 1, std::min(stride, kVideoFrameWidth));
    height = std::clamp(height, 1, std::min(kVideoFrameHeight, kVideoFramePixels / stride));
    if (width == targetWidth && height == targetHeight && stride == targetStride)
        return;
    targetWidth = width;
    targetHeight = height;
    targetStride = stride;
    // A picture decoded for the old target would land wrongly in the new one.
    hasNext = false;
    std::fill(shown.begin(), shown.end(), 0u);
    std::fill(next.begin(), next.end(), 0u);
}

void VideoPlayback::FeedSound()
{
    if (!sound)
        return;
    int16_t piece[2 * kSoundPiece];
    // Sound that came too late for the output is passed over, so that sound and pictures stay together.
    const uint64_t played = sound->PlayedFrames();
    // With 5000 frames played and 3000 handed over, 2000 are read and dropped, as 1024 and then
    // 976.
    while (soundHandedOver < played) {
        const uint64_t behind = played - soundHandedOver;
        const int32_t got = reader->ReadSound(piece, int32_t(std::min<uint64_t>(behind, kSoundPiece)));
        if (got <= 0)
            return;
        soundHandedOver += uint64_t(got);
    }
    while (sound->QueuedFrames() < kSoundLead) {
        const int32_t got = reader->ReadSound(piece, kSoundPiece);
        if (got <= 0)
            return;
        soundHandedOver += sound->Queue(piece, uint32_t(got));
    }
}

bool VideoPlayback::Update()
{
    if (!reader)
        return false;
    FeedSound();
    const int64_t now = StreamTime();
    for (;;) {
        if (!hasNext) {
            if (picturesEnded || !reader->NextFrame(next.data(), targetWidth, targetHeight, targetStride)) {
                picturesEnded = true;
                break;
            }
            nextTime = reader->Position();
            hasNext = true;
        }
        // With the clock at 90 ms and pictures at 0, 40, 80 and 120 ms, the loop ends showing the
        // one of 80 and keeps the one of 120 in `next` for a later update.
        if (nextTime > now)
            break;
        // Pictures that are already late are passed over: the last one due is shown.
        shown.swap(next);
        hasNext = false;
        lastShownTime = nextTime;
    }
    // The last picture stays up until the duration is reached, or for the hold time if that is
    // over sooner.
    if (picturesEnded && !hasNext && (now >= duration || now >= lastShownTime + kLastPictureHold))
        return false;
    return true;
}
