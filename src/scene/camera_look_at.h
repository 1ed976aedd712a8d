// The point the current camera looks at (position units), as the cheat commands and the view's moves to a cell
// need it. The cameras keep it; until they exist the point is only kept here, and there is none before the
// first is set.
#pragma once
#include "world/point3.h"

bool GetCurrentCameraLookAt(CPoint3& out);
void SetCurrentCameraLookAt(const CPoint3& point);
void ClearCurrentCameraLookAt();
