#include "scene/camera/camera_input.h"

#include "objects/game_object.h"
#include "scene/camera/camera_view.h"
#include "shell/game_clock.h"
#include "shell/session_services.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr float kTurn = 6.28318f;

uint64_t lastUpdate = 0;
bool updatedBefore = false;
uint64_t stepPhase = 0; // clock counts into the current 1/20 s speed step

// The state of a view named by an input operation, only while cameras run.
CameraState* MovableState(int32_t view)
{
    return CamerasEnabled ? GetViewCameraState(view) : nullptr;
}

void Accelerate(CameraState& s, float a, float b)
{
    const CameraSettingValues& set = CameraSettings;
    auto push = [&](float& speed, float force) {
        speed += set.force * force - set.friction * speed;
        if (std::fabs(speed) < set.friction * 0.01f)
            speed = 0;
    };
    push(s.acrossSpeed, a);
    push(s.alongSpeed, b);
}

// The speeds are per 1/20 s and change by the push and the friction once per 1/20 s of the clock; between those
// steps a camera moves at the speed of the step it is in. A frame rate above 20 then no longer brings the speed up
// (and down) sooner, nor one below it lets the camera overshoot on the speed of a step long past. The steps are
// counted in clock counts, so that frames of any length add up to the same steps.
void AdvanceCamera(CameraState& s, uint64_t phase, uint64_t elapsed, uint64_t step)
{
    const bool timedMove = s.moving && s.movesLeft > 0;
    if (timedMove)
        StepCamera(s, float(double(elapsed) / double(step))); // a timed move counts frames; it alone moves
    while (elapsed > 0) {
        if (phase == 0)
            Accelerate(s, s.scrollInput[0], s.scrollInput[1]);
        const uint64_t part = std::min(elapsed, step - phase);
        if (!timedMove)
            StepCamera(s, float(double(part) / double(step)));
        elapsed -= part;
        phase = (phase + part) % step;
    }
    s.scrollInput[0] = s.scrollInput[1] = 0;
}

} // namespace

void UpdateCameras()
{
    if (!CamerasEnabled)
        return;
    CGameClock& clock = GameClock();
    const uint64_t now = clock.Now();
    const uint64_t step = uint64_t(clock.CountsPerMs()) * 50;
    const uint64_t elapsed = updatedBefore ? std::min(now - lastUpdate, step * 20) : 0;
    lastUpdate = now;
    updatedBefore = true;
    SessionTables& session = GetSessionTables();
    CWorld* const previousWorld = session.currentWorld;
    for (int32_t i = 0; i < CameraStateTable.GetSize(); ++i) {
        AdvanceCamera(CameraStateTable[i], stepPhase, elapsed, step);
        ApplyCamera(CameraStateTable[i], -1, -1, -1, -1, -1);
    }
    stepPhase = (stepPhase + elapsed) % step;
    session.currentWorld = previousWorld;
}

void ResetCameraClock()
{
    updatedBefore = false;
    stepPhase = 0;
}

void MoveCameraAcross(int32_t view, float distance)
{
    if (CameraState* s = MovableState(view))
        ApplyCamera(*s, s->x + distance * s->headingVectors[0], s->y + distance * s->headingVectors[1], -1, -1, -1);
}

void MoveCameraAlong(int32_t view, float distance)
{
    if (CameraState* s = MovableState(view))
        ApplyCamera(*s, s->x - distance * s->headingVectors[1], s->y + distance * s->headingVectors[0], -1, -1, -1);
}

void AccelerateCamera(int32_t view, float a, float b)
{
    if (CameraState* s = GetViewCameraState(view))
        Accelerate(*s, a, b);
}

void SetCameraScrollInput(int32_t view, float a, float b)
{
    if (CameraState* s = GetViewCameraState(view)) {
        s->scrollInput[0] = a;
        s->scrollInput[1] = b;
    }
}

void ZoomCamera(int32_t view, float d)
{
    if (CameraState* s = MovableState(view))
        ApplyCamera(*s, -1, -1, s->zoom + d, -1, -1);
}

void RotateCamera(int32_t view, float d)
{
    CameraState* s = MovableState(view);
    if (!s)
        return;
    s->rotateInput = 0.2f * d;
    float heading = s->heading + 0.08f * d;
    if (heading > kTurn)
        heading -= kTurn;
    else if (heading < 0)
        heading += kTurn;
    ApplyCamera(*s, -1, -1, -1, heading, -1);
}

void TiltCamera(int32_t view, float d)
{
    CameraState* s = MovableState(view);
    if (!s)
        return;
    s->tiltInput = 0.2f * d;
    if (0.02f * d != 0)
        ApplyCamera(*s, -1, -1, -1, -1, s->requestedTilt + 0.02f * d);
}

void SetCameraPosition(float x, float y, float zoom, float heading, float tilt, int32_t view)
{
    if (CameraState* s = GetViewCameraState(view)) {
        s->moving = 0;
        ApplyCamera(*s, x, y, zoom, heading, tilt);
    }
}

void StartCameraMove(int32_t steps, float x, float y, float zoom, float heading, float tilt, int32_t positive,
                     int32_t view)
{
    if (CameraState* s = GetViewCameraState(view)) {
        s->moving = 1;
        SetCameraMoveTargets(*s, steps, x, y, zoom, heading, tilt, positive);
    }
}

void SetCameraFollow(int32_t stateIndex, CGameObject* object)
{
    CameraState* s = GetCameraState(stateIndex);
    if (!s)
        return;
    if (object)
        object->AddRef();
    ReleaseRef(std::exchange(s->follow, object));
}

int32_t GetCameraHeading(int32_t view)
{
    if (view == CurrentCameraIndex && view >= 0)
        return CurrentCamera.headingByte;
    const CameraState* s = GetViewCameraState(view);
    return s ? s->headingByte : 0;
}

void ResetCameraHeight(int32_t view)
{
    if (CameraState* s = GetViewCameraState(view))
        s->resetLevel = 1;
}
