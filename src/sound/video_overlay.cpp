/*
 * Plays one video into a texture and draws it as a flat rectangle over the scene, steered by text
 * commands. Opening a video creates the texture, starts the playback and notes its length; after
 * that a per-frame update decodes, uploads and draws. The command functions act on one shared
 * overlay, and those that take numbers answer 0 when the text does not read.
 */
#include "sound/video_overlay.h"

#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/texture/texture.h"
#include "sound/media_path.h"
#include "sound/media_stream.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

constexpr int32_t kOverlaySize = 256;
constexpr float kBand = 80.0f;
// The last texel column is left out across the screen.
constexpr float kFullWidthU = 0.998046875f;
constexpr float kOverlayDepth = 0.001f;

} // namespace

int32_t VideoShowCommand(const char* name)
{
    const std::string path = MediaRealPath(name ? name : "");
    return VideoOverlay().Open(path.empty() ? nullptr : path.c_str());
}

int32_t VideoSetRectCommand(const char* text)
{
    float r[4] = {};
    if (!text || std::sscanf(text, "%f,%f,%f,%f", &r[0], &r[1], &r[2], &r[3]) != 4)
        return 0;
    // All four numbers have been read before the rectangle changes, so a bad text leaves the old
    // one in place.
    CVideoOverlay& overlay = VideoOverlay();
    overlay.x0 = r[0];
    overlay.y0 = r[1];
    overlay.x1 = r[2];
    overlay.y1 = r[3];
    return 1;
}

int32_t VideoPlayCommand(const char* text)
{
    int flag = 0;
    if (!text || std::sscanf(text, "%d", &flag) != 1 || !VideoOverlay().IsOpen())
        return 0;
    return VideoOverlay().SetRunning(flag);
}

int32_t VideoSeekCommand(const char* text)
{
    float fraction = 0;
    if (!text || std::sscanf(text, "%f", &fraction) != 1 || !VideoOverlay().IsOpen())
        return 0;
    return VideoOverlay().SeekFraction(fraction);
}

CVideoOverlay& VideoOverlay()
{
    static CVideoOverlay overlay;
    return overlay;
}

int32_t CVideoOverlay::Open(const char* path)
{
    if (CTexture* old = std::exchange(texture, nullptr))
        old->Release();
    texture = CTexture::Create(kOverlaySize, kOverlaySize, 1, 0, nullptr);
    if (IsOpen())
        return 0;
    auto made = std::make_unique<VideoPlayback>();
    if (!path || !made->Open(path)) {
        Close();
        return 0;
    }
    playback = std::move(made);
    FitVideoTarget(*playback, texture);
    playback->Run(true);
    running = 1;
    duration = playback->Duration();
    return 1;
}

int32_t CVideoOverlay::SetRunning(int32_t flag)
{
    if (!IsOpen())
        return 0;
    playback->Run(flag != 0);
    running = flag;
    return 1;
}

int32_t CVideoOverlay::SeekFraction(float fraction)
{
    if (!IsOpen())
        return 0;
    // The target is in units of 100 nanoseconds: 0.25 of a 40-second video, 400000000 units, seeks
    // to 100000000, and a fraction above 1 goes to the end.
    const double target = std::clamp(double(duration) * double(fraction), 0.0, double(duration));
    return playback->Seek(int64_t(target)) ? 1 : 0;
}

void CVideoOverlay::UpdateAndDraw()
{
    if (!texture)
        return;
    texture->Select(0, kFullDetail);
    if (!IsOpen())
        return;
    if (!playback->Update()) {
        // A stopped overlay stays open even when its playback reports the end, and keeps drawing
        // the picture uploaded last.
        if (running) {
            Close();
            return;
        }
    } else if (running) {
        UploadVideoFrame(*playback, texture);
    }
    if (!Renderer.DrawQuad2D)
        return;
    // The fallback needs both pairs of edges to be equal; on a screen 480 pixels high it then
    // covers the rows from 80 to 400.
    if (x0 != x1 || y0 != y1) {
        Renderer.DrawQuad2D(x0, x1, y0, y1, 0.0f, 1.0f, 0.0f, 1.0f, 0xFFFFFFFFu, kOverlayDepth);
    } else {
        Renderer.DrawQuad2D(0.0f, RenderState.ScreenWidthF, kBand, RenderState.ScreenHeightF - kBand, 0.0f, kFullWidthU,
                            0.0f, 1.0f, 0xFFFFFFFFu, kOverlayDepth);
    }
}

void CVideoOverlay::Close()
{
    playback.reset();
    running = 0;
    duration = 0;
    if (CTexture* old = std::exchange(texture, nullptr))
        old->Release();
}
