// What the program's start-up, display passes and frame loop need of the scene renderer: its global
// textures and caches, the text console's font, the renderer start and stop, the video that waits for the end
// of a display pass, the cameras and one drawn frame.
#pragma once
#include "scene/camera/camera_input.h"   // UpdateCameras
#include "scene/camera/camera_view.h"    // ResetCameras, ReleaseCameraFollows
#include "scene/mesh/mesh_settings.h"     // LoadLightTextures, ReleaseLightTextures
#include "scene/session_scene_services.h" // ClearMeshCache
#include <cstdint>
#include <string>

class CDialog;

void BuildTextConsoleFont();
void ReleaseTextConsoleFont();

// Starts the graphics device of the list entry and the scene renderer in the window (plat::Window*). Non-zero
// when both started.
int StartRenderer(int deviceIndex, void* window);
// Stops them; windowed: the pass ran in a window.
void StopRenderer(int windowed);
// The screen size the renderer started with (0, 0 while stopped).
float RendererScreenWidth();
float RendererScreenHeight();

// A video to play when the frame loop ends; a campaign sets it and ends the loop.
std::string GetPendingVideo();
void SetPendingVideo(const std::string& name);

// Draws one frame (0: a normal frame); scene/frame_routine.h.
void RenderScene(int32_t warmUp);
// 1: freezes the picture and draws the dialog over it; 0: unfreezes; scene/frame_routine.h.
void RenderFrame(int32_t freeze, CDialog* dialog);
// Calls of RenderScene, drawn or not.
uint32_t RenderedSceneCount();
