// Videos shown on the whole screen before the renderer starts (the intro files) or after it stopped (the end
// of a campaign): the display goes to 640 by 480 (a display without that mode shows them in a window of that
// size), each file plays to its end or until Escape is pressed, centred on black and scaled down when it is
// larger than the screen, and the screen is given back. Playback blocks the calling (main) thread.
#pragma once
#include <cstdint>
#include <string>

constexpr int32_t kVideoScreenWidth = 640;
constexpr int32_t kVideoScreenHeight = 480;

// 1 when the 640 by 480 screen of the display window is ready, else 0.
int32_t PrepareVideoScreen();
// Plays the file (a real path): 1 when it was opened and played, 0 when it could not be opened (no message).
int32_t PlayVideoFile(const std::string& realPath);
// Gives the screen back; returns 1. The caller then calls ReleaseDirectDraw unless the renderer that follows
// keeps the display mode.
int32_t ReleaseVideoScreen();

// Videos played since start.
uint32_t PlayedVideoCount();

// Where the last video was shown on the 640 by 480 screen (right and bottom exclusive).
struct VideoScreenRect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
VideoScreenRect LastVideoRect();

// Tests: what tells that Escape is down (none: the keyboard), and a look at every screen shown (640 x 480
// pixels, 0x00RRGGBB, top row first).
void SetVideoEscapeProbe(bool (*probe)());
void SetVideoScreenObserver(void (*observer)(const uint32_t* pixels));
