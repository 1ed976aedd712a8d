// The cameras' console entries: the commands "Follow", "FollowAlpha", "LookAt" and "DelayedLookAt", and the
// movement and ear settings. Registered at start in a fixed order, the commands first; each group stops at the
// first name already taken.
#pragma once
#include <cstdint>

class CConsole;

// Registers the 4 commands and then the 17 settings; answers how many entries were registered.
int32_t RegisterCameraConsoleEntries(CConsole& console);

// The current view follows the first living object of the game view's selection (the dead ones before it leave
// the selection): 1, or 0 for an empty selection. FollowAlpha also turns the camera with the object.
int32_t FollowCommand();
int32_t FollowAlphaCommand();
// "x,y,zoom,heading,tilt" for the current view (negative values keep): 1 when all five were read.
int32_t LookAtCommand(const char* text);
// "steps,x,y,zoom,heading,tilt,positive": a timed move of the current view; 1 when all seven were read.
int32_t DelayedLookAtCommand(const char* text);
