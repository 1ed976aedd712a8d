/*
 * Keeps one point and a flag; while the flag is clear, reading leaves the caller's point
 * untouched.
 */
#include "scene/camera_look_at.h"

namespace {

bool set = false;
CPoint3 lookAt;

} // namespace

bool GetCurrentCameraLookAt(CPoint3& out)
{
    if (set)
        out = lookAt;
    return set;
}

void SetCurrentCameraLookAt(const CPoint3& point)
{
    lookAt = point;
    set = true;
}

void ClearCurrentCameraLookAt()
{
    set = false;
}
