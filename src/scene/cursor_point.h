// The cursor's point on the screen in the back end's own screen convention, which the frame routine sets
// before objects are drawn; the hit tests of the renderer compare against it.
#pragma once

extern float CursorScreenX;
extern float CursorScreenY;
