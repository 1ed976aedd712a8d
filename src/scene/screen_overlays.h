// What is drawn over the finished scene: the mouse cursor from its animated sheet with the magnifier, the fading
// logo, the turned minimap the interface asks for, and the texel placement test pattern.
#pragma once
#include <cstdint>

class CGameObject;
class CTexture;

// Where the cursor code comes from; the game interface by default (tests put their own in).
struct CursorSources
{
    // The interface's cursor code at the mouse (36 and above ask for the map cursor).
    int32_t (*interfaceCursor)() = nullptr;
    // The game view's map cursor for the hovered object and the picked cell.
    int32_t (*mapCursor)(CGameObject* hovered, int32_t cellX, int32_t cellY) = nullptr;
    // The time a once-only cursor frame runs on (the game view's feedback age by default); none: the frame
    // counter.
    uint32_t (*onceTime)() = nullptr;
};
extern CursorSources CursorSource;

// Loads a cursor sheet and makes it current, letting go of the previous one; 1 when a texture was had.
int32_t SetCursorSheet(const char* name);
void DrawCursor(CGameObject* hovered);
void DrawCursorFrame(float x, float y, float width, float height, int32_t frame, int32_t once);
// The cell (0 to 3) of a frame at a time: period 0 counts as 1; ping-pong frames run 0, 1, 2, 3, 2, 1. -1 when a
// once-only frame has run out.
int32_t CursorFrameCell(uint32_t time, uint32_t period, bool pingPong, bool once);

// Counts LogoCounter down by 4 while it shows.
void DrawLogo();
void DrawPlacementTest();
// Frame 0 of the texture upright in the rectangle, frame 1 (the map) turned by the heading (0 to 255).
void DrawMinimapView(float x0, float y0, float x1, float y1, int32_t heading, CTexture* texture);
