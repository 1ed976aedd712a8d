// CMediaStream: the video of the interface's video control. The control opens a file, runs or stops it, seeks
// by fraction and, each time it is drawn, asks for the picture due now in its texture; a 0 from that ends the
// video (the control tells its dialog).
#pragma once
#include "sound/video_playback.h"

#include <cstdint>
#include <memory>

class CTexture;

class CMediaStream
{
public:
    CMediaStream() = default;
    ~CMediaStream() { ReleaseAll(); }
    CMediaStream(const CMediaStream&) = delete;
    CMediaStream& operator=(const CMediaStream&) = delete;

    // Drops everything without a word (the control's construction).
    void Clear();
    // Opens a file on disk (a Linux path; see MediaRealPath) and runs it: 1, or 0 when it cannot be played or a
    // video is open already.
    int32_t Open(const char* path);
    // 1 when the stream ran (nonzero) or stopped as asked; 0 when nothing is open.
    int32_t SetRunning(int32_t flag);
    // Stream time over the whole length, 0 to 1; 1 when nothing is open.
    float GetPosition() const;
    // Seeks to that fraction of the whole length (clamped to it): 1 when it moved. A stopped stream puts the
    // picture of that time into the texture at its next update and stays stopped.
    int32_t SeekFraction(float fraction);
    // Selects the texture and puts the picture due now into its first image: 1, or 0 when the video ended
    // while running (it is then stopped) or nothing is open.
    int32_t UpdateTexture(CTexture* texture);
    void Close();
    int32_t IsOpen() const { return playback && playback->IsOpen() ? 1 : 0; }
    void ReleaseAll() { Close(); }

    int32_t Running() const { return running; }
    int64_t Duration() const { return duration; }
    // The frame last put into the texture (tests).
    const VideoPlayback* Playback() const { return playback.get(); }

private:
    std::unique_ptr<VideoPlayback> playback;
    int64_t duration = 0;
    int32_t running = 0;
    bool stillDue = false;
};

// Puts the playback's frame into the texture's first image through the renderer (when one is open), with the
// picture fitted to that image first. Shared by the control's stream and the overlay.
void FitVideoTarget(VideoPlayback& playback, CTexture* texture);
int32_t UploadVideoFrame(const VideoPlayback& playback, CTexture* texture);
