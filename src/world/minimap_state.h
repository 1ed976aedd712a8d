// The minimap's own state, shared by its source files: the attachments, the tile texture with a pointer to
// every image's pixels and a dirty flag per image, the pending marker cells, and the pixel mapping of cells.
#pragma once
#include "world/minimap.h"

#include <cstdint>
#include <vector>

class CPlayer;
class CTexture;
class CWorldMapWindow;

struct MinimapCore
{
    CWorldMapWindow* window = nullptr;
    CPlayer* player = nullptr;
    CTexture* texture = nullptr;
    std::vector<uint32_t*> pixels; // 2 n n images of 32 by 32
    std::vector<uint8_t> dirty;
    std::vector<uint32_t> pending; // sorted cell keys
    int32_t fullRedraws = 0;
    int32_t markerPasses = 0;
    int32_t cellUpdates = 0;
};
MinimapCore& Minimap();

// The world's rectangle without its border band.
void MinimapInner(const CWorld& world, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
// The window's client size, at least 1 by 1.
void MinimapViewSize(int32_t& width, int32_t& height);
// The pixel column (axis 0) or row (1) of a cell; zoom below 0 truncates toward zero.
int32_t MinimapPixelOf(int32_t cell, int32_t axis);
// Gives the tile images back and drops the texture.
void ReleaseMinimapTexture();
