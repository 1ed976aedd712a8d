// What the program's start-up and its display passes need of the renderer back ends that are not built yet:
// the Glide and Direct3D device listings, the video surface, and the pass-through switch the main window
// flips on activation. The OpenGL listing, the device list, the monitors, the JPEG library and the display
// mode live in their own headers (render/render.h).
//
// These are the least forms until those back ends are built: Glide and Direct3D list no device, and the video
// surface opens but shows nothing.
#pragma once
#include <cstdint>
#include <string>

// Each reads its "Graphics\Enumeration" flag (a missing flag is written 1) and lists nothing yet.
void EnumerateGlideDevices();
void EnumerateDirectDrawDrivers();
void EnumerateDirect3DDevices();

// 1 when a 640 by 480 surface for video playback could be made.
int OpenVideoSurface();
// Plays the video file (a real path) to its end.
void PlayVideoFile(const std::string& realPath);
void CloseVideoSurface();
// Videos played since start (the least form plays none, it only counts).
uint32_t PlayedVideoCount();

// The renderer's pass-through switch, called on activation (1 on, 0 off) when the open back end has one.
void RendererPassThrough(int on);
