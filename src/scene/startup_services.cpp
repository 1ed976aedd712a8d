#include "scene/startup_services.h"

#include "render/graphics_device_init.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/day_lighting.h"
#include "scene/terrain/ground_passes.h"
#include "scene/terrain/terrain_state.h"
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

// Until the frame routine is built, a frame with a level shown draws each active camera view's ground.
static bool DrawCameraViews()
{
    if (!RenderState.RendererOpen || !CamerasEnabled || !TerrainState.terrainReady || !Renderer.BeginFrame ||
        !Renderer.EndFrame)
        return false;
    const float black[4] = {0, 0, 0, 1};
    if (!Renderer.BeginFrame(black, 1))
        return false;
    for (int32_t view = 0; view < CameraEntryTable.GetSize(); ++view) {
        if (!SelectCamera(view))
            continue;
        UpdateSceneLight();
        // The day's fog curve is the terrain's.
        TerrainState.fogA = DayLighting.fogA;
        TerrainState.fogB = DayLighting.fogB;
        TerrainState.fogC = DayLighting.fogC;
        DrawTerrainOfView();
    }
    VideoOverlay().UpdateAndDraw();
    Renderer.EndFrame(1);
    return true;
}

void RenderScene(int32_t)
{
    ++scenes;
    ++TerrainFrameCounter;
    if (!DrawCameraViews())
        VideoOverlay().UpdateAndDraw();
}

uint32_t RenderedSceneCount()
{
    return scenes.load();
}
