#include "scene/startup_services.h"

#include "render/graphics_device_init.h"
#include "render/renderer_state.h"
#include "sound/video_overlay.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex pendingVideoLock;
std::string pendingVideo;
std::atomic<uint32_t> scenes{0};

} // namespace

void BuildTextConsoleFont() {}
void ReleaseTextConsoleFont() {}

// The scene renderer itself has nothing to start yet: the graphics device is the whole of it.
int StartRenderer(int deviceIndex, void* window)
{
    if (deviceIndex < 0 || window == nullptr)
        return 0;
    return InitGraphicsDevice(deviceIndex, static_cast<plat::Window*>(window));
}

void StopRenderer(int windowed)
{
    VideoOverlay().Close();
    CloseGraphicsDevice(windowed);
}

float RendererScreenWidth()
{
    return RenderState.ScreenWidthF;
}

float RendererScreenHeight()
{
    return RenderState.ScreenHeightF;
}

std::string GetPendingVideo()
{
    std::lock_guard lock(pendingVideoLock);
    return pendingVideo;
}

void SetPendingVideo(const std::string& name)
{
    std::lock_guard lock(pendingVideoLock);
    pendingVideo = name;
}

void RenderScene(int32_t)
{
    ++scenes;
    VideoOverlay().UpdateAndDraw();
}

uint32_t RenderedSceneCount()
{
    return scenes.load();
}
