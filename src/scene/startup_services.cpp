/*
 * Passes start-up calls on to the text console and the graphics device, reads the screen size from
 * RenderState, and holds one pending video name behind a mutex.
 */
#include "scene/startup_services.h"

#include "render/renderer_state.h"
#include "scene/frame_routine.h"
#include "scene/text_console.h"

#include <mutex>

namespace {

std::mutex pendingVideoLock;
std::string pendingVideo;

} // namespace

void BuildTextConsoleFont()
{
    StartTextConsole();
}

void ReleaseTextConsoleFont()
{
    StopTextConsole();
}

int StartRenderer(int deviceIndex, void* window)
{
    if (deviceIndex < 0 || window == nullptr)
        return 0;
    return StartGraphics(deviceIndex, static_cast<plat::Window*>(window));
}

void StopRenderer(int windowed)
{
    StopGraphics(windowed);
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
    // The return value is copied while the lock is held, so a later SetPendingVideo cannot change
    // what the caller got.
    std::lock_guard lock(pendingVideoLock);
    return pendingVideo;
}

void SetPendingVideo(const std::string& name)
{
    std::lock_guard lock(pendingVideoLock);
    pendingVideo = name;
}
