#include "scene/startup_services.h"

#include <atomic>
#include <mutex>

int32_t TerrainVisibleArea[4] = {-1, -2, -1, -2};

namespace {

std::mutex pendingVideoLock;
std::string pendingVideo;
float screenWidth = 0;
float screenHeight = 0;
std::atomic<uint32_t> scenes{0};

} // namespace

void LoadLightTextures() {}
void ReleaseLightTextures() {}
void ReleaseTextureCache() {}
void BuildTextConsoleFont() {}
void ReleaseTextConsoleFont() {}

int StartRenderer(int deviceIndex, void* window)
{
    if (deviceIndex < 0 || window == nullptr)
        return 0;
    screenWidth = 640;
    screenHeight = 480;
    return 1;
}

void StopRenderer(int)
{
    screenWidth = screenHeight = 0;
}

float RendererScreenWidth()
{
    return screenWidth;
}

float RendererScreenHeight()
{
    return screenHeight;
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

void ResetCameras() {}
void UpdateCameras() {}

void RenderScene(int32_t)
{
    ++scenes;
}

uint32_t RenderedSceneCount()
{
    return scenes.load();
}
