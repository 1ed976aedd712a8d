// What the program's start-up and its display passes need of the renderer back ends: the JPEG library, the
// display monitors, the graphics device list of the configured renderer family and the configured device,
// the video surface, and the pass-through switch the main window flips on activation.
//
// These are the least forms until the back ends are built: no JPEG library, no monitor list (every device lies
// on the primary display), one OpenGL device named "OpenGL Hardware" with the modes an OpenGL device offers,
// and a video surface that opens but shows nothing.
#pragma once
#include <cstdint>
#include <string>

// Renderer families, as "RendererType" stores them.
constexpr int kRendererOpenGL = 1;
constexpr int kRendererGlide = 2;
constexpr int kRendererDirect3D = 3;

struct DisplayMode
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitDepth = 0;
};

// An entry of the graphics device list.
struct DisplayDeviceEntry
{
    std::string name;
    int kind = 0;                 // one of the renderer families
    int fullScreen = 0;           // from "FullScreen" when the device is chosen
    intptr_t monitor = 0;         // OpenGL: the monitor the device draws on, 0 for none
    int primaryDisplayDriver = 0; // Direct3D: its DirectDraw driver is the primary display's
    DisplayMode modes[12];
    int modeCount = 0;
    int currentMode = -1; // index in modes, -1 for none
};

// 1 when the library was loaded and its entry points bound.
int LoadJpegLibrary(const char* fileName);
void UnloadJpegLibrary();

void BuildMonitorList();
// Index of the monitor in the list, -1 when it is not listed.
int FindMonitor(intptr_t monitor);
// 1 when the monitor is listed as the primary one.
int IsPrimaryMonitor(intptr_t monitor);

// "RendererType" of "Graphics\Default" when that key holds a complete device choice, else -1.
int GetConfiguredRendererFamily();
// Fill the device list, each only when its "Graphics\Enumeration" flag is not 0 (a missing flag is written 1).
void EnumerateOpenGLDevices(void* window);
void EnumerateGlideDevices();
void EnumerateDirectDrawDrivers();
void EnumerateDirect3DDevices();
void ReleaseDirectDrawObjects();
// The index of the device "Graphics\Default" names (its mode chosen, its full-screen flag read), -1 when none.
int GetConfiguredDevice();
// The list entry, null past the end.
DisplayDeviceEntry* GetDisplayDevice(int index);
int DisplayDeviceCount();
// Empties the list (once per display pass, before the enumeration).
void ClearDisplayDevices();

// 1 when a 640 by 480 surface for video playback could be made.
int OpenVideoSurface();
// Plays the video file (a real path) to its end.
void PlayVideoFile(const std::string& realPath);
void CloseVideoSurface();
// Videos played since start (the least form plays none, it only counts).
uint32_t PlayedVideoCount();

// The renderer's pass-through switch, called on activation (1 on, 0 off) when the open back end has one.
void RendererPassThrough(int on);
