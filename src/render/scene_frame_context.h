// What the back ends' ground drawing reads in one frame: the visible range, the per-corner arrays of the terrain
// renderer, the world's grids, the ground textures, the cursor and the view. Built from the program's state for
// a frame, or by hand from small arrays in tests, so the ground routine never reaches for a global.
#pragma once
#include "scene/terrain/terrain_state.h"

#include <cstdint>

class CTexture;

struct SceneFrameContext
{
    // Visible corners, inclusive; corner (x, y) at (y - y0) * stride + (x - x0).
    int32_t x0 = 0, x1 = -1, y0 = 0, y1 = -1, stride = 0;
    ProjectedVertex* projected = nullptr;
    const VertexColour* colours = nullptr;
    TerrainVertex* light = nullptr;
    uint8_t* cellFlags = nullptr; // 256 * 256, column * 256 + row

    // 256 * 256 map grids, row * 256 + column.
    const uint16_t* heightMap = nullptr;     // low 13 bits: the surface
    const uint16_t* groundHeights = nullptr;
    const uint32_t* tiles = nullptr;
    const uint32_t* cellWords = nullptr;
    const uint8_t* resourceAmounts = nullptr;
    const uint16_t* blockVisibility = nullptr; // 64 * 64, block row * 64 + block column
    const uint32_t* placementMarkFrames = nullptr; // 31 entries
    int32_t (*infoColour)(int32_t x, int32_t y) = nullptr;

    CTexture* terrainTexture = nullptr;
    CTexture* kindsTexture = nullptr;
    CTexture* arrowsTexture = nullptr;
    CTexture* resourceTexture = nullptr;
    CTexture* markTexture = nullptr;

    bool hasPlayer = false; // a current player of the game view and a current world
    uint16_t sideMask = 0;
    int32_t worldKind = 0; // 2: covered corners glow red

    float cursorX = 0, cursorY = 0;
    CursorPickState* pick = nullptr;
    float mipMapFactor = 15.0f;
    int32_t mipMapLevel = 0;

    const float (*viewMatrix)[4] = nullptr;
    float projectionScale = 1.0f, centreX = 0, centreY = 0;

    bool Valid() const
    {
        return projected && colours && light && cellFlags && heightMap && groundHeights && tiles && cellWords &&
               resourceAmounts && blockVisibility && pick && viewMatrix && stride == x1 - x0 + 1 && x1 >= x0 &&
               y1 >= y0 && x0 >= 0 && y0 >= 0 && x1 < 256 && y1 < 256;
    }
    int32_t Index(int32_t x, int32_t y) const { return (y - y0) * stride + (x - x0); }
    uint8_t& Flags(int32_t x, int32_t y) const { return cellFlags[(x & 255) * 256 + (y & 255)]; }
    static int32_t Cell(int32_t x, int32_t y) { return (y & 255) * 256 + (x & 255); }
};

// The frame's context from the terrain renderer, the world and the camera; hasPlayer is false when there is no
// current player or world.
SceneFrameContext CurrentSceneFrameContext();
