// Once a frame, before any ground is drawn: the cells the current camera sees (a flood fill from the camera
// point), the visible rectangle around them, and per vertex its lit colour, fog-of-war shade, sun-shadow
// factor, fog factor and camera distance. Results live in TerrainState and its arrays.
#pragma once
#include <cstdint>

// The terrain light of the current frame, in the terrain's own terms: the ground colour is
// ambient + diffuse x (sun term), blended towards the bed colours under liquid.
struct TerrainLight
{
    float ambient[3];
    float diffuse[3];
    float bedAmbient[3];
    float bedDiffuse[3];
    float sun[3]; // unit vector towards the sun
};
// From the day cycle's current light.
TerrainLight CurrentTerrainLight();

// 0 when nothing is visible, else 1.
int32_t UpdateVisibleTerrain();
// Camera distances and fog factors of every vertex; lowers the draw distance to what is visible.
void UpdateTerrainFog();
// The light of the vertex nearest to (x, y) clamped into the visible rectangle.
void GetTerrainLightAt(float x, float y, float& r, float& g, float& b);

// Pieces of the passes, for tests and benchmarks.
// Seen weight 0..8 of a vertex from the sector cover of the layer the view shows: 8 where the side has uncovered
// nothing around it, 0 where it has uncovered everything.
int32_t SeenWeight(int32_t x, int32_t y, int32_t layer, uint16_t sideMask);
// The flood fill from a seed; whether any cell was accepted.
bool SearchVisibleCells(int32_t seedX, int32_t seedY, bool underground);
// The sun-ray walk over the visible rectangle (ProjectedVertex sunShadow).
void WalkSunRays(const float* sun);
