#include "render/startup_services.h"

#include "platform/text.h"
#include "shell/settings_keys.h"

#include <vector>

namespace {

std::vector<DisplayDeviceEntry> devices;
uint32_t playedVideos = 0;

bool ReadEnumerationFlag(const char* name, uint32_t defaultValue)
{
    RegistryKeyPair pair;
    OpenSettingsPair(pair, "Graphics\\Enumeration");
    return QuerySettingDword(pair, name, defaultValue) != 0;
}

} // namespace

int LoadJpegLibrary(const char*)
{
    return 0;
}

void UnloadJpegLibrary() {}

void BuildMonitorList() {}

int FindMonitor(intptr_t)
{
    return -1;
}

int IsPrimaryMonitor(intptr_t)
{
    return 0;
}

int GetConfiguredRendererFamily()
{
    RegistryKeyPair pair;
    OpenSettingsPair(pair, "Graphics\\Default");
    for (const char* name : {"Renderer", "Width", "Height", "BitDepth", "RendererType"})
        if (!HasSettingValue(pair, name))
            return -1;
    return static_cast<int>(QuerySettingDword(pair, "RendererType", 0xffffffffu));
}

void EnumerateOpenGLDevices(void*)
{
    if (!ReadEnumerationFlag("OpenGL", 1))
        return;
    const bool software = ReadEnumerationFlag("Software", 0);
    const bool hardware = ReadEnumerationFlag("Hardware", 1);
    (void)software; // no separate software renderer is listed
    if (!hardware)
        return;
    DisplayDeviceEntry entry;
    entry.name = "OpenGL Hardware";
    entry.kind = kRendererOpenGL;
    for (uint32_t depth : {16u, 24u, 32u})
        for (auto [w, h] : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}, {1280u, 1024u}})
            entry.modes[entry.modeCount++] = DisplayMode{w, h, depth};
    entry.currentMode = 8; // 640 by 480 of the last depth
    devices.push_back(entry);
}

void EnumerateGlideDevices()
{
    ReadEnumerationFlag("Glide", 1);
}

void EnumerateDirectDrawDrivers()
{
    ReadEnumerationFlag("Direct3D", 1);
}

void EnumerateDirect3DDevices() {}

void ReleaseDirectDrawObjects() {}

int GetConfiguredDevice()
{
    RegistryKeyPair pair;
    OpenSettingsPair(pair, "Graphics\\Default");
    for (const char* name : {"Renderer", "Width", "Height", "BitDepth"})
        if (!HasSettingValue(pair, name))
            return -1;
    std::string renderer;
    QuerySettingString(pair, "Renderer", renderer);
    for (size_t i = 0; i < devices.size(); ++i) {
        DisplayDeviceEntry& entry = devices[i];
        if (!plat::EqualNoCase(entry.name, renderer))
            continue;
        DisplayMode wanted{QuerySettingDword(pair, "Width", 640), QuerySettingDword(pair, "Height", 480),
                           QuerySettingDword(pair, "BitDepth", 16)};
        for (int m = 0; m < entry.modeCount; ++m) {
            const DisplayMode& mode = entry.modes[m];
            if (mode.width == wanted.width && mode.height == wanted.height && mode.bitDepth == wanted.bitDepth) {
                entry.currentMode = m;
                entry.fullScreen = static_cast<int>(QuerySettingDword(pair, "FullScreen", 0));
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

DisplayDeviceEntry* GetDisplayDevice(int index)
{
    return index >= 0 && size_t(index) < devices.size() ? &devices[size_t(index)] : nullptr;
}

int DisplayDeviceCount()
{
    return static_cast<int>(devices.size());
}

void ClearDisplayDevices()
{
    devices.clear();
}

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
