// What moves the cameras: the frame loop's per-frame step, and the operations the game view calls for keys,
// mouse and scripts. Each names a view (the camera entry whose state it changes; -1 the current view where
// stated). The input operations do nothing while cameras are disabled.
#pragma once
#include <cstdint>

class CGameObject;

// Once a frame: every camera steps by the time passed (in 1/20 s, at most 20; none at the first call) on the
// game clock and is applied again. The scrolling speeds take the frame's scroll input once every 1/20 s of that
// time, so that how far and how long a camera scrolls does not depend on the frame rate; the input is used up.
void UpdateCameras();
// The next UpdateCameras is a first call again (the cameras are reset).
void ResetCameraClock();

void MoveCameraAcross(int32_t view, float distance);
// Positive: toward the viewer.
void MoveCameraAlong(int32_t view, float distance);
// Scrolling with inertia: a, b push along screen right and toward the viewer.
void AccelerateCamera(int32_t view, float a, float b);
// The edge scrolling of a frame: the push (as AccelerateCamera's) that the next UpdateCameras applies.
void SetCameraScrollInput(int32_t view, float a, float b);
void ZoomCamera(int32_t view, float d);
void RotateCamera(int32_t view, float d);
void TiltCamera(int32_t view, float d);
// Places the view's camera (-1 the current view); negative values keep. Ends a timed move.
void SetCameraPosition(float x, float y, float zoom, float heading, float tilt, int32_t view);
// A timed move over `steps` frames (-1 the current view); positive: the heading turns upward.
void StartCameraMove(int32_t steps, float x, float y, float zoom, float heading, float tilt, int32_t positive,
                     int32_t view);
// Replaces the followed object of a camera state (counted); none stops following.
void SetCameraFollow(int32_t stateIndex, CGameObject* object);
// The heading in 256ths of a turn; the current copy's for the current view.
int32_t GetCameraHeading(int32_t view);
// The next apply puts the camera on the terrain height at once (-1 the current view).
void ResetCameraHeight(int32_t view);
