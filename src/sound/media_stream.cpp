/*
 * Plays one video at a time into the first image of a texture. Open starts a VideoPlayback
 * running; after that each UpdateTexture fits it to the image, moves it on and uploads its frame.
 * SetRunning and SeekFraction change what the next update does.
 */
#include "sound/media_stream.h"

#include "render/renderer_interface.h"
#include "scene/texture/texture.h"

#include <algorithm>
#include <utility>

namespace {

CTextureImage* FirstImage(CTexture* texture)
{
    return texture && !texture->images.empty() ? texture->images.front().get() : nullptr;
}

} // namespace

void FitVideoTarget(VideoPlayback& playback, CTexture* texture)
{
    if (CTextureImage* image = FirstImage(texture))
        playback.SetTarget(image->width, image->height, image->width);
}

int32_t UploadVideoFrame(const VideoPlayback& playback, CTexture* texture)
{
    CTextureImage* image = FirstImage(texture);
    // The renderer's entry can be null, so it is tested before the call.
    if (!image || !Renderer.UpdateTextureImage)
        return 0;
    return Renderer.UpdateTextureImage(image, playback.Frame());
}

void CMediaStream::Clear()
{
    playback.reset();
    duration = 0;
    running = 0;
    stillDue = false;
}

int32_t CMediaStream::Open(const char* path)
{
    if (IsOpen() || !path)
        return 0;
    // Opened aside and moved into the member only on success, so a file that fails leaves no
    // half-open playback behind.
    auto made = std::make_unique<VideoPlayback>();
    if (!made->Open(path)) {
        Close();
        return 0;
    }
    playback = std::move(made);
    duration = playback->Duration();
    playback->Run(true);
    running = 1;
    return 1;
}

int32_t CMediaStream::SetRunning(int32_t flag)
{
    if (!IsOpen())
        return 0;
    playback->Run(flag != 0);
    running = flag;
    return 1;
}

float CMediaStream::GetPosition() const
{
    if (!IsOpen() || duration <= 0)
        return 1.0f;
    return std::clamp(float(double(playback->StreamTime()) / double(duration)), 0.0f, 1.0f);
}

int32_t CMediaStream::SeekFraction(float fraction)
{
    if (!IsOpen())
        return 0;
    // With a duration of 400, a fraction of 0.25 seeks to 100, -1 to 0 and 2 to 400.
    const double target = std::clamp(double(duration) * double(fraction), 0.0, double(duration));
    if (!playback->Seek(int64_t(target)))
        return 0;
    // A stopped video shows the picture of its new time once, so that it can stand on a chosen picture.
    stillDue = running == 0;
    return 1;
}

int32_t CMediaStream::UpdateTexture(CTexture* texture)
{
    if (texture)
        texture->Select(0, kFullDetail);
    if (!IsOpen())
        return 0;
    FitVideoTarget(*playback, texture);
    if (!playback->Update()) {
        // No new picture while stopped is not the end of the video; only a running one is stopped
        // here and answers 0.
        if (!running)
            return 1;
        playback->Run(false);
        running = 0;
        return 0;
    }
    if (!running) {
        // Clears the flag as it is read, so one seek uploads one picture.
        if (std::exchange(stillDue, false))
            UploadVideoFrame(*playback, texture);
        return 1;
    }
    UploadVideoFrame(*playback, texture);
    return 1;
}

void CMediaStream::Close()
{
    Clear();
}
