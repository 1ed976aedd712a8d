// The cameras: each orbits a target point on the map with a heading about the vertical, a tilt away from it and a
// zoom distance. Every change passes through ApplyCamera, which keeps the target inside the world, couples tilt
// and zoom, follows an object, floats the camera over the terrain and lowers the tilt where a hill would hide
// the target. StepCamera moves a camera by one frame (scrolling with inertia, timed moves).
//
// Units: cells for positions (z up), radians for angles. Heading 0 looks along -y; screen right is
// (cos h, sin h).
#pragma once
#include "foundation/array.h"

#include <cstdint>

class CGameObject;
class CWorld;

struct CameraState
{
    float viewOriginX; // minus the point where the view axis meets height 0
    float viewOriginY;
    float axisDistance; // eye to height 0 along the view axis
    float groundLevel;  // the smoothed terrain height under the target
    float x, y;         // the target
    float zoom;         // target to eye
    float acrossSpeed, alongSpeed; // scrolling, per 1/20 s, along screen right and toward the viewer
    float levelSpeed;
    float rotateInput, tiltInput; // the last inputs x 0.2, for the interface
    float heading;                // 0 to 2 pi
    int32_t headingByte;
    int32_t tiltByte;
    float tilt;          // in effect
    float requestedTilt; // asked for, after the limits
    float perspective;
    float headingVectors[4]; // cos h, sin h, -sin h, cos h
    float tiltVectors[4];    // cos t, sin t, -sin t, cos t
    float depthScale;
    int32_t tunnelView; // non-zero: the underground layer
    int32_t worldIndex; // 0 to 3, -1 none
    float moveTarget[5]; // x, y, zoom, heading, tilt of a timed move
    float moveStep[5];
    int32_t moving;
    int32_t movesLeft;
    float shakeAmplitude;
    CGameObject* follow; // counted
    int32_t followHeading;
    int32_t resetLevel; // the next ApplyCamera puts groundLevel on the terrain at once
    int32_t scriptDriven; // a mission script placed the camera
    float scrollInput[2]; // the frame's edge-scroll push (across, along), taken by the next UpdateCameras
};

// Copies every field; the followed object is counted for the copy.
void CopyCameraState(CameraState& to, const CameraState& from);
// Releases and clears the followed object.
void ReleaseCameraFollow(CameraState& state);

// Records start zeroed; a record that leaves the table releases its followed object.
struct CameraStateKind
{
    using Item = CameraState;
    static constexpr bool kHasStreamForm = false;
    static void Construct(Item* items, int32_t n);
    static void Destroy(Item* items, int32_t n);
    static void Assign(Item& to, const Item& from) { CopyCameraState(to, from); }
};
using CCameraStateArray = CArray<CameraStateKind>;

extern CCameraStateArray CameraStateTable;
// The copies StoreCamera and RestoreCamera keep, one slot per state index.
extern CCameraStateArray StoredCameraTable;
// The state of an index, or none outside the table.
CameraState* GetCameraState(int32_t index);

// Set while a game runs; the movement operations do nothing while it is 0.
extern int32_t CamerasEnabled;

// The movement settings ("Graph." and "Sound.Ear." console values).
struct CameraSettingValues
{
    int32_t limitedView = 1; // "Graph.Limited.View"
    float viewAngleMax = 1.0f;
    float viewAngleMin = 0.34f;
    float zoomMax = 16.0f;
    float zoomMin = 7.0f;
    float zoomA = 0.0001f;
    float viewAngleA = 0.0001f;
    float limit = 10.0f;
    int32_t viewAngleAuto = 0;
    int32_t margin = 1;
    float friction = 0.4f;
    float force = 0.12f;
    float frictionH = 0.2f;
    float forceH = 0.07f;
    float earDiff = -3.0f; // "Sound.Ear.Diff"
    float earMul = 30.0f;  // "Sound.Ear.Mul"
    float graph3D = 0.4f;  // "Graph.3D": registered only
};
extern CameraSettingValues CameraSettings;

// The central update; a negative (or not-a-number) argument keeps the current value.
void ApplyCamera(CameraState& state, float x, float y, float zoom, float heading, float tilt);
// One frame of movement; dt in 1/20 s.
void StepCamera(CameraState& state, float dt);
// A timed move over `steps` frames; negative values keep the current ones. positive: the heading turns upward.
void SetCameraMoveTargets(CameraState& state, int32_t steps, float x, float y, float zoom, float heading, float tilt,
                          int32_t positive);
// The terrain height (cells) the camera floats over at a point: bilinear between the maxima of four 4 x 4 cell
// windows of the world's rectangle. tunnel: every cell reads as the tunnel floor.
float CameraGroundHeight(const CWorld& world, float x, float y, int32_t tunnel);
