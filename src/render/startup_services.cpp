#include "render/startup_services.h"

#include "shell/settings_keys.h"

namespace {

uint32_t playedVideos = 0;

void ReadEnumerationFlag(const char* name)
{
    RegistryKeyPair pair;
    OpenSettingsPair(pair, "Graphics\\Enumeration");
    QuerySettingDword(pair, name, 1);
}

} // namespace

void EnumerateGlideDevices()
{
    ReadEnumerationFlag("Glide");
}

void EnumerateDirectDrawDrivers()
{
    ReadEnumerationFlag("Direct3D");
}

void EnumerateDirect3DDevices() {}

int OpenVideoSurface()
{
    return 1;
}

void PlayVideoFile(const std::string& realPath)
{
    if (!realPath.empty())
        ++playedVideos;
}

void CloseVideoSurface() {}

uint32_t PlayedVideoCount()
{
    return playedVideos;
}

void RendererPassThrough(int) {}
