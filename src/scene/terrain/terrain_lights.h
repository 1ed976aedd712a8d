// Dynamic light on the ground: effects and the lamps of meshes add colour into the added-light channels of the
// visible vertices before the ground is drawn. Point and spot lights keep the brighter value per channel; light
// lines add. Positions are in position units (256 to a cell); colours 0..1.
#pragma once
#include <cstdint>

void AddTerrainLightLine(int32_t ax, int32_t ay, int32_t bx, int32_t by, float r, float g, float b);
void AddTerrainPointLight(int32_t x, int32_t y, int32_t z, float r, float g, float b);
// A ground spot of radius about 6 cells, or 2 for the small one (the underground view's spotlights).
void AddTerrainSpotLight(int32_t x, int32_t y, const float* rgb, float scale);
void AddTerrainSmallSpotLight(int32_t x, int32_t y, const float* rgb, float scale);

// Hands the lit vertices to the mesh transforms and effects (TerrainLightGrid): added light, shade, how a cell
// blends with its neighbours (its merge code), fog and distance. Once a view, after the ground's own light.
void PublishTerrainLightGrid();

// What a mesh's lights need of the object that carries them.
struct MeshLightState
{
    uint8_t lightMask; // bits 0-3 spotlights, 4-7 omni lights
    int32_t x, y;      // position units
    int32_t height;    // position units above the ground, for the beams
    uint8_t direction; // 256 a turn
};
