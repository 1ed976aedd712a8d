// One video being played: its pictures decoded and scaled into a frame of 32-bit 0x00RRGGBB pixels, its sound
// sent to an output of its own (not the game's mixer), and its clock: the frames that output has played, or
// the system clock when there is no sound or no output. The frame due at the clock's time is the one shown.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class AudioStream;
namespace media {
class MediaReader;
}
} // namespace plat

// The frame handed to the renderer's texture update: 256 x 192 pixels.
constexpr int32_t kVideoFrameWidth = 256;
constexpr int32_t kVideoFrameHeight = 192;
constexpr int32_t kVideoFramePixels = kVideoFrameWidth * kVideoFrameHeight;
// The rate the video's sound is played at.
constexpr uint32_t kVideoSoundRate = 44100;

class VideoPlayback
{
public:
    VideoPlayback();
    ~VideoPlayback();
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    // Opens a file on disk (a Linux path), stopped at its start; false when it is no video we can decode.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return reader != nullptr; }

    void Run(bool on);
    bool Running() const { return running; }
    // In 100-nanosecond units.
    int64_t Duration() const { return duration; }
    int64_t StreamTime() const;
    // Moves to the time (clamped to the video); the next update shows the picture of that time.
    bool Seek(int64_t time);

    // The picture target: `width` x `height` pixels in rows of `stride` (all clamped so that the picture stays
    // inside one 256 x 192 frame's pixels, however large the texture or the video).
    void SetTarget(int32_t width, int32_t height, int32_t stride);
    // Shows the picture due now; false once the video has ended (or its file fails).
    bool Update();
    // The frame shown: kVideoFramePixels pixels, black before the first picture.
    const uint32_t* Frame() const { return shown.data(); }
    bool HasSoundOutput() const { return sound != nullptr; }

private:
    void FeedSound();
    int64_t ClockElapsed() const;

    std::unique_ptr<plat::media::MediaReader> reader;
    std::unique_ptr<plat::AudioStream> sound;
    std::vector<uint32_t> shown;
    std::vector<uint32_t> next;
    bool hasNext = false;
    bool picturesEnded = false;
    int64_t nextTime = 0;
    int64_t lastShownTime = 0;
    int64_t duration = 0;
    int64_t base = 0;             // stream time at the clock's zero
    uint64_t soundHandedOver = 0; // frames given to the output since its clock's zero
    bool running = false;
    uint64_t wallStart = 0;  // system clock at the last run, nanoseconds
    int64_t wallElapsed = 0; // 100-ns units run before it
    int32_t targetWidth = kVideoFrameWidth;
    int32_t targetHeight = kVideoFrameHeight;
    int32_t targetStride = kVideoFrameWidth;
};
