// The spine of the scene renderer: the graphics start (device, global textures and meshes, light tables,
// selection switches), its stop, one drawn frame (every active camera, the current one last, then the
// interface, the text console, the cursor and the debug overlays, and the detail step after slow or quick
// frames), and the frozen picture behind a loading dialog.
#pragma once
#include "foundation/array.h"

#include <cstdint>

namespace plat {
class Window;
}
class CDialog;
class CGameObject;
class CTexture;

// 1 when the device opened and the globals were loaded; 0 (nothing loaded) when the device failed.
int32_t StartGraphics(int32_t deviceIndex, plat::Window* window);
// The selection bars, the selection and the object shadows as the graphics start sets them (the logo state is
// cleared too); a player profile's settings may turn the bars off again.
void SetSelectionSwitches();
// The side-colour lights: the side-colour and leader textures ("Textures\\SideColorB.tex", "Textures\\Leader.tex")
// take the light level's grey (their flag 0x40), now when loaded and whenever the graphics start loads them.
void SetSideColourLights(int32_t on);
int32_t GetSideColourLights();
// Releases the globals, closes the device (restoreWindow passed on) and the video overlay.
void StopGraphics(int32_t restoreWindow);
// Draws and presents one frame; warmUp is 1 for the two frames before a picture freezes.
void RenderScene(int32_t warmUp);
// freeze 1: draws the scene twice (unless already frozen), freezes it, shows the dialog (may be none) and draws
// one frozen frame; 0: unfreezes and draws nothing.
void RenderFrame(int32_t freeze, CDialog* dialog);
// Empties the frame-time ring; returns 0.
int32_t ResetFrameTimes();

// The times (seconds) of the last frames, from the frame start to the end of its drawing.
struct FrameTimeRing
{
    float times[4] = {};
    int32_t head = 0;
    int32_t tail = 0;
};
extern FrameTimeRing FrameTimes;
// Writes one frame's time and steps TerrainDetailLevel: -0.25 when the slowest of the last three passed 1/12 s,
// unchanged from 1/18 s on, else +0.25 (also while fewer than three are known).
void AddFrameTime(float seconds);

// 1 while the cursor lies in the viewport of the camera being drawn.
extern int32_t CursorInView;

// The visible objects of a camera pass, reused from frame to frame (not counted).
using ObjectPointerList = CArray<PlainKind<CGameObject*>>;
extern ObjectPointerList VisibleGroundObjects;
extern ObjectPointerList VisibleAirObjects;
extern ObjectPointerList LateObjects;

// The global textures (counted; none while graphics are stopped).
struct SceneTextures
{
    CTexture* cursorSheet = nullptr;
    CTexture* sideColour = nullptr;
    CTexture* sideColourB = nullptr;
    CTexture* leader = nullptr;
    CTexture* selection = nullptr;
    CTexture* treeShadows = nullptr;
    CTexture* banner = nullptr;
    CTexture* logos[3] = {};
};
extern SceneTextures GlobalTextures;
