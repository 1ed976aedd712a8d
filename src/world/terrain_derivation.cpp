/*
 * Keeps one function pointer, shared by the whole program, through which DeriveTerrainCells
 * reaches the derivation that was installed last.
 */
#include "world/terrain_derivation.h"

namespace {
TerrainDerivation installedDerivation = nullptr;
} // namespace

void InstallTerrainDerivation(TerrainDerivation derivation)
{
    installedDerivation = derivation;
}

int DeriveTerrainCells(CWorld& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer)
{
    return installedDerivation ? installedDerivation(world, x0, y0, x1, y1, layer) : 0;
}
