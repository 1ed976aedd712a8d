// CVideoOverlay: the one video the scene draws over the 3D view, in a 256 x 256 texture of its own, steered by
// the console: "Graph.Video.Show" (a video's name in the data folders), "Graph.Video.SetRect" (x0,y0,x1,y1 in
// screen pixels), "Graph.Video.Play" (1 run, 0 stop) and "Graph.Video.Seek" (a fraction of its length).
#pragma once
#include "sound/video_playback.h"

#include <cstdint>
#include <memory>

class CTexture;

class CVideoOverlay
{
public:
    CVideoOverlay() = default;
    // The texture is the scene's to release (Close, when it stops); at exit the texture registry may be gone.
    ~CVideoOverlay() { playback.reset(); }
    CVideoOverlay(const CVideoOverlay&) = delete;
    CVideoOverlay& operator=(const CVideoOverlay&) = delete;

    // Opens a file on disk (a Linux path) and runs it: 1, or 0 when it cannot be played or one is open already.
    int32_t Open(const char* path);
    int32_t SetRunning(int32_t flag);
    int32_t SeekFraction(float fraction);
    // Once a frame: the picture due now into the texture, and the texture over the target rectangle (or, when
    // that is empty, across the screen between bands of 80 pixels). A video that ends closes itself.
    void UpdateAndDraw();
    // Releases everything, the texture too.
    void Close();
    int32_t IsOpen() const { return playback && playback->IsOpen() ? 1 : 0; }

    CTexture* Texture() const { return texture; }
    int32_t Running() const { return running; }
    const VideoPlayback* Playback() const { return playback.get(); }

    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

private:
    std::unique_ptr<VideoPlayback> playback;
    CTexture* texture = nullptr;
    int64_t duration = 0;
    int32_t running = 0;
};

// The scene's one overlay.
CVideoOverlay& VideoOverlay();

// The handlers of the overlay's "Graph.Video." console commands (registered with the scene's settings): each
// answers 0 when its text does not read or, except for Show, no video is open.
int32_t VideoShowCommand(const char* name);
int32_t VideoSetRectCommand(const char* text);
int32_t VideoPlayCommand(const char* text);
int32_t VideoSeekCommand(const char* text);
