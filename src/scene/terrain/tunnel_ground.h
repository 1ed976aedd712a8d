// The ground of a camera view that shows the tunnels: a floor at height 8 under every tunnel cell, lit by the
// tunnel ambient and the pieces' lights, markers for cells that matter to the player, and the walls that close
// each side of a tunnel cell bordering rock. The opaque pass keeps the wall faces that turn toward the camera;
// the see-through pass, after the view's objects, draws the faces it dropped, blended.
#pragma once
#include <cstdint>

constexpr float kTunnelFloorHeight = 8.0f;

void DrawTunnelGround();
void DrawSeeThroughTunnelWalls();

// The four sides in drawing order.
enum TunnelWallSide : int { kWallEast, kWallWest, kWallSouth, kWallNorth };

// A wall's two ends: the sign that bends its profile along the edge (+1, 0, -1) and the piece it averages with.
struct TunnelWallEnd
{
    int32_t sign;
    int32_t partner;
};
struct TunnelWallEnds
{
    TunnelWallEnd lower, upper;
};
// Whether cell (x, y) has the tunnel level, and the piece its tunnel byte names (0 for a byte that is no piece).
bool IsTunnelCell(int32_t x, int32_t y);
int32_t TunnelPieceIndex(int32_t x, int32_t y);
// Whether the side of a tunnel cell gets a wall (the cell across it has no tunnel).
bool HasTunnelWall(int32_t x, int32_t y, TunnelWallSide side);
TunnelWallEnds TunnelWallEndsOf(int32_t x, int32_t y, TunnelWallSide side);
// Profile point k (0..5) of a wall at its end A (upper = false: end B): world x, y and height in cells.
void TunnelWallPoint(int32_t x, int32_t y, TunnelWallSide side, bool endA, int32_t k, float* out);
