// Turns one entry of the graphics device list into an open back end, driven by the settings: processor and
// graphics switches, screen metrics, buffer sizes, the back end's open, then gamma, the stored texel offsets
// and the default scene light. The close evicts every texture image and closes the open back end.
#pragma once
#include <cstdint>

namespace plat {
class Window;
}

// 1 when the back end opened, else 0. A back end still open is closed first (window restored).
int32_t InitGraphicsDevice(int32_t deviceIndex, plat::Window* window);
// The close's result; RendererKind becomes 0.
int32_t CloseGraphicsDevice(int32_t restoreWindow);
// Every image of every registered texture off the card.
void EvictAllTextures();

// The terrain renderer's visible cell range, emptied at every device start.
struct TerrainCellRange
{
    int32_t firstColumn = -1, lastColumn = -2, firstRow = -1, lastRow = -2;
};
extern TerrainCellRange TerrainVisibleRange;
