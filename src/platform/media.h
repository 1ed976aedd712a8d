// Music and video files decoded with FFmpeg: sound comes out as 16-bit stereo frames at the rate asked for,
// pictures as 32-bit 0x00RRGGBB pixels scaled to the size asked for. Files are read from disk or through a
// source of our own, so that videos inside the data archives play without being copied out.
// Also the encoders our tools use to make the sample music and videos (MPEG-1 video, MPEG audio layer II).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::media {

// Bytes of one media file, read and seeked by the decoder.
class Source
{
public:
    virtual ~Source() = default;
    // Up to `size` bytes; 0 at the end, -1 on a failure.
    virtual int32_t Read(uint8_t* buffer, int32_t size) = 0;
    // Moves to an absolute position; false when it lies outside the file.
    virtual bool Seek(int64_t position) = 0;
    virtual int64_t Size() const = 0;
};

std::unique_ptr<Source> MemorySource(std::vector<uint8_t> bytes);
// A file on disk (a Linux path); none when it cannot be opened. The name never reaches the decoders, so it is
// only ever a file, whatever it looks like.
std::unique_ptr<Source> FileSource(const std::string& path);

struct OpenOptions
{
    bool wantVideo = true;
    bool wantSound = true;
    int32_t soundRate = 22050; // output rate of the sound, frames a second
};

// One open media file. Sound and pictures are decoded as the caller asks for them; the sound met while looking
// for the next picture is kept until it is read, up to a few seconds.
class MediaReader
{
public:
    // None when the file cannot be opened, holds none of the streams asked for, or has no decoder for them.
    static std::unique_ptr<MediaReader> Open(const std::string& path, const OpenOptions& options);
    static std::unique_ptr<MediaReader> Open(std::unique_ptr<Source> source, const OpenOptions& options);
    ~MediaReader();
    MediaReader(const MediaReader&) = delete;
    MediaReader& operator=(const MediaReader&) = delete;

    bool HasVideo() const;
    bool HasSound() const;
    int32_t VideoWidth() const;
    int32_t VideoHeight() const;
    // The sound as the file holds it (before it is turned into stereo at the output rate); 0 without sound.
    int32_t SoundSourceRate() const;
    int32_t SoundSourceChannels() const;
    // Of the whole file and of the last picture returned, in 100-nanosecond units.
    int64_t Duration() const;
    int64_t Position() const;

    // Up to maxFrames stereo frames (2 x maxFrames values); 0 at the end of the sound, -1 on a failure.
    int32_t ReadSound(int16_t* frames, int32_t maxFrames);
    // The next picture scaled to width by height into rows of `stride` pixels; false at the end or on a failure.
    bool NextFrame(uint32_t* pixels, int32_t width, int32_t height, int32_t stride);
    // Moves to the time (100-nanosecond units, clamped to the file) so that the next picture and sound start there.
    bool Seek(int64_t time);

private:
    struct State;
    explicit MediaReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

// A video of 0x00RRGGBB pictures (each width x height) at `framesPerSecond`, with optional stereo sound at
// `soundRate`, written as an MPEG program stream. False when the file cannot be written.
bool EncodeVideo(const std::string& path, int32_t width, int32_t height, int32_t framesPerSecond,
                 const std::vector<std::vector<uint32_t>>& pictures, const std::vector<int16_t>& stereoSound,
                 int32_t soundRate);
// Stereo sound at `soundRate` written as an MPEG audio layer II file.
bool EncodeSound(const std::string& path, const std::vector<int16_t>& stereoSound, int32_t soundRate);

} // namespace plat::media
