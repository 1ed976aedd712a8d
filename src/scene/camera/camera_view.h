// Camera views: a rectangle of the screen that shows one camera state. The frame routine selects each active
// view in turn, which copies its rectangle and camera into the current camera, builds the view matrix from it
// and draws into the rectangle. Everything that draws reads the current copies; the camera operations change the
// table records, which show at the next selection. Also the eye and the two sound ears of the current camera,
// the stored copies that mission scripts keep, and the release and reset of the whole set.
#pragma once
#include "foundation/array.h"
#include "scene/camera/camera_state.h"
#include "scene/matrix.h"

#include <cstdint>

class CGameObject;

struct CameraEntry
{
    float aspect; // (bottom - top) / (right - left)
    float centreX, centreY;
    int32_t left, top, right, bottom; // screen pixels, y downward
    float leftF, topF, rightF, bottomF; // in the renderer's own y direction
    float widthFraction;
    int32_t stateIndex;
    int32_t active;
};
using CCameraEntryArray = CArray<PlainKind<CameraEntry>>;

// Grown by the game interface to the highest view index it uses.
extern CCameraEntryArray CameraEntryTable;
extern CameraEntry CurrentCameraEntry;
extern CameraState CurrentCamera; // its followed object is counted for the copy
extern int32_t CurrentCameraIndex; // -1 before any view is selected
extern Matrix4 ViewMatrix;
extern float ProjectionScale;

struct CameraRect
{
    int32_t left, top, right, bottom;
};

// The view's rectangle and the values derived from it; a state index below 0 keeps the view's state.
void SetCameraViewport(int32_t view, const CameraRect& rect, int32_t stateIndex);
void SetCameraViewIndex(int32_t view, int32_t stateIndex);
// The point (cells) of the level plane at height z that a pixel (x right, y down) of the screen shows, for a camera
// state shown in a rectangle; false when the pixel's line of sight meets the plane behind the eye or not at all.
bool ViewPixelOnPlane(const CameraState& camera, const CameraRect& rect, float px, float py, float z, float& x,
                      float& y);
void SetCameraValue(int32_t view, int32_t active);
// Makes the view current: 0 while cameras are disabled or the view is not active (the previous current camera
// stays). A camera without a world leaves the current world as it is.
int32_t SelectCamera(int32_t view);
void UpdateViewMatrix();
// The current camera's eye, in cells.
void GetCameraEye(float& x, float& y, float& z);
// The loudness (0 to 1) at each ear of a sound at a point; with the default ear distance the first is the left.
void ComputeEarVolumes(float x, float y, float z, float& first, float& second);
int32_t SoundEarsSwapped(int32_t argument);
void SwapSoundEars(int32_t argument);
void UnswapSoundEars(int32_t argument);
int32_t GetViewAngleAuto();
void SetViewAngleAuto(int32_t value);

// The camera state a view shows (-1 the current view), or none.
CameraState* GetViewCameraState(int32_t view);
// Starts a record with a world (0 to 3), target cell, tunnel flag; negative values keep. Any of them given drops
// the followed object.
void SetCameraView(int32_t stateIndex, int32_t world, int32_t x, int32_t y, int32_t tunnel, int32_t resetLevel);

// The copy a view's camera keeps for a mission script (-1 the current view), and its return.
void StoreCamera(int32_t view);
void RestoreCamera(int32_t view);
// A mission script drives the view's camera (-1 the current view).
void SetCameraScriptFlag(int32_t view);

// The object under the cursor, found while drawing and kept between frames (counted).
extern CGameObject* HoveredObject;
void ReleaseHoveredObject();
// Lets go of the hovered object and every followed object (both tables and the current copy): a game ends.
void ReleaseCameraFollows();
// Cameras off, no cursor, no camera states, no views.
void ResetCameras();
