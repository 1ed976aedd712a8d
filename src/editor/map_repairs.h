// Whole-map repairs of the editor's console: tunnels cleared, objects put back on the ground, and the map's edge
// bands made to repeat what lies just inside them.
#pragma once
#include <cstdint>

class CWorld;

// Every tunnel of the world inside its edge margin filled in: tunnel bit and walls gone, the floor back up, the
// tunnel texture plain.
void EditorClearTunnels(CWorld& world);
// Every surface object of the world set onto the terrain under it, its angles kept. The number of objects moved.
int32_t EditorRepairBuildings(CWorld& world);
// The text "%d,%f,%f" of "Editor.CreateMargins": the band width (2 when missing), then the exponent and amplitude of
// a noise blend (-1 when missing). Every cell of the band takes the height and texture class of the nearest cell
// inside it; with both floats 0 or more a spectral field of that exponent, times the amplitude around 2048, is
// then blended in over a band twice as wide (fully at the edge) and the liquid flooded again. The world is then
// rederived. 0 when no number was read and nothing was done.
int32_t EditorCreateMargins(CWorld& world, const char* text);
