// The editor's refresh of derived terrain after its edits, and the slope limiter of the Normalize brush.
#pragma once
#include <cstdint>

class CWorld;

// Flags of EditorUpdateTerrainRect, run in this order.
enum : int32_t {
    kUpdateShading = 0x40,
    kUpdateTiles = 0x01,
    kUpdateTilesToo = 0x20,
    kUpdatePassages = 0x08,
    kUpdateLiquid = 0x10,
    kUpdateClearance = 0x02,
    kUpdateSmallAreas = 0x04,
};

// Rederives the cells x0..x1 - 1, y0..y1 - 1 (right and bottom kept inside the world's last column and row), then
// lets the surface objects over them settle on the ground.
void EditorUpdateTerrainRect(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t flags);

// The near-obstacle variants of kinds 0/2, 1/3 and 9/10 by what lies within size / 2 cells of each cell of the
// rectangle (sizes up to 5).
void EditorUpdateClearanceKinds(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t size);
// Seals every area reachable from the cells of x0..x1, y0..y1 (bounds included) that holds no more cells than the
// world's smallest area: its cells become kind 14 (water) or 15. 1 when an area was sealed.
int32_t EditorSealSmallAreas(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Keeps heights[corner] within limit of both other corners of the triangle (their mean when no height can);
// 1 when it changed.
int32_t LimitTriangleCorner(int32_t heights[3], int32_t corner, int32_t limit);

// Walks the triangles outward from the rectangle's centre cell (over the whole world with wholeWorld) and keeps
// every corner within limit of its triangle's other corners; the changed area is then reseated, reflooded and
// retiled. 1 when heights changed.
int32_t EditorLimitSlopes(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t wholeWorld,
                          int32_t limit);
