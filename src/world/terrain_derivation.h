// The derivation of a rectangle of cells from its corner points: the tiles, diagonals, kinds, passages and liquid
// kinds of the surface, the open edges of the tunnel level. The world runs it after every change of its terrain
// (CWorld::UpdateArea); the map editor's terrain code computes it and installs itself at start-up, so that the
// world runs it without depending on the editor.
#pragma once
#include <cstdint>

class CWorld;

// Recomputes the cells of x0..x1 - 1, y0..y1 - 1 on the layer; non-zero when the kinds or the layer's open edges
// changed anywhere.
using TerrainDerivation = int (*)(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer);

void InstallTerrainDerivation(TerrainDerivation derivation);
// Runs the installed derivation; without one the cells stay as they are and nothing changed (0).
int DeriveTerrainCells(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer);
