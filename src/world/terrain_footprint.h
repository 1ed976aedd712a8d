// Two small pure functions over HeightGrid that the building code and the construction vehicles use when a
// building or a construction is put on uneven ground: one ground level for a rectangle of cells from the slope
// of the terrain just outside its edges, and whether one tile is flat enough from its four corner heights.
// Heights are HeightGrid values at cell corner points; 256 height units make one cell width.
#pragma once
#include <cstdint>

// Half-width of the level band of CalcFootprintGroundLevel (the bridge and line planners read it too).
constexpr int32_t GroundLevelTolerance = 160;
// Largest difference between the highest and the lowest corner of an acceptable tile.
constexpr int32_t TileHeightSpreadLimit = 179;
// Largest diagonal twist of an acceptable tile.
constexpr int32_t TileTwistLimit = 160;

struct WorldRect
{
    int32_t x0, y0; // inclusive
    int32_t x1, y1; // exclusive
};

// The ground level of the footprint from (x0, y0) to (x1, y1), both cells inclusive, on a world: 1 with the
// level, or 0 (level untouched) when no edge just outside the footprint gives a band that holds the footprint's
// own average height, or the footprint lies too near the world's edge. second is set to 0 and nothing else.
int32_t CalcFootprintGroundLevel(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const WorldRect& world, int32_t& level,
                                 int32_t& second);
// The corners go around the tile: h0 at (x, y), h1 at (x + 1, y), h2 at (x + 1, y + 1), h3 at (x, y + 1).
int32_t IsTileSlopeAcceptable(int32_t h0, int32_t h1, int32_t h2, int32_t h3);
